# Cross build for Debian's i386 with its cross compiler (i686-linux-gnu-g++),
# against the libraries of that architecture installed beside the host's
# (multiarch: libedit-dev:i386).
# What it builds runs natively on an amd64 kernel that runs 32-bit programs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(VELMORA_DEB_ARCHITECTURE i386)
# A kernel without IA-32 emulation (some virtual machines have none) cannot
# start them: qemu-user runs them there, as it runs the arm builds.
execute_process(COMMAND /lib/ld-linux.so.2 --version RESULT_VARIABLE native
                OUTPUT_QUIET ERROR_QUIET)
if(NOT native EQUAL 0)
  find_program(VELMORA_QEMU qemu-i386-static)
  if(VELMORA_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMORA_QEMU})
  endif()
endif()
