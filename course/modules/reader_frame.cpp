// The fixed parts of the reader's screen: the title row, the label of the
// heading bar, the box around the text window, the label of the trail row
// and a row of key help. The reader writes the heading from column 14 of
// row 2, the pages into columns 8 to 77 of rows 4 to 19 and the trail from
// column 31 of row 22; the frame leaves those places free.
#include "common/console/console.h"
#include "common/types/cp437_literal.h"
#include "course/modules/entries.h"
#include "course/modules/text_screen.h"

using namespace cp437_literal;

namespace {

constexpr std::uint8_t kTitleBar = 0x1F;  // white on blue
constexpr std::uint8_t kLabel = 0x07;     // light grey
constexpr std::uint8_t kBox = 0x03;       // cyan
constexpr std::uint8_t kKey = 0x0A;       // light green

}  // namespace

void ShowReaderFrame() {
  Window(1, 1, 80, 25);
  TextAttr = 0x07;
  ClrScr();
  FillRow(1, 1, 80, kTitleBar);
  PutCentered(1, kTitleBar, "Elettricità  ·  Testo del corso"_cp437);
  PutText(2, 2, kLabel, "Argomento");
  DrawFrame(7, 3, 78, 20, kBox, false);
  PutText(2, 21, kLabel, "Percorso");
  TextAttr = kBox;
  GotoXY(11, 21);
  for (int x = 11; x <= 79; ++x) Write('\xC4');  // ─
  PutText(3, 24, kKey, "↑↓←→"_cp437);
  PutText(8, 24, kLabel, "scegli il collegamento");
  PutText(32, 24, kKey, "Invio");
  PutText(38, 24, kLabel, "lo segue");
  PutText(48, 24, kKey, "PagSu PagGiù"_cp437);
  PutText(61, 24, kLabel, "sfogliano le pagine");
  // No key goes back by itself: the way back is PgDn at the end of a card
  // (it returns where the card was opened from) or the index link.
  PutText(3, 25, kLabel, "Per tornare:");
  PutText(16, 25, kKey, "PagGiù"_cp437);
  PutText(23, 25, kLabel, "a fine scheda, oppure il collegamento");
  PutText(61, 25, kKey, "INDICE");
  TextAttr = 0x07;
  GotoXY(1, 1);
}
