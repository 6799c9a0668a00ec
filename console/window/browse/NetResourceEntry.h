#pragma once
// An owned copy of one network resource as the network enumeration returns it: the four numbers
// and each text that is present.
#include "platform/wnet/WNet.h"

#include <optional>
#include <string>

namespace console::window {

struct NetResourceEntry {
    DWORD scope = 0;
    DWORD type = 0;
    DWORD displayType = 0;
    DWORD usage = 0;
    std::optional<std::u16string> localName;
    std::optional<std::u16string> remoteName; // a server's: "\\NAME"
    std::optional<std::u16string> comment;
    std::optional<std::u16string> provider;

    static NetResourceEntry Copy(const NETRESOURCEW& resource);

    // The record to open this resource with: its texts point into this entry, so it is valid
    // while the entry lives unchanged.
    NETRESOURCEW Record();
};

} // namespace console::window
