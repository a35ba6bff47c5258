// The benchmarks' command line: a number of repetitions, reported as their
// aggregates (the medians among them), unless the command line says how
// many itself.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// Initializes the benchmark library with `argv` and, where it names no
// repetitions, `repetitions` of them. False on an argument the library does
// not know (it has said which).
inline bool InitializeWithRepetitions(int argc, char** argv, int repetitions) {
  // Kept for the life of the program: the library keeps pointers into them.
  static std::vector<std::string> args;
  static std::vector<char*> pointers;
  args.assign(argv, argv + argc);
  bool named = false;
  for (const std::string& a : args) named = named || a.rfind("--benchmark_repetitions", 0) == 0;
  if (!named) {
    args.push_back("--benchmark_repetitions=" + std::to_string(repetitions));
    args.push_back("--benchmark_report_aggregates_only=true");
  }
  pointers.clear();
  for (std::string& a : args) pointers.push_back(a.data());
  int count = static_cast<int>(pointers.size());
  benchmark::Initialize(&count, pointers.data());
  return !benchmark::ReportUnrecognizedArguments(count, pointers.data());
}
