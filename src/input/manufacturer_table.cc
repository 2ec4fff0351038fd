#include "input/manufacturer_table.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "input/field_reader.h"
#include "input/text.h"
#include "registry/registry_reader.h"

namespace quorvel {
namespace {

// For each byte: its value as a hexadecimal digit, plus 0x10 for an
// upper-case letter; 0xFF for any other byte.
constexpr std::array<std::uint8_t, 256> kHexDigits = [] {
  std::array<std::uint8_t, 256> digits{};
  for (auto& d : digits) d = 0xFF;
  for (int c = '0'; c <= '9'; ++c)
    digits[c] = static_cast<std::uint8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) {
    digits[c] = static_cast<std::uint8_t>(c - 'a' + 10);
  }
  for (int c = 'A'; c <= 'F'; ++c) {
    digits[c] = static_cast<std::uint8_t>(0x10 | (c - 'A' + 10));
  }
  return digits;
}();

// A number that stands for a text of six hexadecimal digits and for no
// other text: the 24-bit value, and above it one bit per digit written as
// an upper-case letter.  False for any other text.
bool hexCode(const char* text, std::uint32_t* code) {
  std::uint32_t value = 0, upper = 0, bad = 0;
  for (int i = 0; i < 6; ++i) {
    const std::uint32_t d = kHexDigits[static_cast<unsigned char>(text[i])];
    bad |= d & 0x80;
    value = (value << 4) | (d & 0x0F);
    upper |= ((d >> 4) & 1) << i;
  }
  *code = value | upper << 24;
  return bad == 0;
}

bool hexCode(std::string_view text, std::uint32_t* code) {
  return text.size() == 6 && hexCode(text.data(), code);
}

}  // namespace

std::string manufacturerKey(const AccessPointRecord& record) {
  std::string key = record.macOctets[0];
  key.append(record.macOctets[1]).append(record.macOctets[2]);
  return key;
}

std::uint32_t MakerIndex::storeName(std::string_view name) {
  if (name.size() > kLongestInBlock) return kElsewhere;
  char length[3];
  static_assert(kLongestInBlock < (1 << 21) && kLongestInBlock < kBlockSize / 2,
                "a name and its length fit in three bytes and a block");
  std::size_t lengthSize = 0;
  for (std::size_t rest = name.size(); lengthSize < sizeof length; rest >>= 7) {
    length[lengthSize++] =
        static_cast<char>((rest & 0x7F) | (rest > 0x7F ? 0x80 : 0));
    if (rest <= 0x7F) break;
  }
  const std::size_t size = lengthSize + name.size();
  if (kBlockSize - blockUsed_ < size) {
    if ((blocks_.size() + 1) * kBlockSize > kElsewhere) return kElsewhere;
    // Not zeroed: a block takes memory only as names fill it.
    blocks_.push_back(std::unique_ptr<char[]>(new char[kBlockSize]));
    blockUsed_ = 0;
  }
  char* at = blocks_.back().get() + blockUsed_;
  std::memcpy(at, length, lengthSize);
  if (!name.empty()) std::memcpy(at + lengthSize, name.data(), name.size());
  const std::size_t where = (blocks_.size() - 1) * kBlockSize + blockUsed_;
  blockUsed_ += size;
  return static_cast<std::uint32_t>(where);
}

std::string_view MakerIndex::nameAt(std::uint32_t at) const {
  const char* text = blocks_[at / kBlockSize].get() + at % kBlockSize;
  std::size_t size = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*text++);
    size |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) break;
  }
  return std::string_view(text, size);
}

std::optional<std::string_view> MakerIndex::nameOf(std::uint32_t code,
                                                   std::string_view key) const {
  const std::uint32_t* at = codes_.lookup(code);
  if (at == nullptr) return std::nullopt;
  if (*at != kElsewhere) return nameAt(*at);
  auto found = others_.find(key);
  if (found == others_.end()) return std::nullopt;
  return std::string_view(found->second);
}

void MakerIndex::assign(std::string_view key, std::string_view name) {
  std::uint32_t code;
  if (!hexCode(key, &code)) {
    others_.insert_or_assign(std::string(key), std::string(name));
    return;
  }
  bool isNew = false;
  std::uint32_t& slot = codes_.find(code, &isNew);
  // A replaced name stays in its block unused; tables repeat few keys.
  const std::uint32_t at = storeName(name);
  if (at == kElsewhere) {
    others_.insert_or_assign(std::string(key), std::string(name));
  }
  slot = at;
}

void MakerIndex::clear() {
  codes_.clear();
  blocks_.clear();
  blockUsed_ = kBlockSize;
  others_.clear();
}

std::optional<std::string_view> MakerIndex::find(std::string_view key) const {
  std::uint32_t code;
  if (hexCode(key, &code)) {
    return nameOf(code, key);
  }
  auto found = others_.find(key);
  if (found == others_.end()) return std::nullopt;
  return std::string_view(found->second);
}

std::optional<std::string_view> MakerIndex::find(std::string_view first,
                                                 std::string_view second,
                                                 std::string_view third) const {
  if (first.size() == 2 && second.size() == 2 && third.size() == 2) {
    const char key[6] = {first[0],  first[1], second[0],
                         second[1], third[0], third[1]};
    std::uint32_t code;
    if (!hexCode(key, &code)) {
      // Six characters, not all digits: not a key of the fast kind.
      if (others_.empty()) return std::nullopt;
      return find(std::string_view(key, 6));
    }
    return nameOf(code, std::string_view(key, 6));
  }
  // Pieces of other lengths may still join into six digits ("0", "006",
  // "25"), or into any other key.
  joined_.assign(first).append(second).append(third);
  return find(joined_);
}

Status ManufacturerTable::refresh() {
  // The clock is read before the status is asked for: a change after the
  // status call is then at least kCheckInterval older than any lookup that
  // skips the call, so it is seen at the first lookup that late.
  const std::chrono::steady_clock::time_point now = clock_();
  if (parsedVersion_ && now - lastCheck_ < kCheckInterval) {
    return Status::ok();
  }
  lastCheck_ = now;

  // The file's status answers both questions a lookup asks: can the table
  // be opened, and is it the version already in the index.  It changes
  // whenever the content or the rights do, so only a changed table is
  // opened and read again.
  FileIdentity current;
  Status status = files_.identityOf(path_, &current);
  if (!status.isOk()) {
    // The next lookup looks at the file again, however soon it comes.
    parsedVersion_.reset();
    return status;
  }
  if (!parsedVersion_ || !current.sameVersionAs(*parsedVersion_)) {
    parsedVersion_.reset();
    index_.clear();
    FileIdentity opened;
    if (registry_) {
      if (Status read = parseRegistry(&opened); !read.isOk()) return read;
    } else {
      InputStream stream = InputStream::open(files_, path_, &opened);
      if (!stream.opened()) return stream.status();
      parse(stream, index_);
      if (!stream.status().isOk()) return stream.status();
    }
    parsedVersion_ = opened;
  }
  return Status::ok();
}

Status ManufacturerTable::parseRegistry(FileIdentity* opened) {
  std::string text;
  if (Status read = readWholeFile(files_, path_, text, opened); !read.isOk()) {
    return read;
  }
  // The prefixes come in lower case; a later entry of one replaces the
  // earlier.  A file of no registry format gives no names.
  for (const Assignment& assignment :
       readRegistry(text, detectRegistryFormat(text))) {
    index_.assign(assignment.prefix, assignment.name);
  }
  return Status::ok();
}

namespace {

// `octet` in lower case, in `out`.
std::string_view lowered(std::string_view octet, std::string& out) {
  out.assign(octet);
  for (char& c : out) c = asciiLower(c);
  return out;
}

std::string_view nameOrNone(std::optional<std::string_view> name) {
  return name && *name != " " ? *name : std::string_view();
}

}  // namespace

Status ManufacturerTable::lookupManufacturer(std::string_view key,
                                             std::string_view* name) {
  Status status = refresh();
  if (!status.isOk()) return status;
  *name = nameOrNone(index_.find(registry_ ? lowered(key, lowered_[0]) : key));
  return Status::ok();
}

Status ManufacturerTable::lookupManufacturer(const AccessPointRecord& record,
                                             std::string_view* name) {
  Status status = refresh();
  if (!status.isOk()) return status;
  const auto& octets = record.macOctets;
  if (registry_) {
    *name = nameOrNone(index_.find(lowered(octets[0], lowered_[0]),
                                   lowered(octets[1], lowered_[1]),
                                   lowered(octets[2], lowered_[2])));
    return Status::ok();
  }
  *name = nameOrNone(index_.find(octets[0], octets[1], octets[2]));
  return Status::ok();
}

std::optional<FileIdentity> ManufacturerTable::identity() {
  if (parsedVersion_) return parsedVersion_;
  FileIdentity current;
  if (!files_.identityOf(path_, &current).isOk()) return std::nullopt;
  return current;
}

void ManufacturerTable::parse(InputStream& stream, Index& index) {
  std::string key;
  std::string name;
  while (!stream.atEnd() && !stream.failed()) {
    if (!readContentLine(stream, '/', key)) return;
    // A final key line with no name line after it matches nothing.
    if (!readContentLine(stream, '/', name)) return;
    index.assign(key, name);
  }
}

}  // namespace quorvel
