/*
 * Opens pipes as a client. The router of the pipe's computer lists the instances of a name, each
 * with a port and a ticket, and the client connects to them in turn until one accepts its ticket.
 * WaitNamedPipeW asks the same instances with an empty ticket, and repeats the whole round every
 * kPipeWaitPoll while some instance is busy, until one is free or the deadline passes. A
 * successful open wraps the connected socket in a client handle.
 */
#include "platform/pipes/Pipe.h"
#include "platform/pipes/PipeName.h"
#include "platform/pipes/internal/PipeObjects.h"

#include "platform/clock/Clock.h"
#include "platform/text/Utf16.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

#include <chrono>

namespace platform {
namespace {

constexpr DWORD kDefaultPipeWait = 5000;
constexpr DWORD kPipeWaitPoll = 100;

// Connects to one offered instance and presents `ticket` (empty: only asks whether it is free).
DWORD Knock(const std::string& host, const PipeOffer& offer, std::span<const std::uint8_t> ticket,
            std::shared_ptr<pipewire::Socket>& socket) {
    int fd = pipewire::ConnectTcp(host, offer.port);
    if (fd < 0) {
        return ERROR_FILE_NOT_FOUND; // its server has gone since the router last saw it
    }
    // `socket` is set as soon as the connection exists, so it may still hold a socket when the
    // knock fails; ConnectToPipe resets it.
    socket = std::make_shared<pipewire::Socket>(fd);
    DWORD status = ERROR_FILE_NOT_FOUND;
    if (!pipewire::SendOpenRequest(fd, ticket) || !pipewire::ReadOpenReply(fd, status)) {
        return ERROR_FILE_NOT_FOUND;
    }
    return status;
}

// The outcome over all instances: the first that let the client in, else busy when one was.
DWORD Combine(DWORD sofar, DWORD next) {
    // Example over three instances: FILE_NOT_FOUND with ACCESS_DENIED gives ACCESS_DENIED; with a
    // later PIPE_BUSY that becomes PIPE_BUSY, which then sticks.
    if (sofar == ERROR_PIPE_BUSY || next == ERROR_PIPE_BUSY) {
        return ERROR_PIPE_BUSY;
    }
    return sofar == ERROR_FILE_NOT_FOUND ? next : sofar;
}

} // namespace

DWORD ConnectToPipe(std::u16string_view computer, std::u16string_view name,
                    std::shared_ptr<pipewire::Socket>& socket) {
    std::string host;
    std::vector<PipeOffer> offers;
    DWORD status = CurrentPipeRouterLink()->Open(computer, name, host, offers);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    // Starting at ERROR_FILE_NOT_FOUND lets the first real answer replace it.
    DWORD outcome = ERROR_FILE_NOT_FOUND;
    for (const PipeOffer& offer : offers) {
        // Each knock overwrites `socket`; only the first success returns with it still connected.
        DWORD answer = Knock(host, offer, offer.ticket, socket);
        if (answer == ERROR_SUCCESS) {
            return ERROR_SUCCESS;
        }
        outcome = Combine(outcome, answer);
    }
    // Drops the socket that the last failed knock may have left.
    socket.reset();
    return outcome;
}

// The desired access is not used; both directions are opened.
DWORD OpenPipeClient(std::u16string_view pathText, DWORD, HANDLE& out) {
    out = INVALID_HANDLE_VALUE;
    PipePath path;
    if (!ParsePipePath(pathText, path)) {
        return ERROR_INVALID_NAME;
    }
    std::shared_ptr<pipewire::Socket> socket;
    DWORD status = ConnectToPipe(path.server, path.name, socket);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    HANDLE handle = InsertHandle(std::make_shared<PipeClientObject>(std::move(socket)));
    if (handle == nullptr) {
        return ERROR_TOO_MANY_OPEN_FILES;
    }
    out = handle;
    return ERROR_SUCCESS;
}

} // namespace platform

BOOL WaitNamedPipeW(LPCWSTR lpNamedPipeName, DWORD nTimeOut) {
    platform::PipePath path;
    if (lpNamedPipeName == nullptr || !platform::ParsePipePath(platform::WideView(lpNamedPipeName), path)) {
        return platform::Fail(ERROR_INVALID_NAME, FALSE);
    }
    // NMPWAIT_USE_DEFAULT_WAIT (0) becomes 5000; any other value, including NMPWAIT_WAIT_FOREVER,
    // goes to DeadlineAfter as given.
    auto deadline =
        platform::DeadlineAfter(nTimeOut == NMPWAIT_USE_DEFAULT_WAIT ? platform::kDefaultPipeWait : nTimeOut);
    for (;;) {
        std::string host;
        std::vector<platform::PipeOffer> offers;
        // The router is asked again each round, so instances registered or gone since the last
        // round are seen.
        DWORD status = platform::CurrentPipeRouterLink()->Open(path.server, path.name, host, offers);
        if (status != ERROR_SUCCESS) {
            return platform::Fail(status, FALSE);
        }
        DWORD outcome = ERROR_FILE_NOT_FOUND;
        for (const platform::PipeOffer& offer : offers) {
            std::shared_ptr<platform::pipewire::Socket> socket;
            DWORD answer = platform::Knock(host, offer, {}, socket);
            if (answer == ERROR_SUCCESS) {
                SetLastError(ERROR_SUCCESS);
                return TRUE;
            }
            outcome = platform::Combine(outcome, answer);
        }
        // Only ERROR_PIPE_BUSY keeps waiting; not found, access denied or a router failure end the
        // wait at once.
        if (outcome != ERROR_PIPE_BUSY) {
            return platform::Fail(outcome, FALSE);
        }
        // The deadline is checked after a round, so even a wait that has already run out asks
        // every instance once.
        if (std::chrono::steady_clock::now() >= deadline) {
            return platform::Fail(ERROR_SEM_TIMEOUT, FALSE);
        }
        Sleep(platform::kPipeWaitPoll);
    }
}
