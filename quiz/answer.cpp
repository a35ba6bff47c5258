// The answer loop of one question: read the answer, judge it against the
// correct answer within a tolerance chosen by that answer's size, give the
// verdict, allow a second attempt and record the points.
//
// Answer area, in columns and rows of the quiz window:
//   row 10, column 2: "Primo tentativo:", later "Secondo tentativo:"
//   row 12, column 5: "  Risposta:  " and the typed answer from column 18;
//                     the unit label in brackets at column 30
//   row 16, column 5: the verdict
//   rows 18 and 19:   the correct answer after two wrong attempts
#include <string_view>

#include "common/console/console.h"
#include "common/types/convert.h"
#include "quiz/quiz.h"

namespace {

constexpr int kLightCyan = 11;
constexpr int kYellow = 14;
constexpr int kWhite = 15;

constexpr int kVerdictRowBlanks = 42;
constexpr int kAnswerRowBlanks = 43;
constexpr int kKeyHintIndent = 33;

// The tolerance ladder: starting from 5.0, each test on the magnitude that
// holds replaces the tolerance, so the last one that holds decides. The test
// at 100 is strict, so a correct answer of exactly 100 keeps 1.0.
constexpr std::string_view kStartTolerance = "5.0";
struct LadderStep {
  std::string_view bound;
  bool strictly_below;  // "below the bound" instead of "at most the bound"
  std::string_view tolerance;
};
constexpr LadderStep kLadder[] = {
    {"10000", false, "2.0"}, {"1000", false, "1.0"}, {"100", true, "0.1"},
    {"10", false, "0.05"},   {"1", false, "0.01"},   {"0.1", false, "0.001"},
};

void WriteBlanks(int count) {
  for (int i = 0; i < count; ++i) Write(' ');
}

// The platform's conversion; not a number counts as 0, and where the
// reading stopped is not used.
Real48 AnswerNumber(std::string_view text) {
  Real48 value;
  int code = 0;
  ValReal(text, value, code);
  if (code != 0) return Real48();
  return value;
}

}  // namespace

Real48 ToleranceFor(Real48 correct) {
  Real48 c = Abs(correct);
  Real48 tolerance = Real48::FromDecimal(kStartTolerance);
  for (const LadderStep& step : kLadder) {
    Real48 bound = Real48::FromDecimal(step.bound);
    if (step.strictly_below ? c < bound : c <= bound)
      tolerance = Real48::FromDecimal(step.tolerance);
  }
  return tolerance;
}

// An Italian student writes the decimal comma: an answer with one comma and
// no point is read as if the comma were the point ("-574,72" is -574.72).
// Any other use of the comma ("1.000,5", "1,2,3") stays not a number.
// (Mended on purpose: the course's own input boxes teach the comma, and
// the plain conversion would mark a right answer wrong.)
Real48 AnswerValue(std::string_view text) {
  char buffer[256];
  if (text.size() > sizeof buffer) return AnswerNumber(text);
  const std::size_t length = text.size();
  int commas = 0, points = 0;
  for (std::size_t i = 0; i < length; ++i) {
    buffer[i] = text[i];
    if (text[i] == ',') ++commas;
    if (text[i] == '.') ++points;
  }
  if (commas == 1 && points == 0)
    for (std::size_t i = 0; i < length; ++i)
      if (buffer[i] == ',') buffer[i] = '.';
  return AnswerNumber(std::string_view(buffer, length));
}

bool AnswerIsRight(Real48 given, Real48 correct, Real48 tolerance) {
  Real48 difference;
  // A difference beyond the range of Real48 is far outside any tolerance.
  if (!Real48::TrySub(given, correct, difference)) return false;
  return Abs(difference) <= tolerance;
}

void AskQuestion(int number, const ShortString<14>& unit_label) {
  ShortString<14> unit = unit_label;
  const Real48 correct = CorrectAnswers()[number];
  TextColor(kLightCyan);
  int attempt = 1;
  bool wrong = false;
  const Real48 tolerance = ToleranceFor(correct);

  GotoXY(2, 10);
  WriteLn("Primo tentativo:    ");
  for (;;) {
    TextColor(kLightCyan);
    GotoXY(5, 16);
    WriteBlanks(kVerdictRowBlanks);
    GotoXY(5, 12);
    WriteBlanks(kAnswerRowBlanks);
    GotoXY(30, 12);
    Write("[");
    Write(unit);
    Write("]");
    GotoXY(5, 12);
    Write("  Risposta:  ");

    TextColor(kWhite);
    ReadLn(AnswerText);
    TextColor(kLightCyan);
    if (AnswerText == kExitWord) return;

    GivenValue = AnswerValue(AnswerText.view());
    if (AnswerIsRight(GivenValue, correct, tolerance)) {
      wrong = false;
      TextColor(kYellow);
      GotoXY(5, 16);
      WriteLn("Risposta Esatta!  (premi un tasto)   ");
      QuestionPoints[number] = attempt == 1 ? 10 : 5;
      WaitKeyPress();
      break;
    }
    ++attempt;
    wrong = true;
    TextColor(kYellow);
    GotoXY(5, 16);
    WriteLn("Risposta ERRATA!  (premi un tasto)");
    WaitKeyPress();
    if (attempt > 2) break;
    GotoXY(2, 10);
    Write("Secondo tentativo: ");
  }

  if (wrong) {
    QuestionPoints[number] = 0;
    GotoXY(5, 18);
    Write("La risposta corretta era: ");
    WriteReal(correct, 6, 3);
    WriteLn();
    WriteBlanks(kKeyHintIndent);
    WriteLn("(premi un tasto)");
    WaitKeyPress();
  }
  TextColor(kWhite);
}
