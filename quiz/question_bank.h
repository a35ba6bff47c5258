// The twenty questions of the quiz: their text lines, unit labels and
// correct answers, always asked all twenty in the order of their numbers.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/types/real48.h"

constexpr int kQuestionCount = 20;
constexpr int kMaxQuestionLines = 6;

struct QuizQuestion {
  std::uint8_t number;  // 1 to 20; also the index into CorrectAnswers and QuestionPoints
  std::uint8_t line_count;
  // CP437 text lines, each written on a row of its own. The first begins with
  // ")" because the number is written directly before it; no line is longer
  // than 69 characters with the number, so every row fits the quiz window.
  std::array<std::string_view, kMaxQuestionLines> lines;
  std::string_view UnitLabel;  // 1 to 4 characters, shown between "[" and "]"
};

// The bank by question number: entry q - 1 is question q.
extern const std::array<QuizQuestion, kQuestionCount> QuestionBank;

// The correct answers by question number 1 to 20 (entry 0 unused), each the
// nearest Real48 to its decimal. The sign is part of the answer.
const std::array<Real48, kQuestionCount + 1>& CorrectAnswers();
