#!/usr/bin/env bash
# The development tests on a busy machine: busy processes beside them (two
# per processor spinning, one writing and syncing a file), the suite run
# RUNS times in a row (3 by default). A test that waits on time rather than
# on what it waits for shows here. Prints the load average as each run
# begins and what each took; fails when any run fails.
#
# Usage: tools/load_run.sh [RUNS]
set -u
cd "$(dirname "$0")/.."
runs=${1:-3}

cmake --preset development >/dev/null || exit 1
cmake --build --preset development >/dev/null || exit 1

busy=()
stop_busy() {
  [ ${#busy[@]} -gt 0 ] && kill "${busy[@]}" 2>/dev/null
  wait 2>/dev/null
  rm -f build/development/load-run.bin
}
trap stop_busy EXIT
for _ in $(seq $(($(nproc) * 2))); do
  (while :; do :; done) &
  busy+=($!)
done
(while :; do
  dd if=/dev/zero of=build/development/load-run.bin bs=1M count=64 conv=fsync status=none
done) &
busy+=($!)

failed=0
for run in $(seq "$runs"); do
  echo "-- run $run of $runs, load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
  start=$SECONDS
  if ctest --preset development --output-on-failure >"build/development/load-run-$run.log" 2>&1; then
    echo "   passed in $((SECONDS - start)) s"
  else
    echo "   FAILED in $((SECONDS - start)) s: build/development/load-run-$run.log"
    grep -E '\*\*\*Failed|\*\*\*Timeout|\(Failed\)|\(Timeout\)' "build/development/load-run-$run.log"
    failed=1
  fi
done
exit "$failed"
