// The modal text input fed SDL event records directly: opening with its
// filters, typing, the IME composition, Backspace, Return with a minimum,
// Escape, and text that is not UTF-8.
#include "objects/tuvo/tuvo.h"
#include "objects/tuvo/tuvo_textinput.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <SDL.h>

namespace
{

// The dialog keeps its state in globals such as input_text and show_text_input, so every test
// resets them both before and after it runs. The helpers build SDL event records and hand them
// straight to TuvoImpl::sdl_event, so the order of calls in a test is the order in which the
// dialog sees the input.
class TextInput : public ::testing::Test
{
protected:
    void SetUp() override { reset_text_input(); }
    void TearDown() override { reset_text_input(); }

    TuvoImpl &tuvo() { return impl; }

    // Title and default text are queued first because StartTextInput takes them from the queue as
    // it opens. Set afterwards, they would wait for the next opening.
    void open(const std::string &filters, const std::string &default_text = "")
    {
        tuvo().SetTextInputTitle("Title");
        tuvo().SetTextInputDefault(default_text);
        tuvo().StartTextInput(filters);
    }
    // The type and the key state are set from the same flag so that the record agrees with itself.
    // A non-zero repeat marks a press made by holding the key.
    void key(int sym, Uint16 mod = 0, Uint8 repeat = 0, bool down = true)
    {
        SDL_Event e = {};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        TuvoImpl::sdl_event(&e);
    }
    // The event holds its text in a fixed array, so SDL_strlcpy shortens longer strings and always
    // ends them with a zero byte.
    void type(const char *text)
    {
        SDL_Event e = {};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, text, sizeof(e.text.text));
        TuvoImpl::sdl_event(&e);
    }
    // An unfinished composition arrives as SDL_TEXTEDITING and shows up in marked_text, while
    // input_text waits for the SDL_TEXTINPUT that commits it.
    void compose(const char *text)
    {
        SDL_Event e = {};
        e.type = SDL_TEXTEDITING;
        SDL_strlcpy(e.edit.text, text, sizeof(e.edit.text));
        TuvoImpl::sdl_event(&e);
    }
    LogCapture log;
    TuvoImpl impl;
};

TEST_F(TextInput, FiltersAreReadFromTheListAndApplyToTheDefault)
{
    // Each row gives the filter list, the default, and the text after filtering. The numbers are
    // compared even where their flag is false, and they are 0 there.
    struct Case
    {
        const char *filters, *default_text, *opened;
        bool upper, lower, maxlen, minlen;
        int max, min;
    } cases[] = {
        {"upper,maxlen5", "abcdefg", "ABCDE", true, false, true, false, 5, 0},
        {"lower,maxlen8", "ABC", "abc", false, true, true, false, 8, 0},
        {"upperx", "abc", "abc", false, false, false, false, 0, 0},
        // Six bytes are no limit; a blank and trailing letters are read
        // as atoi reads them; no number is the limit 0.
        {"maxlen", "abc", "abc", false, false, false, false, 0, 0},
        {"maxlen 12", "abc", "abc", false, false, true, false, 12, 0},
        {"maxlen12abc", "abc", "abc", false, false, true, false, 12, 0},
        {"maxlenx", "abc", "", false, false, true, false, 0, 0},
        {"minlen3,maxlen-2", "abc", "", false, false, true, true, -2, 3},
        {"maxlen99999999999", "ab", "ab", false, false, true, false, 2147483647, 0},
        // Leading parts of "upper" and "lower", the empty item among them,
        // select nothing.
        {"", "aBc", "aBc", false, false, false, false, 0, 0},
        {"up,,low,", "aBc", "aBc", false, false, false, false, 0, 0},
        {"upper,lower", "aBc", "ABC", true, true, false, false, 0, 0},
        {"", "#{a}%@\\", "??a????", false, false, false, false, 0, 0},
        {"upper", "stra\xC3\x9F" "e", "STRA\xC3\x9F" "E", true, false, false, false, 0, 0},
        // Cut after whole code points: e-acute is two bytes, the euro sign three.
        {"maxlen2", "a\xC3\xA9\xE2\x82\xAC", "a\xC3\xA9", false, false, true, false, 2, 0},
        {"maxlen3", "a\xC3\xA9\xE2\x82\xAC", "a\xC3\xA9\xE2\x82\xAC", false, false, true, false,
         3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filters);
        // An opening while the dialog is still open is dropped, so without this reset every row
        // after the first would be checked against the first row's state.
        reset_text_input();
        open(c.filters, c.default_text);
        EXPECT_TRUE(show_text_input);
        EXPECT_TRUE(tuvo_has_textinput());
        EXPECT_EQ(input_text, c.opened);
        EXPECT_EQ(text_input_filters[FILTER_UPPER], c.upper);
        EXPECT_EQ(text_input_filters[FILTER_LOWER], c.lower);
        EXPECT_EQ(text_input_filters[FILTER_MAXLEN], c.maxlen);
        EXPECT_EQ(text_input_filters[FILTER_MINLEN], c.minlen);
        EXPECT_EQ(maxlen_val, c.max);
        EXPECT_EQ(minlen_val, c.min);
        EXPECT_EQ(text_input_title, "Title");
        EXPECT_EQ(queued_text_input_title, "");
        EXPECT_EQ(queued_text_input_default, "");
    }
}

TEST_F(TextInput, OpeningResetsTheKeyboardAndASecondOpeningIsDropped)
{
    // These values differ from what an opening sets, so the checks below can tell a reset from
    // values that were there already.
    cur_kb = &keyboardupper;
    keyboard_x = 500;
    keyboard_y = 300;
    open("", "first");
    EXPECT_EQ(cur_kb, nullptr);
    EXPECT_EQ(keyboard_x, 1);
    EXPECT_EQ(keyboard_y, 1);

    // The dropped opening still empties the queue. Otherwise "Other" and "second" would turn up in
    // some later dialog that never asked for them.
    tuvo().SetTextInputTitle("Other");
    tuvo().SetTextInputDefault("second");
    tuvo().StartTextInput("upper");
    EXPECT_EQ(input_text, "first");
    EXPECT_EQ(text_input_title, "Title");
    EXPECT_FALSE(text_input_filters[FILTER_UPPER]);
    EXPECT_EQ(queued_text_input_title, "");
    EXPECT_EQ(queued_text_input_default, "");
}

TEST_F(TextInput, TypedTextIsFilteredAndCutAtTheLimit)
{
    // '#' and '{' each become '?', which leaves room for one character. Of "a}" only the 'a' fits,
    // and the 'd' after it finds the field full.
    open("maxlen3");
    type("#{");
    type("a}");
    EXPECT_EQ(input_text, "??a");
    type("d");
    EXPECT_EQ(input_text, "??a");

    reset_text_input();
    // The default becomes "AB", leaving room for two of the four code points. The four-byte
    // character takes one and 'C' the other, so 'D' is cut.
    open("upper,maxlen4", "ab");
    // A four-byte character fits as one code point; the rest is cut.
    type("\xF0\x9F\x98\x80" "cd");
    EXPECT_EQ(input_text, "AB\xF0\x9F\x98\x80" "C");
    // Empty text and a lone newline are ignored.
    reset_text_input();
    open("", "x");
    type("");
    type("\n");
    EXPECT_EQ(input_text, "x");
}

TEST_F(TextInput, TextThatIsNotUtf8NeverReachesTheFilters)
{
    const char *bad[] = {
        "a\xC3",             // cut off
        "\xC0\xAF",          // over-long '/'
        "\xED\xA0\x80",      // surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\x80" "abc",        // stray continuation byte
        "ab\xFF",            // no lead byte at all
    };
    for (const char *text : bad) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        reset_text_input();
        // The default comes out as "OK", so an unchanged field shows that the bad text was refused
        // as a whole, including its valid leading bytes such as the "ab" before \xFF.
        open("upper", "ok");
        // Emptied here so that the message looked for below must come from the bad text of this
        // round.
        log.clear();
        type(text);
        EXPECT_EQ(input_text, "OK");
        compose(text);
        EXPECT_EQ(marked_text, "");
        EXPECT_NE(log.text().find("not valid UTF-8"), std::string::npos);
        // A default is checked the same way.
        reset_text_input();
        open("", text);
        EXPECT_EQ(input_text, "");
    }
}

TEST_F(TextInput, BackspaceRemovesOneWholeCharacter)
{
    // The text is three bytes but two characters. One Backspace has to take both bytes of the
    // e-acute, since half of it would leave invalid UTF-8.
    open("", "a\xC3\xA9");
    key(SDLK_BACKSPACE);
    EXPECT_EQ(input_text, "a");
    // Repeats count like first presses; key-up does nothing.
    key(SDLK_BACKSPACE, 0, 1);
    EXPECT_EQ(input_text, "");
    // Backspace on an empty field leaves it empty.
    key(SDLK_BACKSPACE);
    EXPECT_EQ(input_text, "");

    type("x\xE2\x82\xAC");
    key(SDLK_BACKSPACE, 0, 0, false);
    EXPECT_EQ(input_text, "x\xE2\x82\xAC");
    // During a composition Backspace changes neither the committed text nor the marked text. The
    // input method edits its own text and reports the result in a new editing event.
    compose("yz");
    key(SDLK_BACKSPACE);
    EXPECT_EQ(input_text, "x\xE2\x82\xAC");
    EXPECT_EQ(marked_text, "yz");
}

TEST_F(TextInput, CompositionIsFilteredCutAndEndedByCommittedText)
{
    // Three of five places are taken, so a composition may show two characters. "def" is therefore
    // cut to the same "DE" as "de".
    open("upper,maxlen5", "abc");
    compose("de");
    EXPECT_EQ(marked_text, "DE");
    compose("def");
    EXPECT_EQ(marked_text, "DE");
    // Return and Escape wait for the composition to end.
    key(SDLK_RETURN);
    key(SDLK_ESCAPE);
    EXPECT_TRUE(show_text_input);
    // Only the committed "d" is added, not the marked "DE", and the commit clears the mark.
    type("d");
    EXPECT_EQ(input_text, "ABCD");
    EXPECT_EQ(marked_text, "");

    reset_text_input();
    // The field is full, so there is no place left in which to mark anything.
    open("maxlen3", "abc");
    compose("x");
    EXPECT_EQ(marked_text, "");
}

TEST_F(TextInput, ReturnNeedsTheMinimumAndHandsTheTextOverForOneTick)
{
    // Two code points are below the minimum, so Return leaves the dialog open. The e-acute counts
    // as one although it is two bytes, which makes three.
    open("minlen3", "ab");
    key(SDLK_RETURN);
    EXPECT_TRUE(show_text_input);
    type("\xC3\xA9");
    key(SDLK_RETURN);
    EXPECT_FALSE(show_text_input);
    EXPECT_EQ(queued_text_input_res, 1);
    EXPECT_EQ(queued_text_input, "ab\xC3\xA9");
    // Return only queues the result. Scripts see it after the next hand-over, and the hand-over
    // after that takes it away again.
    EXPECT_FALSE(tuvo().OnTextInput());

    hand_over_text_input();
    EXPECT_TRUE(tuvo().OnTextInput());
    EXPECT_FALSE(tuvo().OnTextInputCancelled());
    EXPECT_EQ(tuvo().GetTextInput(), "ab\xC3\xA9");
    hand_over_text_input();
    EXPECT_FALSE(tuvo().OnTextInput());
    EXPECT_EQ(tuvo().GetTextInput(), "");

    // Three two-byte characters are three code points.
    reset_text_input();
    open("minlen3", "\xC3\xA9\xC3\xA9\xC3\xA9");
    key(SDLK_RETURN);
    EXPECT_FALSE(show_text_input);

    // A negative minimum is no minimum.
    reset_text_input();
    open("minlen-1");
    key(SDLK_RETURN);
    EXPECT_FALSE(show_text_input);
}

TEST_F(TextInput, EscapeCancelsWithTheTypedText)
{
    open("", "abc");
    key(SDLK_ESCAPE);
    EXPECT_FALSE(show_text_input);
    // A cancel goes through the same queue and also lasts for one hand-over, but it sets the
    // cancelled flag instead of the completed one.
    hand_over_text_input();
    EXPECT_TRUE(tuvo().OnTextInputCancelled());
    EXPECT_FALSE(tuvo().OnTextInput());
    EXPECT_EQ(tuvo().GetTextInput(), "abc");
    hand_over_text_input();
    EXPECT_FALSE(tuvo().OnTextInputCancelled());
    EXPECT_EQ(tuvo().GetTextInput(), "");
    // Kept after closing until the next opening.
    EXPECT_EQ(input_text, "abc");
}

TEST_F(TextInput, AClosedDialogIgnoresEverything)
{
    // Nothing was opened, so typed text is not stored and Return queues no result.
    type("abc");
    key(SDLK_RETURN);
    EXPECT_EQ(input_text, "");
    EXPECT_EQ(queued_text_input_res, 0);
    EXPECT_FALSE(tuvo_has_textinput());
}

} // namespace
