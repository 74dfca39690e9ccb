// The one conversion of doubles from scripts, parameter tables, files and
// timers to integers, colours and ids. A plain cast is undefined for NaN and
// for values outside the target's range; this one truncates toward zero,
// gives the nearest end of the range beyond it, and 0 for NaN.
#ifndef QUILLRUN_SATURATE_H
#define QUILLRUN_SATURATE_H

#include <cstdint>
#include <limits>
#include <type_traits>

template <typename T> constexpr T saturate_cast(double v)
{
    static_assert(std::is_integral<T>::value && !std::is_same<T, bool>::value,
                  "an integer target");
    using Limits = std::numeric_limits<T>;
    // 2^digits, the first value above the range, and the lowest value are
    // both exact doubles, whatever the width of T.
    constexpr double above = 2.0 * double(T(1) << (Limits::digits - 1));
    constexpr double lowest = double(Limits::min());
    if (!(v == v))
        return 0;
    if (v >= above)
        return Limits::max();
    if (v <= lowest)
        return Limits::min();
    return T(v);
}

// Truncation toward zero where a value beyond T's range (or NaN) has no
// nearest end to go to: it gives outside instead, so it matches nothing.
template <typename T> constexpr T truncate_or(double v, T outside)
{
    static_assert(std::is_integral<T>::value && std::is_signed<T>::value, "a signed target");
    using Limits = std::numeric_limits<T>;
    constexpr double above = 2.0 * double(T(1) << (Limits::digits - 1));
    constexpr double lowest = double(Limits::min());
    // Values down to lowest - 1 (exclusive) truncate into the range; for
    // 64 bits no double lies between lowest - 1 and lowest.
    const bool below = Limits::digits < 53 ? v <= lowest - 1.0 : v < lowest;
    if (!(v == v) || v >= above || below)
        return outside;
    return T(v);
}

// The low 32 bits of the truncation to a signed 64-bit integer, the way
// packed colours and texture names wrap (-1 is 0xFFFFFFFF, 2^32 + 1 is 1);
// NaN and values beyond 64 bits give 0.
constexpr uint32_t truncate_low32(double v)
{
    return uint32_t(truncate_or<int64_t>(v, 0));
}

#endif
