#pragma once

// Where the user-defaults domains live: in memory only (tests), or each domain in a
// JSON file "<domain>.json" of a folder (the application: $XDG_CONFIG_HOME/<its name>/).
//
// A file is read when its domain is first used, in the stored form of
// DefaultsStoredForm.h. A missing file is an empty domain; one that cannot be read or
// is no regular file (a directory, a named pipe, a device) is logged and refused: its
// domain reads as empty and is never written. A corrupt one is logged, kept aside as
// "<domain>.corrupt.json" (so the next save cannot destroy what it held) and read as
// empty. The copy kept there before moves to
// "<domain>.corrupt-<its modification time, YYYYMMDD-HHMMSS>.json"; the five newest
// such copies are kept. A member nested deeper than the reader takes is left out, with
// an error naming it. Changes are written by a thread of the store's own, soon after
// they are made, through a temporary file that is synced and renamed over the old one,
// so a crash leaves either the old or the new file; a domain whose stored form would
// be too large to read back is not written, and its file stays as it was.

#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>

#include "Platform/Foundation/CFType.h"
#include "Platform/Foundation/DefaultsStoredForm.h"

namespace corvalen {

class DefaultsStore {
public:
    // Files larger than this are not ours and read as corrupt.
    static constexpr std::size_t largestReadable = DefaultsStoredForm::largestReadable;

    static std::shared_ptr<DefaultsStore> inMemory();
    static std::shared_ptr<DefaultsStore> inFolder(std::filesystem::path folder);

    // $XDG_CONFIG_HOME/<name>, or ~/.config/<name> when that is not set.
    static std::filesystem::path applicationFolder(std::string_view name);

    // The store UserDefaults uses; an in-memory one until another is installed.
    static std::shared_ptr<DefaultsStore> installed();
    static void install(std::shared_ptr<DefaultsStore> store);

    // Whether a domain name can name a file of its own (no path separators, not hidden).
    static bool isValidDomain(std::string_view name);

    ~DefaultsStore();
    DefaultsStore(const DefaultsStore&) = delete;
    DefaultsStore& operator=(const DefaultsStore&) = delete;

    CFTypeRef value(const std::string& domain, const std::string& key);
    // A null value removes the key. The value must be a property list nested no deeper
    // than a stored domain may be.
    void setValue(const std::string& domain, const std::string& key, const CFTypeRef& value);
    CFTypeRef::Dictionary domain(const std::string& name);

    // Waits until every change made so far is on disk.
    void synchronize();

private:
    explicit DefaultsStore(std::optional<std::filesystem::path> folder);

    struct Domain {
        CFTypeRef::Dictionary values;
        bool loaded = false;
        // Its file could not be read, or not be kept aside: never overwritten, so that
        // nothing it holds is lost; changes stay in memory.
        bool readOnly = false;
    };

    Domain& loaded(const std::string& name);
    void load(const std::string& name, Domain& domain);
    std::error_code keepAside(const std::string& name);
    void writeLoop();
    void write(const std::string& name, const CFTypeRef::Dictionary& values);
    std::filesystem::path fileOf(const std::string& domain) const;

    const std::optional<std::filesystem::path> folder;
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, Domain> domains;
    std::set<std::string> dirty;
    bool writing = false;
    bool closing = false;
    std::thread writer;
};

}  // namespace corvalen
