// Windows: the standard handles of the process and the C runtime's
// descriptors 0, 1 and 2 on top of them, which the console writes through.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/standard_handles.h"

namespace quorvel {
namespace {

bool isValid(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

}  // namespace

void openClosedStandardHandles() {
  static const DWORD kWhich[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE,
                                 STD_ERROR_HANDLE};
  for (int fd = 0; fd <= 2; ++fd) {
    const bool handleOpen = isValid(GetStdHandle(kWhich[fd]));
    const bool descriptorOpen =
        isValid(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)));
    if (handleOpen && descriptorOpen) continue;
    int opened = ::_open("NUL", (fd == 0 ? _O_RDONLY : _O_WRONLY) | _O_BINARY);
    if (opened < 0) continue;
    if (opened != fd) {
      ::_dup2(opened, fd);
      ::_close(opened);
    }
    HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (!handleOpen && isValid(handle)) SetStdHandle(kWhich[fd], handle);
  }
}

}  // namespace quorvel
