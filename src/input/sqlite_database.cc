/*
 * Opens a survey database for reading and wraps SQLite's statements. open reads the file's first
 * 100 bytes and the start of its -journal through FileSystem, and keeps the header's change
 * counter. It then picks where to read: in place through a read-only URI, or from a copy in a new
 * temporary folder when the header marks WAL mode or the journal's header is not all zero. It
 * begins a transaction and reads sqlite_master once, so an unreadable or locked file fails inside
 * open. Statements from prepare keep a pointer to the database's path to name it in errors.
 * checkUnchanged later rereads the header and compares its counter with the kept one.
 */
#include "input/sqlite_database.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

#include "input/record_source.h"

namespace quorvel {
namespace {

// isSqliteStart compares only the first OpenedInput::kHeadSize bytes of this; the explicit length
// keeps the trailing NUL in the view.
constexpr std::string_view kMagic{"SQLite format 3\0", 16};
// The SQLite file header is 100 bytes; open uses bytes 18 and 19 and bytes 24 to 27 of it.
constexpr std::size_t kHeaderBytes = 100;
// How long SQLite retries a locked file before a statement fails with "database is locked".
constexpr int kBusyMilliseconds = 1000;

// The first `size` bytes of `path` (fewer in a shorter file); a file that
// is not there gives none.
Status readStart(FileSystem& files, const std::string& path, char* out,
                 std::size_t size, std::size_t* got, bool* exists) {
  std::unique_ptr<ReadableFile> file;
  *got = 0;
  // A missing file sets *exists to false and still returns OK, so open can give its own not-found
  // status and a missing journal is no error; any other open failure is returned as it is.
  Status opened = files.openForReading(path, &file);
  *exists = opened.isOk();
  if (!opened.isOk()) return opened.isNotFound() ? Status::ok() : opened;
  // Reads loop because one read may return fewer bytes than asked; a read of 0 is the end of the
  // file, which leaves *got below size for a short file.
  while (*got < size) {
    std::size_t now = 0;
    if (Status read = file->read(out + *got, size - *got, &now); !read.isOk()) {
      return read;
    }
    if (now == 0) break;
    *got += now;
  }
  return Status::ok();
}

// Reads four bytes as a big-endian unsigned number, the way the SQLite header stores its fields:
// bytes 00 00 01 02 give 258. Each byte goes through unsigned char first, so a byte above 0x7f is
// not sign-extended.
std::uint32_t bigEndian32(const char* at) {
  const auto byte = [at](int i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(at[i]));
  };
  return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// The URI that opens `path` read-only, its reserved characters escaped.
std::string readOnlyUri(const std::string& path) {
  std::string name = path;
  std::replace(name.begin(), name.end(), '\\', '/');
  std::string uri = "file:";
  // An absolute name (a drive letter too) goes after an empty authority,
  // so a name that begins with two slashes is not taken for a host.
  if (!name.empty() &&
      (name.front() == '/' || (name.size() >= 2 && name[1] == ':'))) {
    uri += name.front() == '/' ? "//" : "///";
  }
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : name) {
    // Only these three are escaped, as each would otherwise start an escape, a query or a
    // fragment: '#' (0x23) becomes %23 and '%' becomes %25, so a name holding %20 is not read as a
    // space.
    if (c == '%' || c == '?' || c == '#') {
      uri += '%';
      uri += kHex[static_cast<unsigned char>(c) >> 4];
      uri += kHex[static_cast<unsigned char>(c) & 15];
    } else {
      uri += c;
    }
  }
  return uri + "?mode=ro";
}

// Names as the program holds them (the bytes given, which Windows reads in
// its ANSI code page, as the program's files are opened there) to paths
// and back.
std::filesystem::path diskPath(const std::string& name) {
  return std::filesystem::path(name);
}

std::string nameOf(const std::filesystem::path& path) { return path.string(); }

// The name SQLite opens, which it takes as UTF-8 on Windows.
std::string sqliteName(const std::string& name) {
#ifdef _WIN32
  // Converts in two steps, from the ANSI code page to UTF-16 and from UTF-16 to UTF-8. Each step
  // first asks for the length with a null buffer, then fills a buffer of that size. The explicit
  // input lengths mean no terminating NUL is converted.
  const int wide = MultiByteToWideChar(
      CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()),
                      text.data(), wide);
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, nullptr,
                                       0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, utf8.data(), size, nullptr,
                      nullptr);
  return utf8;
#else
  return name;
#endif
}

// A new folder of the system's temporary folder, for the copy.
Status makeCopyFolder(std::filesystem::path* folder) {
  std::error_code error;
  const std::filesystem::path base =
      std::filesystem::temp_directory_path(error);
  if (error) return Status::error("the temporary folder", error.message());
  std::random_device random;
  static constexpr char kHex[] = "0123456789abcdef";
  // Each attempt names the folder quorvel- followed by eight hex digits of a random 32-bit value,
  // high nibble first: 0x1a2b3c4d gives quorvel-1a2b3c4d.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "quorvel-";
    const std::uint32_t value = random();
    for (int shift = 28; shift >= 0; shift -= 4)
      name += kHex[value >> shift & 15];
    *folder = base / name;
    // create_directory returns false with no error when the name is taken, which moves on to the
    // next attempt; a real error ends the search at once.
    if (std::filesystem::create_directory(*folder, error)) return Status::ok();
    if (error) return Status::error(nameOf(*folder), error.message());
  }
  return Status::error(nameOf(base), "no free name for a folder");
}

// Stands for a database that could not be opened: count and reopen return the stored status, and
// next yields no record.
class FailingSource : public RecordSource {
 public:
  explicit FailingSource(Status status) : status_(std::move(status)) {}
  Status count(std::int64_t*) override { return status_; }
  Status reopen(FileIdentity*) override { return status_; }
  bool next(AccessPointRecord&) override { return false; }
  const Status& status() const override { return status_; }

 private:
  Status status_;
};

}  // namespace

std::unique_ptr<RecordSource> sourceFailingWith(Status status) {
  return std::make_unique<FailingSource>(std::move(status));
}

// string_view equality also needs equal lengths, so a head shorter than OpenedInput::kHeadSize
// does not match.
bool isSqliteStart(std::string_view head) {
  return head == kMagic.substr(0, OpenedInput::kHeadSize);
}

std::string_view sqliteVersion() { return sqlite3_libversion(); }

// The handle moves and the other's is set to null, so only one object finalizes it; name_ is a
// borrowed pointer and is simply copied.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)),
      name_(other.name_),
      status_(std::move(other.status_)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  if (this != &other) {
    // The handle held before is finalized first; prepare relies on this when it reuses a statement
    // for a new query.
    sqlite3_finalize(statement_);
    statement_ = std::exchange(other.statement_, nullptr);
    name_ = other.name_;
    status_ = std::move(other.status_);
  }
  return *this;
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

// Once status_ is an error, step stays false, so a loop that checks status() afterwards sees the
// first failure. SQLITE_DONE ends the rows and leaves status_ untouched.
bool SqliteStatement::step() {
  if (statement_ == nullptr || !status_.isOk()) return false;
  const int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW) return true;
  if (result != SQLITE_DONE) {
    status_ = Status::error(*name_,
                            std::string("SQLite: ") +
                                sqlite3_errmsg(sqlite3_db_handle(statement_)));
  }
  return false;
}

bool SqliteStatement::isNull(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t SqliteStatement::integer(int column) const {
  return sqlite3_column_int64(statement_, column);
}

double SqliteStatement::real(int column) const {
  return sqlite3_column_double(statement_, column);
}

// Reads through sqlite3_column_blob, so text and blob columns both come back as raw bytes with no
// added NUL; a null pointer, as for a NULL column, gives an empty view.
std::string_view SqliteStatement::text(int column) const {
  const auto* bytes =
      static_cast<const char*>(sqlite3_column_blob(statement_, column));
  const int size = sqlite3_column_bytes(statement_, column);
  return bytes == nullptr
             ? std::string_view()
             : std::string_view(bytes, static_cast<std::size_t>(size));
}

Status SqliteDatabase::open(FileSystem& files, const std::string& path,
                            std::unique_ptr<SqliteDatabase>* database) {
  // Built before anything is read, so every early return destroys it; its destructor closes SQLite
  // and removes any copy folder made so far.
  std::unique_ptr<SqliteDatabase> opened(new SqliteDatabase(files, path));
  char header[kHeaderBytes] = {};
  std::size_t got = 0;
  bool exists = false;
  if (Status read =
          readStart(files, path, header, sizeof header, &got, &exists);
      !read.isOk()) {
    return read;
  }
  if (!exists) return Status::notFound(path, "No such file or directory");
  // Bytes 24 to 27 are the file change counter that checkUnchanged compares later; a file shorter
  // than 28 bytes keeps 0.
  if (got >= 28) opened->changeCounter_ = bigEndian32(header + 24);
  // Bytes 18 and 19 are the write and read format versions, and 2 in either one means WAL mode.
  const bool wal = got >= 20 && (header[18] == 2 || header[19] == 2);

  // A journal of a transaction that began has a header (its magic once
  // synced; its nonce, sizes and page size at once); a persistent journal
  // at rest has its header zeroed.
  char journal[28] = {};
  bool hasJournal = false;
  if (Status read = readStart(files, path + "-journal", journal, sizeof journal,
                              &got, &hasJournal);
      !read.isOk()) {
    return read;
  }
  // A journal that is empty or all zero is not hot; this is PERSIST mode at rest, which is read in
  // place.
  const bool hot = hasJournal && std::any_of(journal, journal + got,
                                             [](char c) { return c != 0; });

  std::string openName;
  int flags = SQLITE_OPEN_URI;
  if (wal || hot) {
    std::filesystem::path folder;
    if (Status made = makeCopyFolder(&folder); !made.isOk()) return made;
    opened->copyFolder_ = nameOf(folder);
    const std::filesystem::path copy = folder / "copy.sqlite";
    // Copies path plus suffix to copy.sqlite plus the same suffix, so SQLite finds the journal or
    // WAL beside the copy; with mustExist false, a source that is not there is skipped.
    const auto copyBeside = [&](const std::string& suffix, bool mustExist) {
      std::error_code error;
      const std::filesystem::path from = diskPath(path + suffix);
      if (!mustExist && !std::filesystem::exists(from, error))
        return Status::ok();
      std::filesystem::copy_file(from, diskPath(nameOf(copy) + suffix), error);
      return error ? Status::error(path + suffix, "could not be copied to " +
                                                      opened->copyFolder_ +
                                                      ": " + error.message())
                   : Status::ok();
    };
    // The main file is copied first. A hot journal must exist, since it was just read, while a
    // -wal file is copied only when present.
    if (Status copied = copyBeside("", true); !copied.isOk()) return copied;
    if (Status copied = copyBeside(hot ? "-journal" : "-wal", hot);
        !copied.isOk()) {
      return copied;
    }
    opened->notice_ = path +
                      (hot ? " has a journal of a write in progress (its "
                             "program may still be "
                             "running): reading a copy of it made in "
                           : " is in WAL mode: reading a copy of it made in ") +
                      opened->copyFolder_;
    // The copy is the program's own: SQLite may roll its journal back.
    openName = sqliteName(nameOf(copy));
    flags |= SQLITE_OPEN_READWRITE;
  } else {
    // The name is converted before the URI is built, so the escaping works on the bytes SQLite
    // will read.
    openName = readOnlyUri(sqliteName(path));
    flags |= SQLITE_OPEN_READONLY;
  }
  const int result =
      sqlite3_open_v2(openName.c_str(), &opened->db_, flags, nullptr);
  // When sqlite3_open_v2 returned a handle, its message gives the reason; otherwise only the
  // result code can be described.
  if (result != SQLITE_OK) {
    return opened->db_ != nullptr
               ? opened->failure("")
               : Status::error(
                     path, std::string("SQLite: ") + sqlite3_errstr(result));
  }
  // Set before the first read, so a lock held briefly is waited for up to a second instead of
  // failing at once.
  sqlite3_busy_timeout(opened->db_, kBusyMilliseconds);
  if (sqlite3_exec(opened->db_, "BEGIN", nullptr, nullptr, nullptr) !=
      SQLITE_OK) {
    return opened->failure("");
  }
  // Set only after BEGIN succeeds, so the destructor rolls back only a transaction that exists.
  opened->inTransaction_ = true;
  // The first read takes the snapshot and finds a file that is not a
  // database, or a locked one.
  SqliteStatement schema;
  if (Status prepared =
          opened->prepare("SELECT count(*) FROM sqlite_master", &schema);
      !prepared.isOk()) {
    return prepared;
  }
  // The count itself is not needed; stepping to the end is what makes SQLite read the schema.
  while (schema.step()) {
  }
  if (!schema.status().isOk()) return schema.status();
  *database = std::move(opened);
  return Status::ok();
}

SqliteDatabase::~SqliteDatabase() {
  // Rolls back before closing, and removes the copy folder last, after SQLite has let go of its
  // files there; removal errors are ignored.
  if (inTransaction_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db_);
  if (!copyFolder_.empty()) {
    std::error_code error;
    std::filesystem::remove_all(diskPath(copyFolder_), error);
  }
}

// Takes the connection's latest error message, so it is called right after the call that failed;
// with `what` empty, the reason is "SQLite: " and that message.
Status SqliteDatabase::failure(std::string_view what) const {
  std::string reason = "SQLite: ";
  reason += sqlite3_errmsg(db_);
  if (!what.empty()) {
    reason += " (";
    reason += what;
    reason += ')';
  }
  return Status::error(path_, std::move(reason));
}

Status SqliteDatabase::prepare(std::string_view sql,
                               SqliteStatement* statement) const {
  *statement = SqliteStatement();
  statement->name_ = &path_;
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()),
                         &statement->statement_, nullptr) != SQLITE_OK) {
    return failure("");
  }
  return Status::ok();
}

Status SqliteDatabase::columnsOf(std::string_view table,
                                 std::vector<std::string>* columns) const {
  columns->clear();
  SqliteStatement statement;
  std::string sql = "SELECT name FROM pragma_table_info('";
  sql += table;  // the readers' own names, never a file's
  sql += "')";
  if (Status prepared = prepare(sql, &statement); !prepared.isOk()) {
    return prepared;
  }
  while (statement.step()) columns->emplace_back(statement.text(0));
  return statement.status();
}

Status SqliteDatabase::pragmaValue(std::string_view pragma,
                                   std::int64_t* value) const {
  SqliteStatement statement;
  if (Status prepared = prepare("PRAGMA " + std::string(pragma), &statement);
      !prepared.isOk()) {
    return prepared;
  }
  *value = statement.step() ? statement.integer(0) : 0;
  return statement.status();
}

Status SqliteDatabase::checkUnchanged() const {
  // A copy cannot change under the program, so it is not reread.
  if (readsCopy()) return Status::ok();
  char header[28] = {};
  std::size_t got = 0;
  bool exists = false;
  if (Status read =
          readStart(files_, path_, header, sizeof header, &got, &exists);
      !read.isOk()) {
    return read;
  }
  // A file that is gone, shorter than the counter's end, or holding a different counter at bytes
  // 24 to 27 all count as changed.
  if (!exists || got < sizeof header ||
      bigEndian32(header + 24) != changeCounter_) {
    return inputChanged(path_);
  }
  return Status::ok();
}

}  // namespace quorvel
