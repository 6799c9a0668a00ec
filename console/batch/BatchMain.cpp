#include "console/batch/BatchMain.h"

#include "console/batch/BatchOptions.h"
#include "console/batch/BatchProgress.h"
#include "console/batch/DocumentJson.h"
#include "console/deploy/AgentDeployment.h"
#include "console/report/ReportPages.h"
#include "console/run/NewDocumentFlow.h"
#include "console/store/DocumentFile.h"
#include "console/text/ConfigurationName.h"
#include "console/text/ConsoleText.h"
#include "platform/files/UniqueFd.h"
#include "platform/lab/LabDirectory.h"
#include "platform/lab/LabEnvironment.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf16.h"
#include "resources/console/StringIds.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace console::batch {
namespace {

// While the JSON or the printed report goes to standard output, everything else written there (the
// deployment's lines) goes to standard error; the results are written to the saved standard output.
class StandardOutputForResults {
public:
    StandardOutputForResults() : m_results(::dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        if (m_results.Valid()) {
            ::dup2(STDERR_FILENO, STDOUT_FILENO);
        }
    }
    ~StandardOutputForResults() {
        if (m_results.Valid()) {
            std::fflush(stdout);
            ::dup2(m_results.Get(), STDOUT_FILENO);
        }
    }
    StandardOutputForResults(const StandardOutputForResults&) = delete;
    StandardOutputForResults& operator=(const StandardOutputForResults&) = delete;

    bool Write(const std::string& text) const {
        std::size_t written = 0;
        while (m_results.Valid() && written < text.size()) {
            const ssize_t count = ::write(m_results.Get(), text.data() + written, text.size() - written);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                return false;
            }
            written += static_cast<std::size_t>(count);
        }
        return m_results.Valid();
    }

private:
    platform::UniqueFd m_results; // the standard output the results go to
};

void PrintError(const std::string& message) {
    std::fputs(("vtarn: " + message + "\n").c_str(), stderr);
}

// The administrator check of the node page: a computer that does not exist or that this account
// does not administer is refused with the wizard's texts. Returns false after a refusal.
bool CheckNodes(const std::vector<std::string>& nodes) {
    for (const std::string& node : nodes) {
        const std::u16string name = platform::ToUtf16(node);
        const DWORD access = deploy::CheckAdminAccess(name.c_str());
        if (access == deploy::kAdminAccessGranted) {
            continue;
        }
        const UINT text = access == deploy::kAdminAccessDenied ? console_strings::kAccessDenied
                                                               : console_strings::kNoSuchComputer;
        PrintError(node + ": " + platform::ToUtf8(ConsoleText(text)));
        return false;
    }
    return true;
}

int RunDocument(const BatchOptions& options, store::CMDIEXAMPLEDoc& document) {
    if (!platform::lab::LabFolder()) {
        PrintError("no lab: VTARN_LAB names none, so no computer can be reached");
        return kExitUnavailable;
    }
    if (const std::string problem = platform::lab::NetworkProblem(); !problem.empty()) {
        PrintError("the lab cannot be read, so no computer can be reached: " + problem);
        return kExitUnavailable;
    }
    if (!CheckNodes(options.nodes)) {
        return kExitUnavailable;
    }
    // Outlives every worker and the flow; large enough to keep off the stack.
    const auto state = std::make_unique<run::VerificationState>();
    state->selection.nodeCount = static_cast<LONG>(options.nodes.size());
    state->selection.configuration = *options.configuration;
    for (std::size_t i = 0; i < options.nodes.size(); ++i) {
        state->selection.computers[i] =
            platform::ToUpper(std::u16string_view(platform::ToUtf16(options.nodes[i])));
    }
    BatchProgress progress;
    run::RunNewDocument(*state, document, &progress);
    return kExitPass;
}

int ExitStatus(store::Verdict verdict) {
    switch (verdict) {
    case store::Verdict::Pass:
        return kExitPass;
    case store::Verdict::Warn:
        return kExitWarn;
    case store::Verdict::Fail:
        return kExitFail;
    }
    return kExitFail;
}

bool WriteTextFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) {
        PrintError(path + ": cannot be written: " + std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace

int BatchMain(const std::vector<std::string>& arguments) {
    BatchOptions options;
    std::string error;
    if (!ParseBatchOptions(arguments, options, error)) {
        PrintError(error);
        std::fputs(BatchUsage(), stderr);
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(BatchHelp(), stdout);
        return kExitPass;
    }
    std::unique_ptr<StandardOutputForResults> resultsOutput;
    if (options.jsonFile == "-" || options.reportFile == "-") {
        resultsOutput = std::make_unique<StandardOutputForResults>();
    }

    store::CMDIEXAMPLEDoc document;
    if (options.openFile) {
        std::string message;
        if (!store::OpenDocumentFile(*options.openFile, document, message)) {
            PrintError(message);
            return kExitBadDocument;
        }
    } else if (const int status = RunDocument(options, document); status != kExitPass) {
        return status;
    }

    if (options.saveFile) {
        std::string message;
        if (!store::SaveDocumentFile(*options.saveFile, document, message)) {
            PrintError(message);
            return kExitCannotWrite;
        }
    }
    const store::VerdictWords words{ConsoleText(console_strings::kFail), ConsoleText(console_strings::kWarn)};
    if (options.jsonFile) {
        const std::string json = DocumentJson(document, ConfigurationName(document.configuration), words);
        const bool written =
            options.jsonFile == "-" ? resultsOutput->Write(json) : WriteTextFile(*options.jsonFile, json);
        if (!written) {
            return kExitCannotWrite;
        }
    }
    if (options.reportFile) {
        const std::string text = platform::ToUtf8(report::ReportPagesText(
            report::PaginateReport(report::BuildReportTree(document), report::kTextPageSize)));
        const bool written =
            options.reportFile == "-" ? resultsOutput->Write(text) : WriteTextFile(*options.reportFile, text);
        if (!written) {
            return kExitCannotWrite;
        }
    }
    return ExitStatus(store::ConfigurationVerdict(document, words));
}

} // namespace console::batch
