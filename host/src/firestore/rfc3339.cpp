#include "firestore/rfc3339.hpp"

#include <cstdio>

namespace quorel::firestore {

std::string format_rfc3339(Instant instant) {
    using namespace std::chrono;
    const auto day = floor<days>(instant);
    const year_month_day date{day};
    const hh_mm_ss<nanoseconds> time{instant - day};
    const long long nanos = time.subseconds().count();

    char fraction[32] = "";
    if (nanos % 1'000'000'000 == 0) {
        // whole second: no fraction
    } else if (nanos % 1'000'000 == 0) {
        std::snprintf(fraction, sizeof fraction, ".%03lld", nanos / 1'000'000);
    } else if (nanos % 1'000 == 0) {
        std::snprintf(fraction, sizeof fraction, ".%06lld", nanos / 1'000);
    } else {
        std::snprintf(fraction, sizeof fraction, ".%09lld", nanos);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02lld%s+00:00",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()),
                  static_cast<long long>(time.seconds().count()), fraction);
    return text;
}

}  // namespace quorel::firestore
