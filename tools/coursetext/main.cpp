// coursetext: builds "testo2.txt" from the readable source of the course
// text, checks it, and turns an existing "testo2.txt" back into source form.
//
//   coursetext build SOURCE OUTPUT     compile and check; OUTPUT is written
//                                      only when every check passes (and
//                                      removed when one fails)
//   coursetext check SOURCE            compile and check only
//   coursetext decompile TEXT OUTPUT   a "testo2.txt" back to source form
//   coursetext links SOURCE            where each link of the text leads
//
// Problems are printed as SOURCE:LINE:COLUMN: message; the exit code is 1
// when there is any, 2 for a wrong command line or an unreadable file.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/coursetext/coursetext.h"

namespace {

bool ReadFile(const std::string& path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "coursetext: cannot read " << path << "\n";
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  content = ss.str();
  return true;
}

// Writes through a temporary file, so that a failed write leaves no half
// file behind.
bool WriteFile(const std::string& path, const std::string& content) {
  std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out.flush()) {
      std::cerr << "coursetext: cannot write " << temporary << "\n";
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::cerr << "coursetext: cannot write " << path << "\n";
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

void Print(const std::string& path, const std::vector<Problem>& problems) {
  for (const Problem& p : problems) {
    std::cerr << path;
    if (p.line > 0) std::cerr << ":" << p.line;
    if (p.line > 0 && p.column > 0) std::cerr << ":" << p.column;
    std::cerr << ": " << p.message << "\n";
  }
}

// Compiles and checks a source; false (with the problems printed) when it
// does not pass.
bool CompileAndCheck(const std::string& path, CourseText& text) {
  std::string source;
  if (!ReadFile(path, source)) return false;
  std::vector<Problem> problems;
  if (!CompileSource(source, text, problems)) {
    Print(path, problems);
    return false;
  }
  CheckOptions options;
  options.query_numbers = ShippedQueryNumbers();
  problems = CheckCourseText(text, options);
  Print(path, problems);
  return problems.empty();
}

int Usage() {
  std::cerr << "usage: coursetext build SOURCE OUTPUT | check SOURCE | decompile TEXT OUTPUT | "
               "links SOURCE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::string command = argv[1];
  if (command == "build" && argc == 4) {
    std::string output = argv[3];
    CourseText text;
    std::string bytes;
    std::vector<Problem> problems;
    if (!CompileAndCheck(argv[2], text) || !EncodeRecords(text, bytes, problems)) {
      Print(argv[2], problems);
      std::remove(output.c_str());
      return 1;
    }
    return WriteFile(output, bytes) ? 0 : 2;
  }
  if (command == "check" && argc == 3) {
    CourseText text;
    return CompileAndCheck(argv[2], text) ? 0 : 1;
  }
  if (command == "decompile" && argc == 4) {
    std::string bytes;
    if (!ReadFile(argv[2], bytes)) return 2;
    CourseText text;
    std::vector<Problem> problems;
    bool ok = DecodeRecords(bytes, text, problems);
    for (const Problem& p : problems) std::cerr << argv[2] << ": " << p.message << "\n";
    if (!ok) return 1;
    return WriteFile(argv[3], DecompileText(text)) ? 0 : 2;
  }
  if (command == "links" && argc == 3) {
    std::string source;
    if (!ReadFile(argv[2], source)) return 2;
    CourseText text;
    std::vector<Problem> problems;
    if (!CompileSource(source, text, problems)) {
      Print(argv[2], problems);
      return 1;
    }
    for (const std::string& line : DescribeLinks(text)) std::cout << line << "\n";
    return 0;
  }
  return Usage();
}
