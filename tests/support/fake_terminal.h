// A terminal that the console's writer is given in-process tests: it takes
// note of every call, in order, and fails every write at will.
#ifndef VELMORA_TESTS_SUPPORT_FAKE_TERMINAL_H_
#define VELMORA_TESTS_SUPPORT_FAKE_TERMINAL_H_

#include <string>
#include <string_view>
#include <vector>

#include "terminal.h"

namespace velmora {

class FakeTerminal final : public Terminal {
 public:
  // Every call, in order: bytes as they are, "{characters}" for what was
  // written as characters, "<clear>", "<progress:TEXT>", "<erase>".
  std::string log;
  std::string error;  // what standard error received
  // For each write to standard error, how long the log was then: where it
  // came among the rest.
  std::vector<std::size_t> error_at;
  bool failing = false;  // every call fails from now on
  std::size_t columns = 80;

  bool Write(std::string_view bytes) override {
    log += bytes;
    return !failing;
  }
  bool WriteCharacters(std::string_view utf8) override {
    log += '{';
    log += utf8;
    log += '}';
    return !failing;
  }
  bool WriteError(std::string_view bytes) override {
    error += bytes;
    error_at.push_back(log.size());
    return !failing;
  }
  bool Clear() override {
    log += "<clear>";
    return !failing;
  }
  std::size_t Columns() override { return columns; }
  bool ShowProgressLine(std::string_view text) override {
    log += "<progress:";
    log += text;
    log += '>';
    return !failing;
  }
  bool EraseProgressLine() override {
    log += "<erase>";
    return !failing;
  }
};

}  // namespace velmora

#endif  // VELMORA_TESTS_SUPPORT_FAKE_TERMINAL_H_
