/*
 * Runs the program under test as a child process and reads back the files it leaves in a
 * per-process temporary folder. startProgram passes the run folder, the script and a first-run
 * flag through environment variables. It then points the child's standard input, output and error
 * at chosen files. waitForProgram polls the child against a time limit. RunFolder wraps these into
 * plays and reads console.txt, corvalen.log, the screens folder and the stored settings
 * afterwards, so a play must come before any read. The free functions query a parsed scene's
 * displays and windows.
 */
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "CorvalenCore/BundleIdentifier.h"

// posix_spawn is handed the current environment, so it picks up the variables that startProgram
// has just set.
extern char** environ;

namespace corvalen::run_testing {

namespace fs = std::filesystem;

namespace {

// Seconds a run may last before waitForProgram kills it.
constexpr double longestRun = 60;

// Starts the program with its output in the folder (console.txt, corvalen.log); it reads
// `input` (a pipe's end) as its terminal, or nothing. The process's id, or 0 when it
// could not start.
pid_t startProgram(const fs::path& folder, const fs::path& script, Start start, int input = -1) {
    ::setenv("CORVALEN_RUN_FOLDER", folder.c_str(), 1);
    ::setenv("CORVALEN_RUN_SCRIPT", script.c_str(), 1);
    // setenv changes the test process's own environment, which every later spawn inherits, so a
    // usual start must unset the flag explicitly.
    if (start == Start::first)
        ::setenv("CORVALEN_RUN_FIRST_RUN", "1", 1);
    else
        ::unsetenv("CORVALEN_RUN_FIRST_RUN");
    // The file actions run in the child in order, before the program starts.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Without a pipe, input comes from /dev/null, so the program never reads the test's own
    // terminal.
    if (input < 0)
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&files, input, 0);
    // O_TRUNC makes each play in the same folder start from an empty console.txt and log.
    posix_spawn_file_actions_addopen(&files, 1, (folder / "console.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, (folder / "corvalen.log").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char* arguments[] = {const_cast<char*>(CORVALEN_PROGRAM), nullptr};
    pid_t pid = 0;
    // posix_spawn returns an error number rather than setting errno; any nonzero result becomes
    // pid 0, which callers treat as a failed start.
    const int spawned = posix_spawn(&pid, CORVALEN_PROGRAM, &files, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&files);
    return spawned == 0 ? pid : 0;
}

// The program's exit status, or -1 when it ran too long (it is then killed).
int waitForProgram(pid_t pid) {
    // The deadline is on the steady clock, so wall-clock changes do not shorten or extend it.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(longestRun);
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, so the loop polls every 50 ms.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > giveUp) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A death by signal also gives -1, the same as a timeout. For example, exit(3) gives 3, while
    // a SIGTERM gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The console's FIFO open for writing, once the program has made it and reads it; -1
// when it does not within the time.
int openConsole(const fs::path& folder) {
    // This is a separate 20-second limit, shorter than a whole run's.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int fifo = -1;
    while (fifo < 0 && std::chrono::steady_clock::now() < giveUp) {
        // Opening without a reader fails at once instead of waiting for one.
        if (fs::is_fifo(folder / "console"))
            fifo = ::open((folder / "console").c_str(), O_WRONLY | O_NONBLOCK);
        if (fifo < 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Clearing O_NONBLOCK makes later writes wait while the FIFO is full instead of failing with
    // EAGAIN, which writeAll would take as the end and so cut the text short.
    if (fifo >= 0) ::fcntl(fifo, F_SETFL, 0);
    return fifo;
}

// write may take only part of the text, so this loops until all of it is taken. It stops silently
// on an error or a zero-byte write.
void writeAll(int file, const std::string& text) {
    for (size_t written = 0; written < text.size();) {
        const ssize_t step = ::write(file, text.data() + written, text.size() - written);
        if (step <= 0) return;
        written += static_cast<size_t>(step);
    }
}

}  // namespace

// A missing file gives an empty string, which the JSON readers then turn into a discarded value.
std::string contents(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The process id in the name keeps parallel test processes apart. Two RunFolders with the same
// name in one process share a folder.
RunFolder::RunFolder(const std::string& name)
    : path(fs::path(testing::TempDir()) / fmt::format("corvalen-{}-{}", name, ::getpid())) {
    // This clears anything left by an earlier process that had the same id.
    fs::remove_all(path);
    fs::create_directories(path);
}

RunFolder::~RunFolder() {
    // The error_code overload keeps the destructor from throwing.
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

int RunFolder::play(const std::string& lines, Start start) const {
    // The temporary stream is flushed and closed at the end of the statement, before the program
    // reads the script. Each call overwrites lines.run.
    std::ofstream(path / "lines.run") << lines;
    return playScript(path / "lines.run", start);
}

int RunFolder::playScript(const fs::path& script, Start start) const {
    const pid_t pid = startProgram(path, script, start);
    return pid ? waitForProgram(pid) : -1;
}

int RunFolder::playThroughFIFO(const std::string& lines) const {
    int terminal[2];
    // O_CLOEXEC keeps both pipe ends out of the child except the copy on descriptor 0. This is
    // because dup2 clears close-on-exec on the new descriptor.
    if (::pipe2(terminal, O_CLOEXEC) != 0) return -1;
    const pid_t pid = startProgram(path, "", Start::usual, terminal[0]);
    ::close(terminal[0]);
    if (!pid) {
        ::close(terminal[1]);
        return -1;
    }
    // Waits until the program has made the console FIFO and opened it for reading.
    const int fifo = openConsole(path);
    if (fifo >= 0) {
        writeAll(fifo, lines);
        ::close(fifo);
    } else {
        ::kill(pid, SIGTERM);
    }
    // The write end stays open until the program exits, so its standard input never reaches end of
    // file.
    const int status = waitForProgram(pid);
    ::close(terminal[1]);
    return fifo >= 0 ? status : -1;
}

std::string RunFolder::console() const { return contents(path / "console.txt"); }

std::string RunFolder::log() const { return contents(path / "corvalen.log"); }

std::string RunFolder::output() const { return console() + log(); }

fs::path RunFolder::screens() const { return path / "screens"; }

// Parsing without exceptions gives a discarded value for a missing or damaged file, so callers
// should check is_object.
nlohmann::json RunFolder::scene(const std::string& stem) const {
    return nlohmann::json::parse(contents(screens() / (stem + ".json")), nullptr, false);
}

std::optional<CGImage> RunFolder::image(const std::string& stem) const {
    // On failure, cairo returns an error surface rather than null, so both the status check and
    // the destroy below still apply.
    cairo_surface_t* surface = cairo_image_surface_create_from_png((screens() / (stem + ".png")).c_str());
    std::optional<CGImage> image;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(surface);
        // Rows are copied one at a time because the stride may exceed width × 4 bytes; any padding
        // bytes are dropped.
        const int stride = cairo_image_surface_get_stride(surface);
        const int height = cairo_image_surface_get_height(surface);
        const int width = cairo_image_surface_get_width(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        std::vector<uint32_t> pixels;
        for (int row = 0; row < height; ++row) {
            // The row is widened to ptrdiff_t before the multiply, so the offset of a tall image
            // cannot overflow int.
            const auto* line = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(row) * stride);
            pixels.insert(pixels.end(), line, line + width);
        }
        image.emplace(width, height, std::move(pixels));
    }
    cairo_surface_destroy(surface);
    return image;
}

nlohmann::json RunFolder::settings() const {
    return nlohmann::json::parse(contents(path / "defaults" / (std::string(ownBundleIdentifier) + ".json")),
                                 nullptr, false);
}

CGRect frameOf(const nlohmann::json& item) {
    const nlohmann::json& f = item["frame"];
    return {f[0].get<double>(), f[1].get<double>(), f[2].get<double>(), f[3].get<double>()};
}

std::vector<Display> displaysOf(const nlohmann::json& scene) {
    std::vector<Display> displays;
    // Only the frame is copied into each Display; its other members keep their defaults.
    for (const nlohmann::json& display : scene["displays"]) displays.push_back({.frame = frameOf(display)});
    return displays;
}

bool isInSight(const nlohmann::json& scene, const nlohmann::json& window) {
    return inSight(frameOf(window), displaysOf(scene));
}

size_t windowsInSight(const nlohmann::json& scene) {
    // The displays are built once and reused for every window.
    const std::vector<Display> displays = displaysOf(scene);
    return static_cast<size_t>(std::ranges::count_if(
        scene["windows"], [&](const nlohmann::json& window) { return inSight(frameOf(window), displays); }));
}

std::vector<nlohmann::json> windowsOf(const nlohmann::json& scene, const std::string& app) {
    std::vector<nlohmann::json> found;
    for (const nlohmann::json& window : scene["windows"])
        if (window["app"] == app) found.push_back(window);
    return found;
}

nlohmann::json windowWithID(const nlohmann::json& scene, uint32_t id) {
    for (const nlohmann::json& window : scene["windows"])
        if (window["id"] == id) return window;
    // A null JSON value marks "no such window". frameOf must not be given it.
    return nullptr;
}

nlohmann::json focusedWindow(const nlohmann::json& scene) {
    for (const nlohmann::json& window : scene["windows"])
        if (window["focused"] == true) return window;
    return nullptr;
}

}  // namespace corvalen::run_testing
