#include "firestore/rfc3339.hpp"

#include <array>
#include <cstdio>

namespace quorel::firestore {

std::string format_rfc3339(Instant instant) {
    using namespace std::chrono;
    const auto day = floor<days>(instant);
    const year_month_day date{day};
    const hh_mm_ss<nanoseconds> time{instant - day};
    const long long nanos = time.subseconds().count();

    std::array<char, 32> fraction{};
    if (nanos % 1'000'000'000 == 0) {
        // whole second: no fraction
    } else if (nanos % 1'000'000 == 0) {
        std::snprintf(fraction.data(), fraction.size(), ".%03lld", nanos / 1'000'000);
    } else if (nanos % 1'000 == 0) {
        std::snprintf(fraction.data(), fraction.size(), ".%06lld", nanos / 1'000);
    } else {
        std::snprintf(fraction.data(), fraction.size(), ".%09lld", nanos);
    }
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02u-%02uT%02d:%02d:%02lld%s+00:00",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()),
                  static_cast<long long>(time.seconds().count()), fraction.data());
    return text.data();
}

}  // namespace quorel::firestore
