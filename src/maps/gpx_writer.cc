/*
 * Writes the GPX document as raw and XML-escaped text through MapText onto a BufferedFile. Begin
 * writes a header, each point a wpt, each track piece a trkseg inside a trk per input, and finish
 * the closing tags. Fixed-size fields such as degrees, times and channel lists are written in
 * place into a bounded span, and each lambda returns the end of what it wrote. Points and tracks
 * flush only when the buffer is full, and finish closes any open trk and then the file.
 */
#include "maps/gpx_writer.h"

#include <algorithm>
#include <utility>

#include "maps/xml_text.h"

namespace quorvel {
namespace {

constexpr std::string_view kTimeOpen = "<time>";
constexpr std::string_view kTimeClose = "</time>";
constexpr std::string_view kChannelsLabel = "; channels ";

// Returns the end of the copy, so a lambda can hand it straight back as its result.
char* copied(std::string_view text, char* out) {
  return std::copy(text.begin(), text.end(), out);
}

// One more part of the description, when there is anything to say.
void appendPart(MapText& text, std::string_view label, std::string_view value) {
  if (!value.empty()) text.raw("; ").raw(label).xml(value);
}

// `lat="..." lon="..."` of a point, and the end of its start tag.
void appendPlace(MapText& text, const Position& position) {
  text.raw(" lat=\"").degrees(position.latitude).raw("\" lon=\"");
  // The schema takes longitudes from -180 up to but not including 180;
  // both name the same meridian.
  text.bounded(kDegreesSize, [&](char* at) {
    char* end = writeDegrees(at, position.longitude);
    // The longitude is written first; only a result of exactly "180" is overwritten in place with
    // "-180".
    if (std::string_view(at, static_cast<std::size_t>(end - at)) != "180") {
      return end;
    }
    return copied("-180", at);
  });
  text.raw("\">");
}

// A time element, or nothing without a time.
void appendTime(MapText& text, const std::optional<UtcTime>& time) {
  text.bounded(kTimeOpen.size() + kIsoTimeSize + kTimeClose.size(),
               [&](char* at) {
                 // Returning `at` leaves the span empty, so no element is written.
                 if (!time) return at;
                 // The time goes in after room for the open tag, whose length is fixed; then the
                 // tag is copied before it and the close tag after its end.
                 char* end = writeIsoTime(at + kTimeOpen.size(), *time);
                 copied(kTimeOpen, at);
                 return copied(kTimeClose, end);
               });
}

void appendWaypoint(BufferedFile& out, const MapPoint& point) {
  const AccessPointRecord& record = point.record;
  MapText text(out);
  text.raw("<wpt");
  appendPlace(text, point.position);
  appendTime(text, record.firstSeenTime);

  // GPX orders a waypoint's children as time, name, desc, sym, type, so the parts are appended in
  // that order.
  text.raw("<name>")
      .xml(displayName(point.ssid))
      .raw("</name><desc>MAC ")
      .mac(record);
  appendPart(text, "maker ", point.maker);
  appendPart(text, "SNR ", record.snrText);
  appendPart(text, "flags ", record.flagsText);
  text.bounded(kChannelsLabel.size() + kChannelListSize, [&](char* at) {
    char* list = at + kChannelsLabel.size();
    char* end = writeChannels(list, record);
    // An empty channel list writes nothing, not even the label.
    if (end == list) return at;
    copied(kChannelsLabel, at);
    return end;
  });
  if (record.frequency > 0) {
    text.raw("; frequency ").number(record.frequency).raw(" MHz");
  }
  if (record.rssi) text.raw("; RSSI ").number(*record.rssi).raw(" dBm");
  text.raw("</desc><sym>").raw(kindName(point.kind)).raw("</sym>");
  if (!record.networkType.empty()) {
    text.raw("<type>").xml(record.networkType).raw("</type>");
  }
  text.raw("</wpt>\n");
}

}  // namespace

GpxWriter::GpxWriter(OutputFiles& files, std::string path, std::string version)
    : files_(files), path_(std::move(path)), version_(std::move(version)) {}

Status GpxWriter::writeBegin(std::string_view title) {
  // If the file cannot be created, nothing is buffered and the failure goes straight back.
  if (Status status = file_.create(files_, path_); !status.isOk()) {
    return status;
  }
  MapText(file_)
      .raw(
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<gpx version=\"1.1\" creator=\"Quorvel ")
      .xml(version_)
      .raw(
          "\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
          "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
          "http://www.topografix.com/GPX/1/1/gpx.xsd\">\n"
          "<metadata><name>")
      .xml(withoutTags(title))
      .raw("</name></metadata>\n");
  return Status::ok();
}

Status GpxWriter::writePoint(const MapPoint& point) {
  appendWaypoint(file_, point);
  return file_.flushIfFull();
}

Status GpxWriter::writeTrack(const TrackPiece& piece, std::string_view name) {
  {
    MapText text(file_);
    // A new trk starts at the first piece and whenever the input changes, closing the one before;
    // pieces of the same input in a row share one trk, each in its own trkseg.
    if (!trackOpen_ || trackInput_ != piece.input) {
      if (trackOpen_) text.raw("</trk>\n");
      trackOpen_ = true;
      trackInput_ = piece.input;
      text.raw("<trk><name>").xml(name).raw("</name>\n");
    }
    text.raw("<trkseg>\n");
    for (const TrackPoint& point : piece.points) {
      text.raw("<trkpt");
      appendPlace(text, point.position);
      appendTime(text, point.time);
      text.raw("</trkpt>\n");
    }
    text.raw("</trkseg>\n");
  }
  // Flushed only once the buffer is full, like the waypoints.
  return file_.flushIfFull();
}

Status GpxWriter::writeFinish() {
  // A trk is still open only if a track piece was written.
  if (trackOpen_) file_.append("</trk>\n");
  file_.append("</gpx>\n");
  return file_.close();
}

}  // namespace quorvel
