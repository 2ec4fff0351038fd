// quorvel-macs: writes the manufacturer table macs.dat from the IEEE MA-L
// registry (oui.txt or oui.csv) or from Wireshark's manuf file.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "registry/macs_run.h"

int main(int argc, char** argv) {
#ifdef SIGXFSZ
  // A limit on the size of files (ulimit -f) fails the write instead of
  // ending the program, so the half-written table is removed and the old
  // one stays.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  quorvel::SystemFileSystem files;
  quorvel::MacsOutput output;
  int status = quorvel::runMacs(args, files, output);
  std::fwrite(output.out.data(), 1, output.out.size(), stdout);
  std::fflush(stdout);
  std::fwrite(output.errors.data(), 1, output.errors.size(), stderr);
  if (std::ferror(stdout) && status == 0) return 1;
  return status;
}
