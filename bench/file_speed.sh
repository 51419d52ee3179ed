#!/usr/bin/env bash
# Times file encryption against the machine's own copy (cat) and against tr
# doing the same byte shift, on one machine in one run; times a whole
# dialogue on a 4 KiB file, where starting the program is most of the cost;
# and measures the program's peak memory for a small and a large file.
# Prints medians and ratios. Not a test: it asserts nothing.
#
# Usage: bench/file_speed.sh [BUILD_DIR] [FOLDER]
#   BUILD_DIR  a release build of the program (default: build/release)
#   FOLDER     where the files go (default: /dev/shm, a memory-backed folder)
# RUNS sets the number of timed runs (default 7); BASELINE names another
# build of the program (an earlier one, say) timed alongside in the same
# runs.
set -euo pipefail
build=${1:-build/release}
folder=${2:-/dev/shm}
program=$(cd "$build" && pwd)/velmora
baseline=${BASELINE:+$(cd "$(dirname "$BASELINE")" && pwd)/$(basename "$BASELINE")}
runs=${RUNS:-7}
[ -x "$program" ] || { echo "no program at $program: build it first" >&2; exit 1; }
command -v /usr/bin/time >/dev/null || { echo "needs GNU time (apt-get install time)" >&2; exit 1; }

work=$(mktemp -d "$folder/velmora-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

head -c $((256 * 1024 * 1024)) /dev/urandom > big.bin
head -c $((1024 * 1024)) /dev/urandom > small.bin
head -c 4096 /dev/urandom > tiny.bin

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

# Median of the ratios A[i] / B[i] of runs made side by side: a slower
# moment of the machine weighs on both terms of a pair alike. Takes the
# names of the two arrays.
median_ratio() {
  local -n over=$1 under=$2
  for ((k = 0; k < ${#over[@]}; k++)); do
    awk -v a="${over[k]}" -v b="${under[k]}" 'BEGIN { print a / b }'
  done | sort -g | awk '{a[NR]=$1} END {printf "%.2f", a[int((NR+1)/2)]}'
}

# The dialogue comes from a file, as cat's data does: no extra process.
printf '3\nbig.bin\nout.bin\n7\n1\n' > dialogue.txt
printf '3\ntiny.bin\nout.bin\n7\n1\n' > tiny_dialogue.txt
velmora_encrypt() { "$program" < dialogue.txt > /dev/null; }
baseline_encrypt() { "$baseline" < dialogue.txt > /dev/null; }
# The whole dialogue on 4 KiB, fifty times: one timing of 50 runs.
fifty_tiny() { for ((k = 0; k < 50; k++)); do "$1" < tiny_dialogue.txt > /dev/null; done; }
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
velmora_us=() tty_us=() cat_tty_us=() cat_us=() tr_us=() tiny_us=()
baseline_us=() baseline_tiny_us=()
for ((i = 0; i < runs; i++)); do
  time_into velmora_us velmora_encrypt
  time_into tty_us velmora_on_terminal
  time_into cat_tty_us cat_on_terminal
  time_into cat_us copy_with_cat
  time_into tr_us shift_with_tr
  time_into tiny_us fifty_tiny "$program"
  if [ -n "$baseline" ]; then
    time_into baseline_us baseline_encrypt
    time_into baseline_tiny_us fifty_tiny "$baseline"
  fi
done
t_velmora=$(median_ms "${velmora_us[@]}")
t_tty=$(median_ms "${tty_us[@]}")
t_cat_tty=$(median_ms "${cat_tty_us[@]}")
t_cat=$(median_ms "${cat_us[@]}")
t_tr=$(median_ms "${tr_us[@]}")
t_tiny=$(median_ms "${tiny_us[@]}")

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
echo "ratios, medians of the runs' own ratios"
printf '  velmora / cat    %8s  (target: at most 1.0)\n' "$(median_ratio velmora_us cat_us)"
printf '  tr / velmora     %8s  (target: at least 4.5)\n' "$(median_ratio tr_us velmora_us)"
printf '  on a terminal    %8s  (velmora / cat: the cost of the progress line)\n' \
  "$(median_ratio tty_us cat_tty_us)"
echo "the whole dialogue on a 4 KiB file, median of $runs timings of 50 runs"
awk -v t="$t_tiny" 'BEGIN { printf "  velmora          %8.3f ms a run\n", t / 50 }'
if [ -n "$baseline" ]; then
  t_baseline=$(median_ms "${baseline_us[@]}")
  t_baseline_tiny=$(median_ms "${baseline_tiny_us[@]}")
  echo "the baseline $baseline"
  awk -v b="$t_baseline" 'BEGIN { printf "  256 MiB          %8.1f ms\n", b }'
  awk -v bt="$t_baseline_tiny" 'BEGIN { printf "  4 KiB dialogue   %8.3f ms a run\n", bt / 50 }'
  printf '  velmora / baseline %6s on 256 MiB, %s on the 4 KiB dialogue\n' \
    "$(median_ratio velmora_us baseline_us)" "$(median_ratio tiny_us baseline_tiny_us)"
fi
echo "peak memory (maximum resident set)"
printf '  1 MiB file       %8s KiB\n' "$mem_small"
printf '  1 GiB file       %8s KiB  (target: at most 8192, and flat)\n' "$mem_huge"
