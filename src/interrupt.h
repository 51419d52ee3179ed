// What an ending signal (Windows: a console event that ends the process)
// undoes before the process ends: the file being written is removed, the
// progress line erased, and a line on standard error says what was
// spared. The program fills it through the guard and the
// call below; the platform's handlers read it, on whichever thread the
// signal reaches, through lock-free atomics only.
#ifndef VELMORA_INTERRUPT_H_
#define VELMORA_INTERRUPT_H_

#include <string>

namespace velmora {

// While armed, an ending signal removes its path. Four may be armed at once
// (a staged result, a backup and its record, one of them under a hidden
// name and its own while it is renamed).
class RemoveOnInterrupt {
 public:
  RemoveOnInterrupt() = default;
  RemoveOnInterrupt(const RemoveOnInterrupt&) = delete;
  RemoveOnInterrupt& operator=(const RemoveOnInterrupt&) = delete;
  ~RemoveOnInterrupt() { Disarm(); }

  void Arm(const std::string& path);
  // Once this returns, no handler uses the path any more; if one is
  // cleaning up already, the process is ending and this never returns.
  void Disarm();

 private:
  std::string path_;
  int slot_ = -1;  // armed: the registry's slot that holds path_
};

// While armed, an ending signal writes its line on standard error before
// the process ends: what the interruption spared. One at a time.
class SayOnInterrupt {
 public:
  SayOnInterrupt() = default;
  SayOnInterrupt(const SayOnInterrupt&) = delete;
  SayOnInterrupt& operator=(const SayOnInterrupt&) = delete;
  ~SayOnInterrupt() { Disarm(); }

  // `line` ends with its line end.
  void Arm(const std::string& line);
  // Once this returns, no handler uses the line any more; if one is
  // cleaning up already, the process is ending and this never returns.
  void Disarm();

 private:
  std::string line_;
  bool armed_ = false;
};

// Whether a progress line is shown, to be erased.
void EraseOnInterrupt(bool shown);

// For the handlers. True for the first caller only: the cleanup runs once,
// and a second ending signal waits for the first to end the process.
bool ClaimInterruptCleanup();
// How many files an ending signal may have to remove.
constexpr int kRemoveSlots = 4;
// The file to remove in `slot`, or nullptr.
const char* PathToRemoveOnInterrupt(int slot);
// Whether a progress line is shown.
bool ProgressToEraseOnInterrupt();
// The line to write on standard error, or nullptr.
const char* LineToSayOnInterrupt();

}  // namespace velmora

#endif  // VELMORA_INTERRUPT_H_
