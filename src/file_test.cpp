#include "file.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The byte loop's meaning, one byte at a time.
unsigned char ShiftedByte(unsigned char byte, unsigned char shift) {
  return static_cast<unsigned char>((byte + shift) % 256);
}

TEST(ShiftBytes, MatchesTheByteAtATimeDefinition) {
  // Lengths around the vector widths and the block size, from starts that
  // are not aligned, so that every tail of a vectorised loop is visited.
  const std::size_t lengths[] = {0,  1,  15, 16, 17,  31,  32,  33,  63, 64,
                                 65, 127, 255, 257, kFileBlockSize - 1,
                                 kFileBlockSize, kFileBlockSize + 1};
  std::vector<unsigned char> original(kFileBlockSize + 64);
  for (std::size_t i = 0; i < original.size(); ++i) {
    original[i] = static_cast<unsigned char>(i * 131 + 7);
  }
  for (int s = 0; s < 256; ++s) {
    const auto shift = static_cast<unsigned char>(s);
    for (std::size_t length : lengths) {
      for (std::size_t offset : {0, 1, 3}) {
        std::vector<unsigned char> data = original;
        std::vector<unsigned char> want = original;
        for (std::size_t i = offset; i < offset + length; ++i) {
          want[i] = ShiftedByte(original[i], shift);
        }
        ShiftBytes(data.data() + offset, length, shift);
        ASSERT_TRUE(data == want) << "shift " << s << ", length " << length
                                  << ", offset " << offset;
      }
    }
  }
}

TEST(ShiftBytes, EveryByteValueWrapsAround) {
  std::vector<unsigned char> data(256);
  for (int i = 0; i < 256; ++i) data[i] = static_cast<unsigned char>(i);
  ShiftBytes(data.data(), data.size(), 1);
  EXPECT_EQ(data[255], 0);
  EXPECT_EQ(data[0], 1);
  ShiftBytes(data.data(), data.size(), 255);  // 255 undoes 1
  for (int i = 0; i < 256; ++i) EXPECT_EQ(data[i], i);
}

}  // namespace
