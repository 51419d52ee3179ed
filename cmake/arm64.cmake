# Cross build for Debian's arm64 with its cross compiler (aarch64-linux-gnu-g++),
# against the libraries of that architecture installed beside the host's
# (multiarch: libedit-dev:arm64).
# What it builds runs under qemu-user (qemu-aarch64-static).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(VELMORA_DEB_ARCHITECTURE arm64)
find_program(VELMORA_QEMU qemu-aarch64-static)
if(VELMORA_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMORA_QEMU})
endif()
