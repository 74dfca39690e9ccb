// Starting helper programs without a shell: the argument vector goes to the
// program as it is, so no text in it can change what runs.
#ifndef QUILLRUN_PLATFORM_PROCESS_H
#define QUILLRUN_PLATFORM_PROCESS_H

#include <string>
#include <vector>

// The first executable file called name in the colon-separated search path,
// or the empty text. A name with a slash is taken as it is.
std::string platform_find_program(const std::string &name, const std::string &search_path);

// Runs the program (a path) with argv (argv[0] included) and waits; the
// exit status, or -1 when it could not be started or did not exit normally.
// With input, the program's standard input reads that text (at most what a
// pipe holds, 64 KiB on Linux; the rest is cut).
// With give_up, it is asked every 20 ms while the program runs: once it says
// true the program is ended (SIGKILL) and -1 returned.
int platform_run_program(const std::string &program, const std::vector<std::string> &argv,
                         const std::string *input = nullptr, bool (*give_up)() = nullptr);

// Starts the program with argv and the given environment ("NAME=value"
// entries) without waiting for it; the intermediate child is reaped, so no
// zombie remains. False when it could not be started.
bool platform_start_program(const std::string &program, const std::vector<std::string> &argv,
                            const std::vector<std::string> &env);

#endif
