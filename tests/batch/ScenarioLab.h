#pragma once
// A lab of the source tree (labs/default, a scenario under labs/scenarios) copied onto free ports
// with NODE1 and NODE2 running, and the verifications vtarn --batch makes on it.
#include "console/store/CMDIEXAMPLEDoc.h"
#include "tests/batch/BatchRun.h"
#include "tests/lab/support/NodeProcesses.h"
#include "tests/lab/support/TempLab.h"

#include <string>

namespace batchtest {

class ScenarioLab {
public:
    // `lab`: the folder below labs/ ("default", "scenarios/subnet-overlap").
    explicit ScenarioLab(const std::string& lab);

    // Runs vtarn --batch with `arguments` (the kit and the nodes) at a small time scale and
    // returns the document it saved; a run that saves none is a test failure (and an empty one).
    console::store::CMDIEXAMPLEDoc Run(const std::string& arguments);

    const labtest::TempLab& Lab() const { return m_lab; }

private:
    labtest::TempLab m_lab;
    // The computers' processes (the agents) wait at the small scale too.
    labtest::ScopedVariable m_scale;
    labtest::NodeProcesses m_nodes;
};

} // namespace batchtest
