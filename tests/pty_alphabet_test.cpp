// What the screen shows can be typed back: at a UTF-8 terminal a text
// screen's result shows each byte as its character in code page 850 (the
// control bytes and the blank as the Unicode control pictures), and a word
// typed there is taken back to those bytes. Each row reads the result off
// the rendered screen and types it back, as a person copies it.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "pty_fixture.h"

namespace velmora {

namespace pty_testing {
namespace {

// The character that a byte is shown as: code page 850 from the C
// library's own tables for the bytes above 0x7F, the pictures U+2400 on for
// the controls, U+2420 for the blank, U+2421 for DEL. Empty where the C
// library has no code page 850.
std::string Character(unsigned char byte) {
  auto utf8 = [](char32_t c) {
    std::string text;
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else if (c < 0x800) {
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      text += static_cast<char>(0xE0 | (c >> 12));
      text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
    return text;
  };
  if (byte < 0x20) return utf8(0x2400 + byte);
  if (byte == 0x20) return utf8(0x2420);
  if (byte == 0x7F) return utf8(0x2421);
  if (byte < 0x80) return std::string(1, static_cast<char>(byte));
  iconv_t convert = iconv_open("UTF-8", "CP850");
  if (convert == reinterpret_cast<iconv_t>(-1)) return "";
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* from = in;
  char* to = out;
  std::size_t in_left = 1;
  std::size_t out_left = sizeof out;
  const std::size_t done = iconv(convert, &from, &in_left, &to, &out_left);
  iconv_close(convert);
  return done == static_cast<std::size_t>(-1) ? "" : std::string(out, to);
}

class AlphabetTest : public PtyTest {
 protected:
  // A terminal wide enough that no result row wraps, in `locale`.
  void StartAt(const char* locale) {
    Launch launch;
    launch.columns = 400;
    launch.locale = {{"LANG", locale}};
    Start(launch);
    ASSERT_TRUE(ReadUntil(kMenu));
  }

  // The row `below` rows under the one that reads `title`, on the screen.
  std::string RowBelow(const std::string& title, std::size_t below) {
    const std::vector<std::string> rows = Screen();
    for (std::size_t i = 0; i + below < rows.size(); ++i) {
      if (rows[i] == title) return rows[i + below];
    }
    ADD_FAILURE() << "no " << title << "\n" << ScreenText();
    return "";
  }

  // Encrypts `word` with `key` at the Caesar screen: the result row as the
  // screen shows it; then back to the main menu.
  std::string Encrypt(const std::string& word, const std::string& key) {
    Type("1\n");
    EXPECT_TRUE(ReadUntil(kSubmenu));
    Type("1\n");
    EXPECT_TRUE(ReadUntil("bugera...\r\n\r\n"));
    Type(word + "\n");
    EXPECT_TRUE(ReadUntil("Cle : "));
    Type(key + "\n");
    EXPECT_TRUE(ReadUntil(kPause));
    const std::string shown = RowBelow("Voici votre texte crypte :", 3);
    EXPECT_TRUE(PauseIsWaiting());
    Type(" ");
    EXPECT_TRUE(ReadUntil(kFollowUp));
    Type("0\n");
    EXPECT_TRUE(ReadUntil(kMenu));
    return shown;
  }

  // Decrypts `typed` with `key`: the result row as the screen shows it.
  std::string Decrypt(const std::string& typed, const std::string& key) {
    Type("2\n");
    EXPECT_TRUE(ReadUntil(kSubmenu));
    Type("1\n");
    EXPECT_TRUE(ReadUntil("bugera...\r\n\r\n"));
    Type(typed + "\n");
    EXPECT_TRUE(ReadUntil("(chiffre) : "));
    Type(key + "\n");
    EXPECT_TRUE(ReadUntil(kFollowUp));
    const std::string shown = RowBelow("Voici votre texte decrypte :", 3);
    Type("0\n");
    EXPECT_TRUE(ReadUntil(kMenu));
    return shown;
  }

  // The saw-tooth of `word`, as the screen shows it.
  std::string SawTooth(const std::string& word) {
    Type("1\n");
    EXPECT_TRUE(ReadUntil(kSubmenu));
    Type("2\n");
    EXPECT_TRUE(ReadUntil("(max 100 caracteres) :\r\n>"));
    Type(word + "\n");
    EXPECT_TRUE(ReadUntil(kFollowUp));
    const std::string shown = RowBelow("Voici le texte crypte :", 2);
    Type("0\n");
    EXPECT_TRUE(ReadUntil(kMenu));
    return shown;
  }
};

TEST_F(AlphabetTest, ResultsShowInCodePage850AndTypeBackToTheWord) {
  const struct {
    const char* word;
    const char* key;
    const char* shown;
  } rows[] = {
      {"Bonjour", "20",
       "V\xC3\xA2\xC3\xA9~\xC3\xA2\xC3\xAB\xC3\xA5"},   // Vâé~âëå
      {"\xC3\xA9t\xC3\xA9", "3", "\xC3\xA0w\xC3\xA0"},  // été gives àwà
      {"abc", "160", "\xE2\x90\x81\xE2\x90\x82\xE2\x90\x83"},  // ␁␂␃
      {"a", "191", "\xE2\x90\xA0"},                            // ␠
      {"c\xC5\x93ur", "1", "d@vs"},  // œ is no character of code page 850: ?
  };
  StartAt("C.UTF-8");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.word);
    const std::string shown = Encrypt(row.word, row.key);
    EXPECT_EQ(shown, row.shown);
    const std::string back = Decrypt(shown, row.key);
    EXPECT_EQ(back, std::string(row.word) == "c\xC5\x93ur" ? "c?ur" : row.word);
  }
}

// Every byte from 0x01 to 0xFF, typed as its character, encrypted, copied
// off the screen and decrypted, gives its character back: all but the one
// whose result is the zero byte (␀), an empty position once typed back.
TEST_F(AlphabetTest, EveryByteTypedEncryptedCopiedAndDecryptedComesBack) {
  std::vector<std::string> characters;
  for (int byte = 1; byte < 256; ++byte) {
    characters.push_back(Character(static_cast<unsigned char>(byte)));
    if (characters.back().empty()) GTEST_SKIP() << "no code page 850 in iconv";
  }
  StartAt("fr_FR.UTF-8");
  const int key = 7;
  for (std::size_t first = 0; first < characters.size(); first += 100) {
    std::string typed;
    std::string expected;
    for (std::size_t i = first; i < characters.size() && i < first + 100; ++i) {
      typed += characters[i];
      if (i + 1 + key != 256) expected += characters[i];
    }
    SCOPED_TRACE("from byte " + std::to_string(first + 1));
    const std::string shown = Encrypt(typed, std::to_string(key));
    EXPECT_EQ(Decrypt(shown, std::to_string(key)), expected);
  }
}

TEST_F(AlphabetTest, TheSawToothMovesCharactersAndAWordKeepsAHundred) {
  StartAt("C.UTF-8");
  EXPECT_EQ(SawTooth("\xC3\xA9t\xC3\xA9!"), "\xC3\xA9\xC3\xA9t!");  // éét!
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += "\xC3\xA9";
  EXPECT_EQ(SawTooth(hundred + "x"), hundred);
}

// A terminal whose character set is not UTF-8 gets the bytes as they are,
// as a pipe does.
TEST_F(AlphabetTest, ATerminalOfAnotherCharacterSetGetsTheBytes) {
  StartAt("C");
  Encrypt("Bonjour", "20");
  EXPECT_NE(seen_.find("\r\n\r\nV\x83\x82~\x83\x89\x86\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace pty_testing

}  // namespace velmora
