// Program entry: the game hands the runtime its frame, then the runtime runs.
#include "generated/frame1_1.h"
#include "run.h"
#include "steamimpl.h"

int main(int argc, char **argv)
{
    SteamImpl::init();
    register_game();
    return quillrun_main(argc, argv);
}
