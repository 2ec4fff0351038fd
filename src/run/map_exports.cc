#include "run/map_exports.h"

#include <utility>

#include "version.h"

namespace quorvel {

// The file system as one map's writer sees it: each file it creates is
// checked against the run's protected files first and protected once it
// exists, and forgotten again when the writer removes it.
class MapExports::GuardedFiles : public FileSystem {
 public:
  GuardedFiles(FileSystem& files, ProtectedFiles& protectedFiles,
               ManufacturerTable& table, std::string mapPath, std::string what)
      : files_(files),
        protectedFiles_(protectedFiles),
        table_(table),
        mapPath_(std::move(mapPath)),
        what_(std::move(what)) {}

  Status openForReading(const std::string& path,
                        std::unique_ptr<ReadableFile>* file,
                        FileIdentity* identity) override {
    return files_.openForReading(path, file, identity);
  }

  Status createForWriting(const std::string& path,
                          std::unique_ptr<WritableFile>* file,
                          FileIdentity* identity) override {
    if (Status refused = protectedFiles_.check(files_, path, table_);
        !refused.isOk()) {
      return refused;
    }
    FileIdentity created;
    if (Status status = files_.createForWriting(path, file, &created);
        !status.isOk()) {
      return status;
    }
    protectedFiles_.addMap(
        created, path == mapPath_ ? what_ : "a part file of " + what_);
    if (identity != nullptr) *identity = created;
    return Status::ok();
  }

  Status identityOf(const std::string& path, FileIdentity* identity) override {
    return files_.identityOf(path, identity);
  }

  Status replace(const std::string& from, const std::string& to) override {
    return files_.replace(from, to);
  }

  Status remove(const std::string& path) override {
    FileIdentity identity;
    const bool known = files_.identityOf(path, &identity).isOk();
    Status status = files_.remove(path);
    if (status.isOk() && known) protectedFiles_.removeMap(identity);
    return status;
  }

 private:
  FileSystem& files_;
  ProtectedFiles& protectedFiles_;
  ManufacturerTable& table_;
  std::string mapPath_;
  std::string what_;
};

MapExports::MapExports(FileSystem& files, ProtectedFiles& protectedFiles,
                       ManufacturerTable& table)
    : files_(files), protectedFiles_(protectedFiles), table_(table) {}

MapExports::~MapExports() = default;

Status MapExports::begin(const RunOptions& options,
                         const std::string& outputBase,
                         std::string_view title) {
  auto pathOf = [&](const std::optional<std::string>& option,
                    const char* extension) {
    return option->empty() ? outputBase + extension : *option;
  };
  if (options.kmlPath) {
    const std::string path = pathOf(options.kmlPath, ".kml");
    kmlFiles_ = std::make_unique<GuardedFiles>(files_, protectedFiles_, table_,
                                               path, "the KML map");
    kml_ = std::make_unique<KmlWriter>(*kmlFiles_, path);
    if (Status status = kml_->begin(title); !status.isOk()) return status;
  }
  if (options.gpxPath) {
    const std::string path = pathOf(options.gpxPath, ".gpx");
    gpxFiles_ = std::make_unique<GuardedFiles>(files_, protectedFiles_, table_,
                                               path, "the GPX map");
    gpx_ = std::make_unique<GpxWriter>(*gpxFiles_, path, std::string(kVersion));
    if (Status status = gpx_->begin(title); !status.isOk()) return status;
  }
  return Status::ok();
}

Status MapExports::add(const AccessPointRecord& record, std::string_view maker,
                       std::string_view currentDate) {
  // The table's answer for an unknown key is one space, which the page
  // cell shows as nothing; the maps leave the maker out instead.
  if (maker == " ") maker = {};
  if (kml_) {
    if (Status status = kml_->add(record, maker, currentDate); !status.isOk()) {
      return status;
    }
  }
  if (gpx_) return gpx_->add(record, maker, currentDate);
  return Status::ok();
}

Status MapExports::finish() {
  if (kml_) {
    if (Status status = kml_->finish(); !status.isOk()) return status;
  }
  if (gpx_) return gpx_->finish();
  return Status::ok();
}

std::optional<std::string> MapExports::leftOffLine() const {
  const MapWriter* map =
      kml_ ? static_cast<const MapWriter*>(kml_.get()) : gpx_.get();
  if (map == nullptr || map->pointsLeftOut() == 0) return std::nullopt;
  const std::int64_t count = map->pointsLeftOut();
  return std::to_string(count) +
         (count == 1 ? " access point" : " access points") +
         " without a position left off the maps";
}

}  // namespace quorvel
