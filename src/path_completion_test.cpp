#include "path_completion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "faulty_file_system.h"
#include "memory_file_system.h"
#include "path_answer.h"

namespace velmora {

namespace {

// What Tab writes must read back, as a path answer, as the name it
// completes: checked for every case by reading the completed word back.
TEST(PathCompletionTest, WhatCompletionWritesNamesTheFile) {
  const std::vector<FolderEntry> folder = {
      {".", true},
      {"..", true},
      {".cache", true},
      {"Mes documents", true},
      {"rapport (final).txt", false},
      {"r&d=$1", false},
      {"notes", false},
      {"nouveau", false},
      {"plain.txt", false},
      {"ligne\nbrisee", false},
      {"it's", false},
  };
  const struct {
    const char* typed;  // before the cursor
    const char* insert;
    const char* names;  // the file that the completed word names
  } cases[] = {
      {"pl", "ain.txt", "plain.txt"},
      {"Mes", "\\ documents/", "Mes documents/"},
      {"rap", "port\\ \\(final\\).txt", "rapport (final).txt"},
      {"r&", "d\\=\\$1", "r&d=$1"},
      {"\"Mes", " documents/", "Mes documents/"},
      {"\"rap", "port (final).txt\"", "rapport (final).txt"},
      {"'rap", "port (final).txt'", "rapport (final).txt"},
      {"it", "\\'s", "it's"},
      {".ca", "che/", ".cache/"},
      {"ligne", "", ""},  // a line end cannot be typed: passed over
      {"'it", "", ""},    // nor a quote inside the same quotes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const TypedPath typed = PathBeforeCursor(c.typed, kPosixPathSyntax);
    const Completion completion = Complete(typed, folder, kPosixPathSyntax);
    EXPECT_EQ(completion.insert, c.insert);
    EXPECT_TRUE(completion.choices.empty());
    if (*c.names != '\0') {
      // A folder named in quotes: the quote is closed once a name inside
      // it is typed; closed here.
      const bool open = typed.quote != '\0' && completion.insert.back() == '/';
      const std::string word = std::string(c.typed) + completion.insert +
                               (open ? std::string(1, typed.quote) : "") + "\n";
      EXPECT_EQ(ParsePathAnswer(word, true, kPosixPathSyntax).path, c.names);
    }
  }
}

TEST(PathCompletionTest, SeveralNamesCompleteAsFarAsTheyAgreeAndAreListed) {
  const std::vector<FolderEntry> folder = {{"notes", false},
                                           {"nouveau", true},
                                           {"note.txt", false},
                                           {".notes", false},
                                           {"plain", false}};
  Completion completion = Complete(PathBeforeCursor("n", kPosixPathSyntax),
                                   folder, kPosixPathSyntax);
  EXPECT_EQ(completion.insert, "o");
  EXPECT_EQ(completion.choices,
            (std::vector<std::string>{"note.txt", "notes", "nouveau/"}));

  completion = Complete(PathBeforeCursor("not", kPosixPathSyntax), folder,
                        kPosixPathSyntax);
  EXPECT_EQ(completion.insert, "e");
  completion = Complete(PathBeforeCursor("note", kPosixPathSyntax), folder,
                        kPosixPathSyntax);
  EXPECT_EQ(completion.insert, "");
  EXPECT_EQ(completion.choices,
            (std::vector<std::string>{"note.txt", "notes"}));

  // Names with a dot first only for a name typed with its dot.
  completion = Complete(PathBeforeCursor("", kPosixPathSyntax), folder,
                        kPosixPathSyntax);
  EXPECT_EQ(completion.choices.size(), 4u);
  completion = Complete(PathBeforeCursor(".", kPosixPathSyntax), folder,
                        kPosixPathSyntax);
  EXPECT_EQ(completion.insert, "notes");

  completion = Complete(PathBeforeCursor("x", kPosixPathSyntax), folder,
                        kPosixPathSyntax);
  EXPECT_EQ(completion.insert, "");
  EXPECT_TRUE(completion.choices.empty());
  // A backslash typed last escapes what comes next: nothing is completed,
  // which would join it to the name written.
  completion = Complete(PathBeforeCursor("note\\", kPosixPathSyntax),
                        {{"note\\s", false}}, kPosixPathSyntax);
  EXPECT_EQ(completion.insert, "");
}

// Tab on the folder as the file system lists it: the typed path's own
// folder, a link to a folder taken as one, and a listing that fails
// completing nothing and saying why.
TEST(PathCompletionTest, CompletesFromTheFolderAsTheFileSystemListsIt) {
  MemoryFileSystem memory;
  memory.WriteFile("plain.txt", "");
  memory.AddFolder("docs");
  memory.AddFolder("docs/archives");
  memory.WriteFile("docs/rapport final.txt", "");
  memory.SymbolicLink("docs/vers", "archives");
  memory.WriteFile("docs/vers.txt", "");
  FaultyFileSystem files(memory);
  const struct {
    const char* typed;
    const char* insert;
    std::vector<std::string> choices;
    Cause listing;
  } cases[] = {
      {"pl", "ain.txt", {}, Cause::kNone},
      {"docs/r", "apport\\ final.txt", {}, Cause::kNone},
      {"'docs/r", "apport final.txt'", {}, Cause::kNone},
      {"docs/a", "rchives/", {}, Cause::kNone},
      {"docs/v", "ers", {"vers.txt", "vers/"}, Cause::kNone},
      {"docs/x", "", {}, Cause::kNone},
      {"nulle/part", "", {}, Cause::kFolderNotFound},
      {"plain.txt/x", "", {}, Cause::kFolderNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Status listing;
    const Completion completion =
        CompleteFrom(files, PathBeforeCursor(c.typed, kPosixPathSyntax),
                     kPosixPathSyntax, &listing);
    EXPECT_EQ(completion.insert, c.insert);
    EXPECT_EQ(completion.choices, c.choices);
    EXPECT_EQ(listing.cause(), c.listing);
  }

  files.FailAt("ListFolder", files.Count("ListFolder") + 1);
  Status listing;
  const Completion completion =
      CompleteFrom(files, PathBeforeCursor("pl", kPosixPathSyntax),
                   kPosixPathSyntax, &listing);
  EXPECT_EQ(completion.insert, "");
  EXPECT_EQ(listing.error(), kInjectedError);
}

// Tab reads "~" as a path answer does, and leaves it as typed: it lists the
// home folder, and a "~" alone gets its "/". A name that begins with "~" is
// written escaped, so that it never reads back as a home folder.
TEST(PathCompletionTest, ATildeIsTheHomeFolderAndStaysAsTyped) {
  MemoryFileSystem memory;
  memory.AddFolder("/home/moi");
  memory.AddFolder("/home/moi/Documents");
  memory.WriteFile("~notes", "");
  memory.home_folders = {{"", "/home/moi"}};
  FaultyFileSystem files(memory);
  const struct {
    const char* typed;
    const char* insert;
    Cause listing;
  } cases[] = {
      {"~/Doc", "uments/", Cause::kNone},
      {"~", "/", Cause::kNone},
      {"\\~/Doc", "", Cause::kFolderNotFound},
      {"~no", "tes", Cause::kNone},  // no user "no": the name as typed
      {"", "\\~notes", Cause::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Status listing;
    const TypedPath typed = PathBeforeCursor(c.typed, kPosixPathSyntax);
    const Completion completion =
        CompleteFrom(files, typed, kPosixPathSyntax, &listing);
    EXPECT_EQ(completion.insert, c.insert);
    EXPECT_EQ(listing.cause(), c.listing);
  }
  EXPECT_EQ(
      ListedFolder(files, PathBeforeCursor("~/Documents/x", kPosixPathSyntax)),
      "/home/moi/Documents/");
}

TEST(PathCompletionTest, ChoicesAreListedDownThenAcrossWithinTheColumns) {
  const std::vector<std::string> choices = {"a", "bb", "ccc", "d", "e"};
  constexpr TerminalCharacters kUtf8 = TerminalCharacters::kUtf8;
  EXPECT_EQ(ChoiceRows(choices, 80, kUtf8),
            (std::vector<std::string>{"a    bb   ccc  d    e"}));
  EXPECT_EQ(ChoiceRows(choices, 12, kUtf8),
            (std::vector<std::string>{"a    d", "bb   e", "ccc"}));
  EXPECT_EQ(ChoiceRows(choices, 3, kUtf8),
            (std::vector<std::string>{"a", "bb", "ccc", "d", "e"}));
}

// At a terminal of one byte a character, a name's C1 bytes are shown as
// \xHH whatever UTF-8 character they belong to, and every byte takes a
// column.
TEST(PathCompletionTest, ChoicesAtATerminalOfOneByteACharacter) {
  const std::vector<std::string> choices = {"z\xC3\x9D", "\xC3\xA9t\xC3\xA9",
                                            "b"};
  EXPECT_EQ(ChoiceRows(choices, 80, TerminalCharacters::kBytes),
            (std::vector<std::string>{"z\xC3\\x9D  \xC3\xA9t\xC3\xA9   b"}));
}

}  // namespace

}  // namespace velmora
