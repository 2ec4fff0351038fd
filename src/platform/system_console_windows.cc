// Windows: the console is cleared through the console API when standard
// output is a console; text goes out with CR LF line ends, as the C
// runtime's text mode would store it.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/console.h"
#include "platform/file_system.h"

namespace quorvel {
namespace {

HANDLE output() { return GetStdHandle(STD_OUTPUT_HANDLE); }

bool isConsole(HANDLE handle) {
  DWORD mode;
  return GetConsoleMode(handle, &mode) != 0;
}

// Somebody may be reading a console or a pipe as it is written.
bool isWatched(HANDLE handle) {
  DWORD type = GetFileType(handle);
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

}  // namespace

SystemConsole::SystemConsole()
    : Console(isConsole(output()), isWatched(output())) {
  // Line ends are the program's own business, as in the page files.
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stdin), _O_BINARY);
}

void SystemConsole::emit(std::string_view text) {
  writeText(::_fileno(stdout), text.data(), text.size());
}

void SystemConsole::clearWindow() {
  flush();
  HANDLE handle = output();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(handle, &info)) return;
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * info.dwSize.Y;
  const COORD home = {0, 0};
  DWORD written;
  FillConsoleOutputCharacterA(handle, ' ', cells, home, &written);
  FillConsoleOutputAttribute(handle, info.wAttributes, cells, home, &written);
  SetConsoleCursorPosition(handle, home);
}

bool SystemConsole::readInput() {
  char c;
  return ::_read(::_fileno(stdin), &c, 1) == 1;
}

}  // namespace quorvel
