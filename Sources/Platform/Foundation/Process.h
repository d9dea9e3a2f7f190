#pragma once

// Running another program and reading what it writes. The programs are simulated
// (Controls/Processes.h): each answers its arguments with the output it writes, the
// time it runs and its exit status; a program that is not there fails to launch.
//
// Pipes hold what is written to them until it is read, up to `Pipe::capacity` bytes:
// a program whose output does not fit waits until it is read, and exits only after
// all of it went into the pipe. So waiting for its exit before reading its pipe
// would hang for ever; the stand-in reports that as a deadlock (dispatchFatal), as
// it does reading a pipe whose write end this process still holds.
//
//     Process process;
//     process.executablePath = "/usr/bin/osascript";
//     process.arguments = {"-e", script};
//     process.standardOutput = FileHandle::nullDevice();
//     Pipe errors;
//     process.standardError = errors;
//     if (auto failure = process.run()) ...                  // it did not start
//     auto text = errors.fileHandleForReading().readDataToEndOfFile();   // until it exits
//     process.waitUntilExit();
//     ... process.terminationStatus() ...

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Platform/Foundation/Error.h"

namespace corvalen {

namespace process {
struct Channel;
struct Run;
}  // namespace process

class FileHandle {
public:
    // Swallows whatever is written to it.
    static FileHandle nullDevice();

    // Every byte until the write end is closed, waiting for writers still running.
    std::vector<uint8_t> readDataToEndOfFile() const;
    // Closes this end. Closing a pipe's write end lets its reader reach the end.
    void closeFile() const;

    // For the stand-in's own code.
    const std::shared_ptr<process::Channel>& channel() const { return channel_; }
    bool isWriteEnd() const { return writeEnd_; }

private:
    FileHandle(std::shared_ptr<process::Channel> channel, bool writeEnd)
        : channel_(std::move(channel)), writeEnd_(writeEnd) {}
    friend class Pipe;

    std::shared_ptr<process::Channel> channel_;  // null: the null device
    bool writeEnd_;
};

// A one-way channel. Copies of a Pipe are the same pipe.
class Pipe {
public:
    static constexpr std::size_t capacity = 65'536;

    Pipe();
    FileHandle fileHandleForReading() const { return FileHandle(channel_, false); }
    FileHandle fileHandleForWriting() const { return FileHandle(channel_, true); }

private:
    std::shared_ptr<process::Channel> channel_;
};

class Process {
public:
    using Output = std::variant<std::monostate, FileHandle, Pipe>;  // none: the parent's own

    std::string executablePath;
    std::vector<std::string> arguments;
    Output standardOutput;
    Output standardError;

    // Starts the program; the failure when it can't be started. A process starts once.
    std::optional<NSError> run();
    bool isRunning() const;
    // Waits until the program has exited; at once when it never started.
    void waitUntilExit() const;
    // The exit status once it has exited, else 0.
    int32_t terminationStatus() const;

private:
    std::shared_ptr<process::Run> run_;
};

}  // namespace corvalen
