// The drive functions of a lab computer: the root paths it lists, the type of each, the file
// system of a shared partition (as the fabric gives it) and the device path behind a letter,
// with the buffer bounds each one keeps.
#include "platform/files/Volumes.h"
#include "platform/win32/LastError.h"
#include "tests/storage/StorageLab.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test runs with a fresh storage lab and acts as NODE1 for its whole life.
class DriveFunctions : public testing::Test {
protected:
    storagetest::StorageLab m_lab;
    storagetest::ActAsComputer m_node1{m_lab, "NODE1"};
};

TEST_F(DriveFunctions, LogicalDriveStringsListTheProfilesDrivesInLetterOrder) {
    // Eight roots, C to J, each take four characters with their NUL, so the list is 32 characters.
    // The returned 32 leaves out the list's closing NUL.
    const std::u16string expected = std::u16string(u"C:\\\0D:\\\0E:\\\0F:\\\0G:\\\0H:\\\0I:\\\0J:\\\0", 32);
    WCHAR buffer[256];
    EXPECT_EQ(GetLogicalDriveStringsW(256, buffer), 32u);
    // Reading 33 characters includes the extra NUL at index 32 that ends the multi-string.
    EXPECT_EQ(std::u16string(buffer, 33), expected + u'\0');
    // Only the first character is 'x' and the rest are zero. Any write would begin at index 0, so
    // checking that one character is enough.
    WCHAR tooSmall[32] = {u'x'};
    // A buffer of 32 is one short of the 33 characters needed. The call answers with the size
    // needed instead of a partial list.
    EXPECT_EQ(GetLogicalDriveStringsW(32, tooSmall), 33u) << "the length needed, with the final NUL";
    EXPECT_EQ(tooSmall[0], u'x') << "nothing written";
}

TEST_F(DriveFunctions, DriveTypes) {
    const struct {
        const char16_t* root;
        UINT type;
    } cases[] = {
        {u"C:\\", DRIVE_FIXED},       {u"e:\\", DRIVE_FIXED},       {u"D:\\", DRIVE_CDROM},
        {u"H:", DRIVE_FIXED},         {u"Q:\\", DRIVE_NO_ROOT_DIR}, {u"C:\\WINNT", DRIVE_NO_ROOT_DIR},
        {nullptr, DRIVE_NO_ROOT_DIR},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetDriveTypeW(c.root), c.type) << (c.root ? std::string(c.root, c.root + 2) : "null");
    }
}

TEST_F(DriveFunctions, VolumeInformationGivesTheFileSystemWithinItsBuffer) {
    const struct {
        const char16_t* root;
        DWORD capacity;
        BOOL ok;
        DWORD error;
        std::u16string fileSystem;
    } cases[] = {
        {u"E:\\", 5, TRUE, ERROR_SUCCESS, u"NTFS"}, {u"F:\\", 5, TRUE, ERROR_SUCCESS, u"FAT"},
        {u"E:\\", 4, FALSE, ERROR_BAD_LENGTH, u""}, {u"H:\\", 5, FALSE, ERROR_NOT_READY, u""},
        {u"D:\\", 5, FALSE, ERROR_NOT_READY, u""},  {u"Q:\\", 5, FALSE, ERROR_PATH_NOT_FOUND, u""},
        {u"E:", 5, FALSE, ERROR_INVALID_NAME, u""},
    };
    for (const auto& c : cases) {
        // The name buffer is pre-filled with 'x' so that any write during a failed call shows.
        WCHAR name[8] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x'};
        DWORD flags = 0;
        // The error is cleared first, so a code left over from an earlier case cannot pass the
        // check.
        SetLastError(0);
        BOOL ok = GetVolumeInformationW(c.root, nullptr, 0, nullptr, nullptr, &flags, name, c.capacity);
        std::string what(c.root, c.root + 2);
        EXPECT_EQ(ok, c.ok) << what;
        if (ok) {
            EXPECT_EQ(std::u16string(name), c.fileSystem) << what;
        } else {
            EXPECT_EQ(GetLastError(), c.error) << what;
            EXPECT_EQ(name[0], u'x') << what << ": written on a failure";
        }
    }
    WCHAR label[16];
    // The volume label can be asked for alone, with no buffers for flags or the file system.
    ASSERT_TRUE(GetVolumeInformationW(u"E:\\", label, 16, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(std::u16string(label), u"ALPHA");
}

TEST_F(DriveFunctions, DosDevicesNameDiskAndPartition) {
    const struct {
        const char16_t* name;
        std::u16string path;
    } cases[] = {
        {u"C:", u"\\Device\\Harddisk0\\Partition1"}, {u"E:", u"\\Device\\Harddisk1\\Partition1"},
        {u"F:", u"\\Device\\Harddisk1\\Partition2"}, {u"G:", u"\\Device\\Harddisk2\\Partition1"},
        {u"j:", u"\\Device\\Harddisk5\\Partition1"}, {u"D:", u"\\Device\\CdRom0"},
    };
    for (const auto& c : cases) {
        WCHAR buffer[256];
        DWORD stored = QueryDosDeviceW(c.name, buffer, 256);
        // The count covers the path, its NUL and the closing NUL of the multi-string. For example,
        // "\Device\Harddisk1\Partition1" has 28 characters, so 30 are stored.
        EXPECT_EQ(stored, c.path.size() + 2) << std::string(c.name, c.name + 2);
        EXPECT_EQ(std::u16string(buffer), c.path);
        EXPECT_EQ(buffer[c.path.size() + 1], 0) << "a multi-string ends with a second NUL";
    }
    WCHAR small[29];
    // E's path needs 30 characters, so a buffer of 29 fails as a whole and does not take a cut
    // path.
    EXPECT_EQ(QueryDosDeviceW(u"E:", small, 29), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    WCHAR buffer[256];
    // Only the bare form "X:" names a letter. An unmapped letter, a trailing backslash, a missing
    // colon and a device name that isn't a drive all give ERROR_FILE_NOT_FOUND.
    for (const char16_t* unknown : {u"Q:", u"E:\\", u"E", u"COM1"}) {
        EXPECT_EQ(QueryDosDeviceW(unknown, buffer, 256), 0u);
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    }
    // The same disk under another letter on NODE2 is that computer's disk 2 there too.
    storagetest::ActAsComputer node2(m_lab, "NODE2");
    // NODE2 sees the shared disk under K:, yet it is still Harddisk2 there.
    ASSERT_NE(QueryDosDeviceW(u"K:", buffer, 256), 0u);
    EXPECT_EQ(std::u16string(buffer), u"\\Device\\Harddisk2\\Partition1");
}

TEST(DriveFunctionsWithoutLab, NoComputerHasNoDrives) {
    // With VTARN_LAB unset there is no lab computer. Every drive function then answers as if there
    // were no drives.
    labtest::ScopedVariable noLab("VTARN_LAB", std::nullopt);
    WCHAR buffer[8];
    EXPECT_EQ(GetLogicalDriveStringsW(8, buffer), 0u);
    EXPECT_EQ(GetDriveTypeW(u"C:\\"), DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(QueryDosDeviceW(u"C:", buffer, 8), 0u);
}

} // namespace
