#pragma once
// Carries out a planned section on this computer and keeps the install record up to date.
#include "platform/win32/WinTypes.h"

#include <string>

namespace infengine {

struct SectionPlan;
class InstallRecord;

// Order: DelFiles, CopyFiles, DelReg, AddReg, then the folders and keys the record holds that
// nothing recorded is left in are removed. Removals touch only what `record` says an install
// created. Files and registry entries that did not exist before are recorded as created.
// When a copy or a registry write fails, everything this call created is taken away again and
// `record` is left as it was; the failing status is returned with `problem` naming the step.
// A removal that fails is named in `problem` and the rest still runs; the entry stays recorded.
DWORD ApplyPlan(const SectionPlan& plan, InstallRecord& record, std::string& problem);

} // namespace infengine
