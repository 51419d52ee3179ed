# shellcheck shell=bash
# Runs slowed down (strace delays chosen system calls), interrupted or met
# by a second run in the middle of their work, and a destination mounted
# over itself. Sourced by file_safety_test.sh.

# Copies in place run for the file a bind mount holds over itself: the
# rename over it is refused (EBUSY), so the result is copied over it.
# Sets the mount up on room/out.vel, after MODE and OWNER; false where
# mounts are not allowed.
mounted_destination() {
  printf 'old content\n' >room/out.vel
  chown "${2:-0:0}" room/out.vel
  chmod "$1" room/out.vel
  mount --bind room/out.vel room/out.vel 2>/dev/null || return 1
  mounts+=("$work/room/out.vel")
}
unmount_destination() {
  umount room/out.vel 2>/dev/null
  mounts=()
}

# Whether strace can slow a program down.
can_slow_down() { command -v strace >/dev/null && strace -qq -o /dev/null true 2>/dev/null; }

# Starts a command in the background with each of the system calls CALLS
# (comma-separated: write for the byte loop's blocks, pwrite64 for the
# copy in place) made 5 ms later, so that a signal or a second run meets
# the work in the middle; the calls are listed in $work/calls, and
# $tracer is the tracer's process.
start_slowed() {
  local calls=$1 call injections=()
  shift
  for call in ${calls//,/ }; do injections+=(-e "inject=$call:delay_enter=5ms"); done
  rm -f "$work/calls"
  strace -f -qq -o "$work/calls" -e trace="$calls" "${injections[@]}" "$@" &
  tracer=$!
}

# Waits until the slowed program has moved COUNT blocks of 256 KiB (the
# byte loop's and the copy's alike), as its trace shows them; "end": until
# it has ended.
wait_for_blocks() {
  [ "$1" = 0 ] && return 0
  if [ "$1" = end ]; then
    while kill -0 "$tracer" 2>/dev/null; do sleep 0.01; done
    return 0
  fi
  local moved
  moved=$(timeout 60 tail --pid="$tracer" -F -n +1 "$work/calls" 2>/dev/null |
    grep -c -m "$1" -E '= 262144( \(DELAYED\))?$')
  [ "${moved:-0}" -ge "$1" ]
}

# The program's process, once the tracer started as PID has it running
# (setpriv, where there is one, becomes the program).
program_of() {
  local child comm
  local deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do
      # A child listed may be gone by the time it is read.
      { read -r comm <"/proc/$child/comm"; } 2>/dev/null || continue
      [ "$comm" = velmora ] && { echo "$child"; return; }
    done
    sleep 0.005
  done
}

# Encrypts room/plain.bin into room/out.vel with key 7 by COMMAND...,
# slowed at CALLS as start_slowed does, and sends the program each of
# SIGNALS (comma-separated) once it has moved BLOCKS blocks (as
# wait_for_blocks counts them). $status is how the run ended; false when
# the program never moved that many.
interrupted_run() {
  local blocks=$1 calls=$2 signals=$3 sig pid reached=0
  shift 3
  printf '3\nroom/plain.bin\nroom/out.vel\n7\n1\n' >dialogue
  start_slowed "$calls" "$@" <dialogue >/dev/null 2>&1
  pid=$(program_of "$tracer")
  wait_for_blocks "$blocks" || reached=1
  for sig in ${signals//,/ }; do kill -"$sig" "$pid" 2>/dev/null; done
  wait "$tracer" 2>/dev/null
  status=$?
  return "$reached"
}

# Encrypts room/plain.bin into room/out.vel with key 7 by COMMAND..., which
# strace kills as it begins its BLOCKth write into room/out.vel (a copy in
# place writes it with pwrite64, a block of 256 KiB at a time): the moment
# is the program's own, whatever the machine's speed. $status is how the
# run ended; $work/calls lists the writes into room/out.vel.
killed_at_destination_block() {
  local block=$1
  shift
  printf '3\nroom/plain.bin\nroom/out.vel\n7\n1\n' >dialogue
  strace -f -qq -o "$work/calls" -P "$work/room/out.vel" -e trace=pwrite64 \
    -e "inject=pwrite64:signal=KILL:when=$block" "$@" <dialogue >/dev/null 2>&1
  status=$?
}

# Two runs, keys 3 and 5, one destination, each copying over it in place,
# the first slowed down so that the second meets its copy: the destination
# ends as one whole result, and both runs report their success.
two_runs() {
  local trial a b status_a status_b
  for trial in 1 2; do
    fresh "$1" $((4 << 20))
    shifted room/plain.bin 3 >by3
    shifted room/plain.bin 5 >by5
    printf 'old' >room/out.vel
    chown "$2" room/out.vel
    chmod 666 room/out.vel
    printf '3\nroom/plain.bin\nroom/out.vel\n3\n1\n' >a.in
    printf '3\nroom/plain.bin\nroom/out.vel\n5\n1\n' >b.in
    start_slowed pwrite64 setpriv --reuid=65534 --regid=65534 --clear-groups \
      "$program" <a.in >a.out 2>&1
    a=$tracer
    # The second run comes once the first is copying over the destination.
    wait_for_blocks 2 || fail "trial $trial: the first run never copied"
    as_user other "$program" <b.in >b.out 2>&1 &
    b=$!
    wait "$a"
    status_a=$?
    wait "$b"
    status_b=$?
    if cmp -s room/out.vel by3 || cmp -s room/out.vel by5; then :
    else fail "trial $trial: neither whole result (statuses $status_a $status_b)"
    fi
    [ "$status_a" = 0 ] || fail "trial $trial: status $status_a: $(tail -2 a.out)"
    [ "$status_b" = 0 ] || fail "trial $trial: status $status_b: $(tail -2 b.out)"
    nothing_left "out.vel plain.bin "
  done
  rm -f by3 by5 a.in b.in a.out b.out
}

# A second run meets the lock of a first one stopped in the middle of its
# copy (Ctrl+Z, kill -STOP): it says once, on standard error, that it
# waits; once the first continues and ends, it writes its own result.
waiting_run() {
  local a b pid status_a status_b line
  fresh 755 $((4 << 20))
  shifted room/plain.bin 3 >by3
  printf 'old' >room/out.vel
  chmod 666 room/out.vel
  printf '3\nroom/plain.bin\nroom/out.vel\n5\n1\n' >a.in
  printf '3\nroom/plain.bin\nroom/out.vel\n3\n1\n' >b.in
  start_slowed pwrite64 setpriv --reuid=65534 --regid=65534 --clear-groups \
    "$program" <a.in >a.out 2>&1
  a=$tracer
  pid=$(program_of "$a")
  wait_for_blocks 2 || fail "the first run never copied"
  kill -STOP "$pid"
  as_user other "$program" <b.in >b.out 2>b.err &
  b=$!
  line="velmora : room/out.vel est en cours d'ecriture par un autre velmora, attente..."
  timeout 60 tail --pid="$b" -F -n +1 b.err 2>/dev/null | grep -q -m 1 -F "$line" ||
    fail "the second run did not say that it waits: $(cat b.err)"
  kill -0 "$b" 2>/dev/null || fail "the second run did not wait"
  kill -CONT "$pid"
  wait "$a"
  status_a=$?
  wait "$b"
  status_b=$?
  [ "$status_a" = 0 ] || fail "first run: status $status_a: $(tail -2 a.out)"
  [ "$status_b" = 0 ] || fail "second run: status $status_b: $(tail -2 b.out)"
  [ "$(cat b.err)" = "$line" ] || fail "standard error: $(cat b.err)"
  cmp -s room/out.vel by3 || fail "not the second run's result"
  nothing_left "out.vel plain.bin "
  rm -f by3 a.in b.in a.out b.out b.err
}
