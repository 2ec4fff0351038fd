// The survey as a KML 2.2 document for Google Earth and GIS tools: one
// folder per kind of network, one placemark per access point with its
// signal icon as style and its details as extended data.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "maps/map_writer.h"

namespace quorvel {

// Writes `path` through `files`.  The survey comes in file order but the
// document groups placemarks by folder, so the folder of the first point
// is written straight into `path` and each later folder waits in a
// temporary file without a name in the map's folder until finish copies it
// in; no other name is ever touched, and nothing is left behind.  Folders
// appear in the order of their first point; a kind without points gets no
// folder.  Memory stays a few buffers of BufferedFile::kFlushSize, whatever the
// survey's size.
//
// The styles name the page icons where the pages are: by bare name beside
// them, by a relative name from another folder.
class KmlWriter : public MapWriter {
 public:
  KmlWriter(OutputFiles& files, std::string path);

  using MapWriter::begin;
  Status begin(const OutputHeading& heading) override;

 protected:
  Status writeBegin(std::string_view title) override;
  Status writePoint(const MapPoint& point) override;
  Status writeFinish() override;
  // The track after the kinds' folders: a Track folder, in it a folder of
  // each input's pieces, a LineString placemark a piece.
  Status writeTrack(const TrackPiece& piece, std::string_view name) override;

 private:
  // Ends the folder written straight in and copies the others after it.
  Status closeFolders();
  struct Folder {
    bool started = false;
    bool direct = false;  // written straight into the document
    BufferedFile part;    // a temporary file otherwise
  };

  Status copyFolder(Folder& folder, PointKind kind);

  OutputFiles& files_;
  std::string path_;
  std::string iconFolder_;  // from the map's folder to the pages'
  BufferedFile document_;
  std::array<Folder, kPointKinds> folders_;
  std::vector<PointKind> order_;  // kinds in the order of their first point
  bool foldersClosed_ = false;
  bool trackStarted_ = false;
  bool inputFolderOpen_ = false;
  std::int32_t trackInput_ = -1;  // of the input folder open
};

}  // namespace quorvel
