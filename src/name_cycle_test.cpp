#include "name_cycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "faulty_file_system.h"
#include "memory_file_system.h"
#include "path_answer.h"
#include "path_names.h"

namespace velmora {

namespace {

// A folder as the Windows tests meet it; keys in upper case, as Windows
// compares names.
std::vector<CycleName> Names() {
  return {{"zeta.txt", "ZETA.TXT", false},
          {"rapport_2025.txt", "RAPPORT_2025.TXT", false},
          {"Mes documents", "MES DOCUMENTS", true},
          {"rapport_2024.txt", "RAPPORT_2024.TXT", false},
          {"Rapide", "RAPIDE", true},
          {".", ".", true},
          {"..", "..", true}};
}

// The upper case of ASCII text: the key of a typed name here.
std::string Key(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return text;
}

// Types `before_cursor` and presses Tab (or Shift+Tab) `presses` times,
// each on what the one before wrote: what the line then holds.
std::string Tabs(const std::string& before_cursor, int presses,
                 bool backwards = false) {
  const TypedPath typed = PathBeforeCursor(before_cursor, kWindowsPathSyntax);
  const std::string folder = Folder(typed.name, kWindowsSeparators);
  NameCycle cycle = StartCycle(
      before_cursor, Names(), Key(typed.name.substr(folder.size())), backwards);
  for (int i = 1; i < presses; ++i) StepCycle(&cycle, backwards);
  return CycleText(cycle);
}

TEST(NameCycle, TabWritesTheNamesThatFitInOrderRoundAndRound) {
  const struct {
    const char* typed;
    int presses;
    bool backwards;
    const char* written;
  } cases[] = {
      {"rap", 1, false, "Rapide\\"},  // case-insensitive order: RAPI < RAPP
      {"rapp", 1, false, "rapport_2024.txt"},
      {"rapp", 2, false, "rapport_2025.txt"},
      {"rapp", 3, false, "rapport_2024.txt"},  // round again
      {"rapp", 1, true, "rapport_2025.txt"},   // Shift+Tab: the last first
      {"RAPPORT_2025", 1, false, "rapport_2025.txt"},  // the file's own case
      {"", 1, false, "\"Mes documents\\\""},           // every name fits
      {"Mes", 1, false, "\"Mes documents\\\""},        // a blank: quoted
      {"\"mes d", 1, false, "\"Mes documents\\\""},
      {"x", 1, false, "x"},  // none fits: the line as it was
      {"3 rapp", 1, false, "3 rapport_2024.txt"},  // after other answers
      {"C:\\Users\\moi\\z", 1, false, "C:\\Users\\moi\\zeta.txt"},
      {"C:z", 1, false, "C:zeta.txt"},
      // Typed in quotes, whitespace that ends an unquoted word: quoted
      // again.
      {"\"x\vy\\z", 1, false, "\"x\vy\\zeta.txt\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " x" + std::to_string(c.presses));
    EXPECT_EQ(Tabs(c.typed, c.presses, c.backwards), c.written);
  }
}

// Tab on the folder as the file system lists it, keyed without regard to
// case; a folder that cannot be listed leaves the line as typed and says
// why.
TEST(NameCycle, CyclesTheNamesTheFileSystemLists) {
  MemoryFileSystem memory;
  memory.AddFolder("docs");
  memory.AddFolder("docs/Mes archives");
  memory.WriteFile("docs/rapport_2025.txt", "");
  memory.WriteFile("docs/Rapport_2024.txt", "");
  FaultyFileSystem files(memory);
  const NameKey key = [](std::string_view name) {
    return Key(std::string(name));
  };
  const struct {
    const char* typed;
    int presses;
    const char* written;
    Cause listing;
  } cases[] = {
      {"docs/rapp", 1, "docs/Rapport_2024.txt", Cause::kNone},
      {"docs/rapp", 2, "docs/rapport_2025.txt", Cause::kNone},
      {"docs/M", 1, "\"docs/Mes archives\\\"", Cause::kNone},
      {"3 docs/x", 1, "3 docs/x", Cause::kNone},
      {"nulle/part", 1, "nulle/part", Cause::kFolderNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " x" + std::to_string(c.presses));
    Status listing;
    NameCycle cycle = CycleFrom(files, c.typed, key, false, &listing);
    for (int i = 1; i < c.presses; ++i) StepCycle(&cycle, false);
    EXPECT_EQ(CycleText(cycle), c.written);
    EXPECT_EQ(listing.cause(), c.listing);
  }

  files.FailAt("ListFolder", files.Count("ListFolder") + 1);
  Status listing;
  const NameCycle cycle = CycleFrom(files, "docs/rapp", key, false, &listing);
  EXPECT_EQ(CycleText(cycle), "docs/rapp");
  EXPECT_EQ(listing.error(), kInjectedError);
}

// A folder written in quotes, then the start of a name typed after its
// closing quote: the path typed is the folder and the name, and the whole
// is written in quotes again.
TEST(NameCycle, ANameInsideAQuotedFolder) {
  const TypedPath typed =
      PathBeforeCursor("\"Mes documents\\\"no", kWindowsPathSyntax);
  EXPECT_EQ(typed.start, 0u);
  EXPECT_EQ(typed.name, "Mes documents\\no");
  const NameCycle cycle = StartCycle(
      "\"Mes documents\\\"no", {{"note.txt", "NOTE.TXT", false}}, "NO", false);
  EXPECT_EQ(CycleText(cycle), "\"Mes documents\\note.txt\"");
}

// Every name written reads back, as a Windows path answer, as the file it
// names.
TEST(NameCycle, EveryNameWrittenNamesItsFile) {
  const struct {
    const char* typed;
    const char* named;
  } cases[] = {
      {"rapp", "rapport_2024.txt"},
      {"Mes", "Mes documents\\"},
      {"z", "zeta.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string line = Tabs(c.typed, 1) + "\n";
    EXPECT_EQ(ParsePathAnswer(line, true, kWindowsPathSyntax).path, c.named);
  }
}

}  // namespace

}  // namespace velmora
