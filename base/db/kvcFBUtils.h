#pragma once

// What the Firebird engine shares: the client's parameter buffers built from
// name=value lines (DPB for attaching, TPB for starting a transaction), the
// connection string, status vectors turned into exceptions, information
// answers read, and small conversions (scaled integers, texts from client
// buffers).
//
//   TStringList lines;           // "read_committed", "rec_version", "nowait"
//   TBytes tpb = kvcFBUtils::GenerateTPBEx(lines);   // 3, 15, 17, 7
//
// A name the client does not know, or one the engine does not encode, raises
// EFBClientError before anything is sent; so does a text item longer than the
// 255 bytes its one-byte length can tell.

#include "base/db/kvcFBClasses.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlTypes.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kvcFBUtils {

// The item names without their isc_dpb_ / isc_tpb_ prefix; the position of a
// name is its item code (entry 0 is empty).
extern const char* const DPBConstantNames[97];
extern const char* const TPBConstantNames[24];

// The password sent when a connection names none (a setting, preset as the
// engine always had it); the user is then "sysdba".
std::string DefaultDatabasePassword();
void SetDefaultDatabasePassword(const std::string& Value);

// Completes a connection's lines before the DPB is built (user_name,
// password, sql_role_name, lc_ctype; see the engine's rules in the source).
void FBDatabaseInfo(const std::string& User, const std::string& Password, const std::string& Role,
                    const std::string& CharacterSet, TStrings& Params);
TBytes GenerateDPBEx(const TStrings& Params);
// Empty for a list without items (the client then uses its default).
TBytes GenerateTPBEx(const TStrings& Params);
// The same buffers as 8-bit strings with their 16-bit length; a buffer
// longer than that length can tell raises EFBClientError.
void GenerateDPB(const TStrings& Params, std::string& Buffer, short& Length);
void GenerateTPB(const TStrings& Params, std::string& Buffer, short& Length);

// Database alone for an empty host; else host, "/port" (when there is a port
// and the host holds no "/"), ":" and the database.
std::string FBComposeConnectionString(const std::string& Database, const std::string& Host, const std::string& Port);
void FBDecomposeConnectionString(const std::string& Text, std::string& Host, std::string& Database);

// Raises the status vector's error: EFBExceptionError for SQLCODE -836,
// EFBRoleError for -551, else EFBError, with the parts of the text that
// GetFBDataBaseErrorMessages chooses, joined by CR LF.
[[noreturn]] void FBRaiseError(const ISC_STATUS* Status);
// EFBClientError with the code's message formatted with Args.
[[noreturn]] void FBRaiseError(TFBError Code, const std::vector<FormatArg>& Args = {});
std::string FBErrorMessage(TFBError Code);
// Result; raises the status error first when RaiseError and Result > 0.
ISC_STATUS FBCall(ISC_STATUS Result, const ISC_STATUS* Status, bool RaiseError);
// Whether a gds-code or number argument equals one of Codes.
bool CheckStatusVector(const ISC_STATUS* Status, std::initializer_list<ISC_STATUS> Codes);
[[nodiscard]] bool GetStatusErrorNumber(const ISC_STATUS* Status, int Index, ISC_STATUS& Number);
[[nodiscard]] bool GetStatusErrorMsg(const ISC_STATUS* Status, int Index, std::string& Msg);
std::string StatusVectorAsText(const ISC_STATUS* Status);
void SetFBDataBaseErrorMessages(TFBDataBaseErrorMessages Value);
TFBDataBaseErrorMessages GetFBDataBaseErrorMessages();

// Information answers: items of a code byte, a 2-byte length and the value,
// ended by isc_info_end. Size is the answer buffer's length.
const char* FindTokenReq(const char* Buffer, size_t Size, char Item);
[[nodiscard]] bool GetInfoReqInteger(const char* Buffer, size_t Size, char Item, Integer& Value);
// The sub-item of an isc_info_sql_records answer; -1 when absent.
Integer GetInfoReqRecord(const char* Buffer, size_t Size, char Item);
// The value bytes of a text item (as UTF-8); false when the item is absent or
// its value runs past the answer.
[[nodiscard]] bool GetInfoReqString(const char* Buffer, size_t Size, char Item, std::string& Text);

// Reallocates P to NewSize bytes (allocates when P is empty, frees and
// empties it for 0); with Zero the bytes from OldSize to NewSize are cleared.
void FBAlloc(void*& P, size_t OldSize, size_t NewSize, bool Zero);
template <typename T> void FBAlloc(T*& P, size_t OldSize, size_t NewSize, bool Zero) {
    void* block = P;
    FBAlloc(block, OldSize, NewSize, Zero);
    P = static_cast<T*>(block);
}
// Frees and empties P (a plain block, an indicator, a descriptor area).
template <typename T> void FBFree(T*& P) {
    void* block = P;
    FBAlloc(block, 0, 0, false);
    P = nullptr;
}

// The bytes up to the first NUL (at most MaxLen + 1) as text.
std::string FBGetString(const char* Buffer, size_t MaxLen);
// Count bytes from Offset as text.
std::string FBGetString(const char* Buffer, size_t MaxLen, size_t Offset, size_t Count);
// A scaled integer (Value times 10 to the Scale) as exact decimal text: "."
// before the decimals, trailing zero decimals and a trailing "." left out
// ("-92233720368547758.07", "12.5", "3").
std::string FBScaledText(__int128 Value, int Scale);
// A scaled integer as a currency's 4-decimal integer (digits beyond four
// decimals are dropped). A value beyond the currency's range raises
// EFBClientError 'Cannot read "<exact text>" as a currency: ...', never a
// wrapped-around number.
Int64 FBScaleCurrency(Int64 Value, int Scale);
double FBScaleDouble(Int64 Value, int Scale);
// The same as a whole number (truncated toward zero); beyond 64 bits raises.
Int64 FBScaleInt64(Int64 Value, int Scale);

std::string FormatIdentifier(int Dialect, const std::string& Text);
std::string FormatIdentifierValue(int Dialect, const std::string& Text);
std::string ExtractIdentifier(int Dialect, const std::string& Text);
std::string FBQuoteName(const std::string& Name);
std::string FBDequoteName(const std::string& Name);
std::string FBStripString(const std::string& Text, const std::string& Chars);

} // namespace kvcFBUtils
