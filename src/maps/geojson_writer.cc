/*
 * Writes GeoJSON FeatureCollections: GeoJsonWriter one Point feature per access point, and
 * GeoJsonTrackWriter one LineString per track piece. Each writer creates its file, writes the
 * collection head named after the title, and appends features built in a reused string, with a
 * comma before all but the first. At the end it closes the features array and the object. The
 * track writer keeps a state_ so that calls out of order fail, and once it is kFailed it returns
 * failure_ from every call; the point writer keeps no such state.
 */
#include "maps/geojson_writer.h"

#include <charconv>
#include <utility>

#include "maps/json_text.h"
#include "maps/xml_text.h"

namespace quorvel {
namespace {

// 64 KiB, the most capacity a feature string may keep between features.
constexpr std::size_t kKeptFeatureRoom = std::size_t{64} << 10;

// The leading comma means a member can only follow another property.
void appendMember(std::string& out, std::string_view name,
                  std::string_view text) {
  out.append(",\"").append(name).append("\":");
  appendJsonString(out, text);
}

void appendCollectionHead(BufferedFile& file, std::string_view title);
// `,"name":` and the time in ISO 8601 UTC, or null.
void appendTimeMember(std::string& out, std::string_view name,
                      const std::optional<UtcTime>& time);

}  // namespace

GeoJsonWriter::GeoJsonWriter(OutputFiles& files, std::string path)
    : files_(files), path_(std::move(path)) {}

Status GeoJsonWriter::writeBegin(std::string_view title) {
  if (Status status = file_.create(files_, path_); !status.isOk()) {
    return status;
  }
  appendCollectionHead(file_, title);
  return Status::ok();
}

Status GeoJsonWriter::writePoint(const MapPoint& point) {
  const AccessPointRecord& record = point.record;
  // feature_ is reused so that each feature does not allocate anew.
  std::string& out = feature_;
  out.clear();
  // Features are separated by ",\n", so the first carries no comma.
  if (!first_) out.append(",\n");
  first_ = false;
  out.append(
      "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\","
      "\"coordinates\":[");
  // GeoJSON positions are longitude first, then latitude.
  appendDegrees(out, point.position.longitude);
  out.push_back(',');
  appendDegrees(out, point.position.latitude);
  out.append("]},\"properties\":{\"Name\":");
  appendJsonString(out, displayName(point.ssid));
  appendMember(out, "Kind", kindName(point.kind));
  mac_.clear();
  appendMac(mac_, record);
  appendMember(out, "MAC", mac_);
  appendMember(out, "Maker", point.maker);
  appendMember(out, "SSID", point.ssid);
  // The time in ISO 8601, as in the CSV, so that GIS tools read a date
  // and time rather than a time of day.
  appendTimeMember(out, "FirstSeen", record.firstSeenTime);
  appendMember(out, "Date", point.date);
  out.append(",\"SNR\":");
  char number[16];
  out.append(number,
             std::to_chars(number, number + sizeof number, record.snr).ptr);
  appendMember(out, "Flags", record.flagsText);
  appendMember(out, "Security", securityName(record.security));
  out.append(",\"Channels\":[");
  // Room for the channel list, which writeChannels fills and whose end it returns.
  char channels[kChannelListSize];
  out.append(channels, writeChannels(channels, record, ","));
  out.push_back(']');
  // As the KML: a frequency and a signal only where the survey has them.
  if (record.frequency > 0) {
    out.append(",\"Frequency\":");
    out.append(
        number,
        std::to_chars(number, number + sizeof number, record.frequency).ptr);
  }
  if (record.rssi) {
    out.append(",\"RSSI\":");
    out.append(number,
               std::to_chars(number, number + sizeof number, *record.rssi).ptr);
  }
  out.append("}}");
  file_.append(out);
  // The room a feature of huge texts took is not kept for the rest of the
  // run.
  if (out.capacity() > kKeptFeatureRoom) std::string().swap(out);
  return file_.flushIfFull();
}

Status GeoJsonWriter::writeFinish() {
  // Closes the features array opened by the head, then the collection.
  file_.append("\n]}\n");
  return file_.close();
}

namespace {

// The opening of a FeatureCollection named after the pages' title.
void appendCollectionHead(BufferedFile& file, std::string_view title) {
  std::string head = "{\"type\":\"FeatureCollection\",\"name\":";
  appendJsonString(head, withoutTags(title));
  head.append(",\"features\":[\n");
  file.append(head);
}

void appendTimeMember(std::string& out, std::string_view name,
                      const std::optional<UtcTime>& time) {
  out.append(",\"").append(name).append("\":");
  // A missing time is written as JSON null rather than left out, so every feature has the same
  // properties.
  if (!time) {
    out.append("null");
    return;
  }
  out.push_back('"');
  appendIsoTime(out, time);
  out.push_back('"');
}

}  // namespace

GeoJsonTrackWriter::GeoJsonTrackWriter(OutputFiles& files, std::string path)
    : files_(files), path_(std::move(path)) {}

Status GeoJsonTrackWriter::begin(const OutputHeading& heading) {
  if (state_ == State::kFailed) return failure_;
  if (state_ != State::kNew) {
    return settle(Status::error(path_, "begun twice"), State::kFailed);
  }
  // Kept for trackNameOf, which names each piece by its input.
  inputs_ = heading.inputs;
  Status status = file_.create(files_, path_);
  // The head is written only when the file was created, and the state follows the status through
  // settle.
  if (status.isOk()) appendCollectionHead(file_, heading.title);
  return settle(status, State::kBegun);
}

// Rows are not used by the track file; this only reports an earlier failure.
Status GeoJsonTrackWriter::add(const OutputRow&) {
  if (state_ == State::kFailed) return failure_;
  return Status::ok();
}

Status GeoJsonTrackWriter::addTrack(const TrackPiece& piece) {
  if (state_ == State::kFailed) return failure_;
  if (state_ != State::kBegun) {
    return settle(Status::error(path_, "track added outside begin and finish"),
                  State::kFailed);
  }
  // A LineString needs at least two positions, so a piece of one point or none writes nothing.
  if (piece.points.size() < 2) return Status::ok();
  std::string& out = feature_;
  out.clear();
  if (!first_) out.append(",\n");
  first_ = false;
  out.append(
      "{\"type\":\"Feature\",\"geometry\":{\"type\":\"LineString\","
      "\"coordinates\":[");
  for (std::size_t i = 0; i < piece.points.size(); ++i) {
    if (i > 0) out.push_back(',');
    out.push_back('[');
    appendDegrees(out, piece.points[i].position.longitude);
    out.push_back(',');
    appendDegrees(out, piece.points[i].position.latitude);
    out.push_back(']');
  }
  out.append("]},\"properties\":{\"Name\":");
  appendJsonString(out, trackNameOf(inputs_, piece.input));
  appendMember(out, "Kind", "Track");
  // The start and end come from the first and last points of the piece.
  appendTimeMember(out, "Start", piece.points.front().time);
  appendTimeMember(out, "End", piece.points.back().time);
  out.append("}}");
  file_.append(out);
  if (out.capacity() > kKeptFeatureRoom) std::string().swap(out);
  return settle(file_.flushIfFull(), State::kBegun);
}

Status GeoJsonTrackWriter::finish() {
  if (state_ == State::kFailed) return failure_;
  if (state_ != State::kBegun) {
    return settle(Status::error(path_, "finished without begin"),
                  State::kFailed);
  }
  file_.append("\n]}\n");
  return settle(file_.close(), State::kFinished);
}

// "walk.geojson" gives "walk-track.geojson"; "walk.json" gives "walk.json-track.geojson", and
// ".geojson" alone is not stripped, since it is no longer than the extension.
std::string geoJsonTrackPathOf(const std::string& mapPath) {
  constexpr std::string_view kExtension = ".geojson";
  std::string_view stem = mapPath;
  if (stem.size() > kExtension.size() && stem.ends_with(kExtension)) {
    stem.remove_suffix(kExtension.size());
  }
  return std::string(stem) + "-track.geojson";
}

}  // namespace quorvel
