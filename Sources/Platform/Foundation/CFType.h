#pragma once

// The loosely typed values the platform hands back (Core Foundation values): null,
// string, Boolean, number, array, dictionary, data, date, URL, or a platform object
// such as an Accessibility element or an AXValue.
//
// Values are immutable and cheap to copy (arrays and dictionaries are shared). Type
// checks work as on the platform: CFGetTypeID(value) == CFStringGetTypeID(). The
// typed accessors convert the way the platform's bridging does: a number converts
// to an integer type only when it is whole and in range, to a Boolean only when it
// is 0 or 1; a Boolean converts to the numbers 0 and 1; anything else is absent.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "Platform/Foundation/FlatDictionary.h"

namespace corvalen {

using CFTypeID = uint64_t;

CFTypeID CFNullGetTypeID();
CFTypeID CFStringGetTypeID();
CFTypeID CFBooleanGetTypeID();
CFTypeID CFNumberGetTypeID();
CFTypeID CFArrayGetTypeID();
CFTypeID CFDictionaryGetTypeID();
CFTypeID CFDataGetTypeID();
CFTypeID CFDateGetTypeID();
CFTypeID CFURLGetTypeID();

// A platform object a value can hold. Each kind of object registers a type id of
// its own once (CFRegisterTypeID) and answers it from typeID().
class CFObject {
public:
    virtual ~CFObject() = default;
    virtual CFTypeID typeID() const = 0;
    // Identity unless the kind says otherwise.
    virtual bool isEqual(const CFObject& other) const { return this == &other; }
    virtual std::string description() const;
};

// A type id no other kind of value uses. Thread-safe.
CFTypeID CFRegisterTypeID();

class CFTypeRef {
public:
    using Array = std::vector<CFTypeRef>;
    // Looked up by any kind of text, so that a key needs no string of its own.
    using Dictionary = FlatDictionary<CFTypeRef>;
    using Data = std::vector<uint8_t>;

    CFTypeRef() = default;
    CFTypeRef(std::nullptr_t) {}
    CFTypeRef(std::string text) : value(std::move(text)) {}
    CFTypeRef(std::string_view text) : value(std::string(text)) {}
    CFTypeRef(const char* text) : value(std::string(text ? text : "")) {}
    CFTypeRef(bool flag) : value(flag) {}
    template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
        CFTypeRef(I number)
        : value(integerOrReal(number)) {}
    CFTypeRef(double number) : value(number) {}
    CFTypeRef(Array array) : value(std::make_shared<const Array>(std::move(array))) {}
    CFTypeRef(Dictionary dictionary) : value(std::make_shared<const Dictionary>(std::move(dictionary))) {}
    CFTypeRef(std::shared_ptr<const CFObject> object) : value(std::move(object)) {
        if (!std::get<ObjectPtr>(value)) value = std::monostate{};
    }

    static CFTypeRef makeData(Data bytes);
    static CFTypeRef makeDate(double secondsSince1970);
    static CFTypeRef makeURL(std::string absoluteString);

    // False for null.
    explicit operator bool() const { return !std::holds_alternative<std::monostate>(value); }
    CFTypeID typeID() const;

    std::optional<std::string> string() const;
    std::optional<bool> boolean() const;
    template <class I>
    requires std::is_integral_v<I> std::optional<I> integer()
    const;
    std::optional<double> number() const;
    // Whether the value is a number held as a floating number (1.0 rather than 1).
    bool isFloatNumber() const { return std::holds_alternative<double>(value); }
    // Null when the value is of another kind; otherwise valid as long as the value.
    const Array* array() const;
    const Dictionary* dictionary() const;
    const Data* data() const;
    std::optional<double> date() const;
    std::optional<std::string> url() const;
    const std::shared_ptr<const CFObject>* object() const;
    template <class T>
    std::shared_ptr<const T> object() const {
        auto held = object();
        return held ? std::dynamic_pointer_cast<const T>(*held) : nullptr;
    }

    // The member of a dictionary; null when absent or when this is no dictionary.
    const CFTypeRef& operator[](std::string_view key) const;

    // Whether the value is made only of the kinds user defaults can store: strings,
    // Booleans, finite numbers, data, dates, and arrays and dictionaries of those.
    bool isPropertyList() const;

    // Text for log lines and test failures.
    std::string description() const;

    // As the platform's CFEqual: numbers by value (1 equals 1.0), containers deeply,
    // objects as their kind decides; a Boolean never equals a number.
    friend bool operator==(const CFTypeRef& a, const CFTypeRef& b);

private:
    struct DateValue {
        double seconds;
    };
    struct URLValue {
        std::string text;
    };
    using ArrayPtr = std::shared_ptr<const Array>;
    using DictionaryPtr = std::shared_ptr<const Dictionary>;
    using DataPtr = std::shared_ptr<const Data>;
    using ObjectPtr = std::shared_ptr<const CFObject>;
    using Storage = std::variant<std::monostate, std::string, bool, int64_t, double, ArrayPtr, DictionaryPtr,
                                 DataPtr, DateValue, URLValue, ObjectPtr>;

    // Unsigned numbers beyond the 64-bit signed range are kept as floating numbers,
    // as the platform's number type does.
    template <class I>
    static Storage integerOrReal(I number) {
        if constexpr (std::is_unsigned_v<I> && sizeof(I) >= sizeof(int64_t)) {
            if (number > static_cast<uint64_t>(INT64_MAX)) return static_cast<double>(number);
        }
        return static_cast<int64_t>(number);
    }

    static bool wholeNumberFits(double number, double lowest, double highest);

    Storage value;
};

// The type id of any value; CFNullGetTypeID() for null.
inline CFTypeID CFGetTypeID(const CFTypeRef& value) { return value.typeID(); }
inline bool CFNumberIsFloatType(const CFTypeRef& value) { return value.isFloatNumber(); }

template <class I>
requires std::is_integral_v<I> std::optional<I> CFTypeRef::integer()
const {
    if (const bool* flag = std::get_if<bool>(&value)) return static_cast<I>(*flag);
    if (const int64_t* whole = std::get_if<int64_t>(&value)) {
        if constexpr (std::is_same_v<I, bool>) {
            if (*whole == 0 || *whole == 1) return *whole == 1;
        } else if constexpr (std::is_signed_v<I>) {
            if (*whole >= std::numeric_limits<I>::min() && *whole <= std::numeric_limits<I>::max())
                return static_cast<I>(*whole);
        } else if (*whole >= 0 && static_cast<uint64_t>(*whole) <= std::numeric_limits<I>::max()) {
            return static_cast<I>(*whole);
        }
        return std::nullopt;
    }
    if (const double* real = std::get_if<double>(&value)) {
        if (wholeNumberFits(*real, static_cast<double>(std::numeric_limits<I>::min()),
                            static_cast<double>(std::numeric_limits<I>::max())))
            return static_cast<I>(*real);
    }
    return std::nullopt;
}

}  // namespace corvalen
