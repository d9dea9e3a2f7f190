/*
 * Reads and writes property-list values of one domain through the shared defaults store. Each
 * typed read first finds the value with object(), which looks in the instance's own domain and
 * then in the global one. It then converts the value by its kind: text through the prefix parsers
 * below, floating numbers through truncated(), and other values through CFTypeRef's own accessors.
 * Writes and removals go only to the instance's own domain.
 */
#include "Platform/Foundation/UserDefaults.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DefaultsStore.h"

namespace corvalen {

namespace {

std::string_view withoutLeadingBlanks(std::string_view text) {
    // A text of nothing but blanks leaves an empty view.
    std::size_t start = text.find_first_not_of(" \t\n\r\f\v");
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

// The leading integer of a text, as the platform reads "12abc" as 12; saturates.
int64_t leadingInteger(std::string_view text) {
    text = withoutLeadingBlanks(text);
    // Only one sign is taken, and the digits stop at the first other character, so "  -12abc"
    // gives -12 while "+" or "" gives 0.
    bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    int64_t value = 0;
    for (char digit : text) {
        if (digit < '0' || digit > '9') break;
        int64_t next = 0;
        // On overflow the sign picks the bound; "-9223372036854775808" also overflows the positive
        // sum and so ends at the minimum.
        if (__builtin_mul_overflow(value, 10, &next) || __builtin_add_overflow(next, digit - '0', &value))
            return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    }
    return negative ? -value : value;
}

double leadingDouble(std::string_view text) {
    text = withoutLeadingBlanks(text);
    // std::from_chars takes a minus but not a plus, so a plus is dropped here. It reads the
    // longest number at the start, so "1.5kg" gives 1.5, and no number or one out of range gives
    // 0.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? value : 0;
}

bool leadingBool(std::string_view text) {
    text = withoutLeadingBlanks(text);
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    while (!text.empty() && text.front() == '0') text.remove_prefix(1);
    return !text.empty() && std::string_view("YyTt123456789").find(text.front()) != std::string_view::npos;
}

// A floating number cut toward zero, saturating; not-a-number is 0.
int64_t truncated(double real) {
    if (std::isnan(real)) return 0;
    // The literal rounds to 2^63, the first double past the largest int64, so values from there on
    // saturate and the cast below only sees values it can hold; -2.9 becomes -2.
    if (real >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (real <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(real);
}

}  // namespace

UserDefaults UserDefaults::standard() {
    return UserDefaults(mainBundleIdentifier(), DefaultsStore::installed());
}

std::optional<UserDefaults> UserDefaults::suite(std::string_view name) {
    if (!DefaultsStore::isValidDomain(name)) return std::nullopt;
    return UserDefaults(std::string(name), DefaultsStore::installed());
}

CFTypeRef UserDefaults::object(const std::string& key) const {
    CFTypeRef value = store->value(name, key);
    // The global domain is read only as a fallback, and not a second time when this already is the
    // global domain.
    if (value || name == NSGlobalDomain) return value;
    return store->value(NSGlobalDomain, key);
}

std::optional<std::string> UserDefaults::string(const std::string& key) const {
    CFTypeRef value = object(key);
    if (auto text = value.string()) return text;
    if (CFGetTypeID(value) != CFNumberGetTypeID()) return std::nullopt;
    // fmt prints the shortest text that reads back to the same double, so 2.5 gives "2.5".
    if (value.isFloatNumber()) return fmt::format("{}", *value.number());
    return fmt::format("{}", *value.integer<int64_t>());
}

int64_t UserDefaults::integer(const std::string& key) const {
    CFTypeRef value = object(key);
    if (auto text = value.string()) return leadingInteger(*text);
    if (value.isFloatNumber()) return truncated(*value.number());
    return value.integer<int64_t>().value_or(0);
}

double UserDefaults::doubleForKey(const std::string& key) const {
    CFTypeRef value = object(key);
    if (auto text = value.string()) return leadingDouble(*text);
    if (value.isFloatNumber()) return *value.number();
    if (auto whole = value.integer<int64_t>()) return static_cast<double>(*whole);
    return 0;
}

bool UserDefaults::boolForKey(const std::string& key) const {
    CFTypeRef value = object(key);
    if (auto text = value.string()) return leadingBool(*text);
    if (CFGetTypeID(value) == CFBooleanGetTypeID()) return *value.boolean();
    if (value.isFloatNumber()) return *value.number() != 0;
    // After text, Boolean and floating number, whatever integer<int64_t>() yields decides, and the
    // result is 0 when it yields nothing.
    return value.integer<int64_t>().value_or(0) != 0;
}

std::optional<CFTypeRef::Array> UserDefaults::array(const std::string& key) const {
    CFTypeRef value = object(key);
    // The container is copied out as it is; no other kind converts to it, so a string gives none.
    if (const auto* array = value.array()) return *array;
    return std::nullopt;
}

std::optional<CFTypeRef::Dictionary> UserDefaults::dictionary(const std::string& key) const {
    CFTypeRef value = object(key);
    if (const auto* dictionary = value.dictionary()) return *dictionary;
    return std::nullopt;
}

std::optional<CFTypeRef::Data> UserDefaults::data(const std::string& key) const {
    CFTypeRef value = object(key);
    if (const auto* data = value.data()) return *data;
    return std::nullopt;
}

void UserDefaults::set(const CFTypeRef& value, const std::string& key) const {
    store->setValue(name, key, value);
}

void UserDefaults::removeObject(const std::string& key) const { store->setValue(name, key, CFTypeRef()); }

std::optional<CFTypeRef::Dictionary> UserDefaults::persistentDomain(std::string_view domain) const {
    if (!DefaultsStore::isValidDomain(domain)) return std::nullopt;
    auto values = store->domain(std::string(domain));
    // Reads only the named domain, with no global fallback, and treats an empty domain as absent.
    if (values.empty()) return std::nullopt;
    return values;
}

void UserDefaults::synchronize() const { store->synchronize(); }

}  // namespace corvalen
