// Program entry.
#include "quillog.h"

int main(int argc, char **argv)
{
    quillog_line("Wuvolo: the window and the tick loop are not built yet.");
    return 0;
}
