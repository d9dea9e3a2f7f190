/*
 * Keeps user-defaults domains in memory and, for a store with a folder, mirrors each domain to its
 * own file there. A domain's file is read only on its first use, through loaded() and load(). A
 * corrupt file is moved aside through CorruptCopies before its domain starts empty. setValue()
 * marks a domain dirty and wakes the store's one writer thread. writeLoop() copies the values
 * under the mutex and writes them without it, so callers need not wait for the disk. mutex guards
 * domains, dirty, writing and closing, and changed carries every wake-up, including the one
 * synchronize() waits for.
 */
#include "Platform/Foundation/DefaultsStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "Platform/Foundation/AtomicWrite.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/CorruptCopies.h"
#include "Platform/Foundation/DefaultsStoredForm.h"
#include "Platform/Log/Logger.h"

namespace corvalen {

namespace {

Logger defaultsLog() { return Logger(mainBundleIdentifier(), "defaults"); }

std::mutex installMutex;
// Starts empty; installed() fills it with an in-memory store on first use. A caller holding a
// store it got before keeps that store alive after install() replaces it.
std::shared_ptr<DefaultsStore> installedStore;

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

// What the file open at `descriptor` is when it is not a regular file, as a log line
// says it; a directory as reading one fails.
std::optional<std::string> notARegularFile(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return std::strerror(errno);
    if (S_ISREG(status.st_mode)) return std::nullopt;
    if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
    if (S_ISFIFO(status.st_mode)) return "it is a named pipe, not a regular file";
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return "it is a device, not a regular file";
    return "it is not a regular file";
}

// A key as a log line names it: quoted, and cut short when long.
std::string shownKey(std::string_view key) {
    // Counted in bytes, not characters.
    constexpr std::size_t longest = 64;
    if (key.size() <= longest) return fmt::format("\"{}\"", key);
    std::size_t end = longest;
    while (end > 0 && (static_cast<unsigned char>(key[end]) & 0xC0) == 0x80) --end;  // not inside a character
    return fmt::format("\"{}…\"", key.substr(0, end));
}

// Names the first three keys in the set's sorted order; five keys give "\"a\", \"b\", \"c\" and 2
// more".
std::string listed(const std::set<std::string>& keys) {
    constexpr std::size_t named = 3;
    std::string text;
    std::size_t count = 0;
    for (const std::string& key : keys) {
        if (count == named) break;
        text += (count++ == 0 ? "" : ", ") + shownKey(key);
    }
    return keys.size() > named ? fmt::format("{} and {} more", text, keys.size() - named) : text;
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
    // A relative XDG_CONFIG_HOME is ignored, as is a relative HOME below; the password entry comes
    // next, then /tmp.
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
    // The two-character view makes find_first_of look for NUL as well as "/"; a plain "/\0"
    // literal would stop at the NUL. A leading dot rules out hidden names and "." and "..".
    return !name.empty() && name.size() <= 200 && name.front() != '.' &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

DefaultsStore::DefaultsStore(std::optional<std::filesystem::path> where) : folder(std::move(where)) {
    // Only a store with a folder gets a writer; without one, synchronize() returns at once because
    // writer is not joinable.
    if (this->folder) writer = std::thread([this] { writeLoop(); });
}

DefaultsStore::~DefaultsStore() {
    // Before closing is set, the loop goes on writing every dirty domain; it returns only once
    // dirty is empty, so pending changes reach disk before join.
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
    // A missing key answers a null CFTypeRef.
    return found == values.end() ? CFTypeRef() : found->second;
}

void DefaultsStore::setValue(const std::string& domain, const std::string& key, const CFTypeRef& value) {
    // The depth check runs first and looks only a bounded depth into any value. The property-list
    // check comes after it, on a value known not to be too deep.
    if (DefaultsStoredForm::isTooDeep(value)) {
        defaultsLog().error("can't store %{public}s in the settings: it is nested deeper than %lu levels",
                            key, DefaultsStoredForm::deepestReadable);
        return;
    }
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
    // A read-only domain keeps the change in memory only, so the file it could not read stays
    // untouched.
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
        // loaded is set before reading, so a failed or refused read is never retried. An invalid
        // name is never read from disk.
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
    // Without blocking: opening a named pipe would wait for a writer that never comes.
    int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
        // A missing file is just an empty, writable domain; any other open failure makes it
        // read-only.
        if (errno != ENOENT) refuse(std::strerror(errno));
        return;
    }
    if (const std::optional<std::string> kind = notARegularFile(descriptor)) {
        refuse(*kind);
        ::close(descriptor);
        return;
    }
    std::string text;
    // A file larger than largestReadable is still read past the limit, and decode then rejects it
    // as corrupt.
    if (!readFully(descriptor, text, largestReadable)) {
        refuse(std::strerror(errno));
        ::close(descriptor);
        return;
    }
    ::close(descriptor);
    auto decoded = DefaultsStoredForm::decode(text);
    if (decoded) {
        domain.values = std::move(decoded->values);
        if (!decoded->tooDeep.empty())
            defaultsLog().error(
                "left out %{public}s of the settings of %{public}s: nested deeper than %lu levels; kept the "
                "rest",
                listed(decoded->tooDeep), name, DefaultsStoredForm::deepestReadable);
        return;
    }
    // When the corrupt file is moved aside, the domain stays empty and writable, so the next save
    // starts a fresh file. When it cannot be moved, the domain goes read-only so the corrupt file
    // is never written over.
    if (std::error_code error = keepAside(name))
        return refuse("the file is corrupt and couldn't be kept aside: " + error.message());
}

// The copy kept before moves to a dated name first, so that no corruption loses another's copy.
std::error_code DefaultsStore::keepAside(const std::string& name) {
    CorruptCopies::Room room;
    std::error_code error = CorruptCopies::makeRoom(*folder, name, room);
    // On this error nothing was renamed, so the existing copy is not replaced.
    if (error) return error;
    if (!room.dated.empty())
        defaultsLog().log("kept the earlier corrupt settings of %{public}s as %{public}s", name,
                          room.dated.filename().string());
    for (const std::filesystem::path& removed : room.removed)
        defaultsLog().log("removed %{public}s, the oldest copy of corrupt settings of %{public}s",
                          removed.filename().string(), name);
    const std::filesystem::path aside = CorruptCopies::newest(*folder, name);
    std::filesystem::rename(fileOf(name), aside, error);
    if (error) return error;
    defaultsLog().error("the settings of %{public}s were corrupt; kept them as %{public}s and started afresh",
                        name, aside.filename().string());
    return {};
}

std::filesystem::path DefaultsStore::fileOf(const std::string& domain) const {
    // value() throws for an in-memory store; only stores with a folder reach here.
    return folder.value() / (domain + ".json");
}

void DefaultsStore::writeLoop() {
    std::unique_lock lock(mutex);
    while (true) {
        changed.wait(lock, [&] { return !dirty.empty() || closing; });
        if (dirty.empty()) return;
        // Takes domains in name order, one per pass.
        std::string name = *dirty.begin();
        dirty.erase(dirty.begin());
        // The copy lets setValue go on while this domain is written. A change made meanwhile marks
        // the domain dirty again, and it is written once more.
        CFTypeRef::Dictionary values = domains[name].values;
        writing = true;
        lock.unlock();
        write(name, values);
        lock.lock();
        writing = false;
        // Wakes synchronize(), which waits for dirty to be empty and writing to be false.
        changed.notify_all();
    }
}

void DefaultsStore::write(const std::string& name, const CFTypeRef::Dictionary& values) {
    std::error_code error;
    // create_directories answers true only when it made the folder, so only a newly made folder is
    // set to owner-only access. A failure from either call lands in error.
    if (std::filesystem::create_directories(*folder, error))
        std::filesystem::permissions(*folder, std::filesystem::perms::owner_all, error);
    if (error)
        return defaultsLog().error("couldn't save the settings of %{public}s: %{public}s", name,
                                   error.message());
    std::optional<std::string> text = DefaultsStoredForm::encode(values);
    if (!text)
        return defaultsLog().error(
            "couldn't save the settings of %{public}s: stored, they would be larger than %lu bytes; kept "
            "the file as it was",
            name, DefaultsStoredForm::largestReadable);
    if ((error = writeAtomically(fileOf(name), *text)))
        defaultsLog().error("couldn't save the settings of %{public}s: %{public}s", name, error.message());
}

}  // namespace corvalen
