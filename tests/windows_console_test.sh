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
here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/windows_console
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
mkdir -p "$WINEPREFIX"
# One wine server for the whole test, started first and stopped at the
# end. Debian's wine starts one that ends with its last program: each
# case's program would start a server anew, load the prefix's registry
# again, and could meet the one before still ending.
wineserver -p60 </dev/null >/dev/null 2>&1 || true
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
  [ ! -s "$work/status" ] || echo "--- the program ended with status $(cat "$work/status")" >&2
  failures=$((failures + 1))
}

# The helpers and each group's cases, in windows_console/.
for part in console screens names interrupts; do
  # shellcheck source=/dev/null
  . "$here/$part.sh"
done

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
