/*
 * Runs another program from the current folder on the same screen, and provides the child's end
 * when this process was itself started that way. ExecProgram passes two descriptors through an
 * environment variable, the shared video memory and the read end of a key pipe, then shows what
 * the child draws and forwards typed keys until it ends. MakeChildPresenter reads that variable in
 * the child and returns a presenter fed by the pipe. The running child's pid is kept in g_child so
 * that EndRunningChild can stop it.
 */
#include "common/exec.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/video_memory.h"

extern char** environ;

namespace {

// The environment variable that tells a child where the shared screen is:
// "<video memory fd>,<key pipe fd>".
constexpr const char* kScreenVariable = "ELETTRICITA_SCREEN";

// How often the parent looks at the screen and the keys while a child runs.
constexpr int kWaitSlice_ms = 20;

pid_t g_child = -1;

void SetInherited(int fd, bool inherited) {
  int flags = ::fcntl(fd, F_GETFD);
  if (flags >= 0) ::fcntl(fd, F_SETFD, inherited ? (flags & ~FD_CLOEXEC) : (flags | FD_CLOEXEC));
}

// A pipe may take fewer bytes than offered, so the rest goes out in further rounds; an interrupted
// write is repeated.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The child's side: keys come from the parent through the pipe; the screen
// is the parent's, so presenting is the parent's business.
class ChildPresenter : public Presenter {
 public:
  explicit ChildPresenter(int key_fd) : key_fd_(key_fd) {}

  void Present(const VideoMemory&) override {}

  void WaitKeys(int timeout_ms, KeyQueue& keys) override {
    // poll also wakes when the last write end is closed, and the read below then returns 0.
    pollfd p{key_fd_, POLLIN, 0};
    int r;
    do {
      r = ::poll(&p, 1, timeout_ms < 0 ? -1 : timeout_ms);
    } while (r < 0 && errno == EINTR);
    if (r <= 0) return;
    std::uint8_t buf[256];
    ssize_t n;
    do {
      n = ::read(key_fd_, buf, sizeof buf);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
      // The parent is gone: nobody can ever type again.
      std::_Exit(0);
    }
    keys.insert(keys.end(), buf, buf + n);
  }

  // An arriving key ends WaitKeys early, so the loop waits again for the time left: the whole
  // delay passes and the keys stay queued.
  void Delay(int delay_ms, KeyQueue& keys) override {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(delay_ms);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      end - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0) return;
      WaitKeys(static_cast<int>(left), keys);
    }
  }

  void Close() override {
    if (key_fd_ >= 0) ::close(key_fd_);
    key_fd_ = -1;
  }

 private:
  int key_fd_;
};

bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos && name != "." && name != "..";
}

}  // namespace

void SwapVectors() {}

// Returns only once the child has been reaped. The test for a positive pid matters: kill with -1
// would signal every process it may reach.
void EndRunningChild() {
  if (g_child > 0) {
    ::kill(g_child, SIGTERM);
    int status;
    while (::waitpid(g_child, &status, 0) < 0 && errno == EINTR) {
    }
    g_child = -1;
  }
}

void ExecProgram(std::string_view name, std::string_view command_line) {
  if (!IsPlainFileName(name)) return;
  std::string path = "./" + std::string(name);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0) {
    return;
  }
  // Make sure the screen is in the video memory before the child draws.
  Presenter* presenter = CurrentPresenter();
  VideoMemory& video = Video();
  int video_fd = VideoMemoryFd();
  int keys[2];
  if (::pipe2(keys, O_CLOEXEC) != 0) return;

  // Descriptors 3 and 5 give "ELETTRICITA_SCREEN=3,5".
  std::string screen =
      std::string(kScreenVariable) + "=" + std::to_string(video_fd) + "," + std::to_string(keys[0]);
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) {
    // An entry this process inherited is dropped, so the child finds one value only. The test for
    // '=' keeps longer names that merely begin the same way.
    if (std::strncmp(*e, kScreenVariable, std::strlen(kScreenVariable)) == 0 &&
        (*e)[std::strlen(kScreenVariable)] == '=')
      continue;
    env_strings.emplace_back(*e);
  }
  env_strings.push_back(screen);
  std::vector<char*> envp;
  // Pointers are taken only now that the list is complete: growing the vector could move the
  // strings.
  for (std::string& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::string arg(command_line);
  // The command line is passed whole as a single argument, never split at blanks; one of blanks
  // only counts as none.
  bool has_argument = arg.find_first_not_of(' ') != std::string::npos;
  std::vector<char*> argv{path.data()};
  if (has_argument) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // As the C library's system() does: the parent ignores the terminal's
  // interrupt and quit signals while it waits; the child gets the
  // defaults, with the signal mask the parent had.
  struct sigaction ignore {
  }, old_int{}, old_quit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &old_int);
  ::sigaction(SIGQUIT, &ignore, &old_quit);
  sigset_t block, old_mask;
  sigemptyset(&block);
  sigaddset(&block, SIGCHLD);
  ::sigprocmask(SIG_BLOCK, &block, &old_mask);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  // A signal that was already ignored before this call stays ignored in the child.
  if (old_int.sa_handler != SIG_IGN) sigaddset(&defaults, SIGINT);
  if (old_quit.sa_handler != SIG_IGN) sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &old_mask);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  // Only the read end is made inheritable. If the child also held the write end, it would never
  // see the pipe close when the parent goes away.
  SetInherited(video_fd, true);
  SetInherited(keys[0], true);
  if (presenter) presenter->Present(video);
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, path.c_str(), nullptr, &attr, argv.data(), envp.data());
  SetInherited(video_fd, false);
  ::close(keys[0]);
  posix_spawnattr_destroy(&attr);

  if (rc == 0) {
    g_child = pid;
    KeyQueue queue;
    // One less than the current value, so the first round always presents; for 0 it wraps to
    // 4294967295, which differs too.
    std::uint32_t shown = video.generation.load(std::memory_order_acquire) - 1;
    for (;;) {
      int status;
      pid_t w = ::waitpid(pid, &status, WNOHANG);
      // 0 means the child still runs. An error other than an interruption, such as no child left
      // after EndRunningChild reaped it, also ends the loop.
      if (w == pid || (w < 0 && errno != EINTR)) break;
      if (presenter) {
        std::uint32_t now = video.generation.load(std::memory_order_acquire);
        if (now != shown) {
          presenter->Present(video);
          shown = now;
        }
        // Takes what is there without waiting; the poll at the end of the loop sets the pace.
        presenter->WaitKeys(0, queue);
        if (!queue.empty()) {
          std::vector<std::uint8_t> bytes(queue.begin(), queue.end());
          queue.clear();
          WriteAll(keys[1], bytes.data(), bytes.size());
        }
      }
      ::poll(nullptr, 0, kWaitSlice_ms);
    }
    g_child = -1;
    // Shows what the child drew between the last look and its end.
    if (presenter) presenter->Present(video);
  }
  ::close(keys[1]);
  ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  ::sigaction(SIGINT, &old_int, nullptr);
  ::sigaction(SIGQUIT, &old_quit, nullptr);
}

// Returns null when the variable is absent or its contents do not hold up. On success the
// presenter takes over the key descriptor and closes it in Close.
std::unique_ptr<Presenter> MakeChildPresenter() {
  const char* value = std::getenv(kScreenVariable);
  if (value == nullptr) return nullptr;
  // Copied first, because unsetenv may invalidate the string getenv returned.
  std::string text(value);
  ::unsetenv(kScreenVariable);
  char* end = nullptr;
  long video_fd = std::strtol(text.c_str(), &end, 10);
  if (end == nullptr || *end != ',') return nullptr;
  char* end2 = nullptr;
  long key_fd = std::strtol(end + 1, &end2, 10);
  // The second number must reach the end of the text, and both must be in range before they are
  // narrowed to int.
  if (*end2 != '\0' || video_fd < 0 || key_fd < 0 || video_fd > 1024 || key_fd > 1024)
    return nullptr;
  struct stat st {};
  // A number left over from elsewhere could name some other open file, so the descriptor must
  // really be a pipe.
  if (::fstat(static_cast<int>(key_fd), &st) != 0 || !S_ISFIFO(st.st_mode)) return nullptr;
  if (!AttachVideoMemory(static_cast<int>(video_fd))) return nullptr;
  // From here on, programs started by this one do not inherit the two descriptors unless they are
  // marked again.
  SetInherited(static_cast<int>(video_fd), false);
  SetInherited(static_cast<int>(key_fd), false);
  return std::make_unique<ChildPresenter>(static_cast<int>(key_fd));
}
