// The student's whole path through the section S6 in the real course
// program, shared by the terminal test and the window test: the keys of
// each step (as key names and typed text) and what the saved table must
// hold for the wire the student set up.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace s6_path {

// A key of the path: a key name ("Enter", "Escape", "F1", "Right", ...) or,
// with `text`, characters typed one after the other.
struct PathKey {
  std::string name;
  bool text = false;
};

inline PathKey K(const char* name) {
  return {name, false};
}
inline PathKey Typed(const std::string& text) {
  return {text, true};
}

// The wire: aluminium (F1 twice from copper), 150 m, 1,5 mm², 30 V.
constexpr double kRho = 0.028;  // Ω·mm²/m, the course text's table
constexpr double kLengthM = 150;
constexpr double kSectionMm2 = 1.5;
constexpr double kVoltageV = 30;
// R = ρ·L / S in SI units.
inline double ExpectedResistance() {
  return kRho * 1e-6 * kLengthM / (kSectionMm2 * 1e-6);
}

// The index, its second page, the link of section 9; three pages on, the
// page with the S6 link.
inline const std::vector<PathKey> kToSection9 = {K("PageDown")};
inline const std::vector<PathKey> kOpenSection9 = {K("Down"), K("Down"), K("Enter")};
// From the section's first page to the page of the S6 link, a page at a
// time: the key and a text that the page it brings shows.
struct PathPage {
  PathKey key;
  const char* shows;
};
inline const std::vector<PathPage> kToTheLinkPage = {
    {K("PageDown"), "Seconda legge di Ohm"},
    {K("PageDown"), "nella pagina seguente"},
    {K("PageDown"), "Apri la simulazione:  S6"},
};
// On the page of the link, its first link is S6.
inline const std::vector<PathKey> kFollowS6 = {K("Down"), K("Enter")};

// Simulazione: the material, the length, the section and the voltage
// typed into their boxes, then R records a row.
inline const std::vector<PathKey> kOpenSimulation = {K("Enter")};
inline const std::vector<PathKey> kSetUpWire = {
    K("F1"),      K("F1"),    K("F2"), Typed("150"), K("Enter"), K("F3"),
    Typed("1,5"), K("Enter"), K("F4"), Typed("30"),  K("Enter"),
};
inline const std::vector<PathKey> kRecord = {Typed("r")};
// A second measurement at 20 V (the box opens with 30 selected: typing
// replaces it).
// Then the voltage is set back to 30 V.
inline const std::vector<PathKey> kSecondRecord = {K("F4"), Typed("20"), K("Enter"), Typed("r"),
                                                   K("F4"), Typed("30"), K("Enter")};
constexpr double kSecondVoltageV = 20;
inline const std::vector<PathKey> kEsc = {K("Escape")};
// From the bar's item of the moment to the next one, opened.
inline const std::vector<PathKey> kNextItem = {K("Right"), K("Enter")};

// Tabella: Enter on the titles' row runs the experiment, which keeps the
// two recorded rows and fills rows 3 to 8 (5 to 30 V in steps of 5 V);
// then J1=2*3 typed over A1's value (it goes into J1, A1 stays), column G
// gets V/I on each of the 12 rows (the first naming its own target), and
// H8 a formula with the decimal comma.
inline constexpr int kRows = 8;
inline const std::vector<PathKey> kRunExperiment = {K("Up"), K("Enter")};
inline std::vector<PathKey> FormulaColumnKeys() {
  std::vector<PathKey> keys = {K("Down"), K("Enter"), Typed("J1=2*3"), K("Enter")};
  for (int i = 0; i < 6; ++i) keys.push_back(K("Right"));
  for (int row = 1; row <= kRows; ++row) {
    std::string n = std::to_string(row);
    keys.push_back(K("Enter"));
    keys.push_back(Typed((row == 1 ? "G1=" : "") + ("A" + n + "/B" + n)));
    keys.push_back(K("Enter"));
    if (row < kRows) keys.push_back(K("Down"));
  }
  for (PathKey k : {K("Right"), K("Enter"), Typed("2,5*2"), K("Enter")}) keys.push_back(k);
  return keys;
}
// Esc ends the table's keys, T saves, a key closes the notice.
inline const std::vector<PathKey> kSave = {K("Escape"), Typed("T")};
inline const std::vector<PathKey> kCloseNotice = {Typed("x")};

// Grafico: the function X/R with the R read on the simulation, then the
// cursor on the third point.
// A second function with a number in exponent form.
inline const std::vector<PathKey> kTypeFunction = {K("F3"), Typed("X/2.8"),       K("Enter"),
                                                   K("F3"), Typed("8.98E-5/X^2"), K("Enter")};
inline const std::vector<PathKey> kCursorOnThirdPoint = {K("F2"), K("Right"), K("Right")};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A number as the table writes it (decimal comma).
inline double CsvValue(std::string field) {
  for (char& c : field)
    if (c == ',') c = '.';
  char* end = nullptr;
  double value = std::strtod(field.c_str(), &end);
  EXPECT_TRUE(!field.empty() && *end == '\0') << "not a number: \"" << field << "\"";
  return value;
}

// The saved table: the titles, the two recorded rows (30 V and 20 V), the
// six rows of the experiment on the wire as set (V from 5 to 30 V, I = V/R,
// R = ρ·L/S, L, S, ρ), the formula column G = V/I, which gives R back, H8
// = 2,5*2 and J1 = 2*3.
inline void ExpectSweepTable(const std::string& csv) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < csv.size()) {
    std::size_t end = csv.find("\r\n", from);
    ASSERT_NE(end, std::string::npos) << "a line without CR LF: " << csv.substr(from);
    lines.push_back(csv.substr(from, end - from));
    from = end + 2;
  }
  ASSERT_EQ(lines.size(), 1u + kRows) << csv;
  EXPECT_EQ(lines[0], "V [V];I [A];R [Ω];L [m];S [mm²];rho µΩ·m;G;H;I;J");
  const double r = ExpectedResistance();
  for (int row = 1; row <= kRows; ++row) {
    SCOPED_TRACE("row " + std::to_string(row) + ": " + lines[row]);
    std::vector<std::string> fields;
    std::stringstream line(lines[row] + ";");
    std::string field;
    while (std::getline(line, field, ';')) fields.push_back(field);
    ASSERT_EQ(fields.size(), 10u);
    const double v = row == 1 ? kVoltageV : row == 2 ? kSecondVoltageV : 5.0 * (row - 2);
    EXPECT_NEAR(CsvValue(fields[0]), v, 1e-9);
    EXPECT_NEAR(CsvValue(fields[1]), v / r, 1e-9);
    EXPECT_NEAR(CsvValue(fields[2]), r, 1e-9);
    EXPECT_NEAR(CsvValue(fields[3]), kLengthM, 1e-9);
    EXPECT_NEAR(CsvValue(fields[4]), kSectionMm2, 1e-9);
    EXPECT_NEAR(CsvValue(fields[5]), kRho, 1e-12);
    EXPECT_NEAR(CsvValue(fields[6]), r, 1e-9);
    if (row == kRows) {
      EXPECT_NEAR(CsvValue(fields[7]), 5, 1e-12);
    } else {
      EXPECT_EQ(fields[7], "");
    }
    EXPECT_EQ(fields[8], "");
    if (row == 1) {
      EXPECT_NEAR(CsvValue(fields[9]), 6, 1e-12);
    } else {
      EXPECT_EQ(fields[9], "");
    }
  }
}

}  // namespace s6_path
