// The entries of the overlaid modules as the program calls them: each one
// forwards to its entry in the loaded overlay.
#include <cstring>

#include "course/modules/entries.h"
#include "course/shell/overlay.h"

namespace {

// Function must repeat the entry's declared signature exactly: the address arrives as a plain
// void*, so a wrong type compiles and fails only when called. The first use of any entry loads the
// overlay, and a failed load ends the program here, so callers need no null check.
template <typename Function>
Function* Entry(OverlayEntry entry) {
  void* address = OverlayEntryAddress(entry);
  Function* function;
  static_assert(sizeof function == sizeof address);
  // Copying the bytes turns an object pointer into a function pointer without a cast between the
  // two kinds; the assertion above guarantees equal sizes.
  std::memcpy(&function, &address, sizeof function);
  return function;
}

}  // namespace

void ShowOpening() {
  Entry<void()>(OverlayEntry::kShowOpening)();
}

void MainMenu(char& MenuChoice) {
  Entry<void(char&)>(OverlayEntry::kMainMenu)(MenuChoice);
}

void ShowReaderFrame() {
  Entry<void()>(OverlayEntry::kShowReaderFrame)();
}

void RunSimSection(std::int16_t n) {
  Entry<void(std::int16_t)>(OverlayEntry::kRunSimSection)(n);
}

void ShowQuery(std::int16_t n) {
  Entry<void(std::int16_t)>(OverlayEntry::kShowQuery)(n);
}

void ChooseMenuItem(std::int16_t a, std::int16_t b, MenuItem (&items)[5], char& key) {
  // The array and key go by reference, so the entry works on the caller's own five items and key.
  Entry<void(std::int16_t, std::int16_t, MenuItem(&)[5], char&)>(OverlayEntry::kChooseMenuItem)(
      a, b, items, key);
}

void EnterMenuItem(std::int16_t ItemNo) {
  Entry<void(std::int16_t)>(OverlayEntry::kEnterMenuItem)(ItemNo);
}

void FramePanel(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  Entry<void(std::int16_t, std::int16_t, std::int16_t, std::int16_t)>(OverlayEntry::kFramePanel)(
      x1, y1, x2, y2);
}

void ShowTableScreen() {
  Entry<void()>(OverlayEntry::kShowTableScreen)();
}

void TableKeyT() {
  Entry<void()>(OverlayEntry::kTableKeyT)();
}

void BeginGraphScreen() {
  Entry<void()>(OverlayEntry::kBeginGraphScreen)();
}

void OpenGraphScreen() {
  Entry<void()>(OverlayEntry::kOpenGraphScreen)();
}

void RunGraphScreen() {
  Entry<void()>(OverlayEntry::kRunGraphScreen)();
}

void RedrawSimulationS1() {
  Entry<void()>(OverlayEntry::kRedrawSimulationS1)();
}

// Shares its signature with RedrawSimulationS1, so only the enumerator tells them apart.
void RedrawSimulationS2() {
  Entry<void()>(OverlayEntry::kRedrawSimulationS2)();
}
