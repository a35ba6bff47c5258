// The question screens: ShowQuery in the reader's text window, and the
// question bank behind it.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "common/console/console.h"
#include "common/console/video_memory.h"
#include "common/headless/headless_presenter.h"
#include "common/types/convert.h"
#include "common/types/cp437.h"
#include "course/modules/entries.h"
#include "course/modules/query_bank.h"

namespace {

class QueryTest : public ::testing::Test {
 protected:
  // A fresh screen with the reader's text window active, as ShowQuery finds
  // it, and the keys the student presses.
  HeadlessPresenter* Start(std::string_view keys) {
    HeadlessPresenter* raw = StartHeadlessConsole(keys);
    Window(8, 4, 77, 19);
    TextAttr = 0x1E;
    return raw;
  }
  // Whether the screen that the program showed while waiting holds `text`.
  static bool Holds(const std::string& screen, std::string_view utf8) {
    return screen.find(utf8) != std::string::npos;
  }
  static const QueryItem& Item(int n) {
    for (const QueryItem& q : kQueryBank)
      if (q.number == n) return q;
    ADD_FAILURE() << "no question " << n;
    return kQueryBank[0];
  }
  static std::string Utf8(std::string_view cp437) { return Cp437ToUtf8(cp437); }
};

TEST_F(QueryTest, AChoiceIsTakenByItsLetterOrNumberAndExplained) {
  const QueryItem& q = Item(3);  // doubling the distance: c) F/4
  struct Case {
    const char* keys;
    bool right;
  };
  const Case cases[] = {{"c", true}, {"C", true}, {"3", true}, {"a", false}, {"d", false}};
  for (const Case& c : cases) {
    HeadlessPresenter* p = Start(std::string(c.keys) + "x");
    ShowQuery(3);
    EXPECT_EQ(p->keys_left(), 0u) << c.keys;
    ASSERT_EQ(p->Screens().size(), 2u) << c.keys;
    const std::string& question = p->Screens()[0];
    EXPECT_TRUE(Holds(question, "DOMANDA DI VERIFICA"));
    EXPECT_TRUE(Holds(question, Utf8(q.question[0])));
    EXPECT_TRUE(Holds(question, "a) 2F"));
    EXPECT_TRUE(Holds(question, "d) 4F"));
    EXPECT_TRUE(Holds(question, "Premi a, b, c o d per rispondere"));
    const std::string& feedback = p->Screens()[1];
    EXPECT_EQ(Holds(feedback, "Esatto!"), c.right) << c.keys;
    EXPECT_EQ(Holds(feedback, "Non è così."), !c.right) << c.keys;
    // The choice taken on its row, the right one below it.
    std::string taken = c.right ? "c) F/4" : c.keys[0] == 'a' ? "a) 2F" : "d) 4F";
    EXPECT_TRUE(Holds(feedback, "Hai scelto:"));
    EXPECT_LT(feedback.find(taken), feedback.find("La risposta giusta è:")) << c.keys;
    EXPECT_LT(feedback.find("La risposta giusta è:"), feedback.rfind("c) F/4"));
    EXPECT_TRUE(Holds(feedback, Utf8(q.explanation[0])));
    EXPECT_TRUE(Holds(feedback, "Premi un tasto per tornare al testo."));
    EXPECT_EQ(TextAttr, 0x1E) << "the attribute is put back";
  }
}

TEST_F(QueryTest, KeysThatAreNoAnswerAreIgnored) {
  // Extended keys (read whole), a letter beyond the choices, a digit beyond
  // them, Enter.
  HeadlessPresenter* p = Start("{Up}{F1}e9{Enter}ax");
  ShowQuery(1);  // the glass rod: a)
  EXPECT_EQ(p->keys_left(), 0u);
  EXPECT_TRUE(Holds(p->Screens().back(), "Esatto!"));
}

TEST_F(QueryTest, EscGoesBackAtOnce) {
  for (int n : {1, 6}) {  // a choice and a number
    HeadlessPresenter* p = Start(n == 1 ? "{Esc}" : "12{Esc}");
    ShowQuery(static_cast<std::int16_t>(n));
    EXPECT_EQ(p->keys_left(), 0u) << n;
    for (const std::string& screen : p->Screens()) {
      EXPECT_FALSE(Holds(screen, "La risposta giusta")) << n;
    }
  }
}

TEST_F(QueryTest, ANumberIsJudgedWithinItsTolerance) {
  // Question 6: the resultant of 3 N and 4 N at right angles, 5 N within 1%.
  struct Case {
    const char* typed;
    bool right;
  };
  const Case cases[] = {
      {"5", true},  {"5.04", true}, {"4.96", true}, {"5.06", false}, {"4.9", false},  {"-5", false},
      {"7", false}, {"5E0", true},  {" 5", true},   {"+5.00", true}, {"0.5E1", true}, {"1", false},
  };
  for (const Case& c : cases) {
    HeadlessPresenter* p = Start(std::string(c.typed) + "{Enter}x");
    ShowQuery(6);
    EXPECT_EQ(p->keys_left(), 0u) << c.typed;
    const std::string& feedback = p->Screens().back();
    EXPECT_EQ(Holds(feedback, "Esatto!"), c.right) << c.typed;
    EXPECT_TRUE(Holds(feedback, "5 N")) << c.typed;
    EXPECT_FALSE(Holds(feedback, "con il punto")) << c.typed;
  }
}

// The pitfalls of the final test: an attractive force without its sign,
// a length left in centimetres, the inverse problem of the tube, a distance
// taken between the charges instead of from the origin.
TEST_F(QueryTest, ThePitfallQuestionsRefuseTheUsualMistakes) {
  struct Case {
    int query;
    const char* typed;
    bool right;
  };
  const Case cases[] = {
      {47, "-5.987", true}, {47, "5.987", false},  {47, "-5.987E-4", false},
      {48, "120", true},    {48, "200", false},    {48, "136", false},
      {49, "0.1871", true}, {49, "0.0898", false}, {49, "0.262", false},
  };
  for (const Case& c : cases) {
    HeadlessPresenter* p = Start(std::string(c.typed) + "{Enter}x");
    ShowQuery(static_cast<std::int16_t>(c.query));
    EXPECT_EQ(Holds(p->Screens().back(), "Esatto!"), c.right) << c.query << ": " << c.typed;
  }
}

TEST_F(QueryTest, TheFeedbackShowsTheTypedNumberBesideTheRightOneAndTheTestsStrictness) {
  struct Case {
    int query;
    const char* typed;
    const char* percent;
  };
  const Case cases[] = {
      {4, "0.6", "del 2%"}, {6, "7", "dell'1%"}, {11, "6E4", "dell'1%"}, {29, "134.70", "del 2%"}};
  for (const Case& c : cases) {
    HeadlessPresenter* p = Start(std::string(c.typed) + "{Enter}x");
    ShowQuery(static_cast<std::int16_t>(c.query));
    std::string feedback = p->Screens().back();
    std::string typed_row = "        Hai scritto:" + std::string(11, ' ') + c.typed;
    std::string right_row =
        "        La risposta giusta è:  " + Utf8(Item(c.query).shown);  // column 25
    EXPECT_TRUE(Holds(feedback, typed_row + "\n")) << c.query << "\n" << feedback;
    EXPECT_TRUE(Holds(feedback, right_row)) << c.query << "\n" << feedback;
    EXPECT_TRUE(Holds(feedback, "Qui va bene un errore " + std::string(c.percent) +
                                    "; nel test l'errore ammesso è fisso."))
        << c.query;
    EXPECT_TRUE(Holds(feedback, "Nel test finale scrivi almeno 4 o 5 cifre significative."));
  }
}

TEST_F(QueryTest, TheQuestionShowsItsUnitAndTheTypedNumber) {
  HeadlessPresenter* p = Start("0.59{Enter}x");
  ShowQuery(4);                                 // Coulomb force, in newton
  const std::string& typing = p->Screens()[4];  // after the four characters
  EXPECT_TRUE(Holds(typing, "Risposta:  0.59"));
  EXPECT_TRUE(Holds(typing, "[N]"));
  EXPECT_TRUE(Holds(typing, "Scrivi il numero e premi Invio"));
  EXPECT_TRUE(Holds(p->Screens().back(), "Esatto!"));  // 0.5987 within 2%
  EXPECT_TRUE(Holds(p->Screens().back(), "0.599 N (forza repulsiva)"));
}

TEST_F(QueryTest, ACommaCountsAsTheDecimalPointWithAReminder) {
  HeadlessPresenter* p = Start("5,0{Enter}x");
  ShowQuery(6);
  EXPECT_EQ(p->keys_left(), 0u);
  EXPECT_TRUE(Holds(p->Screens().back(), "Esatto!"));
  EXPECT_TRUE(Holds(p->Screens().back(), "Nel test finale scrivi i decimali con il punto"));
  EXPECT_TRUE(Holds(p->Screens().back(), "Hai scritto:           5,0\n"));
}

TEST_F(QueryTest, TextThatIsNoNumberIsRefusedAndCanBeCorrected) {
  // Enter on an empty line does nothing; "5 N" is no number; two
  // backspaces leave "5".
  HeadlessPresenter* p = Start("{Enter}5 N{Enter}{Bksp}{Bksp}{Enter}x");
  ShowQuery(6);
  EXPECT_EQ(p->keys_left(), 0u);
  bool notice = false;
  for (const std::string& screen : p->Screens())
    if (Holds(screen, "Non è un numero")) notice = true;
  EXPECT_TRUE(notice);
  EXPECT_TRUE(Holds(p->Screens().back(), "Esatto!"));
}

TEST_F(QueryTest, TheTypedNumberKeepsAtMostFourteenCharacters) {
  HeadlessPresenter* p = Start("1234567890123456{Bksp}{Enter}x");
  ShowQuery(6);
  EXPECT_TRUE(Holds(p->Screens()[16], "Risposta:  12345678901234 "));  // the last two refused
  EXPECT_TRUE(Holds(p->Screens()[17], "Risposta:  1234567890123 "));
  EXPECT_TRUE(Holds(p->Screens().back(), "Non è così."));
}

TEST_F(QueryTest, AnUnknownNumberShowsANoticeAndWaitsForAKey) {
  const int past_the_last = static_cast<int>(std::size(kQueryBank)) + 1;
  for (int n : {0, -3, past_the_last, 999}) {
    HeadlessPresenter* p = Start("{F2}");
    ShowQuery(static_cast<std::int16_t>(n));
    EXPECT_EQ(p->keys_left(), 0u) << n;
    ASSERT_EQ(p->Screens().size(), 1u);
    EXPECT_TRUE(Holds(p->Screens()[0], "Questa domanda di verifica non è disponibile."));
    EXPECT_EQ(TextAttr, 0x1E);
  }
}

TEST_F(QueryTest, EverythingStaysInsideTheTextWindow) {
  for (const QueryItem& q : kQueryBank) {
    std::string keys = q.kind == AnswerKind::kChoice ? "a" : "1{Enter}";
    HeadlessPresenter* p = Start(keys + "x");
    ShowQuery(q.number);
    EXPECT_EQ(p->keys_left(), 0u) << q.number;
    // The title stays on the window's first row (screen row 4) while the
    // question waits: nothing made the window scroll.
    std::string question = p->Screens()[0];
    EXPECT_EQ(question.substr(0, question.find("DOMANDA")), "\n\n\n        ") << q.number;
    for (int row = 1; row <= 25; ++row) {
      std::string line;
      ASSERT_TRUE(Utf8ToCp437(ScreenRow(Video(), row), line));
      std::string outside = row >= 4 && row <= 19 ? line.substr(0, 7) + line.substr(77) : line;
      EXPECT_EQ(outside.find_first_not_of(' '), std::string::npos)
          << "question " << q.number << ", screen row " << row << ": " << Utf8(line);
    }
  }
}

// The bank itself.

TEST(QueryBank, NumbersRunFromOneAndEveryItemIsComplete) {
  int expected = 1;
  for (const QueryItem& q : kQueryBank) {
    EXPECT_EQ(q.number, expected++);
    EXPECT_FALSE(q.question[0].empty()) << q.number;
    EXPECT_FALSE(q.explanation[0].empty()) << q.number;
    if (q.kind == AnswerKind::kChoice) {
      int count = 0;
      while (count < 4 && !q.choices[count].empty()) ++count;
      for (int i = count; i < 4; ++i) EXPECT_TRUE(q.choices[i].empty()) << q.number;
      EXPECT_GE(count, 2) << q.number;
      EXPECT_GE(q.right_choice, 'a') << q.number;
      EXPECT_LT(q.right_choice, 'a' + count) << q.number;
    } else {
      Real48 value, tolerance;
      int code = 0;
      ValReal(q.value, value, code);
      EXPECT_EQ(code, 0) << q.number;
      ValReal(q.tolerance, tolerance, code);
      EXPECT_EQ(code, 0) << q.number;
      EXPECT_GT(tolerance.ToDouble(), 0.0) << q.number;
      EXPECT_LE(tolerance.ToDouble(), 0.05) << q.number;
      EXPECT_FALSE(q.unit.empty()) << q.number;
      EXPECT_FALSE(q.shown.empty()) << q.number;
    }
  }
}

// The right answers are spread over the letters: every letter of a
// four-way choice is right somewhere, and none in more than a third of them.
TEST(QueryBank, RightChoicesAreSpreadOverTheLetters) {
  std::map<char, int> right;
  int four_way = 0;
  for (const QueryItem& q : kQueryBank) {
    if (q.kind != AnswerKind::kChoice || q.choices[3].empty()) continue;
    ++four_way;
    ++right[q.right_choice];
  }
  ASSERT_GE(four_way, 8);
  for (char letter : {'a', 'b', 'c', 'd'}) {
    EXPECT_GE(right[letter], 2) << letter;
    EXPECT_LE(right[letter] * 3, four_way) << letter;
  }
}

// Each choice question's right letter names the answer that the physics
// gives (a piece of it), so that moving the choices around cannot leave the
// letter on a wrong one.
TEST(QueryBank, EachRightChoiceIsThePhysicallyRightAnswer) {
  const std::map<int, std::string_view> right = {
      {1, "ceduto elettroni alla seta"},  // rubbing moves electrons only
      {3, "F/4"},                         // inverse square
      {5, "80 volte più piccola"},        // divided by the relative permittivity
      {7, "nulla"},                       // equal and opposite forces
      {9, "verso sinistra, di 8.0"},      // F = -e E
      {13, "si dimezza"},                 // C = eps0 epsr S / d
      {15, "si dimezza"},                 // y inversely proportional to Va
      {17, "dal polo positivo al polo negativo"},
      {20, "resta uguale"},  // R = p l / S
      {23, "minore della resistenza più piccola"},
      {26, "quattro volte più grande"},         // P = V^2 / Req, Req from 2R to R/2
      {27, "si polarizza"},                     // neutral paper attracted
      {32, "100 volte al secondo"},             // 50 Hz, two reversals a cycle
      {38, "verso il basso, da +q a -q"},       // on the bisector: along the axis, + to -
      {39, "è zero"},                           // the field is conservative
      {42, "più intenso sulla sfera piccola"},  // same V, E = V / R
      {44, "dopo 2 s"},                         // tau = R C
  };
  int choices = 0;
  for (const QueryItem& q : kQueryBank) {
    if (q.kind != AnswerKind::kChoice) continue;
    ++choices;
    ASSERT_TRUE(right.count(q.number)) << "no right answer noted for question " << q.number;
    std::string_view text = q.choices[q.right_choice - 'a'];
    EXPECT_NE(Cp437ToUtf8(text).find(right.at(q.number)), std::string::npos)
        << "question " << q.number << ": " << Cp437ToUtf8(text);
  }
  EXPECT_EQ(choices, static_cast<int>(right.size()));
}

// Each numeric answer worked out again from its physics, with the course's
// constants.
TEST(QueryBank, NumericAnswersFollowFromThePhysics) {
  const double k = 8.98e9, e = 1.6022e-19, me = 9.11e-31, g = 9.81, eps0 = 8.854e-12;
  const std::map<int, double> expected = {
      {2, 3.2e-9 / e},                         // electrons in excess
      {4, k * 2e-6 * 3e-6 / (0.30 * 0.30)},    // Coulomb
      {6, std::sqrt(3.0 * 3.0 + 4.0 * 4.0)},   // perpendicular forces
      {8, k * 4e-8 / (0.20 * 0.20)},           // field of a point charge
      {10, 0.5 * 12},                          // work q (VA - VB)
      {11, 300 / 0.005},                       // E = V / d
      {12, 47e-6 * 9},                         // Q = C V
      {14, std::sqrt(2 * e * 1000 / me)},      // electron gun
      {16, 0.5 * 60},                          // Q = I t
      {18, 0.028 * 50 / 2},                    // R = p L / S
      {19, 12.0 / 240},                        // Ohm
      {21, 20.0 * 30 / (20 + 30)},             // parallel
      {22, 30 * 10.0 / (20 + 30)},             // series, drop on R2
      {24, 230.0 * 5},                         // P = V I
      {25, 100 * g * 6 / 2000},                // ideal motor
      {28, 3e-9 / (eps0 * 0.04)},              // between charged plates, Q / (eps0 S)
      {29, k * 6e-9 / 0.40},                   // potential of a point charge
      {30, k * 2e-6 * 3e-9 / 0.12},            // potential energy of two charges
      {31, 0.5 * 20e-6 * 100 * 100},           // energy of a capacitor
      {33, 12 - 0.5 * 12 / (5.5 + 0.5)},       // terminal voltage, V = emf - r I
      {34, (12 - 2 * 12 / (2 + 4.0)) / 6},     // branch current after Kirchhoff
      {35, 100 * 850 / (200 * 5.0)},           // efficiency in percent
      {36, (6 - 2 + 1) * 1e-9 / eps0},         // Gauss: only the charge inside
      {37, 2.2e-7 / eps0},                     // just outside a conductor, sigma / eps0
      {40, -(120.0 - 150) / 0.006},            // E = -(VB - VA) / s
      {41, 1e12 * 0.45 / k},                   // isolated sphere, C = R / k, in pF
      {43, 0.5 * eps0 * 2e5 * 2e5},            // energy density of the field
      {45, 12 * (1 + 0.0039 * (80 - 20))},     // R = R0 (1 + alpha (T - T0))
      {46, 1e3 * 10 / (8.5e28 * e * 2.5e-6)},  // drift speed in mm/s
      {47, k * 3e-6 * -5e-6 / (0.15 * 0.15)},  // Coulomb with its sign, cm to m
      {48, 2 * 0.01 * 6000 * 0.0068 / (0.04 * (0.04 / 2 + 0.15))},  // Vd from y
      {49, std::hypot(k * 3e-6 * 2e-8 / (0.06 * 0.06), k * 4e-6 * 2e-8 / (0.08 * 0.08))},
  };
  int numeric = 0;
  for (const QueryItem& q : kQueryBank) {
    if (q.kind != AnswerKind::kNumber) continue;
    ++numeric;
    ASSERT_TRUE(expected.count(q.number)) << "no worked answer for question " << q.number;
    Real48 value;
    int code = 0;
    ValReal(q.value, value, code);
    double want = expected.at(q.number);
    EXPECT_NEAR(value.ToDouble(), want, std::abs(want) * 1e-4) << "question " << q.number;
  }
  EXPECT_EQ(numeric, static_cast<int>(expected.size()));
}

}  // namespace
