// The course program in a real terminal: tmux runs it from a folder of its
// own (a copy of the run folder's files the test asks for), the test types
// keys and reads the pane.
#pragma once

#include <filesystem>
#include <string>

#include "tests/tmux_session.h"

class TmuxCourse : public TmuxSession {
 protected:
  // Copies a file of the run folder into the test's folder.
  void FromRunFolder(const std::string& name) {
    std::filesystem::path from = std::filesystem::path(DIST_DIR) / name;
    ASSERT_TRUE(std::filesystem::exists(from)) << from << " is not built";
    std::filesystem::copy_file(from, dir_ / name);
  }
  // Starts the course in the folder with no graphical display to choose;
  // the pane shows its exit code when it ends.
  void StartCourse() {
    Start("env -u DISPLAY -u WAYLAND_DISPLAY ./course; echo EXIT=\\$?; sleep 60");
  }
};
