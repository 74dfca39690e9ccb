// Program entry.
#include "run.h"
#include "steamimpl.h"

// Runs SteamImpl::init first, then returns quillrun_main's result as the exit code.
int main(int argc, char **argv)
{
    SteamImpl::init();
    return quillrun_main(argc, argv);
}
