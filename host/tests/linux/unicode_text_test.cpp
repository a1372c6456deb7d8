// Checks the generated lower-casing against ICU for every code point and for the context rules.
// Linux only: ICU is a test dependency here, never a runtime one.

#include "text/unicode_text.hpp"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <string>

#include "text/case_tables.hpp"

namespace {

using quorel::text::to_lower_full;

std::string icu_lower(const std::u32string& cps) {
    std::u16string in;
    for (char32_t c : cps) {
        UChar buf[2];
        int32_t n = 0;
        U16_APPEND_UNSAFE(buf, n, static_cast<UChar32>(c));
        in.append(reinterpret_cast<const char16_t*>(buf), static_cast<size_t>(n));
    }
    UChar out[64];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t len = u_strToLower(out, 64, reinterpret_cast<const UChar*>(in.data()),
                                     static_cast<int32_t>(in.size()), "", &status);
    EXPECT_TRUE(U_SUCCESS(status));
    char utf8[256];
    int32_t utf8_len = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(utf8, sizeof utf8, &utf8_len, out, len, &status);
    EXPECT_TRUE(U_SUCCESS(status));
    return {utf8, static_cast<size_t>(utf8_len)};
}

std::string utf8_of(const std::u32string& cps) {
    std::u16string units;
    for (char32_t c : cps) {
        if (c >= 0x10000) {
            units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c));
        }
    }
    return quorel::text::utf16_to_utf8(units);
}

bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

TEST(UnicodeLowerVsIcu, TablesComeFromTheSameUnicodeVersionAsIcu) {
    UVersionInfo version;
    u_getUnicodeVersion(version);
    char text[U_MAX_VERSION_STRING_LENGTH];
    u_versionToString(version, text);
    EXPECT_STREQ(quorel::text::tables::kUnicodeVersion, text);
}

TEST(UnicodeLowerVsIcu, EveryCodePointAlone) {
    int mismatches = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (is_surrogate(c)) continue;
        const std::u32string s(1, c);
        const std::string expected = icu_lower(s);
        if (to_lower_full(utf8_of(s)) != expected && ++mismatches <= 10) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Each code point placed before and after a capital sigma exercises the Cased and
// Case_Ignorable tables the final-sigma rule reads.
TEST(UnicodeLowerVsIcu, EveryCodePointAsSigmaContext) {
    const std::u32string patterns[] = {U"A\u03A3#", U"#\u03A3A", U"A\u03A3#B", U"A#\u03A3"};
    int mismatches = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (is_surrogate(c)) continue;
        for (std::u32string s : patterns) {
            s[s.find(U'#')] = c;
            if (to_lower_full(utf8_of(s)) != icu_lower(s) && ++mismatches <= 10) {
                ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << " in pattern "
                              << utf8_of(s);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(UnicodeLowerVsIcu, ContextCases) {
    const std::u32string cases[] = {
        U"\u0130",                      // dotted capital I alone
        U"\u0130STANBUL",               //
        U"C:\\\u0130\u03A3\u03A3",      // path ending in sigmas
        U"\u03A3",                      // lone sigma: not final
        U"\u039F\u0394\u039F\u03A3",    // word-final sigma
        U"\u039F\u0394\u039F\u03A3 X",  // final before space
        U"\u039F\u03A3\u039F",          // medial sigma
        U"\u039F\u03A3'",               // apostrophe is case-ignorable
        U"\u039F'\u03A3",               // ignorable between letter and sigma
        U"\u039F\u03A3'\u039F",         // ignorable then letter: not final
        U"\u039F\u03A3\u0301",          // combining mark after sigma
        U"1\u03A3",                     // digit before: not final
        U"\u03A3\u03A3",                // first medial? ICU decides
        U"\U00010400\u03A3",            // supplementary cased letter before
        U"\u1F88\u03A3.exe",            // titlecase letter before, then dot
        U"\u03A3.\u03A3",               // full stop is case-ignorable (MidNumLet)
    };
    for (const auto& s : cases) EXPECT_EQ(to_lower_full(utf8_of(s)), icu_lower(s)) << utf8_of(s);
}

}  // namespace
