// Databases the tests write themselves with SQLite, and what a record
// source gives of one.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"
#include "input/record_source.h"
#include "platform/file_system.h"
#include "record/sighting_stats.h"
#include "test_util.h"

namespace quorvel::testing {

// Runs `sql` on the database at `path` (made when absent); fails the test
// with SQLite's message.
inline void runSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db)) << path;
  char* message = nullptr;
  // Without waiting for the disk: the tests' files are scratch.
  sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  const std::string reason = message != nullptr ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  ASSERT_EQ(SQLITE_OK, result) << reason;
}

// An open connection, for a test that holds a transaction or a lock.
class Connection {
 public:
  explicit Connection(const std::string& path) {
    EXPECT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db_));
  }
  ~Connection() { sqlite3_close(db_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  void run(const std::string& sql) {
    char* message = nullptr;
    const int result =
        sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(SQLITE_OK, result) << (message != nullptr ? message : "") << sql;
    sqlite3_free(message);
  }

 private:
  sqlite3* db_ = nullptr;
};

// The bytes of a database made by `sql`.
inline std::string databaseBytes(const std::string& sql) {
  ScopedTempDir dir;
  runSql(dir.file("made.sqlite"), sql);
  return readFile(dir.file("made.sqlite"));
}

// A database made by `sql` as a program that lost power in the middle of
// a write leaves it: its file and its hot journal (PERSIST mode, as Kismet
// keeps it), of a transaction that adds rows to `table` and was never
// committed.
struct CrashedDatabase {
  std::string database;
  std::string journal;
};
inline CrashedDatabase crashedDatabase(const std::string& sql,
                                       const std::string& uncommitted) {
  ScopedTempDir dir;
  const std::string path = dir.file("live.sqlite");
  runSql(path, "PRAGMA journal_mode=PERSIST;" + sql);
  Connection writer(path);
  // A cache of one page spills the write into the file before its commit.
  writer.run("PRAGMA cache_size=1; BEGIN;" + uncommitted);
  CrashedDatabase crashed{readFile(path), readFile(path + "-journal")};
  writer.run("ROLLBACK;");
  return crashed;
}

// What one walk of a source gave.
struct Walked {
  Status opened;
  Status counted;
  std::int64_t count = 0;
  std::vector<AccessPointRecord> records;
  std::vector<std::vector<Sighting>> sightings;  // a list a record
  std::vector<SightingStats> grouped;            // and the grouped ones
  Status status;
  std::unique_ptr<RecordSource> source;
};

class ListSink : public SightingSink {
 public:
  void take(const Sighting& sighting) override { taken.push_back(sighting); }
  void takeGrouped(const SightingStats& stats) override {
    grouped.merge(stats);
  }
  std::vector<Sighting> taken;
  SightingStats grouped;  // of a source that groups its rows
};

// Opens the input at `path` as the run does, counts it and walks its page
// pass, collecting the sightings when `sightings`.
inline Walked walk(FileSystem& files, const std::string& path,
                   bool sightings = false) {
  Walked walked;
  walked.opened = openRecordSource(files, path, &walked.source, true);
  if (!walked.opened.isOk()) return walked;
  ListSink sink;
  if (sightings) walked.source->handSightingsTo(&sink);
  walked.counted = walked.source->count(&walked.count);
  if (!walked.counted.isOk()) return walked;
  FileIdentity identity;
  walked.status = walked.source->reopen(&identity);
  if (!walked.status.isOk()) return walked;
  AccessPointRecord record;
  while (walked.source->next(record)) {
    walked.records.push_back(record);
    walked.sightings.push_back(sink.taken);
    walked.grouped.push_back(sink.grouped);
    sink.taken.clear();
    sink.grouped.clear();
  }
  walked.status = walked.source->status();
  return walked;
}

}  // namespace quorvel::testing
