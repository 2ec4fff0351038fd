// POSIX: descriptors 0, 1 and 2.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/standard_handles.h"

namespace quorvel {

void openClosedStandardHandles() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is taken, and the lower standard ones are
    // open by now, so this is normally `fd` itself.
    int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened < 0) continue;
    if (opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

}  // namespace quorvel
