// The SQLite databases the survey tools write (Kismet's log, the WiGLE
// app's database), read without ever writing to them or beside them:
// opened read-only through the URI's mode=ro (never immutable, which
// would read a half-written log as if it were whole), both passes of a
// run inside one read transaction, so they read one snapshot.
//
// A database that another program is writing (a hot journal beside it: a
// journal file whose header is not zero, as a running Kismet keeps one) or
// that is in WAL mode (mode=ro would still create its -wal and -shm files
// beside it) is read from a private copy, made once in a folder of the
// system's temporary folder, where SQLite rolls an unfinished transaction
// back; the copy goes when the database is closed.  A file that SQLite
// cannot read (not a database, a torn copy, a locked one) fails with
// SQLite's own reason.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "input/record_source.h"
#include "platform/file_system.h"
#include "platform/status.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quorvel {

// The first bytes of an SQLite database file ("SQLite format 3\0").
bool isSqliteStart(std::string_view head);

// The version of the SQLite library the program runs on ("3.40.1").
std::string_view sqliteVersion();

// One query's rows, each read by its columns (0 is the first) until step()
// is false.
class SqliteStatement {
 public:
  SqliteStatement() = default;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  ~SqliteStatement();

  // The next row; false at the end, or when reading failed (status()
  // says so then: a corrupt page is found here).
  bool step();
  const Status& status() const { return status_; }

  bool isNull(int column) const;
  std::int64_t integer(int column) const;
  double real(int column) const;
  // A text or blob column's bytes, valid until the next step().
  std::string_view text(int column) const;

 private:
  friend class SqliteDatabase;
  sqlite3_stmt* statement_ = nullptr;
  const std::string* name_ = nullptr;
  Status status_;
};

class SqliteDatabase {
 public:
  // Opens the database at `path` (a name on the disk) for reading and
  // begins the read transaction; `files` reads its header and the journal
  // beside it.  Not OK when SQLite cannot read it.
  static Status open(FileSystem& files, const std::string& path,
                     std::unique_ptr<SqliteDatabase>* database);
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;
  // Ends the transaction, closes the database and removes the copy.
  ~SqliteDatabase();

  // What the console should say about how the database is read (that it
  // is read from a copy, and why); empty when read in place.
  const std::string& notice() const { return notice_; }
  bool readsCopy() const { return !copyFolder_.empty(); }

  Status prepare(std::string_view sql, SqliteStatement* statement) const;
  // The names of the columns of `table`; none when there is no such table.
  Status columnsOf(std::string_view table,
                   std::vector<std::string>* columns) const;
  // The value of an integer PRAGMA such as user_version.
  Status pragmaValue(std::string_view pragma, std::int64_t* value) const;

  // OK when the file still holds the version opened: its header's change
  // counter is the one read at the start (a database read from a copy is
  // its own snapshot and always is).
  Status checkUnchanged() const;

 private:
  SqliteDatabase(FileSystem& files, std::string path)
      : files_(files), path_(std::move(path)) {}
  Status failure(std::string_view what) const;

  FileSystem& files_;
  const std::string path_;
  sqlite3* db_ = nullptr;
  bool inTransaction_ = false;
  std::uint32_t changeCounter_ = 0;
  std::string copyFolder_;  // of the private copy, when there is one
  std::string notice_;
};

// The source of a database SQLite could not read: its counting pass fails
// with `status` (the run's "Unable to read input file").
std::unique_ptr<RecordSource> sourceFailingWith(Status status);

}  // namespace quorvel
