// The hardware tables of a machine profile: what is left out is a certified server, and hardware
// that could not exist is refused with the file's line, the field and what was expected.
#include "platform/devices/HardwareProfile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace {

using platform::devices::HardwareProfile;
using platform::lab::LabFileError;
using platform::lab::TableReader;

// The root reader is named "machine.toml" with an empty path, and refusals quote both.
HardwareProfile Read(const std::string& text) {
    toml::table document = toml::parse(text);
    TableReader root(document, "machine.toml", "");
    return platform::devices::ReadHardwareProfile(root);
}

// A profile that is accepted returns "accepted", which no expected message contains, so the case
// fails with the text shown. Exceptions other than LabFileError propagate.
std::string Refusal(const std::string& text) {
    try {
        Read(text);
    } catch (const LabFileError& error) {
        return error.what();
    }
    return "accepted";
}

TEST(HardwareProfile, WhatIsLeftOutIsACertifiedServer) {
    // An empty document takes every default.
    const HardwareProfile profile = Read("");
    EXPECT_EQ(profile.board, "VELTRA ARKON 6400 SYSTEM BOARD");
    EXPECT_EQ(profile.detectionDriver, platform::devices::DetectionDriver::OnDemand);
    EXPECT_TRUE(profile.eisaAdapterKey && profile.eisaConfigurationData && profile.healthInstalled);
    ASSERT_NE(profile.FindFunction(0, 11, 0), nullptr);
    EXPECT_EQ(profile.FindFunction(0, 11, 0)->slot, 1);

    // Functions of the profile replace the default set.
    const HardwareProfile own = Read("[[pci]]\nbus = 0\ndevice = 2\nvendor = 1\ndevice_id = 2\nclass = 2\n");
    ASSERT_EQ(own.functions.size(), 1u);
    EXPECT_EQ(own.functions[0].slot, platform::devices::kUnknownSlot);
}

struct RefusalCase {
    std::string profile;
    const char* message;
};

TEST(HardwareProfile, RefusesHardwareThatCannotExist) {
    const std::string nic = "[[pci]]\nbus = 0\ndevice = 3\nvendor = 0x10B7\ndevice_id = 0x9000\nclass = 2\n";
    // The limits are 255 characters for the board and 254 for the ROM name; each case goes one
    // past. A function 2 needs a function 1 of its device. Class 6, subclass 4 must be declared as
    // a bridge. Array entries are counted from 1, as in pci[1].
    const RefusalCase cases[] = {
        {"[machine]\nboard = \"" + std::string(256, 'B') + "\"\n", "machine.board: expected at most 255"},
        {"[machine]\ndetection_driver = \"sometimes\"\n", "machine.detection_driver: expected one of"},
        {nic + nic, "pci: bus 0 device 3 function 0 is given twice"},
        {"[[pci]]\nbus = 0\ndevice = 3\nfunction = 2\nvendor = 1\ndevice_id = 2\nclass = 2\n",
         "needs function 1 of its device"},
        {"[[pci]]\nbus = 4\ndevice = 3\nvendor = 1\ndevice_id = 2\nclass = 2\n",
         "lies on a bus no [[bridge]] leads to"},
        {"[[pci]]\nbus = 0\ndevice = 32\nvendor = 1\ndevice_id = 2\nclass = 2\n",
         "pci[1].device: expected an integer"},
        {"[[pci]]\nbus = 0\ndevice = 3\nvendor = 0xFFFF\ndevice_id = 2\nclass = 2\n", "pci[1].vendor"},
        {"[[pci]]\nbus = 0\ndevice = 3\nvendor = 1\ndevice_id = 2\nclass = 6\nsubclass = 4\n",
         "as a [[bridge]]"},
        {nic + "slot = 255\n", "pci[1].slot"},
        {"[[bridge]]\nbus = 1\ndevice = 3\nsecondary_bus = 1\n", "bridge[1].secondary_bus"},
        {"[[bridge]]\nbus = 0\ndevice = 3\nsecondary_bus = 1\n[[bridge]]\nbus = 0\ndevice = 4\nsecondary_bus "
         "= 1\n",
         "two bridges lead to bus 1"},
        {"[eisa]\nslots = [\"VLT21\"]\n", "eisa.slots: expected board identifiers"},
        {"[eisa]\nadapter_key = false\nconfiguration_data = true\n",
         "eisa.configuration_data: a value needs its key"},
        {"[rom]\nname = \"" + std::string(255, 'N') + "\"\n", "rom.name: expected at most 254"},
        {"[rom]\nsignature = \"!SI\"\n", "rom.signature"},
        {"[rom]\nraw = \"0g\"\n", "rom.raw: expected hexadecimal bytes"},
        {"[health]\ninstalled = \"yes\"\n", "health.installed: expected true or false"},
        {"[health]\nfan = true\n", "fan"},
    };
    for (const RefusalCase& c : cases) {
        // Only a telling part of each message is matched, so the cases do not depend on the full
        // wording.
        EXPECT_THAT(Refusal(c.profile), testing::HasSubstr(c.message)) << c.profile;
    }
}

} // namespace
