# Cross build for Debian's armhf with its cross compiler
# (arm-linux-gnueabihf-g++), against the libraries of that architecture
# installed beside the host's (multiarch: libedit-dev:armhf). What it builds
# runs under qemu-arm-static.
set(VELMORA_CROSS_TRIPLE arm-linux-gnueabihf)
set(VELMORA_CROSS_PROCESSOR armv7l)
set(VELMORA_CROSS_LOADER /lib/ld-linux-armhf.so.3)
set(VELMORA_CROSS_QEMU qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
# GCC's notes that an ABI of 2017 passes some arguments otherwise concern
# only code built by a GCC before 7: Debian's armhf has none.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
