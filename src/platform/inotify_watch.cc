#include "platform/inotify_watch.h"

#ifdef __linux__

#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quorvel {
namespace {

// Why a quiet answer is exact.  The inotify descriptor is in signal-driven
// mode (O_ASYNC, owned by the watching thread).  The kernel's notification
// hook runs inside the system call that makes a change (an unlink, a
// rename, a write, a chmod, by whatever process); it queues the event and
// makes SIGIO pending on the watching thread before that call returns.  A
// pending signal is handled before the thread runs any more of its own
// code, whenever it has been in the kernel for any reason (the end of a
// system call, an interrupt, being scheduled back in), and a thread running
// on another processor is interrupted for it.  So a change that is
// complete before the program goes from one row to the next, in any way
// another process can know (it read the row's output, or the program sat
// in a write, as a full pipe holds it), has been counted by the handler
// before the next row asks: that row sees the change, as a status check
// there would.  A change that completes while the rows run is concurrent
// with them; a status check could see it at one row or the next, and so
// can this.
//
// The count is read before the events are: an event queued later signals
// again and is seen at the next question.  After any event that matters
// the watches are made afresh on what the names reach now, before the
// caller looks at the file, so the file it then reads is watched from
// before it was read.
//
// Changes that pass no notification hook are not seen: writes through a
// shared memory mapping, and mounts over the file or a folder on its way.
std::atomic<std::uint32_t> signalCount{0};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

void countSignal(int) { signalCount.fetch_add(1, std::memory_order_release); }

// Takes SIGIO, unless other code handles it already, and checks that it
// reaches the calling thread.
bool signalsArrive() {
  static const bool installed = [] {
    struct sigaction current;
    if (::sigaction(SIGIO, nullptr, &current) != 0) return false;
    if ((current.sa_flags & SA_SIGINFO) != 0 ||
        (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN)) {
      return false;
    }
    struct sigaction action = {};
    action.sa_handler = countSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted reads and writes go on as if nothing had happened.
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGIO, &action, nullptr) == 0;
  }();
  sigset_t blocked;
  return installed && ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked) == 0 &&
         sigismember(&blocked, SIGIO) == 0;
}

// File systems whose every change passes through this kernel's file
// layer, so its notification hooks see it.  Network and FUSE file systems,
// whose files other machines or a daemon change, are not among them.
bool changesAlwaysSeen(const std::string& path) {
  struct statfs fs;
  if (::statfs(path.c_str(), &fs) != 0) return false;
  switch (static_cast<std::uint32_t>(fs.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // XFS
    case 0x9123683E:  // Btrfs
    case 0x01021994:  // tmpfs
    case 0x858458F6:  // ramfs
    case 0xF2F52010:  // F2FS
    case 0x794C7630:  // overlay
    case 0x2FC12FC1:  // ZFS
    case 0xCA451A4E:  // bcachefs
    case 0x3153464A:  // JFS
    case 0x52654973:  // ReiserFS
    case 0x4D44:      // FAT
    case 0x2011BAB0:  // exFAT
    case 0x7366746E:  // NTFS (ntfs3)
    case 0x5346544E:  // NTFS
    case 0x482B:      // HFS+
    case 0x3434:      // NILFS
    case 0x73717368:  // SquashFS
    case 0xE0F5E1E2:  // EROFS
    case 0x9660:      // ISO 9660
    case 0x15013346:  // UDF
      return true;
    default:
      return false;
  }
}

// The folders a name passes through, then the name: "a/b" gives ".", "a",
// "a/b"; "/a/b" gives "/", "/a", "/a/b".  False for a name whose text alone
// does not say where it leads: empty, ending in "/", or with "..".
bool stepsOf(const std::string& path, std::vector<std::string>* steps) {
  if (path.empty() || path.back() == '/') return false;
  const bool absolute = path.front() == '/';
  std::string prefix = absolute ? "/" : "";
  steps->push_back(absolute ? "/" : ".");
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return false;
    if (!prefix.empty() && prefix.back() != '/') prefix.push_back('/');
    prefix += part;
    steps->push_back(prefix);
  }
  return steps->size() >= 2;
}

class InotifyWatch final : public FileWatch {
 public:
  explicit InotifyWatch(std::vector<std::string> steps)
      : steps_(std::move(steps)),
        thread_(::gettid()),
        seenSignals_(signalCount.load(std::memory_order_acquire)) {}
  ~InotifyWatch() override { closeDescriptor(); }

  // Watches what the names reach now; false when that cannot be done
  // exactly.
  bool arm();

  bool mayHaveChanged() override {
    if (broken_) return true;
    const std::uint32_t signals = signalCount.load(std::memory_order_acquire);
    if (signals == seenSignals_) return false;
    seenSignals_ = signals;
    if (!eventsMatter()) return false;
    // From now on the names may reach other files.  A watch that cannot
    // follow them says "may have changed" from now on.
    broken_ = !arm();
    if (broken_) closeDescriptor();
    return true;
  }

 private:
  // Events on the file, and on a folder itself, matter.  Events a folder
  // reports about its other entries do not: an entry on the way has a
  // watch of its own, which hears of its removal or replacement.
  static constexpr std::uint32_t kFolderEvents =
      IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;
  static constexpr std::uint32_t kFileEvents = IN_MODIFY | IN_ATTRIB |
                                               IN_CLOSE_WRITE | IN_MOVE_SELF |
                                               IN_DELETE_SELF | IN_DONT_FOLLOW;

  // Reads the events queued so far; true when one of them matters (or
  // when they cannot be read).
  bool eventsMatter();
  void closeDescriptor() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  std::vector<std::string> steps_;
  pid_t thread_;
  std::uint32_t seenSignals_;
  int fd_ = -1;
  int fileWatch_ = -1;
  bool broken_ = false;
};

bool InotifyWatch::arm() {
  // A fresh descriptor: what the old one still holds is about files the
  // names no longer reach.
  closeDescriptor();
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return false;
  f_owner_ex owner = {F_OWNER_TID, thread_};
  if (::fcntl(fd_, F_SETOWN_EX, &owner) != 0 ||
      ::fcntl(fd_, F_SETFL, O_NONBLOCK | O_ASYNC) != 0) {
    return false;
  }
  // From the top down: each name is looked up after the folder above it is
  // watched, so a change to that folder's entry after the lookup is heard.
  for (std::size_t i = 0; i + 1 < steps_.size(); ++i) {
    if (::inotify_add_watch(fd_, steps_[i].c_str(), kFolderEvents) < 0 ||
        !changesAlwaysSeen(steps_[i])) {
      return false;
    }
  }
  const std::string& file = steps_.back();
  fileWatch_ = ::inotify_add_watch(fd_, file.c_str(), kFileEvents);
  struct stat st;
  // A link would be watched as itself, not what it leads to.
  return fileWatch_ >= 0 && ::lstat(file.c_str(), &st) == 0 &&
         !S_ISLNK(st.st_mode) && changesAlwaysSeen(file);
}

bool InotifyWatch::eventsMatter() {
  constexpr std::size_t kLargestEvent = sizeof(inotify_event) + NAME_MAX + 1;
  alignas(inotify_event) char buffer[4096];
  bool matter = false;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return matter;
    if (n <= 0) return true;
    for (std::size_t at = 0;
         at + sizeof(inotify_event) <= static_cast<std::size_t>(n);) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      // Unnamed: about the watched file or folder itself, or the queue
      // overflowed.
      if (event.wd == fileWatch_ || event.len == 0) matter = true;
      at += sizeof event + event.len;
    }
    // A read takes every event that fits: with room left for the largest,
    // the queue is empty.
    if (static_cast<std::size_t>(n) + kLargestEvent <= sizeof buffer) {
      return matter;
    }
  }
}

}  // namespace

std::unique_ptr<FileWatch> makeInotifyWatch(const std::string& path) {
  std::vector<std::string> steps;
  if (!stepsOf(path, &steps) || !signalsArrive()) return nullptr;
  auto watch = std::make_unique<InotifyWatch>(std::move(steps));
  if (!watch->arm()) return nullptr;
  return watch;
}

}  // namespace quorvel

#else

namespace quorvel {

std::unique_ptr<FileWatch> makeInotifyWatch(const std::string&) {
  return nullptr;
}

}  // namespace quorvel

#endif
