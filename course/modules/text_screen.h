// Small drawing helpers for the modules' text-mode screens: text at a place
// in an attribute, centred text, and single or double frames.
#pragma once

#include <cstdint>
#include <string_view>

// Positions are screen columns and rows from 1; the whole screen must be
// the active window.
void PutText(int column, int row, std::uint8_t attr, std::string_view cp437);
void PutCentered(int row, std::uint8_t attr, std::string_view cp437);
// Fills columns x1..x2 of a row with blanks in `attr`.
void FillRow(int row, int x1, int x2, std::uint8_t attr);
void DrawFrame(int x1, int y1, int x2, int y2, std::uint8_t attr, bool double_line);
// Waits for one key; an extended key is read whole. Returns the character,
// or 0 with the scan code in `scan`.
char WaitKey(std::uint8_t& scan);
