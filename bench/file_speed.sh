#!/usr/bin/env bash
# Times file encryption against the machine's own copy (cat) and against tr
# doing the same byte shift, on one machine in one run, and measures the
# program's peak memory for a small and a large file. Prints medians and
# ratios. Not a test: it asserts nothing.
#
# Usage: bench/file_speed.sh [BUILD_DIR] [FOLDER]
#   BUILD_DIR  a release build of the program (default: build/release)
#   FOLDER     where the files go (default: /dev/shm, a memory-backed folder)
set -euo pipefail
build=${1:-build/release}
folder=${2:-/dev/shm}
program=$(cd "$build" && pwd)/velmora
runs=${RUNS:-7}
[ -x "$program" ] || { echo "no program at $program: build it first" >&2; exit 1; }
command -v /usr/bin/time >/dev/null || { echo "needs GNU time (apt-get install time)" >&2; exit 1; }

work=$(mktemp -d "$folder/velmora-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

head -c $((256 * 1024 * 1024)) /dev/urandom > big.bin
head -c $((1024 * 1024)) /dev/urandom > small.bin

now() { date +%s%N; }

# Times the command in "$@" once, in microseconds, into the array named $1.
time_into() {
  local -n into=$1
  shift
  rm -f out.bin
  local start end
  start=$(now)
  "$@"
  end=$(now)
  into+=($(((end - start) / 1000)))
}

# Median of microsecond timings, printed in milliseconds.
median_ms() {
  printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]/1000}'
}

# The dialogue comes from a file, as cat's data does: no extra process.
printf '3\nbig.bin\nout.bin\n7\n1\n' > dialogue.txt
velmora_encrypt() { "$program" < dialogue.txt > /dev/null; }
# The same with standard output on a terminal (script's pseudo-terminal),
# where the byte loop keeps an eye on the clock for its progress line.
velmora_on_terminal() {
  script -q -e -c "'$program' < dialogue.txt" /dev/null > /dev/null
}
cat_on_terminal() { script -q -e -c "cat big.bin > out.bin" /dev/null > /dev/null; }
copy_with_cat() { cat big.bin > out.bin; }
shift_with_tr() { LC_ALL=C tr '\000-\377' '\007-\377\000-\006' < big.bin > out.bin; }

velmora_encrypt
shift_with_tr
cmp out.bin <(printf '3\nbig.bin\nout2.bin\n7\n1\n' | "$program" > /dev/null; cat out2.bin) \
  || { echo "velmora and tr disagree" >&2; exit 1; }
rm -f out2.bin

# The three commands take turns, so that a slower moment of the machine
# weighs on each of them alike.
velmora_us=() tty_us=() cat_tty_us=() cat_us=() tr_us=()
for ((i = 0; i < runs; i++)); do
  time_into velmora_us velmora_encrypt
  time_into tty_us velmora_on_terminal
  time_into cat_tty_us cat_on_terminal
  time_into cat_us copy_with_cat
  time_into tr_us shift_with_tr
done
t_velmora=$(median_ms "${velmora_us[@]}")
t_tty=$(median_ms "${tty_us[@]}")
t_cat_tty=$(median_ms "${cat_tty_us[@]}")
t_cat=$(median_ms "${cat_us[@]}")
t_tr=$(median_ms "${tr_us[@]}")

peak_kib() {
  printf '3\n%s\nout.bin\n7\n1\n' "$1" |
    /usr/bin/time -f %M "$program" 2>&1 >/dev/null | tail -n 1
}
head -c $((1024 * 1024 * 1024)) /dev/urandom > huge.bin
mem_small=$(peak_kib small.bin)
mem_huge=$(peak_kib huge.bin)
rm -f huge.bin out.bin

echo "file encryption, 256 MiB in $folder, median of $runs runs"
printf '  velmora          %8s ms\n' "$t_velmora"
printf '  cat SRC > DST    %8s ms\n' "$t_cat"
printf '  tr (same shift)  %8s ms\n' "$t_tr"
echo "the same with standard output on a terminal (through script)"
printf '  velmora          %8s ms\n' "$t_tty"
printf '  cat SRC > DST    %8s ms\n' "$t_cat_tty"
echo "ratios"
awk -v v="$t_velmora" -v c="$t_cat" -v t="$t_tr" -v vt="$t_tty" -v ct="$t_cat_tty" 'BEGIN {
  printf "  velmora / cat    %8.2f  (target: at most 1.25)\n", v / c
  printf "  tr / velmora     %8.2f  (target: at least 3)\n", t / v
  printf "  on a terminal    %8.2f  (velmora / cat: the cost of the progress line)\n", vt / ct }'
echo "peak memory (maximum resident set)"
printf '  1 MiB file       %8s KiB\n' "$mem_small"
printf '  1 GiB file       %8s KiB\n' "$mem_huge"
