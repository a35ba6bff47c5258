// The main menu: a framed list of the three choices (the course text with
// its simulations, the final test, leaving), chosen with the digit or with
// the arrows and Enter; F1 shows a page on how the course is used.
#include "common/console/console.h"
#include "common/types/cp437_literal.h"
#include "course/modules/entries.h"
#include "course/modules/text_screen.h"

using namespace cp437_literal;

namespace {

constexpr std::uint8_t kFrame = 0x0B;    // light cyan
constexpr std::uint8_t kTitle = 0x0E;    // yellow
constexpr std::uint8_t kItem = 0x0F;     // white
// High four bits are the background, low four the text colour: 0x1E is background 1 (blue) with
// text 14 (yellow).
constexpr std::uint8_t kChosen = 0x1E;   // yellow on blue
constexpr std::uint8_t kHint = 0x07;     // light grey
constexpr std::uint8_t kHelpKey = 0x0A;  // light green

// `key` is both the digit shown on the row and the value handed back in MenuChoice.
struct MenuEntry {
  char key;
  std::string_view text;
};

// The order here is the order on the screen, and the keys need not run in sequence: '2' is not
// taken.
constexpr MenuEntry kEntries[] = {
    {'1', "Testo del corso e simulazioni"},
    {'3', "Test finale"},
    {'0', "Uscita"},
};
// Must match the number of rows in kEntries, since it bounds the drawing loop and the wrap of the
// arrows.
constexpr int kEntryCount = 3;

constexpr int kBoxLeft = 20, kBoxRight = 61, kBoxTop = 8;
constexpr int kFirstItemRow = 10;

// Items stand on every second row: 0, 1 and 2 fall on rows 10, 12 and 14, so the box in DrawMenu
// closes on row 16.
int ItemRow(int item) {
  return kFirstItemRow + 2 * item;
}

// Repaints the whole row inside the box before the text, so the same call sets or clears the
// highlight bar. It leaves TextAttr and the cursor changed.
void DrawItem(int item, bool chosen) {
  std::uint8_t attr = chosen ? kChosen : kItem;
  FillRow(ItemRow(item), kBoxLeft + 2, kBoxRight - 2, attr);
  TextAttr = attr;
  GotoXY(kBoxLeft + 4, ItemRow(item));
  Write(kEntries[item].key);
  GotoXY(kBoxLeft + 9, ItemRow(item));
  Write(kEntries[item].text);
}

void DrawMenu(int chosen) {
  Window(1, 1, 80, 25);
  TextAttr = 0x07;
  ClrScr();
  DrawFrame(3, 2, 78, 5, kFrame, true);
  PutCentered(3, kTitle, "E L E T T R I C I T A'");
  PutCentered(4, kHint, "Menu principale");
  DrawFrame(kBoxLeft, kBoxTop, kBoxRight, ItemRow(kEntryCount - 1) + 2, kFrame, true);
  for (int i = 0; i < kEntryCount; ++i) DrawItem(i, i == chosen);
  PutCentered(19, kHint, "Premi il numero della tua scelta,");
  PutCentered(20, kHint, "oppure spostati con ↑ ↓ e conferma con Invio."_cp437);
  PutText(33, 22, kHelpKey, "F1");
  PutText(36, 22, kHint, "come si usa il corso");
  // Parks the cursor in the right-hand column, away from the menu's text.
  GotoXY(80, 24);
}

// Drawn from row 4, these 19 lines end on row 22, just above the closing hint on row 23; one more
// would be overwritten by it.
constexpr std::string_view kHelpLines[] = {
    "Il testo del corso (scelta 1) si legge una pagina alla volta.",
    "I collegamenti sono scritti in giallo su fondo blu:",
    "  ↓ →   passano al collegamento seguente, ↑ ← a quello precedente;"_cp437,
    "  Invio segue il collegamento evidenziato;",
    "  PagGiù e PagSu mostrano la pagina seguente e quella precedente."_cp437,
    "Un numero apre un capitolo, INDICE riporta all'indice, S1 ... S7",
    "aprono le simulazioni, ? propone una domanda di verifica; una parola",
    "porta alla sua spiegazione e compare nel percorso in basso.",
    "Il collegamento 0 chiude il testo e torna a questo menu.",
    "",
    "Nelle simulazioni la barra in alto offre Simulazione, Tabella, Grafico",
    "ed ESCI: scegli con ← → e conferma con Invio; la riga in basso ricorda"_cp437,
    "i tasti di ogni schermata, ESC torna alla barra.",
    "",
    "Il test finale (scelta 3) propone venti problemi numerici: per ognuno",
    "hai due tentativi. Tieni a portata di mano carta, penna e calcolatrice.",
    "La pagina finale si stampa con PrtSc (Stamp), in un terminale con F12.",
    "Se il test non risponde più ai tasti, premi Ctrl-C tre volte di fila"_cp437,
    "(entro un secondo): il test si chiude e torni a questo menu.",
};

// Replaces the whole screen and does not put the menu back, so the caller has to redraw it.
void ShowHelp() {
  Window(1, 1, 80, 25);
  TextAttr = 0x07;
  ClrScr();
  DrawFrame(3, 1, 78, 24, kFrame, true);
  PutCentered(2, kTitle, "COME SI USA IL CORSO");
  int row = 4;
  for (std::string_view line : kHelpLines) PutText(6, row++, kItem, line);
  PutCentered(23, kHint, "Premi un tasto per tornare al menu");
  std::uint8_t scan;
  WaitKey(scan);
}

}  // namespace

void MainMenu(char& MenuChoice) {
  std::uint8_t saved_attr = TextAttr;
  int chosen = 0;
  DrawMenu(chosen);
  for (;;) {
    std::uint8_t scan;
    char key = WaitKey(scan);
    // A zero key marks an extended key, told apart by its scan code.
    if (key == 0) {
      if (scan == Scan::kUp || scan == Scan::kDown) {
        DrawItem(chosen, false);
        // Up adds kEntryCount - 1 instead of subtracting 1, so the remainder is never negative:
        // from item 0, (0 + 2) % 3 gives 2, the last one.
        chosen = (chosen + (scan == Scan::kDown ? 1 : kEntryCount - 1)) % kEntryCount;
        DrawItem(chosen, true);
        GotoXY(80, 24);
      } else if (scan == Scan::kF1) {
        ShowHelp();
        DrawMenu(chosen);
      }
      continue;
    }
    if (key == 13) {
      MenuChoice = kEntries[chosen].key;
      break;
    }
    bool known = false;
    // A digit counts whichever item is highlighted; a key not in the table is ignored and the loop
    // waits again.
    for (const MenuEntry& entry : kEntries) known = known || entry.key == key;
    if (known) {
      MenuChoice = key;
      break;
    }
  }
  TextAttr = saved_attr;
}
