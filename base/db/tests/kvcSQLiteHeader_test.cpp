#include "base/db/kvcSQLiteHeader.h"

#include "base/db/tests/kvcSQLiteTesting.h"

#include "testing/kvRaisedMessage.h"

#include <gtest/gtest.h>

#include <string>

namespace sl = kvcSQLiteHeader;

TEST(kvcSQLiteHeader, BindsEveryEntryOfTheInstalledLibraryByName) {
    sl::LoadSQLite();
    const TkvcSQLiteLib& lib = sl::SQLiteLib();
    EXPECT_TRUE(lib.IsLoaded());
    EXPECT_EQ(lib.LoadedLibrary(), "libsqlite3.so.0");
    EXPECT_EQ(lib.InvalidNames(), "");
    ASSERT_TRUE(sl::sqlite3_version);
    EXPECT_EQ(std::string(sl::sqlite3_version()), std::string(sl::sqlite3_libversion()));
    EXPECT_EQ(sl::sqlite3_libversion_number() / 1000000, 3);
    // The second bindings reach the same functions.
    EXPECT_EQ(reinterpret_cast<void*>(sl::sqlite3_bind_text_flag.Proc()),
              reinterpret_cast<void*>(sl::sqlite3_bind_text.Proc()));
    EXPECT_EQ(reinterpret_cast<void*>(sl::sqlite3_bind_blob_flag.Proc()),
              reinterpret_cast<void*>(sl::sqlite3_bind_blob.Proc()));
}

TEST(kvcSQLiteHeader, EntriesCallTheCFunctions) {
    sl::LoadSQLite();
    char* text = sl::sqlite3_mprintf("%d-%s-%q", 5, "x", "it's");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), "5-x-it''s");
    sl::sqlite3_free(text);
    EXPECT_EQ(sl::sqlite3_complete("select 1;"), 1);
    EXPECT_EQ(sl::sqlite3_complete("select 1"), 0);
}

TEST(kvcSQLiteHeader, AnEmptyEntryRaisesNamingTheFunction) {
    // An entry the binder found nothing for.
    TkvcLibraryEntry<decltype(::sqlite3_libversion)> missing("sqlite3_libversion", "sqlite3");
    EXPECT_FALSE(missing);
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { missing(); }),
              "sqlite3_libversion is not available in the loaded sqlite3");
    TkvcLibraryEntry<decltype(::sqlite3_mprintf)> variadic("sqlite3_mprintf", "sqlite3");
    EXPECT_THROW(variadic("%d", 1), EkvcException);
}
