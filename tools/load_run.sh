#!/usr/bin/env bash
# The tests on a busy machine: busy processes beside them (two per
# processor spinning, one writing and syncing a file) and, for the Windows
# build, another wine console session running a program in a wine prefix
# of its own; each workflow named run RUNS times in a row (3 by default).
# A test that waits on time rather than on what it waits for shows here.
# Prints the load average as each run begins and what each took; fails
# when any run fails.
#
# Usage: tools/load_run.sh [RUNS [WORKFLOW...]]
#   WORKFLOW: a workflow preset, development and windows by default
set -u
cd "$(dirname "$0")/.."
runs=${1:-3}
shift $(($# > 0 ? 1 : 0))
workflows=("$@")
[ ${#workflows[@]} -gt 0 ] || workflows=(development windows)

mkdir -p build
busy=()
other_wine=velmora-load-run-$$
stop_busy() {
  [ ${#busy[@]} -gt 0 ] && kill "${busy[@]}" 2>/dev/null
  wait 2>/dev/null
  tmux -L "$other_wine" kill-server 2>/dev/null
  WINEPREFIX=$PWD/build/load-run-wine wineserver -k 2>/dev/null
  rm -f build/load-run.bin
}
trap stop_busy EXIT
for _ in $(seq $(($(nproc) * 2))); do
  (while :; do :; done) &
  busy+=($!)
done
(while :; do
  dd if=/dev/zero of=build/load-run.bin bs=1M count=64 conv=fsync status=none
done) &
busy+=($!)

# Another program's wine console, beside the Windows tests: its own prefix,
# its own wine server, a command processor counting on its screen.
start_other_wine() {
  command -v wine >/dev/null && command -v tmux >/dev/null || return 0
  WINEDEBUG=-all WINEPREFIX=$PWD/build/load-run-wine tools/wine wineboot --init >/dev/null 2>&1
  tmux -L "$other_wine" new-session -d -x 80 -y 25 \
    "while :; do WINEDEBUG=-all WINEPREFIX='$PWD/build/load-run-wine' '$PWD/tools/wine' cmd /c 'for /l %i in (1,1,100000) do @echo %i'; done"
}

failed=0
for workflow in "${workflows[@]}"; do
  [ "$workflow" = windows ] && start_other_wine
  for run in $(seq "$runs"); do
    log=build/load-run-$workflow-$run.log
    echo "-- $workflow, run $run of $runs, load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
    start=$SECONDS
    if cmake --workflow --preset "$workflow" >"$log" 2>&1; then
      echo "   passed in $((SECONDS - start)) s"
    else
      echo "   FAILED in $((SECONDS - start)) s: $log"
      grep -E '\*\*\*Failed|\*\*\*Timeout|\(Failed\)|\(Timeout\)|^FAIL' "$log"
      failed=1
    fi
  done
done
exit "$failed"
