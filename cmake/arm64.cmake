# Cross build for Debian's arm64 with its cross compiler (aarch64-linux-gnu-g++),
# against the libraries of that architecture installed beside the host's
# (multiarch: libedit-dev:arm64). What it builds runs under
# qemu-aarch64-static.
set(VELMORA_CROSS_TRIPLE aarch64-linux-gnu)
set(VELMORA_CROSS_PROCESSOR aarch64)
set(VELMORA_CROSS_LOADER /lib/ld-linux-aarch64.so.1)
set(VELMORA_CROSS_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
