#include "quillog.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <sstream>

// The stream thread of the audio system logs too. stdio serialises each
// fwrite/fflush pair, so items of two threads can interleave but never tear.
static std::atomic<_quillog::Sink> log_sink{nullptr};

static void write_item(const char *data, size_t size)
{
    _quillog::Sink sink = log_sink.load(std::memory_order_acquire);
    if (sink != nullptr) {
        sink(data, size);
        return;
    }
    std::fwrite(data, 1, size, stdout);
    std::fflush(stdout);
}

template <typename T>
static void write_stream(T v)
{
    // Default stream formatting: six significant digits for floating point,
    // and the classic locale whatever the environment says.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << v;
    const std::string &s = out.str();
    write_item(s.data(), s.size());
}

void _quillog::set_sink(Sink sink)
{
    log_sink.store(sink, std::memory_order_release);
}

void _quillog::flush()
{
    std::fflush(stdout);
    std::fflush(stderr);
}

void _quillog::log(const std::string &s)
{
    write_item(s.data(), s.size());
}

void _quillog::log(const char *s)
{
    if (s == nullptr)
        s = "(null)";
    write_item(s, std::strlen(s));
}

void _quillog::log(const unsigned char *s)
{
    log(reinterpret_cast<const char *>(s));
}

void _quillog::log(char c)
{
    write_item(&c, 1);
}

void _quillog::log(signed char c)
{
    log(static_cast<char>(c));
}

void _quillog::log(unsigned char c)
{
    log(static_cast<char>(c));
}

void _quillog::log(bool v)
{
    log(v ? '1' : '0');
}

void _quillog::log(short v) { write_stream(v); }
void _quillog::log(unsigned short v) { write_stream(v); }
void _quillog::log(int v) { write_stream(v); }
void _quillog::log(unsigned int v) { write_stream(v); }
void _quillog::log(long v) { write_stream(v); }
void _quillog::log(unsigned long v) { write_stream(v); }
void _quillog::log(long long v) { write_stream(v); }
void _quillog::log(unsigned long long v) { write_stream(v); }
void _quillog::log(float v) { write_stream(v); }
void _quillog::log(double v) { write_stream(v); }
void _quillog::log(long double v) { write_stream(v); }
