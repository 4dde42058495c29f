#pragma once

// Firebird values: the errors of the engine, the SQL variable that converts
// one descriptor entry (XSQLVAR) between the client's binary forms and the
// layer's value kinds, the descriptor areas (XSQLDA), and the blob stream
// that holds one blob wholly in memory.
//
// A TkvcSQLVAR works on an entry it does not own but owns the entry's data
// buffer (freed with the variable) and its null indicator (freed by
// kvcFBClasses::CleanXSQLVAR of the area or parameter that holds the entry).
// Setters rewrite the entry's type to the value's own (the client converts it
// for the server): SetAsCurrency sends SQL_INT64 of scale -4, SetAsString
// SQL_TEXT cut to the described length at a character boundary.
//
// Blobs are never changed in place: writing makes a new blob whose id the
// variable then holds. Reading a blob value needs the connection's and the
// transaction's handles (Attach).

#include "base/db/kvcFBHeader.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlGuid.h"
#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlTypes.h"
#include "platform/rtl/rtlVariant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// --- errors ----------------------------------------------------------------------

enum TFBDataBaseErrorMessage : int { ShowSQLCode, ShowFBMessage, ShowSQLMessage };
using TFBDataBaseErrorMessages = TSet<TFBDataBaseErrorMessage, 3>;

// The engine's own error codes (ordinals are fixed).
#define KVC_FB_ERRORS(X)                                                                                               \
    X(fbceUnknownError) X(fbceFirebirdInstallMissing) X(fbceNotSupported) X(fbceNotPermitted) X(fbceFileAccessError)   \
    X(fbceConnectionTimeout) X(fbceCannotSetDatabase) X(fbceCannotSetTransaction) X(fbceOperationCancelled)            \
    X(fbceDPBConstantNotSupported) X(fbceDPBConstantUnknown) X(fbceTPBConstantNotSupported)                            \
    X(fbceTPBConstantUnknown) X(fbceDatabaseClosed) X(fbceDatabaseOpen) X(fbceDatabaseNameMissing)                     \
    X(fbceNotInTransaction) X(fbceInTransaction) X(fbceTimeoutNegative) X(fbceUpdateWrongDB) X(fbceUpdateWrongTR)      \
    X(fbceDatabaseNotAssigned) X(fbceTransactionNotAssigned) X(fbceXSQLDAIndexOutOfRange)                              \
    X(fbceXSQLDANameDoesNotExist) X(fbceEOF) X(fbceBOF) X(fbceInvalidStatementHandle) X(fbceSQLOpen)                   \
    X(fbceSQLClosed) X(fbceDatasetOpen) X(fbceDatasetClosed) X(fbceUnknownSQLDataType) X(fbceInvalidColumnIndex)       \
    X(fbceInvalidParamColumnIndex) X(fbceInvalidDataConversion) X(fbceColumnIsNotNullable) X(fbceBlobCannotBeRead)     \
    X(fbceBlobCannotBeWritten) X(fbceEmptyQuery) X(fbceCannotOpenNonSQLSelect) X(fbceNoFieldAccess)                    \
    X(fbceFieldReadOnly) X(fbceFieldNotFound) X(fbceNotEditing) X(fbceCannotInsert) X(fbceCannotPost)                  \
    X(fbceCannotUpdate) X(fbceCannotDelete) X(fbceCannotRefresh) X(fbceBufferNotSet) X(fbceCircularReference)          \
    X(fbceSQLParseError) X(fbceUserAbort) X(fbceDataSetUniDirectional) X(fbceCannotCreateSharedResource)               \
    X(fbceWindowsAPIError) X(fbceColumnListsDontMatch) X(fbceColumnTypesDontMatch) X(fbceFieldUnsupportedType)         \
    X(fbceCircularDataLink) X(fbceEmptySQLStatement) X(fbceIsASelectStatement) X(fbceRequiredParamNotSet)              \
    X(fbceNoStoredProcName) X(fbceIsAExecuteProcedure) X(fbceUpdateFailed) X(fbceNotCachedUpdates)                     \
    X(fbceNotLiveRequest) X(fbceNoProvider) X(fbceNoRecordsAffected) X(fbceNoTableName)                                \
    X(fbceCannotCreatePrimaryIndex) X(fbceCannotDropSystemIndex) X(fbceTableNameMismatch) X(fbceIndexFieldMissing)     \
    X(fbceInvalidCancellation) X(fbceInvalidEvent) X(fbceMaximumEvents) X(fbceNoEventsRegistered)                      \
    X(fbceInvalidQueueing) X(fbceInvalidRegistration) X(fbceInvalidBatchMove) X(fbceSQLDialectInvalid)                 \
    X(fbceSPBConstantNotSupported) X(fbceSPBConstantUnknown) X(fbceServiceActive) X(fbceServiceInActive)               \
    X(fbceServerNameMissing) X(fbceQueryParamsError) X(fbceStartParamsError) X(fbceOutputParsingError)                 \
    X(fbceUseSpecificProcedures) X(fbceSQLMonitorAlreadyPresent) X(fbceCantPrintValue) X(fbceEOFReached)               \
    X(fbceEOFInComment) X(fbceEOFInString) X(fbceParamNameExpected) X(fbceSuccess) X(fbceException)                    \
    X(fbceNoOptionsSet) X(fbceNoDestinationDirectory) X(fbceNosourceDirectory) X(fbceNoUninstallFile)                  \
    X(fbceOptionNeedsClient) X(fbceOptionNeedsServer) X(fbceInvalidOption) X(fbceInvalidOnErrorResult)                 \
    X(fbceInvalidOnStatusResult) X(fbceDPBConstantUnknownEx) X(fbceTPBConstantUnknownEx) X(fbceUnknownPlan)            \
    X(fbceFieldSizeMismatch) X(fbceEventAlreadyRegistered) X(fbceStringTooLarge)

#define KVC_FB_ERROR_MEMBER(Name) Name,
enum TFBError : int { KVC_FB_ERRORS(KVC_FB_ERROR_MEMBER) };
#undef KVC_FB_ERROR_MEMBER

class EFBError : public Exception {
public:
    EFBError(Integer ASQLCode, std::string Msg) : Exception(std::move(Msg)), FSQLCode(ASQLCode) {}
    EFBError(Integer ASQLCode, Integer AErrorCode, std::string Msg)
        : Exception(std::move(Msg)), FSQLCode(ASQLCode), FErrorCode(AErrorCode) {}
    const char* ClassName() const noexcept override { return "EFBError"; }

    Integer SQLCode() const { return FSQLCode; }
    Integer ErrorCode() const { return FErrorCode; }

private:
    Integer FSQLCode = 0;
    Integer FErrorCode = 0;
};

// An error raised by an exception statement of the database.
class EFBExceptionError : public EFBError {
public:
    EFBExceptionError(Integer ASQLCode, Integer AErrorCode, Integer AExceptionID, std::string AExceptionName,
                      std::string AExceptionMsg, std::string Msg)
        : EFBError(ASQLCode, AErrorCode, std::move(Msg)), FExceptionID(AExceptionID),
          FExceptionName(std::move(AExceptionName)), FExceptionMsg(std::move(AExceptionMsg)) {}
    const char* ClassName() const noexcept override { return "EFBExceptionError"; }

    Integer ExceptionID() const { return FExceptionID; }
    const std::string& ExceptionName() const { return FExceptionName; }
    const std::string& ExceptionMsg() const { return FExceptionMsg; }

private:
    Integer FExceptionID;
    std::string FExceptionName;
    std::string FExceptionMsg;
};

#define KVC_FB_DECLARE_ERROR(Name)                                                                                     \
    class Name : public EFBError {                                                                                     \
    public:                                                                                                            \
        using EFBError::EFBError;                                                                                      \
        const char* ClassName() const noexcept override { return #Name; }                                              \
    };
// SQLCODE -551.
KVC_FB_DECLARE_ERROR(EFBRoleError)
// The engine's own errors: SQLCode holds the TFBError ordinal.
KVC_FB_DECLARE_ERROR(EFBClientError)
KVC_FB_DECLARE_ERROR(EFBPlanError)
#undef KVC_FB_DECLARE_ERROR

// --- descriptor areas ----------------------------------------------------------

namespace kvcFBClasses {

// The type without its nullable bit.
constexpr short FBSqlDef(short Type) {
    return static_cast<short>(Type & ~1);
}

// The length of the longest start of Text of at most MaxBytes bytes that
// ends at a character boundary (UTF-8).
size_t Utf8Cut(std::string_view Text, size_t MaxBytes);

// Frees the entry's data and indicator buffers and empties both addresses.
void CleanXSQLVAR(XSQLVAR& Entry);
// The four names of an entry (as UTF-8), and writing them (at most 32 bytes).
std::string GetSqlName(const XSQLVAR& Entry);
std::string GetRelName(const XSQLVAR& Entry);
std::string GetOwnName(const XSQLVAR& Entry);
std::string GetAliasName(const XSQLVAR& Entry);
void SetSqlName(XSQLVAR& Entry, std::string_view Name);
void SetRelName(XSQLVAR& Entry, std::string_view Name);
void SetOwnName(XSQLVAR& Entry, std::string_view Name);
void SetAliasName(XSQLVAR& Entry, std::string_view Name);

// Makes the area hold Count entries (allocating it when empty): with Clean,
// the entries from Count on are cleaned first when it shrinks; the grown part
// is cleared; version 1, sqln Count; sqld is left as it is.
void InitSQLDA(XSQLDA*& SQLDA, int Count, bool Clean);
// Nothing for an empty area; with Clean every entry is cleaned first.
void FreeSQLDA(XSQLDA*& SQLDA, bool Clean);

} // namespace kvcFBClasses

// --- blob stream ----------------------------------------------------------------

enum TBlobStreamMode : int { bmRead, bmWrite, bmReadWrite };

class TFBBlobStream : public TStream {
public:
    TFBBlobStream(isc_db_handle* DBHandle, isc_tr_handle* TRHandle) : FDBHandle(DBHandle), FTRHandle(TRHandle) {}
    // Closes a still open blob handle (a failure is not raised from here).
    ~TFBBlobStream() override;
    std::string ClassName() const override { return "TFBBlobStream"; }

    int32_t Read(void* Buffer, int32_t Count) override;
    int32_t Write(const void* Buffer, int32_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    void SetSize(int64_t NewSize) override;
    int64_t Size() override { return FBuffer.size(); }

    isc_blob_handle Handle() const { return FHandle; }
    const ISC_QUAD& BlobID() const { return FBlobID; }
    void SetBlobID(const ISC_QUAD& Value);
    TBlobStreamMode Mode() const { return FMode; }
    void SetMode(TBlobStreamMode Value);
    bool Modified() const { return FModified; }
    int32_t BlobSize() const { return static_cast<int32_t>(FBuffer.size()); }
    int32_t BlobNumSegments() const { return FBlobNumSegments; }
    int32_t BlobMaxSegmentSize() const { return FBlobMaxSegmentSize; }
    int16_t BlobType() const { return FBlobType; }
    // The contents in memory.
    const std::string& Bytes() const { return FBuffer; }

    // Reads the blob (or prepares a new one) for the current id and mode.
    void EnsureBlobInitialized();
    // Writes the buffer into a new blob (segments of 16384 bytes) and keeps
    // its id in BlobID; only when initialised and not in bmRead.
    void Finalize();
    // Finalize, then closes a still open handle.
    void CloseBlob();
    // A modified write stream reloads the stored blob.
    void Cancel();
    void Truncate() { SetSize(0); }

    void LoadFromStream(TStream& Stream);
    void LoadFromFile(const std::string& Name);
    void SaveToStream(TStream& Stream);
    void SaveToFile(const std::string& Name);

private:
    void CheckReadable() const;
    void CheckWritable() const;
    void OpenBlob();
    void CreateBlob();
    void GetBlobInfo();

    isc_db_handle* FDBHandle;
    isc_tr_handle* FTRHandle;
    isc_blob_handle FHandle = 0;
    ISC_QUAD FBlobID{};
    TBlobStreamMode FMode = bmRead;
    bool FBlobInitialized = false;
    std::string FBuffer;
    int64_t FPosition = 0;
    bool FModified = false;
    int32_t FBlobNumSegments = 0;
    int32_t FBlobMaxSegmentSize = 0;
    int16_t FBlobType = 0;
};

namespace kvcFBClasses {

// The blob information items 4 to 7 of an open blob.
void FBGetBlobInfo(isc_blob_handle* Handle, int32_t& NumSegments, int32_t& MaxSegmentSize, int32_t& TotalSize,
                   int16_t& BlobType);
// Reads exactly Size bytes in requests of at most 32768 bytes.
void FBReadBlob(isc_blob_handle* Handle, char* Buffer, int32_t Size);
// Writes Size bytes in segments of 16384 bytes.
void FBWriteBlob(isc_blob_handle* Handle, const char* Buffer, int32_t Size);

// The client's old byte-stream interface. FBGetBlob reads a whole blob
// through it; getb takes the next byte (EOF at the end), putb puts one and
// sends the buffer at a line end or when it is full, putbx only when full.
std::string FBGetBlob(isc_db_handle DBHandle, isc_tr_handle TRHandle, ISC_QUAD BlobID);
// The client's header gives these names as macros; here they are routines.
#undef getb
#undef putb
#undef putbx
int getb(FB_BLOB_STREAM Stream);
int putb(char C, FB_BLOB_STREAM Stream);
int putbx(char C, FB_BLOB_STREAM Stream);

} // namespace kvcFBClasses

// --- SQL variable ---------------------------------------------------------------

class TkvcSQLVAR : public TObject {
public:
    TkvcSQLVAR() = default;
    // Frees the data buffer.
    ~TkvcSQLVAR() override;
    TkvcSQLVAR(const TkvcSQLVAR&) = delete;
    TkvcSQLVAR& operator=(const TkvcSQLVAR&) = delete;
    std::string ClassName() const override { return "TkvcSQLVAR"; }

    XSQLVAR* XSQLVar() const { return FXSQLVAR; }
    void SetXSQLVar(XSQLVAR* Value) { FXSQLVAR = Value; }

    void Attach(isc_db_handle* DBHandle, isc_tr_handle* TRHandle) {
        FDBHandle = DBHandle;
        FTRHandle = TRHandle;
    }
    void Detach() { Attach(nullptr, nullptr); }
    // EFBClientError "Handles not opened" when either handle is missing.
    void CheckHandles() const;

    // Takes the described length as MaxLen and allocates a cleared data
    // buffer when there is none; "Unknown SQL Data type (%d)" for a type it
    // cannot hold.
    void Prepare();
    void UpdateData(int OldSize, int NewSize);
    void UpdateSQLInd();

    short SqlType() const { return FXSQLVAR->sqltype; }
    short SqlDef() const { return kvcFBClasses::FBSqlDef(FXSQLVAR->sqltype); }
    short SqlScale() const { return FXSQLVAR->sqlscale; }
    short SqlSubtype() const { return FXSQLVAR->sqlsubtype; }
    short SqlLen() const { return FXSQLVAR->sqllen; }
    short Size() const { return FXSQLVAR->sqllen; }
    Integer SqlPrecision() const;
    char* SqlData() const { return FXSQLVAR->sqldata; }
    short* SqlInd() const { return FXSQLVAR->sqlind; }
    std::string SqlName() const { return kvcFBClasses::GetSqlName(*FXSQLVAR); }
    std::string RelName() const { return kvcFBClasses::GetRelName(*FXSQLVAR); }
    std::string OwnName() const { return kvcFBClasses::GetOwnName(*FXSQLVAR); }
    std::string AliasName() const { return kvcFBClasses::GetAliasName(*FXSQLVAR); }
    short MaxLen() const { return FMaxLen; }
    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }
    bool Ignored() const { return FIgnored; }
    void SetIgnored(bool Value) { FIgnored = Value; }

    bool IsNull() const;
    void SetIsNull(bool Value);
    void Clear() { SetIsNull(true); }
    bool IsNullable() const { return (FXSQLVAR->sqltype & 1) != 0; }
    void SetIsNullable(bool Value);

    // Getters: a null value reads as "", 0, false, a null variant or no bytes;
    // a conversion outside the value's type raises "Invalid data conversion".
    std::string GetAsString() const;
    std::string GetAsStrip() const;
    std::string GetAsText() const;
    std::string GetAsHex() const;
    Int64 GetAsInt64() const;
    Integer GetAsLong() const;
    Integer GetAsInteger() const { return GetAsLong(); }
    int16_t GetAsShort() const { return static_cast<int16_t>(GetAsLong()); }
    double GetAsDouble() const;
    Currency GetAsCurrency() const;
    TDateTime GetAsDateTime() const;
    bool GetAsBoolean() const;
    char32_t GetAsChar() const;
    Variant GetAsVariant() const;
    TBytes GetBytes() const;
    ISC_QUAD GetAsQuad() const;
    const char* GetAsPointer() const;
    // A 16-byte octet text as the GUID's 16-byte form, any other text as the
    // GUID's text form; null reads as GUID_NULL.
    TGUID GetAsGUID() const;
    // Copies the value's bytes into Buffer: SQL_TEXT its length, any other
    // type read as a 2-byte length and the bytes after it (never past the
    // entry's own data); at most Size bytes when Size > 0. Returns the count.
    int SetBuffer(void* Buffer, int Size) const;

    void SetAsString(const std::string& Value);
    void SetAsStrip(const std::string& Value);
    void SetAsNullString(const std::string& Value);
    void SetAsText(const std::string& Value);
    void SetAsLong(Integer Value);
    void SetAsInteger(Integer Value) { SetAsLong(Value); }
    void SetAsShort(int16_t Value);
    void SetAsInt64(Int64 Value);
    void SetAsCurrency(Currency Value);
    void SetAsDouble(double Value);
    void SetAsFloat(float Value);
    void SetAsDate(TDateTime Value);
    void SetAsTime(TDateTime Value);
    void SetAsDateTime(TDateTime Value);
    void SetAsBoolean(bool Value);
    void SetAsVariant(const Variant& Value);
    void SetBytes(const TBytes& Value);
    void SetAsQuad(const ISC_QUAD& Value);
    // An octet entry described as 16 bytes takes the GUID's 16 bytes, any
    // other entry its text form.
    void SetAsGUID(const TGUID& Value);
    // SQL_TEXT of the kept length, copied from Value (which must hold that
    // many bytes); a nil Value sets null.
    void SetAsPointer(const void* Value);

    // Takes AValue's whole entry description, data and null state into its
    // own buffers; marks itself modified.
    void CopySQLVAR(const TkvcSQLVAR& AValue);
    // The value of Source: null stays null; arrays are left alone; a blob on
    // either side moves the bytes (read on this variable's handles) into a
    // new blob or into text; any other pair goes through AsVariant.
    void Assign(const TkvcSQLVAR& Source);

    // Blob bridges; the caller owns the stream.
    std::unique_ptr<TFBBlobStream> CreateReadBlobSteam() const;
    std::unique_ptr<TFBBlobStream> CreateWriteBlobSteam() const;
    void SaveToStream(TStream& Stream) const;
    void LoadFromStream(TStream& Stream);
    // The blob into a file made anew, and a new blob from a file.
    void SaveToFile(const std::string& Name) const;
    void LoadFromFile(const std::string& Name);

private:
    // Clears the null state of a nullable variable.
    void ClearNull();
    // Rewrites type (keeping the nullable bit), scale and length, sizing the
    // data buffer to Length.
    void Retype(short Type, short Scale, short Length);
    void SetTextBytes(std::string_view Bytes);
    std::string BlobBytes() const;
    Int64 ScaledInteger() const;
    // A scaled integer as exact decimal text, whatever its size.
    std::string ScaledText() const;
    // Whether a scaled integer fits a currency exactly (at most four
    // decimals, within its range).
    bool FitsCurrency() const;
    Variant ByScale() const;
    // An ISO text ("yyyy-mm-dd", "hh:nn:ss[.ffff]", both with " " or "T"
    // between), else the format settings' text, into the DATE, TIME or
    // TIMESTAMP entry; a text without the part the entry needs raises.
    void SetAsDateText(const std::string& Value);

    XSQLVAR* FXSQLVAR = nullptr;
    bool FIgnored = false;
    bool FModified = false;
    short FMaxLen = 0;
    isc_db_handle* FDBHandle = nullptr;
    isc_tr_handle* FTRHandle = nullptr;
};
