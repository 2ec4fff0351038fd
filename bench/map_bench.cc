// The cost of the maps per access point: 100,000 points written as KML, as
// GPX and as both, into files that drop what they get (the writers' own
// cost) and into real files in a temporary folder (with the disk and, for
// the KML, the copy of the part files).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "maps/gpx_writer.h"
#include "maps/kml_writer.h"
#include "platform/file_system.h"

namespace {

using quorvel::AccessPointRecord;
using quorvel::FileIdentity;
using quorvel::FileSystem;
using quorvel::ReadableFile;
using quorvel::Status;
using quorvel::WritableFile;

// Each iteration writes this many records, cycling through the thousand survey records, so each
// record goes out 100 times; the counters divide by this count.
constexpr int kPoints = 100000;

// Files that take every write and hold nothing.
class NullFileSystem : public FileSystem {
 public:
  // Each read hands back zero bytes, so any file opened here reads as empty.
  Status openForReading(const std::string&, std::unique_ptr<ReadableFile>* file,
                        FileIdentity* = nullptr) override {
    *file = std::make_unique<Empty>();
    return Status::ok();
  }
  // Every file, whatever its path, appends to the one shared `bytes` counter, so the total covers
  // all maps of all iterations.
  Status openForOutput(const std::string&, std::unique_ptr<WritableFile>* file,
                       FileIdentity* identity) override {
    *identity = FileIdentity();
    *file = std::make_unique<Sink>(&bytes);
    return Status::ok();
  }
  // Nothing is ever held, so a file is always reported as newly created.
  Status createIfAbsent(const std::string& path,
                        std::unique_ptr<WritableFile>* file,
                        FileIdentity* identity, bool* created) override {
    *created = true;
    return openForOutput(path, file, identity);
  }
  Status createTemporary(const std::string& path,
                         std::unique_ptr<WritableFile>* file) override {
    FileIdentity identity;
    return openForOutput(path, file, &identity);
  }
  // No file exists here to have an identity, so this always fails with the path.
  Status identityOf(const std::string& path, FileIdentity*) override {
    return Status::error(path, "none");
  }
  Status replace(const std::string&, const std::string&) override {
    return Status::ok();
  }
  Status remove(const std::string&) override { return Status::ok(); }

  // Grows over the whole run; writeMaps divides it by the iteration count to get the bytes of one
  // run.
  std::int64_t bytes = 0;

 private:
  class Empty : public ReadableFile {
   public:
    Status read(char*, std::size_t, std::size_t* got) override {
      *got = 0;
      return Status::ok();
    }
  };
  class Sink : public WritableFile {
   public:
    explicit Sink(std::int64_t* bytes) : bytes_(bytes) {}
    Status append(std::string_view data) override {
      // Keeps the compiler from dropping the writers' formatting, whose result is otherwise never
      // used.
      benchmark::DoNotOptimize(data.data());
      *bytes_ += static_cast<std::int64_t>(data.size());
      return Status::ok();
    }
    Status close() override { return Status::ok(); }
    // A writer that reads its own output back gets zero bytes, so any copying of what it wrote
    // costs nothing in the null runs.
    Status readBack(std::unique_ptr<ReadableFile>* reader) override {
      *reader = std::make_unique<Empty>();
      return Status::ok();
    }

   private:
    std::int64_t* bytes_;
  };
};

// A thousand different access points with the mix of names, kinds and
// signal levels of a real drive, cycled through.
std::vector<AccessPointRecord> survey() {
  // The names include bytes that XML must escape (<, >, &) and a byte above 0x7F, so the writers'
  // escaping is part of the cost.
  static const char* const kNames[] = {"linksys ",       " ",
                                       "home network ",  "NETGEAR ",
                                       "<guest> ",       "Smith & Sons ",
                                       "caf\xE9 libre ", "tsunami ",
                                       "WLAN-7F3A ",     "default "};
  static const char* const kFlags[] = {"0011", "0001", "0411", "0002", "0401"};
  std::vector<AccessPointRecord> records(1000);
  for (int i = 0; i < 1000; ++i) {
    AccessPointRecord& r = records[static_cast<std::size_t>(i)];
    char text[32];
    r.latHemisphere = "N";
    // For i = 10 the latitude is "40.1234877" and the longitude "W 75.7654151"; through i = 999
    // both stay seven digits.
    std::snprintf(text, sizeof text, "40.%07d", 1234567 + i * 31);
    r.latitude = text;
    std::snprintf(text, sizeof text, "W 75.%07d", 7654321 - i * 17);
    r.longitude = text;
    r.ssid = kNames[i % 10];
    r.flagsText = kFlags[i % 5];
    r.flags = std::stoi(r.flagsText, nullptr, 16);
    r.networkType = r.flags == 2 ? "ad-hoc" : "BSS";
    r.macOctets = {"00", "06", "25", "a1", "b2", "c3"};
    // The last octet is i & 0xff, so i = 300 gives "2c" and the thousand records share 256
    // addresses.
    std::snprintf(text, sizeof text, "%02x", i & 0xff);
    r.macOctets[5] = text;
    // For i = 999 this gives "14:16:39 (GMT)"; i stays below 3600, so the hour is always 14.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d (GMT)", 14 + i / 3600,
                  i / 60 % 60, i % 60);
    r.firstSeen = text;
    // Ranges over 0 to 44.
    r.snr = i * 7 % 45;
    r.snrText = std::to_string(r.snr);
    r.channelBits = i % 3 == 0 ? "00000842" : "00000040";
  }
  return records;
}

void finishCounters(benchmark::State& state, std::int64_t bytes) {
  state.SetItemsProcessed(state.iterations() * kPoints);
  // A rate of points per second, inverted, reports the seconds spent on one point.
  state.counters["per_point"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kPoints,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_point"] =
      static_cast<double>(bytes) / static_cast<double>(kPoints);
}

enum Maps { kKml = 1, kGpx = 2 };

// 100,000 points into the maps `maps` names, as the run will write them:
// each record to each map in turn.
void writeMaps(benchmark::State& state, int maps, bool disk) {
  const std::vector<AccessPointRecord> records = survey();
  // The process id keeps concurrent runs from sharing a folder; the folder is made only for the
  // disk runs.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("quorvel-map-bench-" + std::to_string(::getpid()));
  if (disk) std::filesystem::create_directory(dir);
  NullFileSystem null;
  quorvel::SystemFileSystem posix;
  FileSystem& files = disk ? static_cast<FileSystem&>(posix) : null;
  // For the null file system the path is only a name, since no file is kept.
  const std::string base = disk ? (dir / "survey").string() : "null";

  for (auto _ : state) {
    // The writers are rebuilt each iteration, so begin and finish are timed along with the points.
    std::vector<std::unique_ptr<quorvel::MapWriter>> writers;
    if (maps & kKml) {
      writers.push_back(
          std::make_unique<quorvel::KmlWriter>(files, base + ".kml"));
    }
    if (maps & kGpx) {
      writers.push_back(
          std::make_unique<quorvel::GpxWriter>(files, base + ".gpx", "1.0"));
    }
    for (auto& writer : writers) {
      if (!writer->begin("Benchmark survey").isOk())
        state.SkipWithError("begin");
    }
    for (int i = 0; i < kPoints; ++i) {
      const AccessPointRecord& record =
          records[static_cast<std::size_t>(i) % records.size()];
      for (auto& writer : writers) {
        const Status status =
            writer->add(record, "Linksys Group, Inc.", "2004-06-13");
        if (!status.isOk()) state.SkipWithError(status.toString().c_str());
      }
    }
    for (auto& writer : writers) {
      if (!writer->finish().isOk()) state.SkipWithError("finish");
    }
  }

  // The maximum with 1 avoids dividing by zero when no iteration ran.
  std::int64_t bytes =
      null.bytes / std::max<std::int64_t>(state.iterations(), 1);
  if (disk) {
    // On disk the sizes come from the files the last iteration left; an extension this run did not
    // write sets the error code and adds nothing.
    bytes = 0;
    for (const char* extension : {".kml", ".gpx"}) {
      std::error_code ignored;
      const auto size = std::filesystem::file_size(base + extension, ignored);
      if (!ignored) bytes += static_cast<std::int64_t>(size);
    }
    // The folder and every file in it go, so later runs start empty.
    std::filesystem::remove_all(dir);
  }
  finishCounters(state, bytes);
}

// Each map alone and both together, first into the null files for the writers' own cost, then onto
// disk.
BENCHMARK_CAPTURE(writeMaps, kml_null, kKml, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writeMaps, gpx_null, kGpx, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writeMaps, both_null, kKml | kGpx, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writeMaps, kml_disk, kKml, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writeMaps, gpx_disk, kGpx, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writeMaps, both_disk, kKml | kGpx, true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
