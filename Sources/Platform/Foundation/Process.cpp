/*
 * Simulates launching a program. run looks the executable up in the installed process state,
 * records the launch, gets the program's outcome at once and writes its output into the pipes or
 * handles named as outputs, stamped with the exit time. A pipe keeps up to its capacity unread,
 * and the rest stays blocked. The process counts as running until the reader drains the blocked
 * bytes. Reads and waits spend the time left until the exit, and a read or wait that could never
 * end stops with a fatal error.
 */
#include "Platform/Foundation/Process.h"

#include <algorithm>

#include "Platform/Clock.h"
#include "Platform/Dispatch/Executor.h"
#include "Platform/Foundation/Installed.h"
#include "Platform/Foundation/ProcessState.h"

namespace corvalen {

namespace {

using process::Channel;

void waitUntil(double time) {
    const double now = CACurrentMediaTime();
    if (time > now) spendTime(time - now);
}

NSError missingFile(const std::string& path) {
    // With no slash, find_last_of gives npos and npos + 1 wraps to 0, so the whole path becomes
    // the name.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    return {"NSCocoaErrorDomain", 4, "The file \u201c" + name + "\u201d doesn\u2019t exist."};
}

// The program writes all its output at once; what does not fit waits for the reader.
void write(Channel& channel, const std::string& bytes, double exit) {
    std::lock_guard lock(channel.mutex);
    // Once written, the parent no longer counts as holding the write end, and the latest writer's
    // exit bounds the reader's wait. After the reader has closed, the bytes are dropped.
    channel.parentHoldsWriteEnd = false;
    channel.writersExit = std::max(channel.writersExit, exit);
    if (channel.readerClosed) return;
    // Room is what the capacity leaves after the unread bytes. With a capacity of 16 and 10 bytes
    // unread, 6 bytes of an 8-byte output become unread and 2 become blocked.
    const std::size_t room = Pipe::capacity - std::min(Pipe::capacity, channel.unread.size());
    const std::size_t fits = std::min(room, bytes.size());
    channel.unread.insert(channel.unread.end(), bytes.begin(),
                          bytes.begin() + static_cast<std::ptrdiff_t>(fits));
    channel.blocked.insert(channel.blocked.end(), bytes.begin() + static_cast<std::ptrdiff_t>(fits),
                           bytes.end());
}

std::shared_ptr<Channel> channelOf(const Process::Output& output) {
    if (const Pipe* pipe = std::get_if<Pipe>(&output)) return pipe->fileHandleForWriting().channel();
    if (const FileHandle* handle = std::get_if<FileHandle>(&output)) return handle->channel();
    return nullptr;
}

}  // namespace

FileHandle FileHandle::nullDevice() { return FileHandle(nullptr, true); }

std::vector<uint8_t> FileHandle::readDataToEndOfFile() const {
    if (!channel_ || writeEnd_) return {};
    std::vector<uint8_t> data;
    double exit = 0;
    {
        std::lock_guard lock(channel_->mutex);
        if (channel_->parentHoldsWriteEnd)
            dispatchFatal("deadlock: reading to the end of a pipe whose write end this process still holds");
        // The reader takes the unread and blocked bytes together, as if it had drained the pipe
        // while the program wrote, then waits for the last writer's exit.
        data = std::move(channel_->unread);
        data.insert(data.end(), channel_->blocked.begin(), channel_->blocked.end());
        channel_->unread.clear();
        channel_->blocked.clear();
        exit = channel_->writersExit;
    }
    waitUntil(exit);
    return data;
}

void FileHandle::closeFile() const {
    if (!channel_) return;
    std::lock_guard lock(channel_->mutex);
    if (writeEnd_) {
        channel_->parentHoldsWriteEnd = false;
    } else {
        channel_->readerClosed = true;
        channel_->unread.clear();
        channel_->blocked.clear();
    }
}

Pipe::Pipe() : channel_(std::make_shared<Channel>()) {}

std::optional<NSError> Process::run() {
    if (run_) return NSError{"NSCocoaErrorDomain", 3587, "The process was already launched."};
    auto state = InstalledState<process::State>::current();
    process::Program program;
    {
        std::lock_guard lock(state->mutex);
        auto found = state->programs.find(executablePath);
        if (found == state->programs.end()) return missingFile(executablePath);
        program = found->second;
        state->launches.push_back({executablePath, arguments});
    }
    const ProcessOutcome outcome = program(arguments);
    auto started = std::make_shared<process::Run>();
    // A negative duration counts as none, so the exit is never earlier than the launch.
    started->exit = CACurrentMediaTime() + std::max(0.0, outcome.duration);
    started->status = outcome.status;
    for (auto [output, bytes] : {std::pair{&standardOutput, &outcome.standardOutput},
                                 std::pair{&standardError, &outcome.standardError}}) {
        auto channel = channelOf(*output);
        if (!channel) continue;
        write(*channel, *bytes, started->exit);
        started->pipes.push_back(channel);
    }
    run_ = started;
    return std::nullopt;
}

bool Process::isRunning() const {
    if (!run_) return false;
    if (CACurrentMediaTime() < run_->exit) return true;
    return std::any_of(run_->pipes.begin(), run_->pipes.end(), [](const std::shared_ptr<Channel>& channel) {
        std::lock_guard lock(channel->mutex);
        return !channel->blocked.empty();
    });
}

void Process::waitUntilExit() const {
    if (!run_) return;
    for (const auto& channel : run_->pipes) {
        std::lock_guard lock(channel->mutex);
        if (!channel->blocked.empty())
            dispatchFatal("deadlock: waiting for a process that can't exit before its full pipe is read");
    }
    waitUntil(run_->exit);
}

// Zero until a launched run has ended.
int32_t Process::terminationStatus() const { return run_ && !isRunning() ? run_->status : 0; }

}  // namespace corvalen
