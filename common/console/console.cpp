// The console library over the shared video memory.
//
// The cursor lives in the video memory (absolute, 0-based), so a child
// program that draws on its parent's screen leaves the cursor where it
// wrote last. The window and the text attribute belong to the program.
//
// The screen is presented only when the program waits: before a blocking
// key or line read always, before a delay or key poll at most about 60 times
// a second, so a program that polls in a loop does not redraw on every poll.
#include "common/console/console.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/runtime/runtime.h"
#include "common/types/convert.h"

std::uint8_t TextAttr = 0x07;
bool CheckBreak = true;
int LastMode = 3;

namespace {

struct ConsoleState {
  std::unique_ptr<Presenter> presenter;
  KeyQueue arrived;  // what the presenter just collected, on its way to the ring
  int win_x1 = 0, win_y1 = 0, win_x2 = kTextColumns - 1, win_y2 = kTextRows - 1;  // 0-based
  std::uint8_t norm_attr = 0x07;
  std::chrono::steady_clock::time_point last_present{};
  bool started = false;
};

ConsoleState& State() {
  static ConsoleState state;
  return state;
}

constexpr auto kPresentInterval = std::chrono::milliseconds(16);

void PresentNow() {
  ConsoleState& s = State();
  if (!s.presenter) return;
  s.presenter->Present(Video());
  s.last_present = std::chrono::steady_clock::now();
}

void PresentThrottled() {
  ConsoleState& s = State();
  if (std::chrono::steady_clock::now() - s.last_present >= kPresentInterval) PresentNow();
}

Presenter& Active() {
  ConsoleState& s = State();
  if (!s.presenter) InitConsole();
  return *s.presenter;
}

void ScrollUp() {
  ConsoleState& s = State();
  VideoMemory& v = Video();
  for (int y = s.win_y1; y < s.win_y2; ++y)
    for (int x = s.win_x1; x <= s.win_x2; ++x) v.cells[y][x] = v.cells[y + 1][x];
  for (int x = s.win_x1; x <= s.win_x2; ++x) v.cells[s.win_y2][x] = TextCell{' ', TextAttr};
}

void LineFeed() {
  ConsoleState& s = State();
  VideoMemory& v = Video();
  if (v.cursor_y >= s.win_y2) {
    v.cursor_y = static_cast<std::uint8_t>(s.win_y2);
    ScrollUp();
  } else {
    ++v.cursor_y;
  }
}

// Keeps the cursor inside the window (another program or a window change
// may have left it outside).
void ClampCursor() {
  ConsoleState& s = State();
  VideoMemory& v = Video();
  if (v.cursor_x < s.win_x1 || v.cursor_x > s.win_x2)
    v.cursor_x = static_cast<std::uint8_t>(s.win_x1);
  if (v.cursor_y < s.win_y1 || v.cursor_y > s.win_y2)
    v.cursor_y = static_cast<std::uint8_t>(s.win_y1);
}

void PutChar(std::uint8_t ch) {
  ConsoleState& s = State();
  VideoMemory& v = Video();
  ClampCursor();
  switch (ch) {
    case 7:  // bell: nothing is drawn
      return;
    case 8:
      if (v.cursor_x > s.win_x1) --v.cursor_x;
      return;
    case 10:
      LineFeed();
      return;
    case 13:
      v.cursor_x = static_cast<std::uint8_t>(s.win_x1);
      return;
    default:
      break;
  }
  v.cells[v.cursor_y][v.cursor_x] = TextCell{ch, TextAttr};
  if (v.cursor_x >= s.win_x2) {
    v.cursor_x = static_cast<std::uint8_t>(s.win_x1);
    LineFeed();
  } else {
    ++v.cursor_x;
  }
}

// Moves the keys the presenter collected into the shared keyboard ring.
void StoreArrived() {
  ConsoleState& s = State();
  VideoMemory& v = Video();
  for (std::uint8_t code : s.arrived) StoreKeyCode(v, code);
  s.arrived.clear();
}

// Waits without limit until a key is queued. The cursor is shown only
// while a typed line is read: a screen that reads single keys (a menu, the
// reader's pages) has no place where typing goes, and a blinking cursor
// left at the last place written would suggest one.
void ShowCursor(VideoMemory& v, bool visible) {
  // A change only when there is one: a screen that did not change is not
  // drawn again for every key read.
  if (v.cursor_visible == visible) return;
  v.cursor_visible = visible;
  v.Touch();
}

void WaitForKey(bool show_cursor) {
  ConsoleState& s = State();
  Presenter& p = Active();
  VideoMemory& v = Video();
  while (!KeysWaiting(v)) {
    ShowCursor(v, show_cursor);
    PresentNow();
    p.WaitKeys(-1, s.arrived);
    StoreArrived();
  }
  ShowCursor(v, false);
}

std::uint8_t PopKey(bool show_cursor = false) {
  WaitForKey(show_cursor);
  std::uint8_t key = 0;
  TakeKeyCode(Video(), key);
  // With the Ctrl-Break check on, Ctrl-C ends the program as the PC's
  // Ctrl-Break did; the programs switch the check off.
  if (key == 3 && CheckBreak) Halt(255);
  return key;
}

}  // namespace

void InitConsole(std::unique_ptr<Presenter> presenter, bool on_parent_screen) {
  ConsoleState& s = State();
  if (s.presenter) s.presenter->Close();
  // Keys typed ahead for a child program are already in the shared
  // keyboard; a program with a screen of its own starts with an empty one.
  bool child = on_parent_screen;
  s.presenter = std::move(presenter);
  if (!s.presenter) {
    std::fprintf(stderr, "%s\n", kNoScreenMessage);
    std::exit(1);
  }
  s.arrived.clear();
  VideoMemory& v = Video();
  if (!child) ClearKeys(v);
  if (v.mode != VideoMode::kText80x25) ResetTextMode(v);
  LastMode = 3;
  s.win_x1 = 0;
  s.win_y1 = 0;
  s.win_x2 = kTextColumns - 1;
  s.win_y2 = kTextRows - 1;
  // The starting colours are those found under the cursor.
  TextAttr = v.cells[v.cursor_y % kTextRows][v.cursor_x % kTextColumns].attr;
  s.norm_attr = TextAttr;
  s.last_present = {};
  if (!s.started) {
    s.started = true;
    std::atexit([] { DoneConsole(); });
  }
  SetScreenRestorer([] { DoneConsole(); });
}

void DoneConsole() {
  ConsoleState& s = State();
  if (!s.presenter) return;
  s.presenter->Present(Video());
  s.presenter->Close();
  s.presenter.reset();
}

Presenter* CurrentPresenter() {
  return State().presenter.get();
}

namespace {

struct AsideConsole {
  ConsoleState state;
  std::uint8_t text_attr;
  bool check_break;
  int last_mode;
};

std::vector<AsideConsole>& Aside() {
  static std::vector<AsideConsole> aside;
  return aside;
}

}  // namespace

void SetConsoleAside() {
  ConsoleState& s = State();
  Aside().push_back({std::move(s), TextAttr, CheckBreak, LastMode});
  s = ConsoleState{};
  s.started = true;
}

void TakeConsoleBack() {
  if (Aside().empty()) return;
  ConsoleState& s = State();
  if (s.presenter) s.presenter->Close();
  AsideConsole& back = Aside().back();
  s = std::move(back.state);
  TextAttr = back.text_attr;
  CheckBreak = back.check_break;
  LastMode = back.last_mode;
  Aside().pop_back();
}

void Window(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > kTextColumns || y2 > kTextRows || x1 > x2 || y1 > y2) return;
  ConsoleState& s = State();
  s.win_x1 = x1 - 1;
  s.win_y1 = y1 - 1;
  s.win_x2 = x2 - 1;
  s.win_y2 = y2 - 1;
  GotoXY(1, 1);
}

int WindMinX() {
  return State().win_x1 + 1;
}
int WindMinY() {
  return State().win_y1 + 1;
}
int WindMaxX() {
  return State().win_x2 + 1;
}
int WindMaxY() {
  return State().win_y2 + 1;
}

void ClrScr() {
  ConsoleState& s = State();
  VideoMemory& v = Video();
  for (int y = s.win_y1; y <= s.win_y2; ++y)
    for (int x = s.win_x1; x <= s.win_x2; ++x) v.cells[y][x] = TextCell{' ', TextAttr};
  v.cursor_x = static_cast<std::uint8_t>(s.win_x1);
  v.cursor_y = static_cast<std::uint8_t>(s.win_y1);
  v.Touch();
}

void ClrEol() {
  ConsoleState& s = State();
  VideoMemory& v = Video();
  ClampCursor();
  for (int x = v.cursor_x; x <= s.win_x2; ++x) v.cells[v.cursor_y][x] = TextCell{' ', TextAttr};
  v.Touch();
}

void GotoXY(int x, int y) {
  ConsoleState& s = State();
  int ax = s.win_x1 + x - 1;
  int ay = s.win_y1 + y - 1;
  if (x < 1 || y < 1 || ax > s.win_x2 || ay > s.win_y2) return;
  VideoMemory& v = Video();
  v.cursor_x = static_cast<std::uint8_t>(ax);
  v.cursor_y = static_cast<std::uint8_t>(ay);
  v.Touch();
}

int WhereX() {
  ClampCursor();
  return Video().cursor_x - State().win_x1 + 1;
}

int WhereY() {
  ClampCursor();
  return Video().cursor_y - State().win_y1 + 1;
}

void TextColor(int color) {
  // The colour is the foreground and the blink bit: colours above 15 blink.
  std::uint8_t c = static_cast<std::uint8_t>(color);
  if (color > 15) c = static_cast<std::uint8_t>((c & 0x0F) | 0x80);
  TextAttr = static_cast<std::uint8_t>((TextAttr & 0x70) | (c & 0x8F));
}

void TextBackground(int color) {
  TextAttr = static_cast<std::uint8_t>((TextAttr & 0x8F) | ((color & 0x07) << 4));
}

void NormVideo() {
  TextAttr = State().norm_attr;
}

void Write(std::string_view cp437) {
  for (char c : cp437) PutChar(static_cast<std::uint8_t>(c));
  Video().Touch();
}

void Write(char ch) {
  PutChar(static_cast<std::uint8_t>(ch));
  Video().Touch();
}

void WriteInt(std::int64_t value, int width) {
  Write(StrInt(value, width));
}

void WriteReal(Real48 value, int width, int decimals) {
  Write(StrReal(value, width, decimals));
}

void WriteLn() {
  PutChar(13);
  PutChar(10);
  Video().Touch();
}

char ReadKey() {
  return static_cast<char>(PopKey());
}

void WaitKeyPress() {
  if (PopKey() == 0) PopKey();
}

bool KeyPressed() {
  ConsoleState& s = State();
  VideoMemory& v = Video();
  if (KeysWaiting(v)) return true;
  Presenter& p = Active();
  PresentThrottled();
  p.WaitKeys(0, s.arrived);
  StoreArrived();
  return KeysWaiting(v);
}

void ReadLine(ShortString<255>& line) {
  constexpr int kMaxTyped = 127;
  ShortString<255> typed;
  VideoMemory& v = Video();
  for (;;) {
    std::uint8_t key = PopKey(true);
    if (key == 0) {
      PopKey(true);  // an extended key does nothing while a line is typed
      continue;
    }
    if (key == 13) break;
    if (key == 8) {
      if (typed.Empty()) continue;
      typed.SetLength(typed.Length() - 1);
      // Back over the last character, also across a wrapped row.
      ConsoleState& s = State();
      ClampCursor();
      if (v.cursor_x > s.win_x1) {
        --v.cursor_x;
      } else if (v.cursor_y > s.win_y1) {
        --v.cursor_y;
        v.cursor_x = static_cast<std::uint8_t>(s.win_x2);
      }
      v.cells[v.cursor_y][v.cursor_x] = TextCell{' ', TextAttr};
      v.Touch();
      continue;
    }
    if (key < 32 || typed.Length() >= kMaxTyped) continue;
    typed.Append(static_cast<char>(key));
    Write(static_cast<char>(key));
  }
  WriteLn();
  line = typed;
}

void Delay(int delay_ms) {
  if (delay_ms <= 0) return;
  Presenter& p = Active();
  PresentNow();
  p.Delay(delay_ms, State().arrived);
  StoreArrived();
}
