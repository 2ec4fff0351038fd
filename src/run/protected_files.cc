/*
 * Records what a run must not overwrite and, given a target, names the first protected thing it
 * matches: inputs through sameFileAs, then the manufacturer table passed in, then pages, then maps
 * by device and inode. PageSet holds pages of one device in parallel inode and number vectors
 * probed linearly, and the rest in a map. check resolves a path first, so a name that reaches
 * nothing passes.
 */
#include "run/protected_files.h"

namespace quorvel {

void ProtectedFiles::addInput(const FileIdentity& identity, std::string what) {
  inputs_.push_back({identity, std::move(what)});
}

std::size_t ProtectedFiles::PageSet::slotOf(std::uint64_t inode) const {
  // Multiplies the inode and keeps its top bits, giving a slot in 0..size-1 once grow has set
  // shift_; before that shift_ is 64 and this must not run.
  return static_cast<std::size_t>((inode * 0x9E3779B97F4A7C15ull) >> shift_);
}

void ProtectedFiles::PageSet::grow() {
  std::vector<std::uint64_t> inodes = std::move(inodes_);
  std::vector<std::uint32_t> numbers = std::move(numbers_);
  // The table starts at 256 slots and doubles, so it is always a power of two and `& (size - 1)`
  // wraps the probe.
  const std::size_t size = inodes.empty() ? 256 : inodes.size() * 2;
  inodes_.assign(size, 0);
  numbers_.assign(size, 0);
  shift_ = 64;
  // Takes one off the shift per halving: 256 slots leave shift_ at 56, 512 at 55.
  for (std::size_t s = size; s > 1; s >>= 1) --shift_;
  for (std::size_t k = 0; k < inodes.size(); ++k) {
    // A number of 0 marks an empty slot; used_ stays as it was, since every live entry is put
    // back.
    if (numbers[k] == 0) continue;
    std::size_t i = slotOf(inodes[k]);
    while (numbers_[i] != 0) i = (i + 1) & (size - 1);
    inodes_[i] = inodes[k];
    numbers_[i] = numbers[k];
  }
}

void ProtectedFiles::PageSet::add(const FileIdentity& identity,
                                  std::int64_t pageNumber) {
  if (!device_) device_ = identity.device;
  // Numbers live as uint32 with 0 meaning empty, so only pages 1..0xFFFFFFFF on the first page's
  // device go in the table; any other goes to the map.
  if (identity.device != *device_ || pageNumber < 1 ||
      pageNumber > 0xFFFFFFFF) {
    // insert keeps an existing key, so there too a file keeps its first page number.
    others_.insert({keyOf(identity), pageNumber});
    return;
  }
  if (find(identity) != 0) return;  // the first page of a file counts
  // Grows before the table passes three quarters full, which also leaves an empty slot to end
  // every probe; the first add grows the empty table.
  if ((used_ + 1) * 4 > inodes_.size() * 3) grow();
  std::size_t i = slotOf(identity.inode);
  while (numbers_[i] != 0) i = (i + 1) & (inodes_.size() - 1);
  inodes_[i] = identity.inode;
  numbers_[i] = static_cast<std::uint32_t>(pageNumber);
  ++used_;
}

std::int64_t ProtectedFiles::PageSet::find(const FileIdentity& identity) const {
  // The empty check keeps slotOf from running with the shift of 64 that precedes the first grow.
  if (device_ && identity.device == *device_ && !inodes_.empty()) {
    for (std::size_t i = slotOf(identity.inode); numbers_[i] != 0;
         i = (i + 1) & (inodes_.size() - 1)) {
      if (inodes_[i] == identity.inode) return numbers_[i];
    }
  }
  auto other = others_.find(keyOf(identity));
  return other == others_.end() ? 0 : other->second;
}

void ProtectedFiles::addPage(const FileIdentity& identity,
                             std::int64_t pageNumber) {
  pages_.add(identity, pageNumber);
}

void ProtectedFiles::addMap(const FileIdentity& identity, std::string what) {
  maps_.insert({keyOf(identity), std::move(what)});
}

void ProtectedFiles::removeMap(const FileIdentity& identity) {
  maps_.erase(keyOf(identity));
}

std::optional<std::string> ProtectedFiles::refusal(
    const FileIdentity& target,
    const std::optional<FileIdentity>& table) const {
  for (const auto& [identity, what] : inputs_) {
    if (identity.sameFileAs(target)) return "refused: it is " + what;
  }
  if (table && table->sameFileAs(target)) {
    return "refused: it is the manufacturer table";
  }
  // PageSet::find returns 0 for no page, which stored page numbers never are.
  if (std::int64_t page = pages_.find(target); page != 0) {
    return "refused: it is page " + std::to_string(page) + " of this run";
  }
  auto map = maps_.find(keyOf(target));
  if (map != maps_.end()) {
    return "refused: it is " + map->second + " of this run";
  }
  return std::nullopt;
}

Status ProtectedFiles::check(FileSystem& files, const std::string& path,
                             ManufacturerTable& table) const {
  FileIdentity existing;
  // A path that cannot be resolved is not refused; it reaches no existing file.
  if (!files.identityOf(path, &existing).isOk()) return Status::ok();
  if (std::optional<std::string> why = refusal(existing, table.identity())) {
    return Status::error(path, *why);
  }
  return Status::ok();
}

}  // namespace quorvel
