// Seeded random texts and values through the settings store's reader and writer: JSON
// of every shape (odd numbers, escapes, tags, repeated keys, nulls), random bytes and
// damaged JSON, nesting around the deepest readable level and far beyond it, and random
// values as the application stores them. Nothing may crash, the reader accepts exactly
// the JSON objects, and what is written reads back as what was read.
//
//     CORVALEN_FUZZ_ITERATIONS=200000 build/test/Tests/PlatformTests
//     --gtest_filter='DefaultsStoredFormFuzz.*' CORVALEN_FUZZ_SEED=<seed> CORVALEN_FUZZ_ITERATIONS=1
//     build/test/Tests/PlatformTests --gtest_filter=...

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Platform/Foundation/DefaultsStoredForm.h"

using namespace corvalen;

namespace {

// An unset or empty variable gives the fallback. strtoull turns text without digits into 0.
uint64_t environmentNumber(const char* name, uint64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

// Wraps one mt19937_64, so a seed replays the same draws as long as the calls happen in the same
// order.
class Random {
public:
    explicit Random(uint64_t seed) : engine(seed) {}

    // Draws evenly from 0 through bound − 1. Callers keep bound above zero.
    std::size_t below(std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(engine);
    }
    bool chance(double probability) { return std::bernoulli_distribution(probability)(engine); }
    uint64_t bits() { return engine(); }
    template <class T>
    T pick(std::initializer_list<T> choices) {
        return choices.begin()[below(choices.size())];
    }

private:
    std::mt19937_64 engine;
};

// Valid UTF-8 with the characters JSON escapes, the store's tag marker and characters of
// every length.
std::string randomText(Random& random) {
    std::string text;
    // The length is usually below 8, and one time in ten below 200.
    for (std::size_t count = random.below(random.chance(0.1) ? 200 : 8); count > 0; --count) {
        switch (random.below(6)) {
            // Control characters 0x00 to 0x1F, which JSON has to escape.
            case 0: text += static_cast<char>(random.below(0x20)); break;
            case 1:
                // Includes the store's tag keys, so plain text can look like a tag.
                text += random.pick<const char*>({"\"", "\\", "/", "$", "$data", "$dict", "$date"});
                break;
            case 2: text += "é"; break;
            case 3: text += "\u2028"; break;
            case 4: text += "\U0001F600"; break;
            default: text += static_cast<char>('a' + random.below(26));
        }
    }
    return text;
}

double randomDouble(Random& random) {
    switch (random.below(5)) {
        // Edge values: both signed zeros, the smallest subnormal and the largest finite double.
        case 0: return random.pick({0.0, -0.0, 0.5, 1e300, -1e-300, 5e-324, 2.0, 1.7976931348623157e308});
        case 1: return static_cast<double>(random.bits());
        // A signed 64-bit integer divided by 1000 gives values with fractions.
        case 2: return static_cast<double>(static_cast<int64_t>(random.bits())) / 1000;
        default: {
            double number = 0;
            // Random bit patterns are reinterpreted as doubles and redrawn until one is finite, so
            // NaN and infinity never appear.
            for (uint64_t bits = random.bits(); !std::isfinite(number = std::bit_cast<double>(bits));)
                bits = random.bits();
            return number;
        }
    }
}

// A value as the application stores it; now and then a chain of arrays and dictionaries
// around the deepest level the reader takes.
CFTypeRef randomValue(Random& random, int room) {
    // With a chance of 0.2% at a level with room left, builds a chain of 505 to 516 single-member
    // arrays or dictionaries around a scalar.
    if (room > 0 && random.chance(0.002)) {
        CFTypeRef chain = randomValue(random, 0);
        for (std::size_t level = 505 + random.below(12); level > 0; --level)
            chain = random.chance(0.5) ? CFTypeRef(CFTypeRef::Array{chain})
                                       : CFTypeRef(CFTypeRef::Dictionary{{randomText(random), chain}});
        return chain;
    }
    // With no room left, only the scalar cases 0 to 6 can be drawn, so `room` bounds the depth of
    // the recursion.
    switch (random.below(room > 0 ? 9 : 7)) {
        case 0: return randomText(random);
        case 1: return random.chance(0.5);
        // A right shift by 0 to 63 bits spreads the magnitudes across every size.
        case 2: return static_cast<int64_t>(random.bits() >> random.below(64));
        // An unsigned value may exceed the signed range, which the stored form must handle.
        case 3: return random.bits();
        case 4: return randomDouble(random);
        case 5: {
            CFTypeRef::Data bytes(random.below(20));
            for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random.bits());
            return CFTypeRef::makeData(std::move(bytes));
        }
        case 6: return CFTypeRef::makeDate(randomDouble(random));
        case 7: {
            CFTypeRef::Array array;
            for (std::size_t count = random.below(5); count > 0; --count)
                array.push_back(randomValue(random, room - 1));
            return array;
        }
        default: {
            CFTypeRef::Dictionary dictionary;
            for (std::size_t count = random.below(4); count > 0; --count)
                dictionary[randomText(random)] = randomValue(random, room - 1);
            return dictionary;
        }
    }
}

std::string randomSpace(Random& random) {
    // Most of the time there is no whitespace at all.
    return random.chance(0.8) ? "" : random.pick<std::string>({" ", "\n\t", "\r\n  "});
}

std::string randomNumberText(Random& random) {
    // Mixes valid numbers with out-of-range ones and forms JSON rejects ("01", "1.", ".5", "+1",
    // "NaN"), so some texts are invalid.
    return random.pick<std::string>({"0", "-0", "1", "255", "256", "-1", "1.0", "1e5", "1E-3", "-0.0",
                                     "18446744073709551615", "18446744073709551616", "-9223372036854775808",
                                     "1e400", "01", "1.", ".5", "+1", "NaN"});
}

std::string randomJSON(Random& random, int room);

std::string randomMembers(Random& random, int room) {
    std::string text = "{";
    for (std::size_t count = random.below(5); count > 0; --count) {
        // A key is sometimes a tag name, so plain objects with tag-like keys turn up.
        std::string key = random.chance(0.3) ? random.pick<std::string>({"$data", "$date", "$dict", "a", "$"})
                                             : randomText(random);
        // dump() quotes and escapes the key. Commas go between members and never after the last
        // one.
        text += randomSpace(random) + nlohmann::json(key).dump() + ":" + randomJSON(random, room - 1) +
                (count > 1 ? "," : "");
    }
    return text + randomSpace(random) + "}";
}

// JSON text with the odd corners of the format and of the store's tags; rarely invalid.
std::string randomJSON(Random& random, int room) {
    switch (random.below(room > 0 ? 10 : 7)) {
        case 0: return "null";
        case 1: return random.chance(0.5) ? "true" : "false";
        case 2: return randomNumberText(random);
        case 3: return nlohmann::json(randomText(random)).dump(-1, ' ', random.chance(0.5));
        case 4:
            // A surrogate pair, a lone high surrogate, an escaped NUL and an escaped slash.
            return random.pick<std::string>({R"("\ud83d\ude00")", R"("\ud800")", R"("\u0000")", R"("\/")"});
        case 5:
            // Tagged forms whose payload may be a number of any shape, or a string where a date
            // number belongs.
            return fmt::format(R"({{"$data":[{},{}]}})", randomNumberText(random), randomNumberText(random));
        case 6:
            return fmt::format(R"({{"$date":{}}})", random.chance(0.8) ? randomNumberText(random) : "\"x\"");
        case 7: return R"({"$dict":)" + randomMembers(random, room) + "}";
        case 8: {
            std::string text = "[";
            for (std::size_t count = random.below(5); count > 0; --count)
                text += randomSpace(random) + randomJSON(random, room - 1) + (count > 1 ? "," : "");
            return text + "]";
        }
        default: return randomMembers(random, room);
    }
}

// Arrays and objects nested around the deepest readable level or far beyond it, closed
// or cut off.
std::string randomNesting(Random& random) {
    // The depth lands one below, at or one above the deepest readable level, or far beyond it.
    const std::size_t levels = random.pick<std::size_t>(
        {DefaultsStoredForm::deepestReadable - 1, DefaultsStoredForm::deepestReadable,
         DefaultsStoredForm::deepestReadable + 1, 3'000, 100'000});
    // The outer object is level 1, so the loop opens levels 2 through `levels`.
    std::string text = R"({"kept": 1, "deep": )", closing;
    for (std::size_t level = 2; level <= levels; ++level) {
        const bool array = random.chance(0.5);
        text += array ? "[" : R"({"a":)";
        closing += array ? "]" : "}";
    }
    text += "0";
    // The closers are recorded outermost first, so they are reversed to close the innermost first.
    // One time in ten the text is left cut off.
    if (random.chance(0.9)) text += std::string(closing.rbegin(), closing.rend()) + R"(, "after": 2})";
    return text;
}

// Returns either up to 63 purely random bytes (for empty input, or 30% of the time) or one to four
// damaging edits: replacing a byte, deleting up to 8 bytes, or inserting a structural character or
// a UTF-8 lead byte.
std::string randomBytes(Random& random, std::string text) {
    if (text.empty() || random.chance(0.3)) {
        text.resize(random.below(64));
        for (char& byte : text) byte = static_cast<char>(random.bits());
        return text;
    }
    for (std::size_t count = 1 + random.below(4); count > 0; --count) {
        const std::size_t at = random.below(text.size());
        switch (random.below(3)) {
            case 0: text[at] = static_cast<char>(random.bits()); break;
            case 1: text.erase(at, 1 + random.below(8)); break;
            default: text.insert(at, 1, random.pick({'{', '[', '"', '\\', ',', '\xC3'}));
        }
        // Stops once the edits have emptied the text, since below(0) must not be called.
        if (text.empty()) break;
    }
    return text;
}

// Reads `text`, and writes and reads back what was read.
void checkText(const std::string& text) {
    const auto decoded = DefaultsStoredForm::decode(text);
    // Skips a UTF-8 byte order mark and whitespace to find the first character. The reader must
    // accept exactly the texts nlohmann accepts whose top value is an object.
    const std::size_t start = text.find_first_not_of(" \t\r\n", text.starts_with("\xEF\xBB\xBF") ? 3 : 0);
    const bool isObject = nlohmann::json::accept(text) && start != std::string::npos && text[start] == '{';
    ASSERT_EQ(decoded.has_value(), isObject) << text.substr(0, 200);
    if (!decoded) return;
    // Round trip: writing what was read must succeed, and reading it back must give the same
    // values with nothing too deep. A second write must produce the same bytes.
    const auto written = DefaultsStoredForm::encode(decoded->values);
    ASSERT_TRUE(written) << text.substr(0, 200);
    const auto reread = DefaultsStoredForm::decode(*written);
    ASSERT_TRUE(reread) << *written;
    EXPECT_TRUE(reread->tooDeep.empty());
    ASSERT_EQ(reread->values, decoded->values) << text.substr(0, 200);
    EXPECT_EQ(DefaultsStoredForm::encode(reread->values), written) << "a second write is the same";
}

// Writes values as the application sets them: what the reader would refuse is not written.
void checkValues(const CFTypeRef::Dictionary& domain) {
    const auto written = DefaultsStoredForm::encode(domain);
    // A value deeper than the reader accepts must make the write fail, rather than produce text
    // that cannot be read back.
    const bool tooDeep = std::any_of(domain.begin(), domain.end(), [](const auto& member) {
        return DefaultsStoredForm::isTooDeep(member.second);
    });
    ASSERT_EQ(written.has_value(), !tooDeep);
    if (!written) return;
    const auto reread = DefaultsStoredForm::decode(*written);
    ASSERT_TRUE(reread);
    EXPECT_TRUE(reread->tooDeep.empty());
    ASSERT_EQ(reread->values, domain) << written->substr(0, 200);
}

}  // namespace

TEST(DefaultsStoredFormFuzz, WhatIsWrittenReadsBackAsWhatWasRead) {
    // Seeds run from CORVALEN_FUZZ_SEED (default 1) for CORVALEN_FUZZ_ITERATIONS seeds (default
    // 2000). seed % 5 picks the case, so any one seed can be rerun on its own.
    const uint64_t first = environmentNumber("CORVALEN_FUZZ_SEED", 1);
    const uint64_t iterations = environmentNumber("CORVALEN_FUZZ_ITERATIONS", 2'000);
    for (uint64_t seed = first; seed < first + iterations; ++seed) {
        // Puts the seed in every failure message, in the form needed to rerun it.
        SCOPED_TRACE(fmt::format("CORVALEN_FUZZ_SEED={}", seed));
        Random random(seed);
        switch (seed % 5) {
            case 0: checkText(randomMembers(random, 5)); break;
            case 1: checkText(randomBytes(random, randomMembers(random, 4))); break;
            case 2: checkText(random.chance(0.05) ? randomNesting(random) : randomJSON(random, 4)); break;
            case 3: checkText(randomBytes(random, random.chance(0.05) ? randomNesting(random) : "")); break;
            default: {
                CFTypeRef::Dictionary domain;
                for (std::size_t count = random.below(6); count > 0; --count)
                    domain[randomText(random)] = randomValue(random, 4);
                checkValues(domain);
            }
        }
        // Stops at the first fatal failure, so a broken reader does not repeat its failure for
        // thousands of seeds.
        if (testing::Test::HasFatalFailure()) return;
    }
}
