#pragma once
// The two drivers of a simulated computer as kernel objects: each handle to "\\.\VltHlth" or
// "\\.\NetDTect" holds one, answering from the computer's hardware profile. Every request
// record is checked for size before it is read.
#include "platform/devices/HardwareProfile.h"
#include "platform/files/Handle.h"

#include <memory>

namespace platform::devices {

class SimulatedHealthDriver : public KernelObject {
public:
    explicit SimulatedHealthDriver(std::shared_ptr<const HardwareProfile> profile)
        : m_profile(std::move(profile)) {}
    DWORD DeviceControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                        DWORD& returned) override;

private:
    DWORD ReadRom(void* out, DWORD outSize, DWORD& returned) const;
    DWORD QuerySlot(const void* in, DWORD inSize, void* out, DWORD outSize, DWORD& returned) const;

    std::shared_ptr<const HardwareProfile> m_profile;
};

class SimulatedDetectionDriver : public KernelObject {
public:
    explicit SimulatedDetectionDriver(std::shared_ptr<const HardwareProfile> profile)
        : m_profile(std::move(profile)) {}
    DWORD DeviceControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                        DWORD& returned) override;

private:
    std::shared_ptr<const HardwareProfile> m_profile;
};

} // namespace platform::devices
