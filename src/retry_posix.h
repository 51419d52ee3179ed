// POSIX system calls made again when a signal interrupts them.
#ifndef VELMORA_RETRY_POSIX_H_
#define VELMORA_RETRY_POSIX_H_

#include <cerrno>

// Makes `call` again for as long as a signal interrupts it (EINTR) before
// it has done anything.
template <typename Call>
auto Retried(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

#endif  // VELMORA_RETRY_POSIX_H_
