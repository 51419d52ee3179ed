# Cross build for Debian's armhf with its cross compiler (arm-linux-gnueabihf-g++),
# against the libraries of that architecture installed beside the host's
# (multiarch: libedit-dev:armhf).
# What it builds runs under qemu-user (qemu-arm-static).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(VELMORA_DEB_ARCHITECTURE armhf)
find_program(VELMORA_QEMU qemu-arm-static)
if(VELMORA_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMORA_QEMU})
endif()
# GCC's notes that an ABI of 2017 passes some arguments otherwise concern
# only code built by a GCC before 7: Debian's armhf has none.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
