/*
 * Translates between the Firebird client's C interface and C++ values: lists of name=value lines
 * become database and transaction parameter buffers, status vectors become exceptions, information
 * answers become numbers and text, and scaled integers and identifiers are converted.
 * FBDatabaseInfo fills the gaps in a connection's list, which GenerateDPB can then encode. FBCall
 * hands a failing status vector to FBRaiseError, which reads it through the helpers built on
 * WalkStatus and picks the exception class. The default password and the choice of message parts
 * are process-wide, held under a mutex and in an atomic.
 */
#include "base/db/kvcFBUtils.h"

#include "platform/rtl/rtlCodePages.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <mutex>

namespace kvcFBUtils {

namespace fb = kvcFBHeader;

// The index of a name is its isc_dpb_ code, so names may not be moved or dropped: "user_name"
// stands at 28, and GenerateDPBEx writes 28 for it.
const char* const DPBConstantNames[97] = {
    "",
    "cdd_pathname", "allocation", "journal", "page_size", "num_buffers", "buffer_length", "debug",
    "garbage_collect", "verify", "sweep", "enable_journal", "disable_journal", "dbkey_scope", "number_of_users",
    "trace", "no_garbage_collect", "damaged", "license", "sys_user_name", "encrypt_key", "activate_shadow",
    "sweep_interval", "delete_shadow", "force_write", "begin_log", "quit_log", "no_reserve", "user_name",
    "password", "password_enc", "sys_user_name_enc", "interp", "online_dump", "old_file_size", "old_num_files",
    "old_file", "old_start_page", "old_start_seqno", "old_start_file", "drop_walfile", "old_dump_id",
    "wal_backup_dir", "wal_chkptlen", "wal_numbufs", "wal_bufsize", "wal_grp_cmt_wait", "lc_messages",
    "lc_ctype", "cache_manager", "shutdown", "online", "shutdown_delay", "reserved", "overwrite", "sec_attach",
    "disable_wal", "connect_timeout", "dummy_packet_interval", "gbak_attach", "sql_role_name",
    "set_page_buffers", "working_directory", "sql_dialect", "set_db_readonly", "set_db_sql_dialect",
    "gfix_attach", "gstat_attach", "set_db_charset", "gsec_attach", "address_path", "process_id",
    "no_db_triggers", "trusted_auth", "process_name", "trusted_role", "org_filename", "utf8_filename",
    "ext_call_depth", "auth_block", "client_version", "remote_protocol", "host_name", "os_user",
    "specific_auth_data", "auth_plugin_list", "auth_plugin_name", "config", "nolinger", "reset_icu",
    "map_attach", "session_time_zone", "set_db_replica", "set_bind", "decfloat_round", "decfloat_traps",
    "clear_map"};

// Indexed by isc_tpb_ code in the same way: "read_committed" is 15. GenerateTPBEx refuses the
// names at 12, 13, 16, 22 and 23 as known but not supported.
const char* const TPBConstantNames[24] = {
    "", "consistency", "concurrency", "shared", "protected", "exclusive", "wait", "nowait", "read", "write",
    "lock_read", "lock_write", "verb_time", "commit_time", "ignore_limbo", "read_committed", "autocommit",
    "rec_version", "no_rec_version", "restart_requests", "no_auto_undo", "lock_timeout", "read_consistency",
    "at_snapshot_number"};

namespace {

// PasswordSetting takes no lock itself; its users hold PasswordLock while they read or replace the
// string.
std::mutex PasswordLock;
std::string& PasswordSetting() {
    static std::string password = "quillbore";
    return password;
}

// The set fits in one byte, one bit per part at the position of its enumerator, so a single atomic
// load or store moves it whole and no mutex is needed.
std::atomic<uint8_t>& ErrorMessagesSetting() {
    // All three parts.
    static std::atomic<uint8_t> parts{0b111};
    return parts;
}

// Returns the index of Name, which is its code. The search starts at 1, so 0 is free to mean
// unknown. The comparison is exact, which is why callers lower-case the name first.
template <size_t N> int LookUp(const char* const (&Names)[N], std::string_view Name) {
    for (size_t code = 1; code < N; ++code)
        if (Name == Names[code]) return static_cast<int>(code);
    return 0;
}

// Lets a parameter be written with or without the client's prefix: "isc_dpb_user_name" and
// "user_name" both end as "user_name".
std::string WithoutPrefix(std::string Name, std::string_view Prefix) {
    if (Name.starts_with(Prefix)) Name.erase(0, Prefix.size());
    return Name;
}

Integer ToInteger(const std::string& Value) {
    return rtl::StrToInt(rtl::Trim(Value));
}

// Writes the low byte first whatever the machine's own order; the length byte 4 that precedes the
// number is the caller's to write.
void AppendLittleEndian(TBytes& Buffer, uint32_t Value) {
    for (int shift = 0; shift < 32; shift += 8)
        Buffer.push_back(static_cast<uint8_t>(Value >> shift));
}

// Code, one length byte, the bytes: a text longer than 255 bytes cannot be
// told by its length byte and raises.
void AppendText(TBytes& Buffer, int Code, const std::string& Name, const std::string& Value) {
    // Checked before the first push, so a refused value leaves Buffer as it was. The size counts
    // bytes, not characters.
    if (Value.size() > 255) FBRaiseError(fbceStringTooLarge, {Name});
    Buffer.push_back(static_cast<uint8_t>(Code));
    Buffer.push_back(static_cast<uint8_t>(Value.size()));
    Buffer.insert(Buffer.end(), Value.begin(), Value.end());
}

// Sets or removes (for an empty value) the entry Name.
void SetEntry(TStrings& Params, const std::string& Name, const std::string& Value) {
    const int32_t index = Params.IndexOfName(Name);
    // An empty value deletes an existing entry and otherwise does nothing, so no line with an
    // empty value is written here.
    if (Value.empty()) {
        if (index >= 0) Params.Delete(index);
        return;
    }
    if (index >= 0)
        Params.SetStrings(index, Name + "=" + Value);
    else
        Params.Add(Name + "=" + Value);
}

} // namespace

// The result is copied while the lock is still held, so a concurrent SetDefaultDatabasePassword
// cannot change the string during the copy.
std::string DefaultDatabasePassword() {
    std::lock_guard lock(PasswordLock);
    return PasswordSetting();
}

void SetDefaultDatabasePassword(const std::string& Value) {
    std::lock_guard lock(PasswordLock);
    PasswordSetting() = Value;
}

void FBDatabaseInfo(const std::string& User, const std::string& Password, const std::string& Role,
                    const std::string& CharacterSet, TStrings& Params) {
    // A given User or Password overrides the list. The condition keeps an empty one away from
    // SetEntry when the list has its own entry, which SetEntry would delete.
    if (Params.IndexOfName("user_name") < 0 || !User.empty()) SetEntry(Params, "user_name", User);
    if (Params.IndexOfName("password") < 0 || !Password.empty()) SetEntry(Params, "password", Password);
    // Role and CharacterSet only fill gaps: here the list wins over the argument, the reverse of
    // the two lines above.
    if (Params.IndexOfName("sql_role_name") < 0) SetEntry(Params, "sql_role_name", Role);
    if (Params.IndexOfName("lc_ctype") < 0) SetEntry(Params, "lc_ctype", CharacterSet);
    // The defaults come last, so they apply just when neither the list nor the arguments supplied
    // an entry.
    if (Params.IndexOfName("user_name") < 0) SetEntry(Params, "user_name", "sysdba");
    if (Params.IndexOfName("password") < 0) SetEntry(Params, "password", DefaultDatabasePassword());
}

// Writes the version byte, then code, length and data for each line in list order. "sql_dialect=3"
// and "user_name=bob" give 1, 63, 1, 3, 28, 3 and the bytes of bob. An empty list still gives the
// version byte.
TBytes GenerateDPBEx(const TStrings& Params) {
    TBytes dpb;
    dpb.reserve(512);
    dpb.push_back(isc_dpb_version1);
    for (int32_t i = 0; i < Params.Count(); ++i) {
        const std::string line = Params[i];
        const size_t equal = line.find('=');
        // Without an equals sign, equal is npos and substr takes the whole line, so a bare name
        // such as "sweep" is accepted.
        const std::string written = line.substr(0, equal);
        // Without this a blank line would fail the lookup and raise as an unknown constant.
        if (rtl::Trim(written).empty()) continue;
        const std::string name = WithoutPrefix(rtl::LowerCase(written), "isc_dpb_");
        // Converted before it is encoded, because the length byte must count the bytes sent: a
        // letter of two bytes in UTF-8 may be one byte in the ANSI code page.
        const std::string value = rtl::Utf8ToAnsi(equal == std::string::npos ? "" : line.substr(equal + 1));
        const int code = LookUp(DPBConstantNames, name);
        switch (code) {
        case isc_dpb_num_buffers:
        case isc_dpb_verify:
        case isc_dpb_dbkey_scope:
        case isc_dpb_damaged:
        case isc_dpb_force_write:
        case isc_dpb_no_reserve:
            dpb.insert(dpb.end(), {static_cast<uint8_t>(code), 1, static_cast<uint8_t>(ToInteger(value))});
            break;
        // The value in the line is not read: the entry goes out as 10, 1, 2 whatever it says.
        case isc_dpb_sweep:
            dpb.insert(dpb.end(), {static_cast<uint8_t>(code), 1, 2});
            break;
        case isc_dpb_sql_dialect:
            // The digit as its number.
            if (value.empty() || value[0] < '0' || value[0] > '9') FBRaiseError(fbceSQLDialectInvalid);
            dpb.insert(dpb.end(), {static_cast<uint8_t>(code), 1, static_cast<uint8_t>(value[0] - '0')});
            break;
        case isc_dpb_license:
        case isc_dpb_sys_user_name:
        case isc_dpb_encrypt_key:
        case isc_dpb_user_name:
        case isc_dpb_password:
        case isc_dpb_password_enc:
        case isc_dpb_lc_messages:
        case isc_dpb_lc_ctype:
        case isc_dpb_sql_role_name:
        case isc_dpb_set_db_charset:
            AppendText(dpb, code, name, value);
            break;
        // These send a data byte of 0; a value in the line is ignored.
        case isc_dpb_activate_shadow:
        case isc_dpb_delete_shadow:
        case isc_dpb_begin_log:
        case isc_dpb_quit_log:
            dpb.insert(dpb.end(), {static_cast<uint8_t>(code), 1, 0});
            break;
        // "sweep_interval=20000" gives 22, 4, 32, 78, 0, 0, since 20000 is 78 * 256 + 32.
        case isc_dpb_sweep_interval:
            dpb.insert(dpb.end(), {static_cast<uint8_t>(code), 4});
            AppendLittleEndian(dpb, static_cast<uint32_t>(ToInteger(value)));
            break;
        // FBRaiseError throws, so this case does not run on into default. An unknown name is
        // reported as the list spelled it, an unsupported one by its name in the table.
        case 0:
            FBRaiseError(fbceDPBConstantUnknownEx, {written});
        default:
            FBRaiseError(fbceDPBConstantNotSupported, {std::string(DPBConstantNames[code])});
        }
    }
    return dpb;
}

// The version byte is written with the first line that is not blank, so an empty list gives an
// empty buffer, unlike GenerateDPBEx. "read_committed", "rec_version" and "nowait" give 3, 15, 17,
// 7.
TBytes GenerateTPBEx(const TStrings& Params) {
    TBytes tpb;
    for (int32_t i = 0; i < Params.Count(); ++i) {
        const std::string line = rtl::Utf8ToAnsi(rtl::Trim(Params[i]));
        if (line.empty()) continue;
        const size_t equal = line.find('=');
        const std::string written = equal == std::string::npos ? line : line.substr(0, equal);
        const std::string value = equal == std::string::npos ? "" : line.substr(equal + 1);
        const std::string name = WithoutPrefix(rtl::LowerCase(written), "isc_tpb_");
        const int code = LookUp(TPBConstantNames, name);
        if (tpb.empty()) tpb.push_back(isc_tpb_version3);
        switch (code) {
        // Flags are the code alone, with no length byte; a length here would be read as the next
        // item.
        case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9:
        case 14: case 15: case 17: case 18: case 19: case 20:
            tpb.push_back(static_cast<uint8_t>(code));
            break;
        // The value is the table's name: "lock_write=ORDERS" gives 11, 6 and the six bytes of
        // ORDERS.
        case isc_tpb_lock_read:
        case isc_tpb_lock_write:
            AppendText(tpb, code, name, value);
            break;
        case isc_tpb_lock_timeout:
            tpb.insert(tpb.end(), {static_cast<uint8_t>(code), 4});
            AppendLittleEndian(tpb, static_cast<uint32_t>(ToInteger(value)));
            break;
        case 0:
            FBRaiseError(fbceTPBConstantUnknownEx, {equal == std::string::npos ? std::string() : written});
        default:
            FBRaiseError(fbceTPBConstantNotSupported, {std::string(TPBConstantNames[code])});
        }
    }
    return tpb;
}

namespace {
// Length is a short, so a buffer above 32767 bytes raises instead of wrapping in the cast. The
// bytes may include zeros: Length, not a terminator, tells where they end.
void AsBufferText(const TBytes& Bytes, std::string& Buffer, short& Length) {
    if (Bytes.size() > static_cast<size_t>(std::numeric_limits<short>::max()))
        throw EFBClientError(static_cast<Integer>(fbceStringTooLarge),
                             rtl::Format("Parameter buffer of %d bytes is longer than %d bytes",
                                         {Integer(Bytes.size()), Integer(std::numeric_limits<short>::max())}));
    Buffer.assign(Bytes.begin(), Bytes.end());
    Length = static_cast<short>(Bytes.size());
}
} // namespace

void GenerateDPB(const TStrings& Params, std::string& Buffer, short& Length) {
    AsBufferText(GenerateDPBEx(Params), Buffer, Length);
}

void GenerateTPB(const TStrings& Params, std::string& Buffer, short& Length) {
    AsBufferText(GenerateTPBEx(Params), Buffer, Length);
}

// "srv", "3050" and "/data/a.fdb" give "srv/3050:/data/a.fdb". A Host that already holds a slash
// keeps its own port, and without a Host the Database is returned as it is.
std::string FBComposeConnectionString(const std::string& Database, const std::string& Host, const std::string& Port) {
    if (Host.empty()) return Database;
    std::string result = Host;
    if (!Port.empty() && Host.find('/') == std::string::npos) result += "/" + Port;
    return result + ":" + Database;
}

// Splits at the first colon. The port stays with the host: "srv/3050:/data/a.fdb" gives Host
// "srv/3050" and Database "/data/a.fdb".
void FBDecomposeConnectionString(const std::string& Text, std::string& Host, std::string& Database) {
    const size_t colon = Text.find(':');
    if (colon == std::string::npos) {
        Host.clear();
        Database = Text;
        return;
    }
    Host = Text.substr(0, colon);
    Database = Text.substr(colon + 1);
}

// --- status vectors ----------------------------------------------------------------

namespace {

// Walks the arguments of a status vector: Visit(kind, position) for every
// argument until the end marker; a counted string takes three words.
template <typename F> void WalkStatus(const ISC_STATUS* Status, F Visit) {
    // The length test ends the walk even when the vector is full and has no end marker.
    for (int i = 0; i < ISC_STATUS_LENGTH && Status[i] != isc_arg_end;) {
        const ISC_STATUS kind = Status[i];
        if (!Visit(kind, i)) return;
        // A counted string is kind, length and pointer; a step of two would take its pointer for
        // the next kind.
        i += kind == isc_arg_cstring ? 3 : 2;
    }
}

// Each call interprets one message and moves walk on to the next, until a length of 0 or less ends
// the loop. Status itself stays where it is.
std::string ClientMessages(const ISC_STATUS* Status) {
    std::string text;
    char buffer[1024];
    const ISC_STATUS* walk = Status;
    // fb_interpret is the bounded form; an old client has only isc_interprete.
    for (;;) {
        const ISC_LONG length = fb::fb_interpret ? fb::fb_interpret(buffer, sizeof buffer, &walk)
                                                 : fb::isc_interprete(buffer, const_cast<ISC_STATUS**>(&walk));
        if (length <= 0) break;
        if (!text.empty()) text += "\r\n";
        text += FBGetString(buffer, sizeof buffer - 1);
    }
    return text;
}

} // namespace

// Returns null for a code without a text, and FBErrorMessage then falls back on its name. The
// placeholders must match the arguments given to FBRaiseError: one %s or %d needs one argument of
// that kind.
const char* FBErrorMessageFormat(TFBError Code) {
    switch (Code) {
    case fbceUnknownError: return "Unknown error";
    case fbceFirebirdInstallMissing: return "Firebird client is not installed";
    case fbceNotSupported: return "Unsupported feature";
    case fbceNotPermitted: return "Not permitted";
    case fbceDPBConstantNotSupported: return "DPB Constant (isc_dpb_%s) is unsupported";
    case fbceTPBConstantNotSupported: return "TPB Constant (isc_tpb_%s) is unsupported";
    case fbceInvalidStatementHandle: return "Invalid statement handle";
    case fbceUnknownSQLDataType: return "Unknown SQL Data type (%d)";
    case fbceInvalidDataConversion: return "Invalid data conversion";
    case fbceBlobCannotBeRead: return "Blob stream cannot be read";
    case fbceBlobCannotBeWritten: return "Blob stream cannot be written";
    case fbceDPBConstantUnknownEx: return "DPB Constant (%s) is unknown";
    case fbceTPBConstantUnknownEx: return "TPB Constant (%s) is unknown";
    case fbceSQLDialectInvalid: return "Invalid SQL dialect";
    case fbceStringTooLarge: return "Parameter buffer item (%s) is longer than 255 bytes";
    default: return nullptr;
    }
}

std::string FBErrorMessage(TFBError Code) {
    // Indexed by Code, so KVC_FB_ERRORS must list the names in the order of the enum's values,
    // starting at 0.
    static const char* const names[] = {
#define KVC_FB_ERROR_NAME(Name) #Name,
        KVC_FB_ERRORS(KVC_FB_ERROR_NAME)
#undef KVC_FB_ERROR_NAME
    };
    if (const char* format = FBErrorMessageFormat(Code)) return format;
    // The codes the engine never raises read as their names.
    return std::string("Firebird client error ") + names[Code];
}

void FBRaiseError(TFBError Code, const std::vector<FormatArg>& Args) {
    throw EFBClientError(static_cast<Integer>(Code), rtl::Format(FBErrorMessage(Code), Args));
}

// Always throws. The text joins the chosen parts in a fixed order: the SQL message, the client's
// messages, then the two codes. The exception carries both codes even when ShowSQLCode is off.
void FBRaiseError(const ISC_STATUS* Status) {
    const Integer sqlCode = fb::isc_sqlcode(Status);
    const Integer errorCode = Status[0] == isc_arg_gds ? static_cast<Integer>(Status[1]) : 0;
    const TFBDataBaseErrorMessages parts = GetFBDataBaseErrorMessages();
    std::string text;
    const auto join = [&text](const std::string& Part) {
        if (!text.empty()) text += "\r\n";
        text += Part;
    };
    if (parts.Contains(ShowSQLMessage) && sqlCode != -999) {
        // 20480 still fits in a short. One byte less is offered to the client, so the last zero
        // remains as a terminator.
        std::string buffer(20480, '\0');
        fb::isc_sql_interprete(static_cast<short>(sqlCode), buffer.data(), static_cast<short>(buffer.size() - 1));
        join(FBGetString(buffer.data(), buffer.size() - 1));
    }
    if (parts.Contains(ShowFBMessage)) join(ClientMessages(Status));
    if (parts.Contains(ShowSQLCode)) join(rtl::Format("sqlcode: %d, fberrorcode: %d", {sqlCode, errorCode}));
    // For a database exception the vector's first number is taken as its id, and its first two
    // strings as its name and message. One that is absent leaves the 0 or empty string set here.
    if (sqlCode == -836) {
        ISC_STATUS id = 0;
        std::string name;
        std::string message;
        (void)GetStatusErrorNumber(Status, 0, id);
        (void)GetStatusErrorMsg(Status, 0, name);
        (void)GetStatusErrorMsg(Status, 1, message);
        throw EFBExceptionError(sqlCode, errorCode, static_cast<Integer>(id), name, message, text);
    }
    if (sqlCode == -551) throw EFBRoleError(sqlCode, errorCode, text);
    throw EFBError(sqlCode, errorCode, text);
}

// Wraps a client call, which has already run when its result arrives here. With RaiseError false
// the caller must examine the returned code itself.
ISC_STATUS FBCall(ISC_STATUS Result, const ISC_STATUS* Status, bool RaiseError) {
    if (RaiseError && Result > 0) FBRaiseError(Status);
    return Result;
}

// True when one of Codes appears as an error code or as a number argument anywhere in the vector,
// not just in its first position. The walk stops at the first match.
bool CheckStatusVector(const ISC_STATUS* Status, std::initializer_list<ISC_STATUS> Codes) {
    bool found = false;
    WalkStatus(Status, [&](ISC_STATUS Kind, int Position) {
        if (Kind == isc_arg_gds || Kind == isc_arg_number)
            for (const ISC_STATUS code : Codes)
                found = found || Status[Position + 1] == code;
        return !found;
    });
    return found;
}

// Index counts number arguments alone, from 0: the && lowers it just when the kind matches. When
// there are too few, the result is false and Number keeps its old value.
bool GetStatusErrorNumber(const ISC_STATUS* Status, int Index, ISC_STATUS& Number) {
    bool found = false;
    WalkStatus(Status, [&](ISC_STATUS Kind, int Position) {
        if (Kind == isc_arg_number && Index-- == 0) {
            Number = Status[Position + 1];
            found = true;
        }
        return !found;
    });
    return found;
}

// Counts isc_arg_string arguments from 0. The word after the kind is a pointer into memory this
// code does not own, so the text is copied; a null pointer gives an empty Msg.
bool GetStatusErrorMsg(const ISC_STATUS* Status, int Index, std::string& Msg) {
    bool found = false;
    WalkStatus(Status, [&](ISC_STATUS Kind, int Position) {
        if (Kind == isc_arg_string && Index-- == 0) {
            const char* text = reinterpret_cast<const char*>(Status[Position + 1]);
            Msg = text != nullptr ? std::string(text) : std::string();
            found = true;
        }
        return !found;
    });
    return found;
}

// One line per argument, as raw numbers: a counted string shows three, others two. String
// arguments appear as their pointer values, not their text.
std::string StatusVectorAsText(const ISC_STATUS* Status) {
    std::string text;
    WalkStatus(Status, [&](ISC_STATUS Kind, int Position) {
        if (Kind == isc_arg_cstring)
            text += rtl::Format("%d %d %d\r\n", {Int64(Kind), Int64(Status[Position + 1]), Int64(Status[Position + 2])});
        else
            text += rtl::Format("%d %d\r\n", {Int64(Kind), Int64(Status[Position + 1])});
        return true;
    });
    return text;
}

// The bits are gathered in a local and stored once, so a concurrent reader gets the old set or the
// new one, not a mixture.
void SetFBDataBaseErrorMessages(TFBDataBaseErrorMessages Value) {
    uint8_t bits = 0;
    for (int part = ShowSQLCode; part <= ShowSQLMessage; ++part)
        if (Value.Contains(static_cast<TFBDataBaseErrorMessage>(part))) bits |= static_cast<uint8_t>(1u << part);
    ErrorMessagesSetting() = bits;
}

TFBDataBaseErrorMessages GetFBDataBaseErrorMessages() {
    const uint8_t bits = ErrorMessagesSetting();
    TFBDataBaseErrorMessages result;
    for (int part = ShowSQLCode; part <= ShowSQLMessage; ++part)
        if (bits & (1u << part)) result.Include(static_cast<TFBDataBaseErrorMessage>(part));
    return result;
}

// --- information answers -----------------------------------------------------------

namespace {
// The casts matter where char is signed: byte 0x90 would otherwise widen to a negative number and
// spoil the other bits.
int LittleEndian16(const char* P) {
    return static_cast<uint8_t>(P[0]) | (static_cast<uint8_t>(P[1]) << 8);
}
// Reads up to 4 bytes and ignores those beyond. FE FF with Length 2 gives 0xFFFE, which the sign
// extension turns into -2. Length 4 must skip that step, because a shift by 32 is undefined;
// Length 0 gives 0.
Integer LittleEndian(const char* P, int Length) {
    uint32_t value = 0;
    for (int i = 0; i < Length && i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<uint8_t>(P[i])) << (8 * i);
    // Sign-extend shorter values.
    if (Length > 0 && Length < 4 && (static_cast<uint8_t>(P[Length - 1]) & 0x80))
        value |= ~0u << (8 * Length);
    return static_cast<Integer>(value);
}
} // namespace

// Walks items of one code byte, two length bytes and the data. The result points at the length
// field, not at the item or its data. Whether the data lies within Size is left to the caller to
// check.
const char* FindTokenReq(const char* Buffer, size_t Size, char Item) {
    size_t i = 0;
    while (i + 3 <= Size && Buffer[i] != isc_info_end) {
        const int length = LittleEndian16(Buffer + i + 1);
        if (Buffer[i] == Item) return Buffer + i + 1;
        if (Buffer[i] == isc_info_truncated || Buffer[i] == isc_info_error) return nullptr;
        i += 3 + static_cast<size_t>(length);
    }
    return nullptr;
}

// Value is written just on success. An item whose stated length runs past the buffer counts as not
// found.
bool GetInfoReqInteger(const char* Buffer, size_t Size, char Item, Integer& Value) {
    const char* at = FindTokenReq(Buffer, Size, Item);
    if (at == nullptr) return false;
    const int length = LittleEndian16(at);
    if (at + 2 + length > Buffer + Size) return false;
    Value = LittleEndian(at + 2, length);
    return true;
}

// The record counts are nested: the outer item's code and length take 3 bytes, so the inner items
// start at 3. Returns -1 when the answer is of another kind, lacks Item or is cut short, which
// keeps that apart from a count of 0.
Integer GetInfoReqRecord(const char* Buffer, size_t Size, char Item) {
    if (Size < 3 || Buffer[0] != isc_info_sql_records) return -1;
    size_t i = 3;
    while (i + 3 <= Size && Buffer[i] != isc_info_end) {
        const int length = LittleEndian16(Buffer + i + 1);
        if (i + 3 + length > Size) return -1;
        if (Buffer[i] == Item) return LittleEndian(Buffer + i + 3, length);
        i += 3 + static_cast<size_t>(length);
    }
    return -1;
}

bool GetInfoReqString(const char* Buffer, size_t Size, char Item, std::string& Text) {
    const char* at = FindTokenReq(Buffer, Size, Item);
    if (at == nullptr || at + 2 > Buffer + Size) return false;
    const size_t length = static_cast<size_t>(LittleEndian16(at));
    if (static_cast<size_t>(Buffer + Size - (at + 2)) < length) return false;
    Text.assign(at + 2, length);
    return true;
}

// P must be null or come from malloc or realloc. When growing fails, P still holds the old block,
// since it is replaced after the check. OldSize serves the zeroing alone: a wrong one would clear
// live data or leave new bytes unset.
void FBAlloc(void*& P, size_t OldSize, size_t NewSize, bool Zero) {
    if (NewSize == 0) {
        std::free(P);
        P = nullptr;
        return;
    }
    void* grown = std::realloc(P, NewSize);
    if (grown == nullptr) throw std::bad_alloc();
    P = grown;
    if (Zero && NewSize > OldSize) std::memset(static_cast<char*>(P) + OldSize, 0, NewSize - OldSize);
}

// --- conversions ---------------------------------------------------------------------

std::string FBGetString(const char* Buffer, size_t MaxLen) {
    // Looks at up to MaxLen + 1 bytes, so callers pass the buffer's size less one; a text without
    // a terminator is cut there.
    return std::string(Buffer, ::strnlen(Buffer, MaxLen + 1));
}

std::string FBGetString(const char* Buffer, size_t /*MaxLen*/, size_t Offset, size_t Count) {
    return Count == 0 ? std::string() : std::string(Buffer + Offset, Count);
}

namespace {

// Value times 10 to the N; false when that is beyond 64 bits.
bool TryScaleUp(Int64 Value, int N, Int64& Result) {
    // When this fails Result holds a wrapped number, so callers must test the return value before
    // using it.
    Result = Value;
    for (; N > 0; --N)
        if (__builtin_mul_overflow(Result, Int64{10}, &Result)) return false;
    return true;
}

// Value divided by 10 to the N, truncated toward zero.
Int64 ScaleDown(Int64 Value, int N) {
    // Stops once Value is 0, so a large N costs no more than the number of digits.
    for (; N > 0 && Value != 0; --N)
        Value /= 10;
    return Value;
}

[[noreturn]] void RaiseOutOfRange(Int64 Value, int Scale, const char* What) {
    throw EFBClientError(static_cast<Integer>(fbceInvalidDataConversion),
                         "Cannot read \"" + FBScaledText(Value, Scale) + "\" as " + What +
                             ": it is outside the range of " + What);
}

} // namespace

// Scale is a power of ten: 12345 with -2 reads "123.45", and 12 with 2 reads "1200". Trailing
// zeros of the fraction are dropped, so 1200 with -2 reads "12".
std::string FBScaledText(__int128 Value, int Scale) {
    const bool negative = Value < 0;
    // The magnitude as an unsigned number, so that the smallest value has one.
    unsigned __int128 magnitude = negative ? -static_cast<unsigned __int128>(Value) : Value;
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    if (Scale > 0) digits.append(static_cast<size_t>(Scale), '0');
    if (Scale < 0) {
        const size_t decimals = static_cast<size_t>(-Scale);
        // Pads so that one digit is left before the point: 5 with -2 becomes "005", which splits
        // into "0" and "05" and reads "0.05".
        if (digits.size() <= decimals) digits.insert(0, decimals - digits.size() + 1, '0');
        std::string fraction = digits.substr(digits.size() - decimals);
        digits.resize(digits.size() - decimals);
        fraction.erase(fraction.find_last_not_of('0') + 1);
        if (!fraction.empty()) digits += "." + fraction;
    }
    return negative && digits != "0" ? "-" + digits : digits;
}

// A currency is an integer with 4 decimals, hence Scale + 4. 12345 with -2 is multiplied by 100 to
// 1234500; with a scale of -6 the last two digits are cut off, not rounded.
Int64 FBScaleCurrency(Int64 Value, int Scale) {
    const int n = Scale + 4;
    Int64 result = Value;
    if (n > 0 && !TryScaleUp(Value, n, result)) RaiseOutOfRange(Value, Scale, "a currency");
    if (n < 0) result = ScaleDown(Value, -n);
    return result;
}

double FBScaleDouble(Int64 Value, int Scale) {
    if (Scale > 0) return static_cast<double>(Value) * std::pow(10.0, Scale);
    // Divides by 100 for a scale of -2 rather than multiplying by 0.01, which has no exact double
    // and would add its own error.
    if (Scale < 0) return static_cast<double>(Value) / std::pow(10.0, -Scale);
    return static_cast<double>(Value);
}

// The fraction is dropped toward zero: -199 with -2 gives -1. Scaling up raises when the product
// leaves 64 bits.
Int64 FBScaleInt64(Int64 Value, int Scale) {
    Int64 result = Value;
    if (Scale > 0 && !TryScaleUp(Value, Scale, result)) RaiseOutOfRange(Value, Scale, "a 64-bit integer");
    if (Scale < 0) result = ScaleDown(Value, -Scale);
    return result;
}

std::string FormatIdentifier(int Dialect, const std::string& Text) {
    const std::string value = rtl::Trim(Text);
    if (Dialect == 1 || !value.starts_with('"')) return rtl::AnsiUpperCase(value);
    std::string quoted = "\"";
    for (const char c : rtl::TrimRight(value)) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + "\"";
}

// Gives the bare name. Unquoted text, and all text in dialect 1, is folded to upper case; a quoted
// name keeps its case and each doubled quote inside becomes one. A lone quote gives an empty name.
std::string FormatIdentifierValue(int Dialect, const std::string& Text) {
    const std::string value = rtl::Trim(Text);
    if (Dialect == 1 || !value.starts_with('"')) return rtl::AnsiUpperCase(value);
    std::string inner = value.size() >= 2 ? value.substr(1, value.size() - 2) : std::string();
    std::string result;
    for (size_t i = 0; i < inner.size(); ++i) {
        result += inner[i];
        if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
    }
    return result;
}

std::string ExtractIdentifier(int Dialect, const std::string& Text) {
    return FormatIdentifierValue(Dialect, Text);
}

// Names of digits, capitals and underscores go back unchanged. The first other character quotes
// the whole name, so ORDERS_2 stays as it is while Orders becomes "Orders" with its quotes and
// keeps its case.
std::string FBQuoteName(const std::string& Name) {
    for (const char c : Name)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_')) {
            // A double quote inside is doubled, so the name cannot end the
            // quoted identifier early.
            std::string quoted = "\"";
            for (const char q : Name) {
                quoted += q;
                if (q == '"') quoted += '"';
            }
            return quoted + '"';
        }
    return Name;
}

// Undoes FBQuoteName for a quoted name. It does not trim, so a leading space makes the name count
// as unquoted, and a missing closing quote is tolerated.
std::string FBDequoteName(const std::string& Name) {
    if (!Name.starts_with('"')) return rtl::AnsiUpperCase(Name);
    std::string inner = Name.substr(1);
    if (inner.ends_with('"')) inner.pop_back();
    std::string result;
    for (size_t i = 0; i < inner.size(); ++i) {
        result += inner[i];
        if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
    }
    return result;
}

// Chars is a set of single bytes, not a substring: "a-b c" stripped of "- " gives "abc".
std::string FBStripString(const std::string& Text, const std::string& Chars) {
    std::string result;
    for (const char c : Text)
        if (Chars.find(c) == std::string::npos) result += c;
    return result;
}

} // namespace kvcFBUtils
