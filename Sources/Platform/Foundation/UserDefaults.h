#pragma once

// User defaults: typed reads and writes of property-list values, per domain. The
// application's own domain is standard(); foreign domains (such as "com.apple.dock")
// come from suite(name). A key that a domain lacks is read from the global domain, where
// the system keeps the user's settings for every application ("NSPreferredWebServices");
// writes go to the domain itself. Reads convert the way the platform does:
// integer("k") of the text "12" is 12, of true is 1, and of anything unreadable 0.

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/CFType.h"

namespace corvalen {

class DefaultsStore;

inline constexpr const char* NSGlobalDomain = "NSGlobalDomain";

class UserDefaults {
public:
    static UserDefaults standard();
    // A foreign domain; none when the name cannot be a domain.
    static std::optional<UserDefaults> suite(std::string_view name);

    const std::string& domainName() const { return name; }

    // Null when absent here and in the global domain.
    CFTypeRef object(const std::string& key) const;
    // A string, or the text of a number.
    std::optional<std::string> string(const std::string& key) const;
    // A number (floating numbers cut toward zero), a Boolean as 0 or 1, or the
    // leading integer of a text; else 0.
    int64_t integer(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    // A Boolean; a number other than 0; a text starting with "Y", "y", "T", "t" or a
    // digit 1 to 9 (after blanks, a sign and zeros); else false.
    bool boolForKey(const std::string& key) const;
    std::optional<CFTypeRef::Array> array(const std::string& key) const;
    std::optional<CFTypeRef::Dictionary> dictionary(const std::string& key) const;
    std::optional<CFTypeRef::Data> data(const std::string& key) const;

    // Stores the value; a null value removes the key. A value that is not a property
    // list (see CFTypeRef::isPropertyList) is logged as an error and not stored.
    void set(const CFTypeRef& value, const std::string& key) const;
    void removeObject(const std::string& key) const;

    // All values of a domain; none when it holds nothing.
    std::optional<CFTypeRef::Dictionary> persistentDomain(std::string_view domain) const;

    // Waits until the changes made so far are stored.
    void synchronize() const;

private:
    UserDefaults(std::string domain, std::shared_ptr<DefaultsStore> defaults)
        : name(std::move(domain)), store(std::move(defaults)) {}

    std::string name;
    std::shared_ptr<DefaultsStore> store;
};

}  // namespace corvalen
