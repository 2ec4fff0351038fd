#include "maps/gpx_writer.h"

#include <utility>

#include "maps/xml_text.h"

namespace quorvel {
namespace {

// More than the bytes of a waypoint besides its texts (about 150), with
// room for a few more fields.
constexpr std::size_t kWaypointMarkup = 512;

// One more part of the description, when there is anything to say.
void appendPart(TextCursor& text, std::string_view label,
                std::string_view value) {
  if (!value.empty()) text.raw("; ").raw(label).xml(value);
}

}  // namespace

GpxWriter::GpxWriter(FileSystem& files, std::string path, std::string version)
    : files_(files), path_(std::move(path)), version_(std::move(version)) {}

Status GpxWriter::writeBegin(std::string_view title) {
  if (Status status = file_.create(files_, path_); !status.isOk()) {
    return status;
  }
  std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" creator=\"Quorvel ";
  appendXmlText(head, version_);
  head.append(
      "\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
      "http://www.topografix.com/GPX/1/1/gpx.xsd\">\n"
      "<metadata><name>");
  appendXmlText(head, withoutTags(title));
  head.append("</name></metadata>\n");
  file_.append(head);
  return Status::ok();
}

Status GpxWriter::writePoint(const MapPoint& point) {
  const AccessPointRecord& record = point.record;
  const std::string_view name = displayName(point.ssid);
  const std::size_t room = kWaypointMarkup + 2 * kDegreesSize + kIsoTimeSize +
                           xmlRoom(name) + macRoom(record) +
                           xmlRoom(point.maker) + xmlRoom(record.snrText) +
                           xmlRoom(record.flagsText) + kChannelListSize +
                           xmlRoom(record.networkType);
  TextCursor text(file_.reserve(room));
  text.raw("<wpt lat=\"").degrees(point.position.latitude).raw("\" lon=\"");
  // The schema takes longitudes from -180 up to but not including 180;
  // both name the same meridian.
  char* lon = text.end();
  text.degrees(point.position.longitude);
  if (std::string_view(lon, static_cast<std::size_t>(text.end() - lon)) ==
      "180") {
    text = TextCursor(lon);
    text.raw("-180");
  }
  text.raw("\">");

  char* beforeTime = text.end();
  text.raw("<time>");
  if (char* time = text.end();
      text.isoTime(point.date, record.firstSeen).end() == time) {
    text = TextCursor(beforeTime);
  } else {
    text.raw("</time>");
  }

  text.raw("<name>").xml(name).raw("</name><desc>MAC ").mac(record);
  appendPart(text, "maker ", point.maker);
  appendPart(text, "SNR ", record.snrText);
  appendPart(text, "flags ", record.flagsText);
  char* beforeChannels = text.end();
  text.raw("; channels ");
  if (char* list = text.end();
      text.channels(record.channelBits).end() == list) {
    text = TextCursor(beforeChannels);
  }
  text.raw("</desc><sym>").raw(kindName(point.kind)).raw("</sym>");
  if (!record.networkType.empty()) {
    text.raw("<type>").xml(record.networkType).raw("</type>");
  }
  text.raw("</wpt>\n");
  file_.commit(text.end());
  return file_.flushIfFull();
}

Status GpxWriter::writeFinish() {
  file_.append("</gpx>\n");
  return file_.close();
}

}  // namespace quorvel
