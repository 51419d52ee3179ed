#include "interrupt.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace velmora {

namespace {

// Lock-free on every platform the program builds for, so that a signal
// handler may read them.
std::atomic<const char*> paths_to_remove[kRemoveSlots] = {};
std::atomic<bool> progress_shown{false};
std::atomic<const char*> line_to_say{nullptr};
std::atomic<bool> cleanup_claimed{false};

static_assert(std::atomic<const char*>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

// A handler claims the cleanup before it reads what to undo, and a guard
// clears what it armed before it looks at the claim (both sequentially
// consistent): either the handler finds nothing, or the guard finds the
// claim and waits here, keeping what it armed alive until the handler has
// ended the process.
void WaitWhileCleaningUp() {
  if (cleanup_claimed.load()) {
    while (true) std::this_thread::sleep_for(std::chrono::hours(1));
  }
}

}  // namespace

void RemoveOnInterrupt::Arm(const std::string& path) {
  Disarm();
  path_ = path;
  for (int slot = 0; slot < kRemoveSlots; ++slot) {
    const char* none = nullptr;
    if (paths_to_remove[slot].compare_exchange_strong(none, path_.c_str())) {
      slot_ = slot;
      return;
    }
  }
}

void RemoveOnInterrupt::Disarm() {
  if (slot_ < 0) return;
  paths_to_remove[slot_].store(nullptr);
  WaitWhileCleaningUp();
  slot_ = -1;
}

void SayOnInterrupt::Arm(const std::string& line) {
  Disarm();
  line_ = line;
  armed_ = true;
  line_to_say.store(line_.c_str());
}

void SayOnInterrupt::Disarm() {
  if (!armed_) return;
  line_to_say.store(nullptr);
  WaitWhileCleaningUp();
  armed_ = false;
}

void EraseOnInterrupt(bool shown) { progress_shown.store(shown); }

bool ClaimInterruptCleanup() { return !cleanup_claimed.exchange(true); }

const char* PathToRemoveOnInterrupt(int slot) {
  return paths_to_remove[slot].load();
}

bool ProgressToEraseOnInterrupt() { return progress_shown.load(); }

const char* LineToSayOnInterrupt() { return line_to_say.load(); }

}  // namespace velmora
