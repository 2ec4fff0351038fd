// The files a run must never write over: its inputs (the settings file,
// the summary, the manufacturer table) and the pages and maps it has
// written so far.  Every file the run creates is checked here before it is
// emptied and recorded here once it exists.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "input/manufacturer_table.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace quorvel {

class ProtectedFiles {
 public:
  // `what` names the input in a refusal: "the summary file".
  void addInput(const FileIdentity& identity, std::string what);
  void addPage(const FileIdentity& identity, std::int64_t pageNumber);
  // A map or a part file of one; `what` names it: "the KML map".
  void addMap(const FileIdentity& identity, std::string what);
  // For a map part file that was removed: its inode may now serve a new
  // file, which must not be refused for it.
  void removeMap(const FileIdentity& identity);

  // Why `target` may not be written, or nothing.  `table` is the
  // manufacturer table as it is now.
  std::optional<std::string> refusal(
      const FileIdentity& target,
      const std::optional<FileIdentity>& table) const;

  // Fails, naming `path`, when `path` reaches a protected file; a name
  // that reaches nothing is fine.
  Status check(FileSystem& files, const std::string& path,
               ManufacturerTable& table) const;

 private:
  using Key = std::pair<std::uint64_t, std::uint64_t>;  // device, inode
  static Key keyOf(const FileIdentity& identity) {
    return {identity.device, identity.inode};
  }

  // The pages, tens of thousands in a large run, by inode in an
  // open-addressing table of 12-byte slots, for the device of the first
  // page; the rare others in a map.
  class PageSet {
   public:
    void add(const FileIdentity& identity, std::int64_t pageNumber);
    // The number of the page `identity` is, or 0.
    std::int64_t find(const FileIdentity& identity) const;

   private:
    std::size_t slotOf(std::uint64_t inode) const;
    void grow();

    std::optional<std::uint64_t> device_;
    std::vector<std::uint64_t> inodes_;
    std::vector<std::uint32_t> numbers_;  // 0 for an empty slot
    std::size_t used_ = 0;
    int shift_ = 64;
    std::map<Key, std::int64_t> others_;
  };

  std::vector<std::pair<FileIdentity, std::string>> inputs_;
  PageSet pages_;
  std::map<Key, std::string> maps_;
};

}  // namespace quorvel
