#!/usr/bin/env bash
# The Windows build in a real Windows console, as a person sees it: wine
# gives velmora.exe a console drawn on a tmux pane of 80 by 25; keys are
# typed with send-keys and the screen read with capture-pane. Every wait
# polls the screen for what must come, a minute at most: only a failure
# meets that.
#
# Usage: windows_console_test.sh WINE VELMORA_EXE VERSION [HOLD_OPEN_EXE]
#   HOLD_OPEN_EXE holds a file open as another program may
#   (tests/support/hold_open_windows.cpp).
set -u
wine=$1
exe=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
version=$3
hold_open=${4:-}
for tool in tmux "$wine"; do
  command -v "$tool" >/dev/null || { echo "skipped: needs $tool"; exit 77; }
done

socket=velmora-console-$$
# Memory-backed where there is one: the conversion case writes megabytes.
work=$(mktemp -d "$( [ -d /dev/shm ] && echo /dev/shm || echo /tmp)/velmora-console.XXXXXX")
folder=$work/folder      # where the program runs
feeder=
cleanup() {
  [ -n "$feeder" ] && kill "$feeder" 2>/dev/null
  tmux -L "$socket" kill-server 2>/dev/null
  wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export WINEDEBUG=-all
# A wine prefix of its own, made anew: nothing the user's, or another
# program's, left in theirs changes the console.
export WINEPREFIX=$work/prefix
"$wine" wineboot --init >/dev/null 2>&1

failures=0
skipped=0
skip() {
  echo "skipped $case_name: $*"
  skipped=$((skipped + 1))
}
fail() {
  echo "FAIL $case_name: $*" >&2
  echo "--- the screen:" >&2
  screen >&2
  failures=$((failures + 1))
}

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
# code pages; its standard error to ERRORS where that is set. With SLOWED
# set, under strace: each write at an offset (a copy in place's) is made
# 20 ms later and listed in $work/calls.
start() {
  rm -f "$work/status" "$work/calls"
  mkdir -p "$folder"
  local slowed=
  if [ -n "${SLOWED:-}" ]; then
    slowed="strace -f -qq -o '$work/calls' -e trace=pwrite64 -e inject=pwrite64:delay_enter=20ms"
  fi
  new_session console 80 25 \
    "cd '$folder' && $locale_path LANG=${LOCALE:-C.UTF-8} $slowed '$wine' '$exe' ${ERRORS:+2>'$ERRORS'}; echo \$? > '$work/status'; sleep 3600"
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

# The first screen is exactly the main menu, at the top.
case_first_screen_is_the_main_menu() {
  start
  wait_for "   0) Quitter" || { fail "no main menu"; return; }
  top_rows_are <<<"$main_menu" || fail "the first screen is not the menu"
}

# After answer 5 the About screen starts at the top line, with nothing of
# the menu left, and shows its "è" as è.
case_about_screen_replaces_the_menu() {
  start
  wait_for "   0) Quitter" || { fail "no main menu"; return; }
  keys 5 Enter
  wait_for "0)Menu - 1)Quitter" || { fail "no follow-up prompt"; return; }
  top_rows_are <<EOF || fail "the About screen is not alone at the top"
Velmora
-------------------------------------------

Auteur : Tandrel (tandrel@velmora.example)
Version : $version
Date : 18/08/2003

-------------------------------------------

Velmora est un logiciel gratuit de cryptage rapide et simple.
Avec Velmora, vous pouvez crypter/decrypter rapidement des messages avec la meth
ode de substitution (methode de Cesar)
De plus, avec Velmora, vous pouvez aussi crypter et decrypter des fichiers de ma
nière a ce que personne ne puisse les lire...

0)Menu - 1)Quitter
>
EOF
  screen | grep -q -x -F "   0) Quitter" && fail "a row of the menu is left"
  keys 1 Enter
  wait_for_end && [ "$(cat "$work/status")" = 0 ] || fail "did not end with 0"
}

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

# Typed one line at a time, as a person does: a wrong answer at each kind
# of prompt, a saw-tooth text holding blanks (the rest of its line let go,
# said, and the result left on the screen for the follow-up prompt), a
# missing file.
case_every_line_is_answered_at_once() {
  start
  printf 'plain\n' >"$folder/plain.txt"
  wait_for "   0) Quitter" || { fail "no main menu"; return; }
  line bonjour "   0) Quitter" bonjour || return
  line 1 "  0) Retour" || return
  line abc "0)Menu - 1)Quitter" || return
  line oui "   0) Quitter" oui || return
  line 1 "  0) Retour" || return
  line 1 "le logiciel bugera" || return
  line abc "Cle :" || return
  line x "Cle invalide : entrez un nombre entier." || return
  line 2 "   0) Quitter" "Cle invalide" || return
  line 3 "a crypter" || return
  line plain.txt "au final" || return
  line out.vel "(chiffre ou nombre)" || return
  line cle "Cle invalide : entrez un nombre entier." || return
  line 0 "   0) Quitter" "Cle invalide" || return
  line 1 "  0) Retour" || return
  line 2 "(max 100 caracteres)" || return
  line "Bonjour le monde" \
    "velmora : un seul mot est lu, le reste de la ligne est ignore : le monde" || return
  screen | grep -q -x Bnoroju || fail "no result"
  line 0 "   0) Quitter" Bnoroju || return
  line 4 "deja crypte" || return
  line missing.vel "Le fichier existe t'il?" || return
  [ ! -e "$folder/out.vel" ] || fail "a file was written"
}

# The pause does not return before a key; one key ends it, without Enter
# and without echo. Had the pause returned at once, the key would have
# been typed at the follow-up prompt instead, and shown there.
case_pause_waits_for_one_key() {
  start
  wait_for "   0) Quitter" || { fail "no main menu"; return; }
  keys 1 Enter
  wait_for "  0) Retour" || { fail "no submenu"; return; }
  keys 1 Enter
  wait_for "Si vous entrez un espace" || { fail "no Caesar screen"; return; }
  keys abc Enter
  wait_for "Cle :" || { fail "no key prompt"; return; }
  keys 3 Enter
  wait_for "Appuyez sur une touche pour continuer..." || { fail "no pause"; return; }
  keys x
  wait_for "0)Menu - 1)Quitter" || { fail "one key did not end the pause"; return; }
  screen | grep -q -x "Appuyez sur une touche pour continuer..." ||
    fail "the key was echoed"
  [ "$(screen | grep -v "^ *$" | tail -n 1)" = ">" ] ||
    fail "the pause did not wait: the key went to the follow-up prompt"
  keys 0 Enter
  wait_for "   0) Quitter" || fail "no main menu after the pause"
}

# Answers typed ahead of the pause, in one go, are kept for the next
# prompts: the follow-up answer 1 ends the program with status 0.
case_typed_ahead_answer_is_kept() {
  start
  wait_for "   0) Quitter" || { fail "no main menu"; return; }
  keys 1 Enter 1 Enter abc Enter 3 Enter 1 Enter
  wait_for "Appuyez sur une touche pour continuer..." || { fail "no pause"; return; }
  keys x
  wait_for_end || { fail "the typed-ahead answer was taken by the pause"; return; }
  [ "$(cat "$work/status")" = 0 ] || fail "status $(cat "$work/status")"
}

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
  screen | grep -q "Progression" && fail "a progress line is left"
  screen | grep -q -x -F "velmora : interrompu, $destination est inchange" ||
    fail "the interruption did not say what it spared"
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

# Accented names typed at a console whose input code page is 437 (an
# American Windows) or 850 (a French one), which the program reads in that
# page and opens in Unicode: the file opens, the destination holds the
# shifted bytes, and nothing else appears in the folder.
accented_names_at_code_page() {
  local want=$1
  if [ "$(code_page)" != "$want" ]; then
    skip "no console in code page $want under ${LOCALE:-C.UTF-8}"
    return
  fi
  start
  printf 'resume' >"$folder/résumé.txt"
  wait_for "   0) Quitter" || { fail "no main menu"; return; }
  encrypt "résumé.txt" "été.vel" || return
  grep -q "termine avec succes" <(screen) || fail "no success"
  [ "$(cat "$folder/été.vel" 2>/dev/null)" = sftvnf ] || fail "été.vel: $(ls "$folder")"
  [ "$(ls "$folder" | sort | tr '\n' ' ')" = "résumé.txt été.vel " ] ||
    fail "the folder holds: $(ls "$folder")"
}

case_accented_names_at_code_page_437() {
  LOCALE=C.UTF-8 accented_names_at_code_page 437
}

case_accented_names_at_code_page_850() {
  LOCALE=fr_FR.UTF-8 accented_names_at_code_page 850
}

# A path pasted as Explorer's "Copy as path" gives it: in double quotes,
# with a blank, the folders parted by backslashes.
case_path_copied_as_path() {
  start
  mkdir -p "$folder/Mes documents"
  printf 'rapport' >"$folder/Mes documents/rapport.txt"
  local windows_path
  windows_path=$(cd "$folder" && "$wine" winepath -w "$folder/Mes documents/rapport.txt" 2>/dev/null | tr -d '\r')
  wait_for "   0) Quitter" || { fail "no main menu"; return; }
  encrypt "\"$windows_path\"" '"copie 1.vel"' || return
  [ "$(cat "$folder/copie 1.vel" 2>/dev/null)" = sbqqpsu ] ||
    fail "copie 1.vel: $(ls "$folder")"
}

# An existing accented destination, replaced: Ctrl+C during the
# conversion leaves its old content and nothing beside it.
case_ctrl_c_keeps_an_accented_destination() {
  ctrl_c_during_a_conversion_into lent.fifo été.vel "ancien contenu"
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

# At a console in code page 850 a text screen's result shows its bytes as
# the console's characters, the control bytes as the Unicode pictures,
# and those typed back give the bytes again.
case_results_show_and_type_back() {
  if [ "$(LOCALE=fr_FR.UTF-8 code_page)" != 850 ]; then
    skip "no console in code page 850"
    return
  fi
  LOCALE=fr_FR.UTF-8 start
  wait_for "   0) Quitter" || { fail "no main menu"; return; }
  keys 1 Enter 1 Enter
  wait_for "Si vous entrez un espace" || { fail "no Caesar screen"; return; }
  keys -l "été"
  keys Enter 3 Enter
  wait_for "Appuyez sur une touche" || { fail "no pause"; return; }
  [ "$(row_below "Voici votre texte crypte :" 3)" = "àwà" ] ||
    fail "été with key 3 shows: $(row_below "Voici votre texte crypte :" 3)"
  back_to_the_menu || return
  keys 1 Enter 1 Enter abc Enter 160 Enter
  wait_for "Appuyez sur une touche" || { fail "no second pause"; return; }
  local shown
  shown=$(row_below "Voici votre texte crypte :" 3)
  [ "$shown" = "␁␂␃" ] || fail "abc with key 160 shows: $shown"
  back_to_the_menu || return
  keys 2 Enter 1 Enter
  wait_for "Si vous entrez un espace" || { fail "no decryption screen"; return; }
  keys -l "$shown"
  keys Enter 160 Enter
  wait_for "0)Menu - 1)Quitter" || { fail "no follow-up prompt"; return; }
  [ "$(row_below "Voici votre texte decrypte :" 3)" = abc ] ||
    fail "typed back: $(row_below "Voici votre texte decrypte :" 3)"
}

# A name that no code page of the console holds, typed at it, opens its
# file: the console is read as Unicode.
case_a_name_no_code_page_holds() {
  LOCALE=fr_FR.UTF-8 start
  printf 'japon' >"$folder/日本.txt"
  wait_for "   0) Quitter" || { fail "no main menu"; return; }
  encrypt "日本.txt" "out.vel" || return
  [ "$(cat "$folder/out.vel" 2>/dev/null)" = kbqpo ] || fail "out.vel: $(ls "$folder")"
}

# Tab at a path answer completes the file name as the command processor
# does: the first name that fits, the next on each Tab, the one before on
# Shift+Tab; a folder in quotes with its "\", a name inside it after the
# quote; what it writes opens. At the Caesar word Tab is typed as it is.
case_tab_completes_file_names() {
  start
  mkdir -p "$folder/Mes documents"
  printf '2024' >"$folder/rapport_2024.txt"
  printf '2025' >"$folder/rapport_2025.txt"
  printf 'zeta' >"$folder/zeta.txt"
  printf 'note' >"$folder/Mes documents/note.txt"
  wait_for "   0) Quitter" || { fail "no main menu"; return; }
  keys 3 Enter
  wait_for "a crypter" || { fail "no source prompt"; return; }
  keys rap Tab
  wait_for ">rapport_2024.txt" || { fail "Tab did not complete"; return; }
  keys Tab
  wait_for ">rapport_2025.txt" || { fail "Tab did not go on"; return; }
  keys BTab
  wait_for ">rapport_2024.txt" || { fail "Shift+Tab did not go back"; return; }
  encrypt_into "out.vel" || return
  [ "$(cat "$folder/out.vel" 2>/dev/null)" = 3135 ] || fail "out.vel: $(ls "$folder")"
  keys 0 Enter
  wait_for "   0) Quitter" || { fail "no main menu"; return; }
  keys 3 Enter
  wait_for "a crypter" || { fail "no second source prompt"; return; }
  keys Mes Tab
  wait_for '>"Mes documents\"' || { fail "no quoted folder"; return; }
  keys no Tab
  wait_for '>"Mes documents\note.txt"' || { fail "no name in the folder"; return; }
  encrypt_into "note.vel" || return
  [ "$(cat "$folder/note.vel" 2>/dev/null)" = opuf ] || fail "note.vel: $(ls "$folder")"
  keys 0 Enter
  wait_for "   0) Quitter" || { fail "no main menu"; return; }
  keys 1 Enter 2 Enter
  wait_for "(max 100 caracteres)" || { fail "no saw-tooth screen"; return; }
  keys ra Tab Enter
  wait_for "0)Menu - 1)Quitter" || { fail "no result"; return; }
  [ "$(row_below "Voici le texte crypte :" 2)" = ra ] ||
    fail "Tab was not a blank: $(row_below "Voici le texte crypte :" 2)"
}

# At the console a line answers its prompt: a word with a blank at the
# Caesar screen leaves the key prompt waiting; a destination typed with a
# blank and no quotes names no file, the existing file its first half
# names left as it was.
case_a_line_answers_its_prompt() {
  start
  printf 'plain' >"$folder/plain.txt"
  printf 'rapport' >"$folder/rapport"
  wait_for "   0) Quitter" || { fail "no main menu"; return; }
  keys 1 Enter 1 Enter
  wait_for "Si vous entrez un espace" || { fail "no Caesar screen"; return; }
  line "deja vu" "velmora : un seul mot est lu, le reste de la ligne est ignore : vu" || return
  screen | grep -v "^ *$" | tail -n 1 | grep -q -x "Cle :" ||
    fail "the key prompt did not wait"
  keys 3 Enter
  wait_for "Appuyez sur une touche" || { fail "no pause"; return; }
  back_to_the_menu || return
  keys 3 Enter
  wait_for "a crypter" || { fail "no source prompt"; return; }
  keys -l plain.txt
  keys Enter
  wait_for "au final" || { fail "the source did not open"; return; }
  line "rapport 2024" "(chiffre ou nombre)" || return
  keys 7 Enter
  wait_for "velmora : rapport 2024 : nom avec des blancs sans guillemets" ||
    { fail "no reason line"; return; }
  screen | grep -q -x "Erreur d'ouverture fichier." || fail "no failure said"
  [ "$(cat "$folder/rapport")" = rapport ] || fail "rapport changed"
  [ "$(ls "$folder" | tr '\n' ' ')" = "plain.txt rapport " ] ||
    fail "the folder holds: $(ls "$folder")"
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

# An existing file named as destination, typed or completed by Tab, is
# asked about before the key: "n" asks for the destination again, "o"
# replaces it.
case_an_existing_file_is_asked_about() {
  start
  printf 'plain' >"$folder/plain.txt"
  printf 'rapport' >"$folder/rapport"
  local question="Le fichier rapport existe deja. Le remplacer ? (o/n)"
  wait_for "   0) Quitter" || { fail "no main menu"; return; }
  keys 3 Enter
  wait_for "a crypter" || { fail "no source prompt"; return; }
  keys -l plain.txt
  keys Enter
  wait_for "au final" || { fail "the source did not open"; return; }
  keys rap Tab
  wait_for ">rapport" || { fail "Tab did not complete"; return; }
  keys Enter
  wait_for "$question" || { fail "no question"; return; }
  keys n Enter
  wait_for_count "au final" 2 || { fail "the destination not asked again"; return; }
  [ "$(cat "$folder/rapport")" = rapport ] || fail "rapport changed after n"
  keys -l rapport
  keys Enter
  wait_for_count "$question" 2 || { fail "no second question"; return; }
  keys o Enter
  wait_for "(chiffre ou nombre)" || { fail "no key prompt after o"; return; }
  keys 7 Enter
  wait_for "0)Menu - 1)Quitter" || { fail "no follow-up prompt"; return; }
  [ "$(cat "$folder/rapport")" = wshpu ] || fail "rapport: $(cat "$folder/rapport")"
}

# The Caesar screen says to copy the result with CTRL + C: at its pause
# that key ends the pause, never the program.
case_ctrl_c_ends_the_pause() {
  start
  wait_for "   0) Quitter" || { fail "no main menu"; return; }
  keys 1 Enter 1 Enter abc Enter 3 Enter
  wait_for "Appuyez sur une touche pour continuer..." || { fail "no pause"; return; }
  keys C-c
  wait_for "0)Menu - 1)Quitter" || { fail "Ctrl+C did not end the pause"; return; }
  keys 1 Enter
  wait_for_end || { fail "did not end"; return; }
  [ "$(cat "$work/status")" = 0 ] || fail "status $(cat "$work/status")"
}

# An empty line at a prompt answers nothing: the prompt marker is written
# again on the new row.
case_an_empty_line_shows_the_prompt_again() {
  start
  wait_for "   0) Quitter" || { fail "no main menu"; return; }
  keys Enter
  wait_for_count ">" 2 || { fail "the prompt was not written again"; return; }
  [ "$(screen | grep -v "^ *$" | tail -n 2 | tr '\n' ' ')" = "> > " ] ||
    fail "not two prompts on the last rows"
  keys 5 Enter
  wait_for "0)Menu - 1)Quitter" || fail "the prompt did not take an answer"
}

# A name that Tab wrote in quotes, lengthened by typing after its closing
# quote, as the command processor reads "Mes notes.pdf".vel.
case_a_quoted_name_lengthened() {
  start
  printf 'notes' >"$folder/Mes notes.pdf"
  wait_for "   0) Quitter" || { fail "no main menu"; return; }
  keys 3 Enter
  wait_for "a crypter" || { fail "no source prompt"; return; }
  keys Mes Tab
  wait_for '>"Mes notes.pdf"' || { fail "Tab did not complete"; return; }
  keys Enter
  wait_for "au final" || { fail "the source did not open"; return; }
  keys Mes Tab
  wait_for '>"Mes notes.pdf"' || { fail "Tab did not complete"; return; }
  keys -l .vel
  keys Enter
  wait_for "(chiffre ou nombre)" || { fail "no key prompt"; return; }
  keys 1 Enter
  wait_for "0)Menu - 1)Quitter" || { fail "no follow-up prompt"; return; }
  [ "$(cat "$folder/Mes notes.pdf.vel" 2>/dev/null)" = opuft ] ||
    fail "Mes notes.pdf.vel: $(ls "$folder")"
}

# PATH as the Windows programs under wine name it.
windows_path() { "$wine" winepath -w "$1" 2>/dev/null | tr -d '\r'; }

# Holds FILE open as another program may, letting it be written but not
# replaced, until $work/release appears; $holder is its process. False
# when it never held it.
hold() {
  rm -f "$work/ready" "$work/release"
  "$wine" "$hold_open" "$(windows_path "$1")" \
    "$(windows_path "$work/ready")" "$(windows_path "$work/release")" \
    >/dev/null 2>&1 7>&- 9>&- &
  holder=$!
  local deadline=$((SECONDS + 60))
  until [ -e "$work/ready" ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# Lets the held file go, and waits for its holder to end.
let_go() {
  touch "$work/release"
  wait "$holder" 2>/dev/null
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
    [ -n "${ERRORS:-}" ] || screen | grep -q -x -F "velmora : interrompu, dst.bin est inchange" ||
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

# The folder, as a POSIX path, that the Windows variable VARIABLE names
# under wine, with SUFFIX (a Windows path) after it.
wine_folder() {
  local folder
  folder=$("$wine" cmd /c echo "%$1%${2:-}" 2>/dev/null | tr -d '\r')
  "$wine" winepath -u "$folder" 2>/dev/null | tr -d '\r'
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
# it): the destination held open by another program, the copy slowed down
# by strace. The old content is whole in a backup in the state folder,
# %LOCALAPPDATA%\velmora, with the destination's path beside it; the next
# run names it at its file screen and leaves it there.
case_a_copy_in_place_killed() {
  [ -n "$hold_open" ] || { skip "no program to hold a file open"; return; }
  command -v strace >/dev/null && strace -qq -o /dev/null true 2>/dev/null ||
    { skip "needs strace"; return; }
  local state writer deadline backups
  state=$(wine_folder LOCALAPPDATA '\velmora')
  rm -rf "$state"
  mkdir -p "$folder"
  head -c $((8 << 20)) /dev/urandom >"$folder/src.bin"
  head -c $((1 << 20)) /dev/urandom >"$folder/dst.bin"
  cp "$folder/dst.bin" "$work/old"
  hold "$folder/dst.bin" || { fail "the holder never held"; return; }
  SLOWED=1 start
  wait_for "   0) Quitter" || { fail "no main menu"; let_go; return; }
  keys 3 Enter src.bin Enter dst.bin Enter o Enter 1 Enter
  # 4 blocks of 256 KiB backed up, then 32 copied over: killed in the copy.
  deadline=$((SECONDS + 60))
  until [ "$(grep -c '= 262144' "$work/calls" 2>/dev/null)" -ge 12 ]; do
    [ "$SECONDS" -lt "$deadline" ] || { fail "no copy in place"; let_go; return; }
    sleep 0.01
  done
  writer=$(grep '= 262144' "$work/calls" | tail -n 1 | cut -d ' ' -f 1)
  kill -KILL "$writer"
  wait_for_end || { fail "not ended by SIGKILL"; let_go; return; }
  let_go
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

# A French UTF-8 locale for wine's console: the system's where it has one
# (LOCPATH would hide it), else one made here.
locale_path=
if ! locale -a 2>/dev/null | grep -q -i '^fr_FR\.utf-\?8$' && command -v localedef >/dev/null; then
  mkdir -p "$work/locales"
  localedef -i fr_FR -f UTF-8 "$work/locales/fr_FR.UTF-8" >/dev/null 2>&1
  locale_path="LOCPATH='$work/locales'"
fi

# Every case, or those that VELMORA_CONSOLE_CASES names.
all_cases="first_screen_is_the_main_menu about_screen_replaces_the_menu
  every_line_is_answered_at_once pause_waits_for_one_key typed_ahead_answer_is_kept
  ctrl_c_during_a_conversion accented_names_at_code_page_437
  accented_names_at_code_page_850 path_copied_as_path
  ctrl_c_keeps_an_accented_destination results_show_and_type_back
  a_name_no_code_page_holds tab_completes_file_names a_line_answers_its_prompt
  a_quoted_name_lengthened an_existing_file_is_asked_about ctrl_c_ends_the_pause
  an_empty_line_shows_the_prompt_again ctrl_c_around_a_copy_in_place
  a_copy_in_place_killed"
for case_name in ${VELMORA_CONSOLE_CASES:-$all_cases}; do
  before_case=$((failures + skipped))
  rm -rf "$folder"
  "case_$case_name"
  [ "$((failures + skipped))" = "$before_case" ] && echo "ok $case_name"
done
[ "$failures" = 0 ] || { echo "$failures case(s) failed" >&2; exit 1; }
