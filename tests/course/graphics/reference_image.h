// Comparing the screen with a reference picture checked in beside the tests.
//
// MatchesReference("name") renders the video memory (as the presenters show
// it) and compares it pixel by pixel with TEST_DATA_DIR/name.png. On a
// mismatch it writes what the screen shows to name-ACTUAL.png beside the
// reference, to look at, and fails. A missing reference fails too.
//
// To make or renew the references, run the test program with
// KELVATRO_WRITE_REFERENCES=1 in the environment: each reference compared
// is then written from the screen instead (look at it before checking it
// in).
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/console/video_memory.h"
#include "common/headless/headless_presenter.h"

inline bool ReadPngRgb(const std::string& path, std::vector<std::uint8_t>& rgb, int& width,
                       int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  rgb.assign(PNG_IMAGE_SIZE(image), 0);
  bool ok = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

inline ::testing::AssertionResult MatchesReference(const std::string& name) {
  const std::string dir = TEST_DATA_DIR;
  const std::string path = dir + "/" + name + ".png";
  const std::string actual = dir + "/" + name + "-ACTUAL.png";
  std::string error;
  const char* write = std::getenv("KELVATRO_WRITE_REFERENCES");
  if (write != nullptr && std::string(write) == "1") {
    if (!WriteScreenPng(Video(), path, &error)) return ::testing::AssertionFailure() << error;
    std::remove(actual.c_str());
    return ::testing::AssertionSuccess() << "wrote " << path;
  }
  int width = 0, height = 0;
  std::vector<std::uint8_t> expected;
  if (!ReadPngRgb(path, expected, width, height)) {
    return ::testing::AssertionFailure()
           << "no reference " << path << " (make it with KELVATRO_WRITE_REFERENCES=1)";
  }
  int w = 0, h = 0;
  std::vector<std::uint8_t> shown = RenderScreen(Video(), w, h);
  if (w == width && h == height && shown == expected) {
    std::remove(actual.c_str());
    return ::testing::AssertionSuccess();
  }
  std::size_t differing = 0;
  for (std::size_t i = 0; i + 2 < std::min(shown.size(), expected.size()); i += 3) {
    differing += shown[i] != expected[i] || shown[i + 1] != expected[i + 1] ||
                 shown[i + 2] != expected[i + 2];
  }
  WriteScreenPng(Video(), actual, &error);
  return ::testing::AssertionFailure()
         << "the screen differs from " << path << " in " << differing << " pixels (" << w << " x "
         << h << " against " << width << " x " << height << "); see " << actual;
}
