// The file behind the video memory. The browser has one process and no
// memory files; the video memory lives in a file of the module's own
// in-memory file system instead, mapped the same way.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int memfd_create(const char* name, unsigned flags) {
  (void)name;
  (void)flags;
  const char* path = "/tmp/video-memory";
  int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::unlink(path);
  return fd;
}
