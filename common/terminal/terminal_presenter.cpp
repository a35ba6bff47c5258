// The terminal presenter. See terminal_presenter.h.
//
// The state that the signal handlers need (descriptors, the terminal
// settings from before the start, flags) lives in one global record, and
// everything the handlers do is async-signal-safe: write(), tcsetattr(),
// sigaction(), raise(). The handlers only give the terminal back or take
// it again and raise flags; redrawing after a resize or a continue happens
// in the presenter, woken through a self-pipe.
#include "common/terminal/terminal_presenter.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "common/console/exec.h"
#include "common/console/screen_print.h"
#include "common/runtime/runtime.h"
#include "common/terminal/term_graphics.h"
#include "common/terminal/term_keys.h"
#include "common/terminal/term_screen.h"
#include "common/terminal/term_wait.h"

namespace {

using Clock = std::chrono::steady_clock;

// Alternate screen, auto wrap off, cursor hidden, sixel images leaving the
// cursor beside them (so an image on the last row does not scroll).
constexpr char kEnterSequence[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?8452h";
// What can the terminal do? The answers come as input: synchronized
// output, the kitty graphics protocol, its name and version, its cell size
// in pixels, and last the device attributes (which every terminal answers,
// so when they arrive the others have arrived or never will). The window
// title is saved, for the notes of PrtSc. Under a multiplexer (tmux,
// screen) the kitty query is left out: it does not reach the terminal
// outside, and tmux keeps what it does not know as the pane's title.
constexpr char kQueriesBeforeKitty[] = "\x1b[?2026$p";
constexpr char kKittyQuery[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr char kQueriesAfterKitty[] = "\x1b[>q\x1b[16t\x1b[c\x1b[22;0t";
// End any synchronized frame, default colours, auto wrap and cursor back,
// sixel placement as it was, the window title back, main screen.
constexpr char kLeaveSequence[] =
    "\x1b[?2026l\x1b[0m\x1b[?7h\x1b[?25h\x1b[?8452l\x1b[23;0t\x1b[?1049l";
// The standard request to resize the window to 25 rows of 80 columns.
constexpr char kResizeRequest[] = "\x1b[8;25;80t";
// At most about 30 images a second.
constexpr auto kImageInterval = std::chrono::milliseconds(33);
constexpr auto kTitleNote = std::chrono::seconds(5);
constexpr char kTitle[] = "Elettricità";
// On the bottom row of the first graphics screen, when a forced pixel
// protocol is one that the terminal says it does not have.
constexpr char kPixelHint[] =
    "Il terminale non mostra immagini: prova KELVATRO_TERMINAL_GRAPHICS=quadrants";

// Signals whose usual effect ends the program: the terminal is given back
// first. The real-time signals (which end it too) are added in a loop.
constexpr int kEndSignals[] = {SIGTERM, SIGHUP,  SIGINT,    SIGQUIT, SIGPIPE,   SIGALRM,
                               SIGUSR1, SIGUSR2, SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF,
                               SIGIO,   SIGPWR,  SIGSTKFLT, SIGSYS};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};
// Signals that only raise flags for the presenter (or stop the process).
constexpr int kJobSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

struct TtyRecord {
  int in = -1;
  int out = -1;
  termios saved{};  // the settings from before the start
  termios raw{};
  int wake[2] = {-1, -1};                 // self-pipe: a handler writes, the presenter polls
  volatile std::sig_atomic_t open = 0;    // a presenter holds the terminal
  volatile std::sig_atomic_t raw_on = 0;  // raw mode and alternate screen are on
  volatile std::sig_atomic_t redraw = 0;  // the screen's contents are lost
  volatile std::sig_atomic_t resized = 0;
  struct sigaction old[NSIG] {};
  bool installed[NSIG]{};
};

TtyRecord g_tty;

// True when the program runs inside tmux or GNU screen.
bool UnderMultiplexer() {
  const char* term = std::getenv("TERM");
  return std::getenv("TMUX") != nullptr || std::getenv("STY") != nullptr ||
         (term != nullptr &&
          (std::strncmp(term, "screen", 6) == 0 || std::strncmp(term, "tmux", 4) == 0));
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, 100);
        continue;
      }
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void Wake() {
  char byte = 1;
  if (g_tty.wake[1] >= 0) {
    [[maybe_unused]] ssize_t n = write(g_tty.wake[1], &byte, 1);
  }
}

// True while this process's group owns the terminal (a shell has not taken
// it back for itself).
bool InForeground() {
  return tcgetpgrp(g_tty.in) == getpgrp();
}

// Blocks SIGTTOU for the life of the guard, so that writing to the terminal
// or changing its settings never stops the program half-way; the kernel
// then lets the call through even from the background.
class TtouBlocked {
 public:
  TtouBlocked() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTTOU);
    sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~TtouBlocked() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  TtouBlocked(const TtouBlocked&) = delete;
  TtouBlocked& operator=(const TtouBlocked&) = delete;

 private:
  sigset_t previous_;
};

// Gives the terminal back: main screen, settings from before the start.
// The settings are put back only while the terminal is still ours: once a
// shell has taken it (the whole job was stopped and the shell noticed
// first), the settings are the shell's and stay as they are.
// Async-signal-safe.
void RestoreTerminal() {
  if (!g_tty.raw_on) return;
  g_tty.raw_on = 0;
  TtouBlocked guard;
  WriteAll(g_tty.out, kLeaveSequence, sizeof kLeaveSequence - 1);
  if (InForeground()) tcsetattr(g_tty.in, TCSADRAIN, &g_tty.saved);
}

// Takes the terminal (again): raw mode and the alternate screen, whose
// contents are then unknown. Only in the foreground: a job continued in the
// background leaves the terminal to the shell, and takes it when it is
// brought back to the foreground (that continues it once more).
// Async-signal-safe.
void TakeTerminal() {
  TtouBlocked guard;
  if (!InForeground()) return;
  tcsetattr(g_tty.in, TCSADRAIN, &g_tty.raw);
  WriteAll(g_tty.out, kEnterSequence, sizeof kEnterSequence - 1);
  g_tty.raw_on = 1;
  g_tty.redraw = 1;
  Wake();
}

void OnEndSignal(int sig) {
  RestoreTerminal();
  SignalRunningChild();
  // Then let the signal do what it would have done without us; it is
  // blocked here, so it strikes as soon as the handler returns.
  struct sigaction previous = g_tty.old[sig];
  if (previous.sa_handler == SIG_IGN) previous.sa_handler = SIG_DFL;
  sigaction(sig, &previous, nullptr);
  raise(sig);
}

void OnStop(int) {
  int saved_errno = errno;
  RestoreTerminal();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Stopped here until continued (SIGCONT takes the terminal back). In a
  // process group without a shell the stop is not done at all; the
  // terminal is then taken back at once.
  sigaction(SIGTSTP, &ours, nullptr);
  if (g_tty.open && !g_tty.raw_on) TakeTerminal();
  errno = saved_errno;
}

void OnContinue(int) {
  int saved_errno = errno;
  if (g_tty.open) TakeTerminal();
  errno = saved_errno;
}

void OnResize(int) {
  int saved_errno = errno;
  g_tty.resized = 1;
  Wake();
  errno = saved_errno;
}

void Install(int sig, void (*handler)(int), bool skip_if_ignored) {
  struct sigaction previous {};
  sigaction(sig, nullptr, &previous);
  if (skip_if_ignored && previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  // No handler of ours interrupts another.
  sigemptyset(&action.sa_mask);
  for (int s : kEndSignals) sigaddset(&action.sa_mask, s);
  for (int s : kJobSignals) sigaddset(&action.sa_mask, s);
  action.sa_flags = SA_RESTART;
  sigaction(sig, &action, &g_tty.old[sig]);
  g_tty.installed[sig] = true;
}

void InstallSignals() {
  // A signal ignored from the start (nohup, a shell without job control)
  // stays ignored.
  for (int s : kEndSignals) Install(s, OnEndSignal, true);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) Install(s, OnEndSignal, true);
  for (int s : kCrashSignals) Install(s, OnEndSignal, false);
  Install(SIGTSTP, OnStop, true);
  Install(SIGCONT, OnContinue, false);
  Install(SIGWINCH, OnResize, false);
}

void UninstallSignals() {
  for (int s = 1; s < NSIG; ++s) {
    if (!g_tty.installed[s]) continue;
    sigaction(s, &g_tty.old[s], nullptr);
    g_tty.installed[s] = false;
  }
}

class TerminalPresenter final : public Presenter {
 public:
  TerminalPresenter() {
    const char* forced = std::getenv(kTermGraphicsEnv);
    const char* colorterm = std::getenv("COLORTERM");
    forced_ = forced != nullptr ? forced : "";
    colorterm_ = colorterm != nullptr ? colorterm : "";
    QuerySize();
    graphics_ = std::make_unique<TermGraphics>(
        ChooseTermGraphics(TermAnswers{}, forced_, colorterm_), cell_w_, cell_h_);
    state_.bce = TermErasesInColour(std::getenv("TERM"), std::getenv("TMUX") != nullptr);
  }
  ~TerminalPresenter() override { Close(); }

  void Present(const VideoMemory& video) override;
  void WaitKeys(int timeout_ms, KeyQueue& keys) override;
  void WaitKeysOr(int fd, KeyQueue& keys) override;
  void Delay(int delay_ms, KeyQueue& keys) override;
  void Close() override;
  void Retake() override;

 private:
  void QuerySize();
  void TakeSignals();
  void TakeAnswers();
  void PresentGraphics(const VideoMemory& video);
  // True when `also` (when not -1) became readable.
  bool Pump(int wait_ms, KeyQueue& keys, int also = -1);
  void Send(const std::string& bytes);
  // Shows `note` in the window title for a while.
  void ShowTitleNote(const std::string& note);
  [[noreturn]] void TerminalLost();

  TermState state_;
  std::unique_ptr<TermGraphics> graphics_;
  std::string forced_, colorterm_;
  bool graphics_chosen_ = false;
  // The hint that a forced pixel protocol cannot show: due on the graphics
  // screens until the first key after it was shown.
  enum class HintState : std::uint8_t { kNone, kDue, kDismissed };
  HintState pixel_hint_ = HintState::kNone;
  bool hint_redraw_ = false;   // the last row changes without the picture
  bool images_shown_ = false;  // the screen holds images of a pixel protocol
  bool image_due_ = false;     // a changed picture waits for its turn
  Clock::time_point last_image_{};
  Clock::time_point title_until_{};
  PrintJob print_job_;                   // a PrtSc whose lp still runs
  int cell_w_ = 10, cell_h_ = 20;        // a cell in pixels, as far as known
  bool cell_known_ = false;              // the terminal told the cell size
  int asked_cols_ = 0, asked_rows_ = 0;  // the size for which a resize was asked
  KeyDecoder decoder_;
  int cols_ = kTextColumns;
  int rows_ = kTextRows;
  const VideoMemory* last_video_ = nullptr;
  std::uint32_t last_generation_ = 0;
  Clock::time_point escape_deadline_{};
  std::string frame_;
  bool closed_ = false;
};

void TerminalPresenter::QuerySize() {
  winsize ws{};
  if (ioctl(g_tty.out, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    cols_ = ws.ws_col;
    rows_ = ws.ws_row;
    if (ws.ws_xpixel >= ws.ws_col && ws.ws_ypixel >= ws.ws_row) {
      cell_w_ = ws.ws_xpixel / ws.ws_col;
      cell_h_ = ws.ws_ypixel / ws.ws_row;
      cell_known_ = true;
    }
  } else {
    cols_ = kTextColumns;
    rows_ = kTextRows;
  }
  // Too small: ask the terminal to grow, once for each size; where it
  // cannot, the notice stays.
  if ((cols_ < kTextColumns || rows_ < kTextRows) &&
      (cols_ != asked_cols_ || rows_ != asked_rows_)) {
    asked_cols_ = cols_;
    asked_rows_ = rows_;
    WriteAll(g_tty.out, kResizeRequest, sizeof kResizeRequest - 1);
  }
}

// Once the terminal has said what it can do, the picture takes the best
// mode it has.
void TerminalPresenter::TakeAnswers() {
  const TermAnswers& answers = decoder_.answers;
  if (graphics_chosen_ || !answers.attributes) return;
  graphics_chosen_ = true;
  if (answers.cell_w > 0 && answers.cell_h > 0) {
    cell_w_ = answers.cell_w;
    cell_h_ = answers.cell_h;
    cell_known_ = true;
  }
  // Without a pixel size from the terminal itself (its answer, or the
  // window size it keeps for the tty), no pixel protocol.
  TermAnswers known = answers;
  known.cell_w = cell_known_ ? cell_w_ : 0;
  known.cell_h = cell_known_ ? cell_h_ : 0;
  TermGraphicsChoice choice = ChooseTermGraphics(known, forced_, colorterm_);
  graphics_ = std::make_unique<TermGraphics>(choice, cell_w_, cell_h_);
  state_.valid = false;
  // A pixel protocol forced on a terminal that says it has none shows
  // nothing: the first graphics screen says so, and how to do without.
  bool has = (choice.mode == TermGraphicsMode::kSixel && answers.sixel) ||
             (choice.mode == TermGraphicsMode::kKitty && answers.kitty) ||
             (choice.mode == TermGraphicsMode::kIterm && answers.iterm);
  pixel_hint_ = IsPixelMode(choice.mode) && !has ? HintState::kDue : HintState::kNone;
}

void TerminalPresenter::ShowTitleNote(const std::string& note) {
  Send(std::string("\x1b]2;") + kTitle + " - " + note + "\x07");
  title_until_ = Clock::now() + kTitleNote;
}

void TerminalPresenter::Send(const std::string& bytes) {
  if (bytes.empty()) return;
  // One write per frame, not cut by a stop in the middle.
  sigset_t job, previous;
  sigemptyset(&job);
  for (int s : kJobSignals) sigaddset(&job, s);
  sigprocmask(SIG_BLOCK, &job, &previous);
  bool written = WriteAll(g_tty.out, bytes.data(), bytes.size());
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (!written) TerminalLost();
}

void TerminalPresenter::PresentGraphics(const VideoMemory& video) {
  graphics_->Open();
  TermGrid grid;
  ComposeFrame(video, cols_, rows_, grid);
  bool fits = cols_ >= kTextColumns && rows_ >= kTextRows;
  if (!state_.valid) graphics_->Invalidate();
  if (!fits || !IsPixelMode(graphics_->choice().mode)) {
    if (images_shown_) {
      // The notice replaces the images.
      if (graphics_->choice().mode == TermGraphicsMode::kKitty) frame_ += "\x1b_Ga=d,d=A\x1b\\";
      images_shown_ = false;
      image_due_ = false;
      state_.valid = false;
    }
    if (fits) graphics_->ComposeSymbols(video, grid);
    RenderDiff(state_, grid, frame_);
    return;
  }
  // Pixel protocols: the cells stay blank under the images; the last row
  // is symbols with its text, redrawn with the images.
  if (!images_shown_) {
    state_.valid = false;
    graphics_->Invalidate();
  }
  std::string images;
  bool drawn = false;
  if (graphics_->Changed(video)) {
    auto now = Clock::now();
    if (images_shown_ && now - last_image_ < kImageInterval) {
      image_due_ = true;
    } else {
      image_due_ = false;
      drawn = graphics_->RenderPixels(video, images);
      if (drawn) last_image_ = now;
      images_shown_ = true;
    }
  }
  graphics_->ComposeLastRow(video, grid);
  if (pixel_hint_ == HintState::kDue && grid.rows >= kTextRows) {
    const std::string_view hint = kPixelHint;
    for (int c = 0; c < kTextColumns; ++c)
      grid.at(c, kTextRows - 1) = MakeTermCell(
          c < static_cast<int>(hint.size()) ? static_cast<char32_t>(hint[c]) : U' ', 15, 4, false);
  }
  RenderDiff(state_, grid, frame_);
  if (drawn && !images.empty()) {
    frame_ += images;
    // Where an image leaves the cursor differs between terminals.
    frame_ += "\x1b[H";
    state_.x = state_.y = 0;
  }
}

// Takes in what the signal handlers reported.
void TerminalPresenter::TakeSignals() {
  char buffer[64];
  while (read(g_tty.wake[0], buffer, sizeof buffer) > 0) {
  }
  if (g_tty.resized) {
    g_tty.resized = 0;
    int cell_w = cell_w_, cell_h = cell_h_;
    QuerySize();
    state_.valid = false;
    // A new font size: the images are made for the new cells.
    if (IsPixelMode(graphics_->choice().mode) && (cell_w != cell_w_ || cell_h != cell_h_))
      graphics_ = std::make_unique<TermGraphics>(graphics_->choice(), cell_w_, cell_h_);
  }
  if (g_tty.redraw) {
    g_tty.redraw = 0;
    state_.valid = false;
    state_.cursor_on = false;  // taking the terminal hides the cursor
  }
}

void TerminalPresenter::TerminalLost() {
  Close();
  Halt(0);
}

void TerminalPresenter::Present(const VideoMemory& video) {
  if (closed_) return;
  last_video_ = &video;
  TakeSignals();
  std::uint32_t generation = video.generation.load(std::memory_order_acquire);
  if (state_.valid && generation == last_generation_ && !image_due_ && !hint_redraw_) return;
  hint_redraw_ = false;
  frame_.clear();
  if (video.mode == VideoMode::kGraphics640) {
    PresentGraphics(video);
  } else {
    if (images_shown_) {
      // Images stay on the screen until they are taken away.
      if (graphics_->choice().mode == TermGraphicsMode::kKitty) frame_ += "\x1b_Ga=d,d=A\x1b\\";
      images_shown_ = false;
      image_due_ = false;
      state_.valid = false;
    }
    RenderFrame(state_, video, cols_, rows_, frame_);
  }
  last_generation_ = generation;
  // Stopped or continued in the background: the terminal is the shell's
  // until the program is back in the foreground, and is then drawn anew.
  if (!g_tty.raw_on) {
    if (!frame_.empty()) state_.valid = false;
    return;
  }
  Send(frame_);
}

// Waits up to `wait_ms` (negative: no limit) for input or a signal, and
// decodes what arrived.
bool TerminalPresenter::Pump(int wait_ms, KeyQueue& keys, int also) {
  TakeSignals();
  if ((!state_.valid || image_due_ || hint_redraw_) && last_video_ != nullptr)
    Present(*last_video_);
  if (image_due_) {
    int left = WaitMsFor(last_image_ + kImageInterval - Clock::now());
    if (wait_ms < 0 || left < wait_ms) wait_ms = left;
  }
  if (print_job_.pid > 0) {
    // A PrtSc whose lp still runs is looked at ten times a second.
    std::string note = FinishPrintScreen(print_job_);
    if (!note.empty()) {
      ShowTitleNote(note);
    } else if (wait_ms < 0 || wait_ms > 100) {
      wait_ms = 100;
    }
  }
  if (title_until_ != Clock::time_point{}) {
    auto now = Clock::now();
    if (now >= title_until_) {
      title_until_ = {};
      Send(std::string("\x1b]2;") + kTitle + "\x07");
    } else {
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(title_until_ - now).count() + 1;
      if (wait_ms < 0 || left < wait_ms) wait_ms = static_cast<int>(left);
    }
  }
  if (KeysPending(decoder_)) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(escape_deadline_ - Clock::now())
            .count();
    if (left <= 0) {
      FlushKeys(decoder_, keys);
      return false;
    }
    if (wait_ms < 0 || left < wait_ms) wait_ms = static_cast<int>(left);
  }
  pollfd fds[3] = {{g_tty.in, POLLIN, 0}, {g_tty.wake[0], POLLIN, 0}, {also, POLLIN, 0}};
  int ready = poll(fds, also >= 0 ? 3 : 2, wait_ms);
  if (ready <= 0) return false;  // time out, or a signal: the caller loops
  const bool also_ready = also >= 0 && fds[2].revents != 0;
  if (fds[0].revents & POLLIN) {
    char buffer[256];
    ssize_t n = read(g_tty.in, buffer, sizeof buffer);
    if (n > 0) {
      const std::size_t keys_before = keys.size();
      DecodeKeys(decoder_, std::string_view(buffer, static_cast<std::size_t>(n)), keys);
      if (pixel_hint_ == HintState::kDue && keys.size() > keys_before && last_video_ != nullptr &&
          last_video_->mode == VideoMode::kGraphics640) {
        pixel_hint_ = HintState::kDismissed;
        hint_redraw_ = true;
      }
      if (KeysPending(decoder_))
        escape_deadline_ = Clock::now() + std::chrono::milliseconds(kEscapeWaitMs);
      if (decoder_.sync_supported) state_.sync = true;
      TakeAnswers();
      while (decoder_.print_requests > 0) {
        --decoder_.print_requests;
        // The stand-in for PrtSc: the note shows in the window title.
        // lp runs meanwhile, without holding the screen up.
        if (last_video_ != nullptr) {
          std::string note = StartPrintScreen(*last_video_, print_job_, kPrintLimit_ms, true);
          ShowTitleNote(note.empty() ? "stampa in corso" : note);
        }
      }
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      TerminalLost();  // end of input, or the terminal is gone
    }
  } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    TerminalLost();
  }
  return also_ready;
}

void TerminalPresenter::WaitKeysOr(int fd, KeyQueue& keys) {
  if (closed_) return;
  const std::size_t before = keys.size();
  while (keys.size() == before) {
    if (Pump(-1, keys, fd)) return;
  }
}

void TerminalPresenter::WaitKeys(int timeout_ms, KeyQueue& keys) {
  if (closed_) return;
  std::size_t before = keys.size();
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  for (;;) {
    int wait = -1;
    if (timeout_ms >= 0) wait = WaitMsFor(deadline - Clock::now());
    Pump(wait, keys);
    if (keys.size() > before) return;
    if (timeout_ms >= 0 && Clock::now() >= deadline) return;
  }
}

void TerminalPresenter::Delay(int delay_ms, KeyQueue& keys) {
  if (closed_) return;
  auto deadline = Clock::now() + std::chrono::milliseconds(delay_ms < 0 ? 0 : delay_ms);
  // Each wait lasts at least until the deadline (rounded up to whole
  // milliseconds) unless a key or a signal comes first: no busy polling.
  do {
    Pump(WaitMsFor(deadline - Clock::now()), keys);
  } while (Clock::now() < deadline);
}

void TerminalPresenter::Retake() {
  if (closed_) return;
  sigset_t job, previous;
  sigemptyset(&job);
  for (int s : kJobSignals) sigaddset(&job, s);
  sigprocmask(SIG_BLOCK, &job, &previous);
  TakeTerminal();
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  TakeSignals();
  state_.valid = false;
}

// Safe on a signal handler's path: only async-signal-safe calls.
void TerminalPresenter::Close() {
  if (closed_) return;
  closed_ = true;
  g_tty.open = 0;
  RestoreTerminal();
  UninstallSignals();
  for (int& fd : g_tty.wake) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

}  // namespace

std::unique_ptr<Presenter> MakeTerminalPresenter() {
  if (g_tty.open) return nullptr;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return nullptr;
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return nullptr;
  if (pipe2(g_tty.wake, O_NONBLOCK | O_CLOEXEC) != 0) return nullptr;
  g_tty.in = STDIN_FILENO;
  g_tty.out = STDOUT_FILENO;
  g_tty.saved = saved;
  // Raw input, but with the terminal's own suspend key: Ctrl-Z stops the
  // program as anywhere else, while Ctrl-C and Ctrl-\ are plain keys.
  termios raw = saved;
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_lflag |= ISIG;
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  raw.c_cc[VINTR] = _POSIX_VDISABLE;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  g_tty.raw = raw;
  g_tty.resized = 0;
  auto presenter = std::make_unique<TerminalPresenter>();
  InstallSignals();
  g_tty.open = 1;
  TakeTerminal();
  // (Started in the background, the program asks nothing of the shell's
  // terminal: its answers would reach the shell.)
  if (g_tty.raw_on) {
    std::string queries = kQueriesBeforeKitty;
    if (!UnderMultiplexer()) queries += kKittyQuery;
    queries += kQueriesAfterKitty;
    WriteAll(g_tty.out, queries.data(), queries.size());
  }
  return presenter;
}
