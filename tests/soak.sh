#!/usr/bin/env bash
# Soak: one run of tens of thousands of passes through every screen must
# need no more memory than a run of ten passes.
#
# Memory is bounded by the data size limit (ulimit -d: heap and private
# writable mappings), not compared as peak resident sets. A resident set
# mostly counts shared library pages, and which of those are mapped moves
# by a couple of hundred KiB from run to run (address layout, what the
# page cache holds), as much as a slow leak adds. The data size a run
# needs is the same to the KiB in every run. So: find the least limit
# under which ten passes run, then run the long dialogue under it plus
# 256 KiB. A leak of one small block a pass (20,000 blocks of 32 bytes)
# is past that margin; malloc then fails and the run ends otherwise than
# the dialogue says.
#
# Usage: soak.sh PROGRAM [PASSES]
set -euo pipefail
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
passes=${2:-20000}
margin_kib=256
ceiling_kib=$((64 * 1024))

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
printf 'some plain text\r\n\0\x1a\xff' > plain.bin

# One pass through every screen, each ended by 0 at the follow-up prompt.
one_pass='5 0
1 1 abc 3 0
1 2 Bonjour 0
2 1 def 3 0
2 2 0
3 plain.bin crypted.bin 5 0
4 crypted.bin back.bin 5 0
3 missing.bin 0
3 plain.bin no/such/out.bin 1 0
3 plain.bin crypted.bin x 0
9 abc
'
dialogue() {
  for ((i = 0; i < $1; i++)); do printf '%s' "$one_pass"; done
  printf '5 1\n'
}
dialogue 10 > short.txt
dialogue "$passes" > long.txt

# Runs a dialogue under a data size limit in KiB. True when it ran to its
# end: the passes include failing screens on purpose, so 1 at the end
# gives 2, and the file crypted and back is the one it started from.
runs_within() {
  local status=0
  rm -f back.bin
  (ulimit -d "$1" && exec "$program") < "$2" > /dev/null 2> errors.txt || status=$?
  [ "$status" = 2 ] && cmp -s plain.bin back.bin
}

# The least limit in KiB under which a dialogue runs, by bisection: the
# run needs the same data size every time.
least_kib() {
  local fails=0 runs=$ceiling_kib middle
  runs_within "$runs" "$1" || {
    echo "the short run fails even with $ceiling_kib KiB of data:" >&2
    tail -n 5 errors.txt >&2
    exit 1
  }
  while ((runs - fails > 1)); do
    middle=$(((fails + runs) / 2))
    if runs_within "$middle" "$1"; then runs=$middle; else fails=$middle; fi
  done
  echo "$runs"
}

short_kib=$(least_kib short.txt)
limit_kib=$((short_kib + margin_kib))
echo "soak: 10 passes run within ${short_kib} KiB of data;" \
  "${passes} passes (11 screens a pass) must run within ${limit_kib} KiB"
if ! runs_within "$limit_kib" long.txt; then
  echo "the long run did not end as its dialogue says: memory grows with the number of passes" >&2
  tail -n 5 errors.txt >&2
  exit 1
fi
echo "soak: the long run ran within ${limit_kib} KiB"
