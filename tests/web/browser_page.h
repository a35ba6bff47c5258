// The browser build's page in Debian's chromium, for the web tests: the
// page served from a folder and driven by tests/web/browser.mjs, which
// this talks to one line at a time.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/course/graphics/reference_image.h"

namespace web_test {

using Picture = std::vector<std::uint8_t>;  // RGB, row by row
using Clock = std::chrono::steady_clock;

// The string value of `field` in a line of JSON, its escapes undone (the
// driver's answers hold no nested objects with the same field name).
inline std::string JsonString(const std::string& json, const std::string& field,
                              std::size_t* end = nullptr, std::size_t from = 0) {
  std::string key = "\"" + field + "\":\"";
  std::size_t at = from == 0 ? json.find(key) : from;
  if (at == std::string::npos) return "";
  if (from == 0) at += key.size();
  std::string out;
  for (std::size_t i = at; i < json.size(); ++i) {
    char c = json[i];
    if (c == '"') {
      if (end) *end = i + 1;
      return out;
    }
    if (c != '\\' || i + 1 >= json.size()) {
      out += c;
      continue;
    }
    char e = json[++i];
    switch (e) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'u': {
        unsigned code = std::stoul(json.substr(i + 1, 4), nullptr, 16);
        i += 4;
        if (code >= 0xD800 && code < 0xDC00 && json.compare(i + 1, 2, "\\u") == 0) {
          unsigned low = std::stoul(json.substr(i + 3, 4), nullptr, 16);
          code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          i += 6;
        }
        if (code < 0x80) {
          out += static_cast<char>(code);
        } else if (code < 0x800) {
          out += static_cast<char>(0xC0 | code >> 6);
          out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
          out += static_cast<char>(0xE0 | code >> 12);
          out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
          out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
          out += static_cast<char>(0xF0 | code >> 18);
          out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
          out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
          out += static_cast<char>(0x80 | (code & 0x3F));
        }
        break;
      }
      default:
        out += e;
        break;
    }
  }
  return out;
}

// The strings of the array `field`.
inline std::vector<std::string> JsonStrings(const std::string& json, const std::string& field) {
  std::vector<std::string> out;
  std::size_t at = json.find("\"" + field + "\":[");
  if (at == std::string::npos) return out;
  at += field.size() + 4;
  while (at < json.size() && json[at] == '"') {
    std::size_t end = 0;
    out.push_back(JsonString(json, field, &end, at + 1));
    at = end;
    if (at < json.size() && json[at] == ',') ++at;
  }
  return out;
}

class BrowserPage {
 public:
  // Opens `page` of `folder` (a copy of build/web/, say); downloads land in
  // `downloads`. `without_wasm`: the page finds no WebAssembly.
  BrowserPage(const std::filesystem::path& folder, const std::filesystem::path& downloads,
              const std::string& page = "index.html", bool without_wasm = false) {
    int to_child[2], from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(to_child[0], 0);
      ::dup2(from_child[1], 1);
      ::close(to_child[1]);
      ::close(from_child[0]);
      if (without_wasm) ::setenv("KELVATRO_WITHOUT_WASM", "1", 1);
      ::execlp("node", "node", BROWSER_DRIVER, folder.c_str(), downloads.c_str(), page.c_str(),
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    to_ = ::fdopen(to_child[1], "w");
    from_ = from_child[0];
    ready_ = Line().find("\"ready\"") != std::string::npos;
  }
  ~BrowserPage() {
    if (to_) {
      std::fputs("quit\n", to_);
      std::fclose(to_);
    }
    if (from_ >= 0) ::close(from_);
    // The driver ends chromium and waits for it (at most 5 s before it
    // kills it); asked again after 10 s, and killed after 15.
    if (pid_ > 0) {
      for (int i = 0; i < 150; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
        if (i == 100) ::kill(pid_, SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool ready() const { return ready_; }

  std::string Command(const std::string& line) {
    if (!to_) return "";
    std::fputs((line + "\n").c_str(), to_);
    std::fflush(to_);
    return Line();
  }

  std::string Text() { return JsonString(Command("text"), "text"); }
  std::vector<std::string> FrameTexts() { return JsonStrings(Command("frames"), "texts"); }
  std::vector<std::string> Downloads() { return JsonStrings(Command("downloads"), "files"); }
  std::string Eval(const std::string& expression) { return Command("eval " + expression); }

  bool WaitForText(const std::string& text, int seconds = 20) {
    auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
      if (Text().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  bool WaitForDownload(const std::string& name, int seconds = 10) {
    auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
      for (const std::string& file : Downloads())
        if (file == name) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // A key by the names of tests/course/shell/s6_path.h or the page's own
  // (F1, Enter, PageDown, Escape, Down, ...).
  void Key(std::string name, bool alt = false) {
    if (name == "Up" || name == "Down" || name == "Left" || name == "Right") name = "Arrow" + name;
    Command("key " + name + (alt ? " alt" : ""));
  }
  void Type(const std::string& text) { Command("type " + text); }

  // Waits until the page has taken every key and shown nothing new (a blink
  // aside) for `quiet_ms`.
  void Settle(int quiet_ms = 400, int seconds = 20) {
    auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
      std::string answer =
          Eval("Module.page.queued() + ',' + (performance.now() - Module.page.shown.changed_ms)");
      std::string value = JsonString(answer, "value");
      std::size_t comma = value.find(',');
      if (comma != std::string::npos && value.substr(0, comma) == "0" &&
          std::stod(value.substr(comma + 1)) >= quiet_ms)
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "the page did not settle";
  }

  // The canvas at scale 1.
  Picture Shown(int& width, int& height, const std::filesystem::path& file) {
    Picture rgb;
    Command("picture " + file.string());
    if (!ReadPngRgb(file.string(), rgb, width, height)) rgb.clear();
    return rgb;
  }

 private:
  // One answer of the driver; "" (and a failure) when none comes within
  // 60 seconds: a page that stopped answering ends the test, never hangs it.
  std::string Line() {
    auto end = Clock::now() + std::chrono::seconds(60);
    for (;;) {
      std::size_t at = buffer_.find('\n');
      if (at != std::string::npos) {
        std::string line = buffer_.substr(0, at);
        buffer_.erase(0, at + 1);
        return line;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      pollfd p{from_, POLLIN, 0};
      if (from_ < 0 || left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
        ADD_FAILURE() << "the page's driver gave no answer";
        return "";
      }
      char chunk[65536];
      ssize_t n = ::read(from_, chunk, sizeof chunk);
      if (n <= 0) {
        ADD_FAILURE() << "the page's driver ended";
        ::close(from_);
        from_ = -1;
        return "";
      }
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  int from_ = -1;
  std::string buffer_;
  bool ready_ = false;
};

}  // namespace web_test
