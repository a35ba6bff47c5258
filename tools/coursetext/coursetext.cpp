// Source form <-> records <-> the bytes of "testo2.txt".
#include "tools/coursetext/coursetext.h"

#include <cstdio>

#include "common/types/cp437.h"
#include "course/modules/query_bank.h"

namespace {

// Codes that the screen treats as control characters (bell, backspace, line
// feed, carriage return), and 0, which the screen shows as a blank: a record
// must not hold them.
bool IsScreenControl(int code) {
  return code == 0 || code == 7 || code == 8 || code == 10 || code == 13;
}

// Pads to at least four hex digits, so a tab reads "U+0009"; a larger value simply takes more
// digits, and even eight fit the buffer.
std::string CharName(char32_t ch) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(ch));
  return buf;
}

// One source line to a record; false with a problem for a character that
// cannot stand in a record.
bool LineToRecord(std::string_view line, int line_number, std::string& record,
                  std::vector<Problem>& problems) {
  // On failure the record keeps the characters converted before the bad one, and the caller still
  // stores it.
  record.clear();
  std::size_t pos = 0;
  // Counts characters while `pos` counts bytes: after an "è", two bytes in UTF-8, the column has
  // moved by one only.
  int column = 1;
  while (pos < line.size()) {
    char32_t ch;
    if (!DecodeUtf8(line, pos, ch)) {
      problems.push_back({line_number, column, "not valid UTF-8"});
      return false;
    }
    int code = -1;
    std::string why;
    if (ch == U'\t') {
      why = "a tab character; write blanks instead";
    } else if (ch < 0x20 || ch == 0x7F) {
      why = "the control character " + CharName(ch);
    } else {
      // The result can still be a control code although the source character is an ordinary glyph:
      // the bullet U+2022 becomes 7, hence the second test below.
      code = UnicodeToCp437(ch);
      if (code < 0) {
        std::string glyph;
        AppendUtf8(glyph, ch);
        why = "the character '" + glyph + "' (" + CharName(ch) + ") is not in code page 437";
      } else if (IsScreenControl(code)) {
        std::string glyph;
        AppendUtf8(glyph, ch);
        why = "the character '" + glyph + "' is code " + std::to_string(code) +
              " in code page 437, which the screen takes as a control code";
        // Sends this case through the shared error exit below, as if the character had no code.
        code = -1;
      }
    }
    if (code < 0) {
      // Stops at the first bad character, so a line yields at most one problem from here.
      problems.push_back({line_number, column, why});
      return false;
    }
    record += static_cast<char>(code);
    ++column;
  }
  return true;
}

}  // namespace

// Problems are appended to what the caller passes in, and a bad line does not stop the loop, so
// one run reports the errors of the whole source.
bool CompileSource(std::string_view source, CourseText& text, std::vector<Problem>& problems) {
  text.records.clear();
  text.lines.clear();
  text.figures.clear();
  if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
  bool ok = true;
  int line_number = 0;
  bool in_figure = false;
  Figure figure;
  std::size_t start = 0;
  // A final line end opens no further record: "a\n" gives one record, "a\n\n" gives two, the
  // second empty.
  while (start < source.size()) {
    std::size_t end = source.find('\n', start);
    std::string_view line =
        source.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end == std::string_view::npos ? source.size() : end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Tested before the escape is dropped below; in the other order "\//x" would be lost as a
    // comment instead of giving the record "//x".
    if (line.substr(0, 2) == "//") {
      if (line.substr(0, 9) == "// figura") {
        if (in_figure) {
          problems.push_back({line_number, 1, "a figure begins inside another one"});
          ok = false;
        }
        in_figure = true;
        // `first` is the index that the next record will get. With 12 records stored and three
        // lines drawn, the figure runs from 12 to 15 - 1 = 14.
        figure = {static_cast<int>(text.records.size()), 0, line_number};
      } else if (line == "// fine figura") {
        // An unchanged record count since the opening comment means that no line was drawn between
        // the two.
        if (!in_figure || figure.first == static_cast<int>(text.records.size())) {
          problems.push_back(
              {line_number, 1,
               in_figure ? "an empty figure" : "the end of a figure that did not begin"});
          ok = false;
        } else {
          figure.last = static_cast<int>(text.records.size()) - 1;
          text.figures.push_back(figure);
        }
        in_figure = false;
      }
      continue;
    }
    if (!line.empty() && line.front() == '\\') line.remove_prefix(1);
    std::string record;
    if (!LineToRecord(line, line_number, record, problems)) ok = false;
    // Stored even when the conversion failed, so that later record indexes, and the figures that
    // use them, do not shift. `lines` must grow in step.
    text.records.push_back(std::move(record));
    text.lines.push_back(line_number);
  }
  if (in_figure) {
    problems.push_back({figure.line, 1, "the figure begun here has no '// fine figura'"});
    ok = false;
  }
  return ok;
}

std::string DecompileText(const CourseText& text) {
  std::string out;
  for (const std::string& record : text.records) {
    // CompileSource drops exactly one backslash, so one is enough here: the record "\x" is written
    // "\\x". An empty record passes both tests and becomes an empty line.
    if (record.substr(0, 2) == "//" || (!record.empty() && record.front() == '\\')) out += '\\';
    out += Cp437ToUtf8(record);
    out += '\n';
  }
  return out;
}

bool EncodeRecords(const CourseText& text, std::string& bytes, std::vector<Problem>& problems) {
  bytes.clear();
  bool ok = true;
  for (std::size_t i = 0; i < text.records.size(); ++i) {
    const std::string& record = text.records[i];
    if (record.size() > static_cast<std::size_t>(kRecordTextSize)) {
      // Points at the first character that does not fit, column 67.
      problems.push_back({text.lines[i], kRecordTextSize + 1,
                          "the line has " + std::to_string(record.size()) +
                              " characters; a record holds " + std::to_string(kRecordTextSize)});
      ok = false;
      continue;
    }
    // Starting from zeros gives the padding: "ciao" becomes the byte 4, four characters and 62
    // zeros.
    std::string block(kRecordTextSize + 1, '\0');
    block[0] = static_cast<char>(record.size());
    record.copy(block.data() + 1, record.size());
    bytes += block;
  }
  // One record that is too long leaves no bytes at all, since skipping it would shift those after
  // it.
  if (!ok) bytes.clear();
  return ok;
}

bool DecodeRecords(std::string_view bytes, CourseText& text, std::vector<Problem>& problems) {
  text.records.clear();
  text.lines.clear();
  constexpr std::size_t kSize = kRecordTextSize + 1;
  // Empty input passes and gives no records.
  if (bytes.size() % kSize != 0) {
    problems.push_back({0, 0,
                        "the file has " + std::to_string(bytes.size()) +
                            " bytes, not a whole number of 67-byte records"});
    return false;
  }
  bool ok = true;
  for (std::size_t i = 0; i < bytes.size() / kSize; ++i) {
    std::string_view block = bytes.substr(i * kSize, kSize);
    int number = static_cast<int>(i) + 1;
    // Taken as unsigned, because a plain char may be negative: a length byte of 200 could then
    // slip under the limit.
    auto length = static_cast<std::uint8_t>(block[0]);
    if (length > kRecordTextSize) {
      problems.push_back({number, 0,
                          "record " + std::to_string(i) + " has the length " +
                              std::to_string(length) + "; a record holds " +
                              std::to_string(kRecordTextSize)});
      ok = false;
      // Cut to the limit so that the text stays within its block and the following records are
      // still examined.
      length = kRecordTextSize;
    }
    // Bytes beyond the length are ignored, so encoding the records again writes zeros there
    // whatever they held.
    std::string record(block.substr(1, length));
    for (std::size_t c = 0; c < record.size(); ++c) {
      if (IsScreenControl(static_cast<std::uint8_t>(record[c]))) {
        problems.push_back({number, static_cast<int>(c) + 1,
                            "record " + std::to_string(i) + " holds the code " +
                                std::to_string(static_cast<std::uint8_t>(record[c])) +
                                ", which the source form cannot hold"});
        ok = false;
        break;
      }
    }
    text.records.push_back(std::move(record));
    text.lines.push_back(number);
  }
  return ok;
}

std::vector<int> ShippedQueryNumbers() {
  std::vector<int> numbers;
  for (const QueryItem& q : kQueryBank) numbers.push_back(q.number);
  return numbers;
}
