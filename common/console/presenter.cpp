/*
 * Provides the default wait for keys or a descriptor, for presenters without their own.
 */
#include "common/console/presenter.h"

#include <poll.h>

void Presenter::WaitKeysOr(int fd, KeyQueue& keys) {
  constexpr int kSlice_ms = 20;
  const std::size_t before = keys.size();
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    WaitKeys(0, keys);
    if (keys.size() > before) return;
    // Errors and hang-ups end the wait too, not only readable data.
    if (::poll(&p, 1, kSlice_ms) != 0) return;
  }
}
