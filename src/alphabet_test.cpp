#include "alphabet.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {

namespace {

const Alphabet& Cp850() {
  static const Alphabet alphabet = AlphabetWith(Cp850UpperHalf());
  return alphabet;
}

TEST(Alphabet, EveryByteIsShownAsOneCharacterThatTypesBackToIt) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const std::string one(1, static_cast<char>(byte));
    const std::string shown = ShownCharacters(one, Cp850());
    EXPECT_EQ(TypedBytes(shown, Cp850()), one);
    // One character, and never one a terminal obeys or a word ends at.
    EXPECT_TRUE(shown.size() > 1 || (byte > 0x20 && byte < 0x7F)) << shown;
  }
}

TEST(Alphabet, BytesAndCharactersOfCodePage850) {
  const struct {
    std::string bytes;
    const char* characters;
  } cases[] = {
      {"Bonjour", "Bonjour"},
      {"\x82", "\xC3\xA9"},                // é
      {"\xDB", "\xE2\x96\x88"},            // █
      {"\xFF", "\xC2\xA0"},                // the no-break blank
      {"\x80", "\xC3\x87"},                // Ç
      {"\x85w\x85", "\xC3\xA0w\xC3\xA0"},  // àwà: été with key 3
      {"V\x83\x82~\x83\x89\x86",
       "V\xC3\xA2\xC3\xA9~\xC3\xA2\xC3\xAB\xC3\xA5"},            // Vâé~âëå
      {"\x01\x02\x03", "\xE2\x90\x81\xE2\x90\x82\xE2\x90\x83"},  // ␁␂␃
      {std::string(1, '\0'), "\xE2\x90\x80"},                    // ␀
      {"\x1F", "\xE2\x90\x9F"},                                  // ␟
      {" ", "\xE2\x90\xA0"},                                     // ␠
      {"\x7F", "\xE2\x90\xA1"},                                  // ␡
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.characters);
    EXPECT_EQ(ShownCharacters(c.bytes, Cp850()), c.characters);
    EXPECT_EQ(TypedBytes(c.characters, Cp850()), c.bytes);
  }
}

TEST(Alphabet, TypedCharactersOutsideTheCodePageAndStrayBytes) {
  const struct {
    std::string typed;
    std::string bytes;
  } cases[] = {
      {"c\xC5\x93ur", "c?ur"},    // œ is not in code page 850
      {"\xE2\x82\xAC", "?"},      // nor €
      {"\xF0\x9F\x98\x80", "?"},  // nor 😀
      {"\xE2\x90\xA2", "?"},      // nor ␢, past the pictures
      {"caf\xE9", "caf\xE9"},     // ISO 8859-1: taken as it is
      {"\xC3", "\xC3"},           // a character cut short
      {"a\x80z", "a\x80z"},
      {"tab\tdel\x7F", "tab\tdel\x7F"},  // ASCII as it is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(TypedBytes(c.typed, Cp850()), c.bytes);
  }
}

TEST(Alphabet, AnotherCodePageKeepsThePictures) {
  UpperHalf upper = Cp850UpperHalf();
  upper[0x82 - 0x80] = U'\x201A';  // code page 1252's low quotation mark
  const Alphabet alphabet = AlphabetWith(upper);
  EXPECT_EQ(ShownCharacters("\x82\x01", alphabet), "\xE2\x80\x9A\xE2\x90\x81");
  EXPECT_EQ(TypedBytes("\xE2\x80\x9A\xE2\x90\x81", alphabet), "\x82\x01");
  EXPECT_EQ(TypedBytes("\xC3\xA9", alphabet), "?");
}

}  // namespace

}  // namespace velmora
