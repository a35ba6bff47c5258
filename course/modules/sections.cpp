// The seven simulation sections as the course shows them for now: each one
// enters graphics mode, draws its title, what the student will do there and
// its formulas, and runs the menu bar (Simulazione, Tabella, Grafico, ESCI).
// Choosing Simulazione shows where the simulation opens, ESC comes back to
// the bar, and ESCI leaves in text mode.
#include "course/modules/sections.h"

#include "common/console.h"
#include "common/cp437_literal.h"
#include "course/graph/graph.h"
#include "course/menubar/menubar.h"
#include "course/modules/entries.h"
#include "course/modules/s1/view.h"
#include "course/modules/s2/view.h"
#include "course/modules/s3/view.h"
#include "course/modules/s4/view.h"
#include "course/modules/s5/view.h"
#include "course/modules/s6/view.h"
#include "course/modules/s7/view.h"
#include "course/modules/simkit/section.h"
#include "course/modules/table/sheet.h"

using namespace cp437_literal;

int CurrentSection = 0;
int CurrentMenuItem = 1;

namespace {

constexpr char kEsc = 27;

struct SectionText {
  std::string_view title;
  std::string_view subtitle;
  std::string_view lines[4];
  std::string_view formulas[2];
};

constexpr SectionText kSections[8] = {
    {},
    {"La forza di Coulomb",
     "due pendolini carichi",
     {"Due sferette cariche, appese a fili isolanti, si respingono o si attraggono",
      "e si fermano dove la tensione del filo bilancia peso e forza elettrica.",
      "Sceglierai le masse (F1) e le cariche (F2), ingrandirai la scena (+/-),",
      "disporrai i pendoli in orizzontale (F5); Invio avvia e riporta all'inizio."_cp437},
     {"F = k·q1·q2 / r²"_cp437, "tan α = F / (m·g)"_cp437}},
    {"La sovrapposizione",
     "cariche puntiformi nel piano",
     {"Alcune cariche ferme agiscono su una carica di prova: ogni forza segue la",
      "legge di Coulomb e la forza totale è la loro somma vettoriale."_cp437,
      "Sceglierai le cariche e i loro valori (F2) e le masse (F1); vedrai le forze,",
      "la risultante e il moto della carica di prova. T apre la tabella dei dati."},
     {"F = k·q·Q / r²  per ogni carica"_cp437, "F(totale) = F1 + F2 + F3 + ... (vettori)"}},
    {"Il condensatore piano",
     "campo, capacità e carica"_cp437,
     {"Tra due armature parallele collegate a un generatore il campo è uniforme."_cp437,
      "Cambierai la tensione, la distanza tra le armature e la loro area",
      "e vedrai come variano il campo, la capacità, la carica"_cp437,
      "e la forza su una carica posta fra le armature."},
     {"E = V / d     C = ε0·εr·S / d"_cp437, "Q = C·V     F = q·E"_cp437}},
    {"Il fascio di elettroni",
     "il tubo a raggi catodici",
     {"Gli elettroni, accelerati da una tensione, passano fra due placche",
      "deviatrici e colpiscono lo schermo. Sceglierai la tensione che li accelera,",
      "quella delle placche, la loro lunghezza e distanza e la distanza dello",
      "schermo; vedrai il percorso del fascio e la sua deviazione."},
     {"v = √(2·e·V / m)"_cp437, "e = 1.6022·10^-19 C     m = 9.11·10^-31 kg"_cp437}},
    {"La corrente elettrica",
     "cariche che attraversano un conduttore",
     {"Le cariche attraversano una sezione del conduttore: un contatore somma",
      "la carica passata e il tempo trascorso.",
      "Dal loro rapporto si ricava l'intensità della corrente."_cp437, ""},
     {"I = Q / t", "1 A = 1 C / s"}},
    {"La legge di Ohm",
     "resistenza e resistività di un filo"_cp437,
     {"Sceglierai il materiale, la lunghezza e la sezione di un filo collegato",
      "a un generatore: il voltmetro e l'amperometro mostreranno la tensione",
      "ai capi del filo e la corrente che lo percorre.", ""},
     {"R = p·L / S   (p: resistività del materiale)"_cp437, "I = V / R"}},
    {"Serie e parallelo",
     "un circuito con due resistori",
     {"Due resistori e un generatore: collegali in serie o in parallelo e leggi",
      "la resistenza equivalente e, per ogni ramo, la corrente, la tensione", "e la potenza.", ""},
     {"serie: R = R1 + R2     parallelo: 1/R = 1/R1 + 1/R2", "P = V·I = R·I²"_cp437}},
};

// The line that stands for the simulation until it is built into the
// section; ESC brings back the bar.
void ShowSimulationPlace() {
  int max_x = GetMaxX();
  SetFillStyle(SolidFill, Black);
  Bar(40, 300, max_x - 40, 380);
  SetColor(LightGray);
  Rectangle(40, 300, max_x - 40, 380);
  CenteredText(320, Yellow, 1, "La simulazione di questa sezione si apre qui.");
  CenteredText(345, LightGray, 1, "ESC: torna alla barra dei comandi");
  DrawMenuItems(1);
  for (;;) {
    char key = ReadKey();
    if (key == kEsc) return;
    if (key == 0) ReadKey();  // an extended key's scan code
  }
}

}  // namespace

void CenteredText(int y, int color, int size, std::string_view cp437) {
  SetTextStyle(DefaultFont, HorizDir, size);
  SetTextJustify(CenterText, TopText);
  SetColor(color);
  OutTextXY(GetMaxX() / 2, y, cp437);
  SetTextJustify(LeftText, TopText);
}

void DrawSectionScreen(int section) {
  if (section < 1 || section > 7) return;
  const SectionText& text = kSections[section];
  int max_x = GetMaxX();
  int max_y = GetMaxY();
  ClearDevice();
  char number[] = "Sezione S0";
  number[9] = static_cast<char>('0' + section);
  CenteredText(36, LightGray, 1, number);
  CenteredText(56, Yellow, 2, text.title);
  CenteredText(82, LightCyan, 1, text.subtitle);
  SetColor(DarkGray);
  Line(40, 104, max_x - 40, 104);
  for (int i = 0; i < 4; ++i) CenteredText(124 + 18 * i, White, 1, text.lines[i]);
  SetColor(Cyan);
  Rectangle(80, 210, max_x - 80, 270);
  CenteredText(224, LightCyan, 1, text.formulas[0]);
  CenteredText(246, LightCyan, 1, text.formulas[1]);
  CenteredText(max_y - 44, LightGray, 1,
               "Scegli Simulazione nella barra in alto, ESCI per tornare al testo.");
}

// The seven sections as they stand: a section whose simulation is not
// built yet shows its page and the place where the simulation opens, and
// has the real table and graph screens, empty until it records. S1 and S2
// keep the menu bar's own help lines; the others, whose page has only ESC
// for now, say so.
namespace {

constexpr std::string_view kPlaceholderHelp =
    "Simulazione in preparazione: qui c'è solo la sua descrizione.       ESC: Menu"_cp437;

void PlaceholderDraw() {
  DrawSectionScreen(CurrentSection);
}

void PlaceholderRun() {
  ShowSimulationPlace();
  DrawSectionScreen(CurrentSection);
}

constexpr SimSection kPlaceholders[8] = {
    {0, {}, nullptr, PlaceholderDraw, PlaceholderRun, nullptr, 0, 1},
    {1, {}, nullptr, PlaceholderDraw, PlaceholderRun, nullptr, 0, 1},
    {2, {}, nullptr, PlaceholderDraw, PlaceholderRun, nullptr, 0, 1},
    {3, kPlaceholderHelp, nullptr, PlaceholderDraw, PlaceholderRun, nullptr, 0, 1},
    {4, kPlaceholderHelp, nullptr, PlaceholderDraw, PlaceholderRun, nullptr, 0, 1},
    {5, kPlaceholderHelp, nullptr, PlaceholderDraw, PlaceholderRun, nullptr, 0, 1},
    {6, {}, nullptr, PlaceholderDraw, PlaceholderRun, nullptr, 0, 1},
    {7, kPlaceholderHelp, nullptr, PlaceholderDraw, PlaceholderRun, nullptr, 0, 1},
};

const SimSection* shown_section = nullptr;
char requested_menu_key = 0;

}  // namespace

const SimSection& FindSimSection(int n) {
  switch (n) {
    case 1:
      return kSimSection1;
    case 2:
      return kSimSection2;
    case 3:
      return kSimSection3;
    case 4:
      return kSimSection4;
    case 5:
      return kSimSection5;
    case 6:
      return kSimSection6;
    case 7:
      return kSimSection7;
    default:
      return kPlaceholders[0];
  }
}

void SimRequestMenuItem(char menu_key) {
  requested_menu_key = menu_key;
}

char TakeRequestedMenuItem() {
  char key = requested_menu_key;
  requested_menu_key = 0;
  return key;
}

const SimSection* ShownSimSection() {
  return shown_section;
}

// A section's visit: graphics mode, the section's own sheet loaded (its
// defaults and titles on the first visit of the run), the scene, and the
// menu bar until ESCI; the sheet is kept for the next visit.
void RunSimSection(std::int16_t n) {
  if (n < 1 || n > 7) return;
  int driver = Detect;
  int mode = 0;
  InitGraph(driver, mode, "");
  if (driver < 0) return;
  const SimSection& section = FindSimSection(n);
  CurrentSection = n;
  CurrentMenuItem = 1;
  requested_menu_key = 0;
  bool first_visit = !SheetSectionVisited(n);
  SheetLoadForSection(n);
  if (first_visit && section.init) section.init();
  shown_section = &section;
  section.draw();
  InitMenuBarTexts();
  if (!section.help_line.empty()) MenuItems[1].HelpLine = section.help_line;
  for (;;) {
    SimulationMenuBar();
    if (MenuKey != '1') break;
    section.run();
  }
  SheetSaveForSection(n);
  shown_section = nullptr;
  requested_menu_key = 0;
  CloseGraph();
  CurrentSection = 0;
}

void RedrawSimulationS1() {
  if (shown_section) shown_section->draw();
}

void RedrawSimulationS2() {
  if (shown_section) shown_section->draw();
}
