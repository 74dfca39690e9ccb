// The main of a runtime test binary: the runtime alone, no game linked.
#include "support/testsupport.h"

int main(int argc, char **argv)
{
    return run_tests(argc, argv);
}
