#pragma once

// Format strings of log lines, in the platform's printf style:
//
//   %{public}s      text, shown as is
//   %s              text, shown as "<private>": the platform hides text not marked public
//   %d %i %u        integers, converted as printf converts an int or unsigned int
//   %ld %lu %lld    64-bit integers
//   %{bool}d        "true" or "false"
//   %f %.2f %.*f    floating numbers (for %.*f an int precision comes first)
//   %%              a percent sign
//
// {private} hides any value; annotations combine with commas (%{public,bool}d).
// A format that does not fit its arguments, or is not a literal, fails to compile.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace corvalen {

struct LogSpecifier {
    std::size_t length = 0;  // characters from '%' through the conversion
    char conversion = 0;     // 's', 'd', 'u', 'f' or '%'; 0 when the specifier is not supported
    bool isPublic = false;
    bool isPrivate = false;
    bool isBool = false;
    int longs = 0;
    int precision = -1;  // -1: none given
    bool precisionArgument = false;
};

namespace logformat {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr bool applyAnnotation(LogSpecifier& specifier, std::string_view annotation) {
    while (!annotation.empty() && annotation.front() == ' ') annotation.remove_prefix(1);
    while (!annotation.empty() && annotation.back() == ' ') annotation.remove_suffix(1);
    if (annotation == "public") return specifier.isPublic = true;
    if (annotation == "private") return specifier.isPrivate = true;
    if (annotation == "bool") return specifier.isBool = true;
    return false;
}

constexpr bool parseAnnotations(LogSpecifier& specifier, std::string_view list) {
    while (true) {
        std::size_t comma = list.find(',');
        if (!applyAnnotation(specifier, list.substr(0, comma))) return false;
        if (comma == std::string_view::npos) return true;
        list.remove_prefix(comma + 1);
    }
}

constexpr char conversionOf(char c) {
    switch (c) {
        case 'd':
        case 'i': return 'd';
        case 'u': return 'u';
        case 's': return 's';
        case 'f': return 'f';
        default: return 0;
    }
}

}  // namespace logformat

// The specifier at the start of `text` (which begins with '%').
constexpr LogSpecifier parseLogSpecifier(std::string_view text) {
    LogSpecifier specifier;
    std::size_t i = 1;
    auto at = [&](std::size_t index) { return index < text.size() ? text[index] : '\0'; };
    if (at(i) == '%') return {.length = 2, .conversion = '%'};
    if (at(i) == '{') {
        std::size_t close = text.find('}', i);
        if (close == std::string_view::npos ||
            !logformat::parseAnnotations(specifier, text.substr(i + 1, close - i - 1)))
            return {};
        i = close + 1;
    }
    if (at(i) == '.') {
        ++i;
        if (at(i) == '*') {
            specifier.precisionArgument = true;
            ++i;
        } else {
            specifier.precision = 0;
            for (; logformat::isDigit(at(i)) && specifier.precision < 100; ++i)
                specifier.precision = specifier.precision * 10 + (at(i) - '0');
            if (logformat::isDigit(at(i))) return {};
        }
    }
    for (; at(i) == 'l' && specifier.longs < 2; ++i) ++specifier.longs;
    specifier.conversion = logformat::conversionOf(at(i));
    specifier.length = i + 1;
    bool hasPrecision = specifier.precision >= 0 || specifier.precisionArgument;
    bool fits = specifier.conversion != 0 &&
                (!specifier.isBool || specifier.conversion == 'd' || specifier.conversion == 'u');
    fits = fits && (!hasPrecision || specifier.conversion == 'f');
    fits = fits && (specifier.longs == 0 || specifier.conversion != 's');
    return fits ? specifier : LogSpecifier{};
}

enum class LogArgumentKind { text, integer, boolean, floating, unsupported };

template <class T>
constexpr LogArgumentKind logArgumentKind() {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>)
        return LogArgumentKind::boolean;
    else if constexpr (std::is_integral_v<U>)
        return LogArgumentKind::integer;
    else if constexpr (std::is_floating_point_v<U>)
        return LogArgumentKind::floating;
    else if constexpr (std::is_convertible_v<const U&, std::string_view>)
        return LogArgumentKind::text;
    else
        return LogArgumentKind::unsupported;
}

namespace logformat {

constexpr bool accepts(const LogSpecifier& specifier, LogArgumentKind kind) {
    switch (specifier.conversion) {
        case 's': return kind == LogArgumentKind::text;
        case 'f': return kind == LogArgumentKind::floating || kind == LogArgumentKind::integer;
        default:
            return kind == LogArgumentKind::integer || (specifier.isBool && kind == LogArgumentKind::boolean);
    }
}

}  // namespace logformat

template <class... Args>
consteval bool logFormatFits(std::string_view format) {
    constexpr LogArgumentKind kinds[] = {logArgumentKind<Args>()..., LogArgumentKind::unsupported};
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        LogSpecifier specifier = parseLogSpecifier(format.substr(i));
        if (specifier.conversion == 0) return false;
        i += specifier.length - 1;
        if (specifier.conversion == '%') continue;
        if (specifier.precisionArgument && kinds[next++] != LogArgumentKind::integer) return false;
        if (next >= sizeof...(Args) || !logformat::accepts(specifier, kinds[next++])) return false;
    }
    return next == sizeof...(Args);
}

// Never defined: reaching it while compiling a format is the error message.
void logFormatDoesNotFitItsArguments();

template <class... Args>
struct LogFormat {
    template <class S>
    requires std::convertible_to<const S&, std::string_view>
    consteval LogFormat(const S& literal) : text(literal) {
        if (!logFormatFits<Args...>(text)) logFormatDoesNotFitItsArguments();
    }

    std::string_view text;
};

// One argument of a log line, with its type erased.
struct LogArgument {
    LogArgumentKind kind;
    std::string_view text;
    uint64_t bits = 0;  // integers and Booleans, two's complement
    bool isSigned = false;
    double floating = 0;

    template <class T>
    LogArgument(const T& value) : kind(logArgumentKind<T>()) {
        using U = std::remove_cvref_t<T>;
        if constexpr (std::is_same_v<U, bool>)
            bits = value;
        else if constexpr (std::is_integral_v<U>) {
            bits = static_cast<uint64_t>(value);
            isSigned = std::is_signed_v<U>;
        } else if constexpr (std::is_floating_point_v<U>)
            floating = static_cast<double>(value);
        else if constexpr (std::is_array_v<U>)
            text = std::string_view(value);
        else if constexpr (std::is_pointer_v<U>)
            text = value ? std::string_view(value) : "(null)";
        else
            text = std::string_view(value);
    }
};

// The message as the platform composes it.
std::string renderLogMessage(std::string_view format, std::span<const LogArgument> arguments);

}  // namespace corvalen
