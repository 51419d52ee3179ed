// The program: its command line, and the main loop (main menu, the chosen
// action, the follow-up prompt).
#ifndef VELMORA_MAIN_H_
#define VELMORA_MAIN_H_

#include "file_system.h"

namespace velmora {

// Runs the program on the console: answers -h, --help or --version (exit
// status 0, nothing cleared or read) when an argument is one of them;
// otherwise ignores the arguments and runs the main loop on `files`. Gives
// back the exit status.
int RunProgram(int argc, const char* const argv[], FileSystem& files);

// Runs the main loop on the console until the user quits or the input ends,
// the file screens working on `files`, and gives back the exit status: 0
// for "1)Quitter" at the follow-up prompt, 1 for "0) Quitter" at the main
// menu or the end of input, 2 for "1)Quitter" after a screen reported a
// failure or when output was lost.
int MainLoop(FileSystem& files);

// The About screen (main-menu answer 5).
void AboutScreen();

}  // namespace velmora

#endif  // VELMORA_MAIN_H_
