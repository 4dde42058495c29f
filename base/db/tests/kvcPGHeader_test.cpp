/*
 * Checks how the libpq entry points are bound at run time, through the shared binder that PGLib()
 * returns and one deliberately broken local binder. Tests that use the shared binder load it
 * first, because the entry points are called through what that load bound. An entry point the
 * library lacks must be listed by name and raise when called. No server is needed.
 */
#include "base/db/kvcPGHeader.h"

#include "base/db/kvcPostgre.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A name is in the binder's list of missing entry points.
bool IsListedMissing(const TkvLibrary& Lib, const std::string& Name) {
    // The marker around both the list and the name forces a whole-name match: PQcancel is not
    // found inside PQcancelCreate.
    const std::string names = "#13" + Lib.InvalidNames() + "#13";
    return names.find("#13" + Name + "#13") != std::string::npos;
}

} // namespace

TEST(TkvcPGLib, BindsTheClientLibraryOnceAndListsWhatItLacks) {
    TkvcPGLib& lib = kvcPGHeader::PGLib();
    EXPECT_EQ(lib.LibraryName(), "libpq.so.5");
    lib.Load(false);
    const Integer links = lib.LinkCount();
    EXPECT_EQ(lib.Load(false), lsLoaded);
    EXPECT_EQ(lib.LinkCount(), links) << "a second load must not bind again";
    // Two loads, one release: the checks below still expect bound entry points.
    lib.Release();

    // What the engine calls is there in every libpq it supports.
    for (bool bound : {static_cast<bool>(kvcPGHeader::PQsetdbLogin), static_cast<bool>(kvcPGHeader::PQexecPrepared),
                       static_cast<bool>(kvcPGHeader::PQnotifies), static_cast<bool>(kvcPGHeader::lo_creat)})
        EXPECT_TRUE(bound);
    // The newest entry points are either bound or listed as missing.
    const std::pair<const char*, bool> newest[] = {
        {kvcPGHeader::PQcancelCreate.Name(), static_cast<bool>(kvcPGHeader::PQcancelCreate)},
        {kvcPGHeader::PQsetChunkedRowsMode.Name(), static_cast<bool>(kvcPGHeader::PQsetChunkedRowsMode)},
        {kvcPGHeader::PQclosePrepared.Name(), static_cast<bool>(kvcPGHeader::PQclosePrepared)},
        {kvcPGHeader::PQsetAuthDataHook.Name(), static_cast<bool>(kvcPGHeader::PQsetAuthDataHook)},
    };
    for (const auto& [name, bound] : newest) {
        SCOPED_TRACE(name);
        // Fails both when a name is bound yet listed and when it is neither.
        EXPECT_NE(bound, IsListedMissing(lib, name));
    }
    // libpq numbers versions as major times 10000 plus minor, so 150000 means 15.0.
    EXPECT_GE(kvcPostgre::PQLibVersion(), 150000);
}

TEST(TkvcPGLib, AMissingEntryPointRaisesItsNameWhenCalled) {
    kvcPGHeader::PGLib().Load(false);
    if (kvcPGHeader::PQcancelCreate) GTEST_SKIP() << "this libpq has PQcancelCreate";
    try {
        kvcPGHeader::PQcancelCreate(nullptr);
        FAIL() << "no error";
    } catch (const EkvcException& e) {
        EXPECT_EQ(e.Message(), "PQcancelCreate is not available in the loaded libpq");
    }
}

TEST(TkvcPGLib, AMissingLibraryRaisesTheLoadError) {
    TkvcPGLib lib("libkv-no-such-pq");
    try {
        lib.Load(false);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "Can not load library \"libkv-no-such-pq.so\". Check your installation.");
    }
    // With true the failure comes back as a result instead of an exception.
    EXPECT_EQ(lib.Load(true), lsFail);
}

TEST(TkvcPGLib, PQsetdbConnectsWithoutLoginAsLibpqDefines) {
    kvcPGHeader::PGLib().Load(false);
    // Nothing listens on port 1: the call is made and fails in libpq.
    PGconn* session = kvcPGHeader::PQsetdb("127.0.0.1", "1", nullptr, nullptr, "postgres");
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(kvcPGHeader::PQstatus(session), CONNECTION_BAD);
    // A failed connection still owns a PGconn, which must be freed.
    kvcPGHeader::PQfinish(session);
}
