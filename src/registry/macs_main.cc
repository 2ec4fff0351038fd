// quorvel-macs: writes the manufacturer table macs.dat from the IEEE MA-L
// registry (oui.txt or oui.csv) or from Wireshark's manuf file.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "registry/macs_run.h"

int main(int argc, char** argv) {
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
