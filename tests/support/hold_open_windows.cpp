// Holds a file open as another program may (an editor, a viewer): readable
// and writable by others, but not to be deleted or replaced, so that the
// program under test must copy its result over the file in place. Used by
// the Windows console test, under wine.
//
// Usage: hold_open FILE READY RELEASE
//   Opens FILE, then creates READY, and holds FILE until RELEASE exists.
#include <windows.h>

#include <cstdio>

namespace {

// Says which step failed and why, for the test's log.
int Refused(const char* step) {
  std::fprintf(stderr, "hold_open: %s: error %lu\n", step, GetLastError());
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  const HANDLE held =
      CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return Refused("opening the file");
  const HANDLE ready = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr,
                                   CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready == INVALID_HANDLE_VALUE) return Refused("making the ready file");
  CloseHandle(ready);
  while (GetFileAttributesW(argv[3]) == INVALID_FILE_ATTRIBUTES) Sleep(20);
  CloseHandle(held);
  return 0;
}
