#include "Platform/Foundation/Bundle.h"

#include <cerrno>
#include <mutex>
#include <utility>

namespace corvalen {

namespace {

std::mutex mutex;
std::optional<std::string> identifier;

}  // namespace

std::string mainBundleIdentifier() {
    std::lock_guard lock(mutex);
    return identifier.value_or(program_invocation_short_name);
}

std::optional<std::string> setMainBundleIdentifier(std::optional<std::string> name) {
    std::lock_guard lock(mutex);
    return std::exchange(identifier, std::move(name));
}

}  // namespace corvalen
