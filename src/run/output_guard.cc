/*
 * Keeps the run's inputs, reserved names, pages and outputs, and judges every output file against
 * them. checkBeforeCreating, when used, runs first and leaves its findings in opened_ and absent_.
 * openChecked then takes a file from those or opens it fresh, checks its kind and refusal, and
 * empties it. create, createPage and the other creators record each new file so that later files
 * are judged against it. GuardedFiles gives one writer a view that sends every creation through
 * these methods under one name.
 */
#include "run/output_guard.h"

#include "input/text.h"
#include "platform/paths.h"

namespace quorvel {

void OutputGuard::PageSet::add(const FileIdentity& identity,
                               std::int64_t pageNumber) {
  // The first page fixes the device whose pages go into the inode table; a page on another device,
  // or with a number below 1 or beyond 32 bits, goes into others_ under its full device and inode
  // key.
  if (!device_) device_ = identity.device;
  if (identity.device != *device_ || pageNumber < 1 ||
      pageNumber > 0xFFFFFFFF) {
    others_.insert({keyOf(identity), pageNumber});
    return;
  }
  // The first page of a file counts.
  pages_.emplace(identity.inode, static_cast<std::uint32_t>(pageNumber));
}

std::int64_t OutputGuard::PageSet::find(const FileIdentity& identity) const {
  if (device_ && identity.device == *device_) {
    if (auto page = pages_.find(identity.inode); page != pages_.end()) {
      return page->second;
    }
  }
  auto other = others_.find(keyOf(identity));
  return other == others_.end() ? 0 : other->second;
}

void OutputGuard::addInput(const FileIdentity& identity, std::string what) {
  inputs_.push_back({identity, std::move(what)});
}

void OutputGuard::addInput(
    std::function<std::optional<FileIdentity>()> identity, std::string what) {
  changingInputs_.push_back({std::move(identity), std::move(what)});
}

void OutputGuard::reserveName(const std::string& path, std::string what) {
  const std::string folder = folderOf(path);
  // The folder is kept as given and the rest of the path as the last name, for nameRefusal to
  // match.
  reserved_.push_back({folder, path.substr(folder.size()), std::move(what)});
}

namespace {

// Whether two last names name the same file: on Windows whatever their
// case.
bool sameLastName(std::string_view a, std::string_view b) {
#ifdef _WIN32
  return sameIgnoringAsciiCase(a, b);
#else
  return a == b;
#endif
}

}  // namespace

std::optional<std::string> OutputGuard::nameRefusal(const std::string& path) {
  if (reserved_.empty()) return std::nullopt;
  // The name a link there would create.
  std::string target;
  // Links are followed first, so a link whose target is a reserved name is refused too; a path
  // that cannot be resolved is left for its open to report.
  if (!files_.resolveLinks(path, &target).isOk()) return std::nullopt;
  FileIdentity standing;
  if (files_.identityOf(target, &standing).isOk()) return std::nullopt;
  const std::string folder = folderOf(target);
  const std::string name = target.substr(folder.size());
  FileIdentity folderIdentity;
  // An empty folder means the working folder, which is asked for as ".".
  const bool haveFolder =
      files_.identityOf(folder.empty() ? "." : folder, &folderIdentity).isOk();
  for (const ReservedName& reserved : reserved_) {
    if (!sameLastName(name, reserved.name)) continue;
    FileIdentity reservedFolder;
    // When both folders can be identified they are compared as files, so two spellings of one
    // folder match; otherwise their texts must be equal.
    const bool same =
        haveFolder &&
                files_
                    .identityOf(reserved.folder.empty() ? "." : reserved.folder,
                                &reservedFolder)
                    .isOk()
            ? reservedFolder.sameFileAs(folderIdentity)
            : reserved.folder == folder;
    if (same) return "refused: it is the name of " + reserved.what;
  }
  return std::nullopt;
}

Status OutputGuard::checkBeforeCreating(
    const std::vector<PlannedOutput>& outputs, std::size_t* refused) {
  struct Judged {
    bool standing = false;
    FileIdentity identity;  // of the file, or of the folder where none is
    bool haveIdentity = false;
    std::string folder;
    std::string name;
  };
  std::vector<Judged> judged;
  // *refused is set to each index before that output is judged, so on any failure it holds the
  // refused one.
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    *refused = i;
    const PlannedOutput& output = outputs[i];
    // One entry per output, even for an output skipped below, so that judged[j] stays paired with
    // outputs[j].
    Judged& now = judged.emplace_back();
    std::string target;
    // A link to nothing or in a loop: its open says why.
    if (!files_.resolveLinks(output.path, &target).isOk()) continue;
    const auto refuse = [&](const std::string& why) {
      return Status::error(output.path, why);
    };
    std::unique_ptr<WritableFile> file;
    Status open =
        files_.openExistingForOutput(output.path, &file, &now.identity);
    // Not found means nothing stands there; any other open failure ends the check with that error.
    if (!open.isOk() && !open.isNotFound()) return open;
    now.standing = open.isOk();
    if (now.standing) {
      now.haveIdentity = true;
      if (now.identity.kind != FileKind::kRegular) {
        return refuse(now.identity.kind == FileKind::kDirectory
                          ? "Is a directory"
                          : "not a regular file");
      }
      if (std::optional<std::string> why = refusal(now.identity)) {
        return refuse(*why);
      }
      // The open is kept so that create() later empties this same file, not whatever the name
      // reaches by then.
      opened_[output.path] = {std::move(file), now.identity};
    } else {
      // Marked so that openChecked later creates it only where nothing stands.
      absent_.insert(output.path);
      if (std::optional<std::string> why = nameRefusal(target)) {
        return refuse(*why);
      }
      now.folder = folderOf(target);
      now.name = target.substr(now.folder.size());
      now.haveIdentity =
          files_
              .identityOf(now.folder.empty() ? "." : now.folder, &now.identity)
              .isOk();
    }
    // Each output is compared with every earlier one of the same kind: standing ones by file
    // identity, absent ones by last name and then by folder as in nameRefusal. Two planned names
    // for one file refuse the later one, naming the earlier one's what.
    for (std::size_t j = 0; j < i; ++j) {
      const Judged& before = judged[j];
      if (before.standing != now.standing) continue;
      bool same = false;
      if (now.standing) {
        same = before.haveIdentity && before.identity.sameFileAs(now.identity);
      } else if (sameLastName(before.name, now.name)) {
        same = before.haveIdentity && now.haveIdentity
                   ? before.identity.sameFileAs(now.identity)
                   : before.folder == now.folder;
      }
      if (same) {
        return refuse("refused: it is " + outputs[j].what + " of this run");
      }
    }
  }
  return Status::ok();
}

std::optional<std::string> OutputGuard::refusal(
    const FileIdentity& target) const {
  // Checked in turn: fixed inputs, then changing inputs asked afresh at each call, then pages by
  // number, then the other outputs; the first match gives the refusal.
  for (const auto& [identity, what] : inputs_) {
    if (identity.sameFileAs(target)) return "refused: it is " + what;
  }
  for (const auto& [identity, what] : changingInputs_) {
    std::optional<FileIdentity> now = identity();
    if (now && now->sameFileAs(target)) return "refused: it is " + what;
  }
  if (std::int64_t page = pages_.find(target); page != 0) {
    return "refused: it is page " + std::to_string(page) + " of this run";
  }
  auto output = outputs_.find(keyOf(target));
  if (output != outputs_.end()) {
    return "refused: it is " + output->second + " of this run";
  }
  return std::nullopt;
}

Status OutputGuard::openChecked(const std::string& path,
                                std::unique_ptr<WritableFile>* file,
                                FileIdentity* id) {
  std::unique_ptr<WritableFile> opened;
  if (auto before = opened_.find(path); before != opened_.end()) {
    // Opened and judged before anything was created: that file, judged
    // again against what the run has made since.
    opened = std::move(before->second.file);
    *id = before->second.identity;
    opened_.erase(before);
  } else {
    // No earlier check for this path, so a reserved name is refused before anything is opened.
    if (std::optional<std::string> why = nameRefusal(path)) {
      return Status::error(path, *why);
    }
    // erase also clears the mark, so a second create at this path opens the file the usual way.
    if (absent_.erase(path) != 0) {
      // Nothing stood there: made only where nothing stands yet.
      bool created = false;
      if (Status status = files_.createIfAbsent(path, &opened, id, &created);
          !status.isOk()) {
        return status;
      }
      // A file just created here is empty and cannot be an input or an earlier output, so it is
      // returned without the checks below.
      if (created) {
        *file = std::move(opened);
        return Status::ok();
      }
    }
    // Also reached when something has appeared at an absent name since the check; it is then
    // opened and judged like any file.
    if (Status status = files_.openForOutput(path, &opened, id);
        !status.isOk()) {
      return status;
    }
  }
  // From here on `opened` is the file the name reached at the open; a
  // refused one is closed unwritten.
  if (id->kind != FileKind::kRegular) {
    return Status::error(path, id->kind == FileKind::kDirectory
                                   ? "Is a directory"
                                   : "not a regular file");
  }
  if (std::optional<std::string> why = refusal(*id)) {
    return Status::error(path, *why);
  }
  // A new file is empty already: one system call less a page.
  if (id->size != 0) {
    if (Status status = opened->truncate(); !status.isOk()) return status;
    id->size = 0;
  }
  *file = std::move(opened);
  return Status::ok();
}

Status OutputGuard::create(const std::string& path, const std::string& what,
                           std::unique_ptr<WritableFile>* file,
                           FileIdentity* identity) {
  FileIdentity id;
  if (Status status = openChecked(path, file, &id); !status.isOk()) {
    return status;
  }
  // Recorded only after openChecked succeeds, so a refused open leaves no record, and later
  // outputs are refused at this file.
  outputs_.insert({keyOf(id), what});
  if (identity != nullptr) *identity = id;
  return Status::ok();
}

Status OutputGuard::createIfAbsent(const std::string& path,
                                   const std::string& what,
                                   std::unique_ptr<WritableFile>* file,
                                   bool* created) {
  if (std::optional<std::string> why = nameRefusal(path)) {
    return Status::error(path, *why);
  }
  FileIdentity id;
  if (Status status = files_.createIfAbsent(path, file, &id, created);
      !status.isOk() || !*created) {
    return status;
  }
  outputs_.insert({keyOf(id), what});
  return Status::ok();
}

Status OutputGuard::createPage(const std::string& path, std::int64_t pageNumber,
                               std::unique_ptr<WritableFile>* file) {
  FileIdentity id;
  if (Status status = openChecked(path, file, &id); !status.isOk()) {
    return status;
  }
  // Pages go to the page set, not outputs_, so a refusal names them by their number.
  pages_.add(id, pageNumber);
  return Status::ok();
}

Status OutputGuard::createTemporary(const std::string& besidePath,
                                    std::unique_ptr<WritableFile>* file) {
  // Passed straight through: a file without a name replaces nothing, so there is nothing to judge.
  return files_.createTemporary(besidePath, file);
}

Status OutputGuard::nameTemporary(WritableFile& temporary,
                                  const std::string& path,
                                  const std::string& what, bool* named) {
  *named = false;
  if (std::optional<std::string> why = nameRefusal(path)) {
    return Status::error(path, *why);
  }
  if (Status status = files_.nameTemporary(temporary, path, named);
      !status.isOk() || !*named) {
    return status;
  }
  FileIdentity id;
  // The identity is read back through the new name to record the named file as an output.
  if (files_.identityOf(path, &id).isOk()) outputs_.insert({keyOf(id), what});
  return Status::ok();
}

namespace {

// What OutputGuard::filesFor gives: every file through the guard.
class GuardedFiles : public OutputFiles {
 public:
  // Each instance carries one output's what, so every file its writer creates is refused and
  // recorded under that name.
  GuardedFiles(OutputGuard& guard, std::string what)
      : guard_(guard), what_(std::move(what)) {}

  Status create(const std::string& path,
                std::unique_ptr<WritableFile>* file) override {
    return guard_.create(path, what_, file);
  }
  Status createNew(const std::string& path, std::unique_ptr<WritableFile>* file,
                   bool* created) override {
    return guard_.createIfAbsent(path, what_, file, created);
  }
  Status createTemporary(const std::string& besidePath,
                         std::unique_ptr<WritableFile>* file) override {
    return guard_.createTemporary(besidePath, file);
  }
  Status nameTemporary(WritableFile& temporary, const std::string& path,
                       bool* named) override {
    return guard_.nameTemporary(temporary, path, what_, named);
  }

 private:
  OutputGuard& guard_;
  std::string what_;
};

}  // namespace

std::unique_ptr<OutputFiles> OutputGuard::filesFor(std::string what) {
  return std::make_unique<GuardedFiles>(*this, std::move(what));
}

}  // namespace quorvel
