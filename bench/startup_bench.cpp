// Start-up of the course, measured from outside as a student meets it.
//
// Terminal: the course started on a pseudo-terminal of 80 x 25 with no
// display in its environment; the time from exec to the end of its first
// screen (the last byte before its output pauses for 150 ms) and its
// resident memory then (VmRSS, and the peak VmHWM). Goals: at most 5 ms and
// 5 MB. The shared libraries mapped then are listed beside them: loading
// each one is a good part of the start.
//
// Window: the course started on a private X server (Xvfb, 800 x 600: the
// window opens at 736 x 552, the largest picture that fits with a frame);
// the time from exec to the first frame on the display, seen by polling the
// window's pixels from here until one of them is not black. The environment
// is passed on as it is, so what SDL does at start-up where no desktop
// session runs (its attempt to reach D-Bus) is counted where it delays the
// frame. Beside it, measured the same way, its peer: the plainest SDL
// program that shows a frame in a window of the same size
// (sdl_window_peer). Goal: the course no slower than the peer (its median
// at most 10 % above the peer's, for the noise of single runs). Also shown,
// without a goal: when the window takes keys.
//
// Each is run nine times, the course and its peer in turn; the medians
// count.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/window/window_xvfb.h"

namespace {

constexpr double kTerminalGoalMs = 5;
constexpr double kTerminalGoalMb = 5;
constexpr double kWindowOverPeer = 1.10;
constexpr int kRuns = 9;

double NowMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A field of /proc/<pid>/status in kB, as megabytes (-1 when missing).
double StatusMb(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::atof(line.c_str() + field.size() + 1) / 1024;
  }
  return -1;
}

// The shared libraries that `pid` has mapped (the loader aside), by name.
std::string MappedLibraries(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
  std::vector<std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t slash = line.rfind('/');
    if (slash == std::string::npos || line.find(".so", slash) == std::string::npos) continue;
    std::string name = line.substr(slash + 1);
    if (name.rfind("ld-linux", 0) == 0) continue;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : " ") + name;
  return list;
}

void EndChild(pid_t pid) {
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

// In the child: the run folder and the course.
[[noreturn]] void ExecCourse() {
  if (::chdir(DIST_DIR) != 0) ::_exit(126);
  ::execl(COURSE_PROGRAM, "course", static_cast<char*>(nullptr));
  ::_exit(127);
}

// In the child: the peer, at the size the course opens at on 800 x 600.
[[noreturn]] void ExecPeer() {
  // Where no session bus runs, what the course's window does: no bus is
  // started for SDL (one started would outlive the bench).
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  ::execl(PEER_PROGRAM, "sdl_window_peer", "736", "552", static_cast<char*>(nullptr));
  ::_exit(127);
}

struct TerminalRun {
  double ms = -1;
  double rss_mb = -1;
  double hwm_mb = -1;
  std::string libraries;
};

TerminalRun RunInTerminal() {
  TerminalRun run;
  int master = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  const double start = NowMs();
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return run;
  if (pid == 0) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER");
    ::setenv("TERM", "xterm-256color", 1);
    ExecCourse();
  }
  double last = -1;
  char buffer[65536];
  pollfd p{master, POLLIN, 0};
  // The first screen: output until a pause of 150 ms (at most 5 s).
  while (NowMs() - start < 5000 && ::poll(&p, 1, 150) > 0) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    last = NowMs();
  }
  if (last > 0) {
    run.ms = last - start;
    run.rss_mb = StatusMb(pid, "VmRSS");
    run.hwm_mb = StatusMb(pid, "VmHWM");
    run.libraries = MappedLibraries(pid);
  }
  EndChild(pid);
  ::close(master);
  return run;
}

// The first window mapped on `display`'s root after `start`, its first
// frame seen when a pixel is not black; -1 when none comes within 5 s.
// `ready_ms` is set to when the window takes keys through SDL (its
// connection selects focus events on the window), -1 if never.
// Looks at the window's pixels, through shared memory where the server
// has it: the server then copies them without sending them, so looking
// often loads it (and so the course it serves) as little as can be.
struct WindowLooker {
  bool ready = false;
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
  int width = 0, height = 0;

  bool Ready(Display* display, Window window) {
    if (ready) return true;
    XWindowAttributes attributes{};
    if (::XGetWindowAttributes(display, window, &attributes) == 0) return false;
    width = attributes.width;
    height = attributes.height;
    if (::XShmQueryExtension(display)) {
      image = ::XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth),
                                ZPixmap, nullptr, &shm, static_cast<unsigned>(width),
                                static_cast<unsigned>(height));
      if (image != nullptr) {
        shm.shmid = ::shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height,
                             IPC_CREAT | 0600);
        shm.shmaddr = image->data = static_cast<char*>(::shmat(shm.shmid, nullptr, 0));
        shm.readOnly = False;
        ::shmctl(shm.shmid, IPC_RMID, nullptr);
        if (shm.shmaddr == reinterpret_cast<char*>(-1) || !::XShmAttach(display, &shm)) {
          image->data = nullptr;
          XDestroyImage(image);
          image = nullptr;
        }
      }
    }
    ready = true;
    return true;
  }

  // True when a pixel of the window is not black.
  bool Lit(Display* display, Window window) const {
    XImage* got = image;
    if (image != nullptr) {
      if (!::XShmGetImage(display, window, image, 0, 0, AllPlanes)) return false;
    } else {
      got = ::XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                        static_cast<unsigned>(height), AllPlanes, ZPixmap);
      if (got == nullptr) return false;
    }
    bool lit = false;
    for (int y = 0; y < got->height && !lit; ++y) {
      if (got->bits_per_pixel == 32) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            got->data + static_cast<std::ptrdiff_t>(y) * got->bytes_per_line);
        for (int x = 0; x < got->width && !lit; ++x) lit = (row[x] & 0xFFFFFF) != 0;
      } else {
        for (int x = 0; x < got->width && !lit; ++x) lit = (XGetPixel(got, x, y) & 0xFFFFFF) != 0;
      }
    }
    if (got != image) XDestroyImage(got);
    return lit;
  }

  void Close(Display* display) {
    if (image == nullptr) return;
    ::XShmDetach(display, &shm);
    ::XSync(display, False);
    ::shmdt(shm.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    image = nullptr;
  }
};

double RunInWindow(const XServer& server, double& ready_ms, bool peer) {
  ready_ms = -1;
  Display* display = ::XOpenDisplay(server.display().c_str());
  if (display == nullptr) return -1;
  const Window root = DefaultRootWindow(display);
  ::XSelectInput(display, root, SubstructureNotifyMask);
  ::XSync(display, False);
  const double start = NowMs();
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::XCloseDisplay(display);
    return -1;
  }
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (peer) ExecPeer();
    ExecCourse();
  }
  double frame = -1;
  Window window = 0;
  WindowLooker looker;
  const int fd = ConnectionNumber(display);
  while (frame < 0 && NowMs() - start < 5000) {
    while (window == 0 && XPending(display) > 0) {
      XEvent event;
      ::XNextEvent(display, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect) window = event.xmap.window;
    }
    if (window == 0) {
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, 1, 1);
      continue;
    }
    if (!looker.Ready(display, window)) break;
    const bool lit = looker.Lit(display, window);
    const double seen = NowMs();
    if (lit) frame = seen - start;
  }
  // Then until SDL's connection takes the window's events.
  while (frame >= 0 && NowMs() - start < 5000) {
    XWindowAttributes attributes{};
    if (::XGetWindowAttributes(display, window, &attributes) == 0) break;
    if ((attributes.all_event_masks & FocusChangeMask) != 0) {
      ready_ms = NowMs() - start;
      break;
    }
    ::usleep(200);
  }
  EndChild(pid);
  looker.Close(display);
  ::XCloseDisplay(display);
  return frame;
}

bool missed = false;

void Goal(const char* what, double value, double limit, const char* unit, const char* beside) {
  const bool measured = value >= 0;
  const bool met = measured && value <= limit;
  missed = missed || !met;
  std::printf("  %-40s %8.3g %-2s  %-30s (goal <= %g %s)  %s\n", what, value, unit, beside, limit,
              unit, measured ? (met ? "met" : "MISSED") : "not measured");
}

}  // namespace

int main() {
  std::vector<double> terminal_ms, terminal_rss, terminal_hwm, window_ms, ready_ms, peer_ms;
  std::string terminal_libraries;
  for (int i = 0; i < kRuns; ++i) {
    const TerminalRun run = RunInTerminal();
    if (run.ms >= 0) {
      terminal_ms.push_back(run.ms);
      terminal_rss.push_back(run.rss_mb);
      terminal_hwm.push_back(run.hwm_mb);
      terminal_libraries = run.libraries;
    }
  }
  {
    XServer server(800, 600, 24);
    if (server.ok()) {
      for (int i = 0; i < kRuns; ++i) {
        double ready = -1;
        const double ms = RunInWindow(server, ready, false);
        if (ms >= 0) window_ms.push_back(ms);
        if (ready >= 0) ready_ms.push_back(ready);
        double peer_ready = -1;
        const double peer = RunInWindow(server, peer_ready, true);
        if (peer >= 0) peer_ms.push_back(peer);
      }
    } else {
      std::fprintf(stderr, "no X server: %s\n", server.error().c_str());
    }
  }
  std::printf("Start-up goals (medians of %d runs):\n", kRuns);
  char peak[48];
  std::snprintf(peak, sizeof peak, "peak (VmHWM) %.3g MB", Median(terminal_hwm));
  Goal("terminal: exec to the first screen", Median(terminal_ms), kTerminalGoalMs, "ms", "");
  Goal("terminal: resident then (VmRSS)", Median(terminal_rss), kTerminalGoalMb, "MB", peak);
  std::printf("  %-40s %s\n", "terminal: libraries mapped then", terminal_libraries.c_str());
  const double peer = Median(peer_ms);
  char beside[48];
  std::snprintf(beside, sizeof beside, "peer (plain SDL) %.3g ms", peer);
  Goal("window: exec to the first frame", Median(window_ms), peer * kWindowOverPeer, "ms", beside);
  // Not a goal: when the window takes keys.
  std::printf("  %-40s %8.3g ms\n", "window: exec to keys taken", Median(ready_ms));
  std::printf("  %s\n", missed ? "Some goals MISSED." : "All goals met.");
  return 0;
}
