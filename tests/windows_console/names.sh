# shellcheck shell=bash
# Console cases: file names typed in code pages 437 and 850, pasted,
# completed by Tab, lengthened, and an existing one asked about. Sourced by
# windows_console_test.sh.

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
