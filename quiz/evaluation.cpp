// The evaluation screen at the end of a full run: the share of right
// answers, the share of those right at the first attempt, the mean points per
// question as a mark from 0 to 10, and a remark chosen by the mark. It is the
// student's report, printed with PrtSc while the program waits for a key.
#include "common/console/console.h"
#include "common/types/cp437_literal.h"
#include "quiz/quiz.h"

using cp437_literal::operator""_cp437;

namespace {

struct Remark {
  const char* lower_bound;  // the band includes it; nullptr for the lowest band
  std::string_view lines[3];
};

// From the highest band down; the first band whose bound the mark reaches.
constexpr Remark kRemarks[] = {
    {"9.0", {"Medaglia d'oro!", "Hai lavorato molto bene. Complimenti vivissimi!", ""}},
    {"7.5", {"Congratulazioni. Hai conseguito ottimi risultati.", "", ""}},
    {"6.5",
     {"Hai raggiunto una discreta preparazione.",
      "Puoi senz'altro migliorare, se approfondirai gli argomenti.", ""}},
    {"5.5",
     {"Sufficiente.", "Hai bisogno, tuttavia, di maggiore approfondimento ed attenzione.", ""}},
    {"4.5",
     {"La tue conoscenze non sono del tutto sufficienti.", "Devi lavorare con più impegno."_cp437,
      ""}},
    {nullptr,
     {"Forse non avevi una gran voglia di affrontare questo test!",
      "Ad ogni modo, gli argomenti vanno approfonditi e le tecniche",
      "di studio che hai adottato, vanno riviste!"}},
};

}  // namespace

void ShowEvaluation() {
  ClrScr();
  GotoXY(1, 3);
  WriteLn("VALUTAZIONE DEL TEST.");
  GotoXY(1, 4);
  Write("Test eseguito da :  ");
  Write(StudentName);

  Real48 points_sum;
  Real48 right_count;
  Real48 first_try_count;
  ShortString<66> RemarkLines[3];
  const Real48 one = Real48::FromInt(1);
  for (int q = 1; q <= kQuestionCount; ++q) {
    points_sum += Real48::FromInt(QuestionPoints[q]);
    if (QuestionPoints[q] != 0) right_count += one;
    if (QuestionPoints[q] == 10) first_try_count += one;
  }
  const Real48 twenty = Real48::FromInt(20);
  const Real48 hundred = Real48::FromInt(100);
  Real48 Score = points_sum / twenty;
  Real48 CorrectPercent;
  Real48 FirstTryPercent;
  if (!right_count.IsZero()) {
    CorrectPercent = right_count / twenty * hundred;
    FirstTryPercent = first_try_count / right_count * hundred;
  }

  GotoXY(1, 6);
  Write("Percentuale di risposte corrette: ");
  WriteReal(CorrectPercent, 3, 1);
  WriteLn(" %,");
  Write("Di cui, al primo tentativo: ");
  WriteReal(FirstTryPercent, 3, 1);
  WriteLn(" %");

  GotoXY(1, 9);
  WriteLn("Secondo una scala di valori da 0 a 10, la tua posizione attuale è:"_cp437);
  GotoXY(5, 11);
  WriteReal(Score, 2, 1);
  WriteLn();
  WriteLn();

  for (const Remark& band : kRemarks) {
    if (band.lower_bound == nullptr || Score >= Real48::FromDecimal(band.lower_bound)) {
      for (int i = 0; i < 3; ++i) RemarkLines[i] = band.lines[i];
      break;
    }
  }
  for (const ShortString<66>& line : RemarkLines) WriteLn(line.view());
  WriteLn();
  WriteLn("PrtSc (Stamp) per stampare il rapporto.");
  WaitKeyPress();
}
