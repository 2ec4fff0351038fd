/*
 * Tests SqliteDatabase on real SQLite files made in temporary folders. It checks whether each
 * journal mode and writer state is read in place or from a copy, with no file added or changed
 * beside the database. It checks the reasons unreadable and locked files fail with, that the
 * change counter catches a write between open and the check, and that names holding URI characters
 * open.
 */
#include "input/sqlite_database.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "sqlite_fixture.h"
#include "test_util.h"

namespace quorvel {
namespace {

// -1 marks a query that gave no row, so it can never equal an expected count.
std::int64_t rowsOf(const SqliteDatabase& database) {
  SqliteStatement rows;
  EXPECT_TRUE(database.prepare("SELECT count(*) FROM t", &rows).isOk());
  return rows.step() ? rows.integer(0) : -1;
}

// How a database is read: in place, or from a copy when another program
// is writing it; never a file beside it.
TEST(SqliteDatabaseTest, InPlaceOrFromACopy) {
  // Only a hot journal or WAL mode leads to a copy, while PERSIST at rest leaves a zeroed journal
  // and is read in place; each case expects the two committed rows, never the writer's uncommitted
  // ones.
  static const struct {
    const char* name;
    const char* mode;
    bool holdWrite;  // a writer with an open transaction
    bool copy;
    std::int64_t rows;
  } kCases[] = {
      {"at rest", "DELETE", false, false, 2},
      {"persistent journal at rest", "PERSIST", false, false, 2},
      {"a write in progress", "PERSIST", true, true, 2},
      {"WAL mode", "WAL", false, true, 2},
      {"WAL mode with a writer", "WAL", true, true, 2},
  };
  for (const auto& c : kCases) {
    testing::ScopedTempDir dir;
    const std::string path = dir.file("live.kismet");
    testing::runSql(path,
                    std::string("PRAGMA journal_mode=") + c.mode +
                        "; CREATE TABLE t (a); INSERT INTO t VALUES (1), (2);");
    // Stays open past the database's close, so its transaction is still in progress while open
    // reads.
    std::optional<testing::Connection> writer;
    if (c.holdWrite) {
      writer.emplace(path);
      // Small enough a cache that the write reaches the file uncommitted.
      writer->run(
          "PRAGMA cache_size=1; BEGIN; INSERT INTO t SELECT randomblob(5000) "
          "FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 "
          "FROM n WHERE i < 200) SELECT i FROM n);");
    }
    // The folder's files before opening; comparing them after reading shows nothing was written or
    // left beside the database.
    const auto before = testing::snapshot(dir.path());
    SystemFileSystem files;
    std::unique_ptr<SqliteDatabase> database;
    Status opened = SqliteDatabase::open(files, path, &database);
    ASSERT_TRUE(opened.isOk()) << c.name << opened.toString();
    EXPECT_EQ(c.copy, database->readsCopy()) << c.name;
    // The notice is non-empty exactly when a copy is read, and it names the original path.
    EXPECT_EQ(c.copy, !database->notice().empty()) << c.name;
    if (c.copy) {
      EXPECT_NE(std::string::npos, database->notice().find(path)) << c.name;
    }
    EXPECT_EQ(c.rows, rowsOf(*database)) << c.name;
    EXPECT_TRUE(database->checkUnchanged().isOk()) << c.name;
    EXPECT_EQ(before, testing::snapshot(dir.path())) << c.name;
    database.reset();
    // The writer was not stalled, and the copy is gone.
    if (writer) writer->run("COMMIT;");
  }
}

// Each case makes a file that SQLite rejects on the first read; the status names the database's
// path and carries SQLite's own message.
TEST(SqliteDatabaseTest, UnreadableDatabases) {
  static const struct {
    const char* name;
    void (*make)(const std::string& path);
    std::string reason;
  } kCases[] = {
      {"not a database",
       [](const std::string& path) {
         // A valid magic followed by filler, so the first bytes match while the rest of the header
         // does not.
         testing::writeFile(path, std::string("SQLite format 3\0", 16) +
                                      std::string(200, 'x'));
       },
       "SQLite: file is not a database"},
      {"torn copy",
       [](const std::string& path) {
         testing::runSql(path, "CREATE TABLE t (a); CREATE TABLE u (b);");
         const std::string whole = testing::readFile(path);
         // Keeps the 100-byte header and overwrites every later byte with 0x7f, so the schema page
         // is garbage when the first read reaches it.
         testing::writeFile(path, whole.substr(0, 100) +
                                      std::string(whole.size() - 100, '\x7f'));
       },
       "SQLite: database disk image is malformed"},
  };
  for (const auto& c : kCases) {
    testing::ScopedTempDir dir;
    const std::string path = dir.file("x.kismet");
    c.make(path);
    SystemFileSystem files;
    std::unique_ptr<SqliteDatabase> database;
    Status opened = SqliteDatabase::open(files, path, &database);
    EXPECT_FALSE(opened.isOk()) << c.name;
    EXPECT_EQ(path, opened.path()) << c.name;
    EXPECT_EQ(c.reason, opened.reason()) << c.name;
  }
}

// A database another connection holds locked fails with SQLite's reason.
TEST(SqliteDatabaseTest, Locked) {
  testing::ScopedTempDir dir;
  const std::string path = dir.file("x.kismet");
  testing::runSql(path, "CREATE TABLE t (a);");
  testing::Connection holder(path);
  holder.run("BEGIN EXCLUSIVE;");
  // With no journal, open reads in place rather than copying, and its schema read meets the
  // exclusive lock once the busy timeout runs out.
  ASSERT_FALSE(testing::fileExists(path + "-journal"));
  SystemFileSystem files;
  std::unique_ptr<SqliteDatabase> database;
  Status opened = SqliteDatabase::open(files, path, &database);
  EXPECT_EQ("SQLite: database is locked", opened.reason());
  holder.run("ROLLBACK;");
}

// The change counter tells a database written between the passes.
TEST(SqliteDatabaseTest, ChangeCounter) {
  testing::ScopedTempDir dir;
  const std::string path = dir.file("x.kismet");
  testing::runSql(path, "CREATE TABLE t (a);");
  SystemFileSystem files;
  std::unique_ptr<SqliteDatabase> database;
  ASSERT_TRUE(SqliteDatabase::open(files, path, &database).isOk());
  database.reset();  // lets a writer in
  ASSERT_TRUE(SqliteDatabase::open(files, path, &database).isOk());
  std::string bytes = testing::readFile(path);
  // Byte 27 is the low byte of the change counter at bytes 24 to 27, so this adds one to the
  // counter while the database is still open.
  bytes[27] = static_cast<char>(bytes[27] + 1);
  testing::writeFile(path, bytes);
  EXPECT_EQ("changed while it was being converted",
            database->checkUnchanged().reason());
}

TEST(SqliteDatabaseTest, ReadOnlyUriOfOddNames) {
  // '#' and '%' must be escaped in the read-only URI; left unescaped, %20 would make SQLite look
  // for a name holding a space.
  std::vector<std::string> names = {"a#b%20.kismet"};
#ifndef _WIN32
  // No Windows name holds a question mark, and the program's names there
  // are in the ANSI code page, where the test's SQLite takes UTF-8.
  names.push_back("a?b.kismet");
  // A UTF-8 name, passed to SQLite unchanged off Windows.
  names.push_back("caf\xc3\xa9.kismet");
#endif
  for (const std::string& name : names) {
    testing::ScopedTempDir dir;
    const std::string path = dir.file(name);
    testing::runSql(path, "CREATE TABLE t (a); INSERT INTO t VALUES (1);");
    SystemFileSystem files;
    std::unique_ptr<SqliteDatabase> database;
    Status opened = SqliteDatabase::open(files, path, &database);
    ASSERT_TRUE(opened.isOk()) << name << opened.toString();
    EXPECT_EQ(1, rowsOf(*database)) << name;
  }
}

}  // namespace
}  // namespace quorvel
