#include "CorvalenWM/Browsers.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <vector>

#include "CorvalenWM/TilerServices.h"
#include "Platform/Dispatch/DispatchPrecondition.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/Process.h"

namespace corvalen {

namespace {

// The bytes as text, or an empty text when they are not UTF-8.
std::string textOrEmpty(const std::vector<uint8_t>& bytes) {
    const auto length = static_cast<int32_t>(bytes.size());
    for (int32_t index = 0; index < length;) {
        UChar32 character;
        U8_NEXT(bytes.data(), index, length, character);
        if (character < 0) return {};
    }
    return std::string(bytes.begin(), bytes.end());
}

bool runScript(const std::string& bundleID, const std::string& script) {
    Process runner;
    runner.executablePath = std::string(Browsers::scriptRunner);
    runner.arguments = {"-e", script};
    runner.standardOutput = FileHandle::nullDevice();
    Pipe errors;
    runner.standardError = errors;
    const bool started = !runner.run();
    // With our own write end open, reading to the end would never finish when the
    // runner did not start.
    errors.fileHandleForWriting().closeFile();
    // Read while it runs: an error text larger than the pipe holds would otherwise
    // stop the runner before it exits, and the wait for it would never end.
    const std::vector<uint8_t> errorText = errors.fileHandleForReading().readDataToEndOfFile();
    if (started) {
        runner.waitUntilExit();
        if (runner.terminationStatus() == 0) return true;
    }
    tilerLog().error("browser script for %{public}s failed: %{public}s", bundleID, textOrEmpty(errorText));
    return false;
}

}  // namespace

const std::map<std::string, BrowserScript::Dialect>& Browsers::dialects() {
    using enum BrowserScript::Dialect;
    static const std::map<std::string, BrowserScript::Dialect> table{
        {"company.thebrowser.Browser", chromium},
        {"com.google.Chrome", chromium},
        {"com.google.Chrome.beta", chromium},
        {"com.google.Chrome.dev", chromium},
        {"com.google.Chrome.canary", chromium},
        {"org.chromium.Chromium", chromium},
        {"com.brave.Browser", chromium},
        {"com.microsoft.edgemac", chromium},
        {"com.vivaldi.Vivaldi", chromium},
        {"com.apple.Safari", safari},
        {"com.apple.SafariTechnologyPreview", safari},
    };
    return table;
}

void Browsers::open(std::string_view url, const std::string& bundleID, std::optional<CGPoint> windowAt,
                    std::function<void(bool)> completion) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    auto found = dialects().find(bundleID);
    if (found == dialects().end()) return completion(false);
    std::string script = windowAt ? BrowserScript::newTab(found->second, bundleID, url, windowAt)
                                  : BrowserScript::newWindow(found->second, bundleID, url);
    DispatchQueue::global(DispatchQoS::userInitiated)
        .async([bundleID, script = std::move(script), completion = std::move(completion)] {
            const bool succeeded = runScript(bundleID, script);
            DispatchQueue::main().async([completion, succeeded] { completion(succeeded); });
        });
}

}  // namespace corvalen
