// POSIX: the terminal while the program holds it in modes of its own (the
// pause's, the line editor's). The modes it had before are given back
// before the program stops (Ctrl+Z) and before an ending signal ends it;
// when the program continues in the foreground, its own are set again.
#ifndef VELMORA_TERMINAL_MODES_POSIX_H_
#define VELMORA_TERMINAL_MODES_POSIX_H_

#include <termios.h>

#include <csignal>

namespace velmora {

// How a read of the held terminal meets stop, continue and window-size
// signals: it goes on (the pause), or they are held off but while
// WaitForInput waits, for the reader to draw its line again (the line
// editor).
enum TerminalReader { kKeepReading, kWaitForInput };

// Takes note of the user's own terminal modes, before anything of the
// program's (the line editor's library above all, which sets modes of its
// own when it opens) has touched them: the modes given back between
// answers, at the end and whenever an ending signal ends the program.
void NoteUserModes();

// The user's modes, as noted; false when standard input had none.
bool UserModes(termios* modes);

// Sets the user's modes again, where the program changed them outside a
// hold (the line editor's library, as it opens).
void GiveUserModesBack();

// Handles stop, continue and window-size signals until the terminal is
// let go (those inherited as ignored stay ignored); the modes given back
// then are the user's, or where none were noted, those standard input has
// now. False when standard input has no terminal modes.
bool HoldTerminal(TerminalReader reader);

// For a kWaitForInput reader: waits until standard input has bytes to
// read (true), or a stop, continue or window-size signal came (false).
// Those signals come nowhere else, so that none can slip in between a look
// at TakeContinued and TakeResized and this wait.
bool WaitForInput();

// The modes set again when the program continues in the foreground.
void SetHeldModes(const termios& modes);

// What the terminal's interrupt character (Ctrl+C by default) does while
// keys are delivered one at a time: it interrupts the program, or it is a
// key like any other (the pause, which follows a hint to copy with Ctrl+C).
enum class InterruptKey { kInterrupts, kIsAKey };

// Sets the held terminal to deliver each key as it is typed, without
// echo, and keeps those modes as the ones set again on continue. The quit
// and suspend characters keep their meaning. False when they could not be
// set.
bool SetKeyModes(InterruptKey interrupt);

// Gives the terminal the modes to give back (the user's), and stops
// handling stop, continue and window-size signals.
void LetGoOfTerminal();

// True once after the program continued (in the foreground or not), or
// after the terminal changed size, while it was held.
bool TakeContinued();
bool TakeResized();

// For the ending-signal handler: gives the terminal the user's modes back,
// if it is held. Async-signal-safe.
void GiveTerminalBackOnSignal();

// Raises `sig` again at the signal's default action (the handler's own
// saved in `*previous` when given), unblocked on this thread: a stop
// returns once the program continues. Async-signal-safe.
void RaiseByDefaultAction(int sig, struct sigaction* previous);

}  // namespace velmora

#endif  // VELMORA_TERMINAL_MODES_POSIX_H_
