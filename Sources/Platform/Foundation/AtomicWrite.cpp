#include "Platform/Foundation/AtomicWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <random>
#include <string>

#include <fmt/format.h>

#include "Platform/Foundation/FileDescriptors.h"

namespace corvalen {

namespace {

// A random (version 4) UUID in its upper-case text form. The generator is seeded once
// per thread from the system's entropy: opening that source for every write cost more
// than the write.
std::string randomUUID() {
    thread_local std::mt19937_64 source = [] {
        std::random_device entropy;
        std::seed_seq seed{entropy(), entropy(), entropy(), entropy()};
        return std::mt19937_64(seed);
    }();
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); i += 8) {
        uint64_t word = source();
        for (size_t k = 0; k < 8; ++k) bytes[i + k] = uint8_t(word >> (8 * k));
    }
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += fmt::format("{:02X}", bytes[i]);
    }
    return text;
}

// Flushes the folder's entries, so that the rename itself survives a crash. The file
// is in place whatever this answers, so a failure is not worth reporting.
void syncFolder(const std::filesystem::path& folder) {
    int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

}  // namespace

std::filesystem::path temporaryPath(const std::filesystem::path& file) {
    return file.parent_path() / fmt::format(".{}.{}", file.filename().string(), randomUUID());
}

std::error_code writeAtomically(const std::filesystem::path& file, std::string_view bytes,
                                mode_t permissions) {
    const std::filesystem::path temporary = temporaryPath(file);
    int descriptor =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, permissions);
    if (descriptor < 0) return {errno, std::generic_category()};
    // The error is that of the first step to fail, read before anything else can change errno.
    int failure = 0;
    auto check = [&failure](bool succeeded) {
        if (!succeeded && failure == 0) failure = errno;
        return succeeded;
    };
    // The creation mode passed through the umask; the file must have exactly these.
    if (check(::fchmod(descriptor, permissions) == 0) && check(writeFully(descriptor, bytes)))
        check(::fsync(descriptor) == 0);
    check(::close(descriptor) == 0);
    if (failure == 0) check(::rename(temporary.c_str(), file.c_str()) == 0);
    if (failure != 0) {
        ::unlink(temporary.c_str());
        return {failure, std::generic_category()};
    }
    syncFolder(file.parent_path());
    return {};
}

}  // namespace corvalen
