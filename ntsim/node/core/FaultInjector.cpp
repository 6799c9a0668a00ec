/*
 * Keeps one-time failures as files in a faults folder, one file per operation. Plan appends an
 * error number as a line. Take removes the first line under an exclusive flock, returns its
 * number, and deletes the file once only spaces and newlines remain. Because of the file lock,
 * ntlab can plan failures while a running ntnode takes them. Plan accepts only the names in
 * Operations, while Take accepts any name that passes IsOperationName.
 */
#include "ntsim/node/core/FaultInjector.h"

#include "platform/files/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ntsim::node {
namespace {

// Letters, digits and underscore only, 1 to 64 characters, so no '/' or ".." can reach the file
// path built from the name.
bool IsOperationName(std::string_view name) {
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// The whole content of an open file.
std::string ReadAll(int fd) {
    std::string content;
    char buffer[512];
    ::lseek(fd, 0, SEEK_SET);
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
}

} // namespace

FaultInjector::FaultInjector(std::filesystem::path folder) : m_folder(std::move(folder)) {}

// Returns nullopt without touching the disk for a bad name, and returns nullopt for an operation
// with no plan file.
std::optional<DWORD> FaultInjector::Take(std::string_view operation) const {
    if (!IsOperationName(operation)) {
        return std::nullopt;
    }
    std::filesystem::path file = m_folder / std::string(operation);
    platform::UniqueFd fd(::open(file.c_str(), O_RDWR | O_CLOEXEC));
    if (!fd.Valid()) {
        return std::nullopt;
    }
    ::flock(fd.Get(), LOCK_EX); // held until the descriptor closes
    std::string content = ReadAll(fd.Get());
    std::optional<DWORD> error;
    // Only the first line counts; with no newline, the whole content is that line.
    std::size_t lineEnd = content.find('\n');
    std::string_view first = std::string_view(content).substr(0, lineEnd);
    DWORD value = 0;
    auto [ptr, code] = std::from_chars(first.data(), first.data() + first.size(), value);
    // The first line is consumed even when it is empty or is not wholly a decimal number that fits
    // a DWORD, but such a line gives no error. For example, "64\n5\n" gives 64 and leaves "5\n",
    // while "x1\n" gives nullopt and leaves nothing.
    if (code == std::errc() && ptr == first.data() + first.size() && !first.empty()) {
        error = value;
    }
    std::string rest = lineEnd == std::string::npos ? std::string() : content.substr(lineEnd + 1);
    // With nothing left, the file is removed so the next Take finds no file. Otherwise the rest is
    // written back over the content from offset 0 while the lock is still held.
    if (rest.find_first_not_of(" \n") == std::string::npos) {
        ::unlink(file.c_str());
    } else {
        (void)!::ftruncate(fd.Get(), 0);
        ::lseek(fd.Get(), 0, SEEK_SET);
        (void)!::write(fd.Get(), rest.data(), rest.size());
    }
    return error;
}

const std::vector<std::string_view>& FaultInjector::Operations() {
    static const std::vector<std::string_view> operations = {
        "CloseHandle",         "CloseServiceHandle", "ControlService",     "CopyFileW",
        "CreateFileW",         "CreateNamedPipeW",   "CreateServiceW",     "DeleteFileW",
        "DeleteService",       "NetShareAdd",        "NetShareDel",        "NetShareGetInfo",
        "OpenSCManagerW",      "OpenServiceW",       "QueryServiceStatus", "ReadFile",
        "RegConnectRegistryW", "RegCreateKeyExW",    "RegDeleteKeyW",      "RegDeleteValueW",
        "RegOpenKeyExW",       "RegQueryValueExW",   "RegSetValueExW",     "RegisterEventSourceW",
        "ReportEventW",        "StartServiceW",
    };
    return operations;
}

bool FaultInjector::Plan(const std::filesystem::path& folder, std::string_view operation, DWORD error,
                         std::string& message) {
    const std::vector<std::string_view>& known = Operations();
    if (std::find(known.begin(), known.end(), operation) == known.end()) {
        // For example: no operation "Foo" takes a planned failure; these do: CloseHandle
        // CloseServiceHandle ...
        message = "no operation \"" + std::string(operation) + "\" takes a planned failure; these do:";
        for (std::string_view name : known) {
            message += " " + std::string(name);
        }
        return false;
    }
    std::error_code ignored;
    // A folder that cannot be made shows up as the open's error below.
    std::filesystem::create_directories(folder, ignored);
    std::filesystem::path file = folder / std::string(operation);
    // O_APPEND and the lock keep lines from concurrent Plans from mixing, and they add to any
    // lines not yet taken.
    platform::UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (!fd.Valid()) {
        message = file.string() + ": " + std::strerror(errno);
        return false;
    }
    ::flock(fd.Get(), LOCK_EX);
    // For error 64 this appends "64\n", which Take reads back as 64.
    std::string line = std::to_string(error) + "\n";
    bool written = ::write(fd.Get(), line.data(), line.size()) == static_cast<ssize_t>(line.size());
    fd.Reset(); // releases the lock
    if (!written) {
        message = file.string() + ": cannot be written";
    }
    return written;
}

} // namespace ntsim::node
