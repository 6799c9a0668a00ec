#pragma once
// What one section of an INF script asks for, worked out in full before anything is changed:
// the paths and registry entries its directives name, in the order they are carried out.
#include "platform/win32/WinTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace inf {
class InfFile;
}

namespace infengine {

class DirectoryIds;

struct FileCopy {
    std::u16string source; // NT path of the file beside the script
    std::u16string folder; // NT path of the destination folder
    std::u16string target; // folder + "\" + name
};

struct ValueWrite {
    std::u16string key;   // below HKEY_LOCAL_MACHINE
    std::u16string name;  // "" for the key's default value
    bool keyOnly = false; // the line names a key and no value
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct RegistryRemoval {
    std::u16string key;
    std::optional<std::u16string> name; // absent: the key with everything in it
};

struct SectionPlan {
    std::vector<std::u16string> fileRemovals;      // DelFiles: NT paths
    std::vector<FileCopy> copies;                  // CopyFiles
    std::vector<RegistryRemoval> registryRemovals; // DelReg
    std::vector<ValueWrite> registryWrites;        // AddReg
};

// Plans `section` of `script`, whose folder is `scriptFolder` (an NT path: the source of the
// files it copies). A script that asks for anything this engine does not carry out, names a
// section, string, directory id or file that is not there, or is malformed is refused:
// ERROR_NOT_SUPPORTED or ERROR_BAD_FORMAT (ERROR_FILE_NOT_FOUND for a missing source file,
// ERROR_NOT_FOUND for a missing section) with `problem` saying what and where, by name.
DWORD PlanSection(const inf::InfFile& script, std::u16string_view section, std::u16string_view scriptFolder,
                  const DirectoryIds& directories, SectionPlan& plan, std::string& problem);

} // namespace infengine
