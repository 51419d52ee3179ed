# shellcheck shell=bash
# What every console case uses: a tmux session whose pane wine draws the
# console on, keys typed and the screen read, waits on what the screen
# shows, the dialogue's usual steps, and a file held open as another
# program may. Sourced by
# windows_console_test.sh.

# A new tmux server with one session, NAME, of COLUMNS by ROWS, running
# COMMAND. The server of the session before may still be going away as
# this one starts ("server exited unexpectedly"): then it is tried again,
# for a minute at most.
new_session() {
  local name=$1 columns=$2 rows=$3 command=$4 deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    tmux -L "$socket" kill-server 2>/dev/null
    # The server lives on: it takes none of the FIFOs this script holds.
    tmux -L "$socket" -u new-session -d -x "$columns" -y "$rows" -s "$name" \
      "$command" 2>/dev/null 7>&- 9>&- &&
      tmux -L "$socket" has-session -t "$name" 2>/dev/null &&
      return 0
    sleep 0.2
  done
  return 1
}

# Starts the program in a fresh pane, in an empty folder unless kept,
# under the locale LOCALE (C.UTF-8 unless set), which gives the console its
# code pages; its standard error to ERRORS where that is set. With
# KILLED_AT set to N, under strace: the program is killed (SIGKILL) as it
# begins its Nth write at an offset into the file KILLED_IN, the writes
# into it listed in $work/calls.
start() {
  rm -f "$work/status" "$work/calls"
  mkdir -p "$folder"
  local killed=
  if [ -n "${KILLED_AT:-}" ]; then
    killed="strace -f -qq -o '$work/calls' -P '$KILLED_IN' -e trace=pwrite64 -e inject=pwrite64:signal=KILL:when=$KILLED_AT"
  fi
  new_session console 80 25 \
    "cd '$folder' && $locale_path LANG=${LOCALE:-C.UTF-8} $killed '$wine' '$exe' ${ERRORS:+2>'$ERRORS'}; echo \$? > '$work/status'; sleep 3600"
}

# The console's code page under LOCALE, as wine's command processor says.
code_page() {
  rm -f "$work/chcp"
  new_session chcp 80 5 \
    "$locale_path LANG=${LOCALE:-C.UTF-8} '$wine' cmd /c chcp > '$work/chcp' 2>&1; sleep 3600"
  local deadline=$((SECONDS + 60))
  until grep -q '[0-9]' "$work/chcp" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || break
    sleep 0.2
  done
  grep -o '[0-9]*' "$work/chcp" | tail -n 1
}

screen() { tmux -L "$socket" capture-pane -p -t console; }

keys() { tmux -L "$socket" send-keys -t console "$@"; }

# Waits until the screen shows TEXT; false after SECONDS (default 60).
wait_for() {
  local deadline=$((SECONDS + ${2:-60}))
  until screen | grep -q -F -- "$1"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

# Waits until the program has ended; false after 60 seconds.
wait_for_end() {
  local deadline=$((SECONDS + 60))
  until [ -s "$work/status" ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

# The screen's first rows must be exactly the lines that follow.
top_rows_are() {
  local expected
  expected=$(cat)
  [ "$(screen | head -n "$(wc -l <<<"$expected")")" = "$expected" ]
}

main_menu='---------------------------
Velmora 1.3 by Tandrel
---------------------------

Logiciel de cryptage/decryptage rapide et sale (!)
Ostrevane

Version 1.3 : Cryptage / decryptage texte et fichiers !!!

   1) Cryptage de texte
   2) Decryptage de texte
   3) Cryptage de fichier
   4) Decryptage de fichier
   5) A propos...
   0) Quitter
>'

# The row the console's cursor is on.
cursor_row() {
  local y
  y=$(tmux -L "$socket" display-message -p -t console '#{cursor_y}')
  screen | sed -n "$((y + 1))p"
}

# Types LINE and Enter, as a person does once the prompt takes it: the
# console shows what is typed only once the program reads its answer, so
# Enter goes only after LINE shows at the cursor. Then, with nothing more
# typed, the screen must show SHOWN and no longer GONE (when given): a
# wrong answer, a text holding blanks or a missing file does not wait for
# another line. Each wait is bounded by a minute, which only a failure
# meets.
line() {
  local typed=$1 shown=$2 gone=${3:-} deadline
  keys -l "$typed"
  deadline=$((SECONDS + 60))
  until [[ "$(cursor_row)" == *"$typed" ]]; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      fail "'$typed' never showed as typed"
      return 1
    fi
    sleep 0.1
  done
  keys Enter
  deadline=$((SECONDS + 60))
  until screen | grep -q -F -- "$shown" &&
      { [ -z "$gone" ] || ! screen | grep -q -F -- "$gone"; }; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      fail "after '$typed': no '$shown'${gone:+ without '$gone'}"
      return 1
    fi
    sleep 0.1
  done
}

# The rows of the screen that show TEXT.
count_of() { screen | grep -c -F -- "$1"; }

# Waits until the screen shows TEXT on COUNT rows; false after 60 seconds.
wait_for_count() {
  local deadline=$((SECONDS + 60))
  until [ "$(count_of "$1")" -ge "$2" ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

# The row SHOWN below the line TITLE on the screen, BELOW rows under it.
row_below() {
  screen | grep -A "$2" -x -F -- "$1" | tail -n 1
}

# From the pause of a Caesar screen back to the main menu: a key, then 0
# at the follow-up prompt, each awaited.
back_to_the_menu() {
  keys x
  wait_for "0)Menu - 1)Quitter" || { fail "no follow-up prompt"; return 1; }
  keys 0 Enter
  wait_for "   0) Quitter" || { fail "no main menu"; return 1; }
}

# Encrypts SOURCE into DESTINATION with key 1, typed as a person types
# them at the console, and waits for the follow-up prompt.
encrypt() {
  keys 3 Enter
  wait_for "a crypter" || { fail "no source prompt"; return 1; }
  keys -l "$1"
  encrypt_into "$2"
}

# Opens the source the line holds and encrypts it into DESTINATION with
# key 1, up to the follow-up prompt.
encrypt_into() {
  keys Enter
  wait_for "au final" || { fail "the source did not open"; return 1; }
  keys -l "$1"
  keys Enter
  wait_for "(chiffre ou nombre)" || { fail "no key prompt"; return 1; }
  keys 1 Enter
  wait_for "0)Menu - 1)Quitter" || { fail "no follow-up prompt"; return 1; }
}

# PATH as the Windows programs under wine name it.
windows_path() { "$wine" winepath -w "$1" 2>/dev/null | tr -d '\r'; }

# Holds FILE open as another program may, letting it be written but not
# replaced, until $work/release appears; $holder is its process. A holder
# that ends without holding (its open refused: wineserver may not yet have
# closed what an ended process had open) is started again, and what the
# first and the last said is printed. False when none held it within a
# minute.
hold() {
  local deadline=$((SECONDS + 60)) tries=0 first= last=
  while [ "$SECONDS" -lt "$deadline" ]; do
    tries=$((tries + 1))
    hold_once "$1" "$deadline" && {
      [ -z "$first" ] || echo "  the holder held at try $tries; try 1: $first"
      return 0
    }
    last=$hold_refusal
    first=${first:-$last}
  done
  echo "  the holder did not hold within a minute: $tries tries; try 1: $first; try $tries: $last"
  return 1
}

# One try of hold's, until DEADLINE (in $SECONDS): true when the holder
# holds the file; else $hold_refusal says what it said.
hold_once() {
  local status=0
  rm -f "$work/ready" "$work/release"
  "$wine" "$hold_open" "$(windows_path "$1")" \
    "$(windows_path "$work/ready")" "$(windows_path "$work/release")" \
    >/dev/null 2>"$work/holder.errors" 7>&- 9>&- &
  holder=$!
  until [ -e "$work/ready" ]; do
    if ! kill -0 "$holder" 2>/dev/null; then
      wait "$holder" 2>/dev/null || status=$?
      [ -e "$work/ready" ] && return 0
      hold_refusal="status $status, $(tr -d '\r' <"$work/holder.errors" | grep hold_open || echo "nothing said")"
      sleep 0.2
      return 1
    fi
    if [ "$SECONDS" -ge "$2" ]; then
      hold_refusal="not ready yet"
      kill "$holder" 2>/dev/null
      wait "$holder" 2>/dev/null
      return 1
    fi
    sleep 0.05
  done
}

# Lets the held file go, and waits for its holder to end.
let_go() {
  touch "$work/release"
  wait "$holder" 2>/dev/null
}

# The folder, as a POSIX path, that the Windows variable VARIABLE names
# under wine, with SUFFIX (a Windows path) after it.
wine_folder() {
  local folder
  folder=$("$wine" cmd /c echo "%$1%${2:-}" 2>/dev/null | tr -d '\r')
  "$wine" winepath -u "$folder" 2>/dev/null | tr -d '\r'
}
