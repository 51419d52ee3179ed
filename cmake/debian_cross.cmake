# What Debian's cross builds share, included by each architecture's
# toolchain file once it has set:
#   VELMORA_CROSS_TRIPLE      the GNU triple of Debian's cross compiler and
#                             of its multiarch libraries (libedit-dev:ARCH)
#   VELMORA_CROSS_PROCESSOR   CMAKE_SYSTEM_PROCESSOR
#   VELMORA_CROSS_LOADER      the architecture's dynamic loader
#   VELMORA_CROSS_QEMU        the qemu-user program that runs it elsewhere
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${VELMORA_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${VELMORA_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VELMORA_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${VELMORA_CROSS_TRIPLE})
# Where the machine cannot start the architecture's programs itself (a
# kernel without IA-32 emulation, no binfmt handler for arm), qemu-user
# runs them: the loader, a program of that architecture, says which.
execute_process(COMMAND ${VELMORA_CROSS_LOADER} --version RESULT_VARIABLE native
                OUTPUT_QUIET ERROR_QUIET)
if(NOT native EQUAL 0)
  find_program(VELMORA_QEMU ${VELMORA_CROSS_QEMU})
  if(VELMORA_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMORA_QEMU})
  endif()
endif()
