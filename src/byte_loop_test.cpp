#include "byte_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "forwarding_file_system.h"
#include "test_files.h"

namespace velmora {

namespace {

using test_files::Shifted;

// The byte loop's two stages, on sizes around the ring's capacity, against
// the byte-at-a-time definition; and with a read or a write that fails at a
// chosen call. The file system it is given reads from and writes to
// memory; each stage calls it from a thread of its own.
class StringFileSystem final : public ForwardingFileSystem {
 public:
  explicit StringFileSystem(FileSystem& unused)
      : ForwardingFileSystem(unused) {}

  std::string source;
  std::size_t read_at = 0;
  std::size_t chunk = kFileBlockSize;  // most bytes a read gives
  std::string written;
  int reads = 0;
  int writes = 0;
  int fail_read = -1;   // the read call that fails, counting from 0
  int fail_write = -1;  // the write call that fails
  int writes_after_failure = 0;

  Status Read(FileHandle, unsigned char* data, std::size_t size,
              std::size_t* read) override {
    if (reads++ == fail_read)
      return Status::SystemError("read", 5, Cause::kOther);
    const std::size_t n = std::min({size, chunk, source.size() - read_at});
    std::copy_n(source.data() + read_at, n, data);
    read_at += n;
    *read = n;
    return Status();
  }

  Status Write(FileHandle, const unsigned char* data,
               std::size_t size) override {
    if (fail_write >= 0 && writes > fail_write) ++writes_after_failure;
    if (writes++ == fail_write) {
      return Status::SystemError("write", 28, Cause::kNoSpace);
    }
    written.append(reinterpret_cast<const char*>(data), size);
    return Status();
  }
};

class ByteLoopTest : public ::testing::Test {
 protected:
  // A fresh source of `size` bytes, every value present.
  void Fill(std::size_t size) {
    memory_ = std::make_unique<StringFileSystem>(system_);
    memory_->source.resize(size);
    for (std::size_t i = 0; i < size; ++i) {
      memory_->source[i] = static_cast<char>(i * 131 + i / 256);
    }
  }

  // Runs the byte loop from and to memory, keeping the counts of bytes it
  // was told were written.
  LoopEnd Loop(unsigned char shift, bool two_stages) {
    told_.clear();
    return ByteLoop(
        *memory_, 0, 1, shift, two_stages,
        [this](std::uint64_t written) { told_.push_back(written); });
  }

  SystemFileSystem system_;
  std::unique_ptr<StringFileSystem> memory_;
  std::vector<std::uint64_t> told_;
};

constexpr std::size_t kBlock = kFileBlockSize;
constexpr std::size_t kRing = kRingBlocks * kFileBlockSize;

TEST_F(ByteLoopTest, EverySizeAroundTheRingGivesTheShiftedBytes) {
  const std::size_t sizes[] = {0,      1,          kBlock - 1,
                               kBlock, kBlock + 1, kRing - 1,
                               kRing,  kRing + 1,  3 * kRing + 5};
  for (bool two_stages : {false, true}) {
    for (std::size_t chunk : {kBlock, std::size_t{100003}}) {
      for (std::size_t size : sizes) {
        SCOPED_TRACE(testing::Message()
                     << "size " << size << ", chunk " << chunk
                     << ", two stages " << two_stages);
        Fill(size);
        memory_->chunk = chunk;
        EXPECT_TRUE(Loop(201, two_stages).status.ok());
        EXPECT_TRUE(memory_->written == Shifted(memory_->source, 201));
        // Told of every block written, in order, the last count the whole.
        EXPECT_TRUE(std::is_sorted(told_.begin(), told_.end()));
        EXPECT_EQ(told_.empty() ? 0 : told_.back(), size);
      }
    }
  }
}

TEST_F(ByteLoopTest, TheFirstFailureStopsBothStages) {
  const int calls[] = {0, 1, kRingBlocks - 1, kRingBlocks, kRingBlocks + 1, 9};
  for (bool two_stages : {false, true}) {
    for (int n : calls) {
      SCOPED_TRACE(testing::Message()
                   << "call " << n << ", two stages " << two_stages);
      Fill(3 * kRing);
      memory_->fail_write = n;
      LoopEnd end = Loop(1, two_stages);
      EXPECT_EQ(end.status.cause(), Cause::kNoSpace);  // the write's failure
      EXPECT_FALSE(end.in_source);
      EXPECT_EQ(memory_->writes_after_failure, 0);
      // The reader stops too: it gets no further than the ring ahead.
      EXPECT_LE(memory_->reads, n + 1 + static_cast<int>(kRingBlocks) + 1);

      Fill(3 * kRing);
      memory_->fail_read = n;
      end = Loop(1, two_stages);
      EXPECT_EQ(std::string(end.status.call()), "read");
      EXPECT_TRUE(end.in_source);
      EXPECT_EQ(memory_->reads, n + 1) << "read on after a failed read";
      EXPECT_LE(memory_->written.size(), static_cast<std::size_t>(n) * kBlock);
      EXPECT_TRUE(
          memory_->written ==
          Shifted(memory_->source.substr(0, memory_->written.size()), 1));
    }
  }
}

TEST_F(ByteLoopTest, AProgressCallbackThatThrowsStopsAndJoinsTheReader) {
  // The exception leaves the loop with the reader stage stopped and its
  // thread joined: a joinable thread destroyed would end the program.
  Fill(3 * kRing);
  EXPECT_THROW(ByteLoop(*memory_, 0, 1, 1, true,
                        [](std::uint64_t) { throw std::bad_alloc(); }),
               std::bad_alloc);
  EXPECT_EQ(memory_->writes, 1);
}

TEST(WorthTwoStages, OnlyARegularSourceOfAMebibyteOrMore) {
  FileInfo info;
  info.regular = true;
  info.size = kTwoStageMinimum;
  const bool cores = std::thread::hardware_concurrency() > 1;
  EXPECT_EQ(WorthTwoStages(info), cores);
  info.size = kTwoStageMinimum - 1;
  EXPECT_FALSE(WorthTwoStages(info));
  info.size = kTwoStageMinimum;
  info.regular = false;  // a pipe or a device
  EXPECT_FALSE(WorthTwoStages(info));
}

}  // namespace

}  // namespace velmora
