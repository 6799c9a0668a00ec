// ntlab events NODE: a computer's event log, oldest first, read from its state folder (so it
// works whether or not the computer runs).
#include "ntsim/lab/LabLayout.h"
#include "ntsim/node/eventlog/EventLogStore.h"
#include "ntsim/ntlab/LabCommand.h"
#include "platform/eventlog/EventLog.h"
#include "platform/lab/LabFileError.h"
#include "platform/lab/LabNetwork.h"
#include "platform/text/Utf16.h"

#include <cstdio>
#include <ctime>

namespace ntsim::ntlab {
namespace {

// Maps an event type to its printed word; any value not listed, 0 among them, prints as "success".
const char* TypeWord(WORD type) {
    switch (type) {
    case EVENTLOG_ERROR_TYPE:
        return "error";
    case EVENTLOG_WARNING_TYPE:
        return "warning";
    case EVENTLOG_INFORMATION_TYPE:
        return "information";
    case EVENTLOG_AUDIT_SUCCESS:
        return "audit success";
    case EVENTLOG_AUDIT_FAILURE:
        return "audit failure";
    default:
        return "success";
    }
}

// Formats seconds since the epoch as UTC through gmtime_r; 0 gives "1970-01-01 00:00:00", 19
// characters, well inside the 32-byte buffer.
std::string TimeText(std::int64_t seconds) {
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

} // namespace

// Takes exactly one argument, the computer's name; a wrong count or an unknown computer exits with
// kBadInput.
int EventsCommand(LabInvocation& invocation) {
    if (invocation.arguments.size() != 1) {
        std::fprintf(stderr, "usage: ntlab events NODE\n");
        return kBadInput;
    }
    lab::LabLayout layout(invocation.LabFolder());
    platform::lab::LabNetwork network;
    const platform::lab::ComputerDef* computer = nullptr;
    if (!FindLabComputer(layout, invocation.arguments[0], network, computer)) {
        return kBadInput;
    }
    try {
        // ReadAll reads the log file directly, and any LabFileError it throws is reported below as
        // bad input.
        for (const node::EventRecord& event :
             node::EventLogStore::ReadAll(layout.EventLogFile(computer->name))) {
            // One line per record: number, time, log, type word, source, category and id, then "
            // user NAME" when a user is set; each insertion string follows on its own line,
            // indented four spaces.
            std::printf("%u %s UTC %s %s %s category %u id %u", event.recordNumber,
                        TimeText(event.timeWritten).c_str(), event.log.c_str(), TypeWord(event.type),
                        platform::ToUtf8(event.source).c_str(), static_cast<unsigned>(event.category),
                        event.eventId);
            if (!event.user.empty()) {
                std::printf(" user %s", event.user.c_str());
            }
            std::printf("\n");
            for (const std::u16string& text : event.strings) {
                std::printf("    %s\n", platform::ToUtf8(text).c_str());
            }
        }
    } catch (const platform::lab::LabFileError& error) {
        std::fprintf(stderr, "ntlab: %s\n", error.what());
        return kBadInput;
    }
    return 0;
}

} // namespace ntsim::ntlab
