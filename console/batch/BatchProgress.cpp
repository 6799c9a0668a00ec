#include "console/batch/BatchProgress.h"

#include "console/run/RunStepText.h"
#include "platform/text/Utf16.h"

#include <cstdio>

namespace console::batch {

void BatchProgress::StepStarted(int /*node*/, const std::u16string& computer, run::RunStep step) {
    // One write per line, so that the lines of two workers do not interleave.
    const std::string line = platform::ToUtf8(computer + u": " + run::RunStepText(step)) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

} // namespace console::batch
