// The presenter: the one seam between the programs and the real screen and
// keyboard. There are three: a window (SDL2), a terminal, and a headless one
// for tests. Nothing above this interface knows which one runs.
//
// The console layer calls Present() whenever the program waits (a key read,
// a line read, a delay, a key poll), and WaitKeys() to let keys arrive.
// Keys are delivered as PC key codes: one byte per character (code page
// 437), or 0 followed by the scan code for an extended key.
#pragma once

#include <cstdint>
#include <deque>

#include "common/console/video_memory.h"

using KeyQueue = std::deque<std::uint8_t>;

// What a program says on standard error, before it ends with exit code 1,
// when it finds neither a display nor a terminal to show its screen.
constexpr char kNoScreenMessage[] = "Nessun terminale o schermo disponibile.";

class Presenter {
 public:
  virtual ~Presenter() = default;

  // Brings what the user sees up to date with `video`. Cheap when nothing
  // changed since the last call.
  virtual void Present(const VideoMemory& video) = 0;

  // Waits until at least one key has arrived or `timeout_ms` have passed
  // (0: only look; negative: no limit), and appends the codes of the keys
  // that arrived to `keys`. A presenter whose input has ended for good (a
  // closed terminal, the end of a test's key script) deals with it here:
  // it ends the program, and never returns empty-handed from a wait without
  // limit.
  virtual void WaitKeys(int timeout_ms, KeyQueue& keys) = 0;

  // Waits as WaitKeys(-1, keys) does, but returns as well when `fd` can be
  // read: a parent waiting for its child, where `fd` tells of the child's
  // end and of changes to the screen. A presenter that can wait on a
  // descriptor beside its own input costs nothing while nothing happens;
  // this default looks at both in turns, every 20 milliseconds.
  virtual void WaitKeysOr(int fd, KeyQueue& keys);

  // Lets `delay_ms` milliseconds pass, keeping the screen alive; keys that
  // arrive meanwhile are appended to `keys`.
  virtual void Delay(int delay_ms, KeyQueue& keys) = 0;

  // Takes the screen and keyboard again after another program may have
  // changed their settings or drawn on them (a child program that used the
  // same terminal): the settings are put back and the next Present() draws
  // everything anew.
  virtual void Retake() {}

  // Gives the screen and keyboard back to the user. Called once, at the end
  // of the program or before a run-time error message; nothing is called
  // after it.
  virtual void Close() = 0;
};
