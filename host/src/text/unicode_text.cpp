#include "text/unicode_text.hpp"

#include <algorithm>
#include <span>
#include <vector>

#include "text/case_tables.hpp"

namespace quorel::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes one code point at `pos`, advancing `pos`. An ill-formed sequence yields U+FFFD and
// consumes its maximal subpart (at least one byte), so a valid byte after it is never swallowed.
char32_t decode_utf8(std::string_view s, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    char32_t cp = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) low = 0xA0;   // no overlong forms
        if (b0 == 0xED) high = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) low = 0x90;   // no overlong forms
        if (b0 == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        ++pos;
        return kReplacement;
    }
    std::size_t i = pos + 1;
    for (std::size_t k = 1; k < length; ++k, ++i) {
        const unsigned char lo = k == 1 ? low : 0x80;
        const unsigned char hi = k == 1 ? high : 0xBF;
        if (i >= s.size() || byte(i) < lo || byte(i) > hi) {
            pos = i;
            return kReplacement;
        }
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    pos = i;
    return cp;
}

std::vector<char32_t> decode_all(std::string_view s) {
    std::vector<char32_t> cps;
    cps.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();) cps.push_back(decode_utf8(s, pos));
    return cps;
}

bool in_ranges(std::span<const tables::Range> ranges, char32_t cp) {
    auto it = std::upper_bound(ranges.begin(), ranges.end(), cp,
                               [](char32_t c, const tables::Range& r) { return c < r.first; });
    return it != ranges.begin() && cp <= std::prev(it)->last;
}

char32_t simple_lower(char32_t cp) {
    const std::span<const tables::LowerMapping> map(tables::kLowerMappings,
                                                    tables::kLowerMappingCount);
    auto it =
        std::lower_bound(map.begin(), map.end(), cp,
                         [](const tables::LowerMapping& m, char32_t c) { return m.from < c; });
    return it != map.end() && it->from == cp ? it->to : cp;
}

enum class CaseClass { kIgnorable, kCased, kOther };

// Case-ignorable wins over cased, as in the Final_Sigma definition's scan.
CaseClass case_class(char32_t cp) {
    if (in_ranges({tables::kCaseIgnorable, tables::kCaseIgnorableCount}, cp)) {
        return CaseClass::kIgnorable;
    }
    if (in_ranges({tables::kCased, tables::kCasedCount}, cp)) return CaseClass::kCased;
    return CaseClass::kOther;
}

// True when, scanning from `index` in `step` direction past case-ignorable code points, the first
// other code point is cased.
bool cased_letter_beside(const std::vector<char32_t>& cps, std::size_t index, int step) {
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(index) + step;
         i >= 0 && i < static_cast<std::ptrdiff_t>(cps.size()); i += step) {
        switch (case_class(cps[static_cast<std::size_t>(i)])) {
            case CaseClass::kIgnorable:
                continue;
            case CaseClass::kCased:
                return true;
            case CaseClass::kOther:
                return false;
        }
    }
    return false;
}

}  // namespace

std::string sanitize_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) append_utf8(out, decode_utf8(bytes, pos));
    return out;
}

std::string utf16_to_utf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            append_utf8(out, kReplacement);
        } else {
            append_utf8(out, u);
        }
    }
    return out;
}

std::string to_lower_full(std::string_view utf8) {
    constexpr char32_t kCapitalIWithDot = 0x0130;
    constexpr char32_t kCapitalSigma = 0x03A3;
    constexpr char32_t kFinalSigma = 0x03C2;
    const std::vector<char32_t> cps = decode_all(utf8);
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < cps.size(); ++i) {
        const char32_t cp = cps[i];
        if (cp == kCapitalIWithDot) {
            append_utf8(out, U'i');
            append_utf8(out, 0x0307);  // combining dot above keeps the dot
        } else if (cp == kCapitalSigma && cased_letter_beside(cps, i, -1) &&
                   !cased_letter_beside(cps, i, +1)) {
            append_utf8(out, kFinalSigma);
        } else {
            append_utf8(out, simple_lower(cp));
        }
    }
    return out;
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace quorel::text
