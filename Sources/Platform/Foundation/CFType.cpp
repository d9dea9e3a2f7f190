/*
 * Holds the platform's loosely typed values as a variant over eleven kinds, with large values
 * (arrays, dictionaries, data) behind shared pointers to const data, so copies share them.
 * Built-in kinds have fixed type ids, and object kinds draw ids from an atomic counter that starts
 * above them. The typed accessors convert only when the value is exact: integer, Boolean and
 * floating forms meet through sameNumber and wholeNumberFits. typeID, isPropertyList, description
 * and equality each visit the variant with one lambda per kind, recursing into arrays and
 * dictionaries.
 */
#include "Platform/Foundation/CFType.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>

#include <fmt/format.h>

namespace corvalen {

namespace {

// Built-in ids run from 1 to 9; registered ids start at 100, so the two ranges never meet.
enum BuiltInType : CFTypeID {
    nullType = 1,
    stringType,
    booleanType,
    numberType,
    arrayType,
    dictionaryType,
    dataType,
    dateType,
    urlType,
    firstRegisteredType = 100
};

// fetch_add hands each caller a distinct id even across threads: the first call answers 100, the
// next 101.
std::atomic<CFTypeID> nextRegisteredType{firstRegisteredType};

// An integer and a floating number are equal when the floating number is exactly that integer.
bool sameNumber(int64_t whole, double real) {
    // The range check comes before the cast, because converting a double outside the int64_t range
    // is undefined. 2^63 is exactly representable, so the half-open range [-2^63, 2^63) is tested
    // exactly: 3.0 matches 3, while 3.5 and 2^63 match nothing.
    return std::isfinite(real) && real == std::trunc(real) && real >= -9223372036854775808.0 &&
           real < 9223372036854775808.0 && static_cast<int64_t>(real) == whole;
}

// Combines lambdas into one visitor for std::visit.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

}  // namespace

CFTypeID CFNullGetTypeID() { return nullType; }
CFTypeID CFStringGetTypeID() { return stringType; }
CFTypeID CFBooleanGetTypeID() { return booleanType; }
CFTypeID CFNumberGetTypeID() { return numberType; }
CFTypeID CFArrayGetTypeID() { return arrayType; }
CFTypeID CFDictionaryGetTypeID() { return dictionaryType; }
CFTypeID CFDataGetTypeID() { return dataType; }
CFTypeID CFDateGetTypeID() { return dateType; }
CFTypeID CFURLGetTypeID() { return urlType; }

CFTypeID CFRegisterTypeID() { return nextRegisteredType.fetch_add(1); }

std::string CFObject::description() const { return fmt::format("<object of type {}>", typeID()); }

CFTypeRef CFTypeRef::makeData(Data bytes) {
    CFTypeRef made;
    // The bytes are moved into shared storage, so copies of the value share them.
    made.value = std::make_shared<const Data>(std::move(bytes));
    return made;
}

CFTypeRef CFTypeRef::makeDate(double secondsSince1970) {
    CFTypeRef made;
    made.value = DateValue{secondsSince1970};
    return made;
}

CFTypeRef CFTypeRef::makeURL(std::string absoluteString) {
    CFTypeRef made;
    made.value = URLValue{std::move(absoluteString)};
    return made;
}

CFTypeID CFTypeRef::typeID() const {
    // An ObjectPtr here is never null, because the constructor turns a null pointer into null
    // (std::monostate).
    return std::visit(Overloaded{
                          [](std::monostate) { return CFNullGetTypeID(); },
                          [](const std::string&) { return CFStringGetTypeID(); },
                          [](bool) { return CFBooleanGetTypeID(); },
                          [](int64_t) { return CFNumberGetTypeID(); },
                          [](double) { return CFNumberGetTypeID(); },
                          [](const ArrayPtr&) { return CFArrayGetTypeID(); },
                          [](const DictionaryPtr&) { return CFDictionaryGetTypeID(); },
                          [](const DataPtr&) { return CFDataGetTypeID(); },
                          [](const DateValue&) { return CFDateGetTypeID(); },
                          [](const URLValue&) { return CFURLGetTypeID(); },
                          [](const ObjectPtr& object) { return object->typeID(); },
                      },
                      value);
}

std::optional<std::string> CFTypeRef::string() const {
    // Only text answers; numbers and other kinds are not turned into text.
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return std::nullopt;
}

std::optional<bool> CFTypeRef::boolean() const {
    if (const bool* flag = std::get_if<bool>(&value)) return *flag;
    // Falls back to integer<bool>, so an integer 1 or a floating 0.0 converts, while 2 or 0.5 is
    // absent.
    return integer<bool>();
}

std::optional<double> CFTypeRef::number() const {
    // A Boolean answers 0.0 or 1.0.
    if (const double* real = std::get_if<double>(&value)) return *real;
    if (const bool* flag = std::get_if<bool>(&value)) return *flag ? 1.0 : 0.0;
    if (const int64_t* whole = std::get_if<int64_t>(&value)) {
        // A large integer may round when converted: 2^53 + 1 becomes 2^53, sameNumber then fails
        // and the number is absent rather than altered.
        double real = static_cast<double>(*whole);
        if (sameNumber(*whole, real)) return real;
    }
    return std::nullopt;
}

// Used for each integer type's own bounds: for int8_t the test is number < 128, so 127.0 fits and
// 128.0 does not; for int64_t, 2^63 - 1 becomes 2^63 as a double and adding 1 leaves it there, so
// 2^63 is still excluded.
bool CFTypeRef::wholeNumberFits(double number, double lowest, double highest) {
    // highest + 1 is exact where highest itself rounds up (2^63 - 1 and 2^64 - 1 do).
    return std::isfinite(number) && number == std::trunc(number) && number >= lowest &&
           number < highest + 1.0;
}

const CFTypeRef::Array* CFTypeRef::array() const {
    // The pointer stays valid while any copy of this value shares the array.
    const auto* held = std::get_if<ArrayPtr>(&value);
    return held ? held->get() : nullptr;
}

const CFTypeRef::Dictionary* CFTypeRef::dictionary() const {
    const auto* held = std::get_if<DictionaryPtr>(&value);
    return held ? held->get() : nullptr;
}

const CFTypeRef::Data* CFTypeRef::data() const {
    const auto* held = std::get_if<DataPtr>(&value);
    return held ? held->get() : nullptr;
}

std::optional<double> CFTypeRef::date() const {
    if (const auto* held = std::get_if<DateValue>(&value)) return held->seconds;
    return std::nullopt;
}

std::optional<std::string> CFTypeRef::url() const {
    if (const auto* held = std::get_if<URLValue>(&value)) return held->text;
    return std::nullopt;
}

const std::shared_ptr<const CFObject>* CFTypeRef::object() const { return std::get_if<ObjectPtr>(&value); }

const CFTypeRef& CFTypeRef::operator[](std::string_view key) const {
    // A static null is answered by reference, so a missing member costs nothing and the reference
    // never dangles. The key is a string_view and is looked up without building a string.
    static const CFTypeRef null;
    const Dictionary* members = dictionary();
    if (!members) return null;
    auto found = members->find(key);
    return found == members->end() ? null : found->second;
}

bool CFTypeRef::isPropertyList() const {
    // Null, URLs, platform objects, non-finite numbers and non-finite dates fail. A container
    // passes only when every element or member passes, checked recursively, so one URL deep inside
    // a dictionary fails the whole value.
    return std::visit(
        Overloaded{
            [](std::monostate) { return false; },
            [](const std::string&) { return true; },
            [](bool) { return true; },
            [](int64_t) { return true; },
            [](double real) { return std::isfinite(real); },
            [](const ArrayPtr& array) {
                return std::all_of(array->begin(), array->end(),
                                   [](const CFTypeRef& element) { return element.isPropertyList(); });
            },
            [](const DictionaryPtr& dictionary) {
                return std::all_of(dictionary->begin(), dictionary->end(),
                                   [](const auto& member) { return member.second.isPropertyList(); });
            },
            [](const DataPtr&) { return true; },
            [](const DateValue& date) { return std::isfinite(date.seconds); },
            [](const URLValue&) { return false; },
            [](const ObjectPtr&) { return false; },
        },
        value);
}

std::string CFTypeRef::description() const {
    return std::visit(Overloaded{
                          [](std::monostate) -> std::string { return "null"; },
                          [](const std::string& text) { return fmt::format("\"{}\"", text); },
                          [](bool flag) -> std::string { return flag ? "true" : "false"; },
                          [](int64_t whole) { return fmt::format("{}", whole); },
                          [](double real) { return fmt::format("{}", real); },
                          [](const ArrayPtr& array) {
                              // The separator is added once text holds more than "[", so [1, "a"]
                              // is written as [1, "a"] with no leading comma.
                              std::string text = "[";
                              for (const CFTypeRef& element : *array)
                                  text += (text.size() > 1 ? ", " : "") + element.description();
                              return text + "]";
                          },
                          [](const DictionaryPtr& dictionary) {
                              std::string text = "{";
                              // Members appear in the dictionary's own iteration order, each key
                              // quoted.
                              for (const auto& [key, member] : *dictionary)
                                  text += fmt::format("{}\"{}\": {}", text.size() > 1 ? ", " : "", key,
                                                      member.description());
                              return text + "}";
                          },
                          [](const DataPtr& data) {
                              std::string text = "<";
                              // Two lower-case hex digits per byte, unseparated: bytes 0x0A and
                              // 0xFF give "<0aff>".
                              for (uint8_t byte : *data)
                                  fmt::format_to(std::back_inserter(text), "{:02x}", byte);
                              return text + ">";
                          },
                          [](const DateValue& date) { return fmt::format("date({})", date.seconds); },
                          [](const URLValue& url) { return fmt::format("url({})", url.text); },
                          [](const ObjectPtr& object) { return object->description(); },
                      },
                      value);
}

bool operator==(const CFTypeRef& a, const CFTypeRef& b) {
    using Value = CFTypeRef;
    // Mixed integer and floating numbers are compared by value before the kind check, so 1 equals
    // 1.0. A Boolean sits at another index and falls to the kind check below, so true never equals
    // 1.
    if (const int64_t* whole = std::get_if<int64_t>(&a.value))
        if (const double* real = std::get_if<double>(&b.value)) return sameNumber(*whole, *real);
    if (const double* real = std::get_if<double>(&a.value))
        if (const int64_t* whole = std::get_if<int64_t>(&b.value)) return sameNumber(*whole, *real);
    // Past this check both values hold the same kind, so the std::get calls on b below cannot
    // fail.
    if (a.value.index() != b.value.index()) return false;
    return std::visit(
        Overloaded{
            [](std::monostate) { return true; },
            [&](const std::string& text) { return text == *b.string(); },
            [&](bool flag) { return flag == std::get<bool>(b.value); },
            [&](int64_t whole) { return whole == std::get<int64_t>(b.value); },
            [&](double real) { return real == std::get<double>(b.value); },
            [&](const Value::ArrayPtr& array) {
                const auto& other = std::get<Value::ArrayPtr>(b.value);
                // The same shared array is equal without an element-by-element comparison.
                return array == other || *array == *other;
            },
            [&](const Value::DictionaryPtr& dictionary) {
                const auto& other = std::get<Value::DictionaryPtr>(b.value);
                return dictionary == other || *dictionary == *other;
            },
            [&](const Value::DataPtr& data) { return *data == *std::get<Value::DataPtr>(b.value); },
            [&](const Value::DateValue& date) {
                return date.seconds == std::get<Value::DateValue>(b.value).seconds;
            },
            [&](const Value::URLValue& url) { return url.text == std::get<Value::URLValue>(b.value).text; },
            [&](const Value::ObjectPtr& object) {
                // a's object decides, which by default means both refer to one object.
                return object->isEqual(*std::get<Value::ObjectPtr>(b.value));
            },
        },
        a.value);
}

}  // namespace corvalen
