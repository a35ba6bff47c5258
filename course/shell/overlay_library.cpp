// The desktop's overlay loader: Testo.ovr is a shared library, mapped with
// the system's loader once it is known to be whole.
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "course/modules/entries.h"
#include "course/shell/overlay.h"

const char* const kOverlayEntryNames[kOverlayEntryCount] = {
    "_Z11ShowOpeningv",    "_Z8MainMenuRc",           "_Z15ShowReaderFramev",
    "_Z13RunSimSections",  "_Z9ShowQuerys",           "_Z14ChooseMenuItemssRA5_8MenuItemRc",
    "_Z13EnterMenuItems",  "_Z10FramePanelssss",      "_Z15ShowTableScreenv",
    "_Z9TableKeyTv",       "_Z16BeginGraphScreenv",   "_Z15OpenGraphScreenv",
    "_Z14RunGraphScreenv", "_Z18RedrawSimulationS1v", "_Z18RedrawSimulationS2v",
};

namespace {

// The absolute path of the file in the current folder, so that the loader
// never searches its own list of folders.
bool AbsolutePath(const std::string& file_name, std::string& path) {
  if (file_name.empty() || file_name.find('/') != std::string::npos) return false;
  char folder[4096];
  if (::getcwd(folder, sizeof folder) == nullptr) return false;
  path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  path += file_name;
  return true;
}

bool ReadAt(int fd, void* dest, std::size_t size, off_t offset) {
  auto* bytes = static_cast<char*>(dest);
  while (size > 0) {
    ssize_t n = ::pread(fd, bytes, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

// True when the file is a shared library of this machine whose loaded parts
// all lie within it. The system's loader maps a file cut short (a copy
// broken off) as it stands, and the program would then fault on the pages
// that are missing; such a file is refused here instead.
bool WholeLibraryFile(const std::string& path) {
  // Opened without waiting, so that a FIFO in its place is refused (below)
  // instead of holding the program.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  bool whole = false;
  struct stat st {};
  ElfW(Ehdr) header{};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadAt(fd, &header, sizeof header, 0) &&
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_type == ET_DYN &&
      header.e_phentsize == sizeof(ElfW(Phdr)) &&
      header.e_phoff + std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr)) <=
          static_cast<std::uint64_t>(st.st_size)) {
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    whole = ReadAt(fd, segments.data(), segments.size() * sizeof(ElfW(Phdr)),
                   static_cast<off_t>(header.e_phoff));
    for (const ElfW(Phdr) & segment : segments) {
      if (segment.p_type == PT_LOAD &&
          segment.p_offset + segment.p_filesz > static_cast<std::uint64_t>(st.st_size))
        whole = false;
    }
  }
  ::close(fd);
  return whole;
}

}  // namespace

// A library that loads but fails the check stays mapped: the program ends
// anyway.
bool LoadOverlay(const std::string& file_name, void* (&entries_out)[kOverlayEntryCount]) {
  std::string path;
  if (!AbsolutePath(file_name, path) || !WholeLibraryFile(path)) return false;
  void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  const auto* version = static_cast<const std::uint32_t*>(::dlsym(library, kOverlayVersionName));
  if (version == nullptr || *version != kOverlayVersion) return false;
  void* entries[kOverlayEntryCount];
  for (int i = 0; i < kOverlayEntryCount; ++i) {
    entries[i] = ::dlsym(library, kOverlayEntryNames[i]);
    if (entries[i] == nullptr) return false;
  }
  std::memcpy(entries_out, entries, sizeof entries);
  return true;
}
