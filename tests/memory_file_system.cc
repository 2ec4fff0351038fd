/*
 * Implements the in-memory file system as two maps: names_ maps a name with any leading "./"
 * removed to a shared Node, and symlinks_ maps an alias to the target name it was given. A hard
 * link is two entries of names_ sharing one Node, and each reader or writer also holds its Node,
 * so a handle keeps working after its name is removed or replaced. Writers record each append size
 * in appendSizes_ and sit in the openForWriting_ multiset until closed or destroyed. Faults live
 * per node, per pending name, per operation and name in failures_, and per beside-path for
 * temporaries. Most operations call access first, so onAccess can change the files mid-run.
 */
#include "memory_file_system.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace quorvel::testing {
namespace {

// Strips every leading "./", so "././a" becomes "a"; nothing else is rewritten, so "a/./b" and
// "a//b" stay distinct keys.
std::string normal(const std::string& path) {
  std::string name = path;
  while (name.rfind("./", 0) == 0) name.erase(0, 2);
  return name;
}

using Node = MemoryFileSystem::Node;

class MemoryReadableFile : public ReadableFile {
 public:
  MemoryReadableFile(std::string path, std::shared_ptr<Node> node,
                     std::size_t chunk)
      : path_(std::move(path)), node_(std::move(node)), chunk_(chunk) {}

  // The size is the smallest of the request, the chunk, the bytes left before readLimit and the
  // bytes left in content; e.g. offset 4, request 100, chunk 65536, readLimit 10, 20 bytes of
  // content gives min(100, 65536, 6) = 6, then min(6, 16) = 6.
  Status read(char* buffer, std::size_t size, std::size_t* got) override {
    *got = 0;
    // Reaching the limit fails even when the content is used up, so a readLimit equal to the file
    // size turns end of file into the injected error.
    if (offset_ >= node_->readLimit) {
      return Status::error(path_, node_->readFailure);
    }
    std::size_t n = std::min({size, chunk_, node_->readLimit - offset_});
    if (offset_ < node_->content.size()) {
      n = std::min(n, node_->content.size() - offset_);
    } else {
      // Past the content but under the limit the read succeeds with zero bytes, which callers take
      // as end of file.
      n = 0;
    }
    std::memcpy(buffer, node_->content.data() + offset_, n);
    // The offset belongs to this reader alone, while content is read from the shared node, so
    // changes made through rewrite or a writer show up in later reads.
    offset_ += n;
    *got = n;
    return Status::ok();
  }

 private:
  std::string path_;
  std::shared_ptr<Node> node_;
  std::size_t chunk_;
  std::size_t offset_ = 0;
};

class MemoryWritableFile : public WritableFile {
 public:
  // `appends` receives the size of each append; `open` holds the name
  // until the file is closed or dropped.
  MemoryWritableFile(std::string path, std::shared_ptr<Node> node,
                     std::function<void(Node&)> touch,
                     std::vector<std::size_t>& appends,
                     std::multiset<std::string>& open)
      : path_(std::move(path)),
        node_(std::move(node)),
        touch_(std::move(touch)),
        appends_(appends),
        open_(open) {
    // The multiset counts duplicates, so two writers on one name show that name twice until both
    // are closed.
    open_.insert(normal(path_));
  }
  // A writer dropped without close still leaves openForWriting, but its closeFailure is never
  // reported.
  ~MemoryWritableFile() override { markClosed(); }

  Status append(std::string_view data) override {
    // Every operation after close, a second close included, fails this way.
    if (closed_) return Status::error(path_, "Bad file descriptor");
    // The requested size is logged before the limit applies, so a write cut short still records
    // its full size.
    appends_.push_back(data.size());
    // Room is what fits under writeLimit; e.g. limit 10 with 8 bytes held and a 5-byte append
    // keeps 2 bytes, leaves 10, and returns writeFailure. Content already past the limit gives
    // room 0.
    std::size_t room = node_->writeLimit > node_->content.size()
                           ? node_->writeLimit - node_->content.size()
                           : 0;
    node_->content.append(data.substr(0, room));
    // The version moves even when nothing fit, so the file's identity changes on every append.
    touch_(*node_);
    if (data.size() > room) return Status::error(path_, node_->writeFailure);
    return Status::ok();
  }

  Status close() override {
    if (closed_) return Status::error(path_, "Bad file descriptor");
    // The writer counts as closed before closeFailure is checked, so a failed close cannot be
    // retried.
    markClosed();
    if (!node_->closeFailure.empty()) {
      return Status::error(path_, node_->closeFailure);
    }
    return Status::ok();
  }

  Status truncate() override {
    if (closed_) return Status::error(path_, "Bad file descriptor");
    // Only content is cleared; limits, failures and permissions of the node stay.
    node_->content.clear();
    touch_(*node_);
    return Status::ok();
  }

  Status setPermissions(std::uint32_t permissions) override {
    if (closed_) return Status::error(path_, "Bad file descriptor");
    node_->permissions = permissions;
    touch_(*node_);
    return Status::ok();
  }

  // The reader shares the node, so it honours any readLimit copied from temporary faults, and
  // always uses 64 KiB chunks rather than setReadChunk. closed_ is not checked, so this also works
  // after close.
  Status readBack(std::unique_ptr<ReadableFile>* reader) override {
    if (!temporary_) return Status::error(path_, "cannot be read back");
    *reader = std::make_unique<MemoryReadableFile>(path_, node_, 64 * 1024);
    return Status::ok();
  }

  // Gives the node a name, as MemoryFileSystem::nameTemporaryNode does.
  using Namer = std::function<Status(const std::string& path,
                                     std::shared_ptr<Node> node, bool* named)>;
  Status nameIfAbsent(const std::string& path, bool* named) override {
    *named = false;
    // A writer that is not temporary falls back to WritableFile's own nameIfAbsent.
    if (!temporary_ || !namer_) return WritableFile::nameIfAbsent(path, named);
    return namer_(path, node_, named);
  }

  // Shown as `openName` among the files open for writing.
  void markTemporary(std::string openName, Namer namer) {
    namer_ = std::move(namer);
    temporary_ = true;
    // Swaps the entry the constructor made under the beside-path for openName; erase(find) removes
    // one copy only, so other writers of that path stay listed. Call it once, before close.
    open_.erase(open_.find(normal(path_)));
    openName_ = std::move(openName);
    open_.insert(openName_);
  }

 private:
  void markClosed() {
    if (closed_) return;
    closed_ = true;
    // Removes one copy under whichever name this writer was registered by.
    open_.erase(open_.find(openName_.empty() ? normal(path_) : openName_));
  }

  std::string path_;
  std::string openName_;  // in open_, when not the path
  std::shared_ptr<Node> node_;
  std::function<void(Node&)> touch_;
  std::vector<std::size_t>& appends_;
  std::multiset<std::string>& open_;
  bool closed_ = false;
  bool temporary_ = false;
  Namer namer_;
};

Status notFound(const std::string& path) {
  return Status::notFound(path, "No such file or directory");
}

Status notRegular(const std::string& path, FileKind kind) {
  return Status::error(path, kind == FileKind::kDirectory
                                 ? "Is a directory"
                                 : "not a regular file");
}

}  // namespace

// Checks the start name and up to 40 names reached through links; a name still a link after that
// is treated as a loop.
std::optional<std::string> MemoryFileSystem::followLinks(
    const std::string& path) const {
  std::string name = normal(path);
  for (int hops = 0; hops <= 40; ++hops) {
    auto link = symlinks_.find(name);
    if (link == symlinks_.end()) {
      // A plain name is returned even when nothing holds it, so openForOutput can create it there;
      // a name reached through a link must exist, e.g. "a" to missing "b" gives nothing while
      // missing "c" gives "c".
      if (hops > 0 && names_.count(name) == 0) return std::nullopt;
      return name;
    }
    // Targets are stored as given, so each hop is normalized here.
    name = normal(link->second);
  }
  return std::nullopt;
}

std::shared_ptr<Node> MemoryFileSystem::find(const std::string& path) const {
  std::optional<std::string> name = followLinks(path);
  if (!name) return nullptr;
  auto found = names_.find(*name);
  // A null node is also returned for an alias that link() made to a missing target.
  return found == names_.end() ? nullptr : found->second;
}

std::shared_ptr<Node> MemoryFileSystem::newNode(FileKind kind) {
  auto node = std::make_shared<Node>();
  node->kind = kind;
  // Inodes start at 1 and never repeat within one file system.
  node->inode = nextInode_++;
  touch(*node);
  return node;
}

// One clock serves every node, so versions rise strictly across the whole file system and
// identityOf reports them as both times.
void MemoryFileSystem::touch(Node& node) { node.version = ++clock_; }

void MemoryFileSystem::access(const char* operation, const std::string& path) {
  // The hook gets the normalized path and runs before the operation looks anything up, so its
  // changes are seen.
  if (onAccess) onAccess(operation, normal(path));
}

void MemoryFileSystem::addFile(const std::string& path, std::string content) {
  auto node = newNode(FileKind::kRegular);
  node->content = std::move(content);
  // A fresh node takes the name: other links and open handles keep the old node, and an entry in
  // symlinks_ under the same name still wins in followLinks.
  names_[normal(path)] = node;
}

// Unlike addFile, this follows links and keeps the inode and open handles, only bumping the
// version.
void MemoryFileSystem::rewrite(const std::string& path, std::string content) {
  auto node = find(path);
  if (!node) return addFile(path, std::move(content));
  node->content = std::move(content);
  touch(*node);
}

void MemoryFileSystem::addDirectory(const std::string& path) {
  names_[normal(path)] = newNode(FileKind::kDirectory);
}

Status MemoryFileSystem::createDirectory(const std::string& path,
                                         bool* created) {
  access("mkdir", path);
  *created = false;
  if (const std::string* reason = failure("create", path)) {
    return Status::error(path, *reason);
  }
  // An existing directory is success with created still false; any other kind is "File exists".
  if (auto node = find(path)) {
    return node->kind == FileKind::kDirectory
               ? Status::ok()
               : Status::error(path, "File exists");
  }
  addDirectory(path);
  *created = true;
  return Status::ok();
}

void MemoryFileSystem::addSpecial(const std::string& path) {
  names_[normal(path)] = newNode(FileKind::kOther);
}

void MemoryFileSystem::link(const std::string& alias,
                            const std::string& target) {
  // With a missing target the alias maps to null: find treats it as absent, while createIfAbsent
  // and nameNode, which check names_ directly, count it as taken.
  names_[normal(alias)] = find(target);
}

void MemoryFileSystem::symlink(const std::string& alias,
                               const std::string& target) {
  // The name entry is dropped so the alias is only a link.
  names_.erase(normal(alias));
  symlinks_[normal(alias)] = target;
}

void MemoryFileSystem::removeName(const std::string& path) {
  // Neither onAccess nor injected failures apply here.
  names_.erase(normal(path));
  symlinks_.erase(normal(path));
}

void MemoryFileSystem::setPermissions(const std::string& path,
                                      std::uint32_t permissions) {
  if (auto node = find(path)) node->permissions = permissions;
}

std::uint32_t MemoryFileSystem::permissions(const std::string& path) const {
  auto node = find(path);
  return node ? node->permissions : 0;
}

std::size_t MemoryFileSystem::temporariesHeld() const {
  std::size_t held = 0;
  // Named temporaries were reset in nameNode, so only unnamed ones still owned by a writer or
  // reader count.
  for (const std::weak_ptr<Node>& node : temporaries_) {
    if (!node.expired()) ++held;
  }
  return held;
}

bool MemoryFileSystem::exists(const std::string& path) const {
  return find(path) != nullptr;
}

std::string MemoryFileSystem::content(const std::string& path) const {
  auto node = find(path);
  // Directories and special files also report "<missing>".
  return node && node->kind == FileKind::kRegular ? node->content : "<missing>";
}

std::vector<std::string> MemoryFileSystem::names() const {
  std::vector<std::string> all;
  for (const auto& [name, node] : names_) all.push_back(name);
  for (const auto& [name, target] : symlinks_) all.push_back(name);
  // Link names are added after the plain names, so the combined list needs its own sort.
  std::sort(all.begin(), all.end());
  return all;
}

std::vector<std::size_t> MemoryFileSystem::appendSizes(
    const std::string& path) const {
  // Records are keyed by the path the writer was opened under, not the link target, and are never
  // erased.
  auto found = appendSizes_.find(normal(path));
  return found == appendSizes_.end() ? std::vector<std::size_t>()
                                     : found->second;
}

std::vector<std::string> MemoryFileSystem::openForWriting() const {
  return std::vector<std::string>(openForWriting_.begin(),
                                  openForWriting_.end());
}

// The pointer points into failures_ and is read at once by callers; entries are never removed, so
// a failure lasts for the whole test.
const std::string* MemoryFileSystem::failure(const char* operation,
                                             const std::string& path) const {
  auto found = failures_.find({operation, normal(path)});
  return found == failures_.end() ? nullptr : &found->second;
}

void MemoryFileSystem::failReadsAfter(const std::string& path,
                                      std::size_t bytes, std::string reason) {
  // An empty file is made so the limit has a node to sit on; the limit counts from each reader's
  // own offset.
  if (!find(path)) addFile(path, "");
  auto node = find(path);
  node->readLimit = bytes;
  node->readFailure = std::move(reason);
}

void MemoryFileSystem::failWritesAfter(const std::string& path,
                                       std::size_t bytes, std::string reason) {
  // A file not there yet gets the limit when it is created.
  auto node = find(path);
  if (!node) {
    // Applied by openForOutput under the resolved name and by createIfAbsent under the normalized
    // path.
    pendingWriteLimits_[normal(path)] = {bytes, std::move(reason)};
    return;
  }
  node->writeLimit = bytes;
  node->writeFailure = std::move(reason);
}

void MemoryFileSystem::applyPendingLimit(const std::string& name, Node& node) {
  auto pending = pendingWriteLimits_.find(name);
  if (pending == pendingWriteLimits_.end()) return;
  node.writeLimit = pending->second.first;
  node.writeFailure = pending->second.second;
  // Consumed, so only the first file created under the name gets the limit.
  pendingWriteLimits_.erase(pending);
}

void MemoryFileSystem::failCreate(const std::string& path, std::string reason) {
  failures_[{"create", normal(path)}] = std::move(reason);
}

void MemoryFileSystem::failOpen(const std::string& path, std::string reason) {
  failures_[{"open", normal(path)}] = std::move(reason);
}

void MemoryFileSystem::failRemove(const std::string& path, std::string reason) {
  failures_[{"remove", normal(path)}] = std::move(reason);
}

void MemoryFileSystem::failClose(const std::string& path, std::string reason) {
  if (!find(path)) addFile(path, "");
  // The failure sits on the node, so every writer that closes that file gets it.
  find(path)->closeFailure = std::move(reason);
}

void MemoryFileSystem::failTemporary(const std::string& path,
                                     std::string reason) {
  failures_[{"temporary", normal(path)}] = std::move(reason);
}

void MemoryFileSystem::failTemporaryWritesAfter(const std::string& path,
                                                std::size_t bytes,
                                                std::string reason) {
  // operator[] makes a Node with unlimited defaults, so setting one fault leaves the others off;
  // entries are copied into each temporary, never consumed.
  Node& faults = temporaryFaults_[normal(path)];
  faults.writeLimit = bytes;
  faults.writeFailure = std::move(reason);
}

void MemoryFileSystem::failTemporaryReadsAfter(const std::string& path,
                                               std::size_t bytes,
                                               std::string reason) {
  Node& faults = temporaryFaults_[normal(path)];
  faults.readLimit = bytes;
  faults.readFailure = std::move(reason);
}

void MemoryFileSystem::failTemporaryClose(const std::string& path,
                                          std::string reason) {
  temporaryFaults_[normal(path)].closeFailure = std::move(reason);
}

Status MemoryFileSystem::openForReading(const std::string& path,
                                        std::unique_ptr<ReadableFile>* file,
                                        FileIdentity* identity) {
  access("open", path);
  if (const std::string* reason = failure("open", path)) {
    return Status::error(path, *reason);
  }
  auto node = find(path);
  if (!node) return notFound(path);
  if (node->kind != FileKind::kRegular) return notRegular(path, node->kind);
  // The node was just found, so its identity cannot fail.
  if (identity != nullptr) (void)identityOf(path, identity);
  *file = std::make_unique<MemoryReadableFile>(path, node, readChunk_);
  return Status::ok();
}

Status MemoryFileSystem::openNode(const std::string& path,
                                  std::shared_ptr<Node> node,
                                  std::unique_ptr<WritableFile>* file,
                                  FileIdentity* identity) {
  // Same fields as identityOf, but with no access event.
  if (identity != nullptr) {
    identity->device = 1;
    identity->inode = node->inode;
    identity->size = static_cast<std::int64_t>(node->content.size());
    identity->modifiedNanoseconds = node->version;
    identity->changedNanoseconds = node->version;
    identity->kind = node->kind;
    identity->permissions = node->permissions;
  }
  std::vector<std::size_t>& appends = appendSizes_[normal(path)];
  // Each open clears the record, so it holds only the latest writer; two writers open on one path
  // share and reset one list. map keeps the reference valid.
  appends.clear();
  *file = std::make_unique<MemoryWritableFile>(
      path, std::move(node), [this](Node& n) { touch(n); }, appends,
      openForWriting_);
  return Status::ok();
}

Status MemoryFileSystem::openForOutput(const std::string& path,
                                       std::unique_ptr<WritableFile>* file,
                                       FileIdentity* identity) {
  access("create", path);
  if (const std::string* reason = failure("create", path)) {
    return Status::error(path, *reason);
  }
  std::optional<std::string> name = followLinks(path);
  // For a link straight to a missing name, the stored target is used as the name and the file is
  // created there.
  if (!name) name = symlinks_.at(normal(path));  // a link to nothing: made
  auto node = find(*name);
  // Special files are accepted and written like regular ones.
  if (node && node->kind == FileKind::kDirectory) {
    return Status::error(path, "Is a directory");
  }
  if (!node) {
    node = newNode(FileKind::kRegular);
    applyPendingLimit(*name, *node);
    names_[*name] = node;
  }
  // Existing content is kept, so appends go after it unless the caller truncates first.
  return openNode(path, std::move(node), file, identity);
}

Status MemoryFileSystem::openExistingForOutput(
    const std::string& path, std::unique_ptr<WritableFile>* file,
    FileIdentity* identity) {
  std::optional<std::string> name = followLinks(path);
  // This check runs before the create failure, so a missing file reports not found even under
  // failCreate, and emits "open" instead of "create".
  if (!name || !find(*name)) {
    access("open", path);
    return notFound(path);
  }
  return openForOutput(path, file, identity);
}

Status MemoryFileSystem::createIfAbsent(const std::string& path,
                                        std::unique_ptr<WritableFile>* file,
                                        FileIdentity* identity, bool* created) {
  *created = false;
  access("create", path);
  if (const std::string* reason = failure("create", path)) {
    return Status::error(path, *reason);
  }
  // Any existing name or link, even one to nothing, is left as it is: success with created false
  // and no file handed out.
  if (names_.count(normal(path)) != 0 || symlinks_.count(normal(path)) != 0) {
    return Status::ok();
  }
  auto node = newNode(FileKind::kRegular);
  applyPendingLimit(normal(path), *node);
  names_[normal(path)] = node;
  *created = true;
  return openNode(path, std::move(node), file, identity);
}

Status MemoryFileSystem::nameNode(const std::string& path,
                                  std::shared_ptr<Node> node, bool* named) {
  *named = false;
  access("name", path);
  // Naming uses the "create" failure, so failCreate on the final path also blocks naming a
  // temporary there.
  if (const std::string* reason = failure("create", path)) {
    return Status::error(path, *reason);
  }
  if (names_.count(normal(path)) != 0 || symlinks_.count(normal(path)) != 0) {
    // A taken name is success with named false, and the node stays a temporary.
    return Status::ok();
  }
  // A named file is no longer a temporary one.
  for (std::weak_ptr<Node>& held : temporaries_) {
    if (held.lock() == node) held.reset();
  }
  // names_ now owns the node, so its content survives once the writer is gone.
  names_[normal(path)] = std::move(node);
  *named = true;
  return Status::ok();
}

Status MemoryFileSystem::createTemporary(const std::string& besidePath,
                                         std::unique_ptr<WritableFile>* file) {
  access("temporary", besidePath);
  if (const std::string* reason = failure("temporary", besidePath)) {
    return Status::error(besidePath, *reason);
  }
  auto node = newNode(FileKind::kRegular);
  auto faults = temporaryFaults_.find(normal(besidePath));
  if (faults != temporaryFaults_.end()) {
    node->writeLimit = faults->second.writeLimit;
    node->writeFailure = faults->second.writeFailure;
    node->readLimit = faults->second.readLimit;
    node->readFailure = faults->second.readFailure;
    node->closeFailure = faults->second.closeFailure;
  }
  // Only a weak reference is kept; the writer and readers from readBack own the node.
  temporaries_.push_back(node);
  // N counts every temporary made so far, named ones included, e.g. the third beside "./out" is
  // "(temporary 3 beside out)".
  const std::string name = "(temporary " + std::to_string(temporaries_.size()) +
                           " beside " + normal(besidePath) + ")";
  // The writer keeps besidePath as its path, so its errors name that path.
  auto written = std::make_unique<MemoryWritableFile>(
      besidePath, node, [this](Node& n) { touch(n); }, appendSizes_[name],
      openForWriting_);
  written->markTemporary(name, [this](const std::string& path,
                                      std::shared_ptr<Node> named, bool* done) {
    return nameNode(path, std::move(named), done);
  });
  *file = std::move(written);
  return Status::ok();
}

Status MemoryFileSystem::resolveLinks(const std::string& path,
                                      std::string* target) {
  access("resolve", path);
  std::optional<std::string> name = followLinks(path);
  if (!name) {
    // A plain name resolves to itself even when nothing holds it.
    return Status::error(path, symlinks_.count(normal(path)) != 0
                                   ? "a symbolic link to nothing"
                                   : "Too many levels of symbolic links");
  }
  *target = *name;
  return Status::ok();
}

Status MemoryFileSystem::identityOf(const std::string& path,
                                    FileIdentity* identity) {
  access("identity", path);
  auto node = find(path);
  if (!node) return notFound(path);
  identity->device = 1;
  identity->inode = node->inode;
  identity->size = static_cast<std::int64_t>(node->content.size());
  identity->modifiedNanoseconds = node->version;
  identity->changedNanoseconds = node->version;
  identity->kind = node->kind;
  identity->permissions = node->permissions;
  return Status::ok();
}

Status MemoryFileSystem::replace(const std::string& from,
                                 const std::string& to) {
  access("replace", from);
  // The injected failure is looked up by the destination, not the source.
  if (const std::string* reason = failure("replace", to)) {
    return Status::error(to, *reason);
  }
  auto node = find(from);
  if (!node) return notFound(from);
  // The destination gets the source's node, following links; handles on the old destination node
  // keep it.
  names_[normal(to)] = node;
  symlinks_.erase(normal(to));
  names_.erase(normal(from));
  return Status::ok();
}

Status MemoryFileSystem::remove(const std::string& path) {
  access("remove", path);
  if (const std::string* reason = failure("remove", path)) {
    return Status::error(path, *reason);
  }
  // A link to nothing can still be removed; only the name goes, and the node lives on in other
  // links and handles.
  if (!find(path) && symlinks_.count(normal(path)) == 0) return notFound(path);
  names_.erase(normal(path));
  symlinks_.erase(normal(path));
  return Status::ok();
}

Status MemoryFileSystem::programFolder(std::string* folder) {
  *folder = programFolder_;
  // folder is already empty when the base FileSystem::programFolder is called.
  if (programFolder_.empty()) return FileSystem::programFolder(folder);
  return Status::ok();
}

}  // namespace quorvel::testing
