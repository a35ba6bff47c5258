// The final quiz, Test.exe.
//
// The student types a name, answers the twenty numeric problems of the
// question bank, each with two attempts, and gets an evaluation screen to
// print with PrtSc. Everything runs in the 80 x 25 text mode: a title frame on
// the whole screen and, inside it, the quiz window (screen columns 8 to 77,
// rows 4 to 23) where every later position is counted. Typing the exit word
// "ESCI" as an answer ends the quiz at once, without any score.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "common/console/presenter.h"
#include "common/types/real48.h"
#include "common/types/short_string.h"
#include "quiz/question_bank.h"

// The name typed at the start, shown again on the evaluation screen.
extern ShortString<40> StudentName;
// The last line typed in answer to a question, and its value.
extern ShortString<14> AnswerText;
extern Real48 GivenValue;
// Points of each question by number 1 to 20 (entry 0 unused): 10, 5 or 0.
extern std::array<std::uint8_t, kQuestionCount + 1> QuestionPoints;

// The exit word: exact and case-sensitive.
constexpr std::string_view kExitWord = "ESCI";

// The whole program: switches the Ctrl-Break check off, starts the console
// on `presenter` (or on the one that fits the surroundings), runs the quiz
// and clears the quiz window, leaving the frame on the screen.
void QuizProgram(std::unique_ptr<Presenter> presenter = nullptr);

// The double frame and the two title rows on the whole screen.
void DrawTitleFrame();
// Everything from the title frame to the evaluation screen; returns at once
// when a question ends with the exit word.
void RunQuiz();

// The answer loop of question `number`: two attempts, the verdicts, the
// correct answer after two wrong ones, and the question's points. Leaves
// the points untouched when the exit word is typed.
void AskQuestion(int number, const ShortString<14>& unit_label);

// The absolute tolerance for a correct answer, chosen by its magnitude.
Real48 ToleranceFor(Real48 correct);
// The value of an answer; a text that is not a number counts as 0.
Real48 AnswerValue(std::string_view text);
// True when `given` lies within `tolerance` of `correct` (the edge included).
bool AnswerIsRight(Real48 given, Real48 correct, Real48 tolerance);

// The evaluation screen: percentages, the mark from 0 to 10 and its remark;
// waits for a key so that the student can print it.
void ShowEvaluation();
