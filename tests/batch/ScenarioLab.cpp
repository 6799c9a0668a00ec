/*
 * Copies a lab folder from the source tree, starts NODE1 and NODE2 on it, and runs vtarn in batch
 * mode against that lab, reading back the report each run saves. The same time scale is set for
 * the nodes through m_scale and passed to vtarn, so both sides wait alike.
 */
#include "tests/batch/ScenarioLab.h"

#include "console/store/DocumentFile.h"
#include "platform/clock/Clock.h"
#include "platform/lab/LabEnvironment.h"

#include <gtest/gtest.h>

namespace batchtest {

namespace {
constexpr const char* kTimeScale = "0.1";
}

ScenarioLab::ScenarioLab(const std::string& lab)
    : m_scale(platform::lab::kTimeScaleVariable, kTimeScale), m_nodes(m_lab) {
    m_lab.WriteBasedOn(std::filesystem::path(TARN_SOURCE_DIR) / "labs" / lab);
    platform::SetTimeScale(1); // this process only waits for the nodes to answer: not scaled
    m_nodes.Start("NODE1");
    m_nodes.Start("NODE2");
}

console::store::CMDIEXAMPLEDoc ScenarioLab::Run(const std::string& arguments) {
    const std::filesystem::path saved = m_lab.Folder() / "run.tarn";
    // Removing the previous save means a failed run cannot hand back an older report.
    std::filesystem::remove(saved);
    const Outcome outcome =
        RunVtarn(m_lab.Folder(), "--batch " + arguments + " --save " + saved.string(),
                 "VTARN_LAB=" + m_lab.Folder().string() + " VTARN_TIME_SCALE=" + kTimeScale);
    console::store::CMDIEXAMPLEDoc document;
    std::string message;
    if (!console::store::OpenDocumentFile(saved, document, message)) {
        ADD_FAILURE() << "vtarn --batch " << arguments << " saved no report (" << message << "), exit status "
                      << outcome.status << ":\n"
                      << outcome.err;
    }
    return document;
}

} // namespace batchtest
