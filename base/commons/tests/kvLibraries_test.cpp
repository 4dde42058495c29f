/*
 * Exercises the load, link and release cycle of TkvLibrary against the real zlib and SQLite shared
 * objects, so both must be installed where the tests run. Small subclasses override Link, which
 * the first Load runs, to bind function pointers through GetAddress and to count how often binding
 * happens. The cases go from name mapping through reference counting to the failure paths, and
 * then let many threads share one object. Each successful Load is paired with a Release, since the
 * count behind them decides when the library is unloaded.
 */
#include "base/commons/kvLibraries.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// The zlib binding the tests load: one real entry point, and one name that
// the library does not export.
class TZLib : public TkvLibrary {
public:
    explicit TZLib(std::string_view Name = "libz.so.1") : TkvLibrary(Name) {}

    const char* (*zlibVersion)() = nullptr;
    void* missing = nullptr;
    // Counts runs of Link, not of Load: two loads in a row leave it at 1.
    std::atomic<int> Links{0};
    bool FailLink = false;

protected:
    void Link() override {
        // Counted before anything can raise, so a failed link is included in the total.
        ++Links;
        // GetAddress raises for a variable that is already set, so an address left from an earlier
        // load would make the next Link fail.
        zlibVersion = nullptr;
        missing = nullptr;
        // From here a lookup that misses raises out of Link instead of leaving a null pointer.
        RaiseError = true;
        GetAddress(zlibVersion, "zlibVersion");
        if (FailLink) GetAddress(missing, "no_such_entry_point");
    }
};

// A binding that looks its names up without raising.
class TQuietLib : public TkvLibrary {
public:
    TQuietLib() : TkvLibrary("libz.so.1") {}
    void* First = nullptr;
    void* Second = nullptr;

protected:
    void Link() override {
        // RaiseError keeps its default here, so a miss is only recorded and the second lookup
        // still runs.
        GetAddress(First, "first_missing");
        GetAddress(Second, "second_missing");
    }
};

// The SQLite client library under the name the database layer uses.
class TSQLiteLib : public TkvLibrary {
public:
    TSQLiteLib() : TkvLibrary("sqlite3") {}
    const char* (*sqlite3_libversion)() = nullptr;
    std::atomic<int> Links{0};

protected:
    void Link() override {
        ++Links;
        sqlite3_libversion = nullptr;
        RaiseError = true;
        GetAddress(sqlite3_libversion, "sqlite3_libversion");
    }
};

} // namespace

TEST(kvLibraries, NamesMapToLinuxLibraries) {
    struct Case {
        const char* Given;
        const char* Loaded;
    };
    // Known names match with or without .dll and in either letter case. Other names keep an
    // extension they have and get .so when they have none.
    const Case cases[] = {
        {"libpq", "libpq.so.5"},
        {"libpq.dll", "libpq.so.5"},
        {"LIBPQ.DLL", "libpq.so.5"},
        {"libssl-3-x64", "libssl.so.3"},
        {"libcrypto-3-x64", "libcrypto.so.3"},
        {"sqlite3", "libsqlite3.so.0"},
        {"fbclient", "libfbclient.so.2"},
        {"sqlite3.so", "sqlite3.so"},
        {"a.b", "a.b"},
        {"ZatcaCLR.dll", "ZatcaCLR.dll"},
        {"libfoo", "libfoo.so"},
        // A dot in a folder name is no extension.
        {"/opt/x.d/libfoo", "/opt/x.d/libfoo.so"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Given);
        // Only the mapped name is asked for and Load is not called, so these libraries need not be
        // installed.
        EXPECT_EQ(TZLib(c.Given).LibraryName(), c.Loaded);
    }
}

TEST(kvLibraries, LoadCountsUsesAndTheLastReleaseUnloads) {
    TZLib lib;
    EXPECT_FALSE(lib.IsLoaded());
    EXPECT_EQ(lib.Handle(), 0u);

    EXPECT_EQ(lib.Load(), lsInit);
    EXPECT_EQ(lib.Load(), lsLoaded);
    EXPECT_EQ(lib.RefCount(), 2);
    EXPECT_EQ(lib.Links, 1);
    EXPECT_NE(lib.Handle(), 0u);
    EXPECT_EQ(lib.LoadedLibrary(), "libz.so.1");
    ASSERT_NE(lib.zlibVersion, nullptr);
    // Calling through the pointer shows that it was bound to the real function, which a null check
    // alone would not.
    EXPECT_EQ(std::strncmp(lib.zlibVersion(), "1.", 2), 0);

    // Two loads need two releases: the count goes from 2 to 1 and the library stays, then to 0 and
    // it is unloaded.
    lib.Release();
    EXPECT_TRUE(lib.IsLoaded());
    lib.Release();
    EXPECT_FALSE(lib.IsLoaded());
    EXPECT_EQ(lib.RefCount(), 0);
    EXPECT_EQ(lib.LoadedLibrary(), "");

    // Loading again links again.
    EXPECT_EQ(lib.Load(), lsInit);
    EXPECT_EQ(lib.Links, 2);
    lib.Release();
}

TEST(kvLibraries, MissingLibraryFailsSafelyOrRaises) {
    TZLib lib("libkv-no-such-library");
    // With true, a library that cannot be opened gives lsFail instead of an exception, and Link is
    // not run.
    const TkvbLoadState state = lib.Load(true);
    EXPECT_EQ(state, lsFail);
    EXPECT_FALSE(kvLibraries::AsBoolean(state));
    EXPECT_TRUE(kvLibraries::AsBoolean(lsInit));
    EXPECT_TRUE(kvLibraries::AsBoolean(lsLoaded));
    EXPECT_EQ(lib.RefCount(), 0);
    EXPECT_EQ(lib.Links, 0);

    try {
        (void)lib.Load(false);
        // FAIL returns from the test, so the checks after the handler run only when the exception
        // came.
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_STREQ(e.what(), "Can not load library \"libkv-no-such-library.so\". Check your installation.");
    }
    EXPECT_EQ(lib.RefCount(), 0);
    EXPECT_FALSE(lib.IsLoaded());
}

TEST(kvLibraries, MissingEntryPointsAreListedWhenNotRaised) {
    TQuietLib lib;
    EXPECT_EQ(lib.Load(), lsInit);
    EXPECT_EQ(lib.First, nullptr);
    EXPECT_EQ(lib.Second, nullptr);
    // The names come in lookup order, parted by the three literal characters #13.
    EXPECT_EQ(lib.InvalidNames(), "first_missing#13second_missing");
    EXPECT_EQ(lib.GetAddress("crc32"), lib.GetAddress("crc32"));
    EXPECT_NE(lib.GetAddress("crc32"), nullptr);
    lib.Release();
}

TEST(kvLibraries, LookUpFailuresRaise) {
    TQuietLib lib;
    ASSERT_EQ(lib.Load(), lsInit);
    // A missing entry raises when asked to; a variable that is set already raises always.
    try {
        (void)lib.GetAddress("missing_one", true);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "missing_one not found in libz.so.1");
    }
    // The variable now holds an address, and binding over it is refused even though RaiseError is
    // not set.
    void* bound = lib.GetAddress("crc32");
    try {
        lib.GetAddress(bound, "crc32");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "crc32 address is already loaded");
    }
    lib.RaiseError = true;
    EXPECT_THROW((void)lib.GetAddress("missing_two"), Exception);
    lib.Release();
}

TEST(kvLibraries, LookUpBeforeLoadGivesNothing) {
    TQuietLib lib;
    EXPECT_EQ(lib.GetAddress("crc32"), nullptr);
    EXPECT_EQ(lib.InvalidNames(), "crc32");
    try {
        (void)lib.GetAddress("crc32", true);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // Nothing is loaded, so the library name at the end of the message is empty and the text
        // ends in a blank.
        EXPECT_STREQ(e.what(), "crc32 not found in ");
    }
}

TEST(kvLibraries, FailedLinkUnloadsAndCountsNothing) {
    TZLib lib;
    lib.FailLink = true;
    try {
        (void)lib.Load();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "no_such_entry_point not found in libz.so.1");
    }
    // The library was already open when Link raised, so Load has to close it again; the caller
    // owes no Release.
    EXPECT_FALSE(lib.IsLoaded());
    EXPECT_EQ(lib.RefCount(), 0);
    EXPECT_EQ(lib.LoadedLibrary(), "");

    // The next load links again rather than answering lsLoaded unbound.
    lib.FailLink = false;
    EXPECT_EQ(lib.Load(), lsInit);
    EXPECT_EQ(lib.Links, 2);
    EXPECT_NE(lib.zlibVersion, nullptr);
    lib.Release();
}

TEST(kvLibraries, ConcurrentLoadsLinkOnceAndCountEveryUse) {
    TSQLiteLib lib;
    constexpr int threads = 8;
    constexpr int rounds = 200;
    std::atomic<int> inits{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < rounds; ++i)
                if (lib.Load() == lsInit) ++inits;
        });
    for (auto& worker : workers)
        worker.join();
    // Of 1600 calls just one may answer lsInit; a second would mean that two threads both linked.
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(lib.Links, 1);
    EXPECT_EQ(lib.RefCount(), threads * rounds);
    ASSERT_NE(lib.sqlite3_libversion, nullptr);
    EXPECT_EQ(std::strncmp(lib.sqlite3_libversion(), "3.", 2), 0);

    // The joined threads must go before the vector is used again, because joining a thread twice
    // throws.
    workers.clear();
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < rounds; ++i)
                lib.Release();
        });
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(lib.RefCount(), 0);
    EXPECT_FALSE(lib.IsLoaded());
}
