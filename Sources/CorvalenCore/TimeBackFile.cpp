#include "CorvalenCore/TimeBackFile.h"

#include <cerrno>
#include <fstream>
#include <random>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "CorvalenCore/PrivateFolder.h"

namespace corvalen {

namespace {

class FileErrorCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "corvalen.file"; }
    std::string message(int code) const override {
        return code == int(FileError::fileWriteUnknown) ? "the file could not be written"
                                                        : "unknown file error";
    }
};

// A random (version 4) UUID in its upper-case text form. The generator is
// seeded once per thread from the system's entropy: opening that source for
// every write cost more than the write.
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

bool writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(size_t(written));
    }
    return true;
}

// Creates `path` holding `bytes`, readable and writable by the user alone; a
// partly written file is removed again.
bool createPrivateFile(const std::filesystem::path& path, std::string_view bytes) {
    int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) return false;
    // The creation mode passed through the umask; the file must be exactly private.
    bool written = ::fchmod(descriptor, 0600) == 0 && writeAll(descriptor, bytes);
    bool closed = ::close(descriptor) == 0;
    if (written && closed) return true;
    ::unlink(path.c_str());
    return false;
}

}  // namespace

const std::error_category& fileErrorCategory() {
    static const FileErrorCategory category;
    return category;
}

std::error_code make_error_code(FileError error) { return {int(error), fileErrorCategory()}; }

TimeBackFile::TimeBackFile(const std::filesystem::path& folder, std::string_view name)
    : url(folder / (std::string(name) + ".json")) {}

TimeBack TimeBackFile::read() const {
    std::error_code error;
    auto size = std::filesystem::file_size(url, error);
    if (error || size > largestReadable) return {};
    std::ifstream file(url, std::ios::binary);
    std::string bytes(size, '\0');
    if (!file.read(bytes.data(), std::streamsize(size))) return {};
    auto json = nlohmann::json::parse(bytes, nullptr, false);
    return TimeBack::fromJSON(json).value_or(TimeBack{});
}

std::string TimeBackFile::encoded(const TimeBack& record) {
    std::string json = record.toJSON().dump();
    // Written as the platform's JSON encoder writes it, which escapes every slash
    // (only the strings hold slashes).
    std::string escaped;
    escaped.reserve(json.size());
    for (char c : json) {
        if (c == '/') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::error_code TimeBackFile::write(const TimeBack& record) const {
    std::string bytes;
    try {
        bytes = encoded(record);
    } catch (const nlohmann::json::exception&) {  // a key that is not UTF-8
        return std::make_error_code(std::errc::illegal_byte_sequence);
    }
    const std::filesystem::path folder = url.parent_path();
    if (std::error_code error = PrivateFolder::make(folder)) return error;

    const std::filesystem::path temporary = temporaryURL();
    if (!createPrivateFile(temporary, bytes)) return FileError::fileWriteUnknown;
    if (::rename(temporary.c_str(), url.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return FileError::fileWriteUnknown;
    }
    return {};
}

std::filesystem::path TimeBackFile::temporaryURL() const {
    return url.parent_path() / fmt::format(".{}.{}", url.filename().string(), randomUUID());
}

void TimeBackFile::erase() const {
    std::error_code ignored;
    std::filesystem::remove(url, ignored);
}

}  // namespace corvalen
