// Saving the table as CSV. The file is created with O_CREAT | O_EXCL, so a
// name that is taken (by an earlier save or by anything else) is skipped
// and never overwritten; the next number is tried instead.
#include "course/modules/table/csv.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/types/cp437.h"
#include "course/modules/table/sheet.h"

namespace {

// The highest number tried in one folder, which bounds the search when many names are taken.
constexpr int kMaxFileNumber = 9999;

// Quotes inside a quoted field are doubled, so a;"b" is written as "a;""b""". Testing bytes works
// on UTF-8, where these ASCII characters never occur inside a longer sequence.
std::string Field(std::string_view utf8) {
  // A field with a separator, a quote or a line break goes in quotes.
  if (utf8.find_first_of(";\"\r\n") == std::string_view::npos) return std::string(utf8);
  std::string quoted = "\"";
  for (char c : utf8) {
    if (c == '"') quoted.push_back('"');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  return quoted;
}

std::string Reason(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return "non hai il permesso di scrivere nella cartella";
    case EROFS:
      return "la cartella è su un disco di sola lettura";
    case ENOSPC:
    case EDQUOT:
      return "il disco è pieno";
    case ENOENT:
    case ENOTDIR:
      return "la cartella non esiste";
    default:
      return "errore di sistema " + std::to_string(error);
  }
}

// write may take fewer bytes than asked, so the loop goes on from `done`, and a call interrupted
// by a signal is repeated. On false, errno still holds the cause for the caller.
bool WriteAll(int fd, const std::string& content) {
  std::size_t done = 0;
  while (done < content.size()) {
    ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// The decimal comma is why the fields are separated by semicolons. Eleven significant digits are
// kept: 0.5 gives "0,5" and 0.0000015 gives "1,5E-06".
std::string CsvNumber(double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.11g", value);
  std::string text = buffer;
  for (char& c : text) {
    if (c == '.') c = ',';
    if (c == 'e') c = 'E';
  }
  return text;
}

std::string SheetCsvText() {
  int last_column = -1, last_row = 0;
  for (int column = 0; column < kSheetColumns; ++column) {
    if (!SheetTitle(column).empty()) last_column = std::max(last_column, column);
    for (int row = 1; row < kSheetRows; ++row) {
      if (SheetKind(column, row) == SheetCellKind::kEmpty) continue;
      last_column = std::max(last_column, column);
      last_row = std::max(last_row, row);
    }
  }
  if (last_column < 0) return {};
  std::string text;
  for (int column = 0; column <= last_column; ++column) {
    if (column > 0) text += ';';
    // A simulation's title does not name the student's formulas: a column
    // of the simulation that holds one is named by its letter alone.
    std::string_view title = SheetTitle(column);
    bool formulas = false;
    for (int row = 1; row < kSheetRows; ++row)
      formulas = formulas || SheetKind(column, row) == SheetCellKind::kFormula;
    if (formulas && SheetSimulationColumn(column)) title = {};
    text +=
        title.empty() ? std::string(1, static_cast<char>('A' + column)) : Field(Cp437ToUtf8(title));
  }
  text += "\r\n";
  for (int row = 1; row <= last_row; ++row) {
    for (int column = 0; column <= last_column; ++column) {
      if (column > 0) text += ';';
      // A formula in error is saved as an empty field, never with the
      // value it had before it failed.
      if (SheetHasValue(column, row)) text += CsvNumber(SheetValue(column, row));
    }
    text += "\r\n";
  }
  return text;
}

// Folders are tried in order and the first complete file ends the search. A taken name leads to
// the next number, any other error to the next folder. In "/tmp", section 2 starts with
// "/tmp/tabella-S2-1.csv".
CsvSaveResult SaveCsvFile(const std::string& content, int section,
                          const std::vector<std::string>& folders) {
  CsvSaveResult result;
  std::string first_reason;
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    int error = 0;
    for (int k = 1; k <= kMaxFileNumber; ++k) {
      std::string path = folder + (folder.back() == '/' ? "" : "/") + "tabella-S" +
                         std::to_string(section) + "-" + std::to_string(k) + ".csv";
      int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        error = errno;
        break;
      }
      bool written = WriteAll(fd, content);
      // errno is saved before close, which may change it.
      if (!written) error = errno;
      // close comes first in the condition so that it runs even after a failed write. Its own
      // error counts because some file systems report a write failure only there.
      if (close(fd) != 0 && written) {
        written = false;
        error = errno;
      }
      if (!written) {
        // A partial file is removed, so it is not left looking like a saved table.
        unlink(path.c_str());
        break;
      }
      result.saved = true;
      result.path = path;
      return result;
    }
    // The error is still 0 only when every number was taken.
    if (error == 0) error = EEXIST;
    std::string why = error == EEXIST ? "troppi file di tabella già presenti" : Reason(error);
    // The first folder's reason is the one reported, even if later folders fail differently.
    if (first_reason.empty()) first_reason = why + " (" + folder + ")";
  }
  result.reason = first_reason.empty() ? "nessuna cartella in cui salvare" : first_reason;
  return result;
}

std::vector<std::string> CsvFolders() {
  std::vector<std::string> folders;
  char buffer[4096];
  if (getcwd(buffer, sizeof buffer) != nullptr) folders.emplace_back(buffer);
  const char* home = std::getenv("HOME");
  // A HOME that is not an absolute path is passed over for the user's entry in the password
  // database. The list may be empty, which SaveCsvFile reports as having no folder.
  if (home != nullptr && home[0] == '/') {
    folders.emplace_back(home);
  } else if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir) {
    folders.emplace_back(entry->pw_dir);
  }
  return folders;
}
