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

void appendFolderStart(std::string& out, PointKind kind) {
  out.append("<Folder>\n<name>").append(kindName(kind)).append("</name>\n");
}

void appendData(std::string& out, std::string_view name,
                std::string_view value) {
  out.append("<Data name=\"").append(name).append("\"><value>");
  appendXmlText(out, value);
  out.append("</value></Data>");
}

void appendPlacemark(std::string& out, const MapPoint& point) {
  const AccessPointRecord& record = point.record;
  out.append("<Placemark><name>");
  appendXmlText(out, displayName(point.ssid));
  out.append("</name><styleUrl>#")
      .append(signalStyle(record.snr, (record.flags & kPrivacyFlag) != 0))
      .append("</styleUrl><ExtendedData>");

  out.append("<Data name=\"MAC\"><value>");
  for (std::size_t i = 0; i < record.macOctets.size(); ++i) {
    if (i > 0) out.push_back(':');
    appendXmlText(out, record.macOctets[i]);
  }
  out.append("</value></Data>");
  appendData(out, "Maker", point.maker);
  appendData(out, "SSID", point.ssid);
  appendData(out, "FirstSeen", record.firstSeen);
  appendData(out, "Date", point.date);
  appendData(out, "SNR", record.snrText);
  appendData(out, "Flags", record.flagsText);
  appendData(out, "Channels", channelList(record.channelBits));

  out.append("</ExtendedData><Point><coordinates>");
  appendDegrees(out, point.position.longitude);
  out.push_back(',');
  appendDegrees(out, point.position.latitude);
  out.append("</coordinates></Point></Placemark>\n");
}

}  // namespace

KmlWriter::KmlWriter(FileSystem& files, std::string path)
    : files_(files), path_(std::move(path)) {}

KmlWriter::~KmlWriter() { removeParts(); }

void KmlWriter::removeParts() {
  for (Folder& folder : folders_) {
    if (folder.partPath.empty()) continue;
    folder.part.abandon();
    files_.remove(folder.partPath);  // best effort: the map failed already
    folder.partPath.clear();
  }
}

Status KmlWriter::writeBegin(std::string_view title) {
  if (Status status = document_.create(files_, path_); !status.isOk()) {
    return status;
  }
  std::string& out = document_.text();
  out.append(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
      "<Document>\n<name>");
  appendXmlText(out, withoutTags(title));
  out.append("</name>\n");
  for (std::string_view style : kSignalStyles) {
    out.append("<Style id=\"")
        .append(style)
        .append("\"><IconStyle><Icon><href>")
        .append(style)
        .append(".gif</href></Icon></IconStyle></Style>\n");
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
      appendFolderStart(document_.text(), point.kind);
    } else {
      folder.partPath = path_ + std::string(partSuffix(point.kind));
      if (Status status = folder.part.create(files_, folder.partPath);
          !status.isOk()) {
        return status;
      }
    }
  }
  BufferedFile& out = folder.direct ? document_ : folder.part;
  appendPlacemark(out.text(), point);
  return out.flushIfFull();
}

Status KmlWriter::copyFolder(Folder& folder, PointKind kind) {
  // What is still buffered need not go through the part file: it follows
  // the part file's content straight into the document.
  std::string rest;
  rest.swap(folder.part.text());
  if (Status status = folder.part.close(); !status.isOk()) return status;

  std::unique_ptr<ReadableFile> part;
  if (Status status = files_.openForReading(folder.partPath, &part);
      !status.isOk()) {
    return status;
  }
  appendFolderStart(document_.text(), kind);
  if (Status status = document_.appendAllOf(*part); !status.isOk()) {
    return status;
  }
  part.reset();
  if (Status status = files_.remove(folder.partPath); !status.isOk()) {
    return status;
  }
  folder.partPath.clear();
  document_.text().append(rest);
  document_.text().append("</Folder>\n");
  return document_.flushIfFull();
}

Status KmlWriter::writeFinish() {
  if (!order_.empty()) document_.text().append("</Folder>\n");
  for (std::size_t i = 1; i < order_.size(); ++i) {
    Folder& folder = folders_[static_cast<std::size_t>(order_[i])];
    if (Status status = copyFolder(folder, order_[i]); !status.isOk()) {
      return status;
    }
  }
  document_.text().append("</Document>\n</kml>\n");
  return document_.close();
}

}  // namespace quorvel
