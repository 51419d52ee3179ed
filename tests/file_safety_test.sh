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
# otherwise, and the script says so. The rows come in groups, each its own
# test, so that they run side by side.
#
# Usage: file_safety_test.sh VELMORA GROUP
#   GROUP: folders, owners, lists, output, killed, copy, fuse or reasons
set -u
# LeakSanitizer cannot work under a tracer, which some rows use: a
# sanitizer build leaves it out.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# Job control: a job started in the background keeps SIGINT (a script
# without it starts background jobs with SIGINT ignored).
set -m
program=$1
group=${2:?a group: folders, owners, lists, output, killed, copy, fuse or reasons}
work=$(mktemp -d)
mounts=()
cleanup() {
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
cd "$work"
# Backups that runs killed here leave stay here.
export XDG_STATE_HOME=$work/state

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
# key KEY (7 by default), as USER (root runs it as nobody when USER is
# "other"), with TMPDIR=$work/tmp unless TMPDIR is given; the exit status
# comes back.
encrypt() {
  local source=$1 destination=$2 user=${3:-self} key=${4:-7}
  local dialogue="3\n$source\n$destination\n$key\n1\n"
  printf "$dialogue" | as_user "$user" "$program" >out.txt 2>&1
}

# Runs a command as USER ("other": nobody, through setpriv), with TMPDIR.
as_user() {
  local user=$1
  shift
  if [ "$user" = other ]; then
    TMPDIR=${TMPDIR:-$work/tmp} setpriv --reuid=65534 --regid=65534 \
      --clear-groups "$@"
  else
    TMPDIR=${TMPDIR:-$work/tmp} "$@"
  fi
}

# What key 7 (or KEY, 1 to 255) makes of FILE.
shifted() {
  local key=${2:-7} from to
  from=$(printf '\\%03o' "$key")
  to=$(printf '\\%03o' $((key - 1)))
  LC_ALL=C tr '\000-\377' "$from-\\377\\000-$to" <"$1"
}

# A fresh row: an empty folder `room` (mode MODE, 755 by default) and an
# empty temporary folder anyone may use.
# A source of one size is made once, with what key 7 makes of it, and
# linked into each row that uses it: the program never writes a source.
fresh() {
  local size=${2:-300000}
  rm -rf room tmp out.txt expected
  mkdir -m "${1:-755}" room
  mkdir -m 1777 tmp
  if [ ! -f "$work/sources/$size.bin" ]; then
    mkdir -p "$work/sources"
    head -c "$size" /dev/urandom >"$work/sources/$size.bin"
    chmod 644 "$work/sources/$size.bin"
    shifted "$work/sources/$size.bin" >"$work/sources/$size.expected"
  fi
  ln "$work/sources/$size.bin" room/plain.bin
  ln -s "$work/sources/$size.expected" expected
}

describe() { stat -c '%u %g %a %i' "$1"; }

# The names in FOLDER, hidden ones too, in byte order, each followed by a
# blank; without a process of its own.
names_in() {
  local LC_ALL=C names=() entry
  shopt -s nullglob dotglob
  for entry in "$1"/*; do names+=("${entry##*/} "); done
  shopt -u nullglob dotglob
  printf '%s' "${names[@]}"
}

# The temporary folder is empty, and the room holds NAMES (as names_in
# writes them).
nothing_left() {
  local left
  left=$(names_in tmp)
  [ -z "$left" ] || fail "left in the temporary folder: $left"
  left=$(names_in room)
  [ "$left" = "$1" ] || fail "the folder holds: $left"
}

group_folders() {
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
  if root && can_slow_down; then
    # Blocks of 256 KiB: 16 converted into the temporary folder, then 4
    # of the old content backed up and 16 copied over it; or the end.
    for blocks in 0 4 15 18 22 35 end; do
      fresh 755 $((4 << 20))
      head -c $((1 << 20)) /dev/urandom >room/out.vel
      chmod 666 room/out.vel
      cp room/out.vel old
      TMPDIR=$work/tmp interrupted_run "$blocks" write,pwrite64 INT \
        setpriv --reuid=65534 --regid=65534 --clear-groups "$program"
      if cmp -s room/out.vel old; then :
      elif cmp -s room/out.vel expected; then :
      else fail "after $blocks blocks (status $status): neither old nor new"
      fi
      [ "$status" = 0 ] || [ "$status" = 130 ] ||
        fail "after $blocks blocks: status $status"
      nothing_left "out.vel plain.bin "
    done
    rm -f old dialogue
  else
    skip "needs root to run as another user, and strace"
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

  row="a write-only destination in a folder that allows no new file"
  if root; then
    fresh 755
    printf 'old' >room/out.vel
    chown 65534:65534 room/out.vel
    chmod 200 room/out.vel
    encrypt room/plain.bin room/out.vel other
    grep -q "Erreur d'ouverture fichier.$" out.txt ||
      fail "not refused when it opened: $(tail -3 out.txt)"
    grep -q "Erreur d'ecriture" out.txt && fail "converted before it was refused"
    [ "$(cat room/out.vel)" = old ] || fail "the destination changed"
    nothing_left "out.vel plain.bin "
  else
    skip "needs root to run as another user"
  fi

  row="a full temporary folder, then the next"
  if root && mkdir -p small && mount -t tmpfs -o size=1m tmpfs small 2>/dev/null; then
    mounts+=("$work/small")
    chmod 1777 small
    fresh 755 $((3 << 20))
    printf 'old' >room/out.vel
    chmod 666 room/out.vel
    TMPDIR=$work/small encrypt room/plain.bin room/out.vel other
    [ $? = 0 ] || fail "status $?: $(tail -3 out.txt)"
    cmp -s room/out.vel expected || fail "not the new content"
    [ -z "$(ls -A small)" ] || fail "left in the full folder: $(ls -A small)"
    [ -z "$(ls -A /tmp | grep velmora- | grep out.vel)" ] || fail "left in /tmp"
    nothing_left "out.vel plain.bin "
    umount small
    mounts=()
  else
    skip "needs root to mount a small file system"
  fi
}

group_owners() {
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
}

group_lists() {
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

  row="a folder with a default access list"
  if command -v setfacl >/dev/null; then
    fresh 755
    if setfacl -d -m u::rwx,g::r-x,o::- room 2>/dev/null; then
      (umask 022 && encrypt room/plain.bin room/out.vel)
      [ $? = 0 ] || fail "status: $(tail -3 out.txt)"
      (umask 022 && cp room/plain.bin room/by-cp)
      [ "$(getfacl -c room/out.vel 2>/dev/null)" = "$(getfacl -c room/by-cp 2>/dev/null)" ] ||
        fail "access list $(getfacl -c room/out.vel | tr '\n' ' '), a file made there: $(getfacl -c room/by-cp | tr '\n' ' ')"
      [ "$(stat -c %a room/out.vel)" = 640 ] || fail "mode $(stat -c %a room/out.vel)"
      rm -f room/by-cp
      nothing_left "out.vel plain.bin "
    else
      skip "no default access lists on this file system"
    fi
  else
    skip "needs setfacl (acl)"
  fi
}

group_output() {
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
}

group_killed() {
  row="SIGKILL at spread moments"
  if can_slow_down; then
    # Of 16 blocks of 256 KiB converted, or the run ended by itself. The
    # kill comes as the trace shows the block, a little later on a busy
    # machine: where it meets the microseconds between naming the complete
    # result and renaming it over the destination, which no handler can
    # cover, that one name is left, holding the whole result, beside the
    # old destination; anything else left is a fault.
    for blocks in 0 1 4 8 12 end; do
      fresh 755 $((4 << 20))
      head -c 1000 /dev/urandom >room/out.vel
      cp room/out.vel old
      interrupted_run "$blocks" write KILL "$program"
      cmp -s room/out.vel old || cmp -s room/out.vel expected ||
        fail "after $blocks blocks: neither old nor new"
      left=$(names_in room)
      if [ "$left" != "out.vel plain.bin " ] && cmp -s room/out.vel old; then
        for named in room/.out.vel.velmora-*; do
          [ "$left" = ".${named#room/.} out.vel plain.bin " ] &&
            cmp -s "$named" expected && rm -f "$named"
        done
      fi
      nothing_left "out.vel plain.bin "
    done
    rm -f old dialogue
  else
    skip "needs strace"
  fi

  row="SIGKILL during a copy in place, then the next run"
  if can_slow_down; then
    # A folder that allows the run no new file: root runs it as nobody,
    # anyone else in a folder of mode 555. Blocks of 256 KiB: 16 converted
    # into the temporary folder, 4 of the old content backed up in the
    # state folder, then 16 copied over the destination; or the end.
    local state=$work/state as=self folder_mode=555
    if root; then
      as=other
      folder_mode=755
    fi
    for blocks in 26 30 34 end; do
      fresh "$folder_mode" $((4 << 20))
      rm -rf "$state"
      mkdir -m 700 "$state"
      root && chown 65534:65534 "$state"
      chmod u+w room
      head -c $((1 << 20)) /dev/urandom >room/out.vel
      chmod 666 room/out.vel
      chmod "$folder_mode" room
      cp room/out.vel old
      if [ "$as" = other ]; then
        XDG_STATE_HOME=$state TMPDIR=$work/tmp interrupted_run "$blocks" \
          write,pwrite64 KILL setpriv --reuid=65534 --regid=65534 \
          --clear-groups "$program"
      else
        XDG_STATE_HOME=$state TMPDIR=$work/tmp interrupted_run "$blocks" \
          write,pwrite64 KILL "$program"
      fi
      local backups=("$state"/velmora/*.sauvegarde)
      if [ "$blocks" = end ]; then
        [ "$status" = 0 ] || fail "status $status"
        cmp -s room/out.vel expected || fail "not the new content"
        [ -z "$(names_in "$state/velmora")" ] ||
          fail "left in the state folder: $(names_in "$state/velmora")"
      elif [ ! -e "${backups[0]}" ]; then
        fail "after $blocks blocks: no backup (status $status)"
      else
        cmp -s "${backups[0]}" old || fail "after $blocks blocks: the backup is not the old content"
        [ "$(cat "${backups[0]%.sauvegarde}.chemin")" = "$work/room/out.vel" ] ||
          fail "after $blocks blocks: the record says: $(cat "${backups[0]%.sauvegarde}.chemin")"
        cmp -s room/out.vel old || cmp -s room/out.vel expected ||
          echo "  after $blocks blocks the destination is part old, part new, as a kill leaves it"
        # The next run names it at its file screen, and leaves it.
        printf '3\nnulle-part\n1\n' |
          XDG_STATE_HOME=$state as_user "$as" "$program" >/dev/null 2>next.err
        grep -q -x -F "velmora : une copie interrompue a laisse le contenu d'origine de $work/room/out.vel dans ${backups[0]}" next.err ||
          fail "after $blocks blocks, the next run said: $(cat next.err)"
        [ -e "${backups[0]}" ] || fail "the next run removed the backup"
      fi
      chmod u+w room
      rm -f next.err
      nothing_left "out.vel plain.bin "
    done
    rm -rf old dialogue "$state"
  else
    skip "needs strace"
  fi

  row="two SIGINTs together, two threads at work"
  if [ "$(nproc)" -ge 2 ] && can_slow_down; then
    for blocks in 0 2 6 10 14 end; do
      fresh 755 $((4 << 20))
      printf 'old' >room/out.vel
      interrupted_run "$blocks" write INT,INT "$program"
      # Interrupted, the destination is as it was, or wholly new where the
      # signals came once the result had taken its place.
      if [ "$status" = 0 ]; then
        cmp -s room/out.vel expected || fail "after $blocks blocks: not the new content"
      else
        [ "$status" = 130 ] || fail "after $blocks blocks: status $status"
        [ "$(cat room/out.vel)" = old ] || cmp -s room/out.vel expected ||
          fail "after $blocks blocks: neither old nor new"
      fi
      nothing_left "out.vel plain.bin "
    done
    rm -f dialogue
  else
    skip "one core (the byte loop stays on one thread), or no strace"
  fi
}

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

group_copy() {
  row="set-user-id never on new content, SIGTERM during the copy"
  if root && can_slow_down && fresh 755 && mounted_destination 4755; then
    unmount_destination
    # Before the copy, at its first blocks, in its middle, at its end.
    for writes in 0 2 8 15; do
      fresh 755 $((4 << 20))
      mounted_destination 4755
      cp room/out.vel old
      TMPDIR=$work/tmp interrupted_run "$writes" pwrite64 TERM "$program"
      delay="$writes blocks copied"
      mode=$(stat -c %a room/out.vel)
      if cmp -s room/out.vel old; then
        [ "$mode" = 4755 ] || fail "after $delay: the old content at mode $mode"
      elif cmp -s room/out.vel expected; then
        [ "$mode" = 755 ] || fail "after $delay: the new content at mode $mode"
      else
        fail "after $delay: neither old nor new"
      fi
      [ -z "$(ls -A tmp)" ] || fail "left in the temporary folder: $(ls -A tmp)"
      unmount_destination
    done
    rm -f old dialogue
  else
    unmount_destination
    skip "needs root, strace and bind mounts"
  fi

  row="two runs on one destination, a folder that allows no new file"
  if root && can_slow_down; then
    two_runs 755 0:0
  else
    skip "needs root and strace"
  fi

  row="two runs on one destination, a group the user is not in"
  if root && can_slow_down; then
    two_runs 777 65534:0
  else
    skip "needs root and strace"
  fi

  row="a second run waits for a first one stopped during its copy"
  if root && can_slow_down; then
    waiting_run
  else
    skip "needs root and strace"
  fi

  row="a small file system that fills during the copy"
  if root && can_slow_down && mkdir -p full &&
      mount -t tmpfs -o size=2m tmpfs full 2>/dev/null; then
    mounts+=("$work/full")
    fresh 755 $((3 << 20))
    mkdir -m 755 full/room
    printf 'old content\n' >full/room/out.vel
    chmod 666 full/room/out.vel
    # No room reserved ahead, as on a file system that cannot: the disk
    # fills in the middle of the copy.
    printf '3\nroom/plain.bin\nfull/room/out.vel\n7\n1\n' |
      TMPDIR=$work/tmp strace -f -qq -o /dev/null -e trace=fallocate \
        -e inject=fallocate:error=EOPNOTSUPP setpriv --reuid=65534 \
        --regid=65534 --clear-groups "$program" >out.txt 2>err.txt
    grep -q "Erreur d'ecriture fichier." out.txt || fail "no write error: $(tail -3 out.txt)"
    if [ "$(cat full/room/out.vel)" != "old content" ]; then
      kept=$(sed -n 's/.* est conserve dans //p' err.txt)
      [ -n "$kept" ] && [ "$(cat "$kept")" = "old content" ] ||
        fail "the old content is neither back nor kept: $(cat err.txt)"
    fi
    [ -z "$(ls -A tmp)" ] || fail "left in the temporary folder: $(ls -A tmp)"
    [ "$(ls -A full/room)" = out.vel ] || fail "left beside it: $(ls -A full/room)"
    umount full
    mounts=()
  else
    skip "needs root, strace and a small file system"
  fi

  row="a copy and its restore failing, SIGINT waiting for the copy's end"
  if root && can_slow_down && fresh 755 $((1 << 20)) && mounted_destination 644; then
    # The old content backed up in one write; the new content's third
    # block and every write after fail (EIO), the restore's too, each
    # sending SIGINT, which waits while the copy is held: the old content
    # must be kept and named, and the line say so, never "est inchange".
    # (A trap, not an ignored SIGINT, which the program would inherit,
    # keeps this script from ending with a child that SIGINT ended.)
    status=$(trap : INT
      printf '3\nroom/plain.bin\nroom/out.vel\n7\n1\n' |
        TMPDIR=$work/tmp strace -f -qq -o /dev/null -e trace=pwrite64 \
          -e inject=pwrite64:error=EIO:signal=INT:when=4+ "$program" >out.txt 2>err.txt
      echo "${PIPESTATUS[1]}")
    [ "$status" = 130 ] || fail "status $status: $(cat err.txt)"
    kept=$(sed -n 's/^velmora : le contenu d.origine de room\/out.vel est conserve dans //p' err.txt)
    [ -n "$kept" ] && [ "$(cat "$kept" 2>/dev/null)" = "old content" ] ||
      fail "the old content is not kept where the line says: $(cat err.txt)"
    [ "$(wc -l <err.txt)" = 1 ] || fail "standard error: $(cat err.txt)"
    # Kept in the state folder, with the record of its destination.
    [ "${kept%/*}" = "$XDG_STATE_HOME/velmora" ] || fail "kept in ${kept%/*}"
    [ "$(cat "${kept%.sauvegarde}.chemin" 2>/dev/null)" = "$work/room/out.vel" ] ||
      fail "no record of the destination beside the backup"
    [ -z "$(ls -A tmp)" ] || fail "in the temporary folder: $(ls -A tmp)"
    rm -rf "$XDG_STATE_HOME"
    [ "$(names_in room)" = "out.vel plain.bin " ] || fail "left beside it: $(names_in room)"
    unmount_destination
  else
    unmount_destination
    skip "needs root, strace and bind mounts"
  fi

  row="SIGKILL during the copy over a mounted file"
  if root && can_slow_down && fresh 755 && mounted_destination 644; then
    unmount_destination
    for writes in 2 8 15; do
      fresh 755 $((4 << 20))
      mounted_destination 644
      TMPDIR=$work/tmp interrupted_run "$writes" pwrite64 KILL "$program" ||
        fail "the copy never began"
      delay="$writes blocks copied"
      [ "$(names_in room)" = "out.vel plain.bin " ] ||
        fail "after $delay, left beside it: $(names_in room)"
      for backup in "$XDG_STATE_HOME"/velmora/*.sauvegarde; do
        [ -e "$backup" ] || continue
        [ "$(cat "$backup")" = "old content" ] ||
          fail "after $delay, a backup without the old content"
      done
      rm -rf "$XDG_STATE_HOME"
      unmount_destination
    done
    rm -f dialogue
  else
    unmount_destination
    skip "needs root, strace and bind mounts"
  fi
}

# Runs a file encryption as encrypt does, standard output into out.txt and
# standard error into err.txt, apart; the exit status comes back.
encrypt_apart() {
  local source=$1 destination=$2 user=${3:-self}
  printf "3\n$source\n$destination\n7\n1\n" | as_user "$user" "$program" >out.txt 2>err.txt
}

# The screen said MESSAGE as its last word before the follow-up prompt, and
# standard error holds exactly LINE.
says() {
  local message=$1 line=$2
  [ "$(tail -n 4 out.txt | head -n 1)" = "$message" ] ||
    fail "the screen said: $(tail -n 4 out.txt | head -n 1)"
  [ "$(cat err.txt)" = "$line" ] || fail "standard error: $(cat err.txt)"
}

# Failures that only another user, a mount or a limit can make: the
# screen's message as it was, and on standard error which file and why.
group_reasons() {
  row="a source the user may not read"
  if root; then
    fresh 755
    printf 'secret' >room/secret.bin
    chmod 600 room/secret.bin
    printf '3\nroom/secret.bin\n1\n' | as_user other "$program" >out.txt 2>err.txt
    status=$?
    [ "$status" = 2 ] || fail "status $status"
    says ">Erreur d'ouverture fichier. Le fichier existe t'il?" \
      "velmora : room/secret.bin : permission refusee"
  else
    skip "needs root to run as another user"
  fi

  row="a full file system"
  if root && mkdir -p full && mount -t tmpfs -o size=1m tmpfs full 2>/dev/null; then
    mounts+=("$work/full")
    fresh 755 $((3 << 20))
    encrypt_apart room/plain.bin full/out.vel
    [ $? = 2 ] || fail "status $?"
    says "Erreur d'ecriture fichier." "velmora : full/out.vel : disque plein"
    [ -z "$(ls -A full)" ] || fail "left in the full file system: $(ls -A full)"
    umount full
    mounts=()
  else
    skip "needs root to mount a small file system"
  fi

  row="the file size limit (ulimit -f)"
  fresh 755 $((1 << 20))
  printf 'old' >room/out.vel
  (ulimit -f 100 && encrypt_apart room/plain.bin room/out.vel)
  status=$?
  [ "$status" = 2 ] || fail "status $status"
  says "Erreur d'ecriture fichier." "velmora : room/out.vel : fichier trop grand"
  [ "$(cat room/out.vel)" = old ] || fail "the destination changed"
  nothing_left "out.vel plain.bin "

  row="a read-only file system"
  if root && mkdir -p ro && mount -t tmpfs -o size=1m,ro tmpfs ro 2>/dev/null; then
    mounts+=("$work/ro")
    fresh 755
    encrypt_apart room/plain.bin ro/out.vel
    [ $? = 2 ] || fail "status $?"
    says "Erreur d'ouverture fichier." \
      "velmora : ro/out.vel : systeme de fichiers en lecture seule"
    umount ro
    mounts=()
  else
    skip "needs root to mount a file system"
  fi
}

# A FAT file system through FUSE (fusefat): no unnamed files and no owner
# to give, so even root copies the result over the old file in place; a
# file read back through the descriptor that wrote it gives fewer bytes
# than it holds, or stale ones. Results shorter than, as long as and
# longer than the old content: the new content with success, or the old
# one with the write error, never a shortened or mixed file.
group_fuse() {
  if ! command -v fusefat >/dev/null || ! command -v mkfs.vfat >/dev/null ||
      [ ! -c /dev/fuse ]; then
    row="a FAT file system through FUSE"
    skip "needs fusefat, mkfs.vfat (dosfstools) and /dev/fuse"
    return
  fi
  head -c $((8 << 20)) /dev/zero >fat.img
  mkfs.vfat fat.img >/dev/null
  mkdir -p fat
  if ! fusefat -o rw+ fat.img fat >/dev/null 2>&1; then
    row="a FAT file system through FUSE"
    skip "fusefat cannot mount here"
    return
  fi
  mounts+=("$work/fat")
  local size old
  for size in 50000 100000; do
    for old in 5000 $size 300000; do
      row="FUSE FAT: $size bytes over $old"
      fresh 755 "$size"
      rm -f fat/out.vel
      head -c "$old" /dev/urandom >fat/out.vel
      cp fat/out.vel old
      encrypt room/plain.bin fat/out.vel
      status=$?
      if [ "$status" = 0 ]; then
        cmp -s fat/out.vel expected ||
          fail "success without the new content ($(stat -c %s fat/out.vel) bytes)"
      else
        grep -q "Erreur d'ecriture fichier." out.txt ||
          fail "status $status: $(tail -3 out.txt)"
        cmp -s fat/out.vel old || fail "failed, and the old content is gone"
      fi
      [ "$(ls -A fat)" = out.vel ] || fail "left beside it: $(ls -A fat)"
      nothing_left "plain.bin "
    done
  done
  rm -f old

  # The result is staged under a name beside the destination here: the
  # ending signal removes it first, and its line, which standard error
  # cannot take, never keeps the program from ending. A file system of its
  # own: fusefat leaves stray entries where an open file loses its name
  # among names that rows before it removed.
  row="FUSE FAT: SIGTERM with standard error a full pipe that nobody reads"
  head -c $((8 << 20)) /dev/zero >fat2.img
  mkfs.vfat fat2.img >/dev/null
  mkdir -p fat2
  if can_slow_down && fusefat -o rw+ fat2.img fat2 >/dev/null 2>&1; then
    mounts+=("$work/fat2")
    fresh 755 $((4 << 20))
    printf 'old' >fat2/out.vel
    mkfifo errors
    exec 7<>errors
    head -c 65536 /dev/zero >&7  # a pipe's whole buffer
    printf '3\nroom/plain.bin\nfat2/out.vel\n7\n1\n' >dialogue
    # The program's standard error alone: the tracer's would hold it too.
    # Its reads slowed, not its writes: the signal's own must go as fast as
    # they would.
    start_slowed read bash -c 'exec "$0" 2>&7' "$program" <dialogue >/dev/null 2>&1
    pid=$(program_of "$tracer")
    if wait_for_blocks 4; then
      kill -TERM "$pid"
      # A minute at most: a full pipe once kept it alive for ever.
      local deadline=$((SECONDS + 60))
      while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
        sleep 0.01
      done
      if kill -0 "$pid" 2>/dev/null; then
        fail "still running a minute after SIGTERM"
        kill -KILL "$pid"
      fi
    else
      fail "the conversion never began"
    fi
    wait "$tracer" 2>/dev/null
    exec 7>&-
    [ "$(ls -A fat2)" = out.vel ] || fail "left beside it: $(ls -A fat2)"
    [ "$(cat fat2/out.vel)" = old ] || fail "the destination changed"
    rm -f errors dialogue
  else
    skip "needs strace, and fusefat to mount a second file system"
  fi
}

if ! declare -F "group_$group" >/dev/null; then
  echo "no group $group: folders, owners, lists, output, killed, copy, fuse or reasons" >&2
  exit 2
fi
"group_$group"
echo "$failures failed, $skipped skipped"
[ "$failures" = 0 ]
