// The overlay Testo.ovr as the course program loads it: at the first call
// into an overlaid entry, from the program's folder, checked; any overlay
// file that cannot be used ends the program with run-time error 208 and its
// message, and nothing else.
#include "course/shell/overlay.h"

#include <elf.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>

#include "course/modules/entries.h"
#include "tmux_course.h"

namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Replaces every occurrence of `from` by `to` (of the same length); returns
// how many there were.
int Patch(std::string& bytes, const std::string& from, const std::string& to) {
  int count = 0;
  for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1)) {
    bytes.replace(at, to.size(), to);
    ++count;
  }
  return count;
}

template <typename T>
T At(const std::string& bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// The end of the part of the library that is loaded into memory.
std::size_t LoadedSize(const std::string& elf) {
  auto header = At<Elf64_Ehdr>(elf, 0);
  std::size_t end = 0;
  for (int i = 0; i < header.e_phnum; ++i) {
    auto ph = At<Elf64_Phdr>(elf, header.e_phoff + i * header.e_phentsize);
    if (ph.p_type == PT_LOAD) end = std::max<std::size_t>(end, ph.p_offset + ph.p_filesz);
  }
  return end;
}

// The file offset of a symbol's value in the library (0 when not found).
std::size_t SymbolOffset(const std::string& elf, const std::string& name) {
  auto header = At<Elf64_Ehdr>(elf, 0);
  auto section = [&](int i) {
    return At<Elf64_Shdr>(elf, header.e_shoff + i * header.e_shentsize);
  };
  for (int i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr symbols = section(i);
    if (symbols.sh_type != SHT_DYNSYM) continue;
    Elf64_Shdr names = section(static_cast<int>(symbols.sh_link));
    for (std::size_t at = 0; at + sizeof(Elf64_Sym) <= symbols.sh_size; at += sizeof(Elf64_Sym)) {
      auto sym = At<Elf64_Sym>(elf, symbols.sh_offset + at);
      if (elf.compare(names.sh_offset + sym.st_name, name.size() + 1, name.c_str(),
                      name.size() + 1) != 0)
        continue;
      Elf64_Shdr holder = section(sym.st_shndx);
      return holder.sh_offset + (sym.st_value - holder.sh_addr);
    }
  }
  return 0;
}

class OverlayTest : public TmuxCourse {
 protected:
  void SetUp() override {
    TmuxCourse::SetUp();
    FromRunFolder("course");
  }
  // The program ends at the opening, its first call into the overlay, with
  // the run-time error's message alone on the terminal it gave back.
  void ExpectError208() {
    StartCourse();
    ASSERT_TRUE(WaitFor("EXIT=")) << Pane();
    std::string pane = Pane();
    std::smatch match;
    EXPECT_TRUE(std::regex_match(pane, match,
                                 std::regex("Runtime error 208 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n"
                                            "EXIT=208\n*")))
        << pane;
  }
};

TEST_F(OverlayTest, AMissingOverlayEndsTheProgramWithError208) {
  ExpectError208();
}

TEST_F(OverlayTest, ATruncatedOverlayEndsTheProgramWithError208) {
  std::string bytes = ReadAll(std::filesystem::path(DIST_DIR) / "Testo.ovr");
  // Cut short within the part that is loaded, as by a copy broken off.
  std::size_t loaded = LoadedSize(bytes);
  ASSERT_GT(loaded, 1000u);
  WriteAll(Path("Testo.ovr"), bytes.substr(0, loaded / 2));
  ExpectError208();
}

TEST_F(OverlayTest, AFileThatIsNoLibraryEndsTheProgramWithError208) {
  WriteAll(Path("Testo.ovr"), "Questo non e' un overlay.\n");
  ExpectError208();
}

// A FIFO in the overlay's place is refused at once: opening it does not
// wait for a writer.
TEST_F(OverlayTest, AFifoInPlaceOfTheOverlayEndsTheProgramWithError208) {
  ASSERT_EQ(::mkfifo(Path("Testo.ovr").c_str(), 0600), 0);
  ExpectError208();
}

TEST_F(OverlayTest, AnOverlayOfAnotherVersionEndsTheProgramWithError208) {
  std::string bytes = ReadAll(std::filesystem::path(DIST_DIR) / "Testo.ovr");
  std::size_t at = SymbolOffset(bytes, kOverlayVersionName);
  ASSERT_GT(at, 0u);
  ASSERT_EQ(At<std::uint32_t>(bytes, at), kOverlayVersion);
  std::uint32_t other = kOverlayVersion + 1;
  bytes.replace(at, sizeof other, reinterpret_cast<const char*>(&other), sizeof other);
  WriteAll(Path("Testo.ovr"), bytes);
  ExpectError208();
}

TEST_F(OverlayTest, AnOverlayWithoutOneOfTheEntriesEndsTheProgramWithError208) {
  // The last entry's name made unrecognisable: the library still loads.
  std::string bytes = ReadAll(std::filesystem::path(DIST_DIR) / "Testo.ovr");
  std::string name = kOverlayEntryNames[kOverlayEntryCount - 1];
  std::string other = name;
  other[other.size() - 2] = '9';
  ASSERT_GE(Patch(bytes, name + '\0', other + '\0'), 1);
  WriteAll(Path("Testo.ovr"), bytes);
  ExpectError208();
}

TEST_F(OverlayTest, TheOverlayIsLoadedOnceAndStays) {
  FromRunFolder("Testo.ovr");
  StartCourse();
  ASSERT_TRUE(WaitFor("Tabrelli - Voltaria - Quarnel")) << Pane();
  // Loaded at the opening: without the file the main menu still comes.
  std::filesystem::remove(Path("Testo.ovr"));
  Keys("x");
  ASSERT_TRUE(WaitFor("Menu principale")) << Pane();
  Keys("0");
  ASSERT_TRUE(WaitFor("EXIT=0")) << Pane();
}

}  // namespace
