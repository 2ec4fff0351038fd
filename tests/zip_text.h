// Zip archives written by the tests themselves, with zlib: each member
// stored or deflated, its CRC and sizes in the local header or in a data
// descriptor after the data, then the central directory and its end
// record, as zip tools write them.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::testing {

struct ZipMember {
  std::string name;
  std::string content;
  std::uint16_t method = 8;  // 0 stored, 8 deflated
  bool descriptor = false;   // CRC and sizes after the data
  std::uint16_t flags = 0;   // more flag bits (1: encrypted)
};

inline void putLe16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void putLe32(std::string& out, std::uint32_t v) {
  putLe16(out, v & 0xFFFF);
  putLe16(out, v >> 16);
}

// Raw deflate of `text`, as a zip member holds it.
inline std::string deflated(const std::string& text) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
               Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline std::string zipArchive(const std::vector<ZipMember>& members) {
  std::string out;
  std::string directory;
  for (const ZipMember& m : members) {
    const auto offset = static_cast<std::uint32_t>(out.size());
    const std::string data = m.method == 8 ? deflated(m.content) : m.content;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(m.content.data()),
              static_cast<uInt>(m.content.size())));
    const std::uint16_t flags =
        static_cast<std::uint16_t>(m.flags | (m.descriptor ? 0x0008 : 0));
    const auto header = [&](std::string& h, bool central) {
      putLe32(h, central ? 0x02014b50 : 0x04034b50);
      if (central) putLe16(h, 20);  // made by
      putLe16(h, 20);               // needed
      putLe16(h, flags);
      putLe16(h, m.method);
      putLe16(h, 0);       // time
      putLe16(h, 0x5821);  // date
      const bool later = m.descriptor && !central;
      putLe32(h, later ? 0 : crc);
      putLe32(h, later ? 0 : static_cast<std::uint32_t>(data.size()));
      putLe32(h, later ? 0 : static_cast<std::uint32_t>(m.content.size()));
      putLe16(h, static_cast<std::uint32_t>(m.name.size()));
      putLe16(h, 0);  // extra
      if (central) {
        putLe16(h, 0);  // comment
        putLe16(h, 0);  // disk
        putLe16(h, 0);  // internal attributes
        putLe32(h, 0);  // external attributes
        putLe32(h, offset);
      }
      h += m.name;
    };
    header(out, false);
    out += data;
    if (m.descriptor) {
      putLe32(out, 0x08074b50);
      putLe32(out, crc);
      putLe32(out, static_cast<std::uint32_t>(data.size()));
      putLe32(out, static_cast<std::uint32_t>(m.content.size()));
    }
    header(directory, true);
  }
  const auto start = static_cast<std::uint32_t>(out.size());
  out += directory;
  putLe32(out, 0x06054b50);
  putLe16(out, 0);
  putLe16(out, 0);
  putLe16(out, static_cast<std::uint32_t>(members.size()));
  putLe16(out, static_cast<std::uint32_t>(members.size()));
  putLe32(out, static_cast<std::uint32_t>(directory.size()));
  putLe32(out, start);
  putLe16(out, 0);
  return out;
}

}  // namespace quorvel::testing
