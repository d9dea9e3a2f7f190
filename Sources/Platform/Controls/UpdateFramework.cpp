/*
 * Reads the recorded update-framework calls under the state's mutex and returns a copy of them.
 */
#include "Platform/Controls/UpdateFramework.h"

#include "Platform/Updates/UpdatesState.h"

namespace corvalen {

UpdateFramework::UpdateFramework() = default;
UpdateFramework::~UpdateFramework() = default;

std::vector<std::string> UpdateFramework::calls() const {
    std::lock_guard lock(installation.state().mutex);
    return installation.state().calls;
}

}  // namespace corvalen
