/*
 * Turns the raw bytes of a default access list into nine permission bits. One pass over the
 * entries keeps the last bits seen for each tag, and the three classes are put together only
 * afterwards, so the entries may come in any order.
 */
#include "default_acl.h"

#include <cstdint>

namespace velmora {

namespace {

// The stored form: a version, then entries of a tag, permission bits and
// an id, all little-endian.
constexpr std::uint32_t kVersion = 2;
constexpr std::size_t kHeaderSize = 4;
constexpr std::size_t kEntrySize = 8;
constexpr unsigned kOwnerTag = 0x01;
constexpr unsigned kGroupTag = 0x04;
constexpr unsigned kMaskTag = 0x10;
constexpr unsigned kOthersTag = 0x20;

unsigned Little(std::string_view bytes, std::size_t at, std::size_t size) {
  unsigned value = 0;
  // Goes from the last byte, the most significant, down to the first: 2, 0, 0, 0 gives 2.
  for (std::size_t i = size; i > 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + i - 1]);
  }
  return value;
}

}  // namespace

std::optional<unsigned> DefaultAclBits(std::string_view attribute) {
  // The size is checked before the version is read, and whole entries keep the loop's reads within
  // the bytes.
  if (attribute.size() < kHeaderSize ||
      (attribute.size() - kHeaderSize) % kEntrySize != 0 ||
      Little(attribute, 0, 4) != kVersion) {
    return std::nullopt;
  }
  std::optional<unsigned> owner;
  std::optional<unsigned> group;
  std::optional<unsigned> mask;
  std::optional<unsigned> others;
  for (std::size_t at = kHeaderSize; at < attribute.size(); at += kEntrySize) {
    const unsigned bits = Little(attribute, at + 2, 2) & 07;
    switch (Little(attribute, at, 2)) {
      case kOwnerTag: owner = bits; break;
      case kGroupTag: group = bits; break;
      case kMaskTag: mask = bits; break;
      case kOthersTag: others = bits; break;
      default: break;  // named users and groups: the mask limits them
    }
  }
  const std::optional<unsigned> middle = mask ? mask : group;
  if (!owner || !middle || !others) return std::nullopt;
  // Owner 6, mask 6 and others 4 give 0600 | 0060 | 0004, that is 0664.
  return *owner << 6 | *middle << 3 | *others;
}

}  // namespace velmora
