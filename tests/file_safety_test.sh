#!/usr/bin/env bash
# The program as a careless or hostile user meets it: a destination in a
# folder that allows no new file, another user's file, a file mounted over,
# access lists and attributes, the program's own output as destination, and
# runs killed or interrupted at spread moments. Each row runs the real
# program and inspects the files afterwards: a destination is wholly old or
# wholly new, keeps its owner, mode, inode, access list and attributes, and
# nothing is left behind.
#
# Rows that need two users, a mount or a small full disk run as root only
# (the program then runs as "nobody" through setpriv); they are skipped
# otherwise, and the script says so.
#
# Usage: file_safety_test.sh VELMORA
set -u
# Job control: a job started in the background keeps SIGINT (a script
# without it starts background jobs with SIGINT ignored).
set -m
program=$1
work=$(mktemp -d)
mounts=()
cleanup() {
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
cd "$work"

failures=0
skipped=0
fail() {
  echo "FAIL $row: $*" >&2
  failures=$((failures + 1))
}
skip() {
  echo "skipped $row: $*"
  skipped=$((skipped + 1))
}
root() { [ "$(id -u)" = 0 ]; }

# Runs the program on a file encryption from SOURCE into DESTINATION with
# key 7, as USER (root runs it as nobody when USER is "other"), with
# TMPDIR=$work/tmp; the exit status comes back.
encrypt() {
  local source=$1 destination=$2 user=${3:-self}
  local dialogue="3\n$source\n$destination\n7\n1\n"
  if [ "$user" = other ]; then
    printf "$dialogue" | TMPDIR=$work/tmp setpriv --reuid=65534 \
      --regid=65534 --clear-groups "$program" >out.txt 2>&1
  else
    printf "$dialogue" | TMPDIR=$work/tmp "$program" >out.txt 2>&1
  fi
}

# What key 7 makes of FILE.
shifted() { LC_ALL=C tr '\000-\377' '\007-\377\000-\006' <"$1"; }

# A fresh row: an empty folder `room` (mode MODE, 755 by default) and an
# empty temporary folder anyone may use.
fresh() {
  rm -rf room tmp out.txt expected
  mkdir -m "${1:-755}" room
  mkdir -m 1777 tmp
  head -c "${2:-300000}" /dev/urandom >room/plain.bin
  chmod 644 room/plain.bin
  shifted room/plain.bin >expected
}

describe() { stat -c '%u %g %a %i' "$1"; }
nothing_left() {
  [ -z "$(ls -A tmp)" ] || fail "left in the temporary folder: $(ls -A tmp)"
  [ "$(ls -A room | sort | tr '\n' ' ')" = "$1" ] ||
    fail "the folder holds: $(ls -A room | tr '\n' ' ')"
}

# --- a folder that allows no new file, holding a file that may be written
row="read-only folder, writable file"
if root; then
  fresh 755
  printf 'old' >room/out.vel
  chmod 666 room/out.vel
  before=$(describe room/out.vel)
  encrypt room/plain.bin room/out.vel other
  [ $? = 0 ] || fail "status $?: $(tail -3 out.txt)"
  cmp -s room/out.vel expected || fail "not the new content"
  [ "$(describe room/out.vel)" = "$before" ] || fail "owner, mode or inode changed"
  nothing_left "out.vel plain.bin "
else
  skip "needs root to run as another user"
fi

row="read-only folder, interrupted at spread moments"
if root; then
  interrupted=0
  for delay in 0.02 0.05 0.1 0.15 0.2 0.3 0.5; do
    fresh 755 $((48 << 20))
    head -c $((1 << 20)) /dev/urandom >room/out.vel
    chmod 666 room/out.vel
    cp room/out.vel old
    printf '3\nroom/plain.bin\nroom/out.vel\n7\n1\n' >dialogue
    TMPDIR=$work/tmp setpriv --reuid=65534 --regid=65534 --clear-groups \
      "$program" <dialogue >/dev/null 2>&1 &
    pid=$!
    sleep "$delay"
    kill -INT "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    status=$?
    if cmp -s room/out.vel old; then :
    elif cmp -s room/out.vel expected; then :
    else fail "after ${delay}s (status $status): neither old nor new"
    fi
    [ "$status" = 0 ] || [ "$status" = 130 ] || fail "after ${delay}s: status $status"
    [ "$status" = 130 ] && interrupted=$((interrupted + 1))
    nothing_left "out.vel plain.bin "
  done
  [ "$interrupted" -gt 0 ] || fail "no run was interrupted"
  rm -f old dialogue
else
  skip "needs root to run as another user"
fi

row="read-only folder on a full disk"
if root && mkdir -p full && mount -t tmpfs -o size=2m tmpfs full 2>/dev/null; then
  mounts+=("$work/full")
  fresh 755 $((3 << 20))
  mkdir -m 755 full/room
  head -c $((1 << 20)) /dev/urandom >full/room/out.vel
  chmod 666 full/room/out.vel
  cp full/room/out.vel old
  encrypt room/plain.bin full/room/out.vel other
  grep -q "Erreur d'ecriture fichier." out.txt || fail "no write error: $(tail -3 out.txt)"
  cmp -s full/room/out.vel old || fail "the old content was touched"
  [ -z "$(ls -A tmp)" ] || fail "left in the temporary folder"
  umount full
  mounts=()
  rm -f old
else
  skip "needs root to mount a small file system"
fi

# --- another user's file
for folder_mode in 1777 777; do
  row="another user's file in a folder of mode $folder_mode"
  if root; then
    fresh "$folder_mode"
    printf 'old' >room/out.vel
    chown 12345:12345 room/out.vel
    chmod 666 room/out.vel
    before=$(describe room/out.vel)
    encrypt room/plain.bin room/out.vel other
    [ $? = 0 ] || fail "status: $(tail -3 out.txt)"
    cmp -s room/out.vel expected || fail "not the new content"
    [ "$(describe room/out.vel)" = "$before" ] ||
      fail "owner, mode or inode changed: $(describe room/out.vel), was $before"
    nothing_left "out.vel plain.bin "
  else
    skip "needs root to make another user's file"
  fi
done

row="a file mounted over"
if root; then
  fresh 755
  printf 'old' >room/out.vel
  printf 'mounted' >mounted.vel
  chmod 640 mounted.vel
  if mount --bind mounted.vel room/out.vel 2>/dev/null; then
    mounts+=("$work/room/out.vel")
    before=$(describe room/out.vel)
    encrypt room/plain.bin room/out.vel
    [ $? = 0 ] || fail "status: $(tail -3 out.txt)"
    cmp -s mounted.vel expected || fail "the mounted file did not receive it"
    [ "$(describe room/out.vel)" = "$before" ] || fail "owner, mode or inode changed"
    umount room/out.vel
    mounts=()
    [ "$(cat room/out.vel)" = old ] || fail "the file under the mount changed"
  else
    skip "bind mounts are not allowed here"
  fi
  rm -f mounted.vel
else
  skip "needs root to mount"
fi

# --- access lists and attributes
row="access list and user attributes"
if command -v setfacl >/dev/null && command -v setfattr >/dev/null; then
  fresh 755
  printf 'old' >room/out.vel
  chmod 660 room/out.vel
  if setfacl -m u:nobody:rw,g::---,m::rw room/out.vel 2>/dev/null &&
      setfattr -n user.note -v kept room/out.vel 2>/dev/null; then
    acl=$(getfacl -c room/out.vel 2>/dev/null)
    encrypt room/plain.bin room/out.vel
    [ $? = 0 ] || fail "status: $(tail -3 out.txt)"
    cmp -s room/out.vel expected || fail "not the new content"
    [ "$(getfacl -c room/out.vel 2>/dev/null)" = "$acl" ] ||
      fail "access list changed: $(getfacl -c room/out.vel | tr '\n' ' ')"
    [ "$(getfattr --only-values -n user.note room/out.vel 2>/dev/null)" = kept ] ||
      fail "the user attribute is gone"
    nothing_left "out.vel plain.bin "
  else
    skip "no access lists or user attributes on this file system"
  fi
else
  skip "needs setfacl and setfattr (acl, attr)"
fi

# --- the program's own output as destination
for stream in stdout stderr; do
  row="/dev/$stream going to a log"
  fresh 755
  printf 'earlier lines\n' >room/app.log
  if [ "$stream" = stdout ]; then
    printf '3\nroom/plain.bin\n/dev/stdout\n7\n1\n' | "$program" >>room/app.log 2>/dev/null
  else
    printf '3\nroom/plain.bin\n/dev/stderr\n7\n1\n' | "$program" 2>>room/app.log >out.txt
  fi
  status=$?
  [ "$status" = 2 ] || fail "status $status"
  [ "$(head -n 1 room/app.log)" = "earlier lines" ] || fail "the log was replaced"
  if [ "$stream" = stdout ]; then
    grep -q "Erreur d'ouverture fichier." room/app.log || fail "no refusal in the log"
  else
    grep -q "Erreur d'ouverture fichier." out.txt || fail "no refusal"
  fi
  nothing_left "app.log plain.bin "
done

# --- killed outright, or interrupted twice, at spread moments
row="SIGKILL at spread moments"
for delay in 0 0.01 0.03 0.06 0.1 0.15 0.2 0.3; do
  fresh 755 $((48 << 20))
  head -c 1000 /dev/urandom >room/out.vel
  cp room/out.vel old
  printf '3\nroom/plain.bin\nroom/out.vel\n7\n1\n' >dialogue
  "$program" <dialogue >/dev/null 2>&1 &
  pid=$!
  sleep "$delay"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  cmp -s room/out.vel old || cmp -s room/out.vel expected ||
    fail "after ${delay}s: neither old nor new"
  nothing_left "out.vel plain.bin "
done
rm -f old dialogue

row="two SIGINTs together, two threads at work"
if [ "$(nproc)" -ge 2 ]; then
  for attempt in $(seq 20); do
    fresh 755 $((64 << 20))
    printf 'old' >room/out.vel
    printf '3\nroom/plain.bin\nroom/out.vel\n7\n1\n' >dialogue
    "$program" <dialogue >/dev/null 2>&1 &
    pid=$!
    sleep "0.0$((attempt % 9 + 1))"
    kill -INT "$pid" 2>/dev/null
    kill -INT "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    status=$?
    if [ "$status" = 0 ]; then
      cmp -s room/out.vel expected || fail "attempt $attempt: not the new content"
    else
      [ "$status" = 130 ] || fail "attempt $attempt: status $status"
      [ "$(cat room/out.vel)" = old ] || fail "attempt $attempt: the old content changed"
    fi
    nothing_left "out.vel plain.bin "
  done
  rm -f dialogue
else
  skip "one core: the byte loop stays on one thread"
fi

echo "$failures failed, $skipped skipped"
[ "$failures" = 0 ]
