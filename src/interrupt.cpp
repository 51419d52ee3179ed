#include "interrupt.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Lock-free on every platform the program builds for, so that a signal
// handler may read them.
std::atomic<const char*> path_to_remove{nullptr};
std::atomic<std::size_t> columns_to_erase{0};
std::atomic<bool> cleanup_claimed{false};

static_assert(std::atomic<const char*>::is_always_lock_free);
static_assert(std::atomic<std::size_t>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void RemoveOnInterrupt::Arm(const std::string& path) {
  Disarm();
  path_ = path;
  armed_ = true;
  path_to_remove.store(path_.c_str());
}

void RemoveOnInterrupt::Disarm() {
  if (!armed_) return;
  // A handler claims the cleanup before it reads the path, and this clears
  // the path before it looks at the claim (both sequentially consistent):
  // either the handler finds no path, or this finds the claim and keeps
  // the path alive until the handler has ended the process.
  path_to_remove.store(nullptr);
  if (cleanup_claimed.load()) {
    while (true) std::this_thread::sleep_for(std::chrono::hours(1));
  }
  armed_ = false;
}

void EraseOnInterrupt(std::size_t columns) { columns_to_erase.store(columns); }

bool ClaimInterruptCleanup() { return !cleanup_claimed.exchange(true); }

const char* PathToRemoveOnInterrupt() { return path_to_remove.load(); }

std::size_t ColumnsToEraseOnInterrupt() { return columns_to_erase.load(); }
