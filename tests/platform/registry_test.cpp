// The registry stand-in: opens, values, the file format, concurrent writers
// and damaged hives.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::Hive;
using platform::HiveAccess;
using platform::kRegSz;
using platform::Registry;
using platform::RegistryConfig;
using platform::RegistryKey;
using platform::RegStatus;
using platform::RegValueData;

// The whole file as raw bytes.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the file's contents with exactly the given text.
void Spit(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The file's inode, or 0 when stat fails. An unchanged inode shows the file was not replaced by a
// new one.
ino_t Inode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Both hives are backed by files in dir. Only the machine hive's access is chosen; the user hive
// keeps the config's default.
RegistryConfig Files(const ch10fix::TempDir& dir, HiveAccess machine = HiveAccess::Always) {
    RegistryConfig config;
    config.user.file = dir.File("user.reg");
    config.machine.file = dir.File("machine.reg");
    config.machine.access = machine;
    return config;
}

// String data as stored: the text plus its terminating NUL, so Text("4.0") is four bytes.
std::string Text(const char* s) { return std::string(s) + '\0'; }

// The value's data through a fresh registry, as another program would see it.
std::string ReadBack(const RegistryConfig& config, Hive hive, const std::string& path, const std::string& name,
                     uint32_t* type = nullptr) {
    // A new Registry reads the hive from the file, not from the writer's memory. The two markers
    // tell a missing key from a missing value.
    Registry registry(config);
    RegistryKey key;
    if (registry.Open(hive, path, key) != RegStatus::Ok) return "<no key>";
    RegValueData value;
    if (key.Query(name, 1 << 20, value) != RegStatus::Ok) return "<no value>";
    if (type) *type = value.type;
    return value.data;
}

TEST(Registry, OpenAndCreateInWritableAndReadOnlyHives) {
    struct Case {
        const char* what;
        HiveAccess access;
        bool present;
        bool create;
        RegStatus status;
        bool fileChanges;
    };
    // A read-only hive still opens keys, and creating a key that already exists gives Ok because
    // nothing is written. Only creating an absent key in a writable hive changes the file.
    const Case cases[] = {
        {"open present, writable", HiveAccess::Always, true, false, RegStatus::Ok, false},
        {"open absent, writable", HiveAccess::Always, false, false, RegStatus::NotFound, false},
        {"create present, writable", HiveAccess::Always, true, true, RegStatus::Ok, false},
        {"create absent, writable", HiveAccess::Always, false, true, RegStatus::Ok, true},
        {"open present, read-only", HiveAccess::Never, true, false, RegStatus::Ok, false},
        {"open absent, read-only", HiveAccess::Never, false, false, RegStatus::NotFound, false},
        {"create present, read-only", HiveAccess::Never, true, true, RegStatus::Ok, false},
        {"create absent, read-only", HiveAccess::Never, false, true, RegStatus::AccessDenied, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ch10fix::TempDir dir;
        // The file spells the path in upper case while the test asks in mixed case, so the match
        // must ignore case.
        const std::string before = "[SOFTWARE\\Other]\n\"v\"=\"1\"\n" +
                                   std::string(c.present ? "\n[SOFTWARE\\Orvane\\Talmor]\n\"VERSION\"=\"4.0\"\n" : "");
        Spit(dir.File("machine.reg"), before);
        Registry registry(Files(dir, c.access));
        RegistryKey key;
        const std::string path = "Software\\ORVANE\\Talmor";
        RegStatus status = c.create ? registry.Create(Hive::LocalMachine, path, key)
                                    : registry.Open(Hive::LocalMachine, path, key);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(key.IsOpen(), c.status == RegStatus::Ok);
        EXPECT_EQ(Slurp(dir.File("machine.reg")) != before, c.fileChanges);
        if (c.present && key.IsOpen()) {
            RegValueData v;
            // The value was written as VERSION and is asked for as version.
            ASSERT_EQ(key.Query("version", 260, v), RegStatus::Ok);
            EXPECT_EQ(v.data, Text("4.0"));
        }
        if (c.access == HiveAccess::Never) {
            // A read-only hive never takes the lock file.
            EXPECT_FALSE(fs::exists(dir.File("machine.reg.lock")));
        }
    }
}

TEST(Registry, RefusedWriteLeavesTheFileAlone) {
    ch10fix::TempDir dir;
    const std::string before = "[SOFTWARE\\Classes\\X]\n\"LocalServer\"=\"/bin/true\"\n";
    Spit(dir.File("machine.reg"), before);
    const ino_t inode = Inode(dir.File("machine.reg"));
    Registry registry(Files(dir, HiveAccess::Never));
    RegistryKey key;
    // Create of an existing key succeeds in a read-only hive, but each Set is refused, whether it
    // would replace a value or add one.
    ASSERT_EQ(registry.Create(Hive::LocalMachine, "SOFTWARE\\Classes\\X", key), RegStatus::Ok);
    EXPECT_EQ(key.Set("LocalServer", kRegSz, Text("/bin/false")), RegStatus::AccessDenied);
    EXPECT_EQ(key.Set("Other", kRegSz, Text("x")), RegStatus::AccessDenied);
    EXPECT_EQ(Slurp(dir.File("machine.reg")), before);
    // Same bytes and same inode: the file was neither rewritten nor replaced, and no lock was
    // taken.
    EXPECT_EQ(Inode(dir.File("machine.reg")), inode);
    EXPECT_FALSE(fs::exists(dir.File("machine.reg.lock")));
}

// The machine hive under directories that the first write makes.
RegistryConfig ByAccessHive(const ch10fix::TempDir& dir) {
    RegistryConfig config = Files(dir, HiveAccess::ByAccess);
    // The file sits two directory levels down, and those levels do not exist yet.
    config.machine.file = dir.File("etc/orvane/machine.reg");
    return config;
}

TEST(Registry, WritableByAccessMakesMissingDirectories) {
    ch10fix::TempDir dir;
    const RegistryConfig config = ByAccessHive(dir);
    {
        // The first Create and Set must make etc/orvane and the file. ReadBack then shows the
        // value reached disk.
        Registry registry(config);
        RegistryKey key;
        ASSERT_EQ(registry.Create(Hive::LocalMachine, "SOFTWARE\\Orvane", key), RegStatus::Ok);
        EXPECT_EQ(key.Set("VERSION", kRegSz, Text("4.0")), RegStatus::Ok);
    }
    EXPECT_EQ(ReadBack(config, Hive::LocalMachine, "SOFTWARE\\Orvane", "VERSION"), Text("4.0"));
}

TEST(Registry, ReadOnlyDirectoryIsNotWritableByAccess) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write a read-only directory";
    ch10fix::TempDir dir;
    const RegistryConfig config = ByAccessHive(dir);
    fs::create_directories(dir.File("etc/orvane"));
    Spit(config.machine.file, "[SOFTWARE\\Orvane]\n");
    // Only the directory becomes read-only, and ByAccess refuses writes because of it: a new key
    // and a new value are both denied, and the file keeps its bytes.
    fs::permissions(dir.File("etc/orvane"), fs::perms::owner_read | fs::perms::owner_exec);
    const std::string before = Slurp(config.machine.file);
    Registry registry(config);
    RegistryKey key;
    EXPECT_EQ(registry.Create(Hive::LocalMachine, "SOFTWARE\\New", key), RegStatus::AccessDenied);
    ASSERT_EQ(registry.Open(Hive::LocalMachine, "SOFTWARE\\Orvane", key), RegStatus::Ok);
    EXPECT_EQ(key.Set("VERSION", kRegSz, Text("5.0")), RegStatus::AccessDenied);
    EXPECT_EQ(Slurp(config.machine.file), before);
    // Write access comes back so the temporary directory can be removed.
    fs::permissions(dir.File("etc/orvane"), fs::perms::owner_all);
}

TEST(Registry, CreatingAKeyCreatesItsParents) {
    ch10fix::TempDir dir;
    Registry registry(Files(dir));
    RegistryKey key;
    ASSERT_EQ(registry.Create(Hive::CurrentUser, "SOFTWARE\\Orvane\\Kelvane", key), RegStatus::Ok);
    // Each parent gets its own empty section, with a blank line between sections.
    EXPECT_EQ(Slurp(dir.File("user.reg")), "[SOFTWARE]\n\n[SOFTWARE\\Orvane]\n\n[SOFTWARE\\Orvane\\Kelvane]\n");
    // The empty path names the root, and parents match without case.
    for (const char* parent : {"SOFTWARE", "software\\orvane", ""}) {
        SCOPED_TRACE(parent);
        RegistryKey p;
        EXPECT_EQ(registry.Open(Hive::CurrentUser, parent, p), RegStatus::Ok);
    }
    // Work in the user hive leaves the machine file uncreated.
    EXPECT_FALSE(fs::exists(dir.File("machine.reg")));
}

TEST(Registry, ValuesRoundTripThroughTheFileAndMemory) {
    struct Case {
        const char* what;
        uint32_t type;
        std::string data;
        std::string line;  // how the file shows it
    };
    // A NUL-terminated text is written quoted with escapes. Data without a final NUL, or with an
    // inner NUL, is written as hex: instead, and the binary type as hex(3):.
    const Case cases[] = {
        {"empty text", kRegSz, std::string(1, '\0'), "\"v\"=\"\""},
        {"no bytes", kRegSz, "", "\"v\"=hex:"},
        {"no NUL", kRegSz, "AB", "\"v\"=hex:41,42"},
        {"inner NUL", kRegSz, std::string("A\0B\0", 4), "\"v\"=hex:41,00,42,00"},
        {"backslashes", kRegSz, Text("C:\\data\\"), "\"v\"=\"C:\\\\data\\\\\""},
        {"quotes", kRegSz, Text("say \"hi\""), "\"v\"=\"say \\\"hi\\\"\""},
        {"line ends and tabs", kRegSz, Text("a\nb\r\tc"), "\"v\"=\"a\\nb\\r\\tc\""},
        {"control byte", kRegSz, Text("\x01z\x7f"), "\"v\"=\"\\x01z\\x7f\""},
        {"UTF-8", kRegSz, Text("Gr\xc3\xbc\xc3\x9f" "e"), "\"v\"=\"Gr\xc3\xbc\xc3\x9f" "e\""},
        {"binary type", platform::kRegBinary, std::string("\x00\xff", 2), "\"v\"=hex(3):00,ff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ch10fix::TempDir dir;
        const RegistryConfig config = Files(dir);
        // A path holding ] and [ checks that section headers are read correctly despite brackets
        // inside the name.
        const std::string path = "SOFTWARE\\Odd]Name\\[x]";
        {
            Registry registry(config);
            RegistryKey key;
            ASSERT_EQ(registry.Create(Hive::CurrentUser, path, key), RegStatus::Ok);
            ASSERT_EQ(key.Set("v", c.type, c.data), RegStatus::Ok);
        }
        uint32_t type = 0;
        EXPECT_EQ(ReadBack(config, Hive::CurrentUser, path, "v", &type), c.data);
        EXPECT_EQ(type, c.type);
        // The value must appear directly under its section header, in the expected form.
        EXPECT_NE(Slurp(dir.File("user.reg")).find("\n[" + path + "]\n" + c.line + "\n"), std::string::npos)
            << Slurp(dir.File("user.reg"));

        // The same through an in-memory hive, which leaves no file.
        ch10fix::TempDir empty;
        // An in-memory hive must behave the same way; the query asks for "V" so that it matches
        // "v" without case.
        RegistryConfig memory = RegistryConfig::InMemory();
        Registry registry(memory);
        RegistryKey key;
        ASSERT_EQ(registry.Create(Hive::LocalMachine, path, key), RegStatus::Ok);
        ASSERT_EQ(key.Set("v", c.type, c.data), RegStatus::Ok);
        RegistryKey again;
        ASSERT_EQ(registry.Open(Hive::LocalMachine, path, again), RegStatus::Ok);
        RegValueData v;
        ASSERT_EQ(again.Query("V", 1 << 20, v), RegStatus::Ok);
        EXPECT_EQ(v.data, c.data);
        EXPECT_EQ(v.type, c.type);
    }
}

TEST(Registry, QueryHonoursTheCallersBufferSize) {
    ch10fix::TempDir dir;
    Registry registry(Files(dir));
    RegistryKey key;
    ASSERT_EQ(registry.Create(Hive::CurrentUser, "K", key), RegStatus::Ok);
    // 299 bytes plus the NUL make 300.
    const std::string data = std::string(299, 'p') + '\0';
    ASSERT_EQ(key.Set("long", kRegSz, data), RegStatus::Ok);
    RegValueData v;
    std::size_t needed = 0;
    // 260 is short of 300, so the result is TooLong, the needed size is reported and no data is
    // given.
    EXPECT_EQ(key.Query("long", 260, v, &needed), RegStatus::TooLong);
    EXPECT_EQ(needed, 300u);
    EXPECT_TRUE(v.data.empty());
    // A buffer of exactly the data's size is enough.
    EXPECT_EQ(key.Query("long", 300, v), RegStatus::Ok);
    EXPECT_EQ(v.data, data);
    EXPECT_EQ(key.Query("absent", 300, v), RegStatus::NotFound);
}

TEST(Registry, PathsAndNamesMatchWithoutCaseAndKeepTheFirstCase) {
    ch10fix::TempDir dir;
    const RegistryConfig config = Files(dir);
    Registry registry(config);
    RegistryKey key;
    // A trailing backslash is accepted, and the first spelling of each key is the one kept.
    ASSERT_EQ(registry.Create(Hive::CurrentUser, "Software\\Orvane\\Kelvane\\", key), RegStatus::Ok);
    ASSERT_EQ(key.Set("MaxLog", kRegSz, Text("7")), RegStatus::Ok);
    RegistryKey other;
    ASSERT_EQ(registry.Create(Hive::CurrentUser, "SOFTWARE\\ORVANE\\KELVANE\\Sub", other), RegStatus::Ok);
    ASSERT_EQ(other.Set("x", kRegSz, Text("1")), RegStatus::Ok);
    ASSERT_EQ(registry.Open(Hive::CurrentUser, "software\\orvane\\kelvane", key), RegStatus::Ok);
    // Replacing MaxLog as MAXLOG changes the data but keeps the name's first case, as the file
    // below shows.
    ASSERT_EQ(key.Set("MAXLOG", kRegSz, Text("8")), RegStatus::Ok);
    EXPECT_EQ(Slurp(dir.File("user.reg")),
              "[Software]\n\n[Software\\Orvane]\n\n[Software\\Orvane\\Kelvane]\n\"MaxLog\"=\"8\"\n\n"
              "[Software\\Orvane\\Kelvane\\Sub]\n\"x\"=\"1\"\n");

    struct Case {
        const char* path;
        RegStatus status;
    } opens[] = {
        {"", RegStatus::Ok},           {"\\", RegStatus::Ok},
        {"software\\", RegStatus::Ok}, {"Software\\\\Orvane", RegStatus::BadName},
        {"\\Software", RegStatus::BadName}, {"Soft\nware", RegStatus::BadName},
        {"Software\\Orv", RegStatus::NotFound},
    };
    // The root is "" or "\", and one trailing backslash is allowed. An empty component, a leading
    // backslash or a newline gives BadName, and "Orv" is NotFound rather than a prefix match of
    // Orvane.
    for (const auto& c : opens) {
        SCOPED_TRACE(c.path);
        RegistryKey k;
        EXPECT_EQ(registry.Open(Hive::CurrentUser, c.path, k), c.status);
        // Create gives BadName for exactly the same paths as Open.
        EXPECT_EQ(registry.Create(Hive::CurrentUser, c.path, k) == RegStatus::BadName, c.status == RegStatus::BadName);
    }
}

TEST(Registry, RegistriesSeeEachOthersWritesAndAHandleKeepsWhatItRead) {
    ch10fix::TempDir dir;
    const RegistryConfig config = Files(dir);
    Registry a(config), b(config);
    RegistryKey ka, kb;
    ASSERT_EQ(a.Create(Hive::CurrentUser, "K", ka), RegStatus::Ok);
    // kb opens the key before ka writes, so it holds the hive as it was read then.
    ASSERT_EQ(b.Open(Hive::CurrentUser, "K", kb), RegStatus::Ok);
    ASSERT_EQ(ka.Set("one", kRegSz, Text("1")), RegStatus::Ok);
    RegValueData v;
    EXPECT_EQ(kb.Query("one", 260, v), RegStatus::NotFound);  // opened before the write
    ASSERT_EQ(kb.Set("two", kRegSz, Text("2")), RegStatus::Ok);   // re-reads: "one" survives
    EXPECT_EQ(kb.Query("one", 260, v), RegStatus::Ok);
    // Both values reached the file: kb's write merged with ka's instead of overwriting it.
    EXPECT_EQ(ReadBack(config, Hive::CurrentUser, "K", "one"), Text("1"));
    EXPECT_EQ(ReadBack(config, Hive::CurrentUser, "K", "two"), Text("2"));
}

TEST(Registry, TwoProcessesWritingAtOnceLoseNothing) {
    ch10fix::TempDir dir;
    const RegistryConfig config = Files(dir);
    // Two forked children each set 200 values in the same key at once. All 400 must be found
    // afterwards, so no write may drop another's.
    constexpr int kValues = 200;
    pid_t children[2];
    for (int p = 0; p < 2; ++p) {
        children[p] = ::fork();
        ASSERT_GE(children[p], 0);
        if (children[p] == 0) {
            Registry registry(config);
            RegistryKey key;
            // Any failed Create or Set becomes a non-zero exit, since a child's EXPECT would not
            // reach the parent's report.
            int failures = registry.Create(Hive::CurrentUser, "K", key) == RegStatus::Ok ? 0 : 1;
            for (int i = 0; i < kValues; ++i)
                if (key.Set('p' + std::to_string(p) + '_' + std::to_string(i), kRegSz, Text("v")) != RegStatus::Ok)
                    ++failures;
            ::_exit(failures == 0 ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Registry registry(config);
    RegistryKey key;
    ASSERT_EQ(registry.Open(Hive::CurrentUser, "K", key), RegStatus::Ok);
    int found = 0;
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < kValues; ++i) {
            RegValueData v;
            if (key.Query('p' + std::to_string(p) + '_' + std::to_string(i), 260, v) == RegStatus::Ok) ++found;
        }
    EXPECT_EQ(found, 2 * kValues);
}

TEST(Registry, DamagedHiveReadsEmptyAndTheNextWriteKeepsIt) {
    struct Case {
        const char* what;
        std::string text;
    };
    // Each text is damaged in one way; the oversized one holds a value longer than kHiveSizeLimit.
    const Case cases[] = {
        {"value before any key", "\"v\"=\"1\"\n[K]\n"},
        {"unclosed quote", "[K]\n\"v\"=\"1\n"},
        {"unknown escape", "[K]\n\"v\"=\"\\q\"\n"},
        {"bad hex", "[K]\n\"v\"=hex:4g\n"},
        {"stray line", "[K]\nhello\n"},
        {"oversized", "[K]\n\"v\"=\"" + std::string(platform::kHiveSizeLimit, 'a') + "\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ch10fix::TempDir dir;
        const RegistryConfig config = Files(dir);
        Spit(dir.File("user.reg"), c.text);
        Registry registry(config);
        RegistryKey key;
        // A damaged hive reads as empty.
        EXPECT_EQ(registry.Open(Hive::CurrentUser, "K", key), RegStatus::NotFound);
        ASSERT_EQ(registry.Create(Hive::CurrentUser, "K", key), RegStatus::Ok);
        // The next write first keeps the damaged text whole in user.reg.bad, then writes a fresh
        // hive holding only the new key.
        EXPECT_EQ(Slurp(dir.File("user.reg.bad")), c.text);
        EXPECT_EQ(Slurp(dir.File("user.reg")), "[K]\n");
    }
}

TEST(Registry, WriteThatWouldOverflowTheHiveFailsAndTouchesNothing) {
    ch10fix::TempDir dir;
    Registry registry(Files(dir));
    RegistryKey key;
    ASSERT_EQ(registry.Create(Hive::CurrentUser, "K", key), RegStatus::Ok);
    ASSERT_EQ(key.Set("a", kRegSz, Text("1")), RegStatus::Ok);
    const std::string before = Slurp(dir.File("user.reg"));
    // A value as large as kHiveSizeLimit cannot fit on its own, so Set fails with TooLarge.
    EXPECT_EQ(key.Set("big", kRegSz, std::string(platform::kHiveSizeLimit, 'x')), RegStatus::TooLarge);
    EXPECT_EQ(Slurp(dir.File("user.reg")), before);
    RegValueData v;
    // The refused value is absent in memory too, even with a huge buffer.
    EXPECT_EQ(key.Query("big", 1 << 30, v), RegStatus::NotFound);
}

}  // namespace
