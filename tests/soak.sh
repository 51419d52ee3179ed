#!/usr/bin/env bash
# Soak: one run of tens of thousands of passes through every screen must
# need no more memory than a run of ten passes. Prints both peaks (maximum
# resident set, from GNU time) and fails when the long run's is larger by
# more than 256 KiB.
#
# Usage: soak.sh PROGRAM [PASSES]
set -euo pipefail
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
passes=${2:-20000}
command -v /usr/bin/time >/dev/null || { echo "skipped: needs GNU time"; exit 77; }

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

peak_kib() {
  local status=0
  /usr/bin/time -f %M -o peak.txt "$program" < "$1" > /dev/null || status=$?
  # The passes include failing screens on purpose: 1 at the end gives 2.
  [ "$status" = 2 ] || { echo "the program ended with status $status" >&2; exit 1; }
  cmp -s plain.bin back.bin || { echo "round trip failed" >&2; exit 1; }
  tail -n 1 peak.txt
}
short=$(peak_kib short.txt)
long=$(peak_kib long.txt)
echo "soak: peak memory ${short} KiB for 10 passes, ${long} KiB for ${passes} passes (11 screens a pass)"
if [ "$long" -gt $((short + 256)) ]; then
  echo "memory grows with the number of passes" >&2
  exit 1
fi
