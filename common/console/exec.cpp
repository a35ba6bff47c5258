#include "common/console/exec.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/console/console.h"
#include "common/console/video_memory.h"
#include "common/runtime/runtime.h"

extern char** environ;

namespace {

// Where a child finds the shared screen: its video memory (with the
// keyboard ring) and the reading end of the pipe that rings when keys are
// put in the ring; closed when the parent is gone.
constexpr int kChildVideoFd = 3;
constexpr int kChildDoorbellFd = 4;
// The other way: an event counter the child adds to when it has changed
// the screen, so that the parent presents it.
constexpr int kChildScreenBellFd = 5;

// How often the parent looks at the screen and the keys while a child runs,
// where it cannot wait for them.
constexpr int kWaitSlice_ms = 20;

// Ctrl-Break for a child that no longer reads keys: Ctrl-C pressed this many
// times within this time ends the child.
constexpr int kBreakPresses = 3;
constexpr int kBreakWindow_ms = 1000;
// How long a child asked to end may take before it is killed.
constexpr int kEndGrace_ms = 1000;

// The running child, read by signal handlers too.
volatile std::sig_atomic_t g_child = -1;

// Signals whose usual effect ends the program: while a child runs, each one
// ends the child first and then takes its course (the handler that was
// there, or the default). SIGINT, SIGQUIT and SIGPIPE are ignored meanwhile,
// and the real-time signals are added in a loop.
constexpr int kEndSignals[] = {SIGTERM,   SIGHUP,  SIGALRM, SIGUSR1, SIGUSR2,   SIGXCPU, SIGXFSZ,
                               SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT, SIGSYS,  SIGSEGV,
                               SIGBUS,    SIGFPE,  SIGILL,  SIGABRT, SIGTRAP};

struct sigaction g_before_child[NSIG];
bool g_chained[NSIG];

void OnEndSignalWithChild(int sig) {
  SignalRunningChild();
  // The signal is blocked here: it strikes again, with the handler from
  // before, as soon as this one returns.
  sigaction(sig, &g_before_child[sig], nullptr);
  g_chained[sig] = false;
  raise(sig);
}

void ChainEndSignals(bool on) {
  auto chain = [on](int sig) {
    if (on) {
      struct sigaction previous {};
      sigaction(sig, nullptr, &previous);
      if (previous.sa_handler == SIG_IGN) return;
      struct sigaction action {};
      action.sa_handler = OnEndSignalWithChild;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESTART;
      g_before_child[sig] = previous;
      g_chained[sig] = true;
      sigaction(sig, &action, nullptr);
    } else if (g_chained[sig]) {
      sigaction(sig, &g_before_child[sig], nullptr);
      g_chained[sig] = false;
    }
  };
  for (int sig : kEndSignals) chain(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) chain(sig);
}

// Ends `pid`: asked first, killed when it does not end within the grace
// time. Waits for it.
void EndChild(pid_t pid) {
  ::kill(pid, SIGTERM);
  int status;
  for (int waited_ms = 0;; waited_ms += 10) {
    pid_t w = ::waitpid(pid, &status, WNOHANG);
    if (w == pid || (w < 0 && errno != EINTR)) return;
    if (waited_ms == kEndGrace_ms) ::kill(pid, SIGKILL);
    ::poll(nullptr, 0, 10);
  }
}

// Counts Ctrl-C among the keys the parent collected; true at the third
// within the time window. A 3 that is the scan code of an extended key
// counts not.
class BreakCounter {
 public:
  bool Count(const KeyQueue& keys) {
    auto now = std::chrono::steady_clock::now();
    for (std::uint8_t code : keys) {
      bool scan = extended_;
      extended_ = !scan && code == 0;
      if (scan || code != 3) continue;
      for (int i = 0; i + 1 < kBreakPresses; ++i) presses_[i] = presses_[i + 1];
      presses_[kBreakPresses - 1] = now;
      if (++count_ >= kBreakPresses &&
          now - presses_[0] <= std::chrono::milliseconds(kBreakWindow_ms))
        return true;
    }
    return false;
  }

 private:
  std::chrono::steady_clock::time_point presses_[kBreakPresses]{};
  int count_ = 0;
  bool extended_ = false;
};

void SetInherited(int fd, bool inherited) {
  int flags = ::fcntl(fd, F_GETFD);
  if (flags >= 0) ::fcntl(fd, F_SETFD, inherited ? (flags & ~FD_CLOEXEC) : (flags | FD_CLOEXEC));
}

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

// The child's side: the screen and the keyboard are the parent's, so
// presenting is the parent's business; keys are taken from the shared ring,
// and the doorbell pipe wakes the child when the parent has put some there.
class ChildPresenter : public Presenter {
 public:
  ChildPresenter(int doorbell_fd, int screen_bell_fd)
      : doorbell_fd_(doorbell_fd), screen_bell_fd_(screen_bell_fd) {}

  // The parent presents; it is told when there is something new to show.
  void Present(const VideoMemory& video) override {
    std::uint32_t now = video.generation.load(std::memory_order_acquire);
    if (screen_bell_fd_ < 0 || now == rung_) return;
    rung_ = now;
    const std::uint64_t one = 1;
    (void)!::write(screen_bell_fd_, &one, sizeof one);
  }

  void WaitKeys(int timeout_ms, KeyQueue&) override {
    if (KeysWaiting(Video())) return;
    pollfd p{doorbell_fd_, POLLIN, 0};
    int r;
    do {
      r = ::poll(&p, 1, timeout_ms < 0 ? -1 : timeout_ms);
    } while (r < 0 && errno == EINTR);
    if (r <= 0) return;
    char buf[256];
    ssize_t n;
    do {
      n = ::read(doorbell_fd_, buf, sizeof buf);
    } while (n < 0 && errno == EINTR);
    // The parent is gone: nobody can ever type again.
    if (n <= 0 && !KeysWaiting(Video())) std::_Exit(0);
  }

  void Delay(int delay_ms, KeyQueue& keys) override {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(delay_ms);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      end - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0) return;
      // Keys wait in the shared ring; only the time has to pass here.
      ::poll(nullptr, 0, static_cast<int>(left));
      (void)keys;
    }
  }

  void Close() override {
    // A run-time error of the child: its message goes where the child's
    // output goes, the shared screen, on the bottom row until a key, since
    // the terminal or window belongs to the parent.
    if (!PendingRunError().empty() && doorbell_fd_ >= 0) {
      VideoMemory& video = Video();
      if (video.mode != VideoMode::kText80x25) ResetTextMode(video);
      ShowRunErrorRow(video, PendingRunError());
      std::uint8_t code;
      KeyQueue none;
      while (!TakeKeyCode(video, code)) WaitKeys(-1, none);
      if (code == 0) TakeKeyCode(video, code);
    }
    if (doorbell_fd_ >= 0) ::close(doorbell_fd_);
    doorbell_fd_ = -1;
    if (screen_bell_fd_ >= 0) ::close(screen_bell_fd_);
    screen_bell_fd_ = -1;
  }

 private:
  int doorbell_fd_;
  int screen_bell_fd_;
  std::uint32_t rung_ = 0;
};

// The parent's wait for a child costs nothing while nothing happens: one
// descriptor (an epoll set) turns readable when the child ends (its process
// descriptor) or rings that it changed the screen, and the presenter waits
// on it beside its own input. Where the kernel gives no process descriptor,
// the wait looks every kWaitSlice_ms instead.
struct ChildWatch {
  int screen_bell = -1;
  int process = -1;
  int any = -1;

  ChildWatch() {
    // Above the child's fixed places, like the other two descriptors, so
    // that putting those there cannot overwrite it.
    int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) return;
    screen_bell = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
  }
  ~ChildWatch() {
    for (int fd : {any, process, screen_bell})
      if (fd >= 0) ::close(fd);
  }
  ChildWatch(const ChildWatch&) = delete;
  ChildWatch& operator=(const ChildWatch&) = delete;

  // After the child started: true when its end can be waited for.
  bool Watch(pid_t pid) {
#ifdef SYS_pidfd_open
    process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#endif
    if (process < 0 || screen_bell < 0) return false;
    any = ::epoll_create1(EPOLL_CLOEXEC);
    if (any < 0) return false;
    for (int fd : {process, screen_bell}) {
      epoll_event e{};
      e.events = EPOLLIN;
      e.data.fd = fd;
      if (::epoll_ctl(any, EPOLL_CTL_ADD, fd, &e) != 0) {
        ::close(any);
        any = -1;
        return false;
      }
    }
    return true;
  }
  // Waits for keys, the child's end or its ring; the ring is taken.
  void Wait(Presenter& presenter, KeyQueue& keys) {
    if (any >= 0) {
      presenter.WaitKeysOr(any, keys);
    } else {
      presenter.WaitKeys(0, keys);
      ::poll(nullptr, 0, kWaitSlice_ms);
    }
    std::uint64_t rings;
    if (screen_bell >= 0) (void)!::read(screen_bell, &rings, sizeof rings);
  }
};

bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos && name != "." && name != "..";
}

}  // namespace

void SwapVectors() {}

void EndRunningChild() {
  pid_t child = g_child;
  if (child > 0) {
    EndChild(child);
    g_child = -1;
  }
}

void SignalRunningChild() {
  pid_t child = g_child;
  if (child > 0) ::kill(child, SIGTERM);
}

void ExecProgram(std::string_view name, std::string_view command_line) {
  if (!IsPlainFileName(name)) return;
  std::string path = "./" + std::string(name);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0) {
    return;
  }
  Presenter* presenter = CurrentPresenter();
  VideoMemory& video = Video();
  int video_fd = VideoMemoryFd();
  int doorbell[2];
  if (::pipe2(doorbell, O_CLOEXEC) != 0) return;

  std::string arg(command_line);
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
  // A child that closed its doorbell (or ended) before the parent rings
  // must not end the parent by SIGPIPE: the write just fails.
  struct sigaction old_pipe {};
  ::sigaction(SIGPIPE, &ignore, &old_pipe);
  sigset_t block, old_mask;
  sigemptyset(&block);
  sigaddset(&block, SIGCHLD);
  ::sigprocmask(SIG_BLOCK, &block, &old_mask);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  if (old_int.sa_handler != SIG_IGN) sigaddset(&defaults, SIGINT);
  if (old_quit.sa_handler != SIG_IGN) sigaddset(&defaults, SIGQUIT);
  if (old_pipe.sa_handler != SIG_IGN) sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &old_mask);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  // The two descriptors go to fixed places in the child. They are first
  // copied above those places, so that putting one there cannot overwrite
  // the other.
  int video_copy = ::fcntl(video_fd, F_DUPFD_CLOEXEC, 10);
  int doorbell_copy = ::fcntl(doorbell[0], F_DUPFD_CLOEXEC, 10);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, video_copy, kChildVideoFd);
  posix_spawn_file_actions_adddup2(&actions, doorbell_copy, kChildDoorbellFd);
  ChildWatch watch;
  if (watch.screen_bell >= 0)
    posix_spawn_file_actions_adddup2(&actions, watch.screen_bell, kChildScreenBellFd);

  if (presenter) presenter->Present(video);
  pid_t pid = -1;
  int rc = (video_copy >= 0 && doorbell_copy >= 0)
               ? ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ)
               : -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (video_copy >= 0) ::close(video_copy);
  if (doorbell_copy >= 0) ::close(doorbell_copy);
  ::close(doorbell[0]);

  if (rc == 0) {
    g_child = pid;
    ChainEndSignals(true);
    BreakCounter breaks;
    watch.Watch(pid);
    KeyQueue arrived;
    std::uint32_t shown = video.generation.load(std::memory_order_acquire) - 1;
    for (;;) {
      int status;
      pid_t w = ::waitpid(pid, &status, presenter ? WNOHANG : 0);
      if (w == pid || (w < 0 && errno != EINTR)) break;
      if (presenter) {
        std::uint32_t now = video.generation.load(std::memory_order_acquire);
        if (now != shown) {
          presenter->Present(video);
          shown = now;
        }
        watch.Wait(*presenter, arrived);
        if (breaks.Count(arrived)) {
          // The student's way out of a child that hangs: it is ended, and
          // the keys typed for it are dropped.
          EndChild(pid);
          ClearKeys(video);
          break;
        }
        if (!arrived.empty()) {
          for (std::uint8_t code : arrived) StoreKeyCode(video, code);
          arrived.clear();
          const std::uint8_t ring = 1;
          WriteAll(doorbell[1], &ring, 1);
        }
      }
    }
    g_child = -1;
    ChainEndSignals(false);
    // The child may have changed the terminal's settings or written on it
    // past the shared screen: the parent's settings go back, and the screen
    // is drawn anew in full.
    if (presenter) {
      presenter->Retake();
      presenter->Present(video);
    }
  }
  ::close(doorbell[1]);
  ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  ::sigaction(SIGINT, &old_int, nullptr);
  ::sigaction(SIGQUIT, &old_quit, nullptr);
  ::sigaction(SIGPIPE, &old_pipe, nullptr);
}

namespace {

// A child asked to end (its parent is ending) ends as a program does.
void EndOnRequest(int) {
  std::_Exit(0);
}

}  // namespace

std::unique_ptr<Presenter> MakeChildPresenter() {
  // Both descriptors must be there and be what the parent hands down: a
  // video memory (checked by its mark) and a pipe.
  struct stat st {};
  if (::fstat(kChildDoorbellFd, &st) != 0 || !S_ISFIFO(st.st_mode)) return nullptr;
  if (!AttachVideoMemory(kChildVideoFd)) return nullptr;
  SetInherited(kChildVideoFd, false);
  SetInherited(kChildDoorbellFd, false);
  // The child ends with its parent, however the parent ends (even killed):
  // killed when the parent dies (it has nothing of its own to put away: the
  // screen is the parent's), and at once when that has already happened
  // (nobody holds the doorbell's other end any more).
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  pollfd bell{kChildDoorbellFd, POLLIN, 0};
  if (::poll(&bell, 1, 0) == 1 && (bell.revents & POLLHUP) != 0) std::_Exit(0);
  // The screen bell is there when the parent can be woken by it.
  int screen_bell = -1;
  char link[64] = {};
  const std::string fd_path = "/proc/self/fd/" + std::to_string(kChildScreenBellFd);
  if (::readlink(fd_path.c_str(), link, sizeof link - 1) > 0 &&
      std::strcmp(link, "anon_inode:[eventfd]") == 0) {
    screen_bell = kChildScreenBellFd;
    SetInherited(screen_bell, false);
  }
  // The child's own output would land in the middle of the parent's
  // screen: everything it shows goes through the shared screen instead.
  int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_fd >= 0) {
    ::dup2(null_fd, STDOUT_FILENO);
    ::close(null_fd);
  }
  struct sigaction end {};
  end.sa_handler = EndOnRequest;
  sigemptyset(&end.sa_mask);
  ::sigaction(SIGTERM, &end, nullptr);
  return std::make_unique<ChildPresenter>(kChildDoorbellFd, screen_bell);
}
