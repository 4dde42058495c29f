#pragma once

// The PostgreSQL client library (libpq), bound at run time by name.
//
// Nothing links against libpq: PGLib() loads "libpq" (libpq.so.5) through the
// binder of kvLibraries the first time a PostgreSQL connection is made, and
// looks up every entry point below into an object of the same name in
// namespace kvcPGHeader:
//
//   PGresult* result = kvcPGHeader::PQexec(handle, "select 1");
//
// The types are libpq's own, from its header. An entry point that the
// installed libpq lacks (the newest ones: cancel objects, chunked rows,
// closing prepared statements, authentication hooks) stays empty and is named
// in PGLib().InvalidNames(); calling it raises EkvcException
// "<name> is not available in the loaded libpq" instead of jumping to
// nowhere. Test an entry first with `if (kvcPGHeader::PQcancelCreate)`.
//
// Once loaded, the library stays loaded for the life of the process: results
// the engine hands out are read through these entries by other code at any
// time.

#include "base/db/kvcCommons.h"

#include "base/commons/kvLibraries.h"

#include <postgresql/libpq-fe.h>

#include <cstdint>
#include <string>

// --- types of libpq that newer releases than the installed one declare -------------

#ifndef LIBPQ_HAS_ASYNC_CANCEL
typedef struct pg_cancel_conn PGcancelConn;
#endif
#ifndef LIBPQ_HAS_SOCKET_POLL
typedef int64_t pg_usec_time_t;
#endif
#ifdef LIBPQ_HAS_PROMPT_OAUTH_DEVICE
using TPGauthData = PGauthData;
#else
// The kinds of data an authentication hook is asked for.
enum TPGauthData : int { PQAUTHDATA_PROMPT_OAUTH_DEVICE, PQAUTHDATA_OAUTH_BEARER_TOKEN };
#endif
using TPQauthDataHook = int (*)(TPGauthData Type, PGconn* Conn, void* Data);

// A result status of the chunked rows mode (libpq 17 and later).
#ifdef LIBPQ_HAS_CHUNK_MODE
inline constexpr ExecStatusType kvcPGRES_TUPLES_CHUNK = PGRES_TUPLES_CHUNK;
#else
inline constexpr ExecStatusType kvcPGRES_TUPLES_CHUNK = static_cast<ExecStatusType>(12);
#endif

// --- the names other code knows libpq's types by ----------------------------------

using PPGconn = PGconn*;
using PPGresult = PGresult*;
using TExecStatusType = ExecStatusType;
using TConnStatusType = ConnStatusType;
using TPGTransactionStatusType = PGTransactionStatusType;
using TPGVerbosity = PGVerbosity;
using TPGPing = PGPing;
using TPGpipelineStatusMode = PGpipelineStatus;
using TPGCancelConn = PGcancelConn;
using TPQprintOpt = PQprintOpt;
// The notification record: relname (the channel), be_pid (the notifying
// server process), extra (the payload), next.
using TPGnotify = PGnotify;
using PPGnotify = PGnotify*;

// Large-object open modes (libpq's INV_WRITE and INV_READ).
inline constexpr int kvcINV_WRITE = 0x20000;
inline constexpr int kvcINV_READ = 0x40000;
inline constexpr int kvcINV_READWRITE = kvcINV_WRITE | kvcINV_READ;

// --- prototypes of entry points that the installed header may lack -------------------

namespace kvcPGPrototypes {
using PQcancelCreate = PGcancelConn*(PGconn* conn);
using PQcancelStart = int(PGcancelConn* cancelConn);
using PQcancelBlocking = int(PGcancelConn* cancelConn);
using PQcancelPoll = PostgresPollingStatusType(PGcancelConn* cancelConn);
using PQcancelStatus = ConnStatusType(const PGcancelConn* cancelConn);
using PQcancelSocket = int(const PGcancelConn* cancelConn);
using PQcancelErrorMessage = char*(const PGcancelConn* cancelConn);
using PQcancelReset = void(PGcancelConn* cancelConn);
using PQcancelFinish = void(PGcancelConn* cancelConn);
using PQfullProtocolVersion = int(const PGconn* conn);
using PQconnectionUsedGSSAPI = int(const PGconn* conn);
using PQsetChunkedRowsMode = int(PGconn* conn, int chunkSize);
using PQsendPipelineSync = int(PGconn* conn);
using PQclosePrepared = PGresult*(PGconn* conn, const char* stmt);
using PQclosePortal = PGresult*(PGconn* conn, const char* portal);
using PQsendClosePrepared = int(PGconn* conn, const char* stmt);
using PQsendClosePortal = int(PGconn* conn, const char* portal);
using PQsocketPoll = int(int sock, int forRead, int forWrite, pg_usec_time_t end_time);
using PQgetCurrentTimeUSec = pg_usec_time_t();
using PQchangePassword = PGresult*(PGconn* conn, const char* user, const char* passwd);
using PQsetAuthDataHook = void(TPQauthDataHook hook);
using PQgetAuthDataHook = TPQauthDataHook();
using PQdefaultAuthDataHook = int(TPGauthData type, PGconn* conn, void* data);
// Exported by libpq, declared only in the server's headers.
using pg_char_to_encoding = int(const char* name);
using pg_encoding_to_char = const char*(int encoding);
using pg_valid_server_encoding_id = int(int encoding);
} // namespace kvcPGPrototypes

// The entry points in binding order: X(name, C function type).
#define KVC_PG_ENTRIES(X)                                                                                              \
    /* connecting */                                                                                                   \
    X(PQconnectStart, decltype(::PQconnectStart))                                                                      \
    X(PQconnectStartParams, decltype(::PQconnectStartParams))                                                          \
    X(PQconnectPoll, decltype(::PQconnectPoll))                                                                        \
    X(PQconnectdb, decltype(::PQconnectdb))                                                                            \
    X(PQsetdbLogin, decltype(::PQsetdbLogin))                                                                          \
    X(PQfinish, decltype(::PQfinish))                                                                                  \
    X(PQconndefaults, decltype(::PQconndefaults))                                                                      \
    X(PQconninfoParse, decltype(::PQconninfoParse))                                                                    \
    X(PQconninfo, decltype(::PQconninfo))                                                                              \
    X(PQconninfoFree, decltype(::PQconninfoFree))                                                                      \
    X(PQresetStart, decltype(::PQresetStart))                                                                          \
    X(PQresetPoll, decltype(::PQresetPoll))                                                                            \
    X(PQreset, decltype(::PQreset))                                                                                    \
    /* cancelling */                                                                                                   \
    X(PQcancelCreate, kvcPGPrototypes::PQcancelCreate)                                                                 \
    X(PQcancelStart, kvcPGPrototypes::PQcancelStart)                                                                   \
    X(PQcancelBlocking, kvcPGPrototypes::PQcancelBlocking)                                                             \
    X(PQcancelPoll, kvcPGPrototypes::PQcancelPoll)                                                                     \
    X(PQcancelStatus, kvcPGPrototypes::PQcancelStatus)                                                                 \
    X(PQcancelSocket, kvcPGPrototypes::PQcancelSocket)                                                                 \
    X(PQcancelErrorMessage, kvcPGPrototypes::PQcancelErrorMessage)                                                     \
    X(PQcancelReset, kvcPGPrototypes::PQcancelReset)                                                                   \
    X(PQcancelFinish, kvcPGPrototypes::PQcancelFinish)                                                                 \
    X(PQgetCancel, decltype(::PQgetCancel))                                                                            \
    X(PQfreeCancel, decltype(::PQfreeCancel))                                                                          \
    /* connection state */                                                                                             \
    X(PQdb, decltype(::PQdb))                                                                                          \
    X(PQuser, decltype(::PQuser))                                                                                      \
    X(PQpass, decltype(::PQpass))                                                                                      \
    X(PQhost, decltype(::PQhost))                                                                                      \
    X(PQhostaddr, decltype(::PQhostaddr))                                                                              \
    X(PQport, decltype(::PQport))                                                                                      \
    X(PQtty, decltype(::PQtty))                                                                                        \
    X(PQoptions, decltype(::PQoptions))                                                                                \
    X(PQstatus, decltype(::PQstatus))                                                                                  \
    X(PQtransactionStatus, decltype(::PQtransactionStatus))                                                            \
    X(PQparameterStatus, decltype(::PQparameterStatus))                                                                \
    X(PQprotocolVersion, decltype(::PQprotocolVersion))                                                                \
    X(PQfullProtocolVersion, kvcPGPrototypes::PQfullProtocolVersion)                                                   \
    X(PQserverVersion, decltype(::PQserverVersion))                                                                    \
    X(PQerrorMessage, decltype(::PQerrorMessage))                                                                      \
    X(PQsocket, decltype(::PQsocket))                                                                                  \
    X(PQbackendPID, decltype(::PQbackendPID))                                                                          \
    X(PQpipelineStatus, decltype(::PQpipelineStatus))                                                                  \
    X(PQconnectionNeedsPassword, decltype(::PQconnectionNeedsPassword))                                                \
    X(PQconnectionUsedPassword, decltype(::PQconnectionUsedPassword))                                                  \
    X(PQconnectionUsedGSSAPI, kvcPGPrototypes::PQconnectionUsedGSSAPI)                                                 \
    X(PQclientEncoding, decltype(::PQclientEncoding))                                                                  \
    X(PQsetClientEncoding, decltype(::PQsetClientEncoding))                                                            \
    X(PQsslInUse, decltype(::PQsslInUse))                                                                              \
    X(PQsslStruct, decltype(::PQsslStruct))                                                                            \
    X(PQsslAttribute, decltype(::PQsslAttribute))                                                                      \
    X(PQsslAttributeNames, decltype(::PQsslAttributeNames))                                                            \
    X(PQgetssl, decltype(::PQgetssl))                                                                                  \
    X(PQinitSSL, decltype(::PQinitSSL))                                                                                \
    X(PQinitOpenSSL, decltype(::PQinitOpenSSL))                                                                        \
    X(PQgssEncInUse, decltype(::PQgssEncInUse))                                                                        \
    X(PQgetgssctx, decltype(::PQgetgssctx))                                                                            \
    X(PQsetErrorVerbosity, decltype(::PQsetErrorVerbosity))                                                            \
    X(PQsetErrorContextVisibility, decltype(::PQsetErrorContextVisibility))                                            \
    X(PQsetNoticeReceiver, decltype(::PQsetNoticeReceiver))                                                            \
    X(PQsetNoticeProcessor, decltype(::PQsetNoticeProcessor))                                                          \
    X(PQregisterThreadLock, decltype(::PQregisterThreadLock))                                                          \
    X(PQtrace, decltype(::PQtrace))                                                                                    \
    X(PQuntrace, decltype(::PQuntrace))                                                                                \
    X(PQsetTraceFlags, decltype(::PQsetTraceFlags))                                                                    \
    /* queries */                                                                                                      \
    X(PQexec, decltype(::PQexec))                                                                                      \
    X(PQexecParams, decltype(::PQexecParams))                                                                          \
    X(PQsendQuery, decltype(::PQsendQuery))                                                                            \
    X(PQsendQueryParams, decltype(::PQsendQueryParams))                                                                \
    X(PQprepare, decltype(::PQprepare))                                                                                \
    X(PQexecPrepared, decltype(::PQexecPrepared))                                                                      \
    X(PQsendPrepare, decltype(::PQsendPrepare))                                                                        \
    X(PQsendQueryPrepared, decltype(::PQsendQueryPrepared))                                                            \
    X(PQsetSingleRowMode, decltype(::PQsetSingleRowMode))                                                              \
    X(PQsetChunkedRowsMode, kvcPGPrototypes::PQsetChunkedRowsMode)                                                     \
    X(PQgetResult, decltype(::PQgetResult))                                                                            \
    X(PQisBusy, decltype(::PQisBusy))                                                                                  \
    X(PQconsumeInput, decltype(::PQconsumeInput))                                                                      \
    X(PQenterPipelineMode, decltype(::PQenterPipelineMode))                                                            \
    X(PQexitPipelineMode, decltype(::PQexitPipelineMode))                                                              \
    X(PQpipelineSync, decltype(::PQpipelineSync))                                                                      \
    X(PQsendFlushRequest, decltype(::PQsendFlushRequest))                                                              \
    X(PQsendPipelineSync, kvcPGPrototypes::PQsendPipelineSync)                                                         \
    X(PQnotifies, decltype(::PQnotifies))                                                                              \
    X(PQputCopyData, decltype(::PQputCopyData))                                                                        \
    X(PQputCopyEnd, decltype(::PQputCopyEnd))                                                                          \
    X(PQgetCopyData, decltype(::PQgetCopyData))                                                                        \
    X(PQsetnonblocking, decltype(::PQsetnonblocking))                                                                  \
    X(PQisnonblocking, decltype(::PQisnonblocking))                                                                    \
    X(PQisthreadsafe, decltype(::PQisthreadsafe))                                                                      \
    X(PQping, decltype(::PQping))                                                                                      \
    X(PQpingParams, decltype(::PQpingParams))                                                                          \
    X(PQflush, decltype(::PQflush))                                                                                    \
    X(PQfn, decltype(::PQfn))                                                                                          \
    /* results */                                                                                                      \
    X(PQresultStatus, decltype(::PQresultStatus))                                                                      \
    X(PQresStatus, decltype(::PQresStatus))                                                                            \
    X(PQresultErrorMessage, decltype(::PQresultErrorMessage))                                                          \
    X(PQresultVerboseErrorMessage, decltype(::PQresultVerboseErrorMessage))                                            \
    X(PQresultErrorField, decltype(::PQresultErrorField))                                                              \
    X(PQntuples, decltype(::PQntuples))                                                                                \
    X(PQnfields, decltype(::PQnfields))                                                                                \
    X(PQbinaryTuples, decltype(::PQbinaryTuples))                                                                      \
    X(PQfname, decltype(::PQfname))                                                                                    \
    X(PQfnumber, decltype(::PQfnumber))                                                                                \
    X(PQftable, decltype(::PQftable))                                                                                  \
    X(PQftablecol, decltype(::PQftablecol))                                                                            \
    X(PQfformat, decltype(::PQfformat))                                                                                \
    X(PQftype, decltype(::PQftype))                                                                                    \
    X(PQfsize, decltype(::PQfsize))                                                                                    \
    X(PQfmod, decltype(::PQfmod))                                                                                      \
    X(PQcmdStatus, decltype(::PQcmdStatus))                                                                            \
    X(PQoidValue, decltype(::PQoidValue))                                                                              \
    X(PQoidStatus, decltype(::PQoidStatus))                                                                            \
    X(PQcmdTuples, decltype(::PQcmdTuples))                                                                            \
    X(PQgetvalue, decltype(::PQgetvalue))                                                                              \
    X(PQgetlength, decltype(::PQgetlength))                                                                            \
    X(PQgetisnull, decltype(::PQgetisnull))                                                                            \
    X(PQnparams, decltype(::PQnparams))                                                                                \
    X(PQparamtype, decltype(::PQparamtype))                                                                            \
    X(PQdescribePrepared, decltype(::PQdescribePrepared))                                                              \
    X(PQdescribePortal, decltype(::PQdescribePortal))                                                                  \
    X(PQsendDescribePrepared, decltype(::PQsendDescribePrepared))                                                      \
    X(PQsendDescribePortal, decltype(::PQsendDescribePortal))                                                          \
    X(PQclosePrepared, kvcPGPrototypes::PQclosePrepared)                                                               \
    X(PQclosePortal, kvcPGPrototypes::PQclosePortal)                                                                   \
    X(PQsendClosePrepared, kvcPGPrototypes::PQsendClosePrepared)                                                       \
    X(PQsendClosePortal, kvcPGPrototypes::PQsendClosePortal)                                                           \
    X(PQclear, decltype(::PQclear))                                                                                    \
    X(PQfreemem, decltype(::PQfreemem))                                                                                \
    X(PQmakeEmptyPGresult, decltype(::PQmakeEmptyPGresult))                                                            \
    X(PQcopyResult, decltype(::PQcopyResult))                                                                          \
    X(PQsetResultAttrs, decltype(::PQsetResultAttrs))                                                                  \
    X(PQresultAlloc, decltype(::PQresultAlloc))                                                                        \
    X(PQresultMemorySize, decltype(::PQresultMemorySize))                                                              \
    X(PQsetvalue, decltype(::PQsetvalue))                                                                              \
    /* escaping */                                                                                                     \
    X(PQescapeStringConn, decltype(::PQescapeStringConn))                                                              \
    X(PQescapeLiteral, decltype(::PQescapeLiteral))                                                                    \
    X(PQescapeIdentifier, decltype(::PQescapeIdentifier))                                                              \
    X(PQescapeByteaConn, decltype(::PQescapeByteaConn))                                                                \
    X(PQunescapeBytea, decltype(::PQunescapeBytea))                                                                    \
    /* large objects */                                                                                                \
    X(lo_open, decltype(::lo_open))                                                                                    \
    X(lo_close, decltype(::lo_close))                                                                                  \
    X(lo_read, decltype(::lo_read))                                                                                    \
    X(lo_write, decltype(::lo_write))                                                                                  \
    X(lo_lseek, decltype(::lo_lseek))                                                                                  \
    X(lo_lseek64, decltype(::lo_lseek64))                                                                              \
    X(lo_creat, decltype(::lo_creat))                                                                                  \
    X(lo_create, decltype(::lo_create))                                                                                \
    X(lo_tell, decltype(::lo_tell))                                                                                    \
    X(lo_tell64, decltype(::lo_tell64))                                                                                \
    X(lo_truncate, decltype(::lo_truncate))                                                                            \
    X(lo_truncate64, decltype(::lo_truncate64))                                                                        \
    X(lo_unlink, decltype(::lo_unlink))                                                                                \
    X(lo_import, decltype(::lo_import))                                                                                \
    X(lo_import_with_oid, decltype(::lo_import_with_oid))                                                              \
    X(lo_export, decltype(::lo_export))                                                                                \
    /* miscellaneous */                                                                                                \
    X(PQlibVersion, decltype(::PQlibVersion))                                                                          \
    X(PQsocketPoll, kvcPGPrototypes::PQsocketPoll)                                                                     \
    X(PQgetCurrentTimeUSec, kvcPGPrototypes::PQgetCurrentTimeUSec)                                                     \
    X(PQmblen, decltype(::PQmblen))                                                                                    \
    X(PQmblenBounded, decltype(::PQmblenBounded))                                                                      \
    X(PQdsplen, decltype(::PQdsplen))                                                                                  \
    X(PQenv2encoding, decltype(::PQenv2encoding))                                                                      \
    X(PQencryptPassword, decltype(::PQencryptPassword))                                                                \
    X(PQencryptPasswordConn, decltype(::PQencryptPasswordConn))                                                        \
    X(PQchangePassword, kvcPGPrototypes::PQchangePassword)                                                             \
    X(PQsetAuthDataHook, kvcPGPrototypes::PQsetAuthDataHook)                                                           \
    X(PQgetAuthDataHook, kvcPGPrototypes::PQgetAuthDataHook)                                                           \
    X(PQdefaultAuthDataHook, kvcPGPrototypes::PQdefaultAuthDataHook)                                                   \
    X(pg_char_to_encoding, kvcPGPrototypes::pg_char_to_encoding)                                                       \
    X(pg_encoding_to_char, kvcPGPrototypes::pg_encoding_to_char)                                                       \
    X(pg_valid_server_encoding_id, kvcPGPrototypes::pg_valid_server_encoding_id)                                       \
    X(PQgetSSLKeyPassHook_OpenSSL, decltype(::PQgetSSLKeyPassHook_OpenSSL))                                            \
    X(PQsetSSLKeyPassHook_OpenSSL, decltype(::PQsetSSLKeyPassHook_OpenSSL))                                            \
    X(PQdefaultSSLKeyPassHook_OpenSSL, decltype(::PQdefaultSSLKeyPassHook_OpenSSL))

// One entry point of libpq: called like the C function, empty until bound;
// calling an empty entry raises "<name> is not available in the loaded libpq".
template <typename Signature> class TkvcPGEntry : public TkvcLibraryEntry<Signature> {
public:
    constexpr explicit TkvcPGEntry(const char* AName) : TkvcLibraryEntry<Signature>(AName, "libpq") {}
};

// The binding object of libpq: Link looks every entry point up, in the order
// of KVC_PG_ENTRIES, leaving the missing ones empty (listed in
// InvalidNames) without failing.
class TkvcPGLib : public TkvLibrary {
public:
    explicit TkvcPGLib(std::string_view ALibraryName = "libpq") : TkvLibrary(ALibraryName) {}
    std::string ClassName() const override { return "TkvcPGLib"; }

    // How often Link has run (once per load of the library).
    Integer LinkCount() const { return FLinkCount; }

protected:
    void Link() override;

private:
    Integer FLinkCount = 0;
};

namespace kvcPGHeader {

// The process's binding of libpq, made on first use; nothing is loaded until
// its Load.
TkvcPGLib& PGLib();

#define KVC_PG_DECLARE_ENTRY(Name, Type) extern TkvcPGEntry<Type> Name;
KVC_PG_ENTRIES(KVC_PG_DECLARE_ENTRY)
#undef KVC_PG_DECLARE_ENTRY

// libpq's convenience form: PQsetdbLogin without login and password. (The
// name is in parentheses because libpq's header defines it as a macro too.)
PGconn*(PQsetdb)(const char* pghost, const char* pgport, const char* pgoptions, const char* pgtty, const char* dbName);

} // namespace kvcPGHeader
