/*
 * Implements event source registration and reporting by sending each call to the ntnode of the
 * named computer. A registered source becomes a handle in a process-wide table. ReportEventW and
 * DeregisterEventSource find the source's computer and name through that handle. Every call checks
 * its arguments locally before any remote call is made.
 */
#include "platform/eventlog/EventLog.h"

#include "platform/eventlog/EventWire.h"
#include "platform/files/internal/ObjectTable.h"
#include "platform/lab/NodeConnection.h"
#include "platform/text/Utf16.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

namespace {

namespace eventwire = platform::eventwire;

struct EventSource {
    std::u16string computer; // "" for this computer
    std::u16string source;
};

// The table is created on first use and never destroyed.
platform::ObjectTable<EventSource>& Sources() {
    static auto* sources = new platform::ObjectTable<EventSource>;
    return *sources;
}

const RPC_CLIENT_INTERFACE& EventLogInterface() {
    static const RPC_CLIENT_INTERFACE clientInterface =
        platform::lab::ClientInterface(eventwire::kInterfaceId);
    return clientInterface;
}

// Transport failures that mean the computer cannot be reached become RPC_S_SERVER_UNAVAILABLE, and
// other transport errors pass through unchanged. Once the call goes through, the ntnode's own
// status is the result.
template <class Request>
DWORD CallEventLog(const std::u16string& computer, std::uint32_t opnum, Request& request) {
    platform::wire::StatusReply reply;
    DWORD status = platform::lab::CallAsThisProcess(computer, EventLogInterface(), opnum, request, reply);
    if (status != ERROR_SUCCESS) {
        return platform::lab::IsUnreachable(status) ? RPC_S_SERVER_UNAVAILABLE : status;
    }
    return reply.status;
}

} // namespace

HANDLE RegisterEventSourceW(LPCWSTR uncServerName, LPCWSTR sourceName) {
    std::u16string_view source = platform::WideView(sourceName);
    if (source.empty()) {
        return platform::Fail(ERROR_INVALID_PARAMETER, nullptr);
    }
    auto opened = std::make_shared<EventSource>(
        EventSource{std::u16string(platform::WideView(uncServerName)), std::u16string(source)});
    eventwire::OpenRequest request;
    request.source = opened->source;
    // The ntnode must accept the source before a handle exists, so a refused open leaves nothing
    // in the table.
    DWORD status = CallEventLog(opened->computer, eventwire::kOpen, request);
    if (status != ERROR_SUCCESS) {
        return platform::Fail(status, nullptr);
    }
    return Sources().Insert(std::move(opened));
}

// userSid is not sent to the ntnode.
BOOL ReportEventW(HANDLE eventLog, WORD type, WORD category, DWORD eventId, PSID, WORD numStrings,
                  DWORD dataSize, LPCWSTR* strings, LPVOID rawData) {
    std::shared_ptr<EventSource> source = Sources().Find(eventLog);
    if (!source) {
        return platform::Fail(ERROR_INVALID_HANDLE, FALSE);
    }
    // All limits are checked before any string is read, so a null array or oversized data fails
    // without a remote call. A null entry among the strings also fails the whole report.
    if ((numStrings > 0 && strings == nullptr) || numStrings > kMaxEventStrings ||
        (dataSize > 0 && rawData == nullptr) || dataSize > kMaxEventDataBytes) {
        return platform::Fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    eventwire::ReportRequest request;
    request.source = source->source;
    request.type = type;
    request.category = category;
    request.eventId = eventId;
    for (WORD i = 0; i < numStrings; ++i) {
        if (strings[i] == nullptr) {
            return platform::Fail(ERROR_INVALID_PARAMETER, FALSE);
        }
        request.strings.emplace_back(platform::WideView(strings[i]));
    }
    const BYTE* bytes = static_cast<const BYTE*>(rawData);
    request.data.assign(bytes, bytes + dataSize);
    DWORD status = CallEventLog(source->computer, eventwire::kReport, request);
    if (status != ERROR_SUCCESS) {
        return platform::Fail(status, FALSE);
    }
    return TRUE;
}

BOOL DeregisterEventSource(HANDLE eventLog) {
    // Removing the entry makes the handle unknown to any later ReportEventW.
    if (!Sources().Remove(eventLog)) {
        return platform::Fail(ERROR_INVALID_HANDLE, FALSE);
    }
    return TRUE;
}
