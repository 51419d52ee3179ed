# shellcheck shell=bash
# Console cases: the screens as a person meets them, a line at a time,
# the pause and its key, and results shown and typed back. Sourced by
# windows_console_test.sh.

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
