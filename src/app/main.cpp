/*
 * Hands the command line to run_game and returns its exit code.
 */
#include "app/runner.hpp"

int main(int argc, char** argv) { return run_game(argc, argv); }
