// Part of the unit stcClasses: sending bills to customers' phones and the
// refresh of their delivery statuses.

#include "modules/stock/agent/stcClassesSending.h"

#include "modules/stock/agent/stcClasses.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesNotices.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmPostgre.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/params/pmpClassesJson.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"
#include "base/net/kvServers.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// Sends a bill as a PDF with text messages and later collects what became of them. UploadBill
// looks the bill up through GatherUploadSQL, fills a TvqfuData and passes it to UploadReport,
// which prints the file, uploads it once per message and registers each outcome.
// UploadUpdateStatuses runs separately: it starts a pool job on a cloned connection, and that job
// passes the received items to WriteUploadStatuses. Sending uses the agent's session and its
// transaction, while the job touches only its own connection. The TstcAgent methods at the end
// forward to the functions here.
constexpr const char* cSendAgent = "vqFiler";

// Gives the callers a reference they need not test; an agent without a session ends in an
// exception before any work is done.
TvqeSession& SendingSession(TstcAgent& vAgent) {
    TvqeSession* session = vAgent.Session();
    if (session == nullptr) throw EprmException("Cannot send bills: the stock agent has no session");
    return *session;
}

// The kinds of the send list as an integer array literal; "{}" for none.
std::string SendingKindsArray(const std::string& vList) {
    // Each part is parsed to a number and written again, so only digits, commas and the braces
    // reach the SQL text. "3, 5,x,-2,7" gives "{3,5,7}": strtoll skips the blank before 5, x
    // leaves unread text, and -2 is not above zero.
    std::string result;
    size_t start = 0;
    // The test includes the size itself so that an empty list or a trailing comma yields one last
    // empty part, which is dropped below. After the last part start is size + 1 and the loop ends.
    while (start <= vList.size()) {
        const size_t comma = std::min(vList.find(',', start), vList.size());
        const std::string part = vList.substr(start, comma - start);
        char* end = nullptr;
        const long long id = std::strtoll(part.c_str(), &end, 10);
        if (!part.empty() && end != nullptr && *end == '\0' && id > 0)
            result += (result.empty() ? "" : ",") + std::to_string(id);
        start = comma + 1;
    }
    result.insert(result.begin(), '{');
    result.push_back('}');
    return result;
}

// An absent member and one of the kind dkValue both read as empty text, so callers cannot tell
// them from a member that is really empty.
std::string SendingMember(const TDON_Value* vObject, std::string_view vName) {
    const TDON_Value* value = TDON_Value::Values(vObject, vName);
    return value != nullptr && value->DONKind() != TDON_Value::dkValue ? value->ToString() : std::string();
}

// Accepts the flag as a boolean, in either spelling, or as the number 1; an absent member is
// false.
bool SendingBoolMember(const TDON_Value* vObject, std::string_view vName) {
    const std::string text = SendingMember(vObject, vName);
    return text == "true" || text == "True" || text == "1";
}

// A private folder of its own under the system's temporary folder, removed
// with what it holds when the object goes.
class TSendingTempDir {
public:
    TSendingTempDir() {
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer. FPath
        // is set only on success, and an empty Path() is how the caller learns of a failure.
        std::string pattern = (std::filesystem::temp_directory_path() / "kvbill-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) FPath = pattern;
    }
    ~TSendingTempDir() {
        // The overload with an error code is used because a destructor must not throw; a folder
        // that cannot be removed is left behind silently.
        std::error_code ignored;
        if (!FPath.empty()) std::filesystem::remove_all(FPath, ignored);
    }
    // Copying is barred because two objects with one path would both delete it, the first while
    // the second is still in use.
    TSendingTempDir(const TSendingTempDir&) = delete;
    TSendingTempDir& operator=(const TSendingTempDir&) = delete;
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

} // namespace

// --- TvqfuData ---------------------------------------------------------------------------------

TvqfuData TvqfuData::Create(Int64 vID) {
    TvqfuData data;
    data.ID = vID;
    return data;
}

// Everything UploadReport needs must be present, including RefID, which UploadBill fills with the
// voucher's id.
bool TvqfuData::Valid() const {
    return ID != 0 && Mun != 0 && RefID != 0 && !RepName.empty() && !MunNumber.empty() && !BondGuid.empty();
}

// This is not the opposite of Valid: it looks at the two names only. With both names set but ID 0,
// a record is neither Valid nor Invalid.
bool TvqfuData::Invalid() const {
    return RepName.empty() || BondGuid.empty();
}

// The bill's identity as compact JSON, sent along with each upload. Zero and empty members are
// left out, and a record with none of the three gives empty text instead of an empty object.
std::string TvqfuData::GID() const {
    TDON_Object object(nullptr);
    if (!BondGuid.empty()) object.Add("Guid", BondGuid);
    if (Mun != 0) object.Add("Muniment", Int64{Mun});
    if (ID != 0) object.Add("ID", ID);
    return object.Count() == 0 ? std::string() : kvDON::JsonSaveString(&object, {sroCompact});
}

// Unlike GID this keeps empty and zero members, so a log line shows which value made the record
// fail Valid.
std::string TvqfuData::AsJson() const {
    TDON_Object object(nullptr);
    object.Add("ID", ID);
    object.Add("Mun", Int64{Mun});
    object.Add("RefID", RefID);
    object.Add("RepName", RepName);
    object.Add("MunNumber", MunNumber);
    object.Add("BondGuid", BondGuid);
    return kvDON::JsonSaveString(&object, {sroCompact});
}

namespace stcClasses {

// Works byte by byte, so "A/12 b" becomes "A_12_b" and a character of several UTF-8 bytes becomes
// several underscores. Separators and dots cannot get into the file name. Different numbers may
// share a stem, which does no harm as each send has its own folder.
std::string UploadFileStem(const std::string& vNumber) {
    std::string stem;
    for (const char c : vNumber) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        stem += plain ? c : '_';
    }
    return stem.empty() ? "bill" : stem;
}

// --- the bill list -----------------------------------------------------------------------------

TSQLGather GatherUploadSQL(TstcAgent& vAgent) {
    // Every column the callers read or filter on is a plain column of one
    // common table expression, so their joins and conditions meet no name twice.
    TSQLGather gather("UpsBills");
    // Joins the phone numbers of an account into one comma-separated text, giving one row per
    // account. The inner join further down uses it as a filter too: a bill whose account has no
    // phone is not listed.
    gather.RegisterWithStatement(
        "\"DscCTE\" as (select \"DscdID\", array_to_string(array_agg(\"DscdValue\" order by \"DscdNumber\", "
        "\"DscdValue\"), ',') \"DscdText\" from \"viewDscData\" where \"DscdGuid\" = 'Elements' and "
        "\"DscdDscSubTypeName\" = 'Phone' and coalesce(\"DscdValue\", '') <> '' group by \"DscdID\")");
    // The lateral aggregate returns one row for every bill, so several uploads do not multiply the
    // bill. With no uploads json_agg gives null, which is how a bill not yet sent is told apart.
    gather.RegisterWithStatement(
        "\"UpsBills\" as (select b.\"BilID\", b.\"BilJournal\", b.\"BilCur\", b.\"BilEqu\", b.\"BilMuniment\", "
        "b.\"BilDate\", b.\"BilAccount\", b.\"BilAccDealer\", b.\"BilWarehouse\", b.\"BilBranch\", "
        "b.\"BilSubAccount\", "
        "b.\"BilRefID\", b.\"BilDoc\", b.\"BilNote\", b.\"BilCurDebit\", b.\"BilCurCredit\", b.\"BilDebit\", "
        "b.\"BilCredit\", v.\"VouID\", c.\"CurName\", d.\"DscdText\", m.\"MunName\", j.\"JurMunNumber\", "
        "j.\"JurIsLocked\", cc.\"Uploads\", acc.\"ElmName\" \"AccName\", brn.\"ElmName\" \"BrnName\", "
        "dlr.\"ElmName\" \"DlrName\", sba.\"ElmName\" \"SbaName\", whr.\"ElmName\" \"WhrName\"\r\n"
        "from \"Bills\" b\r\n"
        "inner join \"DscCTE\" d on d.\"DscdID\" = b.\"BilAccount\"\r\n"
        "left join \"Journals\" j on j.\"JurID\" = b.\"BilJournal\"\r\n"
        "left join \"Vouchers\" v on v.\"VouMuniment\" = b.\"BilMuniment\" and v.\"VouRefID\" = b.\"BilID\"\r\n"
        "left join \"Muniments\" m on m.\"MunID\" = b.\"BilMuniment\"\r\n"
        "left join \"Currencies\" c on c.\"CurID\" = b.\"BilCur\"\r\n"
        "left join \"Elements\" acc on acc.\"ElmID\" = b.\"BilAccount\"\r\n"
        "left join \"Elements\" brn on brn.\"ElmID\" = b.\"BilBranch\"\r\n"
        "left join \"Elements\" dlr on dlr.\"ElmID\" = b.\"BilAccDealer\"\r\n"
        "left join \"Elements\" sba on sba.\"ElmID\" = b.\"BilSubAccount\"\r\n"
        "left join \"Elements\" whr on whr.\"ElmID\" = b.\"BilWarehouse\"\r\n"
        "left join lateral(select json_agg(u.* order by u.\"UpsCreateDate\")::text \"Uploads\" from \"viewUploadsMN\" "
        "u "
        "where u.\"UpsGuid\" = 'Bills' and u.\"UpsID\" = b.\"BilID\" and u.\"UpsNumber\" = b.\"BilMuniment\") cc on "
        "true)");
    gather.RegisterField(std::vector<TSQLName>{
        "BilID",      "BilJournal",   "BilCur",       "BilEqu",       "BilMuniment",   "BilDate",
        "BilAccount", "BilAccDealer", "BilWarehouse", "BilBranch",    "BilSubAccount", "BilRefID",
        "BilDoc",     "BilNote",      "BilCurDebit",  "BilCurCredit", "BilDebit",      "BilCredit",
        "VouID",      "CurName",      "DscdText",     "MunName",      "JurMunNumber",  "JurIsLocked",
        "Uploads",    "AccName",      "BrnName",      "DlrName",      "SbaName",       "WhrName"});
    // The kinds are the agent's own integers, parsed and written again.
    std::string kindsCondition = "\"BilMuniment\" = any('";
    // With no kinds the condition compares against an empty array, which matches nothing, so the
    // list comes out empty and not unfiltered.
    kindsCondition.append(SendingKindsArray(vAgent.SendMuniments())).append("'::int[])");
    gather.AddWhere(TSQLText::Trusted(std::move(kindsCondition)));
    // Journals are joined with a left join, but a bill without one has a null here and is dropped
    // by this condition as well.
    gather.AddWhere("\"JurIsLocked\" = true");
    gather.RegisterOrder("BilID", true);
    return gather;
}

// --- one bill ----------------------------------------------------------------------------------

bool UploadBill(TstcAgent& vAgent, Int64 vID) {
    TvqeSession& session = SendingSession(vAgent);
    const TvqFilerClient client(vAgent.SessionTransaction());
    if (!client.Valid()) return !prmClasses::LogErr(std::string("Invalid vqFilerClientOptions"));
    TSQLGather gather = GatherUploadSQL(vAgent);
    // The common table expressions and the conditions stay; only the column list is replaced. So a
    // bill can be sent from here only if the full list would show it.
    gather.Fields.clear();
    gather.RegisterField(std::vector<TSQLName>{"BilID", "BilMuniment", "BilRefID", "VouID", "Uploads", "JurMunNumber"});
    gather.AddWhere("\"BilID\" = ?ID");
    gather.RegisterLimit(1);
    Int64 found = 0, voucher = 0;
    Integer kind = 0;
    std::string uploads, number;
    {
        std::unique_ptr<TkvcSQLCommand> command =
            vAgent.SessionTransaction().CreateCommand(gather.MakeSelectSQL().str());
        kvFields::WriteAsInt64(command->Param("ID"), vID);
        if (command->Execute(true) && !command->Done()) {
            auto* fields = command->Fields();
            found = kvFields::ReadAsInt64(fields->FieldByName("BilID"));
            kind = kvFields::ReadAsInteger(fields->FieldByName("BilMuniment"));
            voucher = kvFields::ReadAsInt64(fields->FieldByName("VouID"));
            uploads = kvFields::ReadAsString(fields->FieldByName("Uploads"));
            number = kvFields::ReadAsString(fields->FieldByName("JurMunNumber"));
        }
    }
    // When no row came back found is still 0, which would equal a vID of 0; the second test
    // catches that case.
    if (found != vID || vID == 0) return !prmClasses::LogErr("Bill invalid [%d]", {vID});
    // Any upload already recorded for the bill stops it here, whatever rights the user has. A
    // repeated send goes through UploadReport directly.
    if (!uploads.empty()) return !prmClasses::LogErr("Bill is Sent [%d]", {vID});
    if (!session.IsAllow("stcResendBills")) return !prmClasses::LogErr("Bill send not allowed [%d]", {vID});
    // BondGuid and Mun must match what the list query compares with UpsGuid and UpsNumber;
    // otherwise the registered upload would not be found for this bill again.
    TvqfuData data = TvqfuData::Create(vID);
    data.Mun = kind;
    data.RefID = voucher;
    data.MunNumber = number;
    data.BondGuid = "Bills";
    data.RepName = "repBilPrint";
    (void)UploadReport(vAgent, client, data);
    // True says that the bill passed the checks and was handed over. Whether a message went out is
    // told by the registered uploads and the log.
    return true;
}

namespace {

// Whether the bill has an upload already.
bool SendingHasUploads(TkvcSQLTransaction& vTR, const TvqfuData& vData) {
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(
        "select count(*) from \"viewUploadsMN\" where \"UpsGuid\" = ?Guid and \"UpsID\" = ?ID and \"UpsNumber\" = "
        "?Number");
    kvFields::WriteAsString(command->Param("Guid"), vData.BondGuid);
    kvFields::WriteAsInt64(command->Param("ID"), vData.ID);
    kvFields::WriteAsInt64(command->Param("Number"), vData.Mun);
    return command->Execute(true) && !command->Done() && kvFields::ReadAsInt64(command->Fields()->Items(0)) != 0;
}

// A bill with no row in EInvoices counts as not reported, the same as a row whose flag is false.
bool SendingReported(TkvcSQLTransaction& vTR, Integer vKind, Int64 vID) {
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(
        "select \"EinvReported\" from \"EInvoices\" where \"EinvRefMuniment\" = ?Kind and \"EinvRefID\" = ?ID");
    kvFields::WriteAsInteger(command->Param("Kind"), vKind);
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    return command->Execute(true) && !command->Done() && kvFields::ReadAsBoolean(command->Fields()->Items(0));
}

// The session's own list goes first, but only if it holds the name; otherwise the common list is
// used.
TSeedItems* SendingSeeds(TvqeSession& vSession, const std::string& vName) {
    if (TSeedItems* own = vSession.Capsules(); own != nullptr && own->Find(vName) != nullptr) return own;
    return prmEngines::SeedList();
}

} // namespace

std::string UploadReport(TstcAgent& vAgent, const TvqFilerClient& vClient, const TvqfuData& vData) {
    TvqeSession& session = SendingSession(vAgent);
    TstcBaseBillMuniment* kind = vAgent.FindBilMuniment(vData.Mun);
    // The refusals in this function share one form: the comma operator logs first and then returns
    // an empty key. They all come before printing, so a refused bill costs neither a file nor an
    // upload.
    if (!vClient.Valid()) return prmClasses::LogErr(std::string("Invalid vqFilerClientOptions")), std::string();
    if (kind == nullptr || kind->SendReport().empty() || kind->SendSMSTemplate() == 0)
        return prmClasses::LogErr(std::string("Invalid BillMunimentOptions")), std::string();
    if (!vData.Valid()) return prmClasses::LogErr("Invalid Data:" + vData.AsJson()), std::string();
    TkvcSQLTransaction& transaction = vAgent.SessionTransaction();
    // The grids call this directly: the right to send again is checked here too.
    if (!session.IsAllow("stcResendBills") && SendingHasUploads(transaction, vData))
        return prmClasses::LogErr("Bill send not allowed [%d]", {vData.ID}), std::string();
    // Kinds tied to an electronic invoice, by either of the two settings, wait until the invoice
    // is marked as reported; other kinds skip the query.
    if ((kind->EInvoice() != nullptr || !kind->EnvgUUID().empty()) &&
        !SendingReported(transaction, kind->ID(), vData.ID))
        return prmClasses::LogErr(std::string("not reported")), std::string();

    // Must live until the function returns: the PDF inside is read again by each upload, and the
    // destructor then removes it on every way out, exceptions included.
    const TSendingTempDir folder;
    if (folder.Path().empty()) return prmClasses::LogErr(std::string("Cannot make a temporary folder")), std::string();
    const std::string file =
        (std::filesystem::path(folder.Path()) / ("bill_" + UploadFileStem(vData.MunNumber) + ".pdf")).string();
    // The print of the bill as its screen prints it (a document's own print,
    // "_IsInternal"), in the kind's send design.
    (void)SendingSeeds(session, vData.RepName)
        ->Execute(vData.RepName,
                  {"Viewer", "Run", "AutoFree", "_GID", "PDFExportFileName", "_Extension", "_IsInternal"},
                  {TValue::From(std::string("pmrPDFPrintViewer")), TValue::From(true), TValue::From(true),
                   TValue::From(vData.ID), TValue::From(file), TValue::From(kind->SendReport()),
                   TValue::From(true)});
    // The result of the print is ignored, so the file itself is the proof that it worked. The log
    // gets only the file name, without the temporary path.
    if (!std::filesystem::is_regular_file(file))
        return prmClasses::LogErr("Error File [%s] ", {std::filesystem::path(file).filename().string()}), std::string();

    std::string result;
    TAccAgent* accounts = session.Agents().Find<TAccAgent>();
    // Without an accounting agent there are no messages, so nothing is uploaded or registered and
    // the result is empty.
    const vqaClasses::TSMSDataArray messages =
        accounts != nullptr
            ? vqaClasses::MakeSMSs(*accounts, kind->ID(), vData.ID, vData.RefID, kind->SendSMSTemplate())
            : vqaClasses::TSMSDataArray{};
    const std::string gid = vData.GID();
    for (const vqaClasses::TSMSData& message : messages) {
        // The same file goes out for each message with its own number and text. One failed reply
        // does not stop the others.
        std::unique_ptr<TDON_Value> reply = vClient.Upload(file, message.Number, message.Message, gid);
        // object only points into reply, which keeps ownership and must outlive the uses below. It
        // is null when the reply is missing or is not an object.
        const auto* object = dynamic_cast<const TDON_Object*>(reply.get());
        TUploadsRec rec;
        rec.Agent = cSendAgent;
        rec.Guid = vData.BondGuid;
        rec.ID = vData.ID;
        rec.Number = vData.Mun;
        rec.Code = message.Number;
        rec.Message = message.Message;
        if (object != nullptr && TJSONObjectHelper::IsError(object)) {
            rec.IsError = true;
            rec.Data = TJSONObjectHelper::ErrorsMsg(object);
        } else if (const std::string failure = SendingMember(object, "Exception"); !failure.empty()) {
            rec.IsError = true;
            rec.Data = TJSONObjectHelper::FormatErrStr("upload", failure);
        } else {
            const TDON_Value* key = reply != nullptr ? reply->ByPath({"result", "key"}) : nullptr;
            rec.Key = key != nullptr ? key->ToString() : std::string();
            // A reply without a key is recorded as an error even if it reported none, because
            // later statuses are matched by key.
            if (rec.Key.empty()) {
                rec.IsError = true;
                rec.Data = TJSONObjectHelper::FormatErrStr("upload", "invalid key");
            } else {
                // Each success overwrites the one before, so with keys K1 and K2 the caller gets
                // K2; an empty result means that no upload succeeded.
                result = rec.Key;
                rec.Data = kvDON::JsonSaveString(reply.get(), {sroCompact});
            }
        }
        // Runs for failures as well, so every attempt leaves a record with its error text or the
        // reply.
        session.RegisterUpload(rec);
    }
    return result;
}

// --- statuses ----------------------------------------------------------------------------------

bool UploadUpdateStatuses(TstcAgent& vAgent) {
    TvqeSession& session = SendingSession(vAgent);
    TkvcSQLTransaction& transaction = vAgent.SessionTransaction();
    transaction.Start();
    try {
        // The time is kept to the minute, so the wait can be shorter than 60 seconds: a start at
        // 10:00:50 stores 10:00, and at 10:01:05 the difference is already 65. A missing or empty
        // registry value gives 1e9, which counts as long ago.
        std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(
            "select to_char(now(), 'YYYY-MM-DD HH24:MI'), coalesce(extract(epoch from now()::timestamp - "
            "(select nullif(\"RegValue\", '')::timestamp from \"Registry\" where \"RegGuid\" = 'System' and "
            "\"RegData\" = 0 and \"RegName\" = 'UploadLastUpdate')), 1e9)::bigint");
        std::string now;
        // Stays 0 if the query yields no row, and then the job is not started.
        Int64 since = 0;
        if (command->Execute(true) && !command->Done()) {
            now = kvFields::ReadAsString(command->Fields()->Items(0));
            since = kvFields::ReadAsInt64(command->Fields()->Items(1));
        }
        command.reset();
        // The lock is tried without waiting and PostgreSQL frees it when this transaction ends, so
        // of several sessions asking at once only one goes on to start the job.
        if (!prmPostgre::pgTryAdvisoryXactLock(transaction, -95)) {
            prmClasses::LogWriteln(std::string("Lock Fail"));
        } else if (since < 60) {
            prmClasses::LogWriteln(std::string("already updated"));
        } else {
            // The job runs apart from this call, so it gets a connection of its own and does not
            // share the session's.
            std::unique_ptr<TkvcSQLConnection> own = session.GetDB() ? session.GetDB()->Clone(true) : nullptr;
            if (own == nullptr) {
                // The time is not stored in this case, so the next call may try again without
                // waiting out the minute.
                prmClasses::LogErr(std::string("Cannot connect the upload statuses job"));
            } else {
                (void)pmpClasses::NewPoolObject<TUploadUpdatePool>(std::move(own));
                session.WriteRegistry("System", 0, "UploadLastUpdate", Variant(now));
            }
        }
        transaction.Commit();
    } catch (...) {
        transaction.Rollback();
        throw;
    }
    // Also true when the lock was taken, the last update was too recent or the clone failed; only
    // exceptions report otherwise.
    return true;
}

void WriteUploadStatuses(TkvcSQLTransaction& vTR, const TDON_Value& vItems) {
    // Anything but an array is ignored before the transaction starts, so this return has nothing
    // to roll back.
    const auto* items = dynamic_cast<const TDON_Array*>(&vItems);
    if (items == nullptr) return;
    vTR.Start();
    try {
        TSQLGather update("Uploads");
        update.RegisterField("UpsStatus");
        update.RegisterField("UpsKey", true);
        // Both commands are made once and run again with new parameters for each item. All items
        // share one transaction: if one fails, none of the batch is kept.
        std::unique_ptr<TkvcSQLCommand> status = vTR.CreateCommand(update.MakeUpdateSQL().str());
        // An inbound message delivered twice is stored once, as a repeated InbSID is skipped. An
        // empty date becomes null, since the cast of empty text to a timestamp would fail and undo
        // the batch.
        std::unique_ptr<TkvcSQLCommand> inbound = vTR.CreateCommand(
            "insert into \"Inbounds\" (\"InbAgent\", \"InbSID\", \"InbCode\", \"InbMessage\", \"InbDate\") values "
            "(?Agent, ?SID, ?Code, ?Message, nullif(?Date, '')::timestamp) on conflict (\"InbSID\") do nothing");
        for (Int64 i = 0; i < items->Count(); ++i) {
            const TDON_Value* item = items->Item(i);
            if (SendingBoolMember(item, "DatIsInbound")) {
                kvFields::WriteAsString(inbound->Param("Agent"), cSendAgent);
                kvFields::WriteAsString(inbound->Param("SID"), SendingMember(item, "DatSID"));
                kvFields::WriteAsString(inbound->Param("Code"), SendingMember(item, "DatPhone"));
                kvFields::WriteAsString(inbound->Param("Message"), SendingMember(item, "DatMessage"));
                kvFields::WriteAsString(inbound->Param("Date"), SendingMember(item, "DatDate"));
                (void)inbound->Execute(false);
            } else {
                // A missing status or one that is not a number is written as 0, because strtol
                // returns 0 when it finds no digits.
                kvFields::WriteAsInteger(
                    status->Param("UpsStatus"),
                    static_cast<Integer>(std::strtol(SendingMember(item, "DatStatus").c_str(), nullptr, 10)));
                kvFields::WriteAsString(status->Param("UpsKey"), SendingMember(item, "DatKey"));
                (void)status->Execute(false);
            }
        }
        // Both commands belong to the transaction and are let go before it is committed.
        status.reset();
        inbound.reset();
        vTR.Commit();
    } catch (...) {
        vTR.Rollback();
        throw;
    }
}

} // namespace stcClasses

// --- the status job ----------------------------------------------------------------------------

TUploadUpdatePool::TUploadUpdatePool(std::unique_ptr<TkvcSQLConnection> vConnection)
    : TPoolObject(std::string()), FConnection(std::move(vConnection)) {}

// Defined here, where the connection's header is included, because destroying the unique_ptr needs
// the complete type.
TUploadUpdatePool::~TUploadUpdatePool() = default;

void TUploadUpdatePool::DoProcess() {
    // The connection is given up at the end of a run, so a second call would do nothing.
    if (FConnection == nullptr) return;
    try {
        // The transaction and the client are local to the try block, so they are gone before the
        // connection they depend on is released.
        std::unique_ptr<TkvcSQLTransaction> transaction = FConnection->CreateTransaction();
        const TvqFilerClient client(*transaction);
        // Each call of the delegate is a transaction of its own in WriteUploadStatuses, so batches
        // already committed stay if a later one fails.
        client.StatusesDelegate([&](const TDON_Value& Items) { stcClasses::WriteUploadStatuses(*transaction, Items); });
    } catch (const Exception& E) {
        // Errors end in the log, since the job has no caller waiting for them, and the clean-up
        // below still runs.
        prmClasses::LogErr("Upload statuses: " + E.Message());
    } catch (const std::exception& E) {
        prmClasses::LogErr(std::string("Upload statuses: ") + E.what());
    }
    // The job's own connection ends with it; the pool's worker lives as long
    // as the process, so what the TLS library keeps for this thread is given
    // back now.
    FConnection.reset();
    kvServers::ReleaseThreadTlsState();
}

// --- the agent's operations --------------------------------------------------------------------

bool TstcAgent::UploadBill(Int64 vID) {
    // The namespace has to be written out: inside the class the bare name would find this method
    // itself. The same holds for the three methods below.
    return stcClasses::UploadBill(*this, vID);
}
TSQLGather TstcAgent::GatherUploadSQL() {
    return stcClasses::GatherUploadSQL(*this);
}
std::string TstcAgent::UploadReport(const TvqFilerClient& vClient, const TvqfuData& vData) {
    return stcClasses::UploadReport(*this, vClient, vData);
}
bool TstcAgent::UploadUpdateStatuses() {
    return stcClasses::UploadUpdateStatuses(*this);
}
