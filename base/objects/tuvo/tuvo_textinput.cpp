// The modal text input: opening with its filters, the events that edit the
// text, and the one-tick hand-over of the result.
#include "tuvo_textinput.h"

#include "layer.h"
#include "platform_textinput.h"
#include "quillog.h"
#include "textencoding.h"
#include "tuvo.h"
#include "tuvo_case.h"

#include <climits>
#include <cstring>

// Runs a single dialog out of file-wide variables. A title and a default are queued first, and
// StartTextInput consumes both. While show_text_input is set, sdl_event turns key, composition and
// commit events into changes of input_text and marked_text; default, typed, pasted and composed
// text alike goes through append_with_filters. Return or Escape parks the text and a result code
// in the queued pair, and hand_over_text_input moves that pair to text_input and text_input_res,
// which the query methods read until the next hand-over.
bool show_text_input = false;
std::string queued_text_input_title;
std::string queued_text_input_default;
std::string text_input_title;
std::string input_text;
std::string marked_text;
bool text_input_filters[4] = {false, false, false, false};
int32_t maxlen_val = 0;
int32_t minlen_val = 0;
std::string queued_text_input;
int32_t queued_text_input_res = 0;
std::string text_input;
int32_t text_input_res = 0;

namespace
{

const int KEY_BACKSPACE = 8;
const int KEY_RETURN = 13;
const int KEY_ESCAPE = 27;
const int KEY_V = 118;
// Two bits: the test in on_key_down passes when either is set.
const int MOD_CTRL = 0x00C0;

bool is_continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Whole code points of well-formed text (all text here is checked on entry).
size_t count_code_points(const std::string &text)
{
    size_t n = 0;
    for (char c : text)
        if (!is_continuation(c))
            n++;
    return n;
}

// Byte length of the first n code points.
size_t prefix_bytes(const std::string &text, size_t n)
{
    size_t i = 0;
    // Each round takes one lead byte and its continuation bytes: for "aéb" and n = 2 the result is
    // 3. With fewer than n code points it is the whole size.
    while (i < text.size() && n > 0) {
        i++;
        while (i < text.size() && is_continuation(text[i]))
            i++;
        n--;
    }
    return i;
}

// atoi's reading (blanks, a sign, digits up to the first other byte), with
// the value held to the 32-bit range.
int32_t parse_limit(const char *p)
{
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        p++;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    long long v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        // Pins the value just above the range so that further digits cannot overflow it. The extra
        // one lets a negated value reach -2147483648; a positive one is lowered to INT_MAX below.
        if (v > INT_MAX)
            v = (long long)INT_MAX + 1;
    }
    if (negative)
        v = -v;
    if (v > INT_MAX)
        v = INT_MAX;
    return int32_t(v);
}

void set_filters(const std::string &filters)
{
    // Filters do not carry over from the previous dialog. "upper,maxlen12" sets two flags and
    // maxlen_val = 12; a bare "maxlen" has only 6 characters and selects nothing. Blanks around an
    // item are not trimmed, so " upper" does not match.
    for (bool &f : text_input_filters)
        f = false;
    maxlen_val = 0;
    minlen_val = 0;
    size_t start = 0;
    while (true) {
        size_t end = filters.find(',', start);
        std::string item =
            filters.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Whole names only: a leading part such as "" or "up" selects
        // nothing, so an empty filter list means no filter.
        if (item == "upper") {
            text_input_filters[FILTER_UPPER] = true;
        } else if (item == "lower") {
            text_input_filters[FILTER_LOWER] = true;
        } else if (item.size() >= 7 && item.compare(0, 6, "maxlen") == 0) {
            text_input_filters[FILTER_MAXLEN] = true;
            maxlen_val = parse_limit(item.c_str() + 6);
        } else if (item.size() >= 7 && item.compare(0, 6, "minlen") == 0) {
            text_input_filters[FILTER_MINLEN] = true;
            minlen_val = parse_limit(item.c_str() + 6);
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

void map_case(std::string &text, long (*map)(long))
{
    // Built in a second string because a mapped character can take a different number of bytes.
    // Results that UTF-8 cannot encode, surrogates among them, are dropped.
    std::string out;
    out.reserve(text.size());
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text.data());
    size_t i = 0;
    while (i < text.size()) {
        long cp = map(long(decode_utf8(s, text.size(), i)));
        if (cp >= 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF))
            append_utf8(out, uint32_t(cp));
    }
    text.swap(out);
}

void close_dialog(int result)
{
    // The text is kept for Escape as well as for Return; only the result code tells them apart.
    queued_text_input = input_text;
    show_text_input = false;
    queued_text_input_res = result;
    platform_stop_text_input();
}

void on_key_down(int key, int mod)
{
    if (key == KEY_BACKSPACE) {
        if (!marked_text.empty() || input_text.empty())
            return;
        size_t n = input_text.size();
        // Steps back over the continuation bytes to just behind the lead byte, which the resize
        // then removes too: "aé" is 3 bytes, n stops at 2 and 1 byte stays.
        while (n > 0 && is_continuation(input_text[n - 1]))
            n--;
        // A lone run of continuation bytes cannot occur in checked text;
        // drop one byte then rather than nothing.
        input_text.resize(n > 0 ? n - 1 : input_text.size() - 1);
        return;
    }
    if (key == KEY_RETURN || key == KEY_ESCAPE) {
        // While a composition is shown, Return and Escape leave the dialog open, as Backspace
        // leaves the committed text alone.
        if (!marked_text.empty())
            return;
        // Escape is not held to the minimum. The test for a positive limit must come before the
        // cast, since a negative one would become a huge size_t and block Return for good.
        if (key == KEY_RETURN && text_input_filters[FILTER_MINLEN] && minlen_val > 0 &&
            count_code_points(input_text) < size_t(minlen_val))
            return;
        close_dialog(key == KEY_RETURN ? 1 : 2);
        return;
    }
    if (key == KEY_V && (mod & MOD_CTRL) != 0 && platform_has_clipboard_text()) {
        std::string text = platform_get_clipboard_text();
        if (text.empty() || text == "\n")
            return;
        append_with_filters(input_text, text);
        marked_text.clear();
    }
}

} // namespace

void append_with_filters(std::string &target, std::string &text)
{
    if (text.empty())
        return;
    if (!is_valid_utf8(text)) {
        quillog_line("Text input: ignored text that is not valid UTF-8");
        return;
    }
    // strchr also finds the terminating NUL of its list, so a zero byte needs its own test to stay
    // unchanged.
    for (char &c : text)
        if (std::strchr("#%@\\{}", c) != nullptr && c != '\0')
            c = '?';
    // Upper wins when both case filters are set.
    if (text_input_filters[FILTER_UPPER])
        map_case(text, unicode_to_upper);
    else if (text_input_filters[FILTER_LOWER])
        map_case(text, unicode_to_lower);
    target += text;
    // Cuts the joined text, not just the addition: with maxlen 5, "abc" plus "xyz" becomes
    // "abcxy". A limit of zero or less leaves nothing.
    if (text_input_filters[FILTER_MAXLEN]) {
        if (maxlen_val <= 0)
            target.clear();
        else
            target.resize(prefix_bytes(target, size_t(maxlen_val)));
    }
}

void hand_over_text_input()
{
    text_input_res = queued_text_input_res;
    queued_text_input_res = 0;
    // With nothing queued this leaves an empty text and result 0, so a result lasts for one
    // hand-over only.
    text_input.swap(queued_text_input);
    queued_text_input.clear();
}

void reset_text_input()
{
    if (show_text_input)
        platform_stop_text_input();
    show_text_input = false;
    queued_text_input_title.clear();
    queued_text_input_default.clear();
    text_input_title.clear();
    input_text.clear();
    marked_text.clear();
    for (bool &f : text_input_filters)
        f = false;
    maxlen_val = 0;
    minlen_val = 0;
    queued_text_input.clear();
    queued_text_input_res = 0;
    text_input.clear();
    text_input_res = 0;
    reset_text_input_overlay();
}

// ---- the operations of the events --------------------------------------------

void TuvoImpl::SetTextInputTitle(const std::string &title)
{
    queued_text_input_title = title;
}

void TuvoImpl::SetTextInputDefault(const std::string &text)
{
    queued_text_input_default = text;
}

void TuvoImpl::StartTextInput(const std::string &filters)
{
    // A second start leaves the open dialog as it is and drops what was queued for it, so that it
    // cannot turn up in a later dialog.
    if (show_text_input) {
        queued_text_input_default.clear();
        queued_text_input_title.clear();
        return;
    }
    text_input_title.swap(queued_text_input_title);
    queued_text_input_title.clear();
    show_text_input = true;
    marked_text.clear();
    queued_text_input.clear();
    platform_start_text_input();
    // Must precede the append below, which puts the default through the new filters.
    set_filters(filters);
    input_text.clear();
    append_with_filters(input_text, queued_text_input_default);
    queued_text_input_default.clear();
    reset_virtual_keyboard();
}

const std::string &TuvoImpl::GetTextInput()
{
    return text_input;
}

bool TuvoImpl::OnTextInput()
{
    return text_input_res == 1;
}

bool TuvoImpl::OnTextInputCancelled()
{
    return text_input_res == 2;
}

void TuvoImpl::sdl_event(void *event)
{
    if (!show_text_input)
        return;
    TextInputEvent e;
    platform_read_text_event(event, e);
    switch (e.kind) {
    case TextInputEvent::KEY_DOWN:
        on_key_down(e.key, e.mod);
        break;
    case TextInputEvent::TEXT_EDITING: {
        // Filters a copy, so the composition shows what a commit would add while input_text stays
        // untouched. Refused text, or text already at maxlen, adds no bytes and leaves marked_text
        // empty.
        std::string copy = input_text;
        append_with_filters(copy, e.text);
        marked_text = copy.size() > input_text.size() ? copy.substr(input_text.size())
                                                      : std::string();
        break;
    }
    case TextInputEvent::TEXT_INPUT:
        if (e.text.empty() || e.text == "\n")
            break;
        append_with_filters(input_text, e.text);
        marked_text.clear();
        break;
    case TextInputEvent::OTHER:
        break;
    }
}

bool tuvo_has_textinput()
{
    return show_text_input;
}

// Every event the platform polls or sends passes the dialog first, while it
// is open the layers draw only its object, and the extension's tick hands its
// result over.
static const bool text_input_reads_events = [] {
    // The initialiser runs for its side effects, connecting the hooks during static initialisation
    // without a call from elsewhere.
    text_input_events = &TuvoImpl::sdl_event;
    layer_draw_hooks.text_input_open = &tuvo_has_textinput;
    text_input_hand_over = &hand_over_text_input;
    return true;
}();
