// A gamepad for tests that drive the game binary from outside its process.
// Only when the environment variable WUVOLO_TEST_PAD names a FIFO: at start
// an SDL virtual game controller (21 buttons, 6 axes, SDL's order) is
// attached, and every event poll applies the lines written to the FIFO since
// the last one:
//     button <0..20> <0|1>
//     axis <0..5> <-32768..32767>
// Anything else is logged and ignored. Without the variable nothing is
// opened or attached.
#ifndef QUILLRUN_PLATFORM_TESTPAD_H
#define QUILLRUN_PLATFORM_TESTPAD_H

#include <string>

// After SDL's game-controller subsystem is up.
void testpad_start();
// Before the event poll: reads what is waiting, never blocks.
void testpad_poll();
// Detaches the pad and closes the FIFO.
void testpad_stop();

// One line applied to the attached pad; false (and a log line) when it is
// not a command above or nothing is attached.
bool testpad_apply(const std::string &line);

#endif
