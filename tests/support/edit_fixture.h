// The edit tests' fixture: the program started at a pseudo-terminal in a
// folder of its own, with a few files whose names Tab and the editing keys
// work on.
#ifndef VELMORA_TESTS_SUPPORT_EDIT_FIXTURE_H_
#define VELMORA_TESTS_SUPPORT_EDIT_FIXTURE_H_

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "pty_fixture.h"
#include "test_files.h"

namespace velmora {
namespace pty_testing {

inline constexpr char kSourcePrompt[] = "a crypter\r\n>";
inline constexpr char kDestinationPrompt[] = "au final\r\n>";

class EditTest : public PtyTest {
 protected:
  void SetUp() override {
    folder_ = MakeFolder();
    ASSERT_FALSE(folder_.empty());
    test_files::WriteAll(folder_ + "/plain.txt", "plain\n");
    ASSERT_EQ(mkdir((folder_ + "/Mes documents").c_str(), 0755), 0);
    test_files::WriteAll(folder_ + "/Mes documents/note.txt", "note\n");
    test_files::WriteAll(folder_ + "/rapport (final).txt", "final\n");
    test_files::WriteAll(folder_ + "/notes.txt", "notes\n");
    test_files::WriteAll(folder_ + "/notice.txt", "notice\n");
  }

  // Starts the program in the folder, at its main menu.
  void StartInFolder(Launch launch = Launch()) {
    launch.folder = folder_;
    launch.locale = {{"LANG", "C.UTF-8"}};
    Start(launch);
    ASSERT_TRUE(ReadUntil(kMenu));
  }

  // Goes from the main menu to the encryption screen's source prompt.
  void OpenEncryption() {
    Type("3\n");
    ASSERT_TRUE(ReadUntil(kSourcePrompt));
  }

  std::string folder_;
};

}  // namespace pty_testing
}  // namespace velmora

#endif  // VELMORA_TESTS_SUPPORT_EDIT_FIXTURE_H_
