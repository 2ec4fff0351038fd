// The one way a run creates its output files (pages, maps, and every later
// output), and the record of what it may not write over: its inputs and
// the outputs it has made so far.  Each file is opened first and judged by
// the identity of what was opened, so no name can change between the check
// and the write, and only a regular file that is none of those is emptied.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/status.h"

namespace quorvel {

class OutputGuard {
 public:
  // `files` must outlive the guard.
  explicit OutputGuard(FileSystem& files) : files_(files) {}

  // An input no output may be; `what` names it in a refusal: "the summary
  // file".
  void addInput(const FileIdentity& identity, std::string what);
  // An input whose file may change during the run (the manufacturer
  // table): `identity` is asked at each file the guard creates and gives
  // the file as its owner last saw it, or nothing.
  void addInput(std::function<std::optional<FileIdentity>()> identity,
                std::string what);

  // A name no output may be created at, whether a file stands there or
  // not (quorvel.ini, macs.dat): a file created there would be taken for
  // that input by a later run.  `what` names it in a refusal.
  void reserveName(const std::string& path, std::string what);

  // An output a run is about to make, by its name and how a refusal names
  // it ("the CSV table", "page 1").
  struct PlannedOutput {
    std::string path;
    std::string what;
  };
  // Judges the outputs a run will make before any of them is created or
  // emptied: one that stands is opened without creating or emptying it and
  // judged by the identity of the file opened (a regular file, no input,
  // none of the others), and that open is the one create() later empties;
  // one that does not stand by its folder and last name (no reserved name,
  // none of the others), and create() then makes it only where nothing
  // stands, judging what has appeared there meanwhile as it judges any
  // file.  A failure names the first output refused and sets `*refused` to
  // its index; nothing was created or emptied.
  Status checkBeforeCreating(const std::vector<PlannedOutput>& outputs,
                             std::size_t* refused);

  // Opens `path` as an output of this run named `what` ("the KML map",
  // "the overview"), and empties it, unless what was opened is not a
  // regular file, or is an input or an earlier output of this run; then
  // it fails naming `path` and nothing was changed.  `identity`, when
  // given, receives the identity of the file.
  Status create(const std::string& path, const std::string& what,
                std::unique_ptr<WritableFile>* file,
                FileIdentity* identity = nullptr);
  // Creates `path` as an output named `what` only when nothing at all is
  // at the name (FileSystem::createIfAbsent): a new file cannot be an
  // input or an earlier output.  `*created` false with an OK status: the
  // name is taken and nothing was changed.
  Status createIfAbsent(const std::string& path, const std::string& what,
                        std::unique_ptr<WritableFile>* file, bool* created);
  // create for page `pageNumber` of the run (from 1), which a refusal
  // names as "page N of this run".
  Status createPage(const std::string& path, std::int64_t pageNumber,
                    std::unique_ptr<WritableFile>* file);

  // A file without a name in the folder of `besidePath`, for writing and
  // reading back (FileSystem::createTemporary): nothing at any name is
  // touched, and nothing is left behind however the run ends.
  Status createTemporary(const std::string& besidePath,
                         std::unique_ptr<WritableFile>* file);

  // Names the whole temporary file `temporary` `path`, an output named
  // `what`, only where nothing at all stands (OutputFiles::nameTemporary),
  // so a file half written never has the name.
  Status nameTemporary(WritableFile& temporary, const std::string& path,
                       const std::string& what, bool* named);

  // The files as one writer sees them (a map's writer, for one): each file
  // it creates goes through create() or createIfAbsent() as `what`,
  // temporaries through createTemporary() and nameTemporary().  They must not
  // outlive the guard.
  std::unique_ptr<OutputFiles> filesFor(std::string what);

  // Why `target` may not be written, or nothing.
  std::optional<std::string> refusal(const FileIdentity& target) const;

 private:
  using Key = std::pair<std::uint64_t, std::uint64_t>;  // device, inode
  static Key keyOf(const FileIdentity& identity) {
    return {identity.device, identity.inode};
  }

  // Why nothing may be created at `path` when nothing stands there: its
  // folder's identity and its last name are a reserved name's.  Nothing
  // when a file stands there, whose identity is judged once opened.
  std::optional<std::string> nameRefusal(const std::string& path);

  // Opens and judges `path`, and empties it when it may be written.
  Status openChecked(const std::string& path,
                     std::unique_ptr<WritableFile>* file, FileIdentity* id);

  // The pages, tens of thousands in a large run, by inode in an
  // open-addressing table of 12-byte slots, for the device of the first
  // page; the rare others in a map.
  class PageSet {
   public:
    void add(const FileIdentity& identity, std::int64_t pageNumber);
    // The number of the page `identity` is, or 0.
    std::int64_t find(const FileIdentity& identity) const;

   private:
    std::optional<std::uint64_t> device_;
    // The pages on device_, by inode: one a page, so a library map.
    std::unordered_map<std::uint64_t, std::uint32_t> pages_;
    std::map<Key, std::int64_t> others_;
  };

  FileSystem& files_;
  std::vector<std::pair<FileIdentity, std::string>> inputs_;
  std::vector<
      std::pair<std::function<std::optional<FileIdentity>()>, std::string>>
      changingInputs_;
  struct ReservedName {
    std::string folder;  // as given: "" for the working folder
    std::string name;    // the last name
    std::string what;
  };
  std::vector<ReservedName> reserved_;
  // What checkBeforeCreating found: the outputs that stood, opened, and
  // the names where nothing stood, by the path they were planned as.
  struct Opened {
    std::unique_ptr<WritableFile> file;
    FileIdentity identity;
  };
  std::map<std::string, Opened> opened_;
  std::set<std::string> absent_;
  PageSet pages_;
  std::map<Key, std::string> outputs_;  // every output but the pages
};

}  // namespace quorvel
