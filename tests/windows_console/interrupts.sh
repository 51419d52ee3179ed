# shellcheck shell=bash
# Console cases: Ctrl+C during a conversion and around a copy in place,
# and a copy in place killed outright. Sourced by
# windows_console_test.sh.

# Ctrl+C in the middle of a conversion from the FIFO SOURCE, fed slowly,
# into DESTINATION (typed as a person types it), which holds OLD, once the
# program has taken a few MiB of it: the folder is left as it was,
# DESTINATION with OLD, no progress line on the console, and the status
# that an interruption gives.
ctrl_c_during_a_conversion_into() {
  local source=$1 destination=$2 old=$3 before
  rm -rf "$folder"
  mkdir -p "$folder"
  printf '%s\n' "$old" >"$folder/$destination"
  mkfifo "$folder/$source"
  before=$(ls -A "$folder")
  # Held open to write from the start: a program under wine that opens the
  # FIFO before any writer would otherwise read its end at once.
  exec 7<>"$folder/$source"
  start
  wait_for "   0) Quitter" || { fail "no main menu"; exec 7>&-; return; }
  keys 3 Enter
  keys -l "$source"
  keys Enter
  keys -l "$destination"
  # The existing destination is asked about: yes.
  keys Enter o Enter 1 Enter
  # Each MiB is counted once the program has taken the one before: a pipe
  # holds far less.
  rm -f "$work/fed"
  (for i in $(seq 300); do head -c 1048576 /dev/zero; echo "$i" >"$work/fed"; sleep 0.2; done) \
    >&7 2>/dev/null &
  feeder=$!
  local deadline=$((SECONDS + 60))
  until [ "$(cat "$work/fed" 2>/dev/null)" -ge 3 ] 2>/dev/null; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      fail "the conversion took nothing"
      stop_feeding
      return
    fi
    sleep 0.1
  done
  keys C-c
  if ! wait_for_end; then
    skip "wine did not deliver Ctrl+C"
    stop_feeding
    return
  fi
  stop_feeding
  [ "$(ls -A "$folder")" = "$before" ] || fail "the folder holds: $(ls -A "$folder")"
  [ "$(cat "$folder/$destination")" = "$old" ] || fail "the destination changed"
  # The program's end is known before the console has drawn its last line:
  # waited for, then the whole screen looked at.
  wait_for "velmora : interrompu, $destination est inchange" &&
    screen | grep -q -x -F "velmora : interrompu, $destination est inchange" ||
    fail "the interruption did not say what it spared"
  screen | grep -q "Progression" && fail "a progress line is left"
  # STATUS_CONTROL_C_EXIT (0xC000013A), of which a POSIX shell sees the
  # low byte.
  [ "$(cat "$work/status")" = 58 ] || fail "status $(cat "$work/status")"
}

# Ends the feeder of a FIFO source, and lets the FIFO go.
stop_feeding() {
  [ -n "$feeder" ] && kill "$feeder" 2>/dev/null && wait "$feeder" 2>/dev/null
  feeder=
  exec 7>&-
}

case_ctrl_c_during_a_conversion() {
  ctrl_c_during_a_conversion_into slow.fifo out.vel "old content"
}

# An existing accented destination, replaced: Ctrl+C during the
# conversion leaves its old content and nothing beside it.
case_ctrl_c_keeps_an_accented_destination() {
  ctrl_c_during_a_conversion_into lent.fifo été.vel "ancien contenu"
}

# Ctrl+C at moments around the end of a conversion whose result is copied
# over the destination in place: the source, a FIFO, gives 32 MiB and then
# waits; MOMENT seconds after it is closed, and so ends, Ctrl+C is pressed
# (a negative MOMENT: before). The destination is held open by another
# program that lets it be written but not replaced, so that the result must
# be copied over it in place. Whenever the interruption is taken, the
# destination is wholly old, with the line that says so, or wholly new,
# with none; no backup or staged file is left, in the temporary folder TEMP
# or the state folder STATE. With ERRORS set, standard error is a full
# pipe that nobody reads: the program ends all the same.
copy_in_place_interrupted() {
  local moment=$1 temp=$2 state=$3 backups outcome
  rm -rf "$folder"
  mkdir -p "$folder"
  head -c $((32 << 20)) /dev/urandom >"$work/source"
  LC_ALL=C tr '\000-\377' '\001-\377\000' <"$work/source" >"$work/expected"
  mkfifo "$folder/src.fifo"
  exec 7<>"$folder/src.fifo"  # a writer from the start, closed to end it
  printf 'old content\n' >"$folder/dst.bin"
  rm -f "$temp"/.dst.bin.velmora-*
  hold "$folder/dst.bin" || { fail "the holder never held"; exec 7>&-; return; }
  start
  wait_for "   0) Quitter" || { fail "no main menu"; exec 7>&-; let_go; return; }
  keys 3 Enter src.fifo Enter dst.bin Enter o Enter 1 Enter
  cat "$work/source" >&7
  wait_for "Cryptage..." || { fail "no conversion"; exec 7>&-; let_go; return; }
  case $moment in
    -*) keys C-c; sleep "${moment#-}"; exec 7>&- ;;
    *) exec 7>&-; sleep "$moment"; keys C-c ;;
  esac
  wait_for_end || { fail "not ended by Ctrl+C"; exec 7>&-; let_go; return; }
  exec 7>&-
  let_go
  [ "$(cat "$work/status")" = 58 ] || fail "status $(cat "$work/status")"
  if cmp -s "$folder/dst.bin" "$work/expected"; then
    outcome="the new content"
    screen | grep -q "interrompu" && fail "new content, and said unchanged"
  elif [ "$(cat "$folder/dst.bin")" = "old content" ]; then
    outcome="the old content"
    [ -n "${ERRORS:-}" ] || { wait_for "velmora : interrompu, dst.bin est inchange" &&
      screen | grep -q -x -F "velmora : interrompu, dst.bin est inchange"; } ||
      fail "old content, and not said so"
  else
    fail "neither old nor new ($(stat -c %s "$folder/dst.bin") bytes)"
  fi
  echo "  Ctrl+C at $moment s${ERRORS:+, standard error full}: ${outcome:-}"
  backups=$(compgen -G "$temp/.dst.bin.velmora-*")
  [ -z "$backups" ] || fail "left in the temporary folder: $backups"
  rm -f "$temp"/.dst.bin.velmora-*
  backups=$(compgen -G "$state/*")
  [ -z "$backups" ] || fail "left in the state folder: $backups"
  rm -rf "$state"
  [ "$(ls -A "$folder" | tr '\n' ' ')" = "dst.bin src.fifo " ] ||
    fail "the folder holds: $(ls -A "$folder")"
}

case_ctrl_c_around_a_copy_in_place() {
  [ -n "$hold_open" ] || { skip "no program to hold a file open"; return; }
  local temp state moment
  temp=$(wine_folder TEMP)
  state=$(wine_folder LOCALAPPDATA '\velmora')
  [ -d "$temp" ] || { skip "no temporary folder of wine's"; return; }
  # Ctrl+C takes about a tenth of a second to be taken here.
  for moment in -0.1 -0.05 0 0.02 0.04 0.06 0.08 0.12 0.2; do
    copy_in_place_interrupted "$moment" "$temp" "$state"
  done
  # Standard error a pipe whose buffer is full, that nobody reads.
  rm -f "$work/errors"
  mkfifo "$work/errors"
  exec 9<>"$work/errors"
  head -c 65536 /dev/zero >&9
  for moment in -0.1 0.02; do
    ERRORS=$work/errors copy_in_place_interrupted "$moment" "$temp" "$state"
  done
  exec 9>&-
}

# A copy in place killed outright half way (SIGKILL, as a power cut ends
# it): the destination held open by another program, so that the result is
# copied over it; strace kills the program as it begins its fifth write of
# 256 KiB into the destination, whatever the machine's speed. The old
# content is whole in a backup in the state folder, %LOCALAPPDATA%\velmora,
# with the destination's path beside it; the next run names it at its file
# screen and leaves it there.
case_a_copy_in_place_killed() {
  [ -n "$hold_open" ] || { skip "no program to hold a file open"; return; }
  command -v strace >/dev/null && strace -qq -o /dev/null true 2>/dev/null ||
    { skip "needs strace"; return; }
  local state backups
  state=$(wine_folder LOCALAPPDATA '\velmora')
  rm -rf "$state"
  mkdir -p "$folder"
  head -c $((8 << 20)) /dev/urandom >"$folder/src.bin"
  head -c $((1 << 20)) /dev/urandom >"$folder/dst.bin"
  cp "$folder/dst.bin" "$work/old"
  hold "$folder/dst.bin" || { fail "the holder never held"; return; }
  KILLED_AT=5 KILLED_IN=$folder/dst.bin start
  wait_for "   0) Quitter" || { fail "no main menu"; let_go; return; }
  keys 3 Enter src.bin Enter dst.bin Enter o Enter 1 Enter
  wait_for_end || { fail "not killed in the copy"; let_go; return; }
  let_go
  [ "$(grep -c '= 262144' "$work/calls")" = 4 ] ||
    { fail "not killed at the fifth block: $(cat "$work/calls")"; return; }
  ! cmp -s "$folder/dst.bin" "$work/old" || fail "the copy never began"
  backups=$(compgen -G "$state/*.sauvegarde")
  [ -n "$backups" ] && [ "$(wc -l <<<"$backups")" = 1 ] ||
    { fail "no backup: $(ls -A "$state")"; return; }
  cmp -s "$backups" "$work/old" || fail "the backup is not the old content"
  [[ "$(cat "${backups%.sauvegarde}.chemin")" == *'\dst.bin' ]] ||
    fail "the record says: $(cat "${backups%.sauvegarde}.chemin")"
  start
  wait_for "   0) Quitter" || { fail "no main menu"; return; }
  keys 3 Enter
  wait_for "a crypter" || { fail "no file screen"; return; }
  local said
  said="velmora : une copie interrompue a laisse le contenu d'origine de $(windows_path "$folder/dst.bin") dans $(windows_path "$backups")"
  # Its rows joined: the console breaks a long line at 80 columns.
  tmux -L "$socket" capture-pane -p -N -t console | tr -d '\n' |
    grep -q -F "$said" || fail "the next run did not say: $said"
  [ -f "$backups" ] || fail "the next run removed the backup"
  rm -rf "$state"
}
