// The program's one hash table: entries by a 64-bit key (a network's MAC,
// a maker's prefix) in the order they were added, for the places that hold
// one entry a network or a maker (grouping WiGLE's observations, one row
// per network across files, the manufacturer table).  Entries sit in
// blocks that never move, found through open addressing over 4-byte
// slots, so memory grows by the entry and at most 16 bytes of index an
// entry: 1,000,000 networks of 100-byte entries take 124 MB, where a
// node-based library map would add about 40 bytes a node and an
// allocation each.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quorvel {

template <typename T>
class NetworkTable {
 public:
  // The most bytes of index an entry takes: the slots grow when half
  // full, so right after growing there are four a network.
  static constexpr std::size_t kIndexBytesPerEntry = 4 * sizeof(std::uint32_t);
  static constexpr std::size_t kBytesPerEntry =
      sizeof(std::uint64_t) + sizeof(T) + kIndexBytesPerEntry;

  std::size_t size() const { return count_; }
  T& operator[](std::size_t i) { return entry(i).value; }
  const T& operator[](std::size_t i) const { return entry(i).value; }
  // The MAC an entry was found by (0 for one added by append()).
  std::uint64_t macOf(std::size_t i) const { return entry(i).mac; }

  // The entry of `mac`; a new one (T's default) when there is none yet.
  T& find(std::uint64_t mac, bool* isNew) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = mixed(mac) & mask;; at = (at + 1) & mask) {
      if (slots_[at] == 0) {
        slots_[at] = static_cast<std::uint32_t>(count_ + 1);
        *isNew = true;
        Entry& added = add();
        added.mac = mac;
        return added.value;
      }
      Entry& known = entry(slots_[at] - 1);
      if (known.mac == mac) {
        *isNew = false;
        return known.value;
      }
    }
  }

  // The entry of `mac`, or null when there is none; adds nothing.
  const T* lookup(std::uint64_t mac) const {
    if (slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = mixed(mac) & mask; slots_[at] != 0;
         at = (at + 1) & mask) {
      const Entry& known = entry(slots_[at] - 1);
      if (known.mac == mac) return &known.value;
    }
    return nullptr;
  }

  // A new entry that no MAC finds.
  T& append() { return add().value; }

  // No entries, and the memory they took given back.
  void clear() {
    blocks_.clear();
    slots_.clear();
    count_ = 0;
  }

 private:
  struct Entry {
    std::uint64_t mac = 0;
    T value{};
  };
  static constexpr std::size_t kBlockShift = 12;
  static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockShift;

  static std::uint64_t mixed(std::uint64_t value) {
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    value *= 0xc4ceb9fe1a85ec53ULL;
    return value ^ (value >> 33);
  }

  Entry& entry(std::size_t i) {
    return blocks_[i >> kBlockShift][i & (kBlockSize - 1)];
  }
  const Entry& entry(std::size_t i) const {
    return blocks_[i >> kBlockShift][i & (kBlockSize - 1)];
  }

  Entry& add() {
    if ((count_ >> kBlockShift) == blocks_.size()) {
      blocks_.push_back(std::make_unique<Entry[]>(kBlockSize));
    }
    return entry(count_++);
  }

  // Entries added by append() are in no slot; the others are put again.
  void grow() {
    std::vector<std::uint32_t> larger(
        std::max<std::size_t>(64, slots_.size() * 2));
    const std::size_t mask = larger.size() - 1;
    for (std::uint32_t slot : slots_) {
      if (slot == 0) continue;
      std::size_t at = mixed(entry(slot - 1).mac) & mask;
      while (larger[at] != 0) at = (at + 1) & mask;
      larger[at] = slot;
    }
    slots_.swap(larger);
  }

  std::vector<std::unique_ptr<Entry[]>> blocks_;
  std::size_t count_ = 0;
  std::vector<std::uint32_t> slots_;  // entry index + 1; 0 is free
};

}  // namespace quorvel
