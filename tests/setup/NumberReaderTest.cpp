// The one way numbers typed by a user are read, and how a refused value is shown.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "setup/LaunchArguments.h"

using namespace game;

// These tests pin down the number readers from the inside out. readWholeNumber and readNumber turn
// text into an optional that is empty on refusal; wholeNumber, number and parseSeed add a range
// and throw a LaunchError naming the option; shownValue and oneLine make the text fit for a
// message.
TEST(NumberReaderTest, WholeNumbersAreDecimalDigitsWithAMinusSignAtMost) {
    struct Case {
        std::string text;
        std::optional<int64_t> value;
    };
    // Empty braces mean refused. Leading zeros do not switch to octal, so "007" is 7. The last
    // case passes its length, as the constructor would otherwise stop at the NUL and test a plain
    // "1".
    const Case cases[] = {
        {"0", 0},        {"42", 42},         {"-1", -1},      {"-0", 0},       {"007", 7},
        {"9223372036854775807", INT64_MAX},  {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", {}},         // beyond 64 bits
        {"", {}},        {"-", {}},          {"+4", {}},      {" 1", {}},      {"1 ", {}},
        {"0x10", {}},    {"1e3", {}},        {"1.0", {}},     {"--1", {}},     {"1_000", {}},
        {std::string("1\0", 2), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(readWholeNumber(c.text), c.value) << shownValue(c.text);
}

TEST(NumberReaderTest, NumbersAreDecimalWithAPointAndAnExponentAllowed) {
    struct Case {
        std::string text;
        std::optional<double> value;
    };
    // Values are compared exactly, not within a tolerance. An exponent too large for a double is
    // refused instead of becoming infinity, while the tiny 1e-300 is still accepted.
    const Case cases[] = {
        {"0.25", 0.25}, {".5", 0.5},     {"5.", 5.0},      {"-2", -2.0},      {"1e-3", 0.001}, {"2E+2", 200.0},
        {"1e-300", 1e-300},
        {"", {}},       {".", {}},       {"-.", {}},       {"e3", {}},        {"1e", {}},      {"1e+", {}},
        {"+4", {}},     {" 1", {}},      {"0x1p-3", {}},   {"inf", {}},       {"nan", {}},     {"-inf", {}},
        {"1e400", {}},  // beyond a double
        {"1.5.2", {}},  {"1,5", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(readNumber(c.text), c.value) << shownValue(c.text);
}

TEST(NumberReaderTest, RefusalsNameTheOptionTheRangeAndTheTextShownCutAndEscaped) {
    // Gives back the message, or "(accepted)" when nothing was thrown, so a value let through by
    // mistake shows up as a readable mismatch.
    const auto refusal = [](auto read) {
        try {
            read();
        } catch (const LaunchError& e) {
            return e.message;
        }
        return std::string("(accepted)");
    };
    // Malformed text and a value out of range, such as 65 below, get the same wording.
    EXPECT_EQ(refusal([] { wholeNumber("+4", "--threads", 0, 64); }),
              "--threads: must be a whole number from 0 to 64 (got \"+4\")");
    EXPECT_EQ(refusal([] { wholeNumber("65", "--threads", 0, 64); }),
              "--threads: must be a whole number from 0 to 64 (got \"65\")");
    EXPECT_EQ(refusal([] { number("0x1p-3", "--dt", 0.001, 0.25); }),
              "--dt: must be a number from 0.001 to 0.25 seconds (got \"0x1p-3\")");
    EXPECT_EQ(refusal([] { number("1e5", "--at", 0, 900); }), "--at: must be a number from 0 to 900 seconds (got \"1e5\")");
    EXPECT_EQ(refusal([] { parseSeed("-1", "--seed"); }),
              "--seed: must be a whole number from 0 to 18446744073709551615 (got \"-1\")");
    // Seeds use the full unsigned range, whose upper half readWholeNumber would refuse.
    EXPECT_EQ(parseSeed("18446744073709551615", "--seed"), UINT64_MAX);

    EXPECT_EQ(shownValue("random\n"), "\"random\\n\"");
    EXPECT_EQ(shownValue("a\"b\\\xff"), "\"a\\\"b\\\\\\xff\"");
    // The limit counts the characters inside the quotes; the dots come after the closing quote.
    EXPECT_EQ(shownValue(std::string(100000, 'x'), 10), "\"xxxxxxxxxx\"...");
    EXPECT_EQ(oneLine("first\nsecond\n"), "first second");
    EXPECT_EQ(oneLine(std::string(1000, 'y'), 20), std::string(20, 'y') + "...");
}
