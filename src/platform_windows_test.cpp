// Windows: a path's bytes name the file that the characters they are in
// their code page name; every file call then takes that name in Unicode.
// And the code pages' characters stand for a text screen's bytes.
#include <gtest/gtest.h>

#include <string>

#include "alphabet.h"
#include "platform.h"

namespace velmora {

namespace {

TEST(FileNamesTest, TypedBytesAreReadInTheirCodePage) {
  const struct {
    const char* bytes;
    unsigned code_page;
    bool named;
    const char* name;  // in UTF-8
  } cases[] = {
      {"note.txt", 850, true, "note.txt"},
      {"C:\\Users\\u\\Mes documents", 850, true, "C:\\Users\\u\\Mes documents"},
      // é is 0x82 at a French console (850) and an American one (437),
      // 0xE9 in the ANSI code page (1252), which reads 0x82 as a low
      // quotation mark.
      {"r\x82sum\x82.txt", 850, true, "r\xc3\xa9sum\xc3\xa9.txt"},
      {"r\x82sum\x82.txt", 437, true, "r\xc3\xa9sum\xc3\xa9.txt"},
      {"\x82t\x82.vel", 850, true, "\xc3\xa9t\xc3\xa9.vel"},
      {"r\xe9sum\xe9.txt", 1252, true, "r\xc3\xa9sum\xc3\xa9.txt"},
      {"\x82", 1252, true, "\xe2\x80\x9a"},
      {"r\xc3\xa9sum\xc3\xa9.txt", 65001, true, "r\xc3\xa9sum\xc3\xa9.txt"},
      {"", 850, true, ""},
      // Bytes that are no character in their code page name no file.
      {"r\xff\xfe.txt", 65001, false, ""},
      {"note\x81", 932, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bytes) + " in " + std::to_string(c.code_page));
    std::string name = "unchanged";
    EXPECT_EQ(NameFromCodePage(c.bytes, c.code_page, &name), c.named);
    if (c.named) {
      EXPECT_EQ(name, c.name);
    }
  }
}

// Through a pipe, as the tests run, a typed path is in the ANSI code page.
TEST(FileNamesTest, APathFromAPipeIsInTheAnsiCodePage) {
  std::string name;
  ASSERT_TRUE(NameFromTypedBytes("r\xe9sum\xe9.txt", &name));
  EXPECT_EQ(name, "r\xc3\xa9sum\xc3\xa9.txt");
}

// The system's table of code page 850 is the program's own; another code
// page gives its own characters.
TEST(CodePagesTest, TheSystemsTablesGiveTheUpperHalf) {
  UpperHalf upper;
  ASSERT_TRUE(CodePageUpperHalf(850, &upper));
  EXPECT_EQ(upper, Cp850UpperHalf());
  ASSERT_TRUE(CodePageUpperHalf(437, &upper));
  EXPECT_EQ(upper[0x82 - 0x80], U'\xE9');    // é, as in 850
  EXPECT_EQ(upper[0xDB - 0x80], U'\x2588');  // █
  EXPECT_EQ(upper[0x9B - 0x80], U'\xA2');    // ¢, where 850 has ø
}

}  // namespace

}  // namespace velmora
