/*
 * Registers the session's orders agent while it is open and answers questions about stored orders
 * through it. Look-ups of a single number share LookupValue, which turns a missing session, an id
 * of 0 and an absent row into the same 0. The two changes made by database functions share
 * RunOrderFunction, which wraps the call in a transaction level of its own, while UpdateOrdBill
 * writes inside whatever the caller has open. SendMuniments decides which order kinds may be sent,
 * and GatherUploadSQL builds its query from that list.
 */
#include "modules/orders/records/ordClassesAgent.h"

#include "framework/engines/prmEnginesEvents.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesRoot.h"
#include "framework/objects/prmmd5.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include <algorithm>

namespace {

// Returns the slot by reference, so DoOpen, DoClose and the destructor assign through the call.
// The static starts as nullptr on first use, whatever the start-up order of other units.
TordAgent*& OpenOrdAgent() {
    static TordAgent* agent = nullptr;
    return agent;
}

} // namespace

namespace ordClasses {

TordAgent* ordAgent() {
    return OpenOrdAgent();
}

} // namespace ordClasses

// Covers an agent destroyed while still registered, which would leave ordAgent() with a dangling
// pointer. The comparison keeps it from clearing the registration of another agent opened since.
TordAgent::~TordAgent() {
    if (OpenOrdAgent() == this) OpenOrdAgent() = nullptr;
}

void TordAgent::DoOpen(TvqeSession* vSession) {
    TvqeAgent::DoOpen(vSession);
    // Set after the base has opened, so if the base throws, the slot keeps its former value.
    OpenOrdAgent() = this;
}

void TordAgent::DoClose(TvqeSession* vSession) {
    TvqeAgent::DoClose(vSession);
    // The base closes first, so code it runs while closing can still reach this agent through
    // ordAgent().
    if (OpenOrdAgent() == this) OpenOrdAgent() = nullptr;
}

// vSQL has to contain ?ID, since the parameter is bound unconditionally. A caller cannot tell a
// stored 0 from a missing row, so this suits columns where 0 means none.
Int64 TordAgent::LookupValue(const std::string& vSQL, Int64 vID) const {
    if (vID == 0 || Session() == nullptr) return 0;
    Int64 result = 0;
    Session()->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(vSQL);
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        if (Command.Execute(true) && !Command.Done()) result = kvFields::ReadAsInt64(Command.Fields()->Items(0));
    });
    return result;
}

TCustomOrderMuniment* TordAgent::FindOrdMuniment(Integer vID) const {
    if (Session() == nullptr) return nullptr;
    // dynamic_cast gives nullptr for a null pointer as well as for a kind of another class, so
    // callers need a single test.
    return dynamic_cast<TCustomOrderMuniment*>(Session()->Muniments().GetMunItem(vID));
}

// Callers recognise a missing order by an ID of 0 in the record, as LookupOrdEsignHash does.
TOrdersRec TordAgent::LookupOrderInfo(Int64 vID) const {
    TkvcSQLTransaction* transaction = Transaction();
    if (vID == 0 || transaction == nullptr) return TOrdersRec();
    return TOrdersRec::Create(*transaction, vID);
}

// A result of 0 doubles as the sign that the order does not exist; RunOrder relies on this.
Integer TordAgent::LookupOrderMuniment(Int64 vID) const {
    return static_cast<Integer>(LookupValue("select \"OrdMuniment\" from \"Orders\" where \"OrdID\" = ?ID", vID));
}

Integer TordAgent::LookupOrderAccount(Int64 vID) const {
    return static_cast<Integer>(LookupValue("select \"OrdAccount\" from \"Orders\" where \"OrdID\" = ?ID", vID));
}

Int64 TordAgent::LookupOrderRefID(Int64 vRefID, Integer vMun) const {
    // LookupValue binds one parameter only, so the kind goes into the text; being an Integer it
    // can add nothing but digits and a sign. The sort makes the first row the lowest id: of orders
    // 7 and 12 made from the same source, 7 is answered.
    return LookupValue("select \"OrdID\" from \"Orders\" where \"OrdMuniment\" = " + std::to_string(vMun) +
                           " and \"OrdRefID\" = ?ID order by \"OrdID\"",
                       vRefID);
}

Integer TordAgent::LookupProdMuniment(Integer vElm) const {
    return static_cast<Integer>(
        LookupValue("select \"OmmMuniment\" from \"OrdMatModels\" where \"OmmElement\" = ?ID", vElm));
}

Integer TordAgent::LookupElmProdModel(Integer vElm) const {
    return static_cast<Integer>(LookupValue("select \"OmmModel\" from \"OrdMatModels\" where \"OmmElement\" = ?ID", vElm));
}

// An entry of 0 means the material has no model. The array can be empty or shorter than a newer
// material's id, so check the size before indexing. With a largest id of 40 it has 50 entries, 0
// to 49; a model row for material 55 then grows it to 65.
std::vector<Integer> TordAgent::MatModels() const {
    std::vector<Integer> models;
    if (Session() == nullptr) return models;
    Session()->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select coalesce(max(\"ElmID\"), 0) from \"viewMatElements\"");
        // coalesce turns the maximum of an empty view into 0, which leaves the array empty on the
        // next line.
        const Integer last = Command.Execute(true) && !Command.Done() ? kvFields::ReadAsInteger(Command.Fields()->Items(0)) : 0;
        if (last <= 0) return;
        models.assign(static_cast<size_t>(last) + 10, 0);
        Command.SetSQLText("select \"OmmElement\", \"OmmModel\" from \"OrdMatModels\"");
        for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next()) {
            const Integer element = kvFields::ReadAsInteger(Command.Fields()->Items(0));
            // A negative id would become a huge index once cast to size_t.
            if (element < 0) continue;
            // A material made after the count was read still finds its model.
            if (static_cast<size_t>(element) >= models.size()) models.resize(static_cast<size_t>(element) + 10, 0);
            models[static_cast<size_t>(element)] = kvFields::ReadAsInteger(Command.Fields()->Items(1));
        }
    });
    return models;
}

std::string TordAgent::LookupOrdEsignHash(Int64 vID) const {
    const TOrdersRec order = LookupOrderInfo(vID);
    if (order.ID == 0) return {};
    // The balance is formatted with invariant settings so that the decimal separator, and with it
    // the hash, does not change with the user's locale. A debit of 100 and a credit of 40 end the
    // text in ".60". Changing a part, its order or its format changes the hash of every order.
    const std::string text = rtl::Format(
        "%d.%d.%s.%s", {order.ID, order.Account, rtl::FormatDateTime("yyyy-mm-dd", order.Date),
                        rtl::Format("%g", {order.Debit - order.Credit}, rtl::InvariantFormatSettings())});
    return prmmd5::MD5Str(std::string_view(text));
}

std::vector<TordOrderRef> TordAgent::EnumOrdRefs(Int64 vID) const {
    std::vector<TordOrderRef> refs;
    if (vID == 0 || Session() == nullptr) return refs;
    Session()->TRExecute([&](TkvcSQLCommand& Command) {
        // Grouping folds several lines of one order into a single row, so an order that took three
        // lines from vID is listed once. The left join keeps an order whose kind has no row in
        // "Muniments".
        Command.SetSQLText("with \"OtmCTE\" as (select \"OtmMaster\", \"OtmMuniment\" from \"OrdItems\" where "
                           "\"OtmRefID\" = ?ID group by \"OtmMaster\", \"OtmMuniment\")\n"
                           "select \"OtmMaster\", \"MunName\" from \"OtmCTE\"\n"
                           "left join \"Muniments\" on \"MunID\" = \"OtmMuniment\"\n"
                           "order by \"OtmMaster\"");
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next())
            refs.push_back({kvFields::ReadAsInt64(Command.Fields()->Items(0)),
                            kvFields::ReadAsString(Command.Fields()->Items(1))});
    });
    return refs;
}

void TordAgent::RunOrder(Int64 vID) const {
    if (vID == 0 || Session() == nullptr) return;
    // The form is opened by kind, so the kind is read first; 0 here means there is no such order.
    const Integer kind = LookupOrderMuniment(vID);
    if (kind == 0) {
        (void)prmEngines::MsgStop("msgNotFound");
        return;
    }
    // Names and values are parallel lists: each value belongs to the name at the same position.
    Session()->RunMuniment(kind, std::vector<std::string>{"ID"}, std::vector<TValue>{TValue::From(vID)});
}

// Raises two events, one for the panel and one for the images. The material travels as "UID" here
// but as "ID" in the overload with a quantity, so a handler has to look for the name that fits.
void TordAgent::ShowInfo(Integer vID) {
    prmEngines::Eventer()->Process("evntShowInfo", {"Name", "UID"},
                                   {TValue::From(std::string("Orders")), TValue::From(vID)});
    prmEngines::Eventer()->Process("evntShowImages", {"Guid", "RefID"},
                                   {TValue::From(std::string("Elements")), TValue::From(vID)});
}

void TordAgent::ShowInfo(Integer vID, Currency vQnt) {
    prmEngines::Eventer()->Process("evntShowInfo", {"Name", "ID", "Qnt"},
                                   {TValue::From(std::string("Orders")), TValue::From(vID), TValue::From(vQnt)});
    prmEngines::Eventer()->Process("evntShowImages", {"Guid", "RefID"},
                                   {TValue::From(std::string("Elements")), TValue::From(vID)});
}

void TordAgent::LogOrdPrinted(Int64 vID) const {
    if (Session() != nullptr) Session()->LogReportPrinted("Orders", vID);
}

// vFunction becomes part of the statement as a quoted identifier, because a name cannot be bound
// as a parameter. Pass only constants from the code, as the two callers do.
Int64 TordAgent::RunOrderFunction(const char* vFunction, Int64 vID) {
    TkvcSQLTransaction* transaction = Transaction();
    if (vID == 0 || transaction == nullptr) return 0;
    // Remembers the depth before Start, so the handler can tell whether the level opened here
    // still exists. From depth 0, a failing function leaves 1, which is more than 0 and is rolled
    // back; a failed outermost commit leaves 0 and is not.
    const Integer levels = transaction->StartCount();
    transaction->Start();
    try {
        std::unique_ptr<TkvcSQLCommand> command =
            transaction->CreateCommand("select \"" + std::string(vFunction) + "\"(cast(?ID as bigint))");
        kvFields::WriteAsInt64(command->Param("ID"), vID);
        const Int64 result =
            command->Execute(true) && !command->Done() ? kvFields::ReadAsInt64(command->Fields()->Items(0)) : 0;
        // Releases the command and its result before the level ends. When something throws,
        // unwinding destroys it before the handler runs, so a rollback finds it gone too.
        command.reset();
        transaction->Commit();
        return result;
    } catch (...) {
        // A failed outermost commit has ended the transaction already.
        if (transaction->StartCount() > levels) transaction->Rollback();
        throw;
    }
}

Int64 TordAgent::ActivateOrder(Int64 vID) {
    return RunOrderFunction("procActivateOrder", vID);
}

// The lock is checked before a transaction level is opened, so the refusal has nothing to roll
// back. The flag is cast to integer because LookupValue reads a number, and an order without a
// journal counts as not locked.
Int64 TordAgent::DeleteOrderBills(Int64 vID) {
    if (vID == 0) return 0;
    // The database refuses it too; here the user reads why in their language.
    if (LookupValue("select coalesce(\"JurIsLocked\", false)::integer from \"Orders\" left join \"Journals\" on "
                    "\"JurID\" = \"OrdJournal\" where \"OrdID\" = ?ID",
                    vID) != 0)
        throw EprmException(prmLangs::_("orders->msgOrdBillsLocked"));
    return RunOrderFunction("procDeleteOrderBills", vID);
}

void TordAgent::UpdateOrdBill(Int64 vID, Int64 vBill) const {
    TkvcSQLTransaction* transaction = Transaction();
    if (vID == 0 || transaction == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD(transaction);
    command->SetSQLText("update \"Orders\" set \"OrdBill\" = ?Bill where \"OrdID\" = ?ID");
    // A bill of 0 means none, so the parameter is cleared instead of storing the number 0.
    if (vBill == 0)
        command->Param("Bill")->Clear();
    else
        kvFields::WriteAsInt64(command->Param("Bill"), vBill);
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    command->Execute(false);
}

std::string TordAgent::SendMuniments() const {
    // The leading 0 keeps the list from being empty when no kind qualifies. With kinds 3 and 8
    // allowed the result is "0,3,8".
    std::string result = "0";
    if (Session() == nullptr) return result;
    const TMuniments& kinds = Session()->Muniments();
    for (Integer i = 0; i < kinds.Count(); ++i) {
        const TCustomOrderMuniment* kind = FindOrdMuniment(kinds.Items(i)->ID());
        // The null test has to come first, since the tests after it use the pointer.
        if (kind == nullptr || kind->Internal() || kind->SendReport().empty() || !Session()->IsAllow(kind)) continue;
        result += "," + std::to_string(kind->ID());
    }
    return result;
}

TSQLGather TordAgent::GatherUploadSQL() const {
    TSQLGather gather("UpsOrders");
    // Gathers the phones of an account into one row, so that joining it cannot multiply the
    // orders. Empty values are left out, and sorting by number and value keeps the text stable.
    gather.RegisterWithStatement(
        "\"DscCTE\" as (select \"DscdID\", array_to_string(array_agg(\"DscdValue\" order by \"DscdNumber\", "
        "\"DscdValue\"), ',') \"DscdText\" from \"viewDscData\" where \"DscdGuid\" = 'Elements' and "
        "\"DscdDscSubTypeName\" = 'Phone' and coalesce(\"DscdValue\", '') <> '' group by \"DscdID\")");
    // The inner join to "DscCTE" is what drops orders whose account has no phone. The other joins
    // are left joins, so a missing voucher, name or journal does not lose the order here. json_agg
    // over no rows gives null, and "on true" keeps that order.
    gather.RegisterWithStatement(
        "\"UpsOrders\" as (select o.\"OrdID\", o.\"OrdJournal\", o.\"OrdCur\", o.\"OrdEqu\", o.\"OrdMuniment\", "
        "o.\"OrdDate\", o.\"OrdAccount\", o.\"OrdAccDealer\", o.\"OrdWarehouse\", o.\"OrdBranch\", "
        "o.\"OrdSubAccount\", o.\"OrdRefID\", o.\"OrdDoc\", o.\"OrdNote\", o.\"OrdCurDebit\", o.\"OrdCurCredit\", "
        "o.\"OrdDebit\", o.\"OrdCredit\", v.\"VouID\", c.\"CurName\", d.\"DscdText\", m.\"MunName\", "
        "j.\"JurMunNumber\", j.\"JurIsLocked\", cc.\"Uploads\", acc.\"ElmName\" \"AccName\", "
        "brn.\"ElmName\" \"BrnName\", dlr.\"ElmName\" \"DlrName\", sba.\"ElmName\" \"SbaName\", "
        "whr.\"ElmName\" \"WhrName\"\r\n"
        "from \"Orders\" o\r\n"
        "inner join \"DscCTE\" d on d.\"DscdID\" = o.\"OrdAccount\"\r\n"
        "left join \"Journals\" j on j.\"JurID\" = o.\"OrdJournal\"\r\n"
        "left join \"Vouchers\" v on v.\"VouMuniment\" = o.\"OrdMuniment\" and v.\"VouRefID\" = o.\"OrdID\"\r\n"
        "left join \"Muniments\" m on m.\"MunID\" = o.\"OrdMuniment\"\r\n"
        "left join \"Currencies\" c on c.\"CurID\" = o.\"OrdCur\"\r\n"
        "left join \"Elements\" acc on acc.\"ElmID\" = o.\"OrdAccount\"\r\n"
        "left join \"Elements\" brn on brn.\"ElmID\" = o.\"OrdBranch\"\r\n"
        "left join \"Elements\" dlr on dlr.\"ElmID\" = o.\"OrdAccDealer\"\r\n"
        "left join \"Elements\" sba on sba.\"ElmID\" = o.\"OrdSubAccount\"\r\n"
        "left join \"Elements\" whr on whr.\"ElmID\" = o.\"OrdWarehouse\"\r\n"
        "left join lateral(select json_agg(u.* order by u.\"UpsCreateDate\")::text \"Uploads\" from "
        "\"viewUploadsMN\" u where u.\"UpsGuid\" = 'Orders' and u.\"UpsID\" = o.\"OrdID\" and u.\"UpsNumber\" = "
        "o.\"OrdMuniment\") cc on true)");
    // These are the names the statement above gives its columns, so the two lists have to change
    // together.
    gather.RegisterField(std::vector<TSQLName>{
        "OrdID",      "OrdJournal",   "OrdCur",       "OrdEqu",       "OrdMuniment",   "OrdDate",
        "OrdAccount", "OrdAccDealer", "OrdWarehouse", "OrdBranch",    "OrdSubAccount", "OrdRefID",
        "OrdDoc",     "OrdNote",      "OrdCurDebit",  "OrdCurCredit", "OrdDebit",      "OrdCredit",
        "VouID",      "CurName",      "DscdText",     "MunName",      "JurMunNumber",  "JurIsLocked",
        "Uploads",    "AccName",      "BrnName",      "DlrName",      "SbaName",       "WhrName"});
    // The kinds are this agent's own integers, written again one by one.
    std::string kinds;
    const std::string listed = SendMuniments();
    for (size_t start = 0; start <= listed.size();) {
        // find answers npos after the last comma; the minimum turns that into the end of the text.
        // For "0,3,8" the pieces are 0, 3 and 8, the 0 is dropped and kinds becomes "3,8". The
        // start then moves to 6, past the length of 5, and the loop ends.
        const size_t comma = std::min(listed.find(',', start), listed.size());
        if (const Int64 id = rtl::StrToInt64Def(listed.substr(start, comma - start), 0); id > 0)
            kinds += (kinds.empty() ? "" : ",") + std::to_string(id);
        start = comma + 1;
    }
    // With no kind left the text is an empty array, '{}', which is still valid SQL and matches no
    // order.
    gather.AddWhere(TSQLText::Trusted("\"OrdMuniment\" = any('{" + kinds + "}'::int[])"));
    // Also drops orders without a journal, whose flag is null after the left join.
    gather.AddWhere("\"JurIsLocked\" = true");
    gather.RegisterOrder("OrdID", true);
    return gather;
}
