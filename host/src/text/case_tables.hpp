#pragma once

// Tables generated from ICU's character data by host/tools/generate_case_tables; do not edit the
// generated source by hand.

#include <cstddef>
#include <cstdint>

namespace quorel::text::tables {

struct LowerMapping {
    char32_t from;
    char32_t to;
};

// Inclusive code point range.
struct Range {
    char32_t first;
    char32_t last;
};

// Arrays, because only the generated source knows their lengths.
// NOLINTBEGIN(modernize-avoid-c-arrays)
// Simple (one-to-one) lower-case mappings, sorted by `from`.
extern const LowerMapping kLowerMappings[];
extern const std::size_t kLowerMappingCount;

// Code points with the Cased property, sorted, non-overlapping.
extern const Range kCased[];
extern const std::size_t kCasedCount;

// Code points with the Case_Ignorable property, sorted, non-overlapping.
extern const Range kCaseIgnorable[];
extern const std::size_t kCaseIgnorableCount;

// Unicode version of the data the tables were generated from.
extern const char kUnicodeVersion[];
// NOLINTEND(modernize-avoid-c-arrays)

}  // namespace quorel::text::tables
