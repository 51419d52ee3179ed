// velmora: quick encryption of short texts and whole files, from menus.
#include "console.h"
#include "main.h"

int main(int argc, char* argv[]) {
  velmora::UseStandardConsole();
  return velmora::RunProgram(argc, argv);
}
