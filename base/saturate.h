// The one conversion of doubles from scripts, parameter tables, files and
// timers to integers, colours and ids. A plain cast is undefined for NaN and
// for values outside the target's range; this one truncates toward zero,
// gives the nearest end of the range beyond it, and 0 for NaN.
#ifndef QUILLRUN_SATURATE_H
#define QUILLRUN_SATURATE_H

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

#endif
