// The main of a test binary of the game: the game hands the runtime its
// frame as the program's entry point does, then the tests run.
#include "generated/frame1_1.h"
#include "support/testsupport.h"

int main(int argc, char **argv)
{
    register_game();
    return run_tests(argc, argv);
}
