#pragma once
// The batch run's progress lines on standard error, one per node and step
// ("NODE1: system software tests (procedures 3 and 4)").
#include "console/run/RunProgress.h"

namespace console::batch {

class BatchProgress final : public run::RunProgress {
public:
    void StepStarted(int node, const std::u16string& computer, run::RunStep step) override;
};

} // namespace console::batch
