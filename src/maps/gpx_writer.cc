#include "maps/gpx_writer.h"

#include <utility>

#include "maps/xml_text.h"

namespace quorvel {
namespace {

// One more part of the description, when there is anything to say.
void appendPart(std::string& out, std::string_view label,
                std::string_view value) {
  if (value.empty()) return;
  out.append("; ").append(label);
  appendXmlText(out, value);
}

}  // namespace

GpxWriter::GpxWriter(FileSystem& files, std::string path, std::string version)
    : files_(files), path_(std::move(path)), version_(std::move(version)) {}

Status GpxWriter::writeBegin(std::string_view title) {
  if (Status status = file_.create(files_, path_); !status.isOk()) {
    return status;
  }
  std::string& out = file_.text();
  out.append(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" creator=\"Quorvel ");
  appendXmlText(out, version_);
  out.append(
      "\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
      "http://www.topografix.com/GPX/1/1/gpx.xsd\">\n"
      "<metadata><name>");
  appendXmlText(out, withoutTags(title));
  out.append("</name></metadata>\n");
  return Status::ok();
}

Status GpxWriter::writePoint(const MapPoint& point) {
  const AccessPointRecord& record = point.record;
  std::string& out = file_.text();
  out.append("<wpt lat=\"");
  appendDegrees(out, point.position.latitude);
  out.append("\" lon=\"");
  // The schema takes longitudes from -180 up to but not including 180;
  // both name the same meridian.
  const std::size_t lon = out.size();
  appendDegrees(out, point.position.longitude);
  if (std::string_view(out).substr(lon) == "180") out.insert(lon, 1, '-');
  out.append("\">");

  const std::size_t time = out.size();
  out.append("<time>");
  if (appendIsoTime(out, point.date, record.firstSeen)) {
    out.append("</time>");
  } else {
    out.resize(time);
  }

  out.append("<name>");
  appendXmlText(out, displayName(point.ssid));
  out.append("</name><desc>");
  out.append("MAC ");
  for (std::size_t i = 0; i < record.macOctets.size(); ++i) {
    if (i > 0) out.push_back(':');
    appendXmlText(out, record.macOctets[i]);
  }
  appendPart(out, "maker ", point.maker);
  appendPart(out, "SNR ", record.snrText);
  appendPart(out, "flags ", record.flagsText);
  appendPart(out, "channels ", channelList(record.channelBits));
  out.append("</desc><sym>").append(kindName(point.kind)).append("</sym>");
  if (!record.networkType.empty()) {
    out.append("<type>");
    appendXmlText(out, record.networkType);
    out.append("</type>");
  }
  out.append("</wpt>\n");
  return file_.flushIfFull();
}

Status GpxWriter::writeFinish() {
  file_.text().append("</gpx>\n");
  return file_.close();
}

}  // namespace quorvel
