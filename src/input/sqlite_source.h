// What the record sources of the survey databases share: the counting
// pass reads the rows into the reader's networks (one small state a
// network); the page pass hands them on from memory, after walking the
// observations again to keep their sightings when a sink wants them, and
// ends by checking that the file is the version counted (its identity and
// its header's change counter; a private copy is its own snapshot).
// `Networks` gives networkCount, fillRecord, handSightings, unreadable,
// unreadableCount and otherRows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "input/record_source.h"
#include "input/sqlite_database.h"
#include "record/record_texts.h"

namespace quorvel {

inline std::optional<std::int64_t> integerAt(const SqliteStatement& row,
                                             int column) {
  if (row.isNull(column)) return std::nullopt;
  return row.integer(column);
}

// A signal in dBm as the survey databases hold it; 0 is none.
constexpr bool isSignalDbm(std::int64_t dBm) {
  return dBm != 0 && dBm >= -150 && dBm <= 30;
}

inline std::optional<double> realAt(const SqliteStatement& row, int column) {
  if (row.isNull(column)) return std::nullopt;
  return row.real(column);
}

template <typename Networks>
class DatabaseSource : public InputFileSource {
 public:
  Status count(std::int64_t* count) override {
    Status read = readRows();
    if (read.isOk() && driveFixSink() != nullptr) {
      read = handDriveFixes(*driveFixSink());
    }
    *count = static_cast<std::int64_t>(networks_.networkCount());
    return read;
  }

  Status reopen(FileIdentity* identity) override {
    if (Status status = files_.identityOf(path_, identity); !status.isOk()) {
      return status;
    }
    // A copy is its own snapshot: the original may go on being written.
    if (!database_->readsCopy()) reopenedSame(*identity);
    next_ = 0;
    ended_ = false;
    networks_.dropSightings();
    if (status_.isOk() && sightingSink() != nullptr) status_ = keepSightings();
    return Status::ok();
  }

  bool next(AccessPointRecord& record) override {
    if (!status_.isOk() || ended_) return false;
    if (next_ < networks_.networkCount()) {
      if (SightingSink* sink = sightingSink(); sink != nullptr) {
        networks_.handSightings(next_, *sink);
      }
      networks_.fillRecord(next_++, record);
      return true;
    }
    ended_ = true;
    if (!database_->readsCopy()) status_ = checkUnchanged();
    if (status_.isOk()) status_ = database_->checkUnchanged();
    return false;
  }

  std::int64_t unreadableCount() const override {
    return networks_.unreadableCount();
  }
  const std::vector<UnreadableRow>& unreadable() const override {
    return networks_.unreadable();
  }
  const OtherRows& otherRows() const override { return networks_.otherRows(); }
  const std::vector<std::string>& notices() const override { return notices_; }

 protected:
  DatabaseSource(FileSystem& files, std::string path,
                 const FileIdentity& identity,
                 std::unique_ptr<SqliteDatabase> database, Networks networks)
      : InputFileSource(files, std::move(path), identity),
        database_(std::move(database)),
        networks_(std::move(networks)) {
    if (!database_->notice().empty()) notices_.push_back(database_->notice());
  }

  // The counting pass's rows, into networks().
  virtual Status readRows() = 0;
  // The page pass's walk that keeps the sightings to hand on.
  virtual Status keepSightings() = 0;
  // The counting pass's walk of the drive's fixes, in time order.
  virtual Status handDriveFixes(DriveFixSink& fixes) = 0;
  // Hands `fixes` each row of `sql` (latitude, longitude, time in
  // `timeUnit`s of a second, in that order) whose position `positionOf`
  // makes usable; `*handed` counts them.
  template <typename PositionOf>
  Status handFixesOf(const std::string& sql, std::int64_t timeUnit,
                     PositionOf positionOf, DriveFixSink& fixes,
                     std::int64_t* handed) const {
    SqliteStatement rows;
    if (Status prepared = database().prepare(sql, &rows); !prepared.isOk()) {
      return prepared;
    }
    while (rows.step()) {
      const std::optional<Position> at =
          positionOf(realAt(rows, 0), realAt(rows, 1));
      if (!at) continue;
      DriveFix fix{*at, std::nullopt};
      if (const std::optional<std::int64_t> time = integerAt(rows, 2);
          time && *time >= 0) {
        const std::int64_t seconds = *time / timeUnit;
        if (isRealSecond(seconds)) {
          fix.time = UtcTime{seconds};
        }
      }
      fixes.take(fix);
      ++*handed;
    }
    return rows.status();
  }

  const SqliteDatabase& database() const { return *database_; }
  Networks& networks() { return networks_; }

 private:
  std::unique_ptr<SqliteDatabase> database_;
  Networks networks_;
  std::vector<std::string> notices_;
  std::size_t next_ = 0;
  bool ended_ = false;
};

// The names of a table's columns, for the queries.
struct TableColumns {
  std::vector<std::string> names;
  bool has(std::string_view name) const {
    for (const std::string& known : names) {
      if (known == name) return true;
    }
    return false;
  }
  // "SELECT a, b FROM table", NULL for a column the table lacks (every
  // table has its rowid).
  std::string select(std::string_view table,
                     std::initializer_list<std::string_view> wanted) const {
    std::string sql = "SELECT ";
    bool first = true;
    for (const std::string_view name : wanted) {
      if (!first) sql += ", ";
      first = false;
      sql += has(name) || name == "rowid" ? std::string(name)
                                          : std::string("NULL");
    }
    sql += " FROM ";
    sql += table;
    return sql;
  }
};

}  // namespace quorvel
