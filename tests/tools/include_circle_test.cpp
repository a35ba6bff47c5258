// The folders of the programs use each other in one direction only: no
// folder reaches itself again through the #include "..." lines of its
// files. The check reads the sources under SOURCE_ROOT (common, course,
// quiz, web, tools), draws an arrow from a file's folder to the folder of
// each project header it includes, and reports every group of folders that
// reach each other, with one circle through it and the lines that make it.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// From a folder to the folders it includes, each with one line that does.
using Graph = std::map<std::string, std::map<std::string, std::string>>;

// The folder of a quoted include ("course/modules/table/sheet.h" is in
// "course/modules/table"); empty for a header named without a folder.
std::string IncludedFolder(const std::string& line) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return {};
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return {};
  const std::size_t open = line.find('"', at + 7);
  if (open == std::string::npos) return {};
  const std::size_t close = line.find('"', open + 1);
  if (close == std::string::npos) return {};
  const std::string path = line.substr(open + 1, close - open - 1);
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

Graph ReadIncludes(const fs::path& root, const std::vector<std::string>& tops) {
  Graph graph;
  for (const std::string& top : tops) {
    if (!fs::is_directory(root / top)) continue;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / top)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      const std::string file = entry.path().lexically_relative(root).generic_string();
      const std::string folder =
          entry.path().parent_path().lexically_relative(root).generic_string();
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        const std::string target = IncludedFolder(line);
        if (target.empty() || target == folder) continue;
        graph[folder].emplace(target, file + ":" + std::to_string(number) + ": " + line);
      }
    }
  }
  return graph;
}

// The groups of two or more folders that reach each other (Tarjan's
// strongly connected components), each sorted.
std::vector<std::vector<std::string>> Knots(const Graph& graph) {
  std::map<std::string, int> index, low;
  std::vector<std::string> stack;
  std::set<std::string> on_stack;
  std::vector<std::vector<std::string>> knots;
  int next = 0;
  std::function<void(const std::string&)> visit = [&](const std::string& v) {
    index[v] = low[v] = next++;
    stack.push_back(v);
    on_stack.insert(v);
    if (auto it = graph.find(v); it != graph.end()) {
      for (const auto& [w, line] : it->second) {
        if (!index.count(w)) {
          visit(w);
          low[v] = std::min(low[v], low[w]);
        } else if (on_stack.count(w)) {
          low[v] = std::min(low[v], index[w]);
        }
      }
    }
    if (low[v] != index[v]) return;
    std::vector<std::string> knot;
    for (;;) {
      std::string w = stack.back();
      stack.pop_back();
      on_stack.erase(w);
      knot.push_back(w);
      if (w == v) break;
    }
    if (knot.size() > 1) {
      std::sort(knot.begin(), knot.end());
      knots.push_back(knot);
    }
  };
  for (const auto& [v, targets] : graph)
    if (!index.count(v)) visit(v);
  std::sort(knots.begin(), knots.end());
  return knots;
}

// A shortest circle from the knot's first folder back to it, inside the
// knot: the folders in order, the first one again at the end.
std::vector<std::string> CircleThrough(const Graph& graph, const std::vector<std::string>& knot) {
  const std::set<std::string> inside(knot.begin(), knot.end());
  const std::string& start = knot.front();
  std::map<std::string, std::string> came_from;
  std::deque<std::string> queue = {start};
  while (!queue.empty()) {
    const std::string v = queue.front();
    queue.pop_front();
    auto it = graph.find(v);
    if (it == graph.end()) continue;
    for (const auto& [w, line] : it->second) {
      if (!inside.count(w)) continue;
      if (w == start) {
        std::vector<std::string> circle = {start};
        for (std::string at = v; at != start; at = came_from[at]) circle.push_back(at);
        circle.push_back(start);
        std::reverse(circle.begin(), circle.end());
        return circle;
      }
      if (came_from.emplace(w, v).second) queue.push_back(w);
    }
  }
  return {};
}

// Every knot: its folders, then one circle through it step by step with
// the include line of each step.
std::string Report(const Graph& graph) {
  std::string report;
  for (const std::vector<std::string>& knot : Knots(graph)) {
    report += "folders that include each other:";
    for (const std::string& folder : knot) report += " " + folder;
    report += "\n  one circle among them:\n";
    const std::vector<std::string> circle = CircleThrough(graph, knot);
    for (std::size_t i = 0; i + 1 < circle.size(); ++i)
      report += "    " + circle[i] + " -> " + circle[i + 1] + "   (" +
                graph.at(circle[i]).at(circle[i + 1]) + ")\n";
  }
  return report;
}

Graph Arrows(const std::vector<std::pair<std::string, std::string>>& arrows) {
  Graph graph;
  for (const auto& [from, to] : arrows) graph[from].emplace(to, from + " uses " + to);
  return graph;
}

TEST(IncludeCircleTest, TheIncludeLineNamesTheFolder) {
  const struct {
    std::string line, folder;
  } cases[] = {
      {"#include \"course/modules/table/sheet.h\"", "course/modules/table"},
      {"  #  include \"common/types/real48.h\"  // the cells", "common/types"},
      {"#include \"graphics_state.h\"", ""},
      {"#include <gtest/gtest.h>", ""},
      {"// #include \"course/menubar/menubar.h\"", ""},
      {"#define X \"course/a/b.h\"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(IncludedFolder(c.line), c.folder) << c.line;
}

TEST(IncludeCircleTest, FindsEachKnotAndOneCircleThroughIt) {
  const struct {
    const char* name;
    Graph graph;
    std::vector<std::vector<std::string>> knots;
    std::vector<std::string> first_circle;
  } cases[] = {
      {"a line", Arrows({{"a", "b"}, {"b", "c"}, {"a", "c"}}), {}, {}},
      {"two folders", Arrows({{"a", "b"}, {"b", "a"}, {"b", "c"}}), {{"a", "b"}}, {"a", "b", "a"}},
      {"a long way round and a short cut",
       Arrows({{"a", "b"}, {"b", "c"}, {"c", "d"}, {"d", "a"}, {"c", "a"}, {"e", "a"}}),
       {{"a", "b", "c", "d"}},
       {"a", "b", "c", "a"}},
      {"two knots",
       Arrows({{"a", "b"}, {"b", "a"}, {"b", "x"}, {"x", "y"}, {"y", "x"}}),
       {{"a", "b"}, {"x", "y"}},
       {"a", "b", "a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto knots = Knots(c.graph);
    EXPECT_EQ(knots, c.knots);
    if (!knots.empty()) {
      EXPECT_EQ(CircleThrough(c.graph, knots.front()), c.first_circle);
    }
  }
}

TEST(IncludeCircleTest, NoFolderOfTheProgramsReachesItselfThroughItsIncludes) {
  const Graph graph = ReadIncludes(SOURCE_ROOT, {"common", "course", "quiz", "web", "tools"});
  // The tree is there: dozens of folders include others.
  ASSERT_GT(graph.size(), 10u) << "too few sources under " << SOURCE_ROOT;
  const std::string report = Report(graph);
  EXPECT_TRUE(report.empty()) << report;
}

}  // namespace
