// The overlay manager: the overlaid modules of the course (the opening, the
// main menu, the reader's frame, the question screens and the simulation
// sections) live in the shared library "Testo.ovr" beside the program.
//
// The library is loaded at the first call into any of its entries, from the
// file in the current folder, with every symbol resolved at once, and
// checked: its version word must match the program's and every entry must
// be there. A file that is missing or cannot be used ends the program with
// run-time error 208. Once loaded, it stays for the whole run.
//
// The program calls the entries through forwarding procedures with the
// entries' own names (declared in course/modules/entries.h), each of which
// looks its entry up here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The entries, in the order of kOverlayEntryNames.
enum class OverlayEntry : int {
  kShowOpening,
  kMainMenu,
  kShowReaderFrame,
  kRunSimSection,
  kShowQuery,
  kChooseMenuItem,
  kEnterMenuItem,
  kFramePanel,
  kShowTableScreen,
  kTableKeyT,
  kBeginGraphScreen,
  kOpenGraphScreen,
  kRunGraphScreen,
  kRedrawSimulationS1,
  kRedrawSimulationS2,
  kCount
};
constexpr int kOverlayEntryCount = static_cast<int>(OverlayEntry::kCount);

// The names under which the desktop's library exports its entries (the C++
// linker names of the declarations in entries.h).
extern const char* const kOverlayEntryNames[kOverlayEntryCount];
// The name of the library's version word.
constexpr const char* kOverlayVersionName = "TestoOverlayVersion";

// Names the overlay file; nothing is loaded yet.
void OvrInit(std::string_view file_name);
// Expanded memory to keep overlays in: there is none to ask for, the
// library is mapped by the system as a whole.
void OvrInitEMS();
// The size of the overlay buffer. The library is mapped whole, so the size
// is only kept.
void OvrSetBuf(std::int32_t size);
std::int32_t OvrGetBuf();

// The address of an entry; loads the library at the first call. Ends the
// program with run-time error 208 when it cannot be loaded or checked.
void* OverlayEntryAddress(OverlayEntry entry);

// The loading, one for each build: the file `file_name` in the current
// folder checked (the version word, every entry there) and the entries'
// addresses in `entries`, in the order of OverlayEntry; false, with
// `entries` untouched, when the file is missing or does not pass. Called
// once, by OverlayEntryAddress.
bool LoadOverlay(const std::string& file_name, void* (&entries)[kOverlayEntryCount]);
