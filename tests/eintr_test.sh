#!/usr/bin/env bash
# Every system call of the file work, and every write of the screen output,
# interrupted by a signal (EINTR) at every other occurrence: the program
# must make each one again and give exactly the result of a run left alone,
# screen, file and exit status, for a new and an existing destination, on
# one thread and on two. strace injects the interruptions; the calls that
# the dynamic loader makes before the program starts are counted first and
# left alone.
#
# Usage: eintr_test.sh VELMORA
set -u
program=$1
command -v strace >/dev/null || { echo "skipped: needs strace"; exit 77; }
strace -qq -o /dev/null true 2>/dev/null ||
  { echo "skipped: strace cannot trace here"; exit 77; }

# LeakSanitizer cannot work under a tracer: a sanitizer build leaves it out.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

work=$(mktemp -d)
mounted=
trap '[ -n "$mounted" ] && umount "$mounted"; rm -rf "$work"' EXIT
cd "$work"

calls=(openat read write close newfstatat fstat fsync fchmod fchown ftruncate
  rename unlink readlink flock fstatfs getxattr pread64 pwrite64 fallocate)
list=$(IFS=,; echo "${calls[*]}")

# How many of each call the program makes before its first screen: those
# of a run that writes its version, less that one write.
strace -f -c -o loader.txt -e trace="$list" "$program" --version >/dev/null
injections=()
for call in "${calls[@]}"; do
  made=$(awk -v c="$call" '$NF == c { print $4 }' loader.txt)
  [ "$call" = write ] && made=0
  injections+=(-e "inject=$call:error=EINTR:when=$((${made:-0} + 1))+2")
done

failures=0
# The destination, old content in it when EXISTING is yes; "mounted": a
# file mounted over itself, which the result is copied over in place.
destination() {
  [ "$1" = no ] && return
  printf 'old content\n' >out.vel
  if [ "$1" = mounted ]; then
    mount --bind out.vel out.vel && mounted=$work/out.vel
  fi
}
unmount() {
  [ -n "$mounted" ] && umount "$mounted"
  mounted=
}

run_case() {
  local name=$1 size=$2 existing=$3
  rm -f plain.bin out.vel
  head -c "$size" /dev/urandom >plain.bin
  local dialogue='3\nplain.bin\nout.vel\n7\n1\n'
  destination "$existing"
  printf "$dialogue" | "$program" >clean.txt
  local clean_status=$?
  unmount
  mv out.vel clean.vel
  destination "$existing"
  printf "$dialogue" |
    strace -f -qq -o trace.txt -e trace="$list" "${injections[@]}" \
      "$program" >interrupted.txt
  local status=$?
  unmount
  local interrupted
  interrupted=$(grep -c 'EINTR.*INJECTED' trace.txt)
  if [ "$status" != "$clean_status" ] || ! cmp -s clean.txt interrupted.txt ||
      ! cmp -s clean.vel out.vel || [ -n "$(ls -A | grep velmora-)" ]; then
    echo "FAIL $name: status $status (alone: $clean_status)" >&2
    diff <(cat -A clean.txt) <(cat -A interrupted.txt) | head -20 >&2
    failures=$((failures + 1))
  elif [ "$interrupted" -lt 20 ]; then
    echo "FAIL $name: only $interrupted calls were interrupted" >&2
    failures=$((failures + 1))
  else
    echo "ok $name ($interrupted calls interrupted)"
  fi
}

run_case "new destination, one thread" 300000 no
run_case "existing destination, one thread" 300000 yes
run_case "new destination, two threads" 3000000 no
run_case "existing destination, two threads" 3000000 yes
if [ "$(id -u)" = 0 ] && touch probe && mount --bind probe probe 2>/dev/null; then
  umount probe
  run_case "existing destination, copied over in place" 3000000 mounted
else
  echo "skipped copied over in place: needs root and bind mounts"
fi
rm -f probe
[ "$failures" = 0 ]
