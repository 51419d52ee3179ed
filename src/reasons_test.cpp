/*
 * Checks the exact French text of failure reasons and of the whole error line. The statuses are
 * built by hand, so no file has to fail for a cause to be tried.
 */
#include "reasons.h"

#include <gtest/gtest.h>

#include <string>

#include "file_system.h"

namespace velmora {

namespace {

TEST(Reasons, EachCauseHasItsWords) {
  const struct {
    Cause cause;
    const char* words;
  } cases[] = {
      {Cause::kNotFound, "fichier introuvable"},
      {Cause::kFolderNotFound, "dossier introuvable"},
      {Cause::kPermission, "permission refusee"},
      {Cause::kIsFolder, "c'est un dossier"},
      {Cause::kSourceItself, "c'est le fichier source"},
      {Cause::kOwnStream, "c'est un flux du programme"},
      {Cause::kNameTooLong, "nom trop long"},
      {Cause::kUnquotedBlanks, "nom avec des blancs sans guillemets"},
      {Cause::kNoSpace, "disque plein"},
      {Cause::kTooLarge, "fichier trop grand"},
      {Cause::kReadOnly, "systeme de fichiers en lecture seule"},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message, since the loop runs the same two checks for each cause.
    SCOPED_TRACE(c.words);
    // The error number 1 is the same in each row: the words must follow the cause, not the number.
    EXPECT_EQ(ReasonText(Status::SystemError("open", 1, c.cause)), c.words);
    // A refusal is built from the cause alone and must read the same.
    EXPECT_EQ(ReasonText(Status::Refused(c.cause)), c.words);
  }
}

// Any other cause: the system's own words for its error number.
TEST(Reasons, AnyOtherCauseIsTheSystemsError) {
  const int error = 5;
  for (const Cause cause :
       {Cause::kOther, Cause::kExists, Cause::kBusy, Cause::kUnsupported}) {
    // The expected text is asked of SystemErrorText too, so the test does not depend on how the
    // system words error 5.
    EXPECT_EQ(ReasonText(Status::SystemError("read", error, cause)),
              "erreur du systeme : " + SystemErrorText(error));
  }
  // Searching back from position 0 can match only at the start, so a result of 0 means the text
  // begins with this prefix; the words after it are left unchecked.
  EXPECT_EQ(ReasonText(Status::Refused(Cause::kShortRead))
                .rfind("erreur du systeme : ", 0),
            0u);
}

TEST(Reasons, TheLineNamesTheFileAndGivesTheHintWhereMoreWordsFollowed) {
  const Status missing = Status::SystemError("open", 2, Cause::kNotFound);
  EXPECT_EQ(ReasonLine("plain.bin", missing, false),
            "velmora : plain.bin : fichier introuvable");
  // The status is the one used above, so the hint here comes from more_words alone.
  EXPECT_EQ(ReasonLine("Mes", missing, true),
            "velmora : Mes : fichier introuvable (un nom avec des blancs "
            "s'ecrit entre guillemets)");
  // A line let go at a terminal always gives the hint.
  EXPECT_EQ(
      ReasonLine("Dossier 7", Status::Refused(Cause::kUnquotedBlanks), false),
      "velmora : Dossier 7 : nom avec des blancs sans guillemets (un nom "
      "avec des blancs s'ecrit entre guillemets)");
}

}  // namespace

}  // namespace velmora
