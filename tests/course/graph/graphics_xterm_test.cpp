// Graphics mode in xterm with sixel graphics (as a VT340, on a private X
// server): the screen arrives as sixel images, and the bytes sent decode to
// the frame scaled to xterm's cells. `script` records what the program
// sends to the terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sixel.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/frame_pixels.h"
#include "common/video_memory.h"
#include "course/graph/graph.h"
#include "tests/common/window_xvfb.h"
#include "tests/course/graph/graphics_text_scene.h"

namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The first complete sixel image in `bytes` (DCS ... q ... ST), or "".
std::string FirstSixel(const std::string& bytes) {
  for (std::size_t at = bytes.find("\x1bP"); at != std::string::npos;
       at = bytes.find("\x1bP", at + 2)) {
    std::size_t q = bytes.find_first_not_of("0123456789;", at + 2);
    if (q == std::string::npos || bytes[q] != 'q') continue;
    std::size_t end = bytes.find("\x1b\\", q);
    if (end == std::string::npos) return "";
    return bytes.substr(at, end + 2 - at);
  }
  return "";
}

TEST(GraphicsXtermTest, TheScreenArrivesAsSixelImagesOfTheFrame) {
  ASSERT_EQ(std::system("command -v xterm >/dev/null && command -v script >/dev/null"), 0)
      << "xterm and script are needed (tools/setup-deps.sh)";
  XServer server(1280, 1024, 24);
  if (!server.ok()) GTEST_SKIP() << "no X server for xterm: " << server.error();
  std::string folder = (std::filesystem::temp_directory_path() / "xterm_test_XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  std::filesystem::path log = std::filesystem::path(folder) / "sent";

  pid_t parent = getpid();
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(0);
    // The terminal must find its pictures by asking, whatever this
    // environment says.
    unsetenv("KELVATRO_TERMINAL_GRAPHICS");
    unsetenv("SDL_VIDEODRIVER");
    std::string inner = std::string("env -u DISPLAY ") + GRAPHICS_TEXT_PROGRAM;
    execlp("xterm", "xterm", "-ti", "vt340", "-geometry", "80x25", "-fn", "fixed", "-e", "script",
           "-q", "-f", "-c", inner.c_str(), log.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string sixel;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (sixel.empty() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sixel = FirstSixel(ReadAll(log));
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  std::string sent = ReadAll(log);
  std::filesystem::remove_all(folder);
  ASSERT_FALSE(sixel.empty()) << "no sixel image among " << sent.size() << " bytes sent";

  unsigned char* pixels = nullptr;
  unsigned char* palette = nullptr;
  int width = 0, height = 0, ncolors = 0;
  ASSERT_EQ(sixel_decode_raw(reinterpret_cast<unsigned char*>(sixel.data()),
                             static_cast<int>(sixel.size()), &pixels, &width, &height, &palette,
                             &ncolors, nullptr),
            SIXEL_OK);
  // The whole picture: 80 cells wide, 25 high (a sixel image's height is
  // a multiple of six pixel rows, so it may fall short by up to five).
  ASSERT_EQ(width % kTextColumns, 0) << width;
  int cell_w = width / kTextColumns;
  int cell_h = (height + kTextRows / 2) / kTextRows;
  ASSERT_LE(height, cell_h * kTextRows);
  ASSERT_GT(height, cell_h * kTextRows - 6);
  ASSERT_GT(cell_w, 0);
  ASSERT_GT(cell_h, 0);

  // The same frame drawn here, scaled to those cells.
  ASSERT_EQ(RegisterBGIdriver(&EgaVgaDriverProc), VGA);
  ASSERT_EQ(RegisterBGIfont(&SmallFontProc), SmallFont);
  int driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
  DrawScene();
  std::vector<std::uint8_t> want;
  FrameScaler(cell_w, cell_h).Render(Video(), 0, 0, kTextColumns, kTextRows, want);
  CloseGraph();
  // Compared cell by cell, by the mean colour of each: libchafa may
  // resample the last few pixel rows and soften edges, but every cell must
  // show its tile.
  int wrong = 0, lit = 0;
  for (int r = 0; r < kTextRows; ++r)
    for (int c = 0; c < kTextColumns; ++c) {
      long got[3] = {}, exp[3] = {};
      int got_n = 0, exp_n = 0;
      for (int y = r * height / kTextRows; y < (r + 1) * height / kTextRows; ++y, ++got_n)
        for (int x = c * cell_w; x < (c + 1) * cell_w; ++x)
          for (int k = 0; k < 3; ++k) got[k] += palette[3 * pixels[y * width + x] + k];
      for (int y = r * cell_h; y < (r + 1) * cell_h; ++y, ++exp_n)
        for (int x = c * cell_w; x < (c + 1) * cell_w; ++x)
          for (int k = 0; k < 3; ++k)
            exp[k] += want[(static_cast<std::size_t>(y) * width + x) * 4 + k];
      bool differs = false;
      for (int k = 0; k < 3; ++k) {
        long g = got[k] / (got_n * cell_w), e = exp[k] / (exp_n * cell_w);
        differs = differs || std::abs(g - e) > 24;
        lit += k == 0 && e + exp[1] + exp[2] > 0;
      }
      if (differs) {
        ++wrong;
        ADD_FAILURE() << "cell " << c + 1 << ", " << r + 1 << " differs";
      }
    }
  free(pixels);
  free(palette);
  EXPECT_GT(lit, 100);  // the frame is not blank
  EXPECT_EQ(wrong, 0);
}

}  // namespace
