// The opening of the course: a title page in text mode with the course's
// name, what it teaches, and its authors, until the student presses a key.
#include "common/console/console.h"
#include "common/types/cp437_literal.h"
#include "course/modules/entries.h"
#include "course/modules/text_screen.h"

using namespace cp437_literal;

namespace {

constexpr std::uint8_t kFrame = 0x09;     // light blue
constexpr std::uint8_t kTitle = 0x0E;     // yellow
constexpr std::uint8_t kSubtitle = 0x0F;  // white
constexpr std::uint8_t kTopics = 0x0B;    // light cyan
constexpr std::uint8_t kNote = 0x07;      // light grey
constexpr std::uint8_t kAuthors = 0x0A;   // light green
constexpr std::uint8_t kPrompt = 0x8F;    // blinking white

constexpr std::string_view kTopicLines[] = {
    "■  La carica elettrica e la legge di Coulomb"_cp437,
    "■  Il campo elettrico, il potenziale e i condensatori"_cp437,
    "■  I fasci di elettroni nel tubo a raggi catodici"_cp437,
    "■  La corrente elettrica, le leggi di Ohm e i circuiti"_cp437,
};

}  // namespace

void ShowOpening() {
  std::uint8_t saved_attr = TextAttr;
  Window(1, 1, 80, 25);
  TextAttr = 0x07;
  ClrScr();
  DrawFrame(3, 2, 78, 23, kFrame, true);
  DrawFrame(20, 4, 61, 8, kTitle, false);
  PutCentered(5, kTitle, "E L E T T R I C I T A'");
  PutCentered(7, kSubtitle, "Corso interattivo di fisica");
  PutCentered(10, kNote, "dalle cariche ferme alle correnti nei circuiti");
  for (int i = 0; i < 4; ++i) PutText(14, 12 + i, kTopics, kTopicLines[i]);
  PutCentered(17, kNote, "sette simulazioni, esempi svolti e un test finale di venti problemi");
  PutCentered(20, kAuthors, "Tabrelli - Voltaria - Quarnel");
  PutCentered(22, kPrompt, "Premi un tasto per cominciare");
  std::uint8_t scan;
  WaitKey(scan);
  TextAttr = saved_attr;
}
