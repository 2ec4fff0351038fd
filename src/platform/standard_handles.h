// The process's standard input, output and error, made safe to rely on
// before anything else is opened.  A process started with one of them
// closed (as a service manager may start it) would otherwise hand that
// descriptor to the first file it opens, and the console's text would land
// inside that file.
#pragma once

namespace quorvel {

// Opens the null device on each of standard input, output and error that
// is closed, so the first file opened gets a descriptor of its own.  Call
// it first thing in main, before any file is opened.  Does nothing for a
// handle that is open; a handle the null device cannot be opened on stays
// closed.
void openClosedStandardHandles();

}  // namespace quorvel
