// velmora: quick encryption of short texts and whole files, from menus.
#include "console.h"
#include "main.h"

int main(int argc, char* argv[]) {
  static_cast<void>(argc);  // the program takes no arguments
  static_cast<void>(argv);
  UseStandardConsole();
  return MainLoop();
}
