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
# The rows send the program SIGINT, SIGTERM and the like. A shell started
# with a signal ignored (a background job of a script without job control,
# and whatever it starts) cannot give the signal its default action back,
# and the program would inherit it ignored: the script runs again, once,
# with those signals at their defaults.
if [ -z "${VELMORA_DEFAULT_SIGNALS:-}" ] && env --default-signal=INT true 2>/dev/null; then
  VELMORA_DEFAULT_SIGNALS=1 exec env --default-signal=HUP,INT,QUIT,TERM \
    bash "${BASH_SOURCE[0]}" "$@"
fi
# LeakSanitizer cannot work under a tracer, which some rows use: a
# sanitizer build leaves it out.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# Job control: a job started in the background keeps SIGINT (a script
# without it starts background jobs with SIGINT ignored).
set -m
# Each group's rows are in file_safety/GROUP.sh, beside what they share.
here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/file_safety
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
if [ ! -f "$here/$group.sh" ]; then
  echo "no group $group: folders, owners, lists, output, killed, copy, fuse or reasons" >&2
  exit 2
fi
# shellcheck source=file_safety/rows.sh
. "$here/rows.sh"
# shellcheck source=file_safety/slowed.sh
. "$here/slowed.sh"
# shellcheck source=/dev/null
. "$here/$group.sh"
if ! declare -F "group_$group" >/dev/null; then
  echo "no group $group: folders, owners, lists, output, killed, copy, fuse or reasons" >&2
  exit 2
fi
"group_$group"
echo "$failures failed, $skipped skipped"
[ "$failures" = 0 ]
