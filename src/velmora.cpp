// velmora: quick encryption of short texts and whole files, from menus.
#include "console.h"
#include "file_system.h"
#include "main.h"

int main(int argc, char* argv[]) {
  velmora::SystemFileSystem files;
  velmora::UseStandardConsole(files);
  return velmora::RunProgram(argc, argv, files);
}
