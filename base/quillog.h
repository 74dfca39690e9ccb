// The runtime's log: items written to standard output one at a time and
// flushed at once. There is no file, level or time stamp; a message ends with
// an explicit log('\n').
#ifndef QUILLRUN_QUILLOG_H
#define QUILLRUN_QUILLOG_H

#include <string>

struct _quillog
{
    static void log(const std::string &s);
    static void log(const char *s);
    static void log(const unsigned char *s);
    static void log(char c);
    static void log(signed char c);
    static void log(unsigned char c);
    static void log(bool v);
    static void log(short v);
    static void log(unsigned short v);
    static void log(int v);
    static void log(unsigned int v);
    static void log(long v);
    static void log(unsigned long v);
    static void log(long long v);
    static void log(unsigned long long v);
    static void log(float v);
    static void log(double v);
    static void log(long double v);

    // A message (the items up to a line end) is cut past this many bytes,
    // at a whole character, and ends in the mark: a script's error or print
    // can be any length, and the log is written every tick.
    static constexpr size_t MESSAGE_BYTES = 4000;
    static constexpr const char *CUT_MARK = "... (cut)";

    // Tests capture the log through this hook; null writes to stdout.
    typedef void (*Sink)(const char *data, size_t size);
    static void set_sink(Sink sink);
    // Standard output and error, for a process that is about to end; the
    // counts of lines held back by quillog_repeat are written first.
    static void flush();

    // The lines quillog_repeat holds back: of the lines of a kind within
    // REPEAT_INTERVAL seconds of the first, the first REPEAT_BURST are
    // written (what one call refuses in a row reads whole) and the rest only
    // counted; the count is written as a line of its own once the interval
    // is over (before the next line of any repeated kind, or at flush).
    static constexpr double REPEAT_INTERVAL = 1.0;
    static constexpr long REPEAT_BURST = 10;
    // Whether a line of kind is to be written now (else it is counted).
    static bool repeat_due(const char *kind);
    // Writes the held-back counts whose interval is over; every count with all.
    static void write_repeat_counts(bool all);
    // Tests: the clock the intervals are measured by (seconds; null is the
    // steady clock), and forgetting every kind.
    typedef double (*Clock)();
    static void set_repeat_clock(Clock clock);
    static void reset_repeats();
};

// Writes every argument in order, then a line end.
template <typename... T>
inline void quillog_line(const T &...items)
{
    (_quillog::log(items), ...);
    _quillog::log('\n');
}

// A line a script can make repeat (every tick, say, or every pass of a
// loop): at most one line of each kind in an interval, then one line with
// the count of those held back. kind is a fixed text naming the message,
// never one a script chose.
template <typename... T>
inline void quillog_repeat(const char *kind, const T &...items)
{
    if (_quillog::repeat_due(kind))
        quillog_line(items...);
}

#endif
