#include <gtest/gtest.h>

#include "firestore/rfc3339.hpp"

namespace quorel::firestore {
namespace {

using namespace std::chrono;

Instant at(sys_days day, nanoseconds since_midnight) { return Instant{day} + since_midnight; }

TEST(Rfc3339, FractionHasTheFewestOfZeroThreeSixOrNineDigitsThatHoldTheValue) {
    constexpr auto day = 2025y / March / 7;
    const struct {
        Instant instant;
        const char* text;
    } cases[] = {
        {at(day, 13h + 4min + 5s), "2025-03-07T13:04:05+00:00"},
        {at(day, 13h + 4min + 5s + 120ms), "2025-03-07T13:04:05.120+00:00"},
        {at(day, 13h + 4min + 5s + 1ms), "2025-03-07T13:04:05.001+00:00"},
        {at(day, 13h + 4min + 5s + 123400us), "2025-03-07T13:04:05.123400+00:00"},
        {at(day, 13h + 4min + 5s + 7us), "2025-03-07T13:04:05.000007+00:00"},
        {at(day, 13h + 4min + 5s + 123456789ns), "2025-03-07T13:04:05.123456789+00:00"},
        {at(day, 13h + 4min + 5s + 10ns), "2025-03-07T13:04:05.000000010+00:00"},
        {at(day, 999999999ns), "2025-03-07T00:00:00.999999999+00:00"},
        {at(2024y / February / 29, 23h + 59min + 59s), "2024-02-29T23:59:59+00:00"},
        {Instant{}, "1970-01-01T00:00:00+00:00"},
        {Instant{} - 1ms, "1969-12-31T23:59:59.999+00:00"},
        {at(2026y / December / 31, 1h + 2min + 3s + 40ms), "2026-12-31T01:02:03.040+00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_rfc3339(c.instant), c.text);
    }
}

}  // namespace
}  // namespace quorel::firestore
