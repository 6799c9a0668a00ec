#pragma once
// The destination directory ids an INF names its folders by, as paths of the computer this
// process runs on: 10 the Windows directory (the system root), 11 its SYSTEM32, 17 its INF
// folder, 24 and 30 the root of the system drive (written "C:", so "%24%\Program Files" reads
// as a path). Other ids are not offered.
#include "platform/win32/WinTypes.h"

#include <optional>
#include <string>

namespace infengine {

class DirectoryIds {
public:
    // Reads the system root from the registry (inf::ReadSystemRoot); its status when it cannot.
    DWORD Load();
    explicit DirectoryIds(std::u16string systemRoot = {}) : m_systemRoot(std::move(systemRoot)) {}

    std::optional<std::u16string> Path(unsigned id) const;

private:
    std::u16string m_systemRoot;
};

} // namespace infengine
