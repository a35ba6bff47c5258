// The window's key table, typed text, typematic repeat, and the timing and
// placement rules of its picture: everything that needs no display.
#include <gtest/gtest.h>

#include <vector>

#include "common/window/pc_keys.h"
#include "common/window/window_presenter.h"

namespace {

std::vector<std::uint8_t> Codes(const KeyQueue& keys) {
  return {keys.begin(), keys.end()};
}

SDL_Keysym Key(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
  SDL_Keysym key{};
  key.sym = sym;
  key.scancode = scancode;
  key.mod = mod;
  return key;
}

TEST(WindowKeys, KeysThatTypeNoCharacterBecomePcCodes) {
  struct Case {
    SDL_Keysym key;
    std::vector<std::uint8_t> codes;
  } cases[] = {
      {Key(SDLK_UP, SDL_SCANCODE_UP), {0, 72}},
      {Key(SDLK_LEFT, SDL_SCANCODE_LEFT), {0, 75}},
      {Key(SDLK_RIGHT, SDL_SCANCODE_RIGHT), {0, 77}},
      {Key(SDLK_DOWN, SDL_SCANCODE_DOWN), {0, 80}},
      {Key(SDLK_PAGEUP, SDL_SCANCODE_PAGEUP), {0, 73}},
      {Key(SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN), {0, 81}},
      {Key(SDLK_HOME, SDL_SCANCODE_HOME), {0, 71}},
      {Key(SDLK_END, SDL_SCANCODE_END), {0, 79}},
      {Key(SDLK_INSERT, SDL_SCANCODE_INSERT), {0, 82}},
      {Key(SDLK_DELETE, SDL_SCANCODE_DELETE), {0, 83}},
      {Key(SDLK_F1, SDL_SCANCODE_F1), {0, 59}},
      {Key(SDLK_F5, SDL_SCANCODE_F5), {0, 63}},
      {Key(SDLK_F10, SDL_SCANCODE_F10), {0, 68}},
      {Key(SDLK_RETURN, SDL_SCANCODE_RETURN), {13}},
      {Key(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM), {13}},
      {Key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE), {8}},
      {Key(SDLK_TAB, SDL_SCANCODE_TAB), {9}},
      {Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), {27}},
      {Key(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL), {3}},
      {Key(SDLK_a, SDL_SCANCODE_Q, KMOD_RCTRL), {1}},  // by the layout's letter
      {Key(SDLK_z, SDL_SCANCODE_Z, KMOD_LCTRL | KMOD_SHIFT), {26}},
      // The keypad without Num Lock moves; with it, its digits are typed.
      {Key(SDLK_KP_8, SDL_SCANCODE_KP_8), {0, 72}},
      {Key(SDLK_KP_3, SDL_SCANCODE_KP_3), {0, 81}},
      {Key(SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD), {0, 83}},
      {Key(SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM), {}},
      // Typed by text input, or no PC code.
      {Key(SDLK_a, SDL_SCANCODE_A), {}},
      {Key(SDLK_a, SDL_SCANCODE_A, KMOD_SHIFT), {}},
      {Key(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_RALT), {}},
      {Key(SDLK_SPACE, SDL_SCANCODE_SPACE), {}},
      {Key(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT), {}},
      {Key(SDLK_F11, SDL_SCANCODE_F11), {}},
  };
  for (const Case& c : cases) {
    KeyQueue keys;
    bool has = AppendPcKeyCodes(c.key, keys);
    EXPECT_EQ(Codes(keys), c.codes) << SDL_GetKeyName(c.key.sym) << " mod " << c.key.mod;
    EXPECT_EQ(has, !c.codes.empty()) << SDL_GetKeyName(c.key.sym);
  }
}

TEST(WindowKeys, TypedTextBecomesCp437) {
  struct Case {
    const char* utf8;
    std::vector<std::uint8_t> codes;
  } cases[] = {
      {"aZ 1.", {'a', 'Z', ' ', '1', '.'}},
      {"àèéìòù", {0x85, 0x8A, 0x82, 0x8D, 0x95, 0x97}},
      {"Ωµ°", {0xEA, 0xE6, 0xF8}},
      {"a€b", {'a', 'b'}},  // a character CP437 lacks is dropped
      {"\x01\x7F"
       "c",
       {'c'}},           // so are control characters
      {"x\xC3", {'x'}},  // and a broken UTF-8 sequence
  };
  for (const Case& c : cases) {
    KeyQueue keys;
    AppendTypedText(c.utf8, keys);
    EXPECT_EQ(Codes(keys), c.codes) << c.utf8;
  }
}

TEST(WindowKeys, TypematicRepeatsTheLastKeyAtThePcRate) {
  Typematic t;
  KeyQueue down{0, 80};
  TypematicPress(t, SDL_SCANCODE_DOWN, down, 1000);
  KeyQueue keys;
  TypematicDue(t, 1000 + kTypematicDelayMs - 1, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(TypematicNextMs(t), 1000 + kTypematicDelayMs);
  TypematicDue(t, 1000 + kTypematicDelayMs, keys);
  EXPECT_EQ(Codes(keys), (std::vector<std::uint8_t>{0, 80}));
  // A second later: one repeat per period in between, each whole.
  keys.clear();
  TypematicDue(t, 1000 + kTypematicDelayMs + 10 * kTypematicPeriodMs, keys);
  EXPECT_EQ(keys.size(), 20u);
  EXPECT_EQ(KeystrokesWaiting(keys), 10);

  // Another key pressed takes over; releasing the first one changes nothing.
  KeyQueue none;
  TypematicPress(t, SDL_SCANCODE_A, none, 5000);
  keys.clear();
  TypematicDue(t, 6000, keys);
  EXPECT_TRUE(keys.empty()) << "a key whose text has not come repeats nothing";
  EXPECT_EQ(TypematicNextMs(t), 0u);
  TypematicText(t, KeyQueue{'a'});
  TypematicText(t, KeyQueue{'b'});  // later text belongs to no key held
  TypematicRelease(t, SDL_SCANCODE_DOWN);
  TypematicDue(t, 6000, keys);
  EXPECT_EQ(Codes(keys), std::vector<std::uint8_t>(6, 'a'));  // 5500, 5592, ... 5960

  TypematicRelease(t, SDL_SCANCODE_A);
  keys.clear();
  TypematicDue(t, 9000, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(TypematicNextMs(t), 0u);

  TypematicPress(t, SDL_SCANCODE_B, KeyQueue{'b'}, 10000);
  TypematicForget(t);  // the window lost the focus
  TypematicDue(t, 20000, keys);
  EXPECT_TRUE(keys.empty());
}

TEST(WindowKeys, TypematicStopsWhileTheKeyBufferIsFull) {
  Typematic t;
  TypematicPress(t, SDL_SCANCODE_UP, KeyQueue{0, 72}, 0);
  KeyQueue keys;
  for (int i = 0; i < kKeyBufferKeys - 1; ++i) keys.insert(keys.end(), {0, 80});
  TypematicDue(t, kTypematicDelayMs + 5 * kTypematicPeriodMs, keys);
  EXPECT_EQ(KeystrokesWaiting(keys), kKeyBufferKeys);
  EXPECT_EQ(keys.back(), 72);
  // Once read, repeats come again, from the current time on.
  keys.clear();
  TypematicDue(t, kTypematicDelayMs + 6 * kTypematicPeriodMs, keys);
  EXPECT_EQ(KeystrokesWaiting(keys), 1);
}

TEST(WindowTiming, CursorAndBlinkFollowTheVgaFrameRate) {
  // 70 frames a second: the cursor turns every 8 frames, the blink every 16.
  EXPECT_TRUE(CursorPhaseOn(0));
  EXPECT_TRUE(CursorPhaseOn(114));
  EXPECT_FALSE(CursorPhaseOn(115));
  EXPECT_TRUE(BlinkPhaseVisible(228));
  EXPECT_FALSE(BlinkPhaseVisible(229));
  EXPECT_TRUE(BlinkPhaseVisible(458));
  EXPECT_EQ(NextCursorPhaseMs(0), 115u);
  EXPECT_EQ(NextBlinkPhaseMs(0), 229u);

  // Over a minute the turns keep the rate, and each comes where the phase
  // changes.
  int cursor_turns = 0, blink_turns = 0;
  for (std::uint64_t ms = 0; (ms = NextCursorPhaseMs(ms)) <= 60000; ++cursor_turns) {
    ASSERT_NE(CursorPhaseOn(ms), CursorPhaseOn(ms - 1)) << ms;
  }
  for (std::uint64_t ms = 0; (ms = NextBlinkPhaseMs(ms)) <= 60000; ++blink_turns) {
    ASSERT_NE(BlinkPhaseVisible(ms), BlinkPhaseVisible(ms - 1)) << ms;
  }
  EXPECT_EQ(cursor_turns, 60 * 70 / 8);
  EXPECT_EQ(blink_turns, 60 * 70 / 16);
}

TEST(WindowPlacement, WholeEnlargementWhereOneFitsElseTheLargestPicture) {
  struct Case {
    int out_w, out_h;
    int scale, x, y, width, height;
  } cases[] = {
      {640, 480, 1, 0, 0, 640, 480},       {1280, 960, 2, 0, 0, 1280, 960},
      {1920, 1080, 2, 320, 60, 1280, 960}, {3840, 2160, 4, 640, 120, 2560, 1920},
      {1000, 900, 0, 0, 75, 1000, 750},    {1350, 720, 0, 195, 0, 960, 720},
      {1279, 959, 0, 0, 0, 1278, 959},     {600, 400, 0, 33, 0, 533, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.out_w) + "x" + std::to_string(c.out_h));
    Placement p = PlacePicture(c.out_w, c.out_h, 640, 480);
    EXPECT_EQ(p.scale, c.scale);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
  }
}

TEST(WindowPlacement, FirstSizeIsTheLargestPictureTheWorkAreaHolds) {
  // Work areas of common desktops (the panels taken off).
  struct Case {
    int usable_w, usable_h, width, height;
  } cases[] = {
      {1366, 740, 922, 692},    {1280, 996, 1264, 948}, {1920, 1050, 1280, 960},
      {2560, 1400, 1280, 960},  {1024, 740, 922, 692},  {800, 570, 696, 522},
      {3840, 2100, 2560, 1920},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.usable_w) + "x" + std::to_string(c.usable_h));
    WindowSize size = FirstWindowSize(c.usable_w, c.usable_h);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
  }
}

TEST(WindowPlacement, EveryWindowPixelIsOnePicturePixelAndEachGetsItsShare) {
  // Whole multiples repeat every pixel alike; 400 lines into 960 (x 2.4)
  // and 640 columns into 922 (x 1.44) repeat each line 2 or 3 times (each
  // column 1 or 2), in order, and `begin` finds the first window pixel of
  // each picture pixel.
  struct Case {
    int source, shown, fewest, most;
  };
  const Case cases[] = {{640, 1280, 2, 2}, {400, 960, 2, 3}, {640, 922, 1, 2},
                        {480, 480, 1, 1},  {400, 480, 1, 2}, {640, 600, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.source) + " into " + std::to_string(c.shown));
    AxisMap map = MakeAxisMap(c.source, c.shown);
    ASSERT_EQ(map.first.size(), static_cast<std::size_t>(c.shown));
    ASSERT_EQ(map.begin.size(), static_cast<std::size_t>(c.source) + 1);
    std::vector<int> count(c.source, 0);
    for (int i = 0; i < c.shown; ++i) {
      ASSERT_GE(map.first[i], 0);
      ASSERT_LT(map.first[i], c.source);
      if (i > 0) {
        ASSERT_GE(map.first[i], map.first[i - 1]);
      }
      ++count[map.first[i]];
    }
    for (int s = 0; s < c.source; ++s) {
      EXPECT_GE(count[s], c.fewest) << s;
      EXPECT_LE(count[s], c.most) << s;
      // The first shown pixel of s or of a later one.
      int want = c.shown;
      for (int i = c.shown - 1; i >= 0; --i) {
        if (map.first[i] >= s) want = i;
      }
      EXPECT_EQ(map.begin[s], want) << s;
    }
    EXPECT_EQ(map.begin[c.source], c.shown);
  }
}

}  // namespace
