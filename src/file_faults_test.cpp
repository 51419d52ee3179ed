// Every call that the file work makes failing in turn, through the seam:
// the destination is wholly old or wholly new, never anything between.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "byte_pipeline.h"
#include "console.h"
#include "replace_fixture.h"

namespace replace_testing {
namespace {

// Every call of the file work failing in turn, at its first, a middle and
// its last occurrence in a clean run, for a new and an existing
// destination, with a source that the byte loop moves on one thread and
// one that it moves on two.
TEST_F(ReplaceTest, EveryCallFailingInTurnLeavesTheOldOrTheNew) {
  for (const bool two_stages : {false, true}) {
    const std::string plain =
        two_stages ? plain_ : plain_.substr(0, 3 * kFileBlockSize + 1000);
    for (const Kind kind : {kNew, kExisting}) {
      Prepare(kind, plain);
      ASSERT_EQ(Encrypt(source_).first, kSuccess);
      std::array<int, kCallCount> clean_counts;
      for (int call = 0; call < kCallCount; ++call) {
        clean_counts[call] = call_counts[call];
      }
      for (int call = 0; call < kCallCount; ++call) {
        const int n = clean_counts[call];
        const std::set<int> occurrences =
            n == 0 ? std::set<int>() : std::set<int>{1, (n + 1) / 2, n};
        for (const int occurrence : occurrences) {
          SCOPED_TRACE(testing::Message()
                       << KindName(kind) << ", two stages " << two_stages
                       << ", " << kCallNames[call] << " failing at "
                       << occurrence << " of " << n);
          Prepare(kind, plain);
          failing_call = static_cast<Call>(call);
          failing_occurrence = occurrence;
          const auto [screen, status] = Encrypt(source_);
          EXPECT_GE(call_counts[call].load(), occurrence) << "never failed";
          EXPECT_TRUE(ReadAll(source_) == plain) << "the source changed";
          std::set<std::string> listing = near_before_;
          if (screen == kSuccess) {
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(ReadAll(destination_) == Shifted(plain, 1))
                << "success without the whole new content";
            listing.insert("out.vel");
          } else {
            // A source that failed leaves the rest of the dialogue to the
            // menus; the failure is remembered all the same.
            EXPECT_TRUE(FailureReported()) << screen;
            if (screen.find("existe t'il?") == std::string::npos) {
              EXPECT_EQ(status, 2) << screen;
            }
            if (kind == kExisting) {
              EXPECT_EQ(ReadAll(destination_), kOld);
            }
          }
          EXPECT_EQ(Listing(near_), listing) << "a stray or missing file";
        }
      }
    }
  }
}

}  // namespace
}  // namespace replace_testing
