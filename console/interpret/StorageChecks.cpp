// The rules the storage categories of both kit families share for turning failed checks into a
// failed status.
#include "console/interpret/StorageInterpretation.h"
#include "console/text/ConsoleText.h"
#include "resources/console/StringIds.h"

namespace console::interpret {

bool AnyCheckFailed(const std::vector<std::u16string>& lines, std::size_t first) {
    const std::u16string fail = ConsoleText(console_strings::kFail);
    const std::u16string groupFail = ConsoleText(console_strings::kGroupFail);
    for (std::size_t word = first; word < lines.size(); word += 2) {
        if (lines[word] == fail || lines[word] == groupFail) {
            return true;
        }
    }
    return false;
}

void FailSharedTestOnAFailedDrive(std::vector<std::u16string>& shared) {
    constexpr std::size_t kFirstDrive = 2; // after the shared test's own status and title
    if (!shared.empty() && AnyCheckFailed(shared, kFirstDrive)) {
        shared.front() = ConsoleText(console_strings::kFail);
    }
}

} // namespace console::interpret
