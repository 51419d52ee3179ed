#!/usr/bin/env bash
# Success said only once the result would survive a power cut, as strace
# sees the program do it: on each road that renames the result into place
# (a new destination, an existing one, a symbolic link's target, a
# decryption), the folder that holds it is synced after the rename and
# before the success line; a folder that may be written but not read (a
# drop box) has its file system synced through the result instead; the
# copy in place syncs its backup and the state folder that holds it
# before its first write into the destination, and the destination after
# its last byte. Needs strace;
# the drop box and the copy in place need root (to run as another user; a
# file mounted over cannot be renamed over).
#
# Usage: sync_trace_test.sh VELMORA
set -u
program=$1
command -v strace >/dev/null && strace -qq -o /dev/null true 2>/dev/null ||
  { echo "skipped: needs strace"; exit 77; }
work=$(mktemp -d)
mounted=
cleanup() {
  [ -n "$mounted" ] && umount "$mounted" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
# The state folder where a copy in place keeps its backup.
export XDG_STATE_HOME=$work/state
failures=0
fail() {
  echo "FAIL $row: $*" >&2
  failures=$((failures + 1))
}

# Runs the program on DIALOGUE under strace, through the command that
# follows it where there is one (setpriv, to run as another user); the
# trace in trace.txt.
traced() {
  local dialogue=$1
  shift
  printf "$dialogue" | strace -f -qq -s 200 -o trace.txt \
    -e trace=openat,rename,renameat,renameat2,linkat,fsync,fdatasync,syncfs,pwrite64,write \
    "$@" "$program" >out.txt 2>err.txt
}

# The line number in trace.txt of the first line after line AFTER that
# matches the extended regular expression PATTERN; empty for none. The
# pattern reaches awk through the environment, as written: awk -v would
# take its backslashes as escapes, each awk its own way.
line_of() {
  pattern=$2 awk -v after="$1" 'NR > after && $0 ~ ENVIRON["pattern"] { print NR; exit }' trace.txt
}

# The rename that puts the result at the file named NAME, then an fsync of
# a descriptor opened, as a folder, on the folder it was renamed into, then
# the success line: in that order.
renamed_then_synced() {
  local name=$1 renamed target folder opened descriptor synced said
  renamed=$(line_of 0 "rename[a-z0-9]*\\(.*/$name\"\\) += 0")
  [ -n "$renamed" ] || { fail "no rename to $name"; return; }
  target=$(sed -n "${renamed}s/.*, \"\\([^\"]*\\)\") *= 0$/\\1/p" trace.txt)
  folder=${target%/*}/
  opened=$(line_of "$renamed" "openat\\(AT_FDCWD, \"$folder\", .*O_DIRECTORY.* = [0-9]+$")
  [ -n "$opened" ] || { fail "$folder never opened to be synced after the rename"; return; }
  descriptor=$(sed -n "${opened}s/.* = \\([0-9]*\\)$/\\1/p" trace.txt)
  synced=$(line_of "$opened" "fsync\\($descriptor\\) += 0")
  said=$(line_of 0 "write\\(1, .*termine avec succes")
  [ -n "$synced" ] || { fail "$folder not synced"; return; }
  [ -n "$said" ] || { fail "no success said: $(tail -2 out.txt)"; return; }
  [ "$synced" -lt "$said" ] || fail "success said before $folder was synced"
}

printf 'plain' >plain.bin
mkdir d far

row="a new destination"
traced '3\nplain.bin\nd/new.vel\n7\n1\n'
renamed_then_synced new.vel

row="an existing destination"
printf 'old' >d/old.vel
traced '3\nplain.bin\nd/old.vel\n7\n1\n'
renamed_then_synced old.vel

row="a symbolic link's target"
printf 'old' >far/target.vel
ln -s ../far/target.vel d/link.vel
traced '3\nplain.bin\nd/link.vel\n7\n1\n'
renamed_then_synced target.vel
[ -L d/link.vel ] || fail "the link is gone"

row="a decryption"
traced '4\nd/new.vel\nd/back.bin\n7\n1\n'
renamed_then_synced back.bin
[ "$(cat d/back.bin)" = plain ] || fail "not the plain bytes back"

row="a drop box, a folder that may be written but not read"
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  chmod 755 "$work"
  mkdir -m 0333 box
  traced '3\nplain.bin\nbox/new.vel\n7\n1\n' setpriv --reuid=65534 --regid=65534 --clear-groups
  renamed=$(line_of 0 "rename[a-z0-9]*\\(.*/new.vel\"\\) += 0")
  opened=$(line_of "${renamed:-0}" "openat\\(AT_FDCWD, \"box/new.vel\", .* = [0-9]+$")
  descriptor=
  [ -n "$opened" ] && descriptor=$(sed -n "${opened}s/.* = \\([0-9]*\\)$/\\1/p" trace.txt)
  synced=$(line_of "${opened:-0}" "syncfs\\(${descriptor:-x}\\) += 0")
  said=$(line_of 0 "write\\(1, .*termine avec succes")
  if [ -z "$renamed" ] || [ -z "$descriptor" ]; then
    fail "no rename, or the result not opened after it: $(tail -3 out.txt) $(cat err.txt)"
  elif [ -z "$synced" ] || [ -z "$said" ]; then
    fail "its file system not synced through the result, or no success: $(tail -3 out.txt) $(cat err.txt)"
  elif [ "$synced" -gt "$said" ]; then
    fail "success said before the file system was synced"
  fi
  grep -q Erreur out.txt && fail "a failure said: $(cat err.txt)"
  [ "$(ls box)" = new.vel ] || fail "the box holds: $(ls -A box)"
else
  echo "skipped $row: needs root to run as another user"
fi

row="the copy in place over a file mounted over"
if [ "$(id -u)" = 0 ] && printf 'old content' >d/mounted.vel &&
    mount --bind d/mounted.vel d/mounted.vel 2>/dev/null; then
  mounted=$work/d/mounted.vel
  traced '3\nplain.bin\nd/mounted.vel\n7\n1\n'
  opened=$(line_of 0 "openat\\(AT_FDCWD, \"d/mounted.vel\", O_WRONLY")
  descriptor=$(sed -n "${opened:-0}s/.* = \\([0-9]*\\)$/\\1/p" trace.txt)
  if [ -z "$descriptor" ]; then
    fail "the destination never opened to be written"
  else
    written=$(pattern="pwrite64\\($descriptor, " awk '$0 ~ ENVIRON["pattern"] { n = NR } END { print n }' trace.txt)
    synced=$(line_of "${written:-0}" "fsync\\($descriptor\\) += 0")
    said=$(line_of 0 "write\\(1, .*termine avec succes")
    [ -n "$written" ] || fail "nothing copied over in place"
    [ -n "$synced" ] && [ -n "$said" ] && [ "$synced" -lt "$said" ] ||
      fail "the destination not synced after its last byte, before success"
    # The backup, made in the state folder, and that folder: both synced
    # before the first write into the destination.
    first=$(line_of 0 "pwrite64\\($descriptor, ")
    state=$XDG_STATE_HOME/velmora
    made=$(line_of 0 "openat\\(AT_FDCWD, \"$state/?\", [^)]*O_TMPFILE.* = [0-9]+$")
    backup=
    [ -n "$made" ] && backup=$(sed -n "${made}s/.* = \\([0-9]*\\)$/\\1/p" trace.txt)
    backed_up=$(line_of "${made:-0}" "fsync\\(${backup:-x}\\) += 0")
    opened=$(line_of "${backed_up:-0}" "openat\\(AT_FDCWD, \"$state/?\", .*O_DIRECTORY.* = [0-9]+$")
    folder=
    [ -n "$opened" ] && folder=$(sed -n "${opened}s/.* = \\([0-9]*\\)$/\\1/p" trace.txt)
    folder_synced=$(line_of "${opened:-0}" "fsync\\(${folder:-x}\\) += 0")
    if [ -z "$backed_up" ] || [ -z "$folder_synced" ] || [ -z "$first" ]; then
      fail "no backup synced in $state, or its folder not synced after it"
    elif [ "$backed_up" -gt "$first" ] || [ "$folder_synced" -gt "$first" ]; then
      fail "the destination written before its backup was on the disk"
    fi
    [ -z "$(ls -A "$state")" ] || fail "left in the state folder: $(ls -A "$state")"
  fi
  umount "$mounted"
  mounted=
else
  echo "skipped $row: needs root to mount a file over"
fi

[ "$failures" = 0 ] || exit 1
echo "every road syncs before it says success"
