/*
 * Writes a KML document that groups placemarks into one Folder per point kind, in the order the
 * kinds first appear, with the drive's track in a Track folder after them. The first kind's
 * placemarks go straight into the document, while each later kind buffers into its own temporary
 * part file. closeFolders copies those part files into the document after closing the first
 * folder. Begin writes a style for each name in kSignalStyles, with icons found relative to the
 * output base's folder. Both writeTrack and writeFinish close the point folders first, and finish
 * closes every folder still open before closing the file.
 */
#include "maps/kml_writer.h"

#include <utility>

#include "maps/xml_text.h"
#include "platform/paths.h"

namespace quorvel {
namespace {

void appendFolderStart(BufferedFile& out, PointKind kind) {
  out.append("<Folder>\n<name>");
  out.append(kindName(kind));
  out.append("</name>\n");
}

void appendPlacemark(BufferedFile& out, const MapPoint& point) {
  const AccessPointRecord& record = point.record;
  MapText text(out);
  text.raw("<Placemark><name>").xml(displayName(point.ssid)).raw("</name>");
  // Google Earth's time slider: from first to last seen, or the one
  // moment known.
  const std::optional<UtcTime> first =
      record.firstSeenTime ? record.firstSeenTime : record.lastSeenTime;
  const std::optional<UtcTime> last =
      record.lastSeenTime ? record.lastSeenTime : record.firstSeenTime;
  // `last` is set whenever `first` is, since each falls back to the other. A span is written only
  // when the last time is strictly later; equal times, or only one time known, give a single
  // TimeStamp, and no time gives neither.
  if (first && *last > *first) {
    text.raw("<TimeSpan><begin>")
        .time(*first)
        .raw("</begin><end>")
        .time(*last)
        .raw("</end></TimeSpan>");
  } else if (first) {
    text.raw("<TimeStamp><when>").time(*first).raw("</when></TimeStamp>");
  }
  // The style depends on the SNR and on whether the privacy flag is set.
  text.raw("<styleUrl>#")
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
      .raw("</value></Data><Data name=\"Security\"><value>")
      .raw(securityName(record.security))
      .raw("</value></Data><Data name=\"Channels\"><value>")
      .channels(record)
      .raw("</value></Data>");
  // Only a WiGLE file measures these.
  if (record.frequency > 0) {
    text.raw("<Data name=\"Frequency\"><value>")
        .number(record.frequency)
        .raw("</value></Data>");
  }
  if (record.rssi) {
    text.raw("<Data name=\"RSSI\"><value>")
        .number(*record.rssi)
        .raw("</value></Data>");
  }
  // KML puts longitude before latitude.
  text.raw("</ExtendedData><Point><coordinates>")
      .degrees(point.position.longitude)
      .raw(",")
      .degrees(point.position.latitude)
      .raw("</coordinates></Point></Placemark>\n");
}

}  // namespace

KmlWriter::KmlWriter(OutputFiles& files, std::string path)
    : files_(files), path_(std::move(path)) {}

Status KmlWriter::begin(const OutputHeading& heading) {
  // Set before handing on to MapWriter::begin, because writeBegin reads it for each style's icon
  // href.
  iconFolder_ = relativeFolder(folderOf(path_), folderOf(heading.outputBase));
  return MapWriter::begin(heading);
}

Status KmlWriter::writeBegin(std::string_view title) {
  if (Status status = document_.create(files_, path_); !status.isOk()) {
    return status;
  }
  document_.append(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
      "<Document>\n<name>");
  MapText(document_).xml(withoutTags(title)).raw("</name>\n");
  for (std::string_view style : kSignalStyles) {
    document_.append("<Style id=\"");
    document_.append(style);
    document_.append("\"><IconStyle><Icon><href>");
    MapText(document_).xml(iconFolder_);
    document_.append(style);
    document_.append(".gif</href></Icon></IconStyle></Style>\n");
  }
  return Status::ok();
}

Status KmlWriter::writePoint(const MapPoint& point) {
  // folders_ is indexed by the kind's number.
  Folder& folder = folders_[static_cast<std::size_t>(point.kind)];
  if (!folder.started) {
    folder.started = true;
    // Only the first kind to appear writes straight into the document; every later kind gets a
    // temporary part file, so each kind's placemarks stay together in one folder, whatever order
    // the points come in.
    folder.direct = order_.empty();
    order_.push_back(point.kind);
    if (folder.direct) {
      appendFolderStart(document_, point.kind);
    } else {
      if (Status status = folder.part.createTemporary(files_, path_);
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
  // The unflushed buffer is moved out before readBack and appended only after the part's content,
  // so the placemarks keep the order they were written in.
  folder.part.moveBufferTo(rest);
  std::unique_ptr<ReadableFile> part;
  if (Status status = folder.part.readBack(&part); !status.isOk()) {
    return status;
  }
  // The folder start is written here and not into the part, which holds placemarks only.
  appendFolderStart(document_, kind);
  if (Status status = document_.appendAllOf(*part); !status.isOk()) {
    return status;
  }
  part.reset();  // the last holder: the temporary file is gone
  rest.moveBufferTo(document_);
  document_.append("</Folder>\n");
  return document_.flushIfFull();
}

Status KmlWriter::closeFolders() {
  // Runs once: both writeTrack and writeFinish call it, and later calls do nothing.
  if (foldersClosed_) return Status::ok();
  foldersClosed_ = true;
  // This closes the first kind's folder, which was written directly; the kinds from order_[1] on
  // follow as complete folders.
  if (!order_.empty()) document_.append("</Folder>\n");
  for (std::size_t i = 1; i < order_.size(); ++i) {
    Folder& folder = folders_[static_cast<std::size_t>(order_[i])];
    if (Status status = copyFolder(folder, order_[i]); !status.isOk()) {
      return status;
    }
  }
  return Status::ok();
}

Status KmlWriter::writeTrack(const TrackPiece& piece, std::string_view name) {
  // The point folders are closed before the Track folder opens, so Track comes after every point
  // folder.
  if (Status status = closeFolders(); !status.isOk()) return status;
  if (!trackStarted_) {
    trackStarted_ = true;
    document_.append("<Folder>\n<name>Track</name>\n");
  }
  // A folder for the input opens inside Track at the first piece and at each change of input,
  // closing the one before; each piece becomes one LineString placemark named after its input.
  if (trackInput_ != piece.input || !inputFolderOpen_) {
    if (inputFolderOpen_) document_.append("</Folder>\n");
    inputFolderOpen_ = true;
    trackInput_ = piece.input;
    MapText(document_).raw("<Folder>\n<name>").xml(name).raw("</name>\n");
  }
  {
    // A thin line and no icon.
    MapText text(document_);
    text.raw("<Placemark><name>")
        .xml(name)
        .raw(
            "</name><Style><LineStyle><color>ffff7f00</color><width>2</width>"
            "</LineStyle></Style><LineString><tessellate>1</tessellate>"
            "<coordinates>");
    bool first = true;
    for (const TrackPoint& point : piece.points) {
      // Coordinates are longitude,latitude pairs separated by single spaces.
      if (!first) text.raw(" ");
      first = false;
      text.degrees(point.position.longitude)
          .raw(",")
          .degrees(point.position.latitude);
    }
    text.raw("</coordinates></LineString></Placemark>\n");
  }
  return document_.flushIfFull();
}

Status KmlWriter::writeFinish() {
  if (Status status = closeFolders(); !status.isOk()) return status;
  // Folders close innermost first: the input's folder, then Track, then the document itself.
  if (inputFolderOpen_) document_.append("</Folder>\n");
  if (trackStarted_) document_.append("</Folder>\n");
  document_.append("</Document>\n</kml>\n");
  return document_.close();
}

}  // namespace quorvel
