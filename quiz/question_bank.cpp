// The question bank: twenty fixed numeric problems on electrostatics,
// capacitors, electron beams, current and resistive circuits.
#include "quiz/question_bank.h"

#include "common/types/cp437_literal.h"

using cp437_literal::operator""_cp437;

namespace {

// Lines that two questions share.
constexpr std::string_view kElectronConstants =
    "( Massa elettrone = 9.11*10^-31 Kg   e=1.6022*10^-19 C )"_cp437;
// Ends the sentence that questions 17 and 18 begin with "alimentate da", so it has to start in
// lower case and fit both. The two problems differ only in how R1=10 and R2=40 ohms are connected:
// in parallel they make 8 ohms and 200*200/8 = 5000 W, in series 50 ohms and 200*200/50 = 800 W.
// Another voltage here would therefore change both of those entries in kCorrectAnswerText.
constexpr std::string_view kSupply200V =
    "una tensione di 200 V. Calcola la potenza totale assorbita in watt."_cp437;

// The correct answers as decimals, by question number.
constexpr std::string_view kCorrectAnswerText[kQuestionCount] = {
    "-574.72",    // 1
    "9.116",      // 2
    "14031.25",   // 3
    "200000",     // 4
    "0.2",        // 5
    "72637.318",  // 6
    "200",        // 7
    "2",          // 8
    "2.37",       // 9
    "0.5",        // 10
    "100",        // 11
    "8",          // 12
    "2",          // 13
    "0.5",        // 14
    "20",         // 15
    "2",          // 16
    "5000",       // 17
    "800",        // 18
    "4.905",      // 19
    "0.4",        // 20
};

}  // namespace

// Question n sits at index n-1, and its answer is the entry at the same index of
// kCorrectAnswerText, so moving or inserting a question means changing both lists and the numbers.
// The order also matters to the wording: question 5 needs the field found in question 4 (200000
// V/m * 10^-6 C = 0.2 N), and question 14 continues the circuit of 13. line_count has to match the
// lines given, from one (question 14) to six (question 7). The answer is held in the unit of
// UnitLabel: question 20 gives 100 µF * 40000 V/m * 0.1 mm = 0.0004 C, stored as 0.4 for "mC".
const std::array<QuizQuestion, kQuestionCount> QuestionBank = {{
    {.number = 1,
     .line_count = 2,
     .lines =
         {
             ") Determina l'intensità della forza agente tra due cariche di segno"_cp437,
             "opposto, Q1=+5*10^-4 C, Q2=-2*10^-6 C, distanti 12.5 cm"_cp437,
         },
     .UnitLabel = "N"_cp437},
    {.number = 2,
     .line_count = 3,
     .lines =
         {
             ") Due cariche, Q1=10^-4 C  Q2=2*10^-4 C, sono poste in un piano, nei"_cp437,
             "punti A(0,4) e B(5,0). Determina l'intensità della forza agente su di"_cp437,
             "una carica Qo=10^-8 C, posta in O(0,0). Le lunghezze sono in cm."_cp437,
         },
     .UnitLabel = "N"_cp437},
    {.number = 3,
     .line_count = 2,
     .lines =
         {
             ") Quanto vale il campo elettrico E generato da una carica Q=10^-6 C,"_cp437,
             "alla distanza di =0.80 m da Q ?"_cp437,
         },
     .UnitLabel = "N/C"_cp437},
    {.number = 4,
     .line_count = 3,
     .lines =
         {
             ") Tra le armature piane di un condensatore con dielettrico aria,"_cp437,
             "esiste una ddp di 400 V. Quanto misura il campo elettrico tra le"_cp437,
             "armature se la distanza tra di esse è di 0.2 cm ? (annota i dati)."_cp437,
         },
     .UnitLabel = "V/m"_cp437},
    {.number = 5,
     .line_count = 2,
     .lines =
         {
             ") Se una carica positiva, Q=10^-6 C, fosse inserita nel dielettrico"_cp437,
             "del condensatore di prima, quale forza subirebbe ?"_cp437,
         },
     .UnitLabel = "N"_cp437},
    {.number = 6,
     .line_count = 4,
     .lines =
         {
             ") Nel tubo catodico del monitor, gli elettroni sono accelerati da"_cp437,
             "una ddp di 15000 V. Qual è la velocità in km/s con cui colpiscono lo"_cp437,
             "schermo ?"_cp437,
             kElectronConstants,
         },
     .UnitLabel = "Km/s"_cp437},
    {.number = 7,
     .line_count = 6,
     .lines =
         {
             ") Un fascio di elettroni viene accelerato da una ddp di 10000 V."_cp437,
             "Le placchette di deflessione, lunghe 4 cm, sono a distanza di 1cm."_cp437,
             "Lo schermo è posto alla distanza di 10 cm dal bordo delle placchette"_cp437,
             "Sullo schermo si misura una deflessione di 4.8 mm."_cp437,
             "Qual è la differenza di potenziale applicata alla placchette ?"_cp437,
             kElectronConstants,
         },
     .UnitLabel = "V"_cp437},
    {.number = 8,
     .line_count = 3,
     .lines =
         {
             ") Attraverso la sezione di un conduttore transita una carica di"_cp437,
             "0.03 C ogni 15 ms (millisecondi)."_cp437,
             "Determina l'intensità di corrente in ampére."_cp437,
         },
     .UnitLabel = "A"_cp437},
    {.number = 9,
     .line_count = 3,
     .lines =
         {
             ") Un conduttore in rame, lungo 200 m, ha una sezione di 1.5 mm²."_cp437,
             "La resistività del rame è p=0.0178 Ω mm²/m."_cp437,
             "Quanto vale la sua resistenza ?"_cp437,
         },
     .UnitLabel = "Ω"_cp437},
    {.number = 10,
     .line_count = 2,
     .lines =
         {
             ") Ai capi di una resistenza di 100 Ω è applicata una ddp di 50 V."_cp437,
             "Trova l'intensità di corrente, in ampere, che la attraversa."_cp437,
         },
     .UnitLabel = "A"_cp437},
    {.number = 11,
     .line_count = 3,
     .lines =
         {
             ") Due resistenze, R1=10 Ω R2=40 Ω, sono collegate in serie."_cp437,
             "Esse sono attraversate da una corrente I=2 A."_cp437,
             "Quanto vale la ddp ai capi della serie ?"_cp437,
         },
     .UnitLabel = "V"_cp437},
    {.number = 12,
     .line_count = 2,
     .lines =
         {
             ") Due resistenze, R1=10 Ω R2=40 Ω, sono collegate in parallelo."_cp437,
             "Scrivi il valore della Req (resistenza equivalente)."_cp437,
         },
     .UnitLabel = "Ω"_cp437},
    {.number = 13,
     .line_count = 3,
     .lines =
         {
             ") R1=50 Ω ed R2=200 Ω sono collegate in parallelo. Il parallelo"_cp437,
             "è alimentato da un generatore da 100 V."_cp437,
             "Quanto vale l'intensità di corrente I1 sul ramo R1 ?"_cp437,
         },
     .UnitLabel = "A"_cp437},
    {.number = 14,
     .line_count = 1,
     .lines =
         {
             ") Nel caso precedente, R1=50 Ω, R2=200 Ω, V=100 V, determina I2."_cp437,
         },
     .UnitLabel = "A"_cp437},
    {.number = 15,
     .line_count = 2,
     .lines =
         {
             ") R1=50 Ω ed  R2=200 Ω sono collegate in serie. La ddp ai capi"_cp437,
             "della serie è V=100 V. Determina la cdt V1 su R1."_cp437,
         },
     .UnitLabel = "V"_cp437},
    {.number = 16,
     .line_count = 2,
     .lines =
         {
             ") R1=100 Ω ed R2=80 Ω sono collegate in parallelo. La corrente"_cp437,
             "su R2 ha intensità I2=2.5 A. Trova il valore della corrente su R1."_cp437,
         },
     .UnitLabel = "A"_cp437},
    {.number = 17,
     .line_count = 2,
     .lines =
         {
             ") R1=10 Ω ed R2=40 Ω sono collegate in parallelo ed alimentate da"_cp437,
             kSupply200V,
         },
     .UnitLabel = "W"_cp437},
    {.number = 18,
     .line_count = 2,
     .lines =
         {
             ") R1=10 Ω ed R2=40 Ω sono collegate in serie ed alimentate da"_cp437,
             kSupply200V,
         },
     .UnitLabel = "W"_cp437},
    {.number = 19,
     .line_count = 4,
     .lines =
         {
             ") Un motore elettrico in corrente continua è alimentato da una ddp"_cp437,
             "V=200 V ed assorbe una corrente I=20 A. Supponendo che il motore sia"_cp437,
             "ideale, cioè privo di  perdite di potenza,  in quanti  secondi potrà"_cp437,
             "sollevare una massa di 200 Kg all'altezza di 10 m (g=9.81 m/s²)"_cp437,
         },
     .UnitLabel = "s"_cp437},
    {.number = 20,
     .line_count = 4,
     .lines =
         {
             ") Un condensatore ad armature piane, con capacità C=100 µF e"_cp437,
             "distanza tra le armature d=0.1 mm, mantiene nel dielettrico un"_cp437,
             "campo E=40000 V/m. Quanto vale, in millicoulomb [mC], la carica"_cp437,
             "accumulata sulle armature ?"_cp437,
         },
     .UnitLabel = "mC"_cp437},
}};

// The table is indexed by question number, 1 to kQuestionCount, unlike QuestionBank, which starts
// at 0; AskQuestion reads it as CorrectAnswers()[number]. The index is not checked, so the caller
// has to keep it in range. ToleranceFor takes the accepted error from the size of the value found
// here, so editing an answer can also change how strictly it is judged: -574.72 is accepted within
// 1.0, 0.2 within 0.01.
const std::array<Real48, kQuestionCount + 1>& CorrectAnswers() {
  // Built on first use: the decimal conversion must not run before the
  // run time's own constants are set up.
  static const std::array<Real48, kQuestionCount + 1> answers = [] {
    // The one extra element lets question numbers serve directly as indexes. Element 0 is never
    // filled and keeps the default Real48, the same value AnswerNumber gives for text that is not
    // a number.
    std::array<Real48, kQuestionCount + 1> table{};
    // Shifts from the 0-based text list to the 1-based table: q=1 reads "-574.72" from index 0,
    // and q=20 reads "0.4" from index 19. The upper bound is inclusive, as otherwise the last
    // question would keep the default value as its answer. Deleting a row of the text list would
    // still compile: the later answers would move up one question and the last text would be
    // empty.
    for (int q = 1; q <= kQuestionCount; ++q)
      table[q] = Real48::FromDecimal(kCorrectAnswerText[q - 1]);
    // The static object counts as initialised only once the lambda has returned, so no caller gets
    // a half-filled table; later calls skip the conversion.
    return table;
  }();
  // The reference stays valid until the program's static objects are destroyed, so a caller may
  // keep it. The table is const, which keeps one question's judging from altering the answers of
  // another.
  return answers;
}
