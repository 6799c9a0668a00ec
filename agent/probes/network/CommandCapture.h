#pragma once
// Runs a command line as a child process whose standard streams are anonymous pipes and returns
// what it wrote to its standard output as UTF-16 text: as it stands when the bytes pass the
// system's Unicode text test, otherwise one character per byte, sign-extended (bytes above
// 0x7F become 0xFF80 to 0xFFFF; no code page is applied).
//
// The child is given 10 seconds to end before the first read; reading then goes on until the
// child closes its output. A child that has not closed it kDrainBound after that wait is ended
// (with whatever it started), so that no call waits forever for a tool that never ends.
#include "platform/win32/WinTypes.h"

#include <cstddef>

namespace agent::probes {

inline constexpr DWORD kChildWait = 10000;         // ms before the first read
inline constexpr DWORD kDrainBound = 20000;        // ms of reading after that wait
inline constexpr std::size_t kCaptureBytes = 8000; // the most a capture holds

// Captures the output of `commandLine` (NUL-terminated) into `text` (`textCapacity`
// characters, the NUL included), reading at most `readLimit` bytes (also at most kCaptureBytes
// and, so that the text always fits, at most textCapacity - 1 bytes); what the child
// writes beyond that is read and dropped. 0 with `length` set to the characters of the text
// when the output was read to its end; else the Win32 error that ended the capture (the error
// of a child that cannot be started, WAIT_TIMEOUT for a child that had to be ended), with no
// text.
DWORD CaptureOutput(const WCHAR* commandLine, std::size_t readLimit, WCHAR* text, std::size_t textCapacity,
                    std::size_t& length);

} // namespace agent::probes
