// POSIX system calls made again when a signal interrupts them.
#ifndef VELMORA_RETRY_POSIX_H_
#define VELMORA_RETRY_POSIX_H_

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace velmora {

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

// Writes all `size` bytes to `fd`, from `*offset` on when given, else at
// its position; a descriptor opened non-blocking is waited on. False on an
// error. Safe in a signal handler.
inline bool WriteFully(int fd, const void* data, std::size_t size,
                       const std::uint64_t* offset) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = Retried([&] {
      return offset != nullptr ? pwrite(fd, bytes + done, size - done,
                                        static_cast<off_t>(*offset + done))
                               : write(fd, bytes + done, size - done);
    });
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready = {fd, POLLOUT, 0};
      poll(&ready, 1, -1);
      continue;
    }
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace velmora

#endif  // VELMORA_RETRY_POSIX_H_
