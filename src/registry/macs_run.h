// One run of quorvel-macs: reads a registry of MAC address blocks on the
// file system it is given, and writes the manufacturer table that the
// converter reads, replacing an existing table only once the new one is
// complete.  What it prints goes to the two texts it is given, so main
// only wires it to the process.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace quorvel {

struct MacsOutput {
  std::string out;     // standard output: the usage, a report, or the table
  std::string errors;  // standard error
};

// Runs quorvel-macs with the arguments after the program name; returns the
// exit status.
int runMacs(const std::vector<std::string>& args, FileSystem& files,
            MacsOutput& output);

}  // namespace quorvel
