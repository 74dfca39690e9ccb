#include "quillog.h"

#include <atomic>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>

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

// Bytes of the message this thread is writing (up to its line end) and
// whether it was cut: a message holds text a script chose (an error, a
// print, the name of a chunk), so each is cut here, where every item
// passes, whoever wrote it.
static thread_local size_t message_bytes = 0;
static thread_local bool message_cut = false;

static void write_bounded(const char *data, size_t size)
{
    // The line end itself is no part of the text.
    const bool ends = size > 0 && data[size - 1] == '\n';
    const size_t text = ends ? size - 1 : size;
    const size_t room = _quillog::MESSAGE_BYTES - message_bytes;
    if (!message_cut && text <= room) {
        write_item(data, size);
        message_bytes += text;
    } else {
        if (!message_cut) {
            // At a whole character: no UTF-8 sequence is split.
            size_t n = room;
            while (n > 0 && (static_cast<unsigned char>(data[n]) & 0xC0) == 0x80)
                n--;
            write_item(data, n);
            write_item(_quillog::CUT_MARK, std::strlen(_quillog::CUT_MARK));
            message_cut = true;
        }
        if (ends)
            write_item("\n", 1);
    }
    if (ends) {
        message_bytes = 0;
        message_cut = false;
    }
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
    write_bounded(s.data(), s.size());
}

void _quillog::set_sink(Sink sink)
{
    log_sink.store(sink, std::memory_order_release);
}

void _quillog::flush()
{
    write_repeat_counts(true);
    std::fflush(stdout);
    std::fflush(stderr);
}

void _quillog::log(const std::string &s)
{
    write_bounded(s.data(), s.size());
}

void _quillog::log(const char *s)
{
    if (s == nullptr)
        s = "(null)";
    write_bounded(s, std::strlen(s));
}

void _quillog::log(const unsigned char *s)
{
    log(reinterpret_cast<const char *>(s));
}

void _quillog::log(char c)
{
    write_bounded(&c, 1);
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

// ---- repeated lines ---------------------------------------------------------

namespace
{

struct RepeatKind {
    double written_at; // when its interval began
    long written;      // lines written in the interval
    long held;         // lines held back since
};

std::mutex repeat_mutex;
// By kind text; only the game's own fixed texts are kinds, so it stays small.
std::map<std::string, RepeatKind, std::less<>> repeat_kinds;
// The earliest time a held-back count is due, or infinity with none held.
double repeat_next_due = HUGE_VAL;
std::atomic<_quillog::Clock> repeat_clock{nullptr};

double repeat_now()
{
    if (_quillog::Clock clock = repeat_clock.load(std::memory_order_acquire))
        return clock();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void write_count(const std::string &kind, long held)
{
    quillog_line("(", held, held == 1 ? " more line" : " more lines", " of \"", kind,
                 "\" in ", _quillog::REPEAT_INTERVAL, " s not written)");
}

// With repeat_mutex held.
void write_due_counts(double now, bool all)
{
    if (!all && now < repeat_next_due)
        return;
    repeat_next_due = HUGE_VAL;
    for (auto &entry : repeat_kinds) {
        RepeatKind &k = entry.second;
        if (k.held == 0)
            continue;
        if (all || now - k.written_at >= _quillog::REPEAT_INTERVAL) {
            write_count(entry.first, k.held);
            k.held = 0;
        } else {
            repeat_next_due =
                std::min(repeat_next_due, k.written_at + _quillog::REPEAT_INTERVAL);
        }
    }
}

} // namespace

bool _quillog::repeat_due(const char *kind)
{
    std::lock_guard<std::mutex> lock(repeat_mutex);
    const double now = repeat_now();
    write_due_counts(now, false);
    auto it = repeat_kinds.find(std::string_view(kind));
    if (it == repeat_kinds.end()) {
        repeat_kinds.emplace(kind, RepeatKind{now, 1, 0});
        return true;
    }
    RepeatKind &k = it->second;
    if (now - k.written_at >= REPEAT_INTERVAL) {
        // Its count, if any, was written above.
        k.written_at = now;
        k.written = 1;
        return true;
    }
    if (k.held == 0 && k.written < REPEAT_BURST) {
        k.written++;
        return true;
    }
    if (k.held++ == 0)
        repeat_next_due = std::min(repeat_next_due, k.written_at + REPEAT_INTERVAL);
    return false;
}

void _quillog::write_repeat_counts(bool all)
{
    std::lock_guard<std::mutex> lock(repeat_mutex);
    write_due_counts(repeat_now(), all);
}

void _quillog::set_repeat_clock(Clock clock)
{
    repeat_clock.store(clock, std::memory_order_release);
}

void _quillog::reset_repeats()
{
    std::lock_guard<std::mutex> lock(repeat_mutex);
    repeat_kinds.clear();
    repeat_next_due = HUGE_VAL;
}
