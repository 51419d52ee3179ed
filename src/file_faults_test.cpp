// Every call that the file work makes failing in turn, through the file
// system it is given: the destination is wholly old or wholly new, never
// anything between.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <iterator>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "byte_loop.h"
#include "console.h"
#include "replace_fixture.h"
#include "writer.h"

namespace velmora {

namespace replace_testing {
namespace {

// How the result reaches the destination in a fault table's runs.
struct FaultRoad {
  const char* name;
  bool two_stages;      // a source large enough for two threads
  bool existing;        // an existing destination, else a new one
  bool folder_refuses;  // copied over in place from the temporary folder
  bool no_unnamed;      // a hidden named temporary file
  bool rename_refused = false;      // copied over once the rename fails
  bool unnamed_unreadable = false;  // a file read through its name alone
  bool full_folder = false;         // the first temporary folder is full
};

const FaultRoad kRoads[] = {
    {"new, one thread", false, false, false, false},
    {"existing, one thread", false, true, false, false},
    {"new, two threads", true, false, false, false},
    {"existing, two threads", true, true, false, false},
    {"existing, copied over", false, true, true, false},
    {"new, named temporary", false, false, false, true},
    {"existing, named temporary", true, true, false, true},
    {"existing, copied over, named", false, true, true, true},
    {"existing, rename refused", false, true, false, false, true},
    {"existing, rename refused, named", false, true, false, true, true},
    {"existing, rename refused, read by name alone", false, true, false, true,
     true, true},
    {"existing, copied over, read by name alone", false, true, true, true,
     false, true},
    {"existing, copied over, first temporary folder full", false, true, true,
     false, false, false, true},
};

void PrintTo(const FaultRoad& road, std::ostream* out) { *out << road.name; }

class FaultTable : public ReplaceTest,
                   public ::testing::WithParamInterface<FaultRoad> {
 protected:
  // The source the road's result is made of: large enough for two
  // threads where the road wants them.
  std::string Plain() const {
    const FaultRoad& road = GetParam();
    return road.two_stages ? plain_
                           : plain_.substr(0, 3 * kFileBlockSize + 1000);
  }
  Kind KindOf() const {
    const FaultRoad& road = GetParam();
    return road.existing ? kExisting : kNew;
  }

  // Sets the folders up afresh, with the faults that make the road.
  void PrepareRoad() {
    const FaultRoad& road = GetParam();
    Prepare(KindOf(), Plain());
    Faults& faults = files_.faults;
    if (road.folder_refuses) faults.refuse_in = near_ + "/";
    faults.no_unnamed = road.no_unnamed;
    faults.rename_refused = road.rename_refused;
    faults.unnamed_unreadable = road.unnamed_unreadable;
    if (road.full_folder) faults.full_folder = full_ + "/";
  }
};

// Every call of the file work failing in turn, at its first, a middle and
// its last occurrence in a clean run, on every road the result may take.
TEST_P(FaultTable, EveryCallFailingInTurnLeavesTheOldOrTheNew) {
  {
    const FaultRoad& road = GetParam();
    const std::string plain = Plain();
    const Kind kind = KindOf();
    PrepareRoad();
    ASSERT_EQ(Encrypt(source_).first, kSuccess) << road.name;
    for (const auto& [call, n] : files_.Counts()) {
      const std::set<int> occurrences = {1, (n + 1) / 2, n};
      for (const int occurrence : occurrences) {
        SCOPED_TRACE(testing::Message()
                     << road.name << ", " << call << " failing at "
                     << occurrence << " of " << n);
        PrepareRoad();
        files_.FailAt(call, occurrence);
        std::ostringstream error;
        std::streambuf* const saved = std::cerr.rdbuf(error.rdbuf());
        const auto [screen, status] = Encrypt(source_);
        std::cerr.rdbuf(saved);
        EXPECT_GE(files_.Count(call), occurrence) << "never failed";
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
          // The failure injected reaches the screen: standard error says
          // what it was, after the file's name. (No temporary folder at
          // all is no failed call: there is no folder to be found.)
          const std::string reason =
              call == "TemporaryFolders"
                  ? std::string(" : fichier introuvable\n")
                  : " : erreur du systeme : " +
                        SystemErrorText(kInjectedError) + "\n";
          EXPECT_NE(error.str().find(reason), std::string::npos) << error.str();
          if (screen.find("existe t'il?") == std::string::npos) {
            EXPECT_EQ(status, 2) << screen;
          }
          if (call == "SyncFolder") {
            // The result renamed into place, its folder not synced: it
            // stays (taking the rename back could lose both), and the
            // failure is said.
            EXPECT_TRUE(ReadAll(destination_) == Shifted(plain, 1))
                << "a result put in place was taken back";
            listing.insert("out.vel");
          } else if (kind == kExisting) {
            EXPECT_TRUE(ReadAll(destination_) == kOld) << "neither old nor new";
          }
        }
        // Where files keep their names to the end, or a backup is kept in
        // the state folder, a removal that fails leaves that one file: the
        // file system would not remove it.
        const bool copies =
            road.existing && (road.folder_refuses || road.rename_refused);
        const std::size_t allowed =
            (road.unnamed_unreadable || copies) && call == "Remove" ? 1 : 0;
        std::size_t strays = Listing(tmp_).size() + Listing(full_).size() +
                             Listing(state_).size();
        for (const std::string& name : Listing(near_)) {
          if (listing.count(name) == 0) ++strays;
        }
        EXPECT_LE(strays, allowed) << "a stray temporary file";
        for (const std::string& name : listing) {
          EXPECT_EQ(Listing(near_).count(name), 1u) << "missing: " << name;
        }
      }
    }
  }
}

// A file system that gives back fewer bytes than a staged file holds, on
// every road: through the handle that wrote it (some FUSE file systems),
// which a handle of its own reads whole; or through any handle, which no
// copy can be complete from. Either the whole new content with success, or
// the old content with the write error: never a shortened file.
TEST_P(FaultTable, AShortReadBackNeverEndsInAShortenedFile) {
  const FaultRoad& road = GetParam();
  const std::string plain = Plain();
  // Whether the road reads the staged result back to copy it over.
  const bool copies =
      road.existing && (road.folder_refuses || road.rename_refused);
  for (const bool through_any_handle : {false, true}) {
    SCOPED_TRACE(through_any_handle ? "short through any handle"
                                    : "short through the writer");
    PrepareRoad();
    Faults& faults = files_.faults;
    faults.read_back_short_by = 1344;
    if (through_any_handle) faults.result_reads_short_by = 1344;
    const auto [screen, status] = Encrypt(source_);
    if (through_any_handle && copies) {
      EXPECT_EQ(screen, "Erreur d'ecriture fichier.\n");
      EXPECT_EQ(status, 2);
      EXPECT_TRUE(ReadAll(destination_) == kOld) << "neither old nor new";
    } else {
      EXPECT_EQ(screen, kSuccess);
      EXPECT_EQ(status, 0);
      EXPECT_TRUE(ReadAll(destination_) == Shifted(plain, 1))
          << "success without the whole new content";
    }
    std::set<std::string> listing = near_before_;
    listing.insert("out.vel");
    EXPECT_EQ(Listing(near_), listing);
    EXPECT_TRUE(Listing(tmp_).empty()) << "a stray temporary file";
  }
}

// The roads whose byte loop runs on two threads, or on one: the test's name
// says which (TwoThreads/, OneThread/), and the thread checker runs the
// first alone, having nothing to find where no second thread starts.
std::vector<FaultRoad> RoadsOn(bool two_stages) {
  std::vector<FaultRoad> roads;
  std::copy_if(
      std::begin(kRoads), std::end(kRoads), std::back_inserter(roads),
      [&](const FaultRoad& road) { return road.two_stages == two_stages; });
  return roads;
}

std::string RoadName(const ::testing::TestParamInfo<FaultRoad>& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(TwoThreads, FaultTable,
                         ::testing::ValuesIn(RoadsOn(true)), RoadName);
INSTANTIATE_TEST_SUITE_P(OneThread, FaultTable,
                         ::testing::ValuesIn(RoadsOn(false)), RoadName);

}  // namespace
}  // namespace replace_testing

}  // namespace velmora
