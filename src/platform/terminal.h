#pragma once

// The terminal a command-line program runs in.
namespace Terminal {

// Whether standard error is a terminal: a progress bar belongs there only
// then, never in a file or a pipe a script reads.
bool standardErrorIsTerminal();

// Columns of the terminal on standard error; 80 when unknown.
int standardErrorColumns();

// From now on the first interrupt (Ctrl+C, or SIGTERM or SIGHUP: a job
// scheduler stopping the task, the terminal closed) only raises a flag, so
// that the program can stop between two files and leave nothing half-done; a
// second signal of the same kind ends the program at once.
void catchInterrupt();
bool interrupted();

} // namespace Terminal
