#include "base/db/kvcFirebird.h"

#include "base/db/kvcDB.h"
#include "base/db/kvcFBUtils.h"
#include "platform/rtl/rtlScope.h"

#include <cstdlib>
#include <cstring>

namespace fb = kvcFBHeader;
using kvcFBUtils::FBRaiseError;

namespace {

const TkvcEngine* const Registered = kvcDB::Engines().RegisterConnection(
    "FirebirdSQL", "FirebirdSQL Database", TkvcConnectionClass::Of<TkvcFBConnection>());

constexpr unsigned short Dialect = SQL_DIALECT_V6;

// The transaction existence block of isc_start_multiple: one database.
struct TFBTransactionBlock {
    isc_db_handle* Database;
    ISC_LONG TPBLength;
    const ISC_SCHAR* TPB;
};

// A text as a quoted SQL literal, its single quotes doubled.
std::string QuotedLiteral(const std::string& Text) {
    std::string quoted = "'";
    for (const char c : Text) {
        quoted += c;
        if (c == '\'') quoted += '\'';
    }
    return quoted + "'";
}

// The statement as the client reads it: up to its first zero byte, for any
// length (a length passed beside it has 16 bits and would cut a longer text
// short). A statement holding a zero byte would be run cut there, so it is
// refused.
const char* StatementText(const std::string& SQL) {
    if (SQL.find('\0') != std::string::npos)
        throw EFBClientError(static_cast<Integer>(fbceSQLParseError),
                             "Cannot run the statement: it holds a zero byte at offset " +
                                 std::to_string(SQL.find('\0')));
    return SQL.c_str();
}

} // namespace

// --- connection --------------------------------------------------------------------

TkvcFBConnection::~TkvcFBConnection() {
    // A destructor cannot pass a failure on; an attachment the server will
    // not release is dropped by the client when the process ends.
    try {
        BeforeDestruction();
    } catch (const std::exception&) {
    }
    if (FHandle != 0) DropAttachment();
}

void TkvcFBConnection::DoInit() {
    TkvcSQLConnection::DoInit();
    fb::LoadFB();
}

TBytes TkvcFBConnection::BuildDPB() const {
    TStringList params;
    params.AddStrings(Params());
    kvcFBUtils::FBDatabaseInfo(UserName(), Password(), FRole, FCharacterSet, params);
    return kvcFBUtils::GenerateDPBEx(params);
}

void TkvcFBConnection::Attach(const std::string& Database, isc_db_handle& Handle) const {
    const TBytes dpb = BuildDPB();
    const std::string path = kvcFBUtils::FBComposeConnectionString(Database, Host(), Port());
    ISC_STATUS_ARRAY status{};
    if (fb::isc_attach_database(status, static_cast<short>(path.size()), path.c_str(), &Handle,
                                static_cast<short>(dpb.size()), reinterpret_cast<const char*>(dpb.data())) > 0) {
        Handle = 0;
        FBRaiseError(status);
    }
}

void TkvcFBConnection::DoConnect() {
    FHandle = 0;
    Attach(Resource(), FHandle);
    Integer dialect = 0;
    {
        const rtl::TScopeFail detach([this]() noexcept { DropAttachment(); });
        dialect = GetDBSQLDialect();
    }
    if (dialect < 3) {
        // Not left attached: the caller sees the error and a closed connection.
        DropAttachment();
        throw EFBError(-1, "This database not dialect 3, other dialects not supported");
    }
}

void TkvcFBConnection::DropAttachment() noexcept {
    ISC_STATUS_ARRAY status{};
    if (FHandle != 0) (void)fb::isc_detach_database(status, &FHandle);
    FHandle = 0;
}

void TkvcFBConnection::DoDisconnect() {
    if (FClosingLost) {
        DropAttachment();
        return;
    }
    if (FErrorHandles.Contains(eonDisconnect)) {
        ISC_STATUS_ARRAY status{};
        if (fb::isc_detach_database(status, &FHandle) > 0) FBRaiseError(status);
    }
    FHandle = 0;
}

ISC_STATUS TkvcFBConnection::CheckErr(ISC_STATUS Result, const ISC_STATUS* Status, bool RaiseError) {
    if (RaiseError && kvcFBUtils::CheckStatusVector(
                          Status, {isc_lost_db_connection, isc_net_read_err, isc_net_write_err, isc_network_error})) {
        try {
            FBRaiseError(Status);
        } catch (...) {
            FClosingLost = true;
            try {
                if (Connected()) Close();
            } catch (...) {
            }
            FClosingLost = false;
            FHandle = 0;
            // Their server transactions went with the attachment.
            for (Int64 i = 0; i < Transactions().Count(); ++i)
                if (auto* transaction = dynamic_cast<TkvcFBTransaction*>(Transactions().Items(i)))
                    transaction->FHandle = 0;
            throw;
        }
    }
    return kvcFBUtils::FBCall(Result, Status, RaiseError);
}

void TkvcFBConnection::DoExecute(const std::string& SQL) {
    // The server runs no statement outside a transaction: the statement gets
    // one of its own, committed after it ran and rolled back when it failed.
    ISC_STATUS_ARRAY status{};
    isc_tr_handle transaction = 0;
    TFBTransactionBlock block{&FHandle, 0, nullptr};
    CheckErr(fb::isc_start_multiple(status, &transaction, 1, &block), status, true);
    if (fb::isc_dsql_execute_immediate(status, &FHandle, &transaction, 0, StatementText(SQL), Dialect, nullptr) > 0) {
        ISC_STATUS_ARRAY ignored{};
        (void)fb::isc_rollback_transaction(ignored, &transaction);
        CheckErr(1, status, true);
    }
    CheckErr(fb::isc_commit_transaction(status, &transaction), status, true);
}

std::unique_ptr<TkvcSQLTransaction> TkvcFBConnection::DoCreateTransaction() {
    return rtl::New<TkvcFBTransaction>(this);
}

bool TkvcFBConnection::IsDatabaseExists(const std::string& /*Name*/) {
    return false;
}

void TkvcFBConnection::CreateDatabase(const std::string& Name, bool /*CheckExists*/) {
    std::string sql = "CREATE DATABASE " + QuotedLiteral(kvcFBUtils::FBComposeConnectionString(Name, Host(), Port()));
    if (!UserName().empty()) sql += "\nUSER " + QuotedLiteral(UserName());
    if (!Password().empty()) sql += "\nPASSWORD " + QuotedLiteral(Password());
    if (!FCharacterSet.empty()) sql += "\nDEFAULT CHARACTER SET " + rtl::UpperCase(FCharacterSet);
    ISC_STATUS_ARRAY status{};
    isc_db_handle database = 0;
    isc_tr_handle transaction = 0;
    if (fb::isc_dsql_execute_immediate(status, &database, &transaction, 0, sql.c_str(), Dialect, nullptr) > 0)
        FBRaiseError(status);
    ISC_STATUS_ARRAY ignored{};
    (void)fb::isc_detach_database(ignored, &database);
}

void TkvcFBConnection::DropDatabase(const std::string& Name, bool /*CheckExists*/) {
    // The client drops the database of an attachment: attach, then drop.
    isc_db_handle database = 0;
    Attach(Name, database);
    ISC_STATUS_ARRAY status{};
    if (fb::isc_drop_database(status, &database) > 0) {
        ISC_STATUS_ARRAY ignored{};
        (void)fb::isc_detach_database(ignored, &database);
        FBRaiseError(status);
    }
}

void TkvcFBConnection::SetVariable(const std::string& vName, const std::string& vData) {
    std::unique_ptr<TkvcSQLTransaction> transaction = CreateTransaction();
    transaction->Start();
    {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            "select RDB$SET_CONTEXT('USER_TRANSACTION', cast(?name as varchar(80)), cast(?value as varchar(255))) "
            "from rdb$database");
        command->Param("name")->SetAsString(vName);
        command->Param("value")->SetAsString(vData);
        command->Execute();
        command->Close();
    }
    transaction->Commit();
}

std::string TkvcFBConnection::ExecDatabaseInfo(char Item) {
    std::string answer(512, '\0');
    ISC_STATUS_ARRAY status{};
    CheckErr(fb::isc_database_info(status, &FHandle, 1, &Item, static_cast<short>(answer.size()), answer.data()),
             status, true);
    return answer;
}

std::string TkvcFBConnection::GetVersion() {
    const std::string answer = ExecDatabaseInfo(isc_info_version);
    const size_t length = static_cast<uint8_t>(answer[4]);
    return answer.substr(5, length);
}

bool TkvcFBConnection::GetIsReadOnly() {
    const std::string answer = ExecDatabaseInfo(isc_info_db_read_only);
    const short length = static_cast<short>(fb::isc_vax_integer(answer.data() + 1, 2));
    return fb::isc_vax_integer(answer.data() + 3, length) != 0;
}

Integer TkvcFBConnection::GetBaseLevel() {
    return static_cast<uint8_t>(ExecDatabaseInfo(isc_info_base_level)[4]);
}

Integer TkvcFBConnection::GetDBSQLDialect() {
    const std::string answer = ExecDatabaseInfo(isc_info_db_sql_dialect);
    if (answer[0] != isc_info_db_sql_dialect) return 1;
    const short length = static_cast<short>(fb::isc_vax_integer(answer.data() + 1, 2));
    return fb::isc_vax_integer(answer.data() + 3, length);
}

// --- transaction -------------------------------------------------------------------

TkvcFBTransaction::~TkvcFBTransaction() {
    try {
        BeforeDestruction();
    } catch (const std::exception&) {
    }
}

TkvcFBConnection* TkvcFBTransaction::Connection() const {
    return kvcCommons::CheckedCast<TkvcFBConnection>(TkvcSQLTransaction::Connection(),
                                                     "The connection of a Firebird transaction");
}

ISC_STATUS TkvcFBTransaction::CheckErr(ISC_STATUS Result, const ISC_STATUS* Status, bool RaiseError) {
    TkvcFBConnection* connection = Connection();
    if (connection != nullptr &&
        kvcFBUtils::CheckStatusVector(
            Status, {isc_lost_db_connection, isc_net_read_err, isc_net_write_err, isc_network_error}))
        return connection->CheckErr(Result, Status, RaiseError);
    return kvcFBUtils::FBCall(Result, Status, RaiseError);
}

void TkvcFBTransaction::DoStart() {
    TkvcFBConnection* connection = Connection();
    connection->CheckActive();
    if (ParamsChanged()) {
        SetParamsChanged(false);
        FTPB = kvcFBUtils::GenerateTPBEx(Params());
    }
    TFBTransactionBlock block{connection->HandleAddress(), static_cast<ISC_LONG>(FTPB.size()),
                              FTPB.empty() ? nullptr : reinterpret_cast<const ISC_SCHAR*>(FTPB.data())};
    ISC_STATUS_ARRAY status{};
    if (fb::isc_start_multiple(status, &FHandle, 1, &block) > 0) {
        FHandle = 0;
        FBRaiseError(status);
    }
}

void TkvcFBTransaction::DoStop(TkvcTransactionAction Action, bool Retaining) {
    ISC_STATUS_ARRAY status{};
    ISC_STATUS result = 0;
    if (Action == sdaCommit)
        result = Retaining ? fb::isc_commit_retaining(status, &FHandle) : fb::isc_commit_transaction(status, &FHandle);
    else
        result = Retaining ? fb::isc_rollback_retaining(status, &FHandle)
                           : fb::isc_rollback_transaction(status, &FHandle);
    if (result > 0 && kvcFBUtils::CheckStatusVector(status, {isc_lost_db_connection, isc_net_read_err,
                                                             isc_net_write_err, isc_network_error}))
        FHandle = 0; // the server transaction went with the connection
    CheckErr(result, status, true);
}

std::unique_ptr<TkvcSQLCommand> TkvcFBTransaction::DoCreateCommand() {
    return rtl::New<TkvcFBCommand>();
}

void TkvcFBTransaction::Execute(const std::string& vSQL) {
    TkvcFBConnection* connection = Connection();
    ISC_STATUS_ARRAY status{};
    CheckErr(fb::isc_dsql_execute_immediate(status, connection->HandleAddress(), &FHandle, 0, StatementText(vSQL),
                                            Dialect, nullptr),
             status, true);
}

// --- fields and parameters -----------------------------------------------------------

namespace {

template <typename TList> void DetachAll(const TList& List) {
    for (Int64 i = 0; i < List.Count(); ++i)
        List.Items(i)->SQLVAR().Detach();
}

template <typename TList> bool AnyModified(const TList& List) {
    for (Int64 i = 0; i < List.Count(); ++i)
        if (List.Items(i)->SQLVAR().Modified()) return true;
    return false;
}

} // namespace

void TkvcFBFields::Clear() {
    TkvcFields::Clear();
    kvcFBClasses::FreeSQLDA(FSQLDA, true);
}

void TkvcFBFields::Detach() {
    DetachAll(*this);
}

bool TkvcFBFields::GetModified() const {
    return AnyModified(*this);
}

TkvcFBParam::~TkvcFBParam() {
    // The variable, destroyed after this entry, is left nothing to free.
    kvcFBClasses::CleanXSQLVAR(FXSQLVAR);
    FSQLVAR.SetXSQLVar(nullptr);
}

void TkvcFBParams::Detach() {
    DetachAll(*this);
}

bool TkvcFBParams::GetModified() const {
    return AnyModified(*this);
}

// --- commands ------------------------------------------------------------------------

TkvcFBTransaction* TkvcCustomFBCommand::Transaction() const {
    return kvcCommons::CheckedCast<TkvcFBTransaction>(TkvcSQLCommand::Transaction(),
                                                      "The transaction of a Firebird command");
}

TkvcFBConnection* TkvcCustomFBCommand::Connection() const {
    TkvcFBTransaction* transaction = Transaction();
    return transaction != nullptr ? transaction->Connection() : nullptr;
}

ISC_STATUS TkvcCustomFBCommand::CheckErr(ISC_STATUS Result, const ISC_STATUS* Status, bool RaiseError) {
    // The status is copied: closing a lost connection makes client calls.
    ISC_STATUS_ARRAY copy;
    std::memcpy(copy, Status, sizeof copy);
    if (Result > 0 && Transaction() != nullptr) return Transaction()->CheckErr(Result, copy, RaiseError);
    if (RaiseError && Result > 0) FBRaiseError(copy);
    return 0;
}

TkvcFBCommand::~TkvcFBCommand() {
    try {
        BeforeDestruction();
    } catch (const std::exception&) {
    }
    if (FHandle != 0) {
        ISC_STATUS_ARRAY status{};
        (void)fb::isc_dsql_free_statement(status, &FHandle, DSQL_drop);
        FHandle = 0;
    }
}

void TkvcFBCommand::SetCursor(const std::string& Value) {
    if (Value == FCursor) return;
    CheckInactive();
    FCursor = Value;
}

void TkvcFBCommand::FreeHandle() {
    if (FHandle == 0) return;
    ISC_STATUS_ARRAY status{};
    const ISC_STATUS result = fb::isc_dsql_free_statement(status, &FHandle, DSQL_drop);
    FHandle = 0;
    if (result > 0 && !kvcFBUtils::CheckStatusVector(status, {isc_bad_stmt_handle, isc_lost_db_connection}))
        FBRaiseError(status);
}

void TkvcFBCommand::CheckHandle() const {
    if (FHandle == 0) FBRaiseError(fbceInvalidStatementHandle);
}

void TkvcFBCommand::DoPrepare() {
    const std::string sql = GetProcessedSQL();
    TkvcFBTransaction* transaction = Transaction();
    TkvcFBConnection* connection = transaction->Connection();
    ISC_STATUS_ARRAY status{};
    const rtl::TScopeFail freeHandle([this]() noexcept {
        try {
            FreeHandle();
        } catch (...) {
        }
    });
    CheckErr(fb::isc_dsql_alloc_statement2(status, connection->HandleAddress(), &FHandle), status, true);
    CheckErr(
        fb::isc_dsql_prepare(status, transaction->HandleAddress(), &FHandle, 0, StatementText(sql), Dialect, nullptr),
        status, true);
    const char item = isc_info_sql_stmt_type;
    char answer[8] = {};
    CheckErr(fb::isc_dsql_sql_info(status, &FHandle, 1, &item, sizeof answer, answer), status, true);
    Integer type = 0;
    if (!kvcFBUtils::GetInfoReqInteger(answer, sizeof answer, isc_info_sql_stmt_type, type))
        FBRaiseError(fbceUnknownError);
    FSQLType = static_cast<TFBDSQLTypes>(type);
    if (FSQLType == SQLGetSegment || FSQLType == SQLPutSegment) FBRaiseError(fbceNotPermitted);
    if (!((type >= SQLSelect && type <= SQLDDL) || (type >= SQLExecProcedure && type <= SQLSetSequence))) return;
    DescribeBinds();
    DescribeFields();
}

void TkvcFBCommand::DescribeBinds() {
    TkvcFBBinds& binds = Binds();
    const int count = static_cast<int>(binds.Count());
    if (count == 0) return;
    kvcFBClasses::InitSQLDA(binds.SQLDA(), count, false);
    ISC_STATUS_ARRAY status{};
    CheckErr(fb::isc_dsql_describe_bind(status, &FHandle, Dialect, binds.SQLDA()), status, true);
    TkvcFBConnection* connection = Connection();
    for (int i = 0; i < count && i < binds.SQLDA()->sqld; ++i) {
        auto* param = static_cast<TkvcFBParam*>(binds.Items(i)->Param());
        // An earlier occurrence of the name, or an earlier preparation, made
        // the entry: it stays.
        if (param->XSQLVar().sqldata != nullptr) continue;
        short* indicator = param->XSQLVar().sqlind;
        param->XSQLVar() = binds.SQLDA()->sqlvar[i];
        param->XSQLVar().sqldata = nullptr;
        param->XSQLVar().sqlind = indicator;
        param->SQLVAR().Attach(connection->HandleAddress(), Transaction()->HandleAddress());
        param->SQLVAR().Prepare();
    }
}

void TkvcFBCommand::DescribeFields() {
    ISC_STATUS_ARRAY status{};
    XSQLDA* scratch = nullptr;
    kvcFBClasses::InitSQLDA(scratch, 1, false);
    const ISC_STATUS described = fb::isc_dsql_describe(status, &FHandle, Dialect, scratch);
    const int count = scratch->sqld;
    kvcFBClasses::FreeSQLDA(scratch, false);
    CheckErr(described, status, true);

    // The fields go before the columns they name.
    if (Fields() != nullptr) Fields()->Clear();
    Columns().Clear();
    if (count == 0) return;
    if (Fields() == nullptr) SetFields(CreateFields(&Columns()));
    TkvcFBFields* fields = Fields();
    kvcFBClasses::InitSQLDA(fields->SQLDA(), count, true);
    CheckErr(fb::isc_dsql_describe(status, &FHandle, Dialect, fields->SQLDA()), status, true);
    TkvcFBConnection* connection = Connection();
    for (int i = 0; i < count; ++i) {
        XSQLVAR& entry = fields->SQLDA()->sqlvar[i];
        TkvcColumn* column = Columns().Add(kvcFBClasses::GetAliasName(entry), kvcFirebird::FBDataType(entry.sqltype));
        column->SetScale(entry.sqlscale);
        auto* field = static_cast<TkvcFBField*>(fields->Add(column));
        field->SQLVAR().SetXSQLVar(&entry);
        field->SQLVAR().Attach(connection->HandleAddress(), Transaction()->HandleAddress());
        field->SQLVAR().Prepare();
    }
}

void TkvcFBCommand::DoUnprepare() {
    TkvcCustomFBCommand::DoUnprepare();
    FreeHandle();
}

XSQLDA* TkvcFBCommand::AllocateBinds() {
    TkvcFBBinds& binds = Binds();
    const int count = static_cast<int>(binds.Count());
    if (count == 0) return nullptr;
    XSQLDA* area = nullptr;
    kvcFBClasses::InitSQLDA(area, count, false);
    if (binds.SQLDA() != nullptr) area->sqld = binds.SQLDA()->sqld;
    for (int i = 0; i < count; ++i)
        area->sqlvar[i] = static_cast<TkvcFBParam*>(binds.Items(i)->Param())->XSQLVar();
    return area;
}

void TkvcFBCommand::DoExecute() {
    if (FActive) DoClose();
    CheckHandle();
    TkvcFBTransaction* transaction = Transaction();
    XSQLDA* input = AllocateBinds();
    ISC_STATUS_ARRAY status{};
    const rtl::TScopeExit freeInput([&input]() noexcept { kvcFBClasses::FreeSQLDA(input, false); });
    switch (FSQLType) {
    case SQLSelect:
        CheckErr(fb::isc_dsql_execute2(status, transaction->HandleAddress(), &FHandle, Dialect, input, nullptr), status,
                 true);
        if (!FCursor.empty())
            CheckErr(fb::isc_dsql_set_cursor_name(status, &FHandle, FCursor.c_str(), 0), status, true);
        FActive = true;
        HitUnready();
        break;
    case SQLExecProcedure:
        if (Fields() != nullptr && Fields()->Count() > 0) {
            CheckErr(fb::isc_dsql_execute2(status, transaction->HandleAddress(), &FHandle, Dialect, input,
                                           Fields()->SQLDA()),
                     status, true);
            FActive = true;
        } else {
            CheckErr(fb::isc_dsql_execute2(status, transaction->HandleAddress(), &FHandle, Dialect, input, nullptr),
                     status, true);
            HitDone();
        }
        break;
    case SQLStartTransaction:
    case SQLCommit:
        CheckErr(fb::isc_dsql_execute(status, transaction->HandleAddress(), &FHandle, Dialect, input), status, true);
        HitDone();
        break;
    default:
        CheckErr(fb::isc_dsql_execute(status, transaction->HandleAddress(), &FHandle, Dialect, input), status, true);
        FActive = true;
        HitDone();
        break;
    }
}

void TkvcFBCommand::CleanFields() {
    if (Fields() == nullptr) return;
    for (Int64 i = 0; i < Fields()->Count(); ++i)
        Fields()->Items(i)->SQLVAR().SetIsNull(true);
}

void TkvcFBCommand::DoNext() {
    if (FSQLType == SQLExecProcedure) {
        // The procedure's one row came with the execution.
        if (Ready()) return;
        HitDone();
        CleanFields();
        return;
    }
    if (Done()) return;
    ISC_STATUS_ARRAY status{};
    const ISC_STATUS result = fb::isc_dsql_fetch(status, &FHandle, Dialect, Fields() ? Fields()->SQLDA() : nullptr);
    if (result == 100 || (result > 0 && kvcFBUtils::CheckStatusVector(status, {isc_dsql_cursor_err}))) {
        HitDone();
        CleanFields();
        return;
    }
    // A broken network while fetching raises but leaves the connection open.
    if (result > 0) FBRaiseError(status);
}

void TkvcFBCommand::DoClose() {
    FActive = false;
    if (FHandle == 0 || !(FSQLType == SQLSelect || FSQLType == SQLExecProcedure || FSQLType == SQLSelectForUpdate))
        return;
    ISC_STATUS_ARRAY status{};
    const ISC_STATUS result = fb::isc_dsql_free_statement(status, &FHandle, DSQL_close);
    if (result <= 0 || kvcFBUtils::CheckStatusVector(status, {isc_bad_stmt_handle, isc_dsql_cursor_close_err})) return;
    if (kvcFBUtils::CheckStatusVector(status, {isc_lost_db_connection})) {
        CheckErr(result, status, true);
        return;
    }
    FBRaiseError(status);
}

Integer TkvcFBCommand::GetRowsChanged() {
    if (!Prepared() || FHandle == 0) return -1;
    const char item = isc_info_sql_records;
    char answer[1049] = {};
    ISC_STATUS_ARRAY status{};
    CheckErr(fb::isc_dsql_sql_info(status, &FHandle, 1, &item, sizeof answer, answer), status, true);
    if (answer[0] != isc_info_sql_records) return -1;
    switch (FSQLType) {
    case SQLSelect: return kvcFBUtils::GetInfoReqRecord(answer, sizeof answer, isc_info_req_select_count);
    case SQLInsert: return kvcFBUtils::GetInfoReqRecord(answer, sizeof answer, isc_info_req_insert_count);
    case SQLUpdate: return kvcFBUtils::GetInfoReqRecord(answer, sizeof answer, isc_info_req_update_count);
    case SQLDelete: return kvcFBUtils::GetInfoReqRecord(answer, sizeof answer, isc_info_req_delete_count);
    default: return -1;
    }
}

void TkvcFBCommand::RunSQL(const std::string& vSQL) {
    Transaction()->Execute(vSQL);
}

TkvcFBDDLCommand::~TkvcFBDDLCommand() {
    try {
        BeforeDestruction();
    } catch (const std::exception&) {
    }
}

void TkvcFBDDLCommand::DoExecute() {
    Transaction()->Execute(SQL().Text());
    HitDone();
}

namespace kvcFirebird {

TkvDataType FBDataType(short SqlType) {
    switch (kvcFBClasses::FBSqlDef(SqlType)) {
    case SQL_TEXT:
    case SQL_VARYING: return dtString;
    case SQL_DOUBLE:
    case SQL_FLOAT:
    case SQL_D_FLOAT:
    case SQL_DEC16:
    case SQL_DEC34: return dtFloat;
    case SQL_LONG:
    case SQL_SHORT:
    case SQL_INT64:
    case SQL_INT128: return dtInteger;
    case SQL_TIMESTAMP: return dtDateTime;
    case SQL_TYPE_DATE: return dtDate;
    case SQL_TYPE_TIME: return dtTime;
    case SQL_BLOB:
    case SQL_QUAD: return dtBlob;
    case SQL_BOOLEAN: return dtBoolean;
    default: return dtUnknown;
    }
}

} // namespace kvcFirebird
