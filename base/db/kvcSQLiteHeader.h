#pragma once

// The SQLite library, bound at run time by name.
//
// Nothing links against SQLite: SQLiteLib() binds "sqlite3" (libsqlite3.so.0)
// through the binder of kvLibraries, and the first SQLite connection loads it
// (kvcSQLiteHeader::LoadSQLite). Link looks every entry point below up into
// an object of the same name in namespace kvcSQLiteHeader, typed after
// SQLite's own prototypes:
//
//   namespace sl = kvcSQLiteHeader;
//   int result = sl::sqlite3_open_v2(path, &handle, flags, nullptr);
//
// An entry point the installed library lacks stays empty and is named in
// SQLiteLib().InvalidNames(); calling it raises EkvcException
// "<name> is not available in the loaded sqlite3". Constants (result codes,
// storage classes, open flags) are SQLite's, from its header.
//
// Once loaded, the library stays loaded for the life of the process: a
// command may finalize its statement after its connection is gone.

#include "base/db/kvcCommons.h"

#include "base/commons/kvLibraries.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace kvcSQLitePrototypes {
// The forms of sqlite3_bind_blob, sqlite3_bind_text and sqlite3_bind_text16
// that take the destructor as SQLite's flag value (SQLITE_STATIC 0,
// SQLITE_TRANSIENT -1) instead of a function.
using sqlite3_bind_blob_flag = int(sqlite3_stmt* stmt, int index, const void* data, int bytes, intptr_t destructor);
using sqlite3_bind_text_flag = int(sqlite3_stmt* stmt, int index, const char* text, int bytes, intptr_t destructor);
using sqlite3_bind_text16_flag = int(sqlite3_stmt* stmt, int index, const void* text, int bytes, intptr_t destructor);
// sqlite3_libversion under the name of SQLite's version text.
using sqlite3_version = const char*();
} // namespace kvcSQLitePrototypes

// The entry points in binding order: X(variable, exported function, C type).
#define KVC_SQLITE_DECLARED(X, Name) X(Name, Name, decltype(::Name))
#define KVC_SQLITE_ENTRIES(X)                                                                                          \
    KVC_SQLITE_DECLARED(X, sqlite3_close)                                                                              \
    KVC_SQLITE_DECLARED(X, sqlite3_exec)                                                                               \
    KVC_SQLITE_DECLARED(X, sqlite3_last_insert_rowid)                                                                  \
    KVC_SQLITE_DECLARED(X, sqlite3_changes)                                                                            \
    KVC_SQLITE_DECLARED(X, sqlite3_total_changes)                                                                      \
    KVC_SQLITE_DECLARED(X, sqlite3_interrupt)                                                                          \
    KVC_SQLITE_DECLARED(X, sqlite3_complete)                                                                           \
    KVC_SQLITE_DECLARED(X, sqlite3_complete16)                                                                         \
    KVC_SQLITE_DECLARED(X, sqlite3_busy_handler)                                                                       \
    KVC_SQLITE_DECLARED(X, sqlite3_busy_timeout)                                                                       \
    KVC_SQLITE_DECLARED(X, sqlite3_get_table)                                                                          \
    KVC_SQLITE_DECLARED(X, sqlite3_free_table)                                                                         \
    KVC_SQLITE_DECLARED(X, sqlite3_mprintf)                                                                            \
    KVC_SQLITE_DECLARED(X, sqlite3_free)                                                                               \
    KVC_SQLITE_DECLARED(X, sqlite3_snprintf)                                                                           \
    KVC_SQLITE_DECLARED(X, sqlite3_set_authorizer)                                                                     \
    KVC_SQLITE_DECLARED(X, sqlite3_trace)                                                                              \
    KVC_SQLITE_DECLARED(X, sqlite3_progress_handler)                                                                   \
    KVC_SQLITE_DECLARED(X, sqlite3_commit_hook)                                                                        \
    KVC_SQLITE_DECLARED(X, sqlite3_open)                                                                               \
    KVC_SQLITE_DECLARED(X, sqlite3_open_v2)                                                                            \
    KVC_SQLITE_DECLARED(X, sqlite3_open16)                                                                             \
    KVC_SQLITE_DECLARED(X, sqlite3_errcode)                                                                            \
    KVC_SQLITE_DECLARED(X, sqlite3_errmsg)                                                                             \
    KVC_SQLITE_DECLARED(X, sqlite3_errmsg16)                                                                           \
    KVC_SQLITE_DECLARED(X, sqlite3_prepare)                                                                            \
    KVC_SQLITE_DECLARED(X, sqlite3_prepare16)                                                                          \
    KVC_SQLITE_DECLARED(X, sqlite3_bind_blob)                                                                          \
    KVC_SQLITE_DECLARED(X, sqlite3_bind_double)                                                                        \
    KVC_SQLITE_DECLARED(X, sqlite3_bind_int)                                                                           \
    KVC_SQLITE_DECLARED(X, sqlite3_bind_int64)                                                                         \
    KVC_SQLITE_DECLARED(X, sqlite3_bind_null)                                                                          \
    KVC_SQLITE_DECLARED(X, sqlite3_bind_text)                                                                          \
    KVC_SQLITE_DECLARED(X, sqlite3_bind_text16)                                                                        \
    X(sqlite3_bind_blob_flag, sqlite3_bind_blob, kvcSQLitePrototypes::sqlite3_bind_blob_flag)                          \
    X(sqlite3_bind_text_flag, sqlite3_bind_text, kvcSQLitePrototypes::sqlite3_bind_text_flag)                          \
    X(sqlite3_bind_text16_flag, sqlite3_bind_text16, kvcSQLitePrototypes::sqlite3_bind_text16_flag)                    \
    KVC_SQLITE_DECLARED(X, sqlite3_bind_parameter_count)                                                               \
    KVC_SQLITE_DECLARED(X, sqlite3_bind_parameter_name)                                                                \
    KVC_SQLITE_DECLARED(X, sqlite3_bind_parameter_index)                                                               \
    KVC_SQLITE_DECLARED(X, sqlite3_column_count)                                                                       \
    KVC_SQLITE_DECLARED(X, sqlite3_column_name)                                                                        \
    KVC_SQLITE_DECLARED(X, sqlite3_column_name16)                                                                      \
    KVC_SQLITE_DECLARED(X, sqlite3_column_decltype)                                                                    \
    KVC_SQLITE_DECLARED(X, sqlite3_column_decltype16)                                                                  \
    KVC_SQLITE_DECLARED(X, sqlite3_step)                                                                               \
    KVC_SQLITE_DECLARED(X, sqlite3_data_count)                                                                         \
    KVC_SQLITE_DECLARED(X, sqlite3_column_blob)                                                                        \
    KVC_SQLITE_DECLARED(X, sqlite3_column_bytes)                                                                       \
    KVC_SQLITE_DECLARED(X, sqlite3_column_bytes16)                                                                     \
    KVC_SQLITE_DECLARED(X, sqlite3_column_double)                                                                      \
    KVC_SQLITE_DECLARED(X, sqlite3_column_int)                                                                         \
    KVC_SQLITE_DECLARED(X, sqlite3_column_int64)                                                                       \
    KVC_SQLITE_DECLARED(X, sqlite3_column_text)                                                                        \
    KVC_SQLITE_DECLARED(X, sqlite3_column_text16)                                                                      \
    KVC_SQLITE_DECLARED(X, sqlite3_column_type)                                                                        \
    KVC_SQLITE_DECLARED(X, sqlite3_finalize)                                                                           \
    KVC_SQLITE_DECLARED(X, sqlite3_reset)                                                                              \
    KVC_SQLITE_DECLARED(X, sqlite3_create_function)                                                                    \
    KVC_SQLITE_DECLARED(X, sqlite3_create_function16)                                                                  \
    KVC_SQLITE_DECLARED(X, sqlite3_aggregate_count)                                                                    \
    KVC_SQLITE_DECLARED(X, sqlite3_value_blob)                                                                         \
    KVC_SQLITE_DECLARED(X, sqlite3_value_bytes)                                                                        \
    KVC_SQLITE_DECLARED(X, sqlite3_value_bytes16)                                                                      \
    KVC_SQLITE_DECLARED(X, sqlite3_value_double)                                                                       \
    KVC_SQLITE_DECLARED(X, sqlite3_value_int)                                                                          \
    KVC_SQLITE_DECLARED(X, sqlite3_value_int64)                                                                        \
    KVC_SQLITE_DECLARED(X, sqlite3_value_text)                                                                         \
    KVC_SQLITE_DECLARED(X, sqlite3_value_text16)                                                                       \
    KVC_SQLITE_DECLARED(X, sqlite3_value_text16le)                                                                     \
    KVC_SQLITE_DECLARED(X, sqlite3_value_text16be)                                                                     \
    KVC_SQLITE_DECLARED(X, sqlite3_value_type)                                                                         \
    KVC_SQLITE_DECLARED(X, sqlite3_aggregate_context)                                                                  \
    KVC_SQLITE_DECLARED(X, sqlite3_user_data)                                                                          \
    KVC_SQLITE_DECLARED(X, sqlite3_get_auxdata)                                                                        \
    KVC_SQLITE_DECLARED(X, sqlite3_set_auxdata)                                                                        \
    KVC_SQLITE_DECLARED(X, sqlite3_result_blob)                                                                        \
    KVC_SQLITE_DECLARED(X, sqlite3_result_double)                                                                      \
    KVC_SQLITE_DECLARED(X, sqlite3_result_error)                                                                       \
    KVC_SQLITE_DECLARED(X, sqlite3_result_error16)                                                                     \
    KVC_SQLITE_DECLARED(X, sqlite3_result_int)                                                                         \
    KVC_SQLITE_DECLARED(X, sqlite3_result_int64)                                                                       \
    KVC_SQLITE_DECLARED(X, sqlite3_result_null)                                                                        \
    KVC_SQLITE_DECLARED(X, sqlite3_result_text)                                                                        \
    KVC_SQLITE_DECLARED(X, sqlite3_result_text16)                                                                      \
    KVC_SQLITE_DECLARED(X, sqlite3_result_text16le)                                                                    \
    KVC_SQLITE_DECLARED(X, sqlite3_result_text16be)                                                                    \
    KVC_SQLITE_DECLARED(X, sqlite3_result_value)                                                                       \
    KVC_SQLITE_DECLARED(X, sqlite3_create_collation)                                                                   \
    KVC_SQLITE_DECLARED(X, sqlite3_create_collation16)                                                                 \
    KVC_SQLITE_DECLARED(X, sqlite3_collation_needed)                                                                   \
    KVC_SQLITE_DECLARED(X, sqlite3_collation_needed16)                                                                 \
    KVC_SQLITE_DECLARED(X, sqlite3_libversion)                                                                         \
    X(sqlite3_version, sqlite3_libversion, kvcSQLitePrototypes::sqlite3_version)                                       \
    KVC_SQLITE_DECLARED(X, sqlite3_libversion_number)                                                                  \
    /* what the engine needs beyond: statements that survive schema changes, */                                        \
    /* closing a connection whose statements are finalized later, and the text */                                      \
    /* of a result code without a connection, whether a transaction is open */                                         \
    KVC_SQLITE_DECLARED(X, sqlite3_prepare_v2)                                                                         \
    KVC_SQLITE_DECLARED(X, sqlite3_close_v2)                                                                           \
    KVC_SQLITE_DECLARED(X, sqlite3_errstr)                                                                             \
    KVC_SQLITE_DECLARED(X, sqlite3_get_autocommit)

// The binding object of SQLite: Link looks every entry point up, in the order
// of KVC_SQLITE_ENTRIES, leaving the missing ones empty (listed in
// InvalidNames) without failing.
class TkvcSQLiteLib : public TkvLibrary {
public:
    explicit TkvcSQLiteLib(std::string_view ALibraryName = "sqlite3") : TkvLibrary(ALibraryName) {}
    std::string ClassName() const override { return "TkvcSQLiteLib"; }

protected:
    void Link() override;
};

namespace kvcSQLiteHeader {

// The process's binding of SQLite, made on first use; nothing is loaded
// until its Load.
TkvcSQLiteLib& SQLiteLib();

// Loads the library once for the process (and binds it); raises EInOutError
// 'Can not load library "sqlite3". Check your installation.' when it is
// missing, and tries again on the next call.
void LoadSQLite();

#define KVC_SQLITE_DECLARE_ENTRY(Variable, Function, Type) extern TkvcLibraryEntry<Type> Variable;
KVC_SQLITE_ENTRIES(KVC_SQLITE_DECLARE_ENTRY)
#undef KVC_SQLITE_DECLARE_ENTRY

} // namespace kvcSQLiteHeader
