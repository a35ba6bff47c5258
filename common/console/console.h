// The text-mode console library that both programs use.
//
// It works on the shared VideoMemory as the PC's console library worked on
// video memory: a text window (columns and rows counted from 1, positions
// relative to it), a current text attribute used for every character
// written, a cursor, and a keyboard of PC key codes. Whenever the program
// waits (for a key, a line, a delay, or a key poll) the presenter shows the
// screen and collects keys.
//
// Writing: characters are put at the cursor with TextAttr; at the right edge
// of the window the cursor wraps to the next row; below the bottom row the
// window scrolls up by one row (the new row blank in TextAttr). Control
// characters 7 (bell, nothing written), 8 (back one column), 10 (next row)
// and 13 (column 1) move the cursor; every other byte is a glyph.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "common/console/presenter.h"
#include "common/types/pc_key_codes.h"
#include "common/types/real48.h"
#include "common/types/short_string.h"

// The current text attribute: bits 0-3 foreground, 4-6 background, 7 blink.
extern std::uint8_t TextAttr;
// When true, Ctrl-Break (Ctrl-C) ends the program; the programs switch it off.
extern bool CheckBreak;
// The last text mode: 3 for 80 x 25 colour.
extern int LastMode;

// Starts the console on `presenter` (which it owns): attaches to or creates
// the video memory, switches to text mode 3 when a graphics mode is found,
// takes the starting colours from the cell under the cursor, and arranges
// for the presenter to be closed at the end of the program or on a run-time
// error. A program on its parent's screen keeps the keys typed ahead for
// it; any other starts with an empty keyboard. Without a presenter the
// program ends with a message. Which presenter fits the surroundings is
// chosen above this layer (see presenter_choice.h).
void InitConsole(std::unique_ptr<Presenter> presenter = nullptr, bool on_parent_screen = false);
// Closes the presenter (also done at exit). Safe to call more than once.
void DoneConsole();
Presenter* CurrentPresenter();

// Where a child program can only run inside this same process (the
// browser), it starts a console of its own: SetConsoleAside keeps this
// program's console (its presenter, text window and colours) out of the
// child's way, and TakeConsoleBack closes what the child left open and puts
// this program's console back as it was.
void SetConsoleAside();
void TakeConsoleBack();

// Makes the window columns x1..x2, rows y1..y2 of the screen (from 1) the
// active window and puts the cursor at its top left. Coordinates that do not
// make a window inside 80 x 25 are ignored.
void Window(int x1, int y1, int x2, int y2);
// The active window's corners on the screen, 1-based.
int WindMinX();
int WindMinY();
int WindMaxX();
int WindMaxY();

void ClrScr();  // blanks the window in TextAttr, cursor to its top left
void ClrEol();  // blanks from the cursor to the window's right edge

// Cursor within the active window, from 1. GotoXY outside the window is
// ignored.
void GotoXY(int x, int y);
int WhereX();
int WhereY();

void TextColor(int color);       // foreground; bit 7 (blink) set when color > 15
void TextBackground(int color);  // background 0..7
void NormVideo();                // back to the starting attribute

void Write(std::string_view cp437);
void Write(char ch);
template <std::size_t N>
void Write(const ShortString<N>& s) {
  Write(s.view());
}
void WriteInt(std::int64_t value, int width = 0);
void WriteReal(Real48 value, int width, int decimals);
void WriteLn();
inline void WriteLn(std::string_view cp437) {
  Write(cp437);
  WriteLn();
}

// One key without echo: a character, or 0 and then (at the next call) the
// scan code of an extended key.
char ReadKey();
// Waits for one key press of any key and drops it; an extended key is
// taken whole, so its scan code is not left for the next read.
void WaitKeyPress();
// True when a key is waiting to be read.
bool KeyPressed();

// A typed line with echo at the cursor, in TextAttr: printable characters
// are added (at most 127), Backspace removes the last one, Enter ends the
// line (the cursor then moves to the start of the next row). Other keys are
// ignored. The first N characters become `line`.
void ReadLine(ShortString<255>& line);
template <std::size_t N>
void ReadLn(ShortString<N>& line) {
  ShortString<255> typed;
  ReadLine(typed);
  line = typed;
}

void Delay(int delay_ms);
