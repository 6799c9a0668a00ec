/*
 * Runs one section of an INF script from start to end: parses the script, loads the directory ids,
 * plans the whole section, loads the install record for the script's file name, applies the plan
 * and saves the record. Each stage returns its status at once on failure, with `problem` rewritten
 * to say which stage and input failed. Only ApplyPlan and Save come after the plan is complete.
 */
#include "setup/engine/RunHinfSection.h"

#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"
#include "setup/engine/ApplyPlan.h"
#include "setup/engine/DirectoryIds.h"
#include "setup/engine/InstallRecord.h"
#include "setup/engine/SectionPlan.h"
#include "setup/inf/InfFile.h"

namespace infengine {

DWORD RunHinfSection(const EngineRequest& request, std::string& problem) {
    const std::u16string& path = request.scriptPath;
    std::string pathText = platform::ToUtf8(path);
    inf::InfFile script;
    std::string parseProblem;
    DWORD status = inf::InfFile::Load(path, script, parseProblem);
    if (status != ERROR_SUCCESS) {
        // An empty parser message means the file could not be read at all; otherwise the parser's
        // own message says what is malformed.
        problem = pathText + (parseProblem.empty() ? ": cannot be read (error " + std::to_string(status) + ")"
                                                   : ": " + parseProblem);
        return status;
    }
    DirectoryIds directories;
    status = directories.Load();
    if (status != ERROR_SUCCESS) {
        problem = "the system root cannot be read from the registry (error " + std::to_string(status) + ")";
        return status;
    }
    // Splits at the last slash or backslash: "C:\\a\\b.inf" gives folder "C:\\a" and name "b.inf".
    // With no separator, the folder is "." and the whole path is the name. The name keys the
    // install record.
    std::size_t slash = path.find_last_of(u"\\/");
    std::u16string folder = slash == std::u16string::npos ? u"." : path.substr(0, slash);
    std::u16string fileName = slash == std::u16string::npos ? path : path.substr(slash + 1);
    SectionPlan plan;
    status = PlanSection(script, request.section, folder, directories, plan, problem);
    if (status != ERROR_SUCCESS) {
        problem = pathText + ": " + problem;
        return status;
    }
    InstallRecord record(fileName);
    status = record.Load();
    if (status != ERROR_SUCCESS) {
        problem = "the install record " + platform::ToUtf8(record.KeyPath()) + " cannot be read (error " +
                  std::to_string(status) + ")";
        return status;
    }
    status = ApplyPlan(plan, record, problem);
    // Save runs even when ApplyPlan failed, so whatever the record holds after a partial apply is
    // written back.
    DWORD saved = record.Save();
    // An apply failure keeps its own status and problem text; a save error is reported only after
    // a successful apply.
    if (status == ERROR_SUCCESS && saved != ERROR_SUCCESS) {
        problem = "the install record " + platform::ToUtf8(record.KeyPath()) + " cannot be written (error " +
                  std::to_string(saved) + ")";
        status = saved;
    }
    return status;
}

} // namespace infengine
