// The table saved for a spreadsheet: CSV with semicolons between the
// fields, the decimal comma, UTF-8, the column titles in the first line and
// formulas as their values.
#pragma once

#include <string>
#include <vector>

// The shown sheet as CSV text (UTF-8, lines ended by CR LF): the columns
// from A to the last one used, the title line, then rows 1 to the last row
// used. A column without a title is headed by its letter; an empty cell is
// an empty field. Empty when the sheet holds nothing.
std::string SheetCsvText();

// A number as the CSV writes it: up to 11 significant digits, decimal
// comma, "E" before an exponent.
std::string CsvNumber(double value);

struct CsvSaveResult {
  bool saved = false;
  std::string path;    // the file written (UTF-8), when saved
  std::string reason;  // why nothing was written (Italian, UTF-8), when not
};

// Writes `content` into the first folder of `folders` that takes it, under
// the first free name "tabella-S<section>-<k>.csv" (k from 1): a file that
// exists is never opened, let alone overwritten. A file that cannot be
// written whole is removed again.
CsvSaveResult SaveCsvFile(const std::string& content, int section,
                          const std::vector<std::string>& folders);

// The folders TableKeyT tries: the current folder, then the home folder.
std::vector<std::string> CsvFolders();
