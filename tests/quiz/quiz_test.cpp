// The quiz end to end: scripted keys through the headless presenter, the
// screen read back at the rows and columns where the quiz writes.
//
// A run's screens are taken at every key wait, one per key of the script, so
// the screen at which the program waits for a given key is found by that
// key's place in the script.
#include "quiz/quiz.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/console/console.h"
#include "common/headless/headless_presenter.h"
#include "common/types/cp437.h"

namespace {

struct Expected {
  const char* unit;
  const char* answer;  // typed for a right answer
  const char* shown;   // behind "La risposta corretta era: "
  std::vector<std::string> lines;
};

// The bank as the student reads it (UTF-8).
const Expected kBank[kQuestionCount] = {
    {"N",
     "-574.72",
     "-574.720",
     {") Determina l'intensità della forza agente tra due cariche di segno",
      "opposto, Q1=+5*10^-4 C, Q2=-2*10^-6 C, distanti 12.5 cm"}},
    {"N",
     "9.116",
     " 9.116",
     {") Due cariche, Q1=10^-4 C  Q2=2*10^-4 C, sono poste in un piano, nei",
      "punti A(0,4) e B(5,0). Determina l'intensità della forza agente su di",
      "una carica Qo=10^-8 C, posta in O(0,0). Le lunghezze sono in cm."}},
    {"N/C",
     "14031.25",
     "14031.250",
     {") Quanto vale il campo elettrico E generato da una carica Q=10^-6 C,",
      "alla distanza di =0.80 m da Q ?"}},
    {"V/m",
     "200000",
     "200000.000",
     {") Tra le armature piane di un condensatore con dielettrico aria,",
      "esiste una ddp di 400 V. Quanto misura il campo elettrico tra le",
      "armature se la distanza tra di esse è di 0.2 cm ? (annota i dati)."}},
    {"N",
     "0.2",
     " 0.200",
     {") Se una carica positiva, Q=10^-6 C, fosse inserita nel dielettrico",
      "del condensatore di prima, quale forza subirebbe ?"}},
    {"Km/s",
     "72637.318",
     "72637.318",
     {") Nel tubo catodico del monitor, gli elettroni sono accelerati da",
      "una ddp di 15000 V. Qual è la velocità in km/s con cui colpiscono lo", "schermo ?",
      "( Massa elettrone = 9.11*10^-31 Kg   e=1.6022*10^-19 C )"}},
    {"V",
     "200",
     "200.000",
     {") Un fascio di elettroni viene accelerato da una ddp di 10000 V.",
      "Le placchette di deflessione, lunghe 4 cm, sono a distanza di 1cm.",
      "Lo schermo è posto alla distanza di 10 cm dal bordo delle placchette",
      "Sullo schermo si misura una deflessione di 4.8 mm.",
      "Qual è la differenza di potenziale applicata alla placchette ?",
      "( Massa elettrone = 9.11*10^-31 Kg   e=1.6022*10^-19 C )"}},
    {"A",
     "2",
     " 2.000",
     {") Attraverso la sezione di un conduttore transita una carica di",
      "0.03 C ogni 15 ms (millisecondi).", "Determina l'intensità di corrente in ampére."}},
    {"Ω",
     "2.37",
     " 2.370",
     {") Un conduttore in rame, lungo 200 m, ha una sezione di 1.5 mm².",
      "La resistività del rame è p=0.0178 Ω mm²/m.", "Quanto vale la sua resistenza ?"}},
    {"A",
     "0.5",
     " 0.500",
     {") Ai capi di una resistenza di 100 Ω è applicata una ddp di 50 V.",
      "Trova l'intensità di corrente, in ampere, che la attraversa."}},
    {"V",
     "100",
     "100.000",
     {") Due resistenze, R1=10 Ω R2=40 Ω, sono collegate in serie.",
      "Esse sono attraversate da una corrente I=2 A.", "Quanto vale la ddp ai capi della serie ?"}},
    {"Ω",
     "8",
     " 8.000",
     {") Due resistenze, R1=10 Ω R2=40 Ω, sono collegate in parallelo.",
      "Scrivi il valore della Req (resistenza equivalente)."}},
    {"A",
     "2",
     " 2.000",
     {") R1=50 Ω ed R2=200 Ω sono collegate in parallelo. Il parallelo",
      "è alimentato da un generatore da 100 V.",
      "Quanto vale l'intensità di corrente I1 sul ramo R1 ?"}},
    {"A", "0.5", " 0.500", {") Nel caso precedente, R1=50 Ω, R2=200 Ω, V=100 V, determina I2."}},
    {"V",
     "20",
     "20.000",
     {") R1=50 Ω ed  R2=200 Ω sono collegate in serie. La ddp ai capi",
      "della serie è V=100 V. Determina la cdt V1 su R1."}},
    {"A",
     "2",
     " 2.000",
     {") R1=100 Ω ed R2=80 Ω sono collegate in parallelo. La corrente",
      "su R2 ha intensità I2=2.5 A. Trova il valore della corrente su R1."}},
    {"W",
     "5000",
     "5000.000",
     {") R1=10 Ω ed R2=40 Ω sono collegate in parallelo ed alimentate da",
      "una tensione di 200 V. Calcola la potenza totale assorbita in watt."}},
    {"W",
     "800",
     "800.000",
     {") R1=10 Ω ed R2=40 Ω sono collegate in serie ed alimentate da",
      "una tensione di 200 V. Calcola la potenza totale assorbita in watt."}},
    {"s",
     "4.905",
     " 4.905",
     {") Un motore elettrico in corrente continua è alimentato da una ddp",
      "V=200 V ed assorbe una corrente I=20 A. Supponendo che il motore sia",
      "ideale, cioè privo di  perdite di potenza,  in quanti  secondi potrà",
      "sollevare una massa di 200 Kg all'altezza di 10 m (g=9.81 m/s²)"}},
    {"mC",
     "0.4",
     " 0.400",
     {") Un condensatore ad armature piane, con capacità C=100 µF e",
      "distanza tra le armature d=0.1 mm, mantiene nel dielettrico un",
      "campo E=40000 V/m. Quanto vale, in millicoulomb [mC], la carica",
      "accumulata sulle armature ?"}},
};

// Thrown when the program waits for a key after the script: the run stops
// there, with the screen as it stands.
struct ScriptEnded {};

// A key script that knows the place of each key.
struct Script {
  std::string keys;
  int count = 0;
  // Adds keys; returns the place of the first, which is also the index of
  // the screen taken while the program waited for it.
  int Add(const std::string& more) {
    std::vector<std::uint8_t> codes;
    EXPECT_TRUE(ParseKeyScript(more, codes, nullptr)) << more;
    int at = count;
    count += static_cast<int>(codes.size());
    keys += more;
    return at;
  }
};

// A full run: each question right at the first attempt (R), right at the
// second (S) or wrong twice (W), as in "17R 1S 2W".
struct FullRun {
  Script script;
  int question_at[kQuestionCount + 1] = {};   // the wait for the first answer key
  int last_wait_at[kQuestionCount + 1] = {};  // the question's last key wait
  int evaluation_at = 0;
};

FullRun MakeFullRun(std::string_view outcomes, const std::string& name = "Mario Rossi") {
  std::string each;
  for (std::size_t i = 0; i < outcomes.size();) {
    int n = 0;
    while (outcomes[i] >= '0' && outcomes[i] <= '9') n = n * 10 + (outcomes[i++] - '0');
    each.append(n, outcomes[i++]);
    while (i < outcomes.size() && outcomes[i] == ' ') ++i;
  }
  EXPECT_EQ(each.size(), std::size_t{kQuestionCount}) << outcomes;
  FullRun run;
  run.script.Add("x");
  run.script.Add(name + "{Enter}");
  for (int q = 1; q <= kQuestionCount && q <= int(each.size()); ++q) {
    std::string right = std::string(kBank[q - 1].answer) + "{Enter}";
    switch (each[q - 1]) {
      case 'R':
        run.question_at[q] = run.script.Add(right);
        break;
      case 'S':
        run.question_at[q] = run.script.Add("0{Enter}");
        run.script.Add("x");
        run.script.Add(right);
        break;
      default:
        run.question_at[q] = run.script.Add("0{Enter}");
        run.script.Add("x");
        run.script.Add("0{Enter}");
        run.script.Add("x");
        break;
    }
    run.last_wait_at[q] = run.script.Add("x");
  }
  run.evaluation_at = run.script.Add("x");
  return run;
}

// Row `row` (1 to 25) of a screen dump as its 80 CP437 columns.
std::string Cp437Row(const std::string& screen, int row) {
  std::size_t start = 0;
  for (int r = 1; r < row; ++r) start = screen.find('\n', start) + 1;
  std::size_t end = screen.find('\n', start);
  std::string cp437;
  EXPECT_TRUE(Utf8ToCp437(screen.substr(start, end - start), cp437));
  cp437.resize(kTextColumns, ' ');
  return cp437;
}

// Row `row` (1 to 20) of the quiz window, UTF-8, trailing blanks removed.
std::string WinRow(const std::string& screen, int row) {
  std::string cells = Cp437Row(screen, row + 3).substr(7, 70);
  while (!cells.empty() && cells.back() == ' ') cells.pop_back();
  return Cp437ToUtf8(cells);
}

std::string Blanks(int n) {
  return std::string(n, ' ');
}

class QuizTest : public ::testing::Test {
 protected:
  // Runs the whole program on `keys`, on a screen in the colours
  // `start_attr`. Returns true when it ended, false when it was still waiting
  // for a key after the script.
  bool Run(const std::string& keys, std::uint8_t start_attr = 0x07) {
    ResetTextMode(Video());
    for (auto& row : Video().cells)
      for (TextCell& cell : row) cell.attr = start_attr;
    auto presenter = std::make_unique<HeadlessPresenter>(keys);
    presenter->set_exhausted_handler([] { throw ScriptEnded{}; });
    presenter_ = presenter.get();
    CheckBreak = true;  // as a process starts: the program must switch it off
    try {
      QuizProgram(std::move(presenter));
    } catch (const ScriptEnded&) {
      return false;
    }
    EXPECT_EQ(presenter_->keys_left(), 0u);
    return true;
  }
  const std::string& ScreenAt(int index) const { return presenter_->Screens().at(index); }
  static std::string Now() { return ScreenText(Video()); }
  // Attribute at a column and row of the quiz window.
  static std::uint8_t WinAttr(int column, int row) {
    return ScreenAttr(Video(), column + 7, row + 3);
  }
  static void ExpectFrameOnly(const std::string& screen) {
    EXPECT_EQ(
        Cp437ToUtf8(Cp437Row(screen, 1)), "╔" + [] {
          std::string s;
          for (int i = 0; i < 78; ++i) s += "═";
          return s;
        }() + "╗");
    for (int row = 1; row <= 20; ++row) EXPECT_EQ(WinRow(screen, row), "") << row;
  }

  HeadlessPresenter* presenter_ = nullptr;
};

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

TEST_F(QuizTest, TitleFrameAndInstructions) {
  ASSERT_FALSE(Run("", 0x17));  // stops at the instructions' key wait
  std::string screen = Now();
  std::string line = Repeat("═", 78);
  EXPECT_EQ(ScreenRow(Video(), 1), "╔" + line + "╗");
  EXPECT_EQ(ScreenRow(Video(), 24), "╚" + line + "╝");
  for (int row = 2; row <= 23; ++row) {
    std::string cells = Cp437Row(screen, row);
    EXPECT_EQ(cells[0], '\xBA') << row;
    EXPECT_EQ(cells[79], '\xBA') << row;
  }
  EXPECT_EQ(ScreenRow(Video(), 25), Blanks(80));
  EXPECT_EQ(Cp437Row(screen, 2).substr(14, 30), "Tabrelli - Voltaria - Quarnel ");
  EXPECT_EQ(Cp437Row(screen, 3).substr(24, 25), "TEST FINALE DI CONTROLLO ");
  // Only the foreground changes: the blue background stays.
  EXPECT_EQ(ScreenAttr(Video(), 1, 1), 0x1C);
  EXPECT_EQ(ScreenAttr(Video(), 80, 24), 0x1C);
  EXPECT_EQ(ScreenAttr(Video(), 40, 1), 0x1C);
  EXPECT_EQ(ScreenAttr(Video(), 15, 2), 0x1E);
  EXPECT_EQ(ScreenAttr(Video(), 25, 3), 0x1E);

  const std::string instructions[] = {
      "Prima di iniziare questo test leggi attentamente le istruzioni",
      "che troverai nel manuale. Munisciti di carta, penna e calcolatrice.",
      "Puoi uscire dal test in qualsiasi momento digitando \"ESCI\" in rispo-",
      "sta alla domanda. Attenzione però! Il tuo punteggio verrà azzerato.",
      "",
      "BUON LAVORO!    (premi un tasto)",
  };
  for (int row = 1; row <= 20; ++row) {
    std::string expected = row >= 4 && row <= 9 ? instructions[row - 4] : "";
    EXPECT_EQ(WinRow(screen, row), expected) << row;
  }
  EXPECT_EQ(instructions[2].size(), 68u);
  EXPECT_EQ(WinAttr(1, 4), 0x1F);

  // Any key goes on, Ctrl-C too: the break check is off.
  ASSERT_FALSE(Run("{Ctrl-C}", 0x17));
  screen = Now();
  for (int row = 1; row <= 20; ++row)
    EXPECT_EQ(WinRow(screen, row), row == 5 ? "   Scrivi il tuo nome e cognome:" : "") << row;
  EXPECT_EQ(WhereX(), 35);
  EXPECT_EQ(WhereY(), 5);
}

TEST_F(QuizTest, QuestionScreensShowTheBankAndTheAnswerArea) {
  FullRun run = MakeFullRun("20R");
  ASSERT_TRUE(Run(run.script.keys));
  for (int q = 1; q <= kQuestionCount; ++q) {
    SCOPED_TRACE("question " + std::to_string(q));
    const Expected& e = kBank[q - 1];
    const std::string& screen = ScreenAt(run.question_at[q]);
    EXPECT_EQ(WinRow(screen, 1), "");
    int row = 2;
    for (const std::string& line : e.lines) {
      EXPECT_EQ(WinRow(screen, row), (row == 2 ? std::to_string(q) : "") + line);
      ++row;
    }
    for (; row <= 20; ++row) {
      std::string expected;
      if (row == 10) expected = " Primo tentativo:";
      if (row == 12) expected = Blanks(6) + "Risposta:" + Blanks(14) + "[" + e.unit + "]";
      EXPECT_EQ(WinRow(screen, row), expected) << row;
    }
    // After the answer: it stands at column 18, the verdict at row 16.
    const std::string& verdict = ScreenAt(run.last_wait_at[q]);
    std::string typed = e.answer;
    std::string answer_row = Blanks(6) + "Risposta:  " + typed;
    answer_row += Blanks(29 - static_cast<int>(answer_row.size())) + "[" + e.unit + "]";
    EXPECT_EQ(WinRow(verdict, 12), answer_row);
    EXPECT_EQ(WinRow(verdict, 16), "    Risposta Esatta!  (premi un tasto)");
  }
  // Row 2 of question 10: the two digits, then at once the ")".
  EXPECT_EQ(WinRow(ScreenAt(run.question_at[10]), 2).substr(0, 4), "10) ");
  // At the end only the window is blank; the frame and titles stay.
  std::string end = Now();
  ExpectFrameOnly(end);
  EXPECT_EQ(Cp437Row(end, 3).substr(24, 24), "TEST FINALE DI CONTROLLO");
}

TEST_F(QuizTest, AnswerAreaColoursAndRows) {
  const std::string start =
      "x"
      "Nome{Enter}";
  // Waiting for the key after a wrong first answer.
  ASSERT_FALSE(Run(start + "1{Enter}", 0x17));
  EXPECT_EQ(WinAttr(1, 2), 0x1F);    // question text
  EXPECT_EQ(WinAttr(2, 10), 0x1B);   // "Primo tentativo:"
  EXPECT_EQ(WinAttr(5, 12), 0x1B);   // "  Risposta:  "
  EXPECT_EQ(WinAttr(18, 12), 0x1F);  // the typed answer
  EXPECT_EQ(WinAttr(30, 12), 0x1B);  // "[N]"
  EXPECT_EQ(WinRow(Now(), 16), "    Risposta ERRATA!  (premi un tasto)");
  EXPECT_EQ(WinAttr(5, 16), 0x1E);

  // The second attempt: its label in yellow over the first, the rows erased.
  ASSERT_FALSE(Run(start + "1{Enter}x", 0x17));
  std::string screen = Now();
  EXPECT_EQ(WinRow(screen, 10), " Secondo tentativo:");
  EXPECT_EQ(WinAttr(2, 10), 0x1E);
  EXPECT_EQ(WinRow(screen, 12), Blanks(6) + "Risposta:" + Blanks(14) + "[N]");
  EXPECT_EQ(WinRow(screen, 16), "");

  // Two wrong answers: the correct one at row 18, the key hint at row 19.
  ASSERT_FALSE(Run(start + "1{Enter}x2{Enter}x", 0x17));
  screen = Now();
  EXPECT_EQ(WinRow(screen, 16), "    Risposta ERRATA!  (premi un tasto)");
  EXPECT_EQ(WinRow(screen, 18), "    La risposta corretta era: -574.720");
  EXPECT_EQ(WinRow(screen, 19), Blanks(33) + "(premi un tasto)");
  EXPECT_EQ(WinAttr(5, 18), 0x1E);
  EXPECT_EQ(WinAttr(34, 19), 0x1E);

  // A long answer runs over the unit label; only 14 characters are judged.
  ASSERT_FALSE(Run(start + "-574.720000000000009{Enter}", 0x17));
  EXPECT_EQ(WinRow(Now(), 12), Blanks(6) + "Risposta:  -574.720000000000009");
  EXPECT_EQ(WinRow(Now(), 16), "    Risposta Esatta!  (premi un tasto)");
}

TEST_F(QuizTest, AnExtendedKeyAtAKeyWaitIsTakenWhole) {
  // An arrow or function key at "premi un tasto" is one key press: its scan
  // code must not turn up in the name or the next answer, nor satisfy the
  // next wait.
  ASSERT_FALSE(Run("{Up}Nome{Enter}1{Enter}{Up}-574.72{Enter}"));
  EXPECT_EQ(StudentName, "Nome");
  EXPECT_EQ(WinRow(Now(), 12), Blanks(6) + "Risposta:  -574.72     [N]");
  EXPECT_EQ(WinRow(Now(), 16), "    Risposta Esatta!  (premi un tasto)");
  EXPECT_EQ(QuestionPoints[1], 5);
  ASSERT_FALSE(Run("xNome{Enter}1{Enter}x2{Enter}{F1}"));
  EXPECT_EQ(WinRow(Now(), 18), "    La risposta corretta era: -574.720");
}

TEST_F(QuizTest, CorrectAnswerShownAfterTwoWrongAttempts) {
  FullRun run = MakeFullRun("20W");
  ASSERT_TRUE(Run(run.script.keys));
  for (int q = 1; q <= kQuestionCount; ++q) {
    const std::string& screen = ScreenAt(run.last_wait_at[q]);
    EXPECT_EQ(WinRow(screen, 18),
              std::string("    La risposta corretta era: ") + kBank[q - 1].shown)
        << q;
    EXPECT_EQ(WinRow(screen, 19), Blanks(33) + "(premi un tasto)") << q;
  }
  // Question 4's 200000.000 is wider than its field of 6 and is not cut.
  EXPECT_EQ(WinRow(ScreenAt(run.last_wait_at[4]), 18), "    La risposta corretta era: 200000.000");
}

TEST_F(QuizTest, ExitWordEndsTheQuizWithoutEvaluation) {
  auto no_evaluation = [this] {
    for (const std::string& s : presenter_->Screens())
      EXPECT_EQ(s.find("VALUTAZIONE"), std::string::npos);
  };
  // At question 1.
  ASSERT_TRUE(Run("xNome{Enter}ESCI{Enter}", 0x17));
  no_evaluation();
  ExpectFrameOnly(Now());
  EXPECT_EQ(WinAttr(1, 12), 0x1B);  // cleared in the colours of the moment
  for (int q = 1; q <= kQuestionCount; ++q) EXPECT_EQ(QuestionPoints[q], 0);

  // At the second attempt of question 20.
  Script script;
  script.Add("xNome{Enter}");
  for (int q = 1; q < kQuestionCount; ++q)
    script.Add(std::string(kBank[q - 1].answer) + "{Enter}x");
  script.Add("0{Enter}xESCI{Enter}");
  ASSERT_TRUE(Run(script.keys));
  no_evaluation();
  ExpectFrameOnly(Now());
  for (int q = 1; q < kQuestionCount; ++q) EXPECT_EQ(QuestionPoints[q], 10);
  EXPECT_EQ(QuestionPoints[20], 0);

  // Not the exit word: small letters, a blank behind.
  ASSERT_FALSE(Run("xNome{Enter}esci{Enter}xESCI {Enter}x"));
  EXPECT_EQ(WinRow(Now(), 18), "    La risposta corretta era: -574.720");
}

TEST_F(QuizTest, EvaluationScreens) {
  const std::string scale = "Secondo una scala di valori da 0 a 10, la tua posizione attuale è:";
  const std::string hint = "PrtSc (Stamp) per stampare il rapporto.";
  const std::string gold[] = {"Medaglia d'oro!", "Hai lavorato molto bene. Complimenti vivissimi!",
                              ""};
  const std::string lowest[] = {"Forse non avevi una gran voglia di affrontare questo test!",
                                "Ad ogni modo, gli argomenti vanno approfonditi e le tecniche",
                                "di studio che hai adottato, vanno riviste!"};
  const std::string band75[] = {"Congratulazioni. Hai conseguito ottimi risultati.", "", ""};
  const std::string band65[] = {"Hai raggiunto una discreta preparazione.",
                                "Puoi senz'altro migliorare, se approfondirai gli argomenti.", ""};
  const std::string band55[] = {
      "Sufficiente.", "Hai bisogno, tuttavia, di maggiore approfondimento ed attenzione.", ""};
  const std::string band45[] = {"La tue conoscenze non sono del tutto sufficienti.",
                                "Devi lavorare con più impegno.", ""};
  struct Case {
    const char* outcomes;
    std::string name;
    const char* correct;
    const char* first_try;
    const char* mark;
    const std::string* remark;
  } cases[] = {
      {"20R", "Giovanni Battista Maria Francesco Rossi Bianchi", "100.0", "100.0", "10.0", gold},
      {"20S", "Anna", "100.0", "0.0", "5.0", band45},
      {"20W", "", "0.0", "0.0", "0.0", lowest},
      {"18R 2W", "Anna", "90.0", "100.0", "9.0", gold},
      {"17R 1S 2W", "Anna", "90.0", "94.4", "8.8", band75},
      {"15R 5W", "Anna", "75.0", "100.0", "7.5", band75},
      {"14R 1S 5W", "Anna", "75.0", "93.3", "7.3", band65},  // 7.25: below 7.5
      {"13R 7W", "Anna", "65.0", "100.0", "6.5", band65},
      {"11R 9W", "Anna", "55.0", "100.0", "5.5", band55},
      {"9R 11W", "Anna", "45.0", "100.0", "4.5", band45},
      {"1R 15S 4W", "Anna", "80.0", "6.3", "4.3", lowest},
      {"1R 1S 18W", "Anna", "10.0", "50.0", "0.8", lowest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcomes);
    FullRun run = MakeFullRun(c.outcomes, c.name);
    ASSERT_TRUE(Run(run.script.keys));
    std::vector<std::string> expected(21);
    expected[3] = "VALUTAZIONE DEL TEST.";
    expected[4] = "Test eseguito da :  " + c.name.substr(0, 40);
    expected[6] = std::string("Percentuale di risposte corrette: ") + c.correct + " %,";
    expected[7] = std::string("Di cui, al primo tentativo: ") + c.first_try + " %";
    expected[9] = scale;
    expected[11] = std::string("    ") + c.mark;
    for (int i = 0; i < 3; ++i) expected[13 + i] = c.remark[i];
    expected[17] = hint;
    while (!expected[4].empty() && expected[4].back() == ' ') expected[4].pop_back();
    const std::string& screen = ScreenAt(run.evaluation_at);
    for (int row = 1; row <= 20; ++row) EXPECT_EQ(WinRow(screen, row), expected[row]) << row;
    EXPECT_EQ(presenter_->Screens().size(), std::size_t(run.evaluation_at) + 1);
  }
}

TEST(QuestionBankTest, TextsFitTheWindowAndMatch) {
  const std::string_view allowed_beyond_ascii = "\x85\x8A\x82\xEA\xFD\xE6";
  for (int i = 0; i < kQuestionCount; ++i) {
    const QuizQuestion& question = QuestionBank[i];
    const Expected& e = kBank[i];
    SCOPED_TRACE("question " + std::to_string(i + 1));
    EXPECT_EQ(question.number, i + 1);
    ASSERT_EQ(question.line_count, e.lines.size());
    ASSERT_GE(question.line_count, 1);
    ASSERT_LE(question.line_count, kMaxQuestionLines);
    EXPECT_EQ(question.lines[0].substr(0, 1), ")");
    for (int l = 0; l < kMaxQuestionLines; ++l) {
      std::string_view line = question.lines[l];
      if (l >= question.line_count) {
        EXPECT_TRUE(line.empty());
        continue;
      }
      std::size_t width = line.size() + (l == 0 ? std::to_string(i + 1).size() : 0);
      EXPECT_LE(width, 69u) << l;
      for (char ch : line)
        EXPECT_TRUE((ch >= 0x20 && ch < 0x7F) ||
                    allowed_beyond_ascii.find(ch) != std::string_view::npos)
            << l;
      EXPECT_EQ(Cp437ToUtf8(line), e.lines[l]);
    }
    EXPECT_GE(question.UnitLabel.size(), 1u);
    EXPECT_LE(question.UnitLabel.size(), 4u);
    EXPECT_EQ(Cp437ToUtf8(question.UnitLabel), e.unit);
  }
  EXPECT_EQ(QuestionBank[13].line_count, 1);  // question 14
  EXPECT_EQ(QuestionBank[6].line_count, 6);   // question 7
}

}  // namespace
