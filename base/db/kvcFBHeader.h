#pragma once

// The Firebird client library (fbclient), bound at run time by name.
//
// Nothing links against the client: FBLib() binds "fbclient"
// (libfbclient.so.2) through the binder of kvLibraries, and the first
// Firebird connection loads it (kvcFBHeader::LoadFB). Link looks every entry
// point below up into an object of the same name in namespace kvcFBHeader,
// typed after the client's own prototypes from <ibase.h>:
//
//   namespace fb = kvcFBHeader;
//   ISC_STATUS_ARRAY status{};
//   fb::isc_attach_database(status, length, path, &handle, dpbLength, dpb);
//
// isc_attach_database must be there (loading fails without it); any other
// entry point the installed library lacks stays empty, is named in
// FBLib().InvalidNames() and raises EkvcException "<name> is not available in
// the loaded fbclient" when called. The types (ISC_STATUS_ARRAY, XSQLDA,
// XSQLVAR, XSQLDA_LENGTH, ISC_QUAD, ISC_TIMESTAMP ...) and constants (isc_ error codes,
// SQL_ types, isc_info_, isc_dpb_ and isc_tpb_ items) are the client's, from
// <ibase.h>.
//
// Once loaded, the library stays loaded for the life of the process.

#include "base/db/kvcCommons.h"

#include "base/commons/kvLibraries.h"

#include <ibase.h>

#include <cstdint>
#include <string>
#include <string_view>

// SQL_INT128, SQL_DEC16 and SQL_DEC34 are type codes of later clients; a Firebird 3 server never sends
// it, but the SQL variables accept an entry of it.
#ifndef SQL_INT128
#define SQL_INT128 32752
#endif
#ifndef SQL_DEC16
#define SQL_DEC16 32760
#endif
#ifndef SQL_DEC34
#define SQL_DEC34 32762
#endif

// The entry points in binding order: X(exported function).
#define KVC_FB_ENTRIES(X)                                                                                              \
    X(BLOB_open)                                                                                                       \
    X(BLOB_get)                                                                                                        \
    X(BLOB_put)                                                                                                        \
    X(BLOB_close)                                                                                                      \
    X(Bopen)                                                                                                           \
    X(isc_sqlcode)                                                                                                     \
    X(isc_sql_interprete)                                                                                              \
    X(fb_interpret)                                                                                                    \
    X(isc_interprete)                                                                                                  \
    X(isc_vax_integer)                                                                                                 \
    X(isc_portable_integer)                                                                                            \
    X(isc_blob_info)                                                                                                   \
    X(isc_open_blob2)                                                                                                  \
    X(isc_close_blob)                                                                                                  \
    X(isc_get_segment)                                                                                                 \
    X(isc_put_segment)                                                                                                 \
    X(isc_create_blob2)                                                                                                \
    X(isc_cancel_blob)                                                                                                 \
    X(isc_version)                                                                                                     \
    X(isc_array_gen_sdl)                                                                                               \
    X(isc_array_get_slice)                                                                                             \
    X(isc_array_lookup_bounds)                                                                                         \
    X(isc_array_lookup_desc)                                                                                           \
    X(isc_array_set_desc)                                                                                              \
    X(isc_array_put_slice)                                                                                             \
    X(isc_blob_default_desc)                                                                                           \
    X(isc_blob_gen_bpb)                                                                                                \
    X(isc_blob_lookup_desc)                                                                                            \
    X(isc_blob_set_desc)                                                                                               \
    X(isc_decode_date)                                                                                                 \
    X(isc_encode_date)                                                                                                 \
    X(isc_dsql_free_statement)                                                                                         \
    X(isc_dsql_execute2)                                                                                               \
    X(isc_dsql_execute)                                                                                                \
    X(isc_dsql_set_cursor_name)                                                                                        \
    X(isc_dsql_fetch)                                                                                                  \
    X(isc_dsql_sql_info)                                                                                               \
    X(isc_dsql_alloc_statement2)                                                                                       \
    X(isc_dsql_prepare)                                                                                                \
    X(isc_dsql_describe_bind)                                                                                          \
    X(isc_dsql_describe)                                                                                               \
    X(isc_dsql_execute_immediate)                                                                                      \
    X(isc_drop_database)                                                                                               \
    X(isc_detach_database)                                                                                             \
    X(isc_attach_database)                                                                                             \
    X(isc_database_info)                                                                                               \
    X(isc_start_multiple)                                                                                              \
    X(isc_commit_transaction)                                                                                          \
    X(isc_commit_retaining)                                                                                            \
    X(isc_rollback_transaction)                                                                                        \
    X(isc_cancel_events)                                                                                               \
    X(isc_que_events)                                                                                                  \
    X(isc_event_counts)                                                                                                \
    X(isc_event_block)                                                                                                 \
    X(isc_free)                                                                                                        \
    X(isc_add_user)                                                                                                    \
    X(isc_delete_user)                                                                                                 \
    X(isc_modify_user)                                                                                                 \
    X(isc_prepare_transaction)                                                                                         \
    X(isc_prepare_transaction2)                                                                                        \
    X(isc_rollback_retaining)                                                                                          \
    X(isc_service_attach)                                                                                              \
    X(isc_service_detach)                                                                                              \
    X(isc_service_query)                                                                                               \
    X(isc_service_start)                                                                                               \
    X(isc_decode_sql_date)                                                                                             \
    X(isc_decode_sql_time)                                                                                             \
    X(isc_decode_timestamp)                                                                                            \
    X(isc_encode_sql_date)                                                                                             \
    X(isc_encode_sql_time)                                                                                             \
    X(isc_encode_timestamp)                                                                                            \
    X(isc_get_client_version)                                                                                          \
    X(isc_get_client_major_version)                                                                                    \
    X(isc_get_client_minor_version)

// The binding object of the Firebird client: Link looks every entry point up,
// in the order of KVC_FB_ENTRIES; only isc_attach_database must be there.
class TkvcFBLib : public TkvLibrary {
public:
    explicit TkvcFBLib(std::string_view ALibraryName = "fbclient") : TkvLibrary(ALibraryName) {}
    std::string ClassName() const override { return "TkvcFBLib"; }

protected:
    void Link() override;
};

namespace kvcFBHeader {

// The process's binding of the client, made on first use; nothing is loaded
// until its Load.
TkvcFBLib& FBLib();

// Loads the client once for the process (and binds it); raises EInOutError
// 'Can not load library "fbclient". Check your installation.' when it is
// missing, and tries again on the next call.
void LoadFB();

// Writes Value as 2 (add_spb_length) or 4 (add_spb_numeric) bytes,
// little-endian, at Position and moves Position past them.
void add_spb_length(unsigned char*& Position, uint32_t Value);
void add_spb_numeric(unsigned char*& Position, uint32_t Value);

// isc_interprete is bound for clients without fb_interpret; the client
// marks it deprecated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#define KVC_FB_DECLARE_ENTRY(Function) extern TkvcLibraryEntry<decltype(::Function)> Function;
KVC_FB_ENTRIES(KVC_FB_DECLARE_ENTRY)
#undef KVC_FB_DECLARE_ENTRY
#pragma GCC diagnostic pop

} // namespace kvcFBHeader
