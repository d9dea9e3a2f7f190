#include "Platform/Foundation/DefaultsStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Foundation/AtomicWrite.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Log/Logger.h"

namespace corvalen {

namespace {

using nlohmann::json;

Logger defaultsLog() { return Logger(mainBundleIdentifier(), "defaults"); }

std::mutex installMutex;
std::shared_ptr<DefaultsStore> installedStore;

// A dictionary whose only key starts with "$" would read back as a tagged value;
// such dictionaries are wrapped in {"$dict": ...}.
bool looksTagged(const CFTypeRef::Dictionary& dictionary) {
    return dictionary.size() == 1 && dictionary.begin()->first.starts_with('$');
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

// Reads at most one byte beyond `limit`, so that an oversized file shows as such.
bool readFully(int descriptor, std::string& text, std::size_t limit) {
    char buffer[16384];
    while (text.size() <= limit) {
        ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        if (count == 0) return true;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return true;
}

}  // namespace

std::shared_ptr<DefaultsStore> DefaultsStore::inMemory() {
    return std::shared_ptr<DefaultsStore>(new DefaultsStore(std::nullopt));
}

std::shared_ptr<DefaultsStore> DefaultsStore::inFolder(std::filesystem::path folder) {
    return std::shared_ptr<DefaultsStore>(new DefaultsStore(std::move(folder)));
}

std::filesystem::path DefaultsStore::applicationFolder(std::string_view name) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::filesystem::path(config) / name;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* user = getpwuid(getuid());
        home = user && user->pw_dir ? user->pw_dir : "/tmp";
    }
    return std::filesystem::path(home) / ".config" / name;
}

std::shared_ptr<DefaultsStore> DefaultsStore::installed() {
    std::lock_guard lock(installMutex);
    if (!installedStore) installedStore = inMemory();
    return installedStore;
}

void DefaultsStore::install(std::shared_ptr<DefaultsStore> store) {
    std::lock_guard lock(installMutex);
    installedStore = std::move(store);
}

bool DefaultsStore::isValidDomain(std::string_view name) {
    return !name.empty() && name.size() <= 200 && name.front() != '.' &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

DefaultsStore::DefaultsStore(std::optional<std::filesystem::path> where) : folder(std::move(where)) {
    if (this->folder) writer = std::thread([this] { writeLoop(); });
}

DefaultsStore::~DefaultsStore() {
    if (!writer.joinable()) return;
    {
        std::lock_guard lock(mutex);
        closing = true;
    }
    changed.notify_all();
    writer.join();
}

CFTypeRef DefaultsStore::value(const std::string& domain, const std::string& key) {
    std::lock_guard lock(mutex);
    const auto& values = loaded(domain).values;
    auto found = values.find(key);
    return found == values.end() ? CFTypeRef() : found->second;
}

void DefaultsStore::setValue(const std::string& domain, const std::string& key, const CFTypeRef& value) {
    if (value && !value.isPropertyList()) {
        defaultsLog().error("can't store %{public}s in the settings: %{public}s is not a property list", key,
                            value.description());
        return;
    }
    std::lock_guard lock(mutex);
    Domain& stored = loaded(domain);
    if (value)
        stored.values[key] = value;
    else
        stored.values.erase(key);
    if (!folder || stored.readOnly) return;
    dirty.insert(domain);
    changed.notify_all();
}

CFTypeRef::Dictionary DefaultsStore::domain(const std::string& name) {
    std::lock_guard lock(mutex);
    return loaded(name).values;
}

void DefaultsStore::synchronize() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return !writer.joinable() || (dirty.empty() && !writing); });
}

DefaultsStore::Domain& DefaultsStore::loaded(const std::string& name) {
    Domain& domain = domains[name];
    if (!domain.loaded) {
        domain.loaded = true;
        if (folder && isValidDomain(name)) load(name, domain);
    }
    return domain;
}

void DefaultsStore::load(const std::string& name, Domain& domain) {
    auto refuse = [&](const std::string& why) {
        domain.readOnly = true;
        defaultsLog().error(
            "couldn't read the settings of %{public}s: %{public}s; changes to them won't be saved", name,
            why);
    };
    std::filesystem::path file = fileOf(name);
    int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno != ENOENT) refuse(std::strerror(errno));
        return;
    }
    std::string text;
    if (!readFully(descriptor, text, largestReadable)) {
        refuse(std::strerror(errno));
        ::close(descriptor);
        return;
    }
    ::close(descriptor);
    auto values = text.size() <= largestReadable ? decode(text) : std::nullopt;
    if (values) {
        domain.values = std::move(*values);
        return;
    }
    std::filesystem::path aside = folder.value() / (name + ".corrupt.json");
    std::error_code error;
    std::filesystem::rename(file, aside, error);
    if (error) return refuse("the file is corrupt and couldn't be kept aside: " + error.message());
    defaultsLog().error("the settings of %{public}s were corrupt; kept them as %{public}s and started afresh",
                        name, aside.filename().string());
}

std::filesystem::path DefaultsStore::fileOf(const std::string& domain) const {
    return folder.value() / (domain + ".json");
}

void DefaultsStore::writeLoop() {
    std::unique_lock lock(mutex);
    while (true) {
        changed.wait(lock, [&] { return !dirty.empty() || closing; });
        if (dirty.empty()) return;
        std::string name = *dirty.begin();
        dirty.erase(dirty.begin());
        CFTypeRef::Dictionary values = domains[name].values;
        writing = true;
        lock.unlock();
        write(name, values);
        lock.lock();
        writing = false;
        changed.notify_all();
    }
}

void DefaultsStore::write(const std::string& name, const CFTypeRef::Dictionary& values) {
    std::error_code error;
    if (std::filesystem::create_directories(*folder, error))
        std::filesystem::permissions(*folder, std::filesystem::perms::owner_all, error);
    if (!error) error = writeAtomically(fileOf(name), encode(values));
    if (error)
        defaultsLog().error("couldn't save the settings of %{public}s: %{public}s", name, error.message());
}

std::string DefaultsStore::encode(const CFTypeRef::Dictionary& domain) {
    return membersToJSON(domain).dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::optional<CFTypeRef::Dictionary> DefaultsStore::decode(std::string_view text) {
    json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return membersFromJSON(parsed);
}

}  // namespace corvalen
