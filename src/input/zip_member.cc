/*
 * Reads one member of a zip archive as a stream, reading the archive only forward and only once.
 * openZipMember builds a ZipMemberFile, whose start walks the local headers, skipping earlier
 * members, until it reaches the wanted name. Each later read copies or inflates that member's
 * bytes out of one 64 KiB buffer, which fill, take and skip advance together with offset_. When
 * the data runs out, read calls finishMember once. It checks the descriptor, the CRC and the
 * sizes, skips the later members, and matches the central directory and end record against what
 * was walked; a failure is kept in failure_ and returned by every later read.
 */
#include "input/zip_member.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "input/text.h"

namespace quorvel {
namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndRecord = 0x06054b50;
constexpr std::uint32_t kDescriptor = 0x08074b50;
// A 32-bit size of all ones in a header means the real sizes sit in a ZIP64 extra field, which
// this reader never parses, so such members are refused.
constexpr std::uint32_t kZip64Size = 0xFFFFFFFF;

constexpr std::uint16_t kEncrypted = 0x0001;
// With this flag bit the CRC and sizes follow the data in a descriptor, and the local header's
// copies of them are not used.
constexpr std::uint16_t kHasDescriptor = 0x0008;

constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;

constexpr std::size_t kBufferSize = 64 * 1024;

// Zip fields are little-endian: the bytes 0x34 0x12 give 0x1234.
std::uint16_t le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) |
         static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 |
         static_cast<std::uint32_t>(p[3]) << 24;
}

// What a local header or a central directory entry says of a member.
struct Entry {
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint32_t compressedSize = 0;
  std::uint32_t size = 0;
  std::uint32_t localOffset = 0;  // central directory entries only
  std::string name;
};

// A ReadableFile over the wanted member. The buffer, offset_ and the zlib stream are shared by the
// skipping of other members and by the reading of this one, so the calls must go in the order
// start, then reads.
class ZipMemberFile : public ReadableFile {
 public:
  ZipMemberFile(std::unique_ptr<ReadableFile> archive, std::string_view head,
                std::string path, std::string_view member)
      : archive_(std::move(archive)),
        path_(std::move(path)),
        member_(member),
        buffer_(kBufferSize) {
    // The bytes the caller already took from the archive become the first held bytes, so take sees
    // the archive from its byte 0 and offset_ counts from there.
    held_ = std::min(head.size(), buffer_.size());
    std::memcpy(buffer_.data(), head.data(), held_);
  }

  ~ZipMemberFile() override {
    // inflateEnd only after a successful inflateInit2, which is what inflating_ records.
    if (inflating_) inflateEnd(&stream_);
  }

  // Walks the local headers to the member.
  Status start() {
    for (;;) {
      std::uint32_t signature = 0;
      if (Status status = readSignature(&signature); !status.isOk()) {
        return status;
      }
      // A central header or end record here means every local header was passed without a match;
      // any other signature means the bytes are not a zip archive.
      if (signature != kLocalHeader) {
        return fail(signature == kCentralHeader || signature == kEndRecord
                        ? "the archive holds no " + member_
                        : "not a zip archive: no local header at byte " +
                              std::to_string(offset_ - 4));
      }
      // The position of the signature just read, kept so that finishMember can compare it with the
      // central directory's local offset.
      const std::uint64_t headerOffset = offset_ - 4;
      Entry entry;
      if (Status status = readLocalHeader(&entry); !status.isOk()) {
        return status;
      }
      // The first local header whose name matches, ignoring ASCII case, is the one read; any later
      // duplicates are skipped by finishMember.
      if (sameIgnoringAsciiCase(entry.name, member_)) {
        if ((entry.flags & kEncrypted) != 0) {
          return fail(member_ + " is encrypted");
        }
        if (entry.method != kStored && entry.method != kDeflated) {
          return fail(member_ + " is compressed by method " +
                      std::to_string(entry.method) +
                      ", not stored or deflated");
        }
        if (entry.compressedSize == kZip64Size || entry.size == kZip64Size) {
          return fail(member_ + " is a ZIP64 member (over 4 GiB)");
        }
        local_ = entry;
        localOffset_ = headerOffset;
        // offset_ now stands at the member's first data byte, which beginMember records as
        // dataStart_.
        return beginMember();
      }
      // The count of skipped members is checked later against the end record's total of entries.
      if (Status status = skipMember(entry); !status.isOk()) return status;
      ++membersBefore_;
    }
  }

  // Each call yields bytes or, once the data is exhausted, runs finishMember. That last call
  // returns no bytes, so a broken tail reaches the caller as a failure rather than as a clean end.
  Status read(char* out, std::size_t size, std::size_t* got) override {
    *got = 0;
    if (!failure_.isOk()) return failure_;
    if (finished_ || size == 0) return Status::ok();
    if (!dataEnded_) {
      Status status = local_.method == kDeflated ? inflateInto(out, size, got)
                                                 : copyInto(out, size, got);
      if (!status.isOk()) {
        failure_ = status;
        *got = 0;
        return status;
      }
      // The CRC and produced_ cover exactly the bytes handed out, which finishMember compares with
      // the header or descriptor.
      crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(out),
                   static_cast<uInt>(*got));
      produced_ += *got;
      // Zero bytes here means the data has just ended, so this same call goes on to the end
      // checks.
      if (*got > 0) return Status::ok();
    }
    finished_ = true;
    failure_ = finishMember();
    return failure_;
  }

 private:
  Status fail(std::string reason) const {
    return Status::error(path_, std::move(reason));
  }
  Status cutShort() const {
    return fail("the archive ends early, at byte " + std::to_string(offset_));
  }

  // Makes at least one more byte of the archive held; false at its end.
  Status fill(bool* more) {
    *more = false;
    // New bytes are read only when every held byte is used; begin_ indexes the next unused byte,
    // and held bytes are overwritten on refill.
    if (begin_ < held_) {
      *more = true;
      return Status::ok();
    }
    begin_ = 0;
    held_ = 0;
    std::size_t got = 0;
    Status status = archive_->read(reinterpret_cast<char*>(buffer_.data()),
                                   buffer_.size(), &got);
    if (!status.isOk()) return status;
    held_ = got;
    *more = got > 0;
    return Status::ok();
  }

  // Exactly `size` bytes into `out`, or the archive is cut short.
  Status take(unsigned char* out, std::size_t size) {
    while (size > 0) {
      bool more = false;
      if (Status status = fill(&more); !status.isOk()) return status;
      if (!more) return cutShort();
      const std::size_t n = std::min(size, held_ - begin_);
      if (out != nullptr) {
        std::memcpy(out, buffer_.data() + begin_, n);
        out += n;
      }
      begin_ += n;
      offset_ += n;
      size -= n;
    }
    return Status::ok();
  }
  Status skip(std::uint64_t size) {
    while (size > 0) {
      // Steps of at most 1 MiB keep each count within size_t, even where size_t is 32 bits.
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(size, 1 << 20));
      if (Status status = take(nullptr, n); !status.isOk()) return status;
      size -= n;
    }
    return Status::ok();
  }

  Status readSignature(std::uint32_t* signature) {
    unsigned char bytes[4];
    if (Status status = take(bytes, sizeof bytes); !status.isOk()) {
      return status;
    }
    *signature = le32(bytes);
    return Status::ok();
  }

  // The rest of a local header, after its signature.
  Status readLocalHeader(Entry* entry) {
    // The 26 bytes after the signature: version at 0, flags at 2, method at 4, time and date at 6
    // to 9, CRC at 10, the sizes at 14 and 18, and the name and extra-field lengths at 22 and 24.
    unsigned char h[26];
    if (Status status = take(h, sizeof h); !status.isOk()) return status;
    entry->flags = le16(h + 2);
    entry->method = le16(h + 4);
    entry->crc = le32(h + 10);
    entry->compressedSize = le32(h + 14);
    entry->size = le32(h + 18);
    entry->name.resize(le16(h + 22));
    if (Status status =
            take(reinterpret_cast<unsigned char*>(entry->name.data()),
                 entry->name.size());
        !status.isOk()) {
      return status;
    }
    // The extra field is passed over unread.
    return skip(le16(h + 24));
  }

  // The rest of a central directory entry, after its signature.
  Status readCentralEntry(Entry* entry) {
    // The 42 bytes after the signature: flags at 4, method at 6, CRC at 12, the sizes at 16 and
    // 20, the name, extra and comment lengths at 24, 26 and 28, and the local header offset at 38.
    unsigned char h[42];
    if (Status status = take(h, sizeof h); !status.isOk()) return status;
    entry->flags = le16(h + 4);
    entry->method = le16(h + 6);
    entry->crc = le32(h + 12);
    entry->compressedSize = le32(h + 16);
    entry->size = le32(h + 20);
    entry->name.resize(le16(h + 24));
    entry->localOffset = le32(h + 38);
    if (Status status =
            take(reinterpret_cast<unsigned char*>(entry->name.data()),
                 entry->name.size());
        !status.isOk()) {
      return status;
    }
    // The extra field and comment are skipped together; the sum is taken in 64 bits.
    return skip(std::uint64_t{le16(h + 26)} + le16(h + 28));
  }

  // The data descriptor after a member whose local header left its CRC
  // and sizes to it; the signature is optional.
  Status readDescriptor(Entry* entry) {
    // The first four bytes are either the optional signature or the CRC itself; four more are
    // taken only when they equal the signature.
    unsigned char d[12];
    if (Status status = take(d, 4); !status.isOk()) return status;
    if (le32(d) == kDescriptor) {
      if (Status status = take(d, 4); !status.isOk()) return status;
    }
    entry->crc = le32(d);
    if (Status status = take(d + 4, 8); !status.isOk()) return status;
    entry->compressedSize = le32(d + 4);
    entry->size = le32(d + 8);
    return Status::ok();
  }

  // Passes over a member that is not the one wanted.
  Status skipMember(Entry& entry) {
    // Without a descriptor the local header's compressed size says exactly how far to skip.
    if ((entry.flags & kHasDescriptor) == 0) {
      if (entry.compressedSize == kZip64Size) {
        return fail("a ZIP64 member comes before " + member_);
      }
      return skip(entry.compressedSize);
    }
    // Only a deflate stream marks its own end, so a member of any other method with a descriptor
    // cannot be skipped.
    if (entry.method != kDeflated) {
      return fail("member " + entry.name + " before " + member_ +
                  " gives its size only after its data");
    }
    // Inflated into nothing to find where it ends.
    local_ = entry;
    if (Status status = beginMember(); !status.isOk()) return status;
    std::vector<char> scratch(kBufferSize);
    while (!dataEnded_) {
      std::size_t got = 0;
      if (Status status = inflateInto(scratch.data(), scratch.size(), &got);
          !status.isOk()) {
        return status;
      }
    }
    // The stream and dataEnded_ are reset so that the wanted member, or the next skipped one,
    // starts afresh.
    inflateEnd(&stream_);
    inflating_ = false;
    dataEnded_ = false;
    return readDescriptor(&entry);
  }

  // Resets the per-member CRC, count and start offset; a zlib stream is opened only for deflated
  // members.
  Status beginMember() {
    dataStart_ = offset_;
    crc_ = crc32(0, Z_NULL, 0);
    produced_ = 0;
    if (local_.method != kDeflated) return Status::ok();
    std::memset(&stream_, 0, sizeof stream_);
    // A negative window size asks zlib for raw deflate, since zip members carry no zlib header.
    if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) {
      return fail("zlib could not start inflating");
    }
    inflating_ = true;
    return Status::ok();
  }

  Status copyInto(char* out, std::size_t size, std::size_t* got) {
    // The bytes of stored data not yet taken: with a compressedSize of 1000 and 600 taken, 400 are
    // left.
    const std::uint64_t left = local_.compressedSize - (offset_ - dataStart_);
    // A stored member with a descriptor has no known end, so it fails at the first read even
    // though start accepted it.
    if ((local_.flags & kHasDescriptor) != 0) {
      return fail(member_ + " is stored with its size only after its data");
    }
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(left, size));
    if (n == 0) {
      dataEnded_ = true;
      return Status::ok();
    }
    bool more = false;
    if (Status status = fill(&more); !status.isOk()) return status;
    if (!more) return cutShort();
    // At most what is held, so one call copies from a single buffer fill.
    const std::size_t m = std::min(n, held_ - begin_);
    std::memcpy(out, buffer_.data() + begin_, m);
    begin_ += m;
    offset_ += m;
    *got = m;
    return Status::ok();
  }

  // Inflates into `out` until it is full or the member's deflate stream
  // ends (dataEnded_); 0 bytes only at that end.
  Status inflateInto(char* out, std::size_t size, std::size_t* got) {
    stream_.next_out = reinterpret_cast<Bytef*>(out);
    // avail_out is a uInt, so a single call asks for at most 1 GiB.
    stream_.avail_out = static_cast<uInt>(std::min<std::size_t>(size, 1 << 30));
    while (stream_.avail_out > 0 && !dataEnded_) {
      bool more = false;
      if (Status status = fill(&more); !status.isOk()) return status;
      if (!more) return fail("the archive ends inside " + member_);
      stream_.next_in = buffer_.data() + begin_;
      stream_.avail_in = static_cast<uInt>(held_ - begin_);
      const int result = ::inflate(&stream_, Z_NO_FLUSH);
      // What inflate consumed is read from avail_in, and begin_ and offset_ move by that much.
      const std::size_t used = (held_ - begin_) - stream_.avail_in;
      begin_ += used;
      offset_ += used;
      if (result == Z_STREAM_END) {
        dataEnded_ = true;
      } else if (result != Z_OK && result != Z_BUF_ERROR) {
        return fail(member_ + " does not inflate: " +
                    (stream_.msg != nullptr ? stream_.msg : "bad data"));
      } else if (result == Z_BUF_ERROR && used == 0) {
        return fail(member_ + " does not inflate");
      }
      // Once some output is produced and the held input is spent, it is returned rather than
      // blocking on another archive read.
      if (stream_.avail_out < size && !dataEnded_ && stream_.avail_in == 0) {
        break;  // hand on what there is before reading more
      }
    }
    *got = size - stream_.avail_out;
    return Status::ok();
  }

  // After the member's last byte: its CRC and sizes, then the rest of the
  // archive up to its end record.
  Status finishMember() {
    dataEnd_ = offset_;
    // The local header's values, replaced by the descriptor's when the flag says they follow the
    // data.
    Entry told = local_;
    if ((local_.flags & kHasDescriptor) != 0) {
      if (Status status = readDescriptor(&told); !status.isOk()) {
        return status;
      }
    }
    // For a deflated member this catches a stream that ended before or after the declared size;
    // for a stored one the bytes taken always equal it.
    if (dataEnd_ - dataStart_ != told.compressedSize) {
      return fail(member_ + " is not the size its header says");
    }
    if (told.crc != static_cast<std::uint32_t>(crc_)) {
      return fail(member_ + " fails its CRC-32 check");
    }
    if (told.size != produced_) {
      return fail(member_ + " is not the size its header says");
    }
    // Later members, then the central directory.
    std::uint32_t signature = 0;
    if (Status status = readSignature(&signature); !status.isOk()) {
      return status;
    }
    // Later members are skipped by the same path as earlier ones and counted for the end record.
    std::size_t membersAfter = 0;
    while (signature == kLocalHeader) {
      Entry entry;
      if (Status status = readLocalHeader(&entry); !status.isOk()) {
        return status;
      }
      if (Status status = skipMember(entry); !status.isOk()) return status;
      ++membersAfter;
      if (Status status = readSignature(&signature); !status.isOk()) {
        return status;
      }
    }
    // Where the first central entry starts, or the end record when there is none, to compare with
    // the end record's directory offset.
    const std::uint64_t directoryStart = offset_ - 4;
    std::size_t entries = 0;
    bool listed = false;
    while (signature == kCentralHeader) {
      Entry entry;
      if (Status status = readCentralEntry(&entry); !status.isOk()) {
        return status;
      }
      // Only the first central entry with the name is compared, and its local offset must equal
      // the header this reader used.
      if (sameIgnoringAsciiCase(entry.name, member_) && !listed) {
        listed = true;
        if (entry.crc != told.crc || entry.size != told.size ||
            entry.localOffset != localOffset_ || entry.method != told.method) {
          return fail("the central directory's entry of " + member_ +
                      " does not match the member");
        }
      }
      ++entries;
      if (Status status = readSignature(&signature); !status.isOk()) {
        return status;
      }
    }
    if (signature != kEndRecord) {
      return fail("no central directory end record at byte " +
                  std::to_string(offset_ - 4));
    }
    // The 18 bytes after the end record's signature: the total of entries at 6, the directory
    // offset at 12 and the comment length at 16.
    unsigned char end[18];
    if (Status status = take(end, sizeof end); !status.isOk()) return status;
    // Each local member must have one central entry: for example, 2 skipped before, the member and
    // 1 after must give 4 entries.
    if (!listed || le16(end + 6) != entries ||
        entries != membersBefore_ + 1 + membersAfter ||
        le32(end + 12) != directoryStart) {
      return fail("the central directory does not match the members");
    }
    // The comment is consumed; bytes after it are never read.
    return skip(le16(end + 16));
  }

  std::unique_ptr<ReadableFile> archive_;
  std::string path_;
  std::string member_;
  std::vector<unsigned char> buffer_;
  // Index of the next unused byte in buffer_, which holds held_ bytes.
  std::size_t begin_ = 0;
  std::size_t held_ = 0;
  std::uint64_t offset_ = 0;  // of the archive's next byte not yet taken

  Entry local_;
  // Offset of the wanted member's local header signature.
  std::uint64_t localOffset_ = 0;
  std::uint64_t dataStart_ = 0;
  std::size_t membersBefore_ = 0;
  z_stream stream_{};
  bool inflating_ = false;
  std::uint64_t dataEnd_ = 0;
  bool dataEnded_ = false;  // every byte of the member handed on
  bool finished_ = false;   // and the rest of the archive checked
  // Running CRC-32 of the bytes handed out, started by beginMember.
  uLong crc_ = 0;
  std::uint64_t produced_ = 0;
  // The first failure of a read, or finishMember's result; once it is not ok, read returns it
  // again without reading.
  Status failure_;
};

}  // namespace

// True only when `head` is exactly these four bytes; a longer or shorter head gives false.
bool isZipStart(std::string_view head) { return head == "PK\x03\x04"; }

// On failure `*file` is left unchanged, and the archive, now owned by the reader, is closed when
// the reader is destroyed.
Status openZipMember(std::unique_ptr<ReadableFile> archive,
                     std::string_view head, const std::string& path,
                     std::string_view member,
                     std::unique_ptr<ReadableFile>* file) {
  auto zip =
      std::make_unique<ZipMemberFile>(std::move(archive), head, path, member);
  if (Status status = zip->start(); !status.isOk()) return status;
  *file = std::move(zip);
  return Status::ok();
}

}  // namespace quorvel
