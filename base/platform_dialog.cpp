// Message boxes. A desktop dialog program shows them: zenity, else kdialog,
// else xmessage, each started with an argument vector (never a shell), since
// the texts carry script errors and level content.
#include "platform.h"
#include "platform_display.h"
#include "platform_process.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace {
std::vector<std::string> zenity_args(const std::string &title, const std::string &message,
                                     DialogType type)
{
    std::vector<std::string> args = {"zenity"};
    switch (type) {
        case DIALOG_OKCANCEL:
            args.insert(args.end(), {"--question", "--ok-label=OK", "--cancel-label=Cancel"});
            break;
        case DIALOG_YESNO:
            args.insert(args.end(), {"--question", "--ok-label=Yes", "--cancel-label=No"});
            break;
        default:
            args.push_back("--info");
            break;
    }
    // The texts are shown as they are, not read as markup.
    args.insert(args.end(), {"--icon-name=dialog-information", "--no-markup",
                             "--title=" + title, "--text=" + message});
    return args;
}

std::vector<std::string> kdialog_args(const std::string &title, const std::string &message,
                                      DialogType type)
{
    std::vector<std::string> args = {"kdialog", "--title", title};
    switch (type) {
        case DIALOG_OKCANCEL:
            args.insert(args.end(),
                        {"--yesno", message, "--yes-label", "OK", "--no-label", "Cancel"});
            break;
        case DIALOG_YESNO:
            args.insert(args.end(), {"--yesno", message});
            break;
        default:
            args.insert(args.end(), {"--msgbox", message});
            break;
    }
    return args;
}

std::vector<std::string> xmessage_args(const std::string &title, const std::string &message,
                                       DialogType type)
{
    const char *buttons;
    const char *def;
    switch (type) {
        case DIALOG_OKCANCEL:
            buttons = "OK:0,Cancel:1";
            def = "OK";
            break;
        case DIALOG_YESNO:
            buttons = "Yes:0,No:1";
            def = "Yes";
            break;
        default:
            buttons = "OK:0";
            def = "OK";
            break;
    }
    // The message goes through standard input: words of it given as
    // arguments would be read as toolkit options.
    return {"xmessage", "-center", "-title", title, "-buttons", buttons, "-default", def,
            "-file", "-"};
}
// A quit (a signal, the window closed) never waits for a dialog: the
// dialog is taken away and answers as cancelled.
bool quit_came()
{
    return platform_quit_pending() || platform_peek_close();
}
} // namespace

// What a dialog shows of a message at most: a script's error can be any
// length, and one argument to a program can hold no more than 128 KiB.
const size_t DIALOG_TEXT = 4000;

bool platform_show_dialog(const std::string &title, const std::string &whole,
                          DialogType type)
{
    std::string message = whole;
    if (message.size() > DIALOG_TEXT) {
        size_t n = DIALOG_TEXT;
        while (n > 0 && (static_cast<unsigned char>(message[n]) & 0xC0) == 0x80)
            n--;
        message = message.substr(0, n) + "...";
    }
    typedef std::vector<std::string> (*MakeArgs)(const std::string &, const std::string &,
                                                 DialogType);
    static const struct
    {
        const char *name;
        MakeArgs make;
    } programs[] = {
        {"zenity", zenity_args},
        {"kdialog", kdialog_args},
        {"xmessage", xmessage_args},
    };
    const char *path = getenv("PATH");
    std::string search = path != nullptr ? path : "";
    for (const auto &p : programs) {
        std::string program = platform_find_program(p.name, search);
        if (program.empty())
            continue;
        // Every program answers 0 for OK or Yes; cancel, close and failure
        // give other statuses.
        const std::string *input = p.make == xmessage_args ? &message : nullptr;
        return platform_run_program(program, p.make(title, message, type), input, quit_came) == 0;
    }
    fprintf(stderr, "%s\n%s\n", title.c_str(), message.c_str());
    fflush(stderr);
    return false;
}

void platform_debug(const std::string &text)
{
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Debug", text.c_str(), nullptr);
}
