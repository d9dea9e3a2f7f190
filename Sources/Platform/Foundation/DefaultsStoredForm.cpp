#include "Platform/Foundation/DefaultsStoredForm.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace corvalen::DefaultsStoredForm {

namespace {

using nlohmann::json;

// A dictionary whose only key starts with "$" would read back as a tagged value.
bool looksTagged(const CFTypeRef::Dictionary& dictionary) {
    return dictionary.size() == 1 && dictionary.begin()->first.starts_with('$');
}

// The JSON containers a value opens around its own members: {"$data": [...]} two.
std::size_t ownLevels(const CFTypeRef& value) {
    if (value.array()) return 1;
    if (const auto* dictionary = value.dictionary()) return looksTagged(*dictionary) ? 2 : 1;
    if (value.data()) return 2;
    return value.date() ? 1 : 0;
}

// Whether a value whose first container opens at `level` goes past the deepest one.
bool goesDeeper(const CFTypeRef& value, std::size_t level) {
    const std::size_t own = ownLevels(value);
    if (own == 0) return false;
    const std::size_t inner = level + own;
    if (inner - 1 > deepestReadable) return true;
    if (const auto* array = value.array())
        return std::any_of(array->begin(), array->end(),
                           [&](const CFTypeRef& element) { return goesDeeper(element, inner); });
    if (const auto* dictionary = value.dictionary())
        return std::any_of(dictionary->begin(), dictionary->end(),
                           [&](const auto& member) { return goesDeeper(member.second, inner); });
    return false;
}

json toJSON(const CFTypeRef& value);

json membersToJSON(const CFTypeRef::Dictionary& dictionary) {
    json object = json::object();
    for (const auto& [key, member] : dictionary) object[key] = toJSON(member);
    return object;
}

json toJSON(const CFTypeRef& value) {
    CFTypeID type = value.typeID();
    if (type == CFStringGetTypeID()) return *value.string();
    if (type == CFBooleanGetTypeID()) return *value.boolean();
    if (type == CFNumberGetTypeID()) {
        if (value.isFloatNumber()) return *value.number();
        return *value.integer<int64_t>();
    }
    if (type == CFArrayGetTypeID()) {
        json array = json::array();
        for (const CFTypeRef& element : *value.array()) array.push_back(toJSON(element));
        return array;
    }
    if (type == CFDictionaryGetTypeID()) {
        json members = membersToJSON(*value.dictionary());
        return looksTagged(*value.dictionary()) ? json{{"$dict", members}} : members;
    }
    if (type == CFDataGetTypeID()) return json{{"$data", *value.data()}};
    return json{{"$date", *value.date()}};
}

std::optional<CFTypeRef> fromJSON(const json& value);

CFTypeRef::Dictionary membersFromJSON(const json& object) {
    CFTypeRef::Dictionary dictionary;
    for (const auto& [key, member] : object.items())
        if (auto read = fromJSON(member)) dictionary.emplace(key, std::move(*read));
    return dictionary;
}

std::optional<CFTypeRef> taggedFromJSON(const std::string& tag, const json& content) {
    if (tag == "$date" && content.is_number()) return CFTypeRef::makeDate(content.get<double>());
    if (tag == "$dict" && content.is_object()) return CFTypeRef(membersFromJSON(content));
    if (tag == "$data" && content.is_array()) {
        CFTypeRef::Data bytes;
        for (const json& byte : content) {
            if (!byte.is_number_unsigned() || byte.get<uint64_t>() > 255) return std::nullopt;
            bytes.push_back(byte.get<uint8_t>());
        }
        return CFTypeRef::makeData(std::move(bytes));
    }
    return std::nullopt;
}

// Values a property list cannot hold (null) are left out.
std::optional<CFTypeRef> fromJSON(const json& value) {
    switch (value.type()) {
        case json::value_t::string: return CFTypeRef(value.get<std::string>());
        case json::value_t::boolean: return CFTypeRef(value.get<bool>());
        case json::value_t::number_integer: return CFTypeRef(value.get<int64_t>());
        case json::value_t::number_unsigned: return CFTypeRef(value.get<uint64_t>());
        case json::value_t::number_float: return CFTypeRef(value.get<double>());
        case json::value_t::array: {
            CFTypeRef::Array array;
            for (const json& element : value)
                if (auto read = fromJSON(element)) array.push_back(std::move(*read));
            return CFTypeRef(std::move(array));
        }
        case json::value_t::object:
            if (value.size() == 1 && value.begin().key().starts_with('$'))
                if (auto tagged = taggedFromJSON(value.begin().key(), value.begin().value())) return tagged;
            return CFTypeRef(membersFromJSON(value));
        default: return std::nullopt;
    }
}

// Builds the text's object from the parser's events, one container at a time, so that
// no depth of nesting costs stack. A member of the domain that opens a container
// deeper than the deepest readable level is skipped whole without being built.
class BoundedReader {
public:
    bool null() { return add(nullptr); }
    bool boolean(bool flag) { return add(flag); }
    bool number_integer(json::number_integer_t number) { return add(number); }
    bool number_unsigned(json::number_unsigned_t number) { return add(number); }
    bool number_float(json::number_float_t number, const json::string_t&) { return add(number); }
    bool string(json::string_t& text) { return add(std::move(text)); }
    bool binary(json::binary_t&) { return false; }  // JSON text has none
    bool start_object(std::size_t) { return open(json::object()); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool key(json::string_t& name) {
        if (!skipping) keys.back() = std::move(name);
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const json::exception&) { return false; }

    // The domain's object, once the whole text has been read.
    json root;
    std::set<std::string> tooDeep;

private:
    bool open(json container) {
        ++levels;
        if (skipping) return true;
        if (levels == 1 && !container.is_object()) return false;  // not a domain
        if (levels > deepestReadable) {
            skipMember();
            return true;
        }
        containers.push_back(std::move(container));
        keys.emplace_back();
        return true;
    }

    bool close() {
        --levels;
        if (skipping) {
            skipping = levels > 1;
            return true;
        }
        json done = std::move(containers.back());
        containers.pop_back();
        keys.pop_back();
        return add(std::move(done));
    }

    bool add(json value) {
        if (skipping) return true;
        if (containers.empty()) {
            root = std::move(value);
            return root.is_object();
        }
        json& container = containers.back();
        if (container.is_object())
            container[keys.back()] = std::move(value);  // of a name given twice, the last counts
        else
            container.push_back(std::move(value));
        return true;
    }

    // Drops the domain's member being read, and whatever it held by an earlier name.
    void skipMember() {
        skipping = true;
        containers.resize(1);
        keys.resize(1);
        tooDeep.insert(keys.front());
        containers.front().erase(keys.front());
    }

    std::size_t levels = 0;  // containers open in the text, skipped ones included
    bool skipping = false;
    std::vector<json> containers;   // the ones being built, outermost first
    std::vector<std::string> keys;  // each object's member being read
};

struct TooLong {};

// Collects the writer's text and gives up once it would pass `limit` bytes.
class BoundedOutput final : public nlohmann::detail::output_adapter_protocol<char> {
public:
    explicit BoundedOutput(std::size_t most) : limit(most) {}

    void write_character(char c) override { write_characters(&c, 1); }
    void write_characters(const char* bytes, std::size_t length) override {
        if (length > limit - text.size()) throw TooLong{};
        text.append(bytes, length);
    }

    std::string text;

private:
    const std::size_t limit;
};

// The text of `value` with a newline, when it is readable; `indent` < 0 is compact.
std::optional<std::string> written(const json& value, int indent) {
    auto output = std::make_shared<BoundedOutput>(largestReadable - 1);
    nlohmann::detail::serializer<json> serializer(output, ' ', json::error_handler_t::replace);
    try {
        serializer.dump(value, indent >= 0, false, static_cast<unsigned>(std::max(indent, 0)));
    } catch (const TooLong&) {
        return std::nullopt;
    }
    return std::move(output->text) + "\n";
}

}  // namespace

std::optional<Decoded> decode(std::string_view text) {
    if (text.size() > largestReadable) return std::nullopt;
    BoundedReader reader;
    if (!json::sax_parse(text.begin(), text.end(), &reader) || !reader.root.is_object()) return std::nullopt;
    return Decoded{membersFromJSON(reader.root), std::move(reader.tooDeep)};
}

std::optional<std::string> encode(const CFTypeRef::Dictionary& domain) {
    if (std::any_of(domain.begin(), domain.end(),
                    [](const auto& member) { return isTooDeep(member.second); }))
        return std::nullopt;
    const json stored = membersToJSON(domain);
    if (auto indented = written(stored, 2)) return indented;
    return written(stored, -1);
}

bool isTooDeep(const CFTypeRef& member) { return goesDeeper(member, 2); }

}  // namespace corvalen::DefaultsStoredForm
