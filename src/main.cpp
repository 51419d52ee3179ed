#include "main.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "file.h"
#include "input.h"
#include "menu.h"
#include "platform.h"
#include "screen_furniture.h"
#include "writer.h"

namespace velmora {

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitMenuQuit = 1;
constexpr int kExitInputEnded = 1;
// "1)Quitter" after a screen reported a failure, or with output lost: a
// script can tell a run that did its work from one that did not.
constexpr int kExitAfterFailure = 2;

// The version, from the project's build: the one place it is written.
constexpr char kVersion[] = VELMORA_VERSION;

const char kUsage[] =
    "Usage : velmora [-h | --help | --version]\n"
    "\n"
    "Cryptage et decryptage rapides de textes courts (decalage de Cesar sur\n"
    "les octets, transposition en dents de scie) et de fichiers entiers\n"
    "(chaque octet decale d'une cle, modulo 256).\n"
    "\n"
    "Le programme se pilote par ses menus : tapez le numero d'une action,\n"
    "puis Entree. Les reponses peuvent aussi venir d'un script, par l'entree\n"
    "standard. Ces methodes cachent un texte a un lecteur distrait ; elles\n"
    "ne protegent pas contre quiconque cherche a le lire.\n"
    "\n"
    "Options :\n"
    "  -h, --help   affiche cette aide et quitte\n"
    "  --version    affiche la version et quitte\n"
    "\n"
    "Codes de retour :\n"
    "  0  reponse 1 a l'invite \"0)Menu - 1)Quitter\", sans aucun echec\n"
    "  1  reponse 0 au menu principal, ou fin de l'entree standard\n"
    "  2  reponse 1 a cette invite apres un echec signale par un ecran, ou\n"
    "     sortie standard qui n'a pas pu etre ecrite\n"
    "\n"
    "Voir aussi : ";

// The exit status once the run is over: output that could not be written
// is reported, and turns a success into a failure.
int AccountForLostOutput(int status) {
  if (FinishWriter() && status == kExitSuccess) return kExitAfterFailure;
  return status;
}

// Writes the answer to an option, and gives the exit status.
int AnswerOption(std::string_view text) {
  Write(text);
  return AccountForLostOutput(kExitSuccess);
}

void ShowMainMenu() {
  ClearScreen();
  ScreenHeader(1);
  WriteLine("Logiciel de cryptage/decryptage rapide et sale (!)");
  WriteLine("Ostrevane");
  WriteLine();
  WriteLine("Version 1.3 : Cryptage / decryptage texte et fichiers !!!");
  WriteLine();
  WriteLine("   1) Cryptage de texte");
  WriteLine("   2) Decryptage de texte");
  WriteLine("   3) Cryptage de fichier");
  WriteLine("   4) Decryptage de fichier");
  WriteLine("   5) A propos...");
  WriteLine("   0) Quitter");
  PromptMarker();
}

void ShowFollowUpPrompt() {
  WriteLine();
  WriteLine("0)Menu - 1)Quitter");
  PromptMarker();
}

// Runs the action of main-menu answer 1 to 5.
void RunAction(std::int32_t answer, FileSystem& files) {
  switch (answer) {
    case 1: SousMenuTextC(); break;
    case 2: SousMenuTextD(); break;
    case 3: FileCrypte(files); break;
    case 4: FileDecrypte(files); break;
    case 5: AboutScreen(); break;
  }
}

int EndOfInput() {
  WriteLine();
  return kExitInputEnded;
}

}  // namespace

void AboutScreen() {
  ClearScreen();
  WriteLine("Velmora");
  WriteLine("-------------------------------------------");
  WriteLine();
  WriteLine("Auteur : Tandrel (tandrel@velmora.example)");
  WriteLine(std::string("Version : ") + kVersion);
  WriteLine("Date : 18/08/2003");
  WriteLine();
  WriteLine("-------------------------------------------");
  WriteLine();
  WriteLine("Velmora est un logiciel gratuit de cryptage rapide et simple.");
  WriteLine(
      "Avec Velmora, vous pouvez crypter/decrypter rapidement des messages "
      "avec la methode de substitution (methode de Cesar) ");
  // "manière" is written in ISO 8859-1: the single byte 0xE8, shown as the
  // character on a terminal.
  WriteLatin1Line(
      "De plus, avec Velmora, vous pouvez aussi crypter et decrypter des "
      "fichiers de mani\xE8"
      "re a ce que personne ne puisse les lire...");
}

namespace {

// The main loop proper: its exit status, before lost output is accounted for.
int RunMainLoop(FileSystem& files) {
  std::int32_t z = 0;
  while (true) {
    ShowMainMenu();
    if (!ReadNumber(z)) {
      if (InputEnded()) return EndOfInput();
      continue;
    }
    if (z == 0) return kExitMenuQuit;
    if (z < 1 || z > 5) continue;
    RunAction(z, files);
    if (InputEnded()) return EndOfInput();
    ShowFollowUpPrompt();
    if (!ReadNumber(z)) {
      if (InputEnded()) return EndOfInput();
      continue;
    }
    if (z == 1) {
      return FailureReported() ? kExitAfterFailure : kExitSuccess;
    }
  }
}

}  // namespace

int RunProgram(int argc, const char* const argv[], FileSystem& files) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      return AnswerOption(kUsage + std::string(WhereTheManualIs()) + "\n");
    }
    if (argument == "--version") {
      return AnswerOption(std::string("velmora ") + kVersion +
                          "\nLicence MIT : logiciel libre, fourni sans aucune"
                          " garantie.\n");
    }
  }
  return MainLoop(files);
}

int MainLoop(FileSystem& files) {
  return AccountForLostOutput(RunMainLoop(files));
}

}  // namespace velmora
