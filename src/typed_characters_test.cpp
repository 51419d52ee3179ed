/*
 * Checks that typed bytes survive the round trip through characters, and how UTF-8 input splits
 * into characters and raw bytes. Each test switches the process-wide LC_CTYPE through a
 * CharacterSet, whose destructor puts the old setting back. Where the system lacks a locale, its
 * checks are passed over.
 */
#include "typed_characters.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace velmora {

namespace {

// Sets LC_CTYPE for the length of a test.
class CharacterSet {
 public:
  explicit CharacterSet(const char* name)
      : saved_(std::setlocale(LC_CTYPE, nullptr)) {
    // The old name is copied before this call, which may overwrite the string that setlocale
    // returned.
    found_ = std::setlocale(LC_CTYPE, name) != nullptr;
  }
  ~CharacterSet() { std::setlocale(LC_CTYPE, saved_.c_str()); }
  CharacterSet(const CharacterSet&) = delete;
  CharacterSet& operator=(const CharacterSet&) = delete;
  bool found() const { return found_; }

 private:
  std::string saved_;
  bool found_ = false;
};

// Starts at 1, so the zero byte is left out.
std::string EveryByte() {
  std::string bytes;
  for (int value = 1; value < 256; ++value) bytes += static_cast<char>(value);
  return bytes;
}

TEST(TypedCharactersTest, EveryByteComesBackAsTypedInAnyCharacterSet) {
  for (const char* name : {"C", "C.UTF-8"}) {
    SCOPED_TRACE(name);
    const CharacterSet set(name);
    if (!set.found()) continue;
    // Whole characters, then 0xFF, which UTF-8 never uses, and a lead byte with nothing after it.
    const std::string typed = EveryByte() + "r\xc3\xa9sum\xc3\xa9\xff\xc3";
    EXPECT_EQ(Bytes(Characters(typed)), typed);
  }
}

TEST(TypedCharactersTest, UtfEightMakesCharactersAndLeavesTheRestRaw) {
  const CharacterSet set("C.UTF-8");
  if (!set.found()) GTEST_SKIP() << "no C.UTF-8 here";
  const std::wstring characters = Characters("\xc3\xa9\xff\xc3");
  ASSERT_EQ(characters.size(), 3u);
  EXPECT_EQ(characters[0], L'\u00e9');
  EXPECT_TRUE(IsRawByte(characters[1]));
  EXPECT_TRUE(IsRawByte(characters[2]));  // a character cut short

  // Decoding a byte at a time: an incomplete character waits for the rest.
  std::string pending = "\xc3";
  std::wstring decoded;
  Decode(&pending, &decoded);
  EXPECT_TRUE(decoded.empty());
  pending += "\xa9";
  Decode(&pending, &decoded);
  EXPECT_EQ(decoded, L"\u00e9");
  EXPECT_TRUE(pending.empty());
}

}  // namespace

}  // namespace velmora
