# Cross build for Debian's i386 with its cross compiler (i686-linux-gnu-g++),
# against the libraries of that architecture installed beside the host's
# (multiarch: libedit-dev:i386). What it builds runs natively on an amd64
# kernel that runs 32-bit programs, else under qemu-i386-static.
set(VELMORA_CROSS_TRIPLE i686-linux-gnu)
set(VELMORA_CROSS_PROCESSOR i686)
set(VELMORA_CROSS_LOADER /lib/ld-linux.so.2)
set(VELMORA_CROSS_QEMU qemu-i386-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
