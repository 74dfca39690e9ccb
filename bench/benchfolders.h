// The scratch folders of a benchmark run, so that no benchmark reads or
// writes the user's files. Every benchmark program links benchfolders.cpp
// (see CMakeLists.txt): before any other constructor of the program it
// makes a run folder under $TMPDIR (else /tmp) and points XDG_DATA_HOME at
// the run folder's "data", so the game's data folder ($XDG_DATA_HOME/Wuvolo)
// is the run's own; when the program exits the run folder goes with
// everything in it.
#ifndef WUVOLO_BENCH_FOLDERS_H
#define WUVOLO_BENCH_FOLDERS_H

#include <string>

// The run folder, no trailing slash.
const std::string &bench_run_folder();
// What XDG_DATA_HOME names for the run; the game's data folder is its
// "Wuvolo", made by the first look at it.
std::string bench_data_home();

// A fresh folder in the run folder, the working folder while the object
// lives. When it goes, the old working folder comes back and the folder goes
// with its contents. ok() tells whether it was made and entered.
class BenchWorkFolder
{
public:
    BenchWorkFolder();
    ~BenchWorkFolder();
    BenchWorkFolder(const BenchWorkFolder &) = delete;
    BenchWorkFolder &operator=(const BenchWorkFolder &) = delete;

    bool ok() const { return entered; }
    const std::string &path() const { return dir; }

private:
    std::string dir;
    std::string previous;
    bool entered = false;
};

#endif
