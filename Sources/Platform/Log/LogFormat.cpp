/*
 * Turns a log format and its type-erased arguments into the composed message. renderLogMessage
 * copies literal text, parses each specifier with parseLogSpecifier and takes arguments strictly
 * in order, taking a precision argument for %.*f before its value. appendValue picks a placeholder
 * or the converted text, and appendInteger narrows integers as printf would. An argument that does
 * not match its specifier is rendered as a placeholder rather than failing.
 */
#include "Platform/Log/LogFormat.h"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

namespace corvalen {

namespace {

double asDouble(const LogArgument& argument) {
    if (argument.kind == LogArgumentKind::floating) return argument.floating;
    return argument.isSigned ? static_cast<double>(static_cast<int64_t>(argument.bits))
                             : static_cast<double>(argument.bits);
}

// Returns -1, which means no precision, when the argument is missing or not an integer. A signed
// -1 also gives -1, so the default of six digits applies. Unsigned values above INT64_MAX clamp to
// it.
int64_t asPrecision(const LogArgument* argument) {
    if (!argument || argument->kind != LogArgumentKind::integer) return -1;
    return argument->isSigned ? static_cast<int64_t>(argument->bits)
                              : static_cast<int64_t>(std::min<uint64_t>(argument->bits, INT64_MAX));
}

// An int -1 is stored sign-extended, so %d casts it back to -1 while %u shows 4294967295.
void appendInteger(fmt::memory_buffer& out, const LogSpecifier& specifier, uint64_t bits) {
    auto to = std::back_inserter(out);
    if (specifier.isBool)
        fmt::format_to(to, "{}", bits != 0 ? "true" : "false");
    else if (specifier.conversion == 'd' && specifier.longs == 0)
        fmt::format_to(to, "{}", static_cast<int32_t>(bits));
    else if (specifier.conversion == 'd')
        fmt::format_to(to, "{}", static_cast<int64_t>(bits));
    else if (specifier.longs == 0)
        fmt::format_to(to, "{}", static_cast<uint32_t>(bits));
    else
        fmt::format_to(to, "{}", bits);
}

void appendValue(fmt::memory_buffer& out, const LogSpecifier& specifier, int64_t precision,
                 const LogArgument* argument) {
    auto append = [&](std::string_view text) { out.append(text.data(), text.data() + text.size()); };
    // The missing check comes first, so a missing argument reads "<missing>" even when its
    // specifier is private.
    if (!argument) return append("<missing>");
    // Hiding comes before the kind check, so a non-text argument under a plain %s also reads
    // "<private>".
    if (specifier.isPrivate || (specifier.conversion == 's' && !specifier.isPublic))
        return append("<private>");
    switch (specifier.conversion) {
        case 's': return append(argument->kind == LogArgumentKind::text ? argument->text : "<not text>");
        case 'f': {
            // The precision is capped at 60 digits. For example, %.*f with 2 and 3.14159 gives
            // "3.14".
            int digits = precision < 0 ? 6 : static_cast<int>(std::min<int64_t>(precision, 60));
            fmt::format_to(std::back_inserter(out), "{:.{}f}", asDouble(*argument), digits);
            return;
        }
        default:
            if (argument->kind == LogArgumentKind::text || argument->kind == LogArgumentKind::floating)
                return append("<not an integer>");
            appendInteger(out, specifier, argument->bits);
    }
}

}  // namespace

std::string renderLogMessage(std::string_view format, std::span<const LogArgument> arguments) {
    fmt::memory_buffer out;
    std::size_t next = 0;
    auto take = [&]() -> const LogArgument* {
        return next < arguments.size() ? &arguments[next++] : nullptr;
    };
    std::size_t i = 0;
    while (i < format.size()) {
        // find returns npos when no '%' is left; the min turns that into the end, so the tail is
        // copied and the loop stops.
        std::size_t percent = std::min(format.find('%', i), format.size());
        out.append(format.data() + i, format.data() + percent);
        if (percent == format.size()) break;
        LogSpecifier specifier = parseLogSpecifier(format.substr(percent));
        // An unsupported specifier emits only its '%' and resumes right after it, so "%q" comes
        // out as "%q".
        if (specifier.conversion == 0) {
            out.push_back('%');
            i = percent + 1;
            continue;
        }
        i = percent + specifier.length;
        if (specifier.conversion == '%') {
            out.push_back('%');
            continue;
        }
        int64_t precision = specifier.precisionArgument ? asPrecision(take()) : specifier.precision;
        appendValue(out, specifier, precision, take());
    }
    return fmt::to_string(out);
}

}  // namespace corvalen
