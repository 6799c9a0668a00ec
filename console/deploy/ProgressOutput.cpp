/*
 * Turns UTF-16 progress and failure text into flushed UTF-8 lines on standard output.
 */
#include "console/deploy/ProgressOutput.h"

#include "console/deploy/DeploymentNames.h"
#include "console/deploy/LastErrorText.h"
#include "platform/text/Utf16.h"
#include "platform/win32/LastError.h"

#include <cstdio>
#include <string>

namespace deploy {

void WriteProgress(std::u16string_view text) {
    const std::string line = platform::ToUtf8(text);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void WriteFailure(platform::WideFormat<LPCWSTR> format) {
    // The error is saved first because fetching its text and writing the line make further system
    // calls that may replace it. It is restored at the end so that callers can still return it.
    const DWORD lastError = GetLastError();
    WCHAR errorText[kErrorTextCapacity];
    LastErrorText(errorText, kErrorTextCapacity);
    WriteProgress(platform::FormatString<LPCWSTR>(format, errorText));
    SetLastError(lastError);
}

} // namespace deploy
