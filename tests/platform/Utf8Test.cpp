// The UTF-8 check agrees with the JSON writer that will echo the text: what it passes, the
// writer takes, and what it stops at, the writer refuses.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "platform/Utf8.h"

namespace {

bool jsonTakes(const std::string& s) {
    try {
        (void)nlohmann::json(s).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

TEST(Utf8Test, FindsTheFirstByteThatIsNotText) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<size_t> at;
    };
    const Case cases[] = {
        {"empty", "", std::nullopt},
        {"ASCII with a NUL", std::string("a\0b", 3), std::nullopt},
        {"two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", std::nullopt},
        {"a byte never in UTF-8", "ab\xff", 2},
        {"a stray continuation", "a\x80", 1},
        {"overlong two bytes", "\xc0\xaf", 0},
        {"overlong three bytes", "x\xe0\x80\xaf", 1},
        {"a surrogate", "\xed\xa0\x80", 0},
        {"the last code point", "\xf4\x8f\xbf\xbf", std::nullopt},
        {"past the last code point", "\xf4\x90\x80\x80", 0},
        {"cut at the end", "ok\xe2\x82", 2},
        {"cut by ASCII", "\xe2\x82z", 0},
        {"the first bad one of two", "\xc3\xa9\xff\xfe", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::firstNonUtf8Byte(c.text), c.at) << c.name;
        EXPECT_EQ(jsonTakes(c.text), !c.at.has_value()) << c.name;
    }
}

TEST(Utf8Test, AgreesWithTheJsonWriterOnEveryLeadAndFollowingBytes) {
    // Every two-byte text, and those that start a three- or four-byte sequence with a few boundary
    // bytes after them: the ranges that tell overlong forms, surrogates and code points past
    // U+10FFFF apart all lie in the first two bytes.
    int disagreements = 0;
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            for (const std::string& tail : {std::string(), std::string("\x80"), std::string("\xbf\x80"), std::string("\xbf\xbf"),
                                            std::string("\x7f\x80"), std::string("\x80\xc0")}) {
                if (!tail.empty() && a < 0xe0) break;
                const std::string s = std::string{static_cast<char>(a), static_cast<char>(b)} + tail;
                if (engine::firstNonUtf8Byte(s).has_value() == jsonTakes(s) && ++disagreements <= 5)
                    ADD_FAILURE() << "bytes " << a << " " << b << " + " << tail.size() << " more";
            }
        }
    EXPECT_EQ(disagreements, 0);
}

}  // namespace
