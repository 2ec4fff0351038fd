#include "program_runner.h"

#include <fcntl.h>
#ifdef __linux__
#include <linux/capability.h>
#include <sys/prctl.h>
#endif
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace quorvel::testing {
namespace {

ProgramResult run(const std::string& program, const std::string& workingDir,
                  std::string_view input,
                  const std::function<void(const std::string&)>& onOutput,
                  const std::vector<std::string>& args, int outputPipeSize,
                  const ProgramSetup& setup) {
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ProgramResult result;
  // A program that ends before it read all its input must not end us.
  ::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return result;
  if (outputPipeSize > 0) ::fcntl(out[1], F_SETPIPE_SZ, outputPipeSize);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    for (int fd : setup.closed) ::close(fd);
    // A pending alarm survives the exec.
    if (setup.timeLimit > 0) ::alarm(setup.timeLimit);
    if (::chdir(workingDir.c_str()) != 0) ::_exit(126);
    if (setup.fileSizeLimit > 0) {
      const rlimit limit = {setup.fileSizeLimit, setup.fileSizeLimit};
      // As a shell starts it: whatever this process ignores, the signal
      // of the limit ends the program unless it says otherwise.
      ::signal(SIGXFSZ, SIG_DFL);
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
#ifdef __linux__
    // Dropped from the bounding set, the two are not granted at exec.
    if (setup.fileRightsBindRoot && ::geteuid() == 0 &&
        (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE) != 0 ||
         ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH) != 0)) {
      ::_exit(kNoRightsDrop);
    }
#endif
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);

  // Feed standard input and drain both outputs together, so that neither
  // side can block the other.
  std::size_t fed = 0;
  int inFd = in[1];
  if (input.empty()) {
    ::close(inFd);
    inFd = -1;
  } else {
    ::fcntl(inFd, F_SETFL, O_NONBLOCK);
  }
  int outFd = out[0], errFd = err[0];
  char buffer[65536];
  int status = 0;
  bool exited = false;
  // Until the program has exited and its output is drained.  The output
  // may stay open after the program ends (a helper process it started,
  // such as Wine's, can inherit it), so its end is not waited for.
  while (outFd >= 0 || errFd >= 0) {
    if (!exited && ::waitpid(pid, &status, WNOHANG) == pid) exited = true;
    pollfd fds[3] = {
        {outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
    int ready = ::poll(fds, 3, exited ? 0 : 20);
    if (ready < 0) break;
    if (ready == 0) {
      if (exited) break;
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].revents == 0) continue;
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? result.output : result.errors).append(buffer, n);
        if (i == 0 && onOutput) onOutput(result.output);
      } else {
        ::close(fds[i].fd);
        (i == 0 ? outFd : errFd) = -1;
      }
    }
    if (inFd >= 0 && fds[2].revents != 0) {
      ssize_t n = ::write(inFd, input.data() + fed, input.size() - fed);
      if (n > 0) fed += static_cast<std::size_t>(n);
      if (n < 0 || fed == input.size()) {
        ::close(inFd);
        inFd = -1;
      }
    }
  }
  for (int fd : {inFd, outFd, errFd}) {
    if (fd >= 0) ::close(fd);
  }
  if (!exited) ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

}  // namespace

ProgramResult runProgram(
    const std::string& program, const std::string& workingDir,
    std::string_view input,
    const std::function<void(const std::string&)>& onOutput,
    const std::vector<std::string>& args, int outputPipeSize,
    bool fileRightsBindRoot) {
  ProgramSetup setup;
  setup.fileRightsBindRoot = fileRightsBindRoot;
  return run(program, workingDir, input, onOutput, args, outputPipeSize, setup);
}

ProgramResult runProgramWith(const std::string& program,
                             const std::string& workingDir,
                             const ProgramSetup& setup,
                             const std::vector<std::string>& args) {
  return run(program, workingDir, "", setup.onOutput, args,
             setup.outputPipeSize, setup);
}

}  // namespace quorvel::testing
