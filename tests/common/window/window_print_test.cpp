// PrtSc in the window: the text screen to the printer through `lp`, else a
// PNG in the user's pictures folder.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "common/headless/headless_presenter.h"
#include "common/window/window_presenter.h"

namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and puts them back after it.
class ScopedEnv {
 public:
  ~ScopedEnv() {
    for (auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }
  void Set(const std::string& name, const std::string& value) {
    Save(name);
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  void Unset(const std::string& name) {
    Save(name);
    ::unsetenv(name.c_str());
  }

 private:
  void Save(const std::string& name) {
    const char* old = std::getenv(name.c_str());
    // The old value is copied into a string of its own, since a later setenv may invalidate what
    // getenv returned. A null pointer records that the variable was unset, which differs from set
    // but empty.
    saved_.emplace_back(name, old ? std::make_unique<std::string>(old) : nullptr);
  }
  std::vector<std::pair<std::string, std::unique_ptr<std::string>>> saved_;
};

// Each test gets a temporary tree with its own home and bin folders, and the environment points
// there, so PrintScreen and PicturesFolder work on files the test controls.
class PrintScreenTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/window-print-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    home_ = root_ / "home";
    bin_ = root_ / "bin";
    fs::create_directories(home_ / ".config");
    fs::create_directories(bin_);
    env_.Set("HOME", home_);
    env_.Unset("XDG_CONFIG_HOME");
    // bin_ comes first so that a fake lp is found before an installed one. The system folders stay
    // because the scripts call cat and sleep.
    env_.Set("PATH", bin_.string() + ":/usr/bin:/bin");
    video_ = std::make_unique<VideoMemory>();
    ResetTextMode(*video_);
    const char row[] = "\xC9\xCD\xBB Elettricit\x85 \x01";  // ╔═╗ Elettricità ☺
    // The codes go into row 2 from column 0 up to the terminating zero. The cast keeps codes above
    // 0x7F, such as 0xC9, from turning negative where char is signed.
    for (int i = 0; row[i]; ++i) video_->cells[2][i].ch = static_cast<std::uint8_t>(row[i]);
  }
  void TearDown() override { fs::remove_all(root_); }

  // A stand-in for lp that keeps what it is given and ends with `exit_code`.
  void FakeLp(int exit_code) {
    fs::path lp = bin_ / "lp";
    // The temporary stream closes at the end of the statement, so the script is complete before it
    // is made executable and run.
    std::ofstream(lp) << "#!/bin/sh\ncat > '" << (root_ / "printed").string() << "'\nexit "
                      << exit_code << "\n";
    fs::permissions(lp, fs::perms::owner_all);
  }
  void PicturesDir(const std::string& line) {
    std::ofstream(home_ / ".config" / "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Scrivania\"\n"
        << line << "\n";
  }
  // Looks only at the folder itself, not below it: a PNG in home_/Immagini does not show up in
  // Pngs(home_). The order of the result is unspecified.
  std::vector<fs::path> Pngs(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".png") found.push_back(e.path());
    return found;
  }

  fs::path root_, home_, bin_;
  ScopedEnv env_;
  std::unique_ptr<VideoMemory> video_;
};

TEST_F(PrintScreenTest, PicturesFolderFromUserDirs) {
  fs::create_directories(home_ / "Immagini");
  fs::create_directories(root_ / "altrove");
  struct Case {
    std::string line;
    fs::path folder;
  } cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Immagini\"", home_ / "Immagini"},
      {"  XDG_PICTURES_DIR=\"" + (root_ / "altrove").string() + "\"", root_ / "altrove"},
      {"XDG_PICTURES_DIR=\"$HOME/Mancante\"", home_},  // a folder that is not there
      {"XDG_PICTURES_DIR=\"Immagini\"", home_},        // not a valid entry
      {"#XDG_PICTURES_DIR=\"$HOME/Immagini\"", home_},
  };
  // Each pass overwrites user-dirs.dirs, so PicturesFolder has to read the file afresh on every
  // call.
  for (const Case& c : cases) {
    PicturesDir(c.line);
    EXPECT_EQ(PicturesFolder(), c.folder.string()) << c.line;
  }
  fs::remove(home_ / ".config" / "user-dirs.dirs");
  EXPECT_EQ(PicturesFolder(), home_.string());
  // XDG_CONFIG_HOME moves the file.
  fs::create_directories(root_ / "conf");
  std::ofstream(root_ / "conf" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Immagini\"\n";
  env_.Set("XDG_CONFIG_HOME", (root_ / "conf").string());
  EXPECT_EQ(PicturesFolder(), (home_ / "Immagini").string());
}

TEST_F(PrintScreenTest, TextScreenGoesToLpAsUtf8) {
  FakeLp(0);
  EXPECT_EQ(PrintScreen(*video_), "schermo inviato alla stampante");
  std::ifstream in(root_ / "printed");
  std::stringstream printed;
  printed << in.rdbuf();
  // Rows 0 and 1 are blank and give the two leading newlines. After row 2 come 22 more, which
  // reach the empty last row of 25, and PrintScreen adds the final one. Trailing blanks in a row
  // are dropped.
  EXPECT_EQ(printed.str(), "\n\n╔═╗ Elettricità ☺" + std::string(22, '\n') + "\n");
  EXPECT_EQ(printed.str(), ScreenText(*video_) + "\n");
  EXPECT_TRUE(Pngs(home_).empty());
}

// An lp that does not end within the time limit is stopped, with what it
// started, and the screen is saved instead.
TEST_F(PrintScreenTest, AnLpThatHangsIsStoppedAtTheLimit) {
  fs::path lp = bin_ / "lp";
  // The script reads all its input first, then starts a background sleep, records its pid and
  // waits. Stopping the shell alone would leave that sleep running, which is what the test looks
  // for.
  std::ofstream(lp) << "#!/bin/sh\ncat > /dev/null\nsleep 60 &\necho $! > '"
                    << (root_ / "sleep.pid").string() << "'\nwait\n";
  fs::permissions(lp, fs::perms::owner_all);
  std::string note = PrintScreen(*video_, 300);
  ASSERT_EQ(Pngs(home_).size(), 1u) << note;
  EXPECT_EQ(note, "schermo salvato in " + Pngs(home_)[0].string());
  std::ifstream pid_file(root_ / "sleep.pid");
  pid_t pid = 0;
  ASSERT_TRUE(pid_file >> pid);
  bool gone = false;
  // Waits at most 200 times 50 ms, about 10 seconds. That is far less than the 60 the sleep lasts,
  // so a sleep that ended by itself cannot pass for a stopped one.
  for (int i = 0; i < 200 && !gone; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // A missing stat file means the process is gone. State Z, which follows the closing
    // parenthesis of the command name as in "(sleep) Z", means it has ended but has not been
    // reaped yet.
    gone = !std::getline(stat, line) || line.find(") Z") != std::string::npos;
    if (!gone) ::usleep(50000);
  }
  EXPECT_TRUE(gone) << "what lp started is still running";
}

TEST_F(PrintScreenTest, WithoutAWorkingLpTheScreenIsSavedAsPng) {
  fs::create_directories(home_ / "Immagini");
  PicturesDir("XDG_PICTURES_DIR=\"$HOME/Immagini\"");
  // The case without a script must come first, because the one FakeLp writes stays in bin_.
  for (int lp : {-1, 1}) {  // no lp at all; an lp that fails (no printer)
    SCOPED_TRACE(lp);
    if (lp >= 0) FakeLp(lp);
    std::string note = PrintScreen(*video_);
    std::vector<fs::path> pngs = Pngs(home_ / "Immagini");
    ASSERT_EQ(pngs.size(), 1u) << note;
    EXPECT_EQ(note, "schermo salvato in " + pngs[0].string());
    EXPECT_EQ(pngs[0].filename().string().rfind("schermata-", 0), 0u);

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, pngs[0].c_str()));
    // The format is set between the two read calls because PNG_IMAGE_SIZE depends on it: RGB takes
    // 3 bytes per pixel. The row stride of 0 below means rows without padding.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    int w = 0, h = 0;
    EXPECT_EQ(rgb, RenderScreen(*video_, w, h));
    // Leaves the folder empty for the next pass, which again expects exactly one PNG.
    fs::remove(pngs[0]);
  }
}

TEST_F(PrintScreenTest, SavedScreensNeverOverwriteEachOther) {
  std::string first = PrintScreen(*video_);
  std::string second = PrintScreen(*video_);
  // The notes carry the file's path, so they differ only if the second call picked a new name. The
  // count then shows that the first file is still there.
  EXPECT_NE(first, second);
  EXPECT_EQ(Pngs(home_).size(), 2u);
}

TEST_F(PrintScreenTest, GraphicsScreenIsSavedEvenWithLp) {
  FakeLp(0);
  video_->mode = VideoMode::kGraphics640;
  video_->framebuffer[10][10] = 4;
  std::string note = PrintScreen(*video_);
  // The fake script creates this file as soon as it runs, even with no input, so its absence shows
  // that lp was not started.
  EXPECT_FALSE(fs::exists(root_ / "printed"));
  ASSERT_EQ(Pngs(home_).size(), 1u);
  EXPECT_EQ(note, "schermo salvato in " + Pngs(home_)[0].string());
}

TEST_F(PrintScreenTest, AFolderThatCannotBeWrittenIsReported) {
  // Without write permission the folder can still be entered and listed, but no file can be
  // created in it.
  fs::permissions(home_, fs::perms::owner_read | fs::perms::owner_exec);
  if (::access(home_.c_str(), W_OK) == 0) {  // root writes anywhere: use a missing folder
    fs::permissions(home_, fs::perms::owner_all);
    env_.Set("HOME", (root_ / "missing").string());
  }
  std::string note = PrintScreen(*video_);
  // Write permission has to come back before TearDown, which must delete what home_ contains.
  fs::permissions(home_, fs::perms::owner_all);
  EXPECT_EQ(note.rfind("schermo non salvato (", 0), 0u) << note;
}

}  // namespace
