#pragma once
// What a run step does, in words for people ("deploying the agent"): the batch run's progress
// lines and the window's progress window both show it.
#include "console/run/RunProgress.h"

#include <string>

namespace console::run {

std::u16string RunStepText(RunStep step);

} // namespace console::run
