#include "maps/kml_writer.h"

#include <utility>

#include "maps/xml_text.h"

namespace quorvel {
namespace {

std::string_view partSuffix(PointKind kind) {
  switch (kind) {
    case PointKind::kEncrypted:
      return ".encrypted.part";
    case PointKind::kOpen:
      return ".open.part";
    case PointKind::kAdHoc:
      return ".adhoc.part";
  }
  return {};
}

void appendFolderStart(BufferedFile& out, PointKind kind) {
  out.append("<Folder>\n<name>");
  out.append(kindName(kind));
  out.append("</name>\n");
}

// More than the bytes of a placemark besides its texts (about 470), with
// room for a few more fields.
constexpr std::size_t kPlacemarkMarkup = 1024;

void appendPlacemark(BufferedFile& out, const MapPoint& point) {
  const AccessPointRecord& record = point.record;
  const std::string_view name = displayName(point.ssid);
  const std::size_t room = kPlacemarkMarkup + xmlRoom(name) + macRoom(record) +
                           xmlRoom(point.maker) + xmlRoom(point.ssid) +
                           xmlRoom(record.firstSeen) + xmlRoom(point.date) +
                           xmlRoom(record.snrText) + xmlRoom(record.flagsText) +
                           kChannelListSize + 2 * kDegreesSize;
  TextCursor text(out.reserve(room));
  text.raw("<Placemark><name>")
      .xml(name)
      .raw("</name><styleUrl>#")
      .raw(signalStyle(record.snr, (record.flags & kPrivacyFlag) != 0))
      .raw("</styleUrl><ExtendedData><Data name=\"MAC\"><value>")
      .mac(record)
      .raw("</value></Data><Data name=\"Maker\"><value>")
      .xml(point.maker)
      .raw("</value></Data><Data name=\"SSID\"><value>")
      .xml(point.ssid)
      .raw("</value></Data><Data name=\"FirstSeen\"><value>")
      .xml(record.firstSeen)
      .raw("</value></Data><Data name=\"Date\"><value>")
      .xml(point.date)
      .raw("</value></Data><Data name=\"SNR\"><value>")
      .xml(record.snrText)
      .raw("</value></Data><Data name=\"Flags\"><value>")
      .xml(record.flagsText)
      .raw("</value></Data><Data name=\"Channels\"><value>")
      .channels(record.channelBits)
      .raw("</value></Data></ExtendedData><Point><coordinates>")
      .degrees(point.position.longitude)
      .raw(",")
      .degrees(point.position.latitude)
      .raw("</coordinates></Point></Placemark>\n");
  out.commit(text.end());
}

}  // namespace

KmlWriter::KmlWriter(FileSystem& files, std::string path)
    : files_(files), path_(std::move(path)) {}

KmlWriter::~KmlWriter() { removeParts(); }

void KmlWriter::removeParts() {
  for (Folder& folder : folders_) {
    if (folder.partPath.empty()) continue;
    folder.part.abandon();
    // Best effort: the map has failed already, and that failure is the
    // one the run reports.
    (void)files_.remove(folder.partPath);
    folder.partPath.clear();
  }
}

Status KmlWriter::writeBegin(std::string_view title) {
  if (Status status = document_.create(files_, path_); !status.isOk()) {
    return status;
  }
  document_.append(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
      "<Document>\n<name>");
  std::string name;
  appendXmlText(name, withoutTags(title));
  document_.append(name);
  document_.append("</name>\n");
  for (std::string_view style : kSignalStyles) {
    document_.append("<Style id=\"");
    document_.append(style);
    document_.append("\"><IconStyle><Icon><href>");
    document_.append(style);
    document_.append(".gif</href></Icon></IconStyle></Style>\n");
  }
  return Status::ok();
}

Status KmlWriter::writePoint(const MapPoint& point) {
  Folder& folder = folders_[static_cast<std::size_t>(point.kind)];
  if (!folder.started) {
    folder.started = true;
    folder.direct = order_.empty();
    order_.push_back(point.kind);
    if (folder.direct) {
      appendFolderStart(document_, point.kind);
    } else {
      folder.partPath = path_ + std::string(partSuffix(point.kind));
      if (Status status = folder.part.create(files_, folder.partPath);
          !status.isOk()) {
        return status;
      }
    }
  }
  BufferedFile& out = folder.direct ? document_ : folder.part;
  appendPlacemark(out, point);
  return out.flushIfFull();
}

Status KmlWriter::copyFolder(Folder& folder, PointKind kind) {
  // What is still buffered need not go through the part file: it follows
  // the part file's content straight into the document.
  BufferedFile rest;
  folder.part.moveBufferTo(rest);
  if (Status status = folder.part.close(); !status.isOk()) return status;

  std::unique_ptr<ReadableFile> part;
  if (Status status = files_.openForReading(folder.partPath, &part);
      !status.isOk()) {
    return status;
  }
  appendFolderStart(document_, kind);
  if (Status status = document_.appendAllOf(*part); !status.isOk()) {
    return status;
  }
  part.reset();
  if (Status status = files_.remove(folder.partPath); !status.isOk()) {
    return status;
  }
  folder.partPath.clear();
  rest.moveBufferTo(document_);
  document_.append("</Folder>\n");
  return document_.flushIfFull();
}

Status KmlWriter::writeFinish() {
  if (!order_.empty()) document_.append("</Folder>\n");
  for (std::size_t i = 1; i < order_.size(); ++i) {
    Folder& folder = folders_[static_cast<std::size_t>(order_[i])];
    if (Status status = copyFolder(folder, order_[i]); !status.isOk()) {
      return status;
    }
  }
  document_.append("</Document>\n</kml>\n");
  return document_.close();
}

}  // namespace quorvel
