// The quiz's course of events: the title frame, the instructions, the name,
// the twenty question screens and the evaluation.
#include "quiz/quiz.h"

#include "common/choice/presenter_choice.h"
#include "common/console/console.h"
#include "common/types/cp437_literal.h"

using cp437_literal::operator""_cp437;

ShortString<40> StudentName;
ShortString<14> AnswerText;
Real48 GivenValue;
std::array<std::uint8_t, kQuestionCount + 1> QuestionPoints{};

namespace {

constexpr int kLightRed = 12;
constexpr int kYellow = 14;
constexpr int kWhite = 15;

// The quiz window on the screen: inside the frame, below the title rows.
constexpr int kWindowLeft = 8, kWindowTop = 4, kWindowRight = 77, kWindowBottom = 23;

constexpr char kDoubleHorizontal = '\xCD';
constexpr char kDoubleVertical = '\xBA';
constexpr char kTopLeft = '\xC9', kTopRight = '\xBB', kBottomLeft = '\xC8', kBottomRight = '\xBC';

constexpr std::string_view kInstructions[] = {
    "Prima di iniziare questo test leggi attentamente le istruzioni",
    "che troverai nel manuale. Munisciti di carta, penna e calcolatrice.",
    "Puoi uscire dal test in qualsiasi momento digitando \"ESCI\" in rispo-",
    "sta alla domanda. Attenzione però! Il tuo punteggio verrà azzerato."_cp437,
    "",
    "BUON LAVORO!    (premi un tasto)",
};

void PutAt(int column, int row, char ch) {
  GotoXY(column, row);
  Write(ch);
}

}  // namespace

void DrawTitleFrame() {
  Window(1, 1, 80, 25);
  ClrScr();
  TextColor(kLightRed);
  for (int column = 2; column <= 79; ++column) {
    PutAt(column, 1, kDoubleHorizontal);
    PutAt(column, 24, kDoubleHorizontal);
  }
  PutAt(1, 1, kTopLeft);
  PutAt(80, 1, kTopRight);
  PutAt(1, 24, kBottomLeft);
  PutAt(80, 24, kBottomRight);
  for (int row = 2; row <= 23; ++row) {
    PutAt(1, row, kDoubleVertical);
    PutAt(80, row, kDoubleVertical);
  }
  TextColor(kYellow);
  GotoXY(15, 2);
  Write("Tabrelli - Voltaria - Quarnel");
  GotoXY(25, 3);
  Write("TEST FINALE DI CONTROLLO");
}

void RunQuiz() {
  QuestionPoints.fill(0);

  DrawTitleFrame();
  Window(kWindowLeft, kWindowTop, kWindowRight, kWindowBottom);
  ClrScr();

  TextColor(kWhite);
  GotoXY(1, 4);
  for (std::string_view line : kInstructions) WriteLn(line);
  WaitKeyPress();

  ClrScr();
  GotoXY(4, 5);
  Write("Scrivi il tuo nome e cognome:  ");
  ReadLn(StudentName);
  ClrScr();

  for (const QuizQuestion& question : QuestionBank) {
    if (question.number > 1) ClrScr();
    WriteLn();
    WriteInt(question.number);
    for (int i = 0; i < question.line_count; ++i) WriteLn(question.lines[i]);
    AskQuestion(question.number, question.UnitLabel);
    if (AnswerText == kExitWord) return;
  }
  ShowEvaluation();
}

void QuizProgram(std::unique_ptr<Presenter> presenter) {
  // The quiz runs as a child of the course, which also switches the check
  // off: Ctrl-C must not end it halfway.
  CheckBreak = false;
  if (presenter)
    InitConsole(std::move(presenter));
  else
    StartConsole();
  RunQuiz();
  ClrScr();
}
