#include "maps/gpx_writer.h"

#include <utility>

#include "maps/xml_text.h"

namespace quorvel {
namespace {

// One more part of the description, when there is anything to say.
void appendPart(MapText& text, std::string_view label, std::string_view value) {
  if (!value.empty()) text.raw("; ").raw(label).xml(value);
}

void appendWaypoint(BufferedFile& out, const MapPoint& point) {
  const AccessPointRecord& record = point.record;
  MapText text(out);
  text.raw("<wpt lat=\"").degrees(point.position.latitude).raw("\" lon=\"");
  // The schema takes longitudes from -180 up to but not including 180;
  // both name the same meridian.
  char longitude[kDegreesSize];
  std::string_view lon(
      longitude,
      static_cast<std::size_t>(
          writeDegrees(longitude, point.position.longitude) - longitude));
  text.raw(lon == "180" ? "-180" : lon).raw("\">");

  char time[kIsoTimeSize];
  if (const char* end = writeIsoTime(time, point.date, record.firstSeen);
      end != time) {
    text.raw("<time>")
        .raw(std::string_view(time, static_cast<std::size_t>(end - time)))
        .raw("</time>");
  }

  text.raw("<name>")
      .xml(displayName(point.ssid))
      .raw("</name><desc>MAC ")
      .mac(record);
  appendPart(text, "maker ", point.maker);
  appendPart(text, "SNR ", record.snrText);
  appendPart(text, "flags ", record.flagsText);
  char channels[kChannelListSize];
  if (const char* end = writeChannelList(channels, record.channelBits);
      end != channels) {
    text.raw("; channels ")
        .raw(std::string_view(channels,
                              static_cast<std::size_t>(end - channels)));
  }
  text.raw("</desc><sym>").raw(kindName(point.kind)).raw("</sym>");
  if (!record.networkType.empty()) {
    text.raw("<type>").xml(record.networkType).raw("</type>");
  }
  text.raw("</wpt>\n");
}

}  // namespace

GpxWriter::GpxWriter(FileSystem& files, std::string path, std::string version)
    : files_(files), path_(std::move(path)), version_(std::move(version)) {}

Status GpxWriter::writeBegin(std::string_view title) {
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

Status GpxWriter::writeFinish() {
  file_.append("</gpx>\n");
  return file_.close();
}

}  // namespace quorvel
