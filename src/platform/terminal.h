#pragma once

// The terminal a command-line program runs in.
namespace Terminal {

// Whether standard error is a terminal: a progress bar belongs there only
// then, never in a file or a pipe a script reads.
bool standardErrorIsTerminal();

// Columns of the terminal on standard error; 80 when unknown.
int standardErrorColumns();

// From now on the first interrupt (Ctrl+C) only raises a flag, so that the
// program can stop between two files and leave nothing half-done; a second
// one ends the program at once.
void catchInterrupt();
bool interrupted();

} // namespace Terminal
