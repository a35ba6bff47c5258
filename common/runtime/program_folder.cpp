/*
 * Switches to the executable's own folder when a needed file is absent from the current one: the
 * names are tested first, then the folder is resolved and compared by device and inode before
 * chdir.
 */
#include "common/runtime/program_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string ProgramFolder() {
  char path[4096];
  // readlink writes no terminating NUL, so the string is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  std::string exe(path, static_cast<std::size_t>(n));
  std::size_t slash = exe.rfind('/');
  if (exe[0] != '/' || slash == std::string::npos) return "";
  // "/opt/x/course" gives "/opt/x", while "/course" keeps its slash and gives "/".
  std::string folder = exe.substr(0, slash == 0 ? 1 : slash);
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";
  return folder;
}

bool EnterProgramFolder(std::initializer_list<std::string_view> files) {
  bool all_here = true;
  // An empty list leaves all_here true, so nothing changes.
  for (std::string_view name : files) all_here = all_here && IsFile(std::string(name));
  if (all_here) return false;
  std::string folder = ProgramFolder();
  if (folder.empty()) return false;
  // Already there: nothing to change (the files are simply missing).
  struct stat here {
  }, there{};
  if (::stat(".", &here) == 0 && ::stat(folder.c_str(), &there) == 0 &&
      here.st_dev == there.st_dev && here.st_ino == there.st_ino)
    return false;
  return ::chdir(folder.c_str()) == 0;
}
