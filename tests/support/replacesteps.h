// The steps of replacing an existing map and data file as one
// (File::replace_files with the map first, as the editor's save does), for
// the tests that end a process before each of them. Each step comes with
// where a process killed just before it ends up once the next start has
// taken up its journal: the old pair until the journal says both were
// renamed, the new pair from then on; and the end of the line that start
// logs (nullptr: the process left no journal).
#ifndef WUVOLO_REPLACESTEPS_H
#define WUVOLO_REPLACESTEPS_H

#include <csignal>
#include <cstddef>

namespace replacesteps
{

struct Step {
    const char *name;
    bool is_new;
    const char *logged;
};

constexpr const char *BACK = "was cut short; put the old files back";
constexpr const char *KEPT =
    "was cut short after every file was written; kept the new files";

constexpr Step pair_steps[] = {
    {"write journal", false, nullptr},
    {"sync journal", false, BACK},
    {"sync journal folder", false, BACK},
    {"write new file", false, BACK}, // the map
    {"sync new file", false, BACK},
    {"name new file", false, BACK},
    {"write new file", false, BACK}, // the data file
    {"sync new file", false, BACK},
    {"name new file", false, BACK},
    {"name old file", false, BACK},
    {"name old file", false, BACK},
    {"sync folder", false, BACK},
    {"rename", false, BACK},
    {"rename", false, BACK}, // the new map beside the old data file
    {"sync folder", false, BACK},
    {"mark journal done", false, BACK},
    {"sync journal", true, KEPT},
    {"remove old file", true, KEPT},
    {"remove old file", true, KEPT},
    {"sync folder", true, KEPT},
    {"remove journal", true, KEPT},
    {"sync journal folder", true, nullptr},
};
constexpr size_t PAIR_STEPS = sizeof pair_steps / sizeof pair_steps[0];

// The hook that ends the process with SIGKILL before step number
// kill_before (from 1; 0 never).
inline int kill_before = 0;
inline void kill_at_step(const char *)
{
    if (kill_before > 0 && --kill_before == 0)
        raise(SIGKILL);
}

} // namespace replacesteps

#endif
