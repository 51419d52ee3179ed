// The power cut after each file-system call of the file work, on every road
// a result takes: what the disk then holds (what was synced, and any part
// of what was not) must be the old destination or the whole result, a new
// one absent or whole, but for the copy in place's own window, where the
// old content is whole in a backup in the state folder that the next run
// names; the source is unchanged; nothing is left beside the destination
// but a staged file's hidden name; and once the run has said how it went,
// the result survives every cut and no backup is left.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "backup.h"
#include "byte_loop.h"
#include "faulty_file_system.h"
#include "forwarding_file_system.h"
#include "memory_file_system.h"
#include "memory_power_cut.h"
#include "path_names.h"
#include "replace_fixture.h"

namespace velmora {

namespace replace_testing {
namespace {

// Runs `before_call` before each call of the file work, with how many came
// before it and whether the call before could change what is on the disk:
// the file system then stands as the call before left it.
class CallWatch final : public ForwardingFileSystem {
 public:
  explicit CallWatch(FileSystem& inner) : ForwardingFileSystem(inner) {}
  std::function<void(std::size_t calls, bool changed)> before_call;

 protected:
  Status Fault(const char* call) override {
    if (before_call) before_call(calls_, changed_);
    ++calls_;
    changed_ = kLooking.count(call) == 0;
    return Status();
  }

 private:
  // The calls that only look: after them, a cut leaves what it left
  // before them.
  inline static const std::set<std::string> kLooking = {
      "OpenForReading",
      "Describe",
      "DescribePath",
      "DescribeStandardStream",
      "Read",
      "ReadAt",
      "ReadLink",
      "HomeFolder",
      "StateFolder",
      "TemporaryFolders",
      "NewFilePermissions",
      "OpenAgain",
      "ReadsUnnamed",
      "ListFolder",
      "Reserve",
      "OpenForWriting",
      "Lock",
      "TryLock"};
  std::size_t calls_ = 0;
  bool changed_ = true;
};

struct PowerCutRoad {
  const char* name;
  Kind kind;
  bool no_unnamed = false;      // staged under hidden names
  bool rename_refused = false;  // copied over in place, staged beside
  bool folder_refuses = false;  // copied over in place, staged in tmp/
  int failing_write_at = 0;     // this WriteAt fails: the old content put back
};

void PrintTo(const PowerCutRoad& road, std::ostream* out) { *out << road.name; }

// What a cut leaves of the destination.
enum class Found { kOld, kNew, kAbsent, kMixed };

class PowerCutTest : public ReplaceTest,
                     public ::testing::WithParamInterface<PowerCutRoad> {
 protected:
  // The file the result goes to and the folders a cut is looked at in.
  std::string HolderPath() const { return Holder(GetParam().kind); }

  // What a power cut, keeping what `keeps` says, leaves of the
  // destination; the other promises are checked on the way (the source,
  // the other hard link, nothing but hidden staged names beside).
  Found Cut(CutKeeps keeps, unsigned seed, const std::string& when) {
    MemoryFileSystem after;
    PowerCutInto(memory_, &after, keeps, seed);
    const std::string how = when + ", keeping " +
                            (keeps == CutKeeps::kNothing      ? "nothing"
                             : keeps == CutKeeps::kEverything ? "everything"
                                                              : "some") +
                            " (seed " + std::to_string(seed) + ")";
    EXPECT_TRUE(after.Contents(source_) == plain_)
        << how << ": the source changed";
    if (GetParam().kind == kHardLink) {
      EXPECT_EQ(after.Contents(far_ + "/other.vel"), kOld)
          << how << ": the other name changed";
    }
    after.state_folder = state_ + "/";
    const std::vector<LeftBackup> backups = LeftBackups(after);
    for (const LeftBackup& left : backups) {
      EXPECT_EQ(after.Contents(left.backup), kOld)
          << how << ": a backup without the whole old content";
      // Its record cut off: named by the file name it tells.
      if (left.destination != BackedUpName(left.backup)) {
        EXPECT_EQ(left.destination, HolderPath()) << how;
      }
    }
    backups_left_ += backups.size();
    for (const std::string& name : after.Listing(state_)) {
      const bool hidden_staged =
          name.find(".velmora-") != std::string::npos && name[0] == '.';
      EXPECT_TRUE(hidden_staged || !BackedUpName(name).empty() ||
                  !BackedUpName(name.substr(0, name.size() - 7) + ".sauvegarde")
                       .empty())
          << how << ": left in the state folder: " << name;
    }
    for (const std::string& folder : {near_, far_, tmp_}) {
      for (const std::string& name : after.Listing(folder)) {
        const bool before = (folder == near_ && near_before_.count(name)) ||
                            (folder == far_ && far_before_.count(name)) ||
                            (folder == near_ && name == "out.vel");
        const bool hidden_staged =
            name.find(".velmora-") != std::string::npos && name[0] == '.';
        EXPECT_TRUE(before || hidden_staged)
            << how << ": left in " << folder << ": " << name;
      }
    }
    const std::string holder = after.Contents(HolderPath());
    if (holder == kOld && after.Index(HolderPath()) != 0) return Found::kOld;
    if (holder == result_) return Found::kNew;
    if (after.Index(HolderPath()) == 0) return Found::kAbsent;
    EXPECT_FALSE(backups.empty()) << how << ": a mix, and no backup named";
    return Found::kMixed;
  }

  // Every kind of cut now: what each left; backups_left_ counts the
  // backups they left.
  std::set<Found> EveryCut(const std::string& when) {
    backups_left_ = 0;
    std::set<Found> found = {Cut(CutKeeps::kNothing, 0, when),
                             Cut(CutKeeps::kEverything, 0, when)};
    for (unsigned seed = 1; seed <= 4; ++seed) {
      found.insert(Cut(CutKeeps::kSome, seed, when));
    }
    return found;
  }

  std::size_t backups_left_ = 0;
  std::string result_;  // what the source encrypted with key 1 gives
};

// Several blocks, and one thread: the roads are named OneThread.
constexpr std::size_t kSmallSource = 3 * kFileBlockSize + 1000;
static_assert(kSmallSource < kTwoStageMinimum);

TEST_P(PowerCutTest, EveryCutLeavesTheOldOrTheWholeResult) {
  const PowerCutRoad& road = GetParam();
  const std::string small = plain_.substr(0, kSmallSource);
  Prepare(road.kind, small);
  plain_ = small;
  MakeDurable(memory_);
  const std::uint64_t old_file = memory_.Index(HolderPath());

  CallWatch watch(memory_);
  FaultyFileSystem faulty(watch);
  faulty.faults.temporary_folders = {tmp_ + "/"};
  faulty.faults.no_unnamed = road.no_unnamed;
  faulty.faults.rename_refused = road.rename_refused;
  if (road.folder_refuses) faulty.faults.refuse_in = near_ + "/";
  if (road.failing_write_at > 0)
    faulty.FailAt("WriteAt", road.failing_write_at);

  // The copy in place's window: while the old file holds bytes written over
  // it that are not yet synced; there alone may a cut mix the two.
  result_ = Shifted(plain_, 1);
  std::vector<std::size_t> mixed, window;
  std::set<Found> found;
  bool in_window = false;
  watch.before_call = [&](std::size_t calls, bool changed) {
    const std::string when = "cut after call " + std::to_string(calls);
    // Nothing changed since the last cut: every cut leaves what it left.
    if (changed) {
      found = EveryCut(when);
      in_window = old_file != 0 && CurrentContents(memory_, old_file) !=
                                       DurableContents(memory_, old_file);
    }
    if (found.count(Found::kMixed) != 0) mixed.push_back(calls);
    if (in_window) window.push_back(calls);
    if (road.kind == kNew) {
      EXPECT_EQ(found.count(Found::kOld), 0u) << when;
    } else {
      EXPECT_EQ(found.count(Found::kAbsent), 0u) << when << ": no destination";
    }
  };
  std::ostringstream error;
  std::streambuf* const saved = std::cerr.rdbuf(error.rdbuf());
  const auto [screen, status] = EncryptThrough(faulty, source_);
  std::cerr.rdbuf(saved);

  // Once the run has said how it went, every cut leaves what it said, and
  // no backup.
  const std::set<Found> at_end = EveryCut("cut once the run has ended");
  EXPECT_EQ(backups_left_, 0u) << "a backup left once the run has ended";
  if (road.failing_write_at > 0) {
    EXPECT_NE(screen, kSuccess);
    EXPECT_EQ(at_end, std::set<Found>{Found::kOld}) << "the old content lost";
  } else {
    EXPECT_EQ(screen, kSuccess) << error.str();
    EXPECT_EQ(at_end, std::set<Found>{Found::kNew})
        << "success said, and a cut can take it back";
  }
  EXPECT_EQ(mixed, window) << "a mix outside the copy in place's window";
  if (road.rename_refused || road.folder_refuses) {
    EXPECT_FALSE(window.empty()) << "no copy in place";
  }
}

// A source of under a mebibyte: the byte loop runs on one thread.
INSTANTIATE_TEST_SUITE_P(
    OneThread, PowerCutTest,
    ::testing::Values(
        PowerCutRoad{"new, unnamed staging", kNew},
        PowerCutRoad{"existing, unnamed staging", kExisting},
        PowerCutRoad{"new, named staging", kNew, true},
        PowerCutRoad{"existing, named staging", kExisting, true},
        PowerCutRoad{"symbolic link", kSymbolicLink},
        PowerCutRoad{"hard link", kHardLink},
        PowerCutRoad{"copied over in place, staged beside", kExisting, false,
                     true},
        PowerCutRoad{"copied over in place, staged in the temporary folder",
                     kExisting, false, false, true},
        PowerCutRoad{"copied over in place, named staging", kExisting, true,
                     true},
        // The backup written once, the new content's second block failing:
        // the old content put back.
        PowerCutRoad{"copy in place failed, old content put back", kExisting,
                     false, true, false, 3}),
    [](const ::testing::TestParamInfo<PowerCutRoad>& info) {
      std::string name;
      for (const char c : std::string(info.param.name)) {
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
      }
      return name;
    });

}  // namespace
}  // namespace replace_testing

}  // namespace velmora
