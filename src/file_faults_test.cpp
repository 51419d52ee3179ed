// Every call that the file work makes failing in turn, through the seam:
// the destination is wholly old or wholly new, never anything between.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "byte_pipeline.h"
#include "console.h"
#include "output.h"
#include "replace_fixture.h"

namespace replace_testing {
namespace {

// How the result reaches the destination in a fault table's runs.
struct Road {
  const char* name;
  bool two_stages;      // a source large enough for two threads
  bool existing;        // an existing destination, else a new one
  bool folder_refuses;  // copied over in place from the temporary folder
  bool no_unnamed;      // a hidden named temporary file
};

const Road kRoads[] = {
    {"new, one thread", false, false, false, false},
    {"existing, one thread", false, true, false, false},
    {"new, two threads", true, false, false, false},
    {"existing, two threads", true, true, false, false},
    {"existing, copied over", false, true, true, false},
    {"new, named temporary", false, false, false, true},
    {"existing, named temporary", true, true, false, true},
    {"existing, copied over, named", false, true, true, true},
};

// Every call of the file work failing in turn, at its first, a middle and
// its last occurrence in a clean run, on every road the result may take.
TEST_F(ReplaceTest, EveryCallFailingInTurnLeavesTheOldOrTheNew) {
  for (const Road& road : kRoads) {
    const std::string plain =
        road.two_stages ? plain_ : plain_.substr(0, 3 * kFileBlockSize + 1000);
    const Kind kind = road.existing ? kExisting : kNew;
    auto prepare = [&] {
      Prepare(kind, plain);
      if (road.folder_refuses) faults.refuse_in = near_ + "/";
      faults.no_unnamed = road.no_unnamed;
    };
    prepare();
    ASSERT_EQ(Encrypt(source_).first, kSuccess) << road.name;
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
                     << road.name << ", " << kCallNames[call] << " failing at "
                     << occurrence << " of " << n);
        prepare();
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
            EXPECT_TRUE(ReadAll(destination_) == kOld) << "neither old nor new";
          }
        }
        EXPECT_EQ(Listing(near_), listing) << "a stray or missing file";
        EXPECT_TRUE(Listing(tmp_).empty()) << "a stray temporary file";
      }
    }
  }
}

}  // namespace
}  // namespace replace_testing
