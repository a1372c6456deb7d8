// Conversion and lower-casing cases with fixed expectations; runs on every platform so the
// Windows build is held to the same results as the Linux one.

#include <gtest/gtest.h>

#include <string>

#include "text/unicode_text.hpp"

namespace {

using namespace quorel::text;

struct Utf8Case {
    std::string input;
    std::string expected;
};

TEST(SanitizeUtf8, ReplacesEachMaximalIllFormedSubpart) {
    const Utf8Case cases[] = {
        {"plain ascii", "plain ascii"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"a\x80z", "a\uFFFDz"},                            // lone continuation
        {"\xC0\xAF", "\uFFFD\uFFFD"},                      // overlong lead never valid
        {"\xE0\x80\x80", "\uFFFD\uFFFD\uFFFD"},            // overlong 3-byte
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xE2\x82z", "\uFFFDz"},                          // truncated: one replacement
        {"\xF0\x9F\x98", "\uFFFD"},                        // truncated at end
        {"\xFFx\xFE", "\uFFFDx\uFFFD"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(sanitize_utf8(c.input), c.expected) << c.input;
}

TEST(Utf16ToUtf8, PairsSurrogatesAndReplacesUnpairedOnes) {
    const struct {
        std::u16string input;
        std::string expected;
    } cases[] = {
        {u"C:\\Windows\\a.exe", "C:\\Windows\\a.exe"},
        {u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC"},
        {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {u"a\xD800z", "a\uFFFDz"},          // lone high surrogate
        {u"a\xDC00z", "a\uFFFDz"},          // lone low surrogate
        {u"\xDE00\xD83D", "\uFFFD\uFFFD"},  // reversed pair
        {u"\xD83D", "\uFFFD"},              // high at end
        {u"\xD83D\xD83D\xDE00", "\uFFFD\xF0\x9F\x98\x80"},
        {u"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(utf16_to_utf8(c.input), c.expected);
}

TEST(ToLowerFull, LowersByFullUnicodeRules) {
    const Utf8Case cases[] = {
        {R"(C:\PROGRAM FILES\App\APP.EXE)", R"(c:\program files\app\app.exe)"},
        {"/usr/bin/\xC3\x89T\xC3\x89", "/usr/bin/\xC3\xA9t\xC3\xA9"},  // ÉTÉ
        {"\xC4\xB0", "i\xCC\x87"},                                     // U+0130 -> i + U+0307
        {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},  // final sigma
        {"\xCE\x9F\xCE\xA3\xCE\x9F", "\xCE\xBF\xCF\x83\xCE\xBF"},                  // medial sigma
        {"\xCE\xA3", "\xCF\x83"},                                                  // lone sigma
        {"\xCE\x9F\xCE\xA3.EXE", "\xCE\xBF\xCF\x83.exe"},  // '.' is skipped: not final
        {"\xE1\xBA\x9E", "\xC3\x9F"},                      // capital sharp s
        {"\xE2\x84\xAA", "k"},                             // Kelvin sign
        {"\xE2\x84\xA6", "\xCF\x89"},                      // Ohm sign
        {"\xC7\x85", "\xC7\x86"},                          // titlecase Dž
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},          // Deseret capital
        {"\xE2\x85\xA0", "\xE2\x85\xB0"},                  // Roman numeral one
        {"ABC\x80", "abc\uFFFD"},                          // bad byte
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(to_lower_full(c.input), c.expected) << c.input;
}

TEST(LowerAscii, LowersOnlyAsciiLettersAndKeepsOtherBytes) {
    const Utf8Case cases[] = {
        {"APP://Quorel/INDEX.HTML", "app://quorel/index.html"},
        {"\xC3\x89T\xC3\x89", "\xC3\x89t\xC3\x89"},  // non-ASCII bytes stay as they are
        {"@[`{", "@[`{"},                            // neighbours of A-Z and a-z
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(lower_ascii(c.input), c.expected) << c.input;
}

}  // namespace
