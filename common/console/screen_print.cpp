// Printing the screen. See screen_print.h.
#include "common/console/screen_print.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

#include "common/console/frame_pixels.h"
#include "common/console/screen_text.h"

extern char** environ;

namespace {

bool NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

std::string HomeFolder() {
  if (NonEmptyEnv("HOME")) return std::getenv("HOME");
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr)
    return pw->pw_dir;
  return ".";
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The full path of `name` on PATH, or "" when no executable file has it.
std::string FindOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    // An empty entry is the current folder.
    std::string file =
        (end > start ? dirs.substr(start, end - start) : std::string(".")) + "/" + name;
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0)
      return file;
    start = end + 1;
  }
  return "";
}

// Starts `program` with `input` on its standard input (its output thrown
// away), in a process group of its own so that it can be stopped whole;
// its process, or -1 when it could not be started.
pid_t StartWithInput(const std::string& program, const std::string& input) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  std::string arg0 = "lp";
  char* argv[] = {arg0.data(), nullptr};
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    return -1;
  }
  // The text (a few kilobytes) fits in the pipe: writing never waits for
  // the program. A program that ends without reading must not end this one
  // by SIGPIPE.
  ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &old);
  std::size_t done = 0;
  while (done < input.size()) {
    ssize_t n = ::write(fds[1], input.data() + done, input.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fds[1]);
  ::sigaction(SIGPIPE, &old, nullptr);
  return pid;
}

// A new file name for a saved screen in `folder`.
std::string NewPicturePath(const std::string& folder, const char* extension) {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  std::string base = folder + "/schermata-" + stamp;
  std::string path = base + extension;
  for (int n = 2; ::access(path.c_str(), F_OK) == 0; ++n)
    path = base + "-" + std::to_string(n) + extension;
  return path;
}

}  // namespace

std::string PicturesFolder() {
  std::string home = HomeFolder();
  std::string config = NonEmptyEnv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  if (config.empty() || config[0] != '/') config = home + "/.config";
  std::ifstream dirs(config + "/user-dirs.dirs");
  std::string line;
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
  while (std::getline(dirs, line)) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.compare(at, kKey.size(), kKey) != 0) continue;
    std::string value;
    for (std::size_t i = at + kKey.size(); i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      value += line[i];
    }
    std::string folder;
    if (value == "$HOME" || value.rfind("$HOME/", 0) == 0)
      folder = home + value.substr(5);
    else if (!value.empty() && value[0] == '/')
      folder = value;
    if (!folder.empty() && IsFolder(folder)) return folder;
  }
  return home;
}

namespace {

std::string SavePicture(const VideoMemory& video) {
  std::string path = NewPicturePath(PicturesFolder(), ".png");
  std::string error;
  if (!WriteScreenPng(video, path, &error)) return "schermo non salvato (" + error + ")";
  return "schermo salvato in " + path;
}

std::string SaveText(const std::string& text) {
  std::string path = NewPicturePath(PicturesFolder(), ".txt");
  // Created new, never through an existing file or link.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  bool written = fd >= 0;
  for (std::size_t done = 0; written && done < text.size();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      written = false;
    else
      done += static_cast<std::size_t>(n);
  }
  if (fd >= 0 && ::close(fd) != 0) written = false;
  if (!written) return "schermo non salvato (" + path + ")";
  return "schermo salvato in " + path;
}

// What PrtSc saves of `video` when lp fails: its pictures and its text.
void KeepScreen(const VideoMemory& video, VideoMemory& kept) {
  kept.mode = video.mode;
  kept.cursor_x = video.cursor_x;
  kept.cursor_y = video.cursor_y;
  kept.cursor_visible = video.cursor_visible;
  std::memcpy(kept.cells, video.cells, sizeof kept.cells);
  std::memcpy(kept.palette, video.palette, sizeof kept.palette);
  std::memcpy(kept.framebuffer, video.framebuffer, sizeof kept.framebuffer);
  kept.text_generation = video.text_generation;
  kept.text_run_count = video.text_run_count;
  std::memcpy(kept.text_runs, video.text_runs, sizeof kept.text_runs);
}

std::string TextOf(const VideoMemory& video, bool as_text) {
  return (as_text ? VisibleText(video) : ScreenText(video)) + "\n";
}

// What is saved when `lp` cannot take the screen.
std::string SaveInstead(const VideoMemory& video, bool as_text) {
  return as_text ? SaveText(TextOf(video, true)) : SavePicture(video);
}

// Waits for `job` to come to its end.
std::string WaitForJob(std::string note, PrintJob& job) {
  while (note.empty()) {
    ::poll(nullptr, 0, 20);
    note = FinishPrintScreen(job);
  }
  return note;
}

}  // namespace

std::uint64_t PrintJobNowMs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

std::string StartPrintScreen(const VideoMemory& video, PrintJob& job, int limit_ms, bool as_text) {
  if (job.pid > 0) return "stampa in corso";
  // The window prints only a text screen; the terminal prints the text of
  // graphics too.
  if (as_text || video.mode == VideoMode::kText80x25) {
    std::string lp = FindOnPath("lp");
    pid_t pid = lp.empty() ? -1 : StartWithInput(lp, TextOf(video, as_text));
    if (pid > 0) {
      job.pid = pid;
      job.deadline_ms = PrintJobNowMs() + static_cast<std::uint64_t>(std::max(limit_ms, 0));
      job.as_text = as_text;
      if (!job.screen) job.screen = std::make_unique<VideoMemory>();
      KeepScreen(video, *job.screen);
      return "";
    }
  }
  return SaveInstead(video, as_text);
}

std::string FinishPrintScreen(PrintJob& job) {
  if (job.pid <= 0) return "";
  int status = 0;
  pid_t w = ::waitpid(job.pid, &status, WNOHANG);
  if (w == 0) {
    if (PrintJobNowMs() < job.deadline_ms) return "";
    // Over its time: lp and whatever it started are stopped.
    ::kill(-job.pid, SIGKILL);
    while (::waitpid(job.pid, &status, 0) < 0 && errno == EINTR) {
    }
    status = -1;
  } else if (w < 0) {
    status = -1;
  }
  job.pid = -1;
  if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
    return "schermo inviato alla stampante";
  return SaveInstead(*job.screen, job.as_text);
}

std::string PrintScreen(const VideoMemory& video, int limit_ms) {
  PrintJob job;
  return WaitForJob(StartPrintScreen(video, job, limit_ms), job);
}

std::string PrintScreenText(const VideoMemory& video, int limit_ms) {
  PrintJob job;
  return WaitForJob(StartPrintScreen(video, job, limit_ms, true), job);
}
