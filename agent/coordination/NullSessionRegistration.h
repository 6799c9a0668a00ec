#pragma once
// Opens a pipe of this computer to the null sessions of other computers for a while: the pipe's
// name is put first in LanmanServer's "NullSessionPipes" and taken out again afterwards, so that
// the value is the same before and after.
#include "platform/win32/WinTypes.h"

#include <string>

namespace agent::coordination {

class NullSessionRegistration {
public:
    explicit NullSessionRegistration(std::u16string pipeName) : m_pipeName(std::move(pipeName)) {}
    ~NullSessionRegistration() { Remove(); }
    NullSessionRegistration(const NullSessionRegistration&) = delete;
    NullSessionRegistration& operator=(const NullSessionRegistration&) = delete;

    // Adds the name unless the value lists it already. The value is read into 510 bytes less
    // two a character of the name, so that it still fits 512 bytes with the name; a larger
    // value fails with the registry's ERROR_MORE_DATA. The registry's error, or 0.
    DWORD Add();

    // Takes out the name that Add put in, if the value still lists it; a name that was there
    // before Add stays.
    void Remove();

private:
    std::u16string m_pipeName;
    bool m_added = false;
};

} // namespace agent::coordination
