// Folders, attributes and listings on a drive: the errors NT gives, listings in name order with
// wildcards, and paths of other computers refused.
#include "platform/files/Directories.h"
#include "platform/files/NtPath.h"
#include "platform/text/Utf16.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"
#include "tests/lab/support/TempLab.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary folder from TempLab and reaches it through NT paths, as the
// code under test sees them.
class FolderOperations : public testing::Test {
protected:
    // The NT path of `relative` in the temporary folder (on the host drive: no computer here).
    std::u16string Nt(const std::string& relative) const {
        // A DriveMap over an empty path is built on each call; Nt("") names the temporary folder
        // itself.
        return platform::DriveMap(std::filesystem::path()).ToNt(m_folder.Folder() / relative);
    }

    labtest::TempLab m_folder;
};

// The cases run in order and depend on each other: the second finds "new" made by the first, and
// the last removes it, which the check after the loop confirms.
TEST_F(FolderOperations, CreateAndRemoveFoldersWithNtErrors) {
    m_folder.Write("full/file.txt", "x");
    struct Case {
        const char* what;
        bool create; // else remove
        std::string path;
        DWORD error; // ERROR_SUCCESS: it works
    };
    const Case cases[] = {
        {"a new folder", true, "new", ERROR_SUCCESS},
        {"it again", true, "new", ERROR_ALREADY_EXISTS},
        {"a file's name", true, "full/file.txt", ERROR_ALREADY_EXISTS},
        {"below a missing folder", true, "missing/new", ERROR_PATH_NOT_FOUND},
        {"a folder with a file", false, "full", ERROR_DIR_NOT_EMPTY},
        {"a file", false, "full/file.txt", ERROR_ACCESS_DENIED},
        {"a missing folder", false, "gone", ERROR_FILE_NOT_FOUND},
        {"an empty folder", false, "new", ERROR_SUCCESS},
    };
    for (const Case& c : cases) {
        std::u16string path = Nt(c.path);
        // Cleared so that a success case can expect ERROR_SUCCESS (zero); otherwise the error left
        // by the case before would still be read.
        SetLastError(0);
        BOOL done = c.create ? CreateDirectoryW(path.c_str(), nullptr) : RemoveDirectoryW(path.c_str());
        EXPECT_EQ(done, c.error == ERROR_SUCCESS ? TRUE : FALSE) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(m_folder.Folder() / "new"));
    // A path on another computer is refused with ERROR_NOT_SUPPORTED rather than looked up.
    EXPECT_FALSE(CreateDirectoryW(u"\\\\NODE1\\C$\\x", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

TEST_F(FolderOperations, ReadOnlyIsTheOneAttributeThatSticks) {
    m_folder.Write("file.txt", "x");
    std::u16string file = Nt("file.txt");
    // A file with no attributes set reads back as FILE_ATTRIBUTE_NORMAL, and the folder reads back
    // as FILE_ATTRIBUTE_DIRECTORY alone.
    EXPECT_EQ(GetFileAttributesW(file.c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributesW(Nt("").c_str()), FILE_ATTRIBUTE_DIRECTORY);
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    // Of READONLY | ARCHIVE only READONLY is kept, and setting NORMAL then clears it.
    EXPECT_EQ(GetFileAttributesW(file.c_str()), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(file.c_str()), FILE_ATTRIBUTE_NORMAL);
    // A missing file and a missing parent folder give different errors: FILE_NOT_FOUND for the
    // first, PATH_NOT_FOUND for the second.
    EXPECT_EQ(GetFileAttributesW(Nt("none.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(SetFileAttributesW(Nt("none/x.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FolderOperations, FindListsMatchesInNameOrderIgnoringCase) {
    // Names are written in mixed case so the expected lists show case-insensitive order, with
    // A.INF before b.inf.
    for (const char* name : {"b.inf", "A.INF", "c.txt", "setup.inf.bak", "d.inf"}) {
        m_folder.Write(name, "x");
    }
    std::filesystem::create_directory(m_folder.Folder() / "folder.inf");
    struct Case {
        std::string pattern;
        std::vector<std::u16string> names;
        DWORD error; // when nothing matches
    };
    // *.inf matches the folder.inf folder but not setup.inf.bak; ?.INF matches only names with one
    // character before the dot, in any case.
    const Case cases[] = {
        {"*.inf", {u"A.INF", u"b.inf", u"d.inf", u"folder.inf"}, 0},
        {"?.INF", {u"A.INF", u"b.inf", u"d.inf"}, 0},
        {"*", {u"A.INF", u"b.inf", u"c.txt", u"d.inf", u"folder.inf", u"setup.inf.bak"}, 0},
        {"*.exe", {}, ERROR_FILE_NOT_FOUND},
        {"missing/*.inf", {}, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        WIN32_FIND_DATAW found{};
        HANDLE search = FindFirstFileW(Nt(c.pattern).c_str(), &found);
        std::vector<std::u16string> names;
        if (search == INVALID_HANDLE_VALUE) {
            EXPECT_EQ(GetLastError(), c.error) << c.pattern;
        } else {
            do {
                names.push_back(found.cFileName);
                // Only folder.inf may report exactly FILE_ATTRIBUTE_DIRECTORY; each file must
                // report something else.
                EXPECT_EQ(found.dwFileAttributes == FILE_ATTRIBUTE_DIRECTORY, names.back() == u"folder.inf");
            } while (FindNextFileW(search, &found));
            // A listing that runs to its end leaves ERROR_NO_MORE_FILES, which tells it apart from
            // FindNextFileW failing part way.
            EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
            EXPECT_TRUE(FindClose(search));
        }
        EXPECT_EQ(names, c.names) << c.pattern;
    }
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

} // namespace
