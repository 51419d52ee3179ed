#include "default_acl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {

namespace {

struct Entry {
  unsigned tag, bits, id;
};

// A default access list as the system stores it.
std::string Stored(const std::vector<Entry>& entries) {
  std::string bytes = {2, 0, 0, 0};
  for (const Entry& e : entries) {
    for (unsigned value : {e.tag, e.bits}) {
      bytes += static_cast<char>(value & 0xFF);
      bytes += static_cast<char>(value >> 8);
    }
    for (int shift = 0; shift < 32; shift += 8) {
      bytes += static_cast<char>((e.id >> shift) & 0xFF);
    }
  }
  return bytes;
}

constexpr unsigned kOwner = 0x01, kUser = 0x02, kGroup = 0x04,
                   kNamedGroup = 0x08, kMask = 0x10, kOthers = 0x20;
constexpr unsigned kNobody = 0xFFFFFFFF;

TEST(DefaultAclTest, TheOwnerMaskAndOthersEntriesGiveTheBits) {
  const struct {
    const char* name;
    std::vector<Entry> entries;
    unsigned bits;
  } cases[] = {
      // d:o::- (setfacl -d -m o::-), as "ls" shows rwxr-x---.
      {"others shut out",
       {{kOwner, 7, kNobody}, {kGroup, 5, kNobody}, {kOthers, 0, kNobody}},
       0750},
      // A named user and a mask: the mask stands for the group's bits.
      {"with a mask",
       {{kOwner, 6, kNobody},
        {kUser, 7, 1000},
        {kGroup, 4, kNobody},
        {kNamedGroup, 6, 100},
        {kMask, 6, kNobody},
        {kOthers, 4, kNobody}},
       0664},
      {"all open",
       {{kOwner, 7, kNobody}, {kGroup, 7, kNobody}, {kOthers, 7, kNobody}},
       0777},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DefaultAclBits(Stored(c.entries)), c.bits);
  }
}

TEST(DefaultAclTest, BytesThatHoldNoListGiveNone) {
  const std::string whole = Stored(
      {{kOwner, 7, kNobody}, {kGroup, 5, kNobody}, {kOthers, 0, kNobody}});
  EXPECT_FALSE(DefaultAclBits(""));
  EXPECT_FALSE(DefaultAclBits(whole.substr(0, whole.size() - 1)));
  EXPECT_FALSE(DefaultAclBits(std::string{1, 0, 0, 0} + whole.substr(4)));
  // An entry missing: no others.
  EXPECT_FALSE(
      DefaultAclBits(Stored({{kOwner, 7, kNobody}, {kGroup, 5, kNobody}})));
}

}  // namespace

}  // namespace velmora
