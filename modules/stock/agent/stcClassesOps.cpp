// Part of the unit stcClasses: the stock agent's operations on bills and
// stc::GatherBillsPaySQL.

#include "modules/stock/agent/stcClassesOps.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesKinds.h"

#include "modules/accounting/agent/vqaClassesWriter.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesRoot.h"
#include "framework/objects/prmmd5.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <charconv>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the stock agent's operations on bills: opening, flagging and deleting them, reading single
// values and lists about them, logging, and hashing the text of the electronic signature. Database
// work goes through the session's TRExecute, whose callbacks hand results back through captured
// locals. Setting a flag or deleting a bill follows one order inside a single callback:
// OpsReadBillState locks and reads the row, the right is checked, then whether the bill is still
// open where that matters, and only then is anything written. The TstcAgent members near the end
// forward to the stcClasses routines with the agent itself, while GatherBillsPaySQL only builds a
// statement and leaves running it to the caller.
TvqeSession& OpsSession(TvqeAgent& vAgent) {
    TvqeSession* session = vAgent.Session();
    if (session == nullptr) throw EprmException("Cannot run a bill operation: the agent has no session");
    return *session;
}

// The text of the first column as an integer; 0 for a text that is not one.
Int64 OpsFieldAsInt64(const TkvCustomField* vField) {
    // A field that is not there and a database null both read as 0, so callers cannot tell them
    // from a stored 0.
    if (vField == nullptr || kvFields::ReadIsNull(vField)) return 0;
    const std::string text = kvFields::ReadAsString(vField);
    Int64 value = 0;
    // from_chars stops at the first character that does not fit and still reports success, so the
    // end pointer has to be compared too: "12a" parses as 12 with the end on "a" and yields 0. A
    // number too large for Int64 reports an error and yields 0 as well.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// What a change of a bill is checked against: its kind, its journal's lock
// and whether the authority has had its e-invoice. Read with the bill's row
// locked, so the check holds until the caller's transaction ends.
struct TOpsBillState {
    // While this is false the other members hold only their defaults and say nothing about a bill,
    // so callers test it before they use the rest.
    bool Found = false;
    // 0 when the bill's row has no kind; the coalesce in the query turns the null into it.
    Integer Kind = 0;
    bool JournalLocked = false;
    bool EInvoiceReported = false;
};

// Must run on the transaction that makes the change, since the row lock it takes ends with that
// transaction. A bill that does not exist returns early with Found false, and the e-invoice query
// is then not run.
TOpsBillState OpsReadBillState(TkvcSQLTransaction& vTransaction, Int64 vID) {
    TOpsBillState state;
    // The left join keeps a bill that has no journal, and the coalesce makes such a journal count
    // as not locked. "of b" limits the row lock to the bill: PostgreSQL refuses "for update" on
    // the optional side of an outer join.
    std::unique_ptr<TkvcSQLCommand> bill = vTransaction.CreateCommand(
        "select coalesce(b.\"BilMuniment\", 0), coalesce(j.\"JurIsLocked\", false) "
        "from \"Bills\" b left join \"Journals\" j on j.\"JurID\" = b.\"BilJournal\" where b.\"BilID\" = ?ID for "
        "update of b");
    kvFields::WriteAsInt64(bill->Param("ID"), vID);
    if (!bill->Execute(true) || bill->Done()) return state;
    state.Found = true;
    state.Kind = kvFields::ReadAsInteger(bill->Fields()->Items(0));
    state.JournalLocked = kvFields::ReadAsBoolean(bill->Fields()->Items(1));
    // A reported or cleared e-invoice is final: the authority keeps it, so
    // the bill it was made of stays as it was sent.
    std::unique_ptr<TkvcSQLCommand> invoice = vTransaction.CreateCommand(
        "select exists (select 1 from \"EInvoices\" where \"EinvRefID\" = ?ID and \"EinvRefMuniment\" = ?Kind and "
        "(coalesce(\"EinvReported\", false) or coalesce(\"EinvValidate\", false)))");
    // The reference is matched on ID and kind together, so an e-invoice that carries the same
    // number under another kind does not close this bill. This is why the kind has to be read
    // first.
    kvFields::WriteAsInt64(invoice->Param("ID"), vID);
    kvFields::WriteAsInteger(invoice->Param("Kind"), state.Kind);
    if (invoice->Execute(true) && !invoice->Done())
        state.EInvoiceReported = kvFields::ReadAsBoolean(invoice->Fields()->Items(0));
    return state;
}

// Raises unless the logged-in user may use the bill's kind and holds
// vPrivilege on its seed (an administrator holds every right).
void OpsCheckRight(TvqeSession& vSession, const TOpsBillState& vState, const std::string& vPrivilege,
                   const std::string& vRefusal) {
    // The null test must stay first, because the last test calls SeedName on the kind. A bill
    // whose kind the session does not return is refused with the same message as a missing right.
    const TCustomMunimentItem* kind = vSession.Muniments().GetMunItem(vState.Kind);
    if (kind == nullptr || !vSession.IsAllow(kind) || !vSession.IsAllow(kind->SeedName(), vPrivilege))
        throw EprmException(vRefusal);
}

// Raises on the first obstacle found, so a bill with both a locked journal and a reported
// e-invoice gives the journal's message.
void OpsCheckOpen(const TOpsBillState& vState) {
    if (vState.JournalLocked) throw EprmException(prmLangs::_("The bill's journal is locked"));
    if (vState.EInvoiceReported)
        throw EprmException(prmLangs::_("The bill's e-invoice was reported to the tax authority"));
}

// Sets one Boolean column of the bill after the checks of vCheck.
void OpsSetBillFlag(TvqeAgent& vAgent, Int64 vID, const char* vColumn, bool vValue,
                    const std::function<void(TvqeSession& Session, const TOpsBillState& State)>& vCheck) {
    // Bill 0 is left before the session is asked for, so the call does nothing even on an agent
    // without a session.
    if (vID == 0) return;
    TvqeSession& session = OpsSession(vAgent);
    session.TRExecute([&](TkvcSQLTransaction& Transaction) {
        const TOpsBillState state = OpsReadBillState(Transaction, vID);
        // A bill that no longer exists is passed over without an error. The test also keeps vCheck
        // from judging a state that holds only defaults.
        if (!state.Found) return;
        // The check refuses by raising, which leaves the callback before the update is made. The
        // row is already locked here, so no other transaction can change the bill between the
        // check and the write.
        vCheck(session, state);
        // A column name cannot be bound as a parameter, so it is put into the text; the callers
        // here pass literals. The value and the ID are bound.
        std::unique_ptr<TkvcSQLCommand> update = Transaction.CreateCommand(
            rtl::Format("update \"Bills\" set \"%s\" = ?Value where \"BilID\" = ?ID", {vColumn}));
        kvFields::WriteAsBoolean(update->Param("Value"), vValue);
        kvFields::WriteAsInt64(update->Param("ID"), vID);
        (void)update->Execute(false);
    });
}

// The select of the bills with their kind's name and journal.
TSQLGather OpsBillsWithJournals() {
    // Both joins are left joins, yet the callers' filter on "JurParent" drops bills without a
    // journal, because null is equal to no number. A bill without a kind stays in the result, with
    // a null "MunName".
    TSQLGather gather("Bills");
    gather.RegisterField(std::vector<TSQLName>{"BilID", "MunName"});
    gather.RegisterJoin("Muniments", "MunID", "BilMuniment", jtLeft);
    gather.RegisterJoin("Journals", "JurID", "BilJournal", jtLeft);
    return gather;
}

} // namespace

namespace stcClasses {

// --- opening and marking bills

void RunBill(TvqeAgent& vAgent, Int64 vID) {
    if (vID == 0) return;
    TvqeSession& session = OpsSession(vAgent);
    // Read without a row lock, as opening a bill changes nothing here. The result is 0 for a
    // missing bill as well as for one without a kind, and both end in the "not found" message;
    // only a vID of 0 returns with no message.
    const Int64 kind = LookupFieldForUpdate(session, "Bills", "BilID", "BilMuniment", vID, false);
    if (kind != 0)
        session.RunMuniment(static_cast<Integer>(kind), vID);
    else
        (void)prmEngines::MsgStop("msgNotFound");
}

// Setting and clearing the hold go through the same checks. The right is tested before the bill's
// state, so a user without it gets the refusal and not the reason why the bill is closed.
void HoldBill(TvqeAgent& vAgent, Int64 vID, bool vValue) {
    OpsSetBillFlag(vAgent, vID, "BilIsHold", vValue, [](TvqeSession& Session, const TOpsBillState& State) {
        OpsCheckRight(Session, State, "Update", prmLangs::_("You have no right to change this bill"));
        OpsCheckOpen(State);
    });
}

// The same privilege is needed in both directions, but only unlocking looks at the bill's state.
// With vValue true a bill whose e-invoice was reported can still be locked; with vValue false the
// same bill raises.
void LockBill(TvqeAgent& vAgent, Int64 vID, bool vValue) {
    OpsSetBillFlag(vAgent, vID, "BilIsLocked", vValue, [vValue](TvqeSession& Session, const TOpsBillState& State) {
        OpsCheckRight(Session, State, "LockBill", prmLangs::_("You have no right to lock or unlock this bill"));
        // Locking never opens anything; unlocking would open a bill that is final.
        if (!vValue) OpsCheckOpen(State);
    });
}

// Follows the order of OpsSetBillFlag, with two deletions in place of the update. A refusal raises
// before the first of them, so neither the voucher nor the bill has been touched by then.
void DeleteBill(TvqeAgent& vAgent, Int64 vID) {
    if (vID == 0) return;
    TvqeSession& session = OpsSession(vAgent);
    session.TRExecute([&](TkvcSQLTransaction& Transaction) {
        // The kind read here is needed below to name the voucher, so the state must be taken while
        // the bill's row still exists. For a missing bill the return comes before the voucher is
        // looked at.
        const TOpsBillState state = OpsReadBillState(Transaction, vID);
        if (!state.Found) return;
        OpsCheckRight(session, state, "Delete", prmLangs::_("stocks->msgNoDeleteRight"));
        OpsCheckOpen(state);
        // The voucher the bill posted goes with it, in this level: a failure
        // of either keeps both.
        vqaClasses::DeleteVoucher(Transaction, state.Kind, vID);
        std::unique_ptr<TkvcSQLCommand> command =
            Transaction.CreateCommand("delete from \"Bills\" where \"BilID\" = ?ID");
        kvFields::WriteAsInt64(command->Param("ID"), vID);
        (void)command->Execute(false);
    });
}

// Clears the lines and leaves the bill's row and its voucher in place. The right and state checks
// of DeleteBill are not part of it, so a caller that depends on them makes them beforehand.
void DeleteBilItems(TvqeAgent& vAgent, Int64 vID) {
    if (vID == 0) return;
    OpsSession(vAgent).TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("delete from \"BilItems\" where \"BtmMaster\" = ?ID");
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        (void)Command.Execute(false);
    });
}

// --- single values

Int64 LookupFieldForUpdate(TvqeSession& vSession, const std::string& vTable, const std::string& vKeyField,
                           const std::string& vField, Int64 vID, bool vForUpdate) {
    // Reads one column of the row whose key is vID. The table and column names are written by the
    // SQL engine's DBName, and only the ID is a parameter. A missing row, a null and a text that
    // is no integer all come back as 0.
    if (vID == 0) return 0;
    const TSQLEngine& engine = prmSQL::Default_SQL_Engine();
    std::string sql = "select " + engine.DBName(TSQLName(vField)).str() + " from " +
                      engine.DBName(TSQLName(vTable)).str() + "\r\nwhere " + engine.DBName(TSQLName(vKeyField)).str() +
                      " = ?ID";
    // The row lock lasts until the transaction that took it ends, so it is of use to a caller
    // whose own transaction spans this call.
    if (vForUpdate) sql += "\r\nfor update";
    prmSQL::RecentSQL(sql);
    Int64 value = 0;
    vSession.TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sql);
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        // The column is read as text and then parsed, so a text column that holds a number works
        // as well as an integer one.
        if (Command.Execute(true) && !Command.Done()) value = OpsFieldAsInt64(Command.Fields()->Items(0));
    });
    return value;
}

// Returns the ID of the bill found, not a yes or no. A kind or reference of 0 finds nothing,
// without a query.
Int64 BilExists(TvqeAgent& vAgent, Integer vMun, Int64 vRefID) {
    if (vMun == 0 || vRefID == 0) return 0;
    Int64 id = 0;
    OpsSession(vAgent).TRExecute([&](TkvcSQLCommand& Command) {
        // With no "order by", which bill is returned is left to the database when several of this
        // kind share the reference.
        Command.SetSQLText("select \"BilID\" from \"Bills\" where \"BilMuniment\" = ?Mun and \"BilRefID\" = ?RefID "
                           "limit 1");
        kvFields::WriteAsInteger(Command.Param("Mun"), vMun);
        kvFields::WriteAsInt64(Command.Param("RefID"), vRefID);
        if (Command.Execute(true) && !Command.Done()) id = kvFields::ReadAsInt64(Command.Fields()->Items(0));
    });
    return id;
}

// The shared lookup works in Int64, so the kind is narrowed to Integer here. 0 means no bill or a
// bill without a kind.
Integer LookupBilMuniment(TvqeAgent& vAgent, Int64 vID) {
    if (vID == 0) return 0;
    return static_cast<Integer>(LookupFieldForUpdate(OpsSession(vAgent), "Bills", "BilID", "BilMuniment", vID, false));
}

Integer LookupBilAccount(TvqeAgent& vAgent, Int64 vID) {
    if (vID == 0) return 0;
    Integer account = 0;
    OpsSession(vAgent).TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select \"BilAccount\"\r\nfrom \"Bills\"\r\nwhere \"BilID\" = ?ID");
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        if (Command.Execute(true) && !Command.Done()) account = kvFields::ReadAsInteger(Command.Fields()->Items(0));
    });
    return account;
}

// For bill 0 the result is a default record, built without a session or a query. Otherwise the
// record is filled through the transaction, which is why this callback takes a transaction and not
// a command.
TBillsRec LookupBillInfo(TvqeAgent& vAgent, Int64 vID) {
    if (vID == 0) return TBillsRec();
    TBillsRec rec;
    OpsSession(vAgent).TRExecute([&](TkvcSQLTransaction& Transaction) { rec = TBillsRec::Create(Transaction, vID); });
    return rec;
}

// The ID decides between bills of the same date, so the one with the highest ID counts as the
// last. The result is the date 0 for account 0 and for an account without bills.
TDateTime LookupAccLastBilDate(TvqeAgent& vAgent, Integer vAccount) {
    if (vAccount == 0) return 0;
    TDateTime date = 0;
    OpsSession(vAgent).TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select \"BilDate\" from \"Bills\" where \"BilAccount\" = ?Account order by \"BilDate\" "
                           "desc, \"BilID\" desc limit 1");
        kvFields::WriteAsInteger(Command.Param("Account"), vAccount);
        if (Command.Execute(true) && !Command.Done()) date = kvFields::ReadAsDateTime(Command.Fields()->Items(0));
    });
    return date;
}

// Ascending order with "limit 1" picks the oldest journal whose debit and credit differ, and the
// oldest has the most days. With open journals from 30 and 10 days ago the result is 30. It is 0
// when nothing is open, and negative when even the oldest one is dated after today. Today is the
// database's current date.
Integer MaxAccUnpaidDays(TvqeAgent& vAgent, Integer vMun, Integer vAcc) {
    const char* sql = "select (current_date-\"JurDate\"::date) \"Days\"\r\nfrom  \"Journals\"\r\nwhere "
                      "(\"JurElmDebit\"<>\"JurElmCredit\") and \"JurMuniment\" = ?Mun and \"JurElement\"=?Acc\r\n"
                      "order by \"JurDate\"\r\nlimit 1";
    prmSQL::RecentSQL(sql);
    Integer days = 0;
    OpsSession(vAgent).TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sql);
        kvFields::WriteAsInteger(Command.Param("Mun"), vMun);
        kvFields::WriteAsInteger(Command.Param("Acc"), vAcc);
        if (Command.Execute(true) && !Command.Done()) days = kvFields::ReadAsInteger(Command.Fields()->Items(0));
    });
    return days;
}

// Gives the position of a bill among those of its account and kind, ordered by date and then ID,
// the bill itself included. With bills 5 and 8 on one day and bill 3 on the next, asking for 8
// gives 2 and asking for 3 gives 3. vDate has to equal the stored "BilDate" exactly, or the bills
// of the same date are not compared by ID.
Integer LockupAccBills(TvqeAgent& vAgent, Int64 vID, Integer vAcc, Integer vMun, TDateTime vDate) {
    Integer count = 0;
    OpsSession(vAgent).TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select count(*) \"Count\" from \"Bills\"\r\nwhere (\"BilAccount\" = ?Account) and "
                           "(\"BilMuniment\" = ?Muniment)\r\nand ((\"BilDate\" < ?Date) or (\"BilDate\" = ?Date and "
                           "\"BilID\"<= ?ID))");
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        kvFields::WriteAsInteger(Command.Param("Account"), vAcc);
        kvFields::WriteAsDateTime(Command.Param("Date"), vDate);
        kvFields::WriteAsInteger(Command.Param("Muniment"), vMun);
        if (Command.Execute(true) && !Command.Done()) count = kvFields::ReadAsInteger(Command.Fields()->Find("Count"));
    });
    return count;
}

// --- lists

TManagedParamsArray EnumJurBills(TvqeAgent& vAgent, Int64 vJur) {
    TManagedParamsArray rows;
    if (vJur == 0) return rows;
    TSQLGather gather = OpsBillsWithJournals();
    // The filter is on the parent of each bill's journal, so vJur names the parent and not the
    // journal of the bills wanted.
    gather.FilterCustom(prmSQL::FormatSQL("\"JurParent\" = %d", {vJur}));
    gather.RegisterOrder("BilID", true);
    OpsSession(vAgent).TRExecute(
        [&](TkvcSQLTransaction& Transaction) { rows = prmDB::LookupRows(Transaction, gather); });
    return rows;
}

// Lists the bills that refer to vID and whose journal has the parent vJur. Only vID is tested for
// 0; a vJur of 0 still goes into the filter as a value and does not lift it.
std::unique_ptr<TStringList> EnumBilRefs(TvqeAgent& vAgent, Int64 vID, Int64 vJur) {
    auto list = std::make_unique<TStringList>();
    if (vID == 0) return list;
    TSQLGather gather = OpsBillsWithJournals();
    gather.FilterCustom(prmSQL::FormatSQL("\"BilRefID\" = %d", {vID}));
    gather.FilterCustom(prmSQL::FormatSQL("\"JurParent\" = %d", {vJur}));
    gather.RegisterOrder("BilID", true);
    OpsSession(vAgent).TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(gather.MakeSelectSQL().View());
        for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next()) {
            const Int64 id = kvFields::ReadAsInt64(Command.Fields()->Find("BilID"));
            // The text is the name of the kind, and the object slot carries the bill's ID as a
            // plain number. There is no object behind the pointer, so readers must cast it back to
            // an integer and must never dereference or free it.
            list->AddObject(kvFields::ReadAsString(Command.Fields()->Find("MunName")),
                            reinterpret_cast<TObject*>(static_cast<intptr_t>(id)));
        }
    });
    return list;
}

// The list has three outcomes: empty when neither group nor direction is given, the elements that
// match, or the single entry -1 when nothing matches. The -1 keeps "nothing qualifies" apart from
// "no filter asked for".
std::unique_ptr<TprmIntegerList> EnumBtmElements(TvqeAgent& vAgent, Integer vGroup, Integer vDirection) {
    auto list = std::make_unique<TprmIntegerList>();
    if (vGroup == 0 && vDirection == 0) return list;
    TSQLGather gather("viewMatElements");
    gather.RegisterField("array_agg(\"ElmID\")");
    vqeSessions::InnerJoinElmGroup(gather, vGroup, "ElmID", "gg");
    // A direction selects elements of direction 0 and those of the opposite sign: -1 takes 0 and
    // 1, while 1 takes 0 and -1. Another value adds no condition on the direction.
    if (vDirection == -1)
        gather.FilterAny("ElmDirection", "{0, 1}");
    else if (vDirection == 1)
        gather.FilterAny("ElmDirection", "{0, -1}");
    bool found = false;
    OpsSession(vAgent).TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(gather.MakeSelectSQL().View());
        // The aggregate of no rows is null: nothing qualified.
        if (Command.Execute(true) && !Command.Done()) {
            // The aggregate returns one row with all IDs in one array, so its text is handed to
            // the list whole and not ID by ID.
            const std::string ids = kvFields::ReadAsString(Command.Fields()->Items(0));
            found = !ids.empty();
            if (found) (void)list->Add(ids);
        }
    });
    if (!found) (void)list->Add(-1);
    return list;
}

// The grouping makes each printer row appear once, however many lines of the bill lead to it:
// three lines on one printer give one entry. Lines whose element has no row in "viewMpntElements"
// drop out through the inner join.
TKeyArray EnumBillPrinters(TvqeAgent& vAgent, Int64 vID) {
    TKeyArray printers;
    const char* sql = "select \"MpntID\", \"MpntPrinter\", \"MpntIsBarcode\"\r\nfrom \"BilItems\"\r\ninner join "
                      "\"viewMpntElements\" on \"Element\" = \"BtmElement\"\r\nwhere \"BtmMaster\" = ?ID\r\n"
                      "group by \"MpntID\", \"MpntPrinter\", \"MpntIsBarcode\"";
    prmSQL::RecentSQL(sql);
    OpsSession(vAgent).TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sql);
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next()) {
            TKeyRec& entry = printers.emplace_back();
            // The columns are read by position, so this order must follow the select: Data takes
            // the ID, Name the printer, and Tag is 1 for a barcode printer and 0 otherwise.
            entry.Data = kvFields::ReadAsInteger(Command.Fields()->Items(0));
            entry.Name = kvFields::ReadAsString(Command.Fields()->Items(1));
            entry.Tag = kvFields::ReadAsBoolean(Command.Fields()->Items(2)) ? 1 : 0;
        }
    });
    return printers;
}

// Collects the payment kinds the user may use for bills of kind vMun. The entries are the
// session's own kind objects, passed on as pointers. A vMun for which the agent finds no bill kind
// gives an empty list, not a null pointer.
std::unique_ptr<TMunList> EnumPayMuniments(TstcAgent& vAgent, Integer vMun) {
    auto list = std::make_unique<TMunList>(false);
    const TstcBaseBillMuniment* bill = vAgent.FindBilMuniment(vMun);
    if (bill == nullptr) return list;
    TvqeSession& session = OpsSession(vAgent);
    const TMuniments& kinds = session.Muniments();
    for (Int64 i = 0; i < kinds.Count(); ++i) {
        TCustomMunimentItem* kind = kinds.Items(i);
        if (!session.IsAllow(kind)) continue;
        const TMunOptions* options = kind->Options();
        // A kind marked as a repeal is left out even when it is also marked as a payment.
        if (options->GetAsBoolean("MnoIsRepeal") || !options->GetAsBoolean("MnoIsPayment")) continue;
        if (!bill->AllowPayment(kind->ID())) continue;
        // A cost payment has to pass two tests of the bill's kind: AllowPayment for the kind
        // itself and AcceptCostPayments for cost payments in general.
        if (options->GetAsBoolean("MnoIsCostPayment") && !bill->AcceptCostPayments()) continue;
        (void)list->Add(kind);
    }
    return list;
}

std::string SendMuniments(TstcAgent& vAgent) {
    // Starting with 0 keeps the comma-separated list from being empty and lets each ID be added
    // with a leading comma. Kinds 12 and 15 give "0,12,15", and no kind at all gives "0".
    std::string ids = "0";
    TvqeSession& session = OpsSession(vAgent);
    const TMuniments& kinds = session.Muniments();
    for (Int64 i = 0; i < kinds.Count(); ++i) {
        // The session's list holds kinds of other classes too; for those the cast gives null,
        // which has to be tested before the calls on the bill kind.
        auto* bill = dynamic_cast<TstcBaseBillMuniment*>(kinds.Items(i));
        if (bill == nullptr || bill->Internal() || bill->SendReport().empty()) continue;
        if (!bill->Options()->GetAsBoolean("MnoIsBill") || !session.IsAllow(bill)) continue;
        ids += "," + std::to_string(bill->ID());
    }
    return ids;
}

// --- logs

void LogBilPrinted(TvqeAgent& vAgent, Int64 vID) {
    OpsSession(vAgent).LogReportPrinted("Bills", vID);
}

void LogInternalPay(TvqeAgent& vAgent, Integer vMun, Int64 vID, Currency vValue, Currency vPay, Integer vPayMun) {
    if (vID == 0) return;
    TSQLGather gather("BilInternalPayLog");
    // The insert is generated from these names and its parameters are filled under the same names
    // below, so a column added here needs a matching write.
    gather.RegisterField(std::vector<TSQLName>{"BiplMuniment", "BiplBill", "BiplValue", "BiplPay", "BiplPayMuniment"});
    OpsSession(vAgent).TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(gather.MakeInsertSQL().View());
        kvFields::WriteAsInteger(Command.Param("BiplMuniment"), vMun);
        kvFields::WriteAsInt64(Command.Param("BiplBill"), vID);
        kvFields::WriteAsCurrency(Command.Param("BiplValue"), vValue);
        kvFields::WriteAsCurrency(Command.Param("BiplPay"), vPay);
        kvFields::WriteAsForeign(Command.Param("BiplPayMuniment"), vPayMun);
        (void)Command.Execute(false);
    });
}

// --- electronic signature

std::string BilEsignText(Int64 vID, Integer vAccount, TDateTime vDate, Currency vNet) {
    // This text is what gets hashed, so a change to the order, the separators or a format gives
    // other hashes for bills already signed. Bill 15 of account 120 with a net of 99.5 gives
    // "15.120.", the date as year-month-day, and ".99.5". The time of day is left out, and the
    // invariant settings keep the user's locale from changing the decimal sign.
    const TFormatSettings& invariant = rtl::InvariantFormatSettings();
    return rtl::Format("%d.%d.%s.%g", {vID, vAccount, rtl::FormatDateTime("yyyy-mm-dd", vDate, invariant), vNet},
                       invariant);
}

std::string LookupBilEsignHash(TvqeAgent& vAgent, Int64 vID) {
    if (vID == 0) return {};
    // Stays empty when the bill is not found, and the result is then an empty string and not the
    // hash of an empty text.
    std::string text;
    OpsSession(vAgent).TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select \"BilID\", \"BilAccount\", \"BilDate\", \"BilDebit\", \"BilCredit\" from \"Bills\" "
                           "where \"BilID\" = ?ID");
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        if (Command.Execute(true) && !Command.Done()) {
            TkvcFields* fields = Command.Fields();
            // The net is debit minus credit with its sign kept: a bill with debit 0 and credit 250
            // is signed over -250.
            text =
                BilEsignText(kvFields::ReadAsInt64(fields->Items(0)), kvFields::ReadAsInteger(fields->Items(1)),
                             kvFields::ReadAsDateTime(fields->Items(2)),
                             kvFields::ReadAsCurrency(fields->Items(3)) - kvFields::ReadAsCurrency(fields->Items(4)));
        }
    });
    // MD5 for compatibility with the signatures already made over it.
    return text.empty() ? std::string() : prmmd5::MD5Str(std::string_view(text));
}

} // namespace stcClasses

// --- the agent's members: the routines above on this agent

void TstcAgent::RunBill(Int64 vID) {
    // The qualification is needed in this and the following members: inside the class the plain
    // name finds the member, which takes no agent, and the call would not compile.
    stcClasses::RunBill(*this, vID);
}
void TstcAgent::HoldBill(Int64 vID, bool vValue) {
    stcClasses::HoldBill(*this, vID, vValue);
}
void TstcAgent::LockBill(Int64 vID, bool vValue) {
    stcClasses::LockBill(*this, vID, vValue);
}
void TstcAgent::DeleteBill(Int64 vID) {
    stcClasses::DeleteBill(*this, vID);
}
void TstcAgent::DeleteBilItems(Int64 vID) {
    stcClasses::DeleteBilItems(*this, vID);
}
Int64 TstcAgent::BilExists(Integer vMun, Int64 vRefID) {
    return stcClasses::BilExists(*this, vMun, vRefID);
}
Integer TstcAgent::LookupBilMuniment(Int64 vID) {
    return stcClasses::LookupBilMuniment(*this, vID);
}
Integer TstcAgent::LookupBilAccount(Int64 vID) {
    return stcClasses::LookupBilAccount(*this, vID);
}
TBillsRec TstcAgent::LookupBillInfo(Int64 vID) {
    return stcClasses::LookupBillInfo(*this, vID);
}
TDateTime TstcAgent::LookupAccLastBilDate(Integer vAccount) {
    return stcClasses::LookupAccLastBilDate(*this, vAccount);
}
Integer TstcAgent::MaxAccUnpaidDays(Integer vMun, Integer vAcc) {
    return stcClasses::MaxAccUnpaidDays(*this, vMun, vAcc);
}
Integer TstcAgent::LockupAccBills(Int64 vID, Integer vAcc, Integer vMun, TDateTime vDate) {
    return stcClasses::LockupAccBills(*this, vID, vAcc, vMun, vDate);
}
// This routine and SendMuniments take a TstcAgent where the others take its base; this one needs
// it for FindBilMuniment.
std::unique_ptr<TMunList> TstcAgent::EnumPayMuniments(Integer vMun) {
    return stcClasses::EnumPayMuniments(*this, vMun);
}
TManagedParamsArray TstcAgent::EnumJurBills(Int64 vJur) {
    return stcClasses::EnumJurBills(*this, vJur);
}
std::unique_ptr<TStringList> TstcAgent::EnumBilRefs(Int64 vID, Int64 vJur) {
    return stcClasses::EnumBilRefs(*this, vID, vJur);
}
std::unique_ptr<TprmIntegerList> TstcAgent::EnumBtmElements(Integer vGroup, Integer vDirection) {
    return stcClasses::EnumBtmElements(*this, vGroup, vDirection);
}
TKeyArray TstcAgent::EnumBillPrinters(Int64 vID) {
    return stcClasses::EnumBillPrinters(*this, vID);
}
void TstcAgent::LogBilPrinted(Int64 vID) {
    stcClasses::LogBilPrinted(*this, vID);
}
void TstcAgent::LogInternalPay(Integer vMun, Int64 vID, Currency vValue, Currency vPay, Integer vPayMun) {
    stcClasses::LogInternalPay(*this, vMun, vID, vValue, vPay, vPayMun);
}
std::string TstcAgent::SendMuniments() {
    return stcClasses::SendMuniments(*this);
}
std::string TstcAgent::LookupBilEsignHash(Int64 vID) {
    return stcClasses::LookupBilEsignHash(*this, vID);
}

namespace stc {

// Builds the select of bills whose journal is still open, narrowed by ID, kind and account. The
// values that lift a filter differ: -1 for vID, but 0 for vMun and vAcc. A vID of 0 is therefore a
// real condition on "BilID" and does not mean all bills.
TSQLGather GatherBillsPaySQL(Int64 vID, Integer vMun, Integer vAcc) {
    TSQLGather gather("Bills");
    gather.RegisterField(std::vector<TSQLName>{"BilID", "BilJournal", "BilCur", "BilEqu", "BilMuniment"});
    // The journal's number and the kind's direction option, which the views
    // viewJurInfo and viewMuniments do not carry, from their tables; read
    // by subselects, so the statement gains no names a caller's filter
    // could find twice.
    gather.RegisterField("(select jmn.\"JurMunNumber\" from \"Journals\" jmn where jmn.\"JurID\" = \"BilJournal\")",
                         false, "JurMunNumber");
    gather.RegisterField(std::vector<TSQLName>{"BilDate", "BilAccount", "BilAccDealer", "BilWarehouse", "BilBranch",
                                               "BilSubAccount", "BilDoc", "BilNote", "BilCurDebit", "BilCurCredit",
                                               "BilDebit", "BilCredit", "CurName", "MunName", "MunGuid"});
    // The "->>" operator yields the option as text, hence the cast to integer. A kind without the
    // option gives null.
    gather.RegisterField("(select (mnd.\"MunData\"->'Options'->>'MnoDirection')::integer from \"Muniments\" mnd "
                         "where mnd.\"MunID\" = \"BilMuniment\")",
                         false, "MnoDirection");
    gather.RegisterField("*", false, {}, "\"viewJurInfo\"");
    // Each of these tables names its column "ElmName", and "Accounts" is joined twice, for the
    // account and for the dealer. The join aliases tell the sources apart, and the output names
    // keep the result columns distinct.
    gather.RegisterField("ElmName", false, "AccName", "acc");
    gather.RegisterField("ElmName", false, "DlrName", "dlr");
    gather.RegisterField("ElmName", false, "BrnName", "brn");
    gather.RegisterField("ElmName", false, "SbaName", "sba");
    gather.RegisterField("ElmName", false, "WhrName", "whr");
    // Left joins keep a bill whose currency, dealer, branch or warehouse is not set; its name
    // columns are then null.
    gather.RegisterJoin("viewJurInfo", "JurID", "BilJournal", jtLeft);
    gather.RegisterJoin("Currencies", "CurID", "BilCur", jtLeft);
    gather.RegisterJoin("viewMuniments", "MunID", "BilMuniment", jtLeft);
    gather.RegisterJoin("Accounts", "ElmID", "BilAccount", jtLeft, false, "acc");
    gather.RegisterJoin("Accounts", "ElmID", "BilAccDealer", jtLeft, false, "dlr");
    gather.RegisterJoin("Branches", "ElmID", "BilBranch", jtLeft, false, "brn");
    gather.RegisterJoin("SubAccounts", "ElmID", "BilSubAccount", jtLeft, false, "sba");
    gather.RegisterJoin("Warehouses", "ElmID", "BilWarehouse", jtLeft, false, "whr");
    if (vID != -1) gather.FilterCustom(prmSQL::FormatSQL("\"BilID\" = %d", {vID}));
    if (vMun != 0) gather.FilterCustom(prmSQL::FormatSQL("\"BilMuniment\" = %d", {vMun}));
    if (vAcc != 0) gather.FilterCustom(prmSQL::FormatSQL("\"BilAccount\" = %d", {vAcc}));
    // A difference below 1 counts as settled: debit 100 against credit 99.5 is left out, while 100
    // against 99 is kept. abs covers a balance on either side. A bill without a journal row has
    // nulls here, so this condition removes it in spite of the left join.
    gather.FilterCustom(
        prmSQL::FormatSQL("abs(%s - %s)>=1", {TSQLText("\"JurElmDebit\""), TSQLText("\"JurElmCredit\"")}));
    return gather;
}

} // namespace stc
