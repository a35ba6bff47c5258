// Printing the screen. See screen_print.h.
#include "common/screen_print.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "common/frame_pixels.h"
#include "common/screen_text.h"

extern char** environ;

namespace {

// A variable set to the empty string counts as unset.
bool NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// HOME wins over the password database; the current folder is the last resort.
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
  // The test is <= so that an empty last entry is still visited: for "/bin:" start becomes 5,
  // equal to the size, and the current folder is tried.
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    // An empty entry is the current folder.
    std::string file =
        (end > start ? dirs.substr(start, end - start) : std::string(".")) + "/" + name;
    struct stat st {};
    // The regular-file test is needed because access with X_OK also succeeds on a folder that may
    // be searched.
    if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0)
      return file;
    start = end + 1;
  }
  return "";
}

// Runs `program` with `input` on its standard input (its output thrown
// away) and waits for it; true when it ended with exit code 0.
bool RunWithInput(const std::string& program, const std::string& input) {
  int fds[2];
  // Close-on-exec keeps the write end out of the child, which would otherwise hold its own input
  // open and never see its end. The dup2 copy on descriptor 0 does not inherit the flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string arg0 = "lp";
  char* argv[] = {arg0.data(), nullptr};
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    return false;
  }
  // A program that ends without reading must not end this one by SIGPIPE.
  struct sigaction ignore {
  }, old{};
  // The setting holds for the whole process, so the old one is saved and put back after the
  // writing. Meanwhile a write to a closed pipe fails with EPIPE and ends the loop with written
  // false.
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &old);
  bool written = true;
  std::size_t done = 0;
  // A pipe may take only part of the input at a time, so the loop goes on from the bytes already
  // accepted.
  while (done < input.size()) {
    ssize_t n = ::write(fds[1], input.data() + done, input.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      written = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fds[1]);
  ::sigaction(SIGPIPE, &old, nullptr);
  int status = 0;
  // The write end is closed by now, so the child can reach the end of its input. The wait also
  // runs after a failed write, so that the child is reaped.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  // A child killed by a signal fails WIFEXITED and counts as a failure, as does input that was not
  // fully written.
  return written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
  // If the name is taken, as by a second save within the same second, "-2" goes before the
  // extension, then "-3", until a name is free.
  for (int n = 2; ::access(path.c_str(), F_OK) == 0; ++n)
    path = base + "-" + std::to_string(n) + extension;
  return path;
}

}  // namespace

std::string PicturesFolder() {
  std::string home = HomeFolder();
  std::string config = NonEmptyEnv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  // A relative XDG_CONFIG_HOME is ignored in favour of the default below the home folder.
  if (config.empty() || config[0] != '/') config = home + "/.config";
  std::ifstream dirs(config + "/user-dirs.dirs");
  std::string line;
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
  while (std::getline(dirs, line)) {
    std::size_t at = line.find_first_not_of(" \t");
    // The key must follow the leading blanks directly, so a line commented out with # does not
    // match.
    if (at == std::string::npos || line.compare(at, kKey.size(), kKey) != 0) continue;
    std::string value;
    for (std::size_t i = at + kKey.size(); i < line.size() && line[i] != '"'; ++i) {
      // A backslash makes the next character literal, so an escaped quote does not end the value.
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      value += line[i];
    }
    std::string folder;
    // With home "/home/u", "$HOME/Pictures" loses its first 5 characters and becomes
    // "/home/u/Pictures". A value that is neither under $HOME nor absolute leaves folder empty.
    if (value == "$HOME" || value.rfind("$HOME/", 0) == 0)
      folder = home + value.substr(5);
    else if (!value.empty() && value[0] == '/')
      folder = value;
    // An entry that names no existing folder does not end the search; a later line may still give
    // one.
    if (!folder.empty() && IsFolder(folder)) return folder;
  }
  return home;
}

std::string PrintScreen(const VideoMemory& video) {
  if (video.mode == VideoMode::kText80x25) {
    std::string lp = FindOnPath("lp");
    // A failed print falls through to the PNG below, so the screen is still kept.
    if (!lp.empty() && RunWithInput(lp, ScreenText(video) + "\n"))
      return "schermo inviato alla stampante";
  }
  std::string path = NewPicturePath(PicturesFolder(), ".png");
  std::string error;
  if (!WriteScreenPng(video, path, &error)) return "schermo non salvato (" + error + ")";
  return "schermo salvato in " + path;
}

std::string PrintScreenText(const VideoMemory& video) {
  std::string text = VisibleText(video) + "\n";
  std::string lp = FindOnPath("lp");
  if (!lp.empty() && RunWithInput(lp, text)) return "schermo inviato alla stampante";
  std::string path = NewPicturePath(PicturesFolder(), ".txt");
  // Created new, never through an existing file or link.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  // A failed open, also when O_EXCL finds the name already taken, skips the write loop and is
  // reported as not saved.
  bool written = fd >= 0;
  for (std::size_t done = 0; written && done < text.size();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      written = false;
    else
      done += static_cast<std::size_t>(n);
  }
  // close can report a write error that came late, so its result counts too.
  if (fd >= 0 && ::close(fd) != 0) written = false;
  if (!written) return "schermo non salvato (" + path + ")";
  return "schermo salvato in " + path;
}
