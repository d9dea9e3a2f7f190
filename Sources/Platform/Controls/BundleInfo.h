#pragma once

// TEST CONTROL: not for application code.
//
// The values of the program's bundle description and where the bundle lies
// (Foundation/Bundle.h), for the life of the object (the newest one alive is in force).
// Without one, and until changed: version "1.0", build "1", the program's identifier,
// and the folder of the program's executable.
//
//     BundleInfo bundle;
//     bundle.setValue("CFBundleShortVersionString", std::nullopt);   // missing
//     bundle.setValue("CFBundleVersion", 45);                        // a number, not text
//     bundle.setLocation({"/Applications/Example.app", "Example"});
//     // executable: /Applications/Example.app/Contents/MacOS/Example

#include <optional>
#include <string>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/CFType.h"
#include "Platform/Foundation/Installed.h"

namespace corvalen {

namespace bundle {
struct State;
}

class BundleInfo {
public:
    BundleInfo();
    ~BundleInfo();
    BundleInfo(const BundleInfo&) = delete;
    BundleInfo& operator=(const BundleInfo&) = delete;

    // None removes the key.
    void setValue(const std::string& key, std::optional<CFTypeRef> value);
    void setLocation(BundleLocation location);

private:
    StateInstallation<bundle::State> installation;
};

}  // namespace corvalen
