#include "interrupt.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Lock-free on every platform the program builds for, so that a signal
// handler may read them.
std::atomic<const char*> paths_to_remove[kRemoveSlots] = {};
std::atomic<bool> progress_shown{false};
std::atomic<bool> cleanup_claimed{false};

static_assert(std::atomic<const char*>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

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
  // A handler claims the cleanup before it reads the paths, and this clears
  // the path before it looks at the claim (both sequentially consistent):
  // either the handler finds no path, or this finds the claim and keeps
  // the path alive until the handler has ended the process.
  paths_to_remove[slot_].store(nullptr);
  if (cleanup_claimed.load()) {
    while (true) std::this_thread::sleep_for(std::chrono::hours(1));
  }
  slot_ = -1;
}

void EraseOnInterrupt(bool shown) { progress_shown.store(shown); }

bool ClaimInterruptCleanup() { return !cleanup_claimed.exchange(true); }

const char* PathToRemoveOnInterrupt(int slot) {
  return paths_to_remove[slot].load();
}

bool ProgressToEraseOnInterrupt() { return progress_shown.load(); }
