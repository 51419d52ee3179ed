#!/usr/bin/env bash
# A file past 4 GiB (4.7 GB), encrypted with key 7 and compared whole with
# what tr makes of it: on a 32-bit system too, no size or offset is cut to
# 32 bits and no file is refused for its size. The source is sparse but for
# marks astride 2 GiB and 4 GiB; the result is written whole (about 5 GB of
# disk for a minute).
#
# Usage: large_file_test.sh [EMULATOR] VELMORA
# (TMPDIR names where the files go; /var/tmp by default.)
set -u
program=("$@")
work=$(mktemp -d "${TMPDIR:-/var/tmp}/velmora-large.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
size=4700000000
if [ "$(df --output=avail -B1 . | tail -n 1)" -lt $((size + (1 << 30))) ]; then
  echo "skipped: needs about 6 GB free in $work"
  exit 77
fi
truncate -s "$size" source.bin
for mark in $(((1 << 31) - 3)) $(((1 << 32) - 3)) $((size - 3)); do
  printf 'abc' | dd of=source.bin bs=1 seek="$mark" conv=notrunc status=none
done
printf '3\nsource.bin\nresult.vel\n7\n1\n' | "${program[@]}" >out.txt 2>err.txt
status=$?
[ "$status" = 0 ] || { echo "FAIL: status $status: $(cat err.txt)"; exit 1; }
[ "$(stat -c %s result.vel)" = "$size" ] ||
  { echo "FAIL: $(stat -c %s result.vel) bytes, not $size"; exit 1; }
cmp <(LC_ALL=C tr '\000-\377' '\007-\377\000-\006' <source.bin) result.vel ||
  { echo "FAIL: not the shifted bytes"; exit 1; }
echo "$size bytes encrypted whole"
