#!/usr/bin/env bash
# A path answer on a line of 100 MiB is read in bounded memory: a quoted
# path closed at the end of the line, one never closed, and a plain word,
# each that long, need no more memory than the same dialogue with short
# lines. Prints both peaks (maximum resident set, from GNU time) and fails
# when the long lines cost more than 1 MiB more.
#
# Usage: long_line_test.sh PROGRAM
set -euo pipefail
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
command -v /usr/bin/time >/dev/null || { echo "skipped: needs GNU time"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

# SIZE blanks (or x's, for the word).
filler() { head -c "$1" /dev/zero | tr '\0' "$2"; }

# Each source path refused, then an answer for the follow-up prompt; the
# unclosed quote takes its whole line, so its prompt reads the next.
dialogue() {
  printf '3\n"x'; filler "$1" ' '; printf '"\n0\n'
  printf '3\n"x'; filler "$1" ' '; printf '\n0\n'
  printf '3\nx'; filler "$1" x; printf '\n0\n'
  printf '5\n1\n'
}

peak_kib() {
  local status=0
  dialogue "$1" | /usr/bin/time -f %M -o peak.txt "$program" >out.txt || status=$?
  [ "$status" = 2 ] || { echo "the program ended with status $status" >&2; exit 1; }
  [ "$(grep -c "Le fichier existe t'il?" out.txt)" = 3 ] ||
    { echo "not three refusals" >&2; exit 1; }
  tail -n 1 peak.txt
}
short=$(peak_kib 10)
long=$(peak_kib $((100 << 20)))
echo "peak memory: ${short} KiB with short lines, ${long} KiB with lines of 100 MiB"
if [ "$long" -gt $((short + 1024)) ]; then
  echo "memory grows with the length of a line" >&2
  exit 1
fi
