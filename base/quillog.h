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

    // Tests capture the log through this hook; null writes to stdout.
    typedef void (*Sink)(const char *data, size_t size);
    static void set_sink(Sink sink);
    // Standard output and error, for a process that is about to end.
    static void flush();
};

// Writes every argument in order, then a line end.
template <typename... T>
inline void quillog_line(const T &...items)
{
    (_quillog::log(items), ...);
    _quillog::log('\n');
}

#endif
