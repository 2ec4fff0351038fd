// Windows: the console is cleared through the console API when standard
// output is a console; text goes out with CR LF line ends, as the C
// runtime's text mode would store it.  The final key is the console's own
// single-key read, which does not echo.
#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/console.h"

namespace quorvel {
namespace {

HANDLE output() { return GetStdHandle(STD_OUTPUT_HANDLE); }
HANDLE input() { return GetStdHandle(STD_INPUT_HANDLE); }

ConsoleKind kindOf(HANDLE handle) {
  DWORD mode;
  if (GetConsoleMode(handle, &mode) != 0) return ConsoleKind::kTerminal;
  // Somebody may be reading a console or a pipe as it is written.
  DWORD type = GetFileType(handle);
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE
             ? ConsoleKind::kWatched
             : ConsoleKind::kFile;
}

void writeWithCrLf(int fd, std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  const char* at = out.data();
  std::size_t left = out.size();
  while (left > 0) {
    int n = ::_write(fd, at, static_cast<unsigned int>(left));
    if (n <= 0) return;
    at += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace

SystemConsole::SystemConsole() : Console(kindOf(output())) {
  // Line ends are the program's own business, as in the page files.
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  ::_setmode(::_fileno(stdin), _O_BINARY);
}

void SystemConsole::emit(std::string_view text) {
  writeWithCrLf(::_fileno(stdout), text);
}

void SystemConsole::emitError(std::string_view text) {
  writeWithCrLf(::_fileno(stderr), text);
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

bool SystemConsole::inputIsTerminal() {
  DWORD mode;
  return GetConsoleMode(input(), &mode) != 0;
}

void SystemConsole::readKey() {
  // What was typed before the question is no answer to it, and the rest of
  // what came with the key must not reach the shell.
  FlushConsoleInputBuffer(input());
  const int key = ::_getch();
  // A function or arrow key arrives as a prefix and a second code.
  if (key == 0 || key == 0xE0) ::_getch();
  FlushConsoleInputBuffer(input());
}

}  // namespace quorvel
