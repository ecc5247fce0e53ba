#pragma once
// The program's start: command line, log, trace, progress store, title, and the frame loop.

// Runs the game; returns the process exit code (0 done, 2 bad arguments, 1 cannot start).
int run_game(int argc, char** argv);
