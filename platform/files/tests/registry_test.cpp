// Contract tests of the registry store: the values and types the programs use, sizes, case, persistence in
// the file across a fresh start, atomic replacement and failures reported as failures.
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "platform/tests/layer_fixture.h"
#include "tests/environment_setting.h"
#include "tests/folder_entries.h"
#include "tests/writing_child.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using RegistryTest = LayerTest;

TEST_F(RegistryTest, RegistryKeepsDwordAndBinaryValuesAcrossAFreshStart) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Brevant\\Tessarin", 0,
                              const_cast<LPWSTR>(L"Tessarin"), 0, 0, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    const BYTE level = 2;
    EXPECT_EQ(RegSetValueExW(key, L"gammalevel", 0, REG_BINARY, &level, 1), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

    ASSERT_EQ(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Ravik", 0, nullptr, 0, 0, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    const DWORD func = 3;
    EXPECT_EQ(RegSetValueExW(key, L"defFunc", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&func), 4),
              ERROR_SUCCESS);
    RegCloseKey(key);

    // A new process: only the file remains.
    const std::string file = PlatformRegistryFile();
    PlatformShutdown();
    PlatformSetRegistryFile(file);

    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"software\\brevant\\TESSARIN", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    BYTE byte = 0;
    DWORD type = 0, size = 1;
    EXPECT_EQ(RegQueryValueExW(key, L"GammaLevel", nullptr, &type, &byte, &size), ERROR_SUCCESS);
    EXPECT_EQ(byte, 2);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(size, 1u);
    size = 1;
    EXPECT_EQ(RegQueryValueExW(key, L"music", nullptr, &type, &byte, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);

    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Ravik", 0, nullptr, 0, 0, nullptr, &key,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    DWORD value = 0;
    size = 4;
    EXPECT_EQ(RegQueryValueExW(key, L"defFunc", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 3u);
    EXPECT_EQ(type, REG_DWORD);
    // A one-byte read of a four-byte value fails and says what it needs; a null buffer only asks the size.
    size = 1;
    byte = 0x55;
    EXPECT_EQ(RegQueryValueExW(key, L"defFunc", nullptr, nullptr, &byte, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(byte, 0x55);
    size = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"defFunc", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    // Overwriting keeps the value's first spelling.
    value = 9;
    EXPECT_EQ(RegSetValueExW(key, L"DEFFUNC", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
              ERROR_SUCCESS);
    RegCloseKey(key);
    const std::string text = ReadAll(file);
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\Ravik]\n\"defFunc\"=4:09000000\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\"gammalevel\"=3:02\n"), std::string::npos) << text;
}

TEST_F(RegistryTest, RegistryOpenOfAMissingKeyFailsAndCreatesNothing) {
    HKEY key = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Ravik", 0, KEY_WRITE, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegSetValueExW(key, L"x", 0, REG_DWORD, nullptr, 0), ERROR_INVALID_HANDLE);
    DWORD size = 4;
    EXPECT_EQ(RegQueryValueExW(nullptr, L"x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    struct stat st;
    EXPECT_NE(stat(PlatformRegistryFile().c_str(), &st), 0);
}

TEST_F(RegistryTest, RegistryFileIsReplacedWholeAndDamagedLinesAreSkipped) {
    const std::string file = PlatformRegistryFile();
    mkdir((folder_ + "/config").c_str(), 0777);
    std::ofstream(file)
        << "junk line\n\"orphan\"=4:01000000\n[HKEY_LOCAL_MACHINE\\Software\\Ravik]\n"
           "\"x_marks\"=4:00000000\n\"bad\"=4:0g\n\"short\"=4:0\n\"defLevel\"=99999999999:00\n";
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Ravik", 0, 0, &key), ERROR_SUCCESS);
    DWORD v = 7, size = 4;
    EXPECT_EQ(RegQueryValueExW(key, L"x_marks", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(v, 0u);
    for (const wchar_t* name : {L"orphan", L"bad", L"short", L"defLevel"}) {
        size = 4;
        EXPECT_EQ(RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size),
                  ERROR_FILE_NOT_FOUND);
    }
    v = 1;
    EXPECT_EQ(RegSetValueExW(key, L"x_marks", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
              ERROR_SUCCESS);
    RegCloseKey(key);
    const std::string text = ReadAll(file);
    EXPECT_EQ(text.find("junk"), std::string::npos);
    EXPECT_NE(text.find("\"x_marks\"=4:01000000"), std::string::npos);
    // No temporary file is left beside the store.
    const std::string leftovers = "ls '" + folder_ + "/config' | grep -c tmp > /dev/null";
    EXPECT_NE(std::system(leftovers.c_str()), 0);
}

TEST_F(RegistryTest, RegistryWriteThatCannotBeStoredIsReportedAndLeavesTheOldFile) {
    HKEY key;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Ravik", 0, nullptr, 0, 0, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    // Put a file where the store's folder should be: nothing can be written below it.
    std::ofstream(folder_ + "/blocked") << "file";
    PlatformSetRegistryFile(folder_ + "/blocked/registry.txt");
    const DWORD v = 1;
    testing::internal::CaptureStderr();
    // The value is held until the key is closed, and the close says that it could not be kept.
    EXPECT_EQ(RegSetValueExW(key, L"x_marks", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
              ERROR_SUCCESS);
    EXPECT_NE(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE); // closed all the same
    HKEY other;
    EXPECT_NE(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Other", 0, nullptr, 0, 0, nullptr, &other, nullptr),
        ERROR_SUCCESS);
    // One line says where the settings could not be kept, however many writes fail.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "settings could not be kept in " + folder_ + "/blocked/registry.txt: Not a directory\n");
    EXPECT_EQ(ReadAll(folder_ + "/blocked"), "file");
}

// A settings write of ten values: the file is written once, when the key is closed, with all of them;
// until then every read of this process sees them and the file is as it was.
TEST_F(RegistryTest, RegistryWritesABurstOfChangesOnceWhenTheKeyIsClosed) {
    const std::string file = PlatformRegistryFile();
    HKEY key, reader;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Brevant\\Tessarin", 0, nullptr, 0, 0, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Brevant\\Tessarin", 0, KEY_READ, &reader),
              ERROR_SUCCESS);
    const std::string created = ReadAll(file);
    struct stat before, now;
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    const wchar_t* names[] = {L"effects",   L"music",     L"explosions", L"smoke",       L"trajectories",
                              L"hibernate", L"singletap", L"showintro",  L"gammaadjust", L"gammalevel"};
    BYTE byte = 0;
    for (const wchar_t* name : names) {
        ++byte;
        ASSERT_EQ(RegSetValueExW(key, name, 0, REG_BINARY, &byte, 1), ERROR_SUCCESS);
        BYTE read = 0;
        DWORD size = 1;
        EXPECT_EQ(RegQueryValueExW(reader, name, nullptr, nullptr, &read, &size), ERROR_SUCCESS);
        EXPECT_EQ(read, byte);
        ASSERT_EQ(stat(file.c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, before.st_ino);
    }
    EXPECT_EQ(ReadAll(file), created);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    ASSERT_EQ(stat(file.c_str(), &now), 0);
    EXPECT_NE(now.st_ino, before.st_ino);
    const std::string text = ReadAll(file);
    EXPECT_NE(text.find("\"effects\"=3:01\n\"music\"=3:02\n\"explosions\"=3:03\n\"smoke\"=3:04\n"
                        "\"trajectories\"=3:05\n\"hibernate\"=3:06\n\"singletap\"=3:07\n\"showintro\"=3:08\n"
                        "\"gammaadjust\"=3:09\n\"gammalevel\"=3:0a\n"),
              std::string::npos)
        << text;
    // A key that changed nothing writes nothing when closed.
    before = now;
    EXPECT_EQ(RegCloseKey(reader), ERROR_SUCCESS);
    ASSERT_EQ(stat(file.c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, before.st_ino);
}

// A program killed between two settings writes keeps the first whole; the second, not yet closed, is
// lost whole, and the file is never left half written.
TEST_F(RegistryTest, RegistryKilledBetweenTwoSettingsWritesKeepsTheFirst) {
    const std::string file = PlatformRegistryFile();
    WritingChild child([] {
        HKEY key;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Ravik", 0, nullptr, 0, 0, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
            _exit(1);
        DWORD v = 1;
        RegSetValueExW(key, L"x_marks", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
        RegSetValueExW(key, L"defLevel", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
        RegCloseKey(key);
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Ravik", 0, KEY_WRITE, &key);
        v = 2;
        RegSetValueExW(key, L"x_marks", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
    });
    ASSERT_TRUE(child.running());
    child.Kill();
    EXPECT_EQ(ReadAll(file),
              "# Registry of the handheld programs. Written whole when a program closes a key it "
              "changed, and when it ends.\n"
              "[HKEY_LOCAL_MACHINE\\Software]\n[HKEY_LOCAL_MACHINE\\Software\\Ravik]\n"
              "\"x_marks\"=4:01000000\n\"defLevel\"=4:01000000\n");
    EXPECT_TRUE(folder_entries::TemporariesBeside(file).empty());
}

// Anything but a regular file where the store should be (a FIFO would block the start for ever) is read
// as an empty store without waiting, said once on stderr and never written over.
TEST_F(RegistryTest, RegistryFileThatIsAFifoOrAFolderGivesTheDefaultsAndStaysAsItIs) {
    struct Case {
        const char* what;
        int (*make)(const char*);
        bool (*still)(mode_t);
    };
    const Case cases[] = {
        {"fifo", [](const char* p) { return mkfifo(p, 0600); }, [](mode_t m) { return S_ISFIFO(m); }},
        {"folder", [](const char* p) { return mkdir(p, 0700); }, [](mode_t m) { return S_ISDIR(m); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = folder_ + "/" + c.what + "/registry.txt";
        mkdir((folder_ + "/" + c.what).c_str(), 0700);
        ASSERT_EQ(c.make(file.c_str()), 0);
        PlatformSetRegistryFile(file);
        alarm(20); // a read that waits ends the test instead of hanging it
        testing::internal::CaptureStderr();
        HKEY key;
        EXPECT_NE(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Brevant\\Tessarin", 0, nullptr, 0, 0,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Ravik", 0, KEY_WRITE, &key),
                  ERROR_FILE_NOT_FOUND);
        // The root needs no store to open; a value set through it is held and cannot be kept.
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"", 0, KEY_WRITE, &key), ERROR_SUCCESS);
        const BYTE byte = 1;
        EXPECT_EQ(RegSetValueExW(key, L"effects", 0, REG_BINARY, &byte, 1), ERROR_SUCCESS);
        EXPECT_NE(RegCloseKey(key), ERROR_SUCCESS);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Settings file " + file +
                      " is not a regular file; it is left as it is, and the defaults are used without being "
                      "kept.\n");
        alarm(0);
        struct stat st;
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_TRUE(c.still(st.st_mode));
        EXPECT_TRUE(folder_entries::TemporariesBeside(file).empty());
    }
}

// A store of many keys, and a key of many values: every lookup goes through a hash of the folded name, so
// reading the file compares no more than one name per line.
TEST_F(RegistryTest, RegistryLoadsALargeFileInLinearTime) {
    constexpr int COUNT = 2000;
    mkdir((folder_ + "/config").c_str(), 0777);
    {
        std::ofstream out(PlatformRegistryFile());
        for (int i = 0; i < COUNT; ++i)
            out << "[HKEY_CURRENT_USER\\Software\\Key" << i << "]\n\"v\"=4:01000000\n";
        out << "[HKEY_CURRENT_USER\\Software\\Values]\n";
        for (int i = 0; i < COUNT; ++i) out << "\"value" << i << "\"=4:02000000\n";
    }
    const uint64_t before = PlatformRegistryNameComparisons();
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"software\\KEY1999", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Values", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD v = 0, size = 4;
    EXPECT_EQ(RegQueryValueExW(key, L"VALUE1999", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(v, 2u);
    RegCloseKey(key);
    // Three loads of 2 * COUNT + 1 lines: at most one comparison per line read (a search through the keys
    // read so far would make about COUNT * COUNT).
    EXPECT_LT(PlatformRegistryNameComparisons() - before, 3u * (2 * COUNT + 1));
}

// A store the layer cannot read whole is kept as it is: the programs run on their defaults, nothing they
// change is written over it, and stderr says so once.
TEST_F(RegistryTest, RegistryFileAboveSixteenMegabytesIsNeverWrittenBack) {
    const std::string file = PlatformRegistryFile();
    mkdir((folder_ + "/config").c_str(), 0777);
    {
        std::ofstream out(file);
        out << "[HKEY_LOCAL_MACHINE\\Software\\Ravik]\n\"defFunc\"=4:03000000\n";
        out << "[HKEY_LOCAL_MACHINE\\Software\\Big]\n\"blob\"=3:" << std::string(17u << 20, 'a') << "\n";
        out << "[HKEY_LOCAL_MACHINE\\Software\\Tail]\n\"last\"=4:01000000\n";
    }
    // Replacing or rewriting the file would change its inode, size or time.
    struct stat before, after;
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    testing::internal::CaptureStderr();
    HKEY key;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Ravik", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_NE(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Ravik", 0, nullptr, 0, 0, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Settings file " + file + " is larger than 16 MB; it is left as it is"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("Settings file", said.find("Settings file") + 1), std::string::npos) << said;
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(RegistryTest, RegistryLivesUnderTheUsersConfigurationFolder) {
    PlatformShutdown(); // back to the default location
    {
        const EnvironmentSetting config("XDG_CONFIG_HOME", "/home/someone/.cfg");
        EXPECT_EQ(PlatformRegistryFile(), "/home/someone/.cfg/ravik-tessarin/registry.txt");
    }
    const EnvironmentSetting config("XDG_CONFIG_HOME", nullptr);
    const char* home = std::getenv("HOME");
    if (home) {
        EXPECT_EQ(PlatformRegistryFile(), std::string(home) + "/.config/ravik-tessarin/registry.txt");
    }
}

} // namespace
