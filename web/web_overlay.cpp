// The overlay loader of the browser build. The overlaid modules are linked
// into the program (under the names of web/overlay_entry_names.h), and the
// file "Testo.ovr" beside the page stands for the library: a line with the
// version word and one line with the name of each entry it holds. At the
// first call into any entry the file is read from the current folder and
// checked, as the desktop's loader checks the library: the version word must
// match the program's and every entry must be named. A file that is missing
// or does not pass ends the program with run-time error 208, as on the
// desktop.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "course/shell/overlay.h"
#include "web/overlay_entry_names.h"
// After the names: the entries as the modules define them.
#include "course/modules/entries.h"

namespace {

struct LinkedEntry {
  const char* name;  // as the file names it
  void* address;
};

template <typename Function>
void* Address(Function* function) {
  void* address;
  static_assert(sizeof function == sizeof address);
  std::memcpy(&address, &function, sizeof address);
  return address;
}

// In the order of OverlayEntry.
const LinkedEntry kLinkedEntries[kOverlayEntryCount] = {
    {"ShowOpening", Address(&ShowOpening)},
    {"MainMenu", Address(&MainMenu)},
    {"ShowReaderFrame", Address(&ShowReaderFrame)},
    {"RunSimSection", Address(&RunSimSection)},
    {"ShowQuery", Address(&ShowQuery)},
    {"ChooseMenuItem", Address(&ChooseMenuItem)},
    {"EnterMenuItem", Address(&EnterMenuItem)},
    {"FramePanel", Address(&FramePanel)},
    {"ShowTableScreen", Address(&ShowTableScreen)},
    {"TableKeyT", Address(&TableKeyT)},
    {"BeginGraphScreen", Address(&BeginGraphScreen)},
    {"OpenGraphScreen", Address(&OpenGraphScreen)},
    {"RunGraphScreen", Address(&RunGraphScreen)},
    {"RedrawSimulationS1", Address(&RedrawSimulationS1)},
    {"RedrawSimulationS2", Address(&RedrawSimulationS2)},
};

}  // namespace

bool LoadOverlay(const std::string& file_name, void* (&entries)[kOverlayEntryCount]) {
  if (file_name.empty() || file_name.find('/') != std::string::npos) return false;
  std::ifstream in(file_name);
  std::string line;
  if (!in || !std::getline(in, line)) return false;
  unsigned version = 0;
  char rest = 0;
  if (std::sscanf(line.c_str(), "%*s %x%c", &version, &rest) != 1 ||
      line.rfind(kOverlayVersionName, 0) != 0 || version != kOverlayVersion)
    return false;
  std::set<std::string> named;
  while (std::getline(in, line)) named.insert(line);
  for (const LinkedEntry& entry : kLinkedEntries)
    if (named.count(entry.name) == 0) return false;
  for (int i = 0; i < kOverlayEntryCount; ++i) entries[i] = kLinkedEntries[i].address;
  return true;
}
