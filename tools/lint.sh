#!/usr/bin/env bash
# The sources' format and their static analysis, printing nothing but
# findings.
#
# Usage: tools/lint.sh format         formats every source in place
#        tools/lint.sh check-format   lists what is not formatted; fails if any
#        tools/lint.sh analyze        clang-tidy and cppcheck; fails on a finding
#
# clang-format, clang-tidy and cppcheck come from Debian's packages of the
# same names. `analyze` reads the compile commands of the development build
# (build/development), configured first when missing.
set -uo pipefail
cd "$(dirname "$0")/.."

sources() { ls src/*.cpp src/*.h tests/*.cpp tests/support/*.h fuzz/*.cpp; }

case "${1:-}" in
  format)
    clang-format -i $(sources)
    ;;
  check-format)
    clang-format --dry-run --Werror $(sources) 2>&1 | grep -E '^[^ ].*: (error|warning):'
    [ "${PIPESTATUS[0]}" = 0 ]
    ;;
  analyze)
    [ -f build/development/compile_commands.json ] ||
      cmake --preset development >/dev/null || exit 1
    program=$(ls src/*.cpp | grep -v -E '_test\.cpp$|_windows\.cpp$')
    # One clang-tidy a file, as many at once as there are processors (each
    # file alone, its findings together). It counts the warnings it found
    # in system headers and hid: only its findings are kept.
    printf '%s\n' $program fuzz/dialogue_fuzz.cpp |
      xargs -P "$(nproc)" -n 1 clang-tidy -p build/development --quiet 2>&1 |
      grep -v -E '^[0-9]+ warnings? (generated|and [0-9]+ errors? generated)\.$|^Suppressed [0-9]+ warnings'
    tidy=${PIPESTATUS[1]}
    # The POSIX and Windows sources of one header each define its state
    # (LineEditor): a build links one of them, never both.
    cppcheck --enable=warning,style,performance,portability --library=googletest \
      --error-exitcode=1 --inline-suppr --std=c++20 --quiet -I src -I tests/support \
      --suppress=ctuOneDefinitionRuleViolation:src/line_editor_posix.cpp \
      src fuzz tests
    cppcheck=$?
    [ "$tidy" = 0 ] && [ "$cppcheck" = 0 ]
    ;;
  *)
    sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
