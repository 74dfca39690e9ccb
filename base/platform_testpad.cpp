/*
 * Feeds an SDL virtual controller from text lines read out of a FIFO. testpad_start opens the FIFO
 * and attaches the pad, testpad_poll gathers bytes into lines and hands each to testpad_apply, and
 * testpad_stop undoes the start. Descriptor, pad handle and partial line are shared state that
 * lasts between polls.
 */
#include "platform_testpad.h"

#include "quillog.h"

#include <SDL.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr int BUTTONS = 21;
constexpr int AXES = 6;
// A line longer than this is no command; it is dropped up to its end.
constexpr size_t MOST_LINE = 80;
// A flood of lines must not hold up a tick.
constexpr size_t MOST_READ_PER_POLL = 4096;
// Bad lines are logged, but not without end.
constexpr int MOST_LOGGED = 32;

// -1 while stopped; it also tells testpad_start that the pad is already running.
int fifo = -1;
SDL_Joystick *pad = nullptr;
// The unfinished line, kept between polls because a read can end in the middle of one.
std::string pending;
// Set while the rest of an overlong line is being skipped.
bool dropping = false;
int logged = 0;

void complain(const char *what, const std::string &line)
{
    if (logged >= MOST_LOGGED)
        return;
    logged++;
    quillog_line("Test pad: ", what, ": ", line.substr(0, MOST_LINE));
}

// A whole word as an integer in [low, high].
bool number(const std::string &word, long low, long high, long &out)
{
    if (word.empty())
        return false;
    // strtol reports overflow through errno but never resets it, so an older error would reject a
    // good number.
    errno = 0;
    char *end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 10);
    // The check on *end refuses trailing characters, such as in "1x".
    if (errno != 0 || end == nullptr || *end != '\0' || v < low || v > high)
        return false;
    out = v;
    return true;
}

} // namespace

void testpad_start()
{
    const char *path = std::getenv("WUVOLO_TEST_PAD");
    if (path == nullptr || *path == '\0' || fifo >= 0)
        return;
    // Without O_NONBLOCK, opening a FIFO for reading would wait until some writer opened it.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        quillog_line("Test pad: could not open ", path, ": ", std::strerror(errno));
        return;
    }
    struct stat st;
    // Checks the opened descriptor, not the path, so the answer is about the very object that will
    // be read.
    if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) {
        quillog_line("Test pad: not a FIFO: ", path);
        close(fd);
        return;
    }
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = AXES;
    desc.nbuttons = BUTTONS;
    desc.name = "Test pad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    // The calls that set virtual buttons and axes need an open handle, so the pad keeps one of its
    // own.
    pad = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
    if (pad == nullptr) {
        quillog_line("Test pad: could not attach: ", SDL_GetError());
        if (device >= 0)
            SDL_JoystickDetachVirtual(device);
        close(fd);
        return;
    }
    // Triggers rest at the low end of the range, as on a real controller.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    fifo = fd;
    pending.clear();
    dropping = false;
    logged = 0;
    quillog_line("Test pad attached, reading ", path);
}

bool testpad_apply(const std::string &line)
{
    if (pad == nullptr)
        return false;
    std::istringstream in(line);
    // extra catches a fourth word, which makes the line invalid; missing words stay empty and are
    // refused by number.
    std::string kind, which, value, extra;
    in >> kind >> which >> value >> extra;
    long index = 0, v = 0;
    if (extra.empty() && kind == "button" && number(which, 0, BUTTONS - 1, index) &&
        number(value, 0, 1, v)) {
        SDL_JoystickSetVirtualButton(pad, int(index), v ? SDL_PRESSED : SDL_RELEASED);
        return true;
    }
    if (extra.empty() && kind == "axis" && number(which, 0, AXES - 1, index) &&
        number(value, -32768, 32767, v)) {
        SDL_JoystickSetVirtualAxis(pad, int(index), Sint16(v));
        return true;
    }
    complain("ignored line", line);
    return false;
}

void testpad_poll()
{
    if (fifo < 0)
        return;
    char buf[512];
    size_t total = 0;
    // Checked before each read, so full buffers allow eight reads of 512 bytes; what remains waits
    // in the FIFO for the next poll.
    while (total < MOST_READ_PER_POLL) {
        const ssize_t n = read(fifo, buf, sizeof(buf));
        if (n <= 0)
            break; // nothing waiting, or no writer at the moment
        total += size_t(n);
        for (ssize_t i = 0; i < n; i++) {
            const char c = buf[i];
            if (c == '\n') {
                if (!dropping && !pending.empty())
                    testpad_apply(pending);
                pending.clear();
                dropping = false;
            } else if (!dropping) {
                pending.push_back(c);
                // A line of 80 characters still passes; the 81st discards it, and dropping skips
                // the rest up to the newline.
                if (pending.size() > MOST_LINE) {
                    complain("line too long", pending);
                    pending.clear();
                    dropping = true;
                }
            }
        }
    }
}

void testpad_stop()
{
    if (pad != nullptr) {
        // Taken while the handle is still open. Detaching needs a device index, which may have
        // changed since the start, so the loop finds it again by this id.
        const SDL_JoystickID id = SDL_JoystickInstanceID(pad);
        SDL_JoystickClose(pad);
        pad = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); i++)
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
                SDL_JoystickDetachVirtual(i);
    }
    if (fifo >= 0)
        close(fifo);
    // Back to the stopped state, so testpad_start can run again.
    fifo = -1;
    pending.clear();
    dropping = false;
}
