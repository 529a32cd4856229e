/*
 * Checks the registry calls against a store kept in a file named registry inside a temporary
 * folder. The fixture points FW_REGISTRY_DIR at that folder and reloads, so every test starts from
 * its own store. Tests fill the store through the Reg calls or by putting something in the file's
 * place, then read it back, often through a helper that opens, queries and closes in one go. A
 * reload makes the next read come from disk, so it must follow any direct change to the file that
 * a test wants to see.
 */
#include "WinTestUtil.h"

#include <win/Win.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>

namespace {

class Registry : public ::testing::Test {
protected:
    // The variable has to be set before the reload, which then takes up this test's folder and
    // drops the keys of the test before it.
    void SetUp() override
    {
        ::setenv("FW_REGISTRY_DIR", dir.path.c_str(), 1);
        winRegistryReload();
    }
    TempDir dir;
};

// Returns 0xDEAD if the key or the value cannot be read, so a failed read differs from the numbers
// the tests store. rc receives the error of the open or, once the key is open, the result of the
// query.
DWORD readDword(HKEY root, const char* key, const char* name, LONG* rc = nullptr)
{
    HKEY k;
    DWORD v = 0xDEAD, size = sizeof v, type = 0;
    LONG r = RegOpenKeyExA(root, key, 0, KEY_READ, &k);
    if (r == ERROR_SUCCESS) {
        r = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<LPBYTE>(&v), &size);
        RegCloseKey(k);
    }
    if (rc)
        *rc = r;
    return v;
}

} // namespace

TEST_F(Registry, ValuesPersistAcrossReloadAndKeysAreCaseInsensitive)
{
    HKEY k;
    DWORD disp = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Norvane\\Settings", 0, nullptr, 0, KEY_WRITE, nullptr,
                              &k, &disp),
              ERROR_SUCCESS);
    EXPECT_EQ(disp, DWORD(REG_CREATED_NEW_KEY));
    const DWORD one = 56;
    ASSERT_EQ(RegSetValueExA(k, "KVFEATCHECK", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
    const char* text = "C:\\Program Files";
    // The size of a string value counts its terminator: 16 characters and one zero make 17 bytes.
    ASSERT_EQ(RegSetValueExA(k, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), DWORD(std::strlen(text) + 1)),
              ERROR_SUCCESS);
    RegCloseKey(k);

    // Without this reload the read below could be answered from memory and would prove nothing
    // about the file.
    winRegistryReload();
    EXPECT_EQ(readDword(HKEY_CURRENT_USER, "software\\NORVANE\\settings", "kvfeatcheck"), 56u);
    // Another root does not see it.
    LONG rc;
    readDword(HKEY_LOCAL_MACHINE, "Software\\Norvane\\Settings", "KVFEATCHECK", &rc);
    EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);

    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Norvane\\Settings", 0, KEY_READ, &k), ERROR_SUCCESS);
    DWORD type = 0, size = 4;
    char small[4];
    // Four bytes cannot hold the 17 of the string. The call still reports the type and the size
    // needed, which the next read uses for its buffer.
    EXPECT_EQ(RegQueryValueExA(k, "Path", nullptr, &type, reinterpret_cast<LPBYTE>(small), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, std::strlen(text) + 1);
    EXPECT_EQ(type, DWORD(REG_SZ));
    std::string buf(size, '\0');
    EXPECT_EQ(RegQueryValueExA(k, "Path", nullptr, &type, reinterpret_cast<LPBYTE>(buf.data()), &size), ERROR_SUCCESS);
    EXPECT_STREQ(buf.c_str(), text);
    // Wide read of the same string.
    wchar_t wbuf[64];
    // The size is in bytes, not characters, for the wide call too.
    size = sizeof wbuf;
    EXPECT_EQ(RegQueryValueExW(k, L"Path", nullptr, &type, reinterpret_cast<LPBYTE>(wbuf), &size), ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(wbuf), L"C:\\Program Files");
    EXPECT_EQ(RegDeleteValueA(k, "PATH"), ERROR_SUCCESS);
    // The value was already removed under another spelling, so there is nothing left to delete.
    EXPECT_EQ(RegDeleteValueW(k, L"Path"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(k);
}

TEST_F(Registry, OpenMissingKeyEnumerateAndBadHandles)
{
    // A non-null start value shows that a failed open sets the key to null.
    HKEY k = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Nothing", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(k, nullptr);
    // The names are created out of order on purpose, so the sorted list below cannot simply be the
    // order of creation.
    for (const char* name : {"Zeta", "Alpha", "Mid"}) {
        HKEY c;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string("Software\\Products\\") + name).c_str(), 0, nullptr,
                                  0, KEY_WRITE, nullptr, &c, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(c);
    }
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Products", 0, KEY_READ, &k), ERROR_SUCCESS);
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[64];
        // The length is both input and output: the call replaces it with the length of the name,
        // so it must be set to the full buffer again on each pass.
        DWORD len = sizeof name;
        const LONG rc = RegEnumKeyExA(k, i, name, &len, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(rc, ERROR_SUCCESS);
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Mid", "Zeta"}));
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Products"), ERROR_ACCESS_DENIED);   // has sub-keys
    EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    // A closed key stays invalid for a second close and for a write.
    EXPECT_EQ(RegCloseKey(k), ERROR_INVALID_HANDLE);
    DWORD v = 1;
    EXPECT_EQ(RegSetValueExA(k, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_INVALID_HANDLE);
    // A REG_DWORD has exactly 4 bytes, so 3 are refused.
    EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 3),
              ERROR_INVALID_PARAMETER);
}

TEST_F(Registry, DamagedFileLinesAreIgnoredAndGoodOnesKept)
{
    {
        std::ofstream f(dir.path / "registry");
        // key HKEY_CURRENT_USER\A, value "v" = dword 7; then garbage
        f << "K\t484b45595f43555252454e545f555345525c41\n";
        f << "V\t76\t4\t07000000\n";
        // This name is not hexadecimal, unlike the 76 above that stands for "v". The bad line must
        // not take the good value before it along.
        f << "V\tzz\t4\t00\n";
        f << "garbage line\n";
    }
    winRegistryReload();
    EXPECT_EQ(readDword(HKEY_CURRENT_USER, "A", "v"), 7u);
}

TEST_F(Registry, UnwritableFolderFailsAndKeepsThePreviousValue)
{
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "S", 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), ERROR_SUCCESS);
    DWORD v = 1;
    ASSERT_EQ(RegSetValueExA(k, "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_SUCCESS);
    // A folder where the file should be: the new file cannot be renamed over it.
    std::filesystem::remove(dir.path / "registry");
    std::filesystem::create_directories(dir.path / "registry" / "blocker");
    v = 2;
    // The failed save must also undo the change in memory. The read below runs without a reload,
    // so its 1 comes from the loaded registry and not from the file.
    EXPECT_EQ(RegSetValueExA(k, "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_CANTWRITE);
    RegCloseKey(k);
    EXPECT_EQ(readDword(HKEY_CURRENT_USER, "S", "v"), 1u);
}

// A registry file that is a folder, a FIFO, a link to an endless device or far too
// large is refused at once: keys neither open nor get created, and the file is left
// as it is (never replaced by an empty registry).
TEST_F(Registry, ARegistryThatIsNotARegularFileOfASaneSizeIsRefusedAtOnce)
{
    namespace fs = std::filesystem;
    const fs::path file = dir.path / "registry";
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"folder", [&] { fs::create_directory(file); }},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"link to an endless device", [&] { fs::create_symlink("/dev/zero", file); }},
        {"huge", [&] {
             std::ofstream(file).put('K');
             // 65 MiB, or 68157440 bytes, in a file that takes almost no disk space.
             fs::resize_file(file, std::uint64_t(65) << 20); // sparse
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all is needed because the first case leaves a folder; it removes the link itself
        // and not the device behind it.
        fs::remove_all(file);
        c.make();
        // symlink_status does not follow the link, so replacing the link by a regular file would
        // show as a change of kind.
        const fs::file_type kind = fs::symlink_status(file).type();
        // Opening a FIFO for reading can block until a writer comes, and the device never ends.
        // Running the reload on another thread turns such a hang into a failure after 5 s.
        auto reload = std::async(std::launch::async, [] { winRegistryReload(); });
        if (reload.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "reading the registry hangs";
            ::close(::open(file.c_str(), O_WRONLY | O_NONBLOCK)); // let the reader see an end
        }
        // This waits for the thread without a limit, which is why the branch above first opens the
        // FIFO for writing to release a stuck reader.
        reload.get();
        HKEY k = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "S", 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr),
                  ERROR_BADDB);
        EXPECT_EQ(k, nullptr);
        EXPECT_EQ(fs::symlink_status(file).type(), kind);
    }
    // With the file gone, a last reload keeps the process from staying on a refused registry.
    fs::remove_all(file);
    winRegistryReload();
}
