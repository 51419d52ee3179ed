# shellcheck shell=bash
# What every row of the file-safety test uses: failing and skipping a row,
# running the program as one user or another, fresh folders, and what a
# row finds left. Sourced by file_safety_test.sh, which sets $work, $program
# and the counts up.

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
