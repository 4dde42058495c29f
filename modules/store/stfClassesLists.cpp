/*
 * Fills the store's lists from SQL rows and works out a few values from the loaded items. A load
 * empties the list, creates a command on the caller's transaction, binds the key if there is one,
 * and then builds one item per row and hands it to the list. The public loads of the logs and
 * shippers only pick the key column or zone; a private Load does the query. Because clearing comes
 * first, a repeated load replaces the earlier items, and a load with no key leaves the list empty.
 */
#include "modules/store/stfClassesLists.h"

#include "modules/stock/agent/stcClassesMoney.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlFormat.h"

#include <memory>

namespace {

// Looks a column up by name, so the select lists read through it can be reordered freely, but a
// renamed column must change in both places.
TkvCustomField* FieldOf(TkvcSQLCommand& vCommand, const char* vName) {
    return vCommand.Fields()->FieldByName(vName);
}

} // namespace

// --- order lines --------------------------------------------------------------------------------

Currency TWortmItem::PreTotal() const {
    // The price's exact decimal times the quantity, rounded once: never a product of two doubles.
    return stcClasses::MoneyProduct(Qnt, Price);
}

Currency TWortmItem::PreTax() const {
    // Discount is an amount for the whole line, turned into Currency before subtracting: Qnt 3 at
    // Price 10.50 with Discount 1.50 gives 31.50 - 1.50 = 30.00. DiscountRate and the tax fields
    // play no part.
    return PreTotal() - Currency(Discount);
}

void TWortms::Load(TkvcSQLTransaction& vTransaction, Int64 vID) {
    Clear();
    // Order 0 is no order: never every order's lines.
    if (vID == 0) return;
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
        "select \"WortmBarcode\", \"WortmElement\", \"WortmUnity\", \"WortmCategory\", \"WortmVariety\", "
        "\"WortmBatch\", \"WortmUntSize\", \"WortmQnt\", \"WortmPrice\", \"WortmNote\", \"WortmSerial\", "
        "\"WortmDiscountRate\", \"WortmDiscount\", \"WortmTaxRate\", \"WortmTax\", \"WortmIncrementRate\", "
        "\"WortmIncrement\" from \"WordItems\" where \"WortmMaster\" = ?ID order by \"WortmNumber\"");
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    // Both conditions are tested before a row is read, on the first pass too, so the body never
    // touches the fields once Execute or Next returns false or Done is true.
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        auto item = std::make_unique<TWortmItem>();
        TkvcSQLCommand& row = *command;
        item->Barcode = kvFields::ReadAsString(FieldOf(row, "WortmBarcode"));
        item->Element = kvFields::ReadAsInteger(FieldOf(row, "WortmElement"));
        item->Unity = kvFields::ReadAsInteger(FieldOf(row, "WortmUnity"));
        item->Category = kvFields::ReadAsInteger(FieldOf(row, "WortmCategory"));
        item->Variety = kvFields::ReadAsInteger(FieldOf(row, "WortmVariety"));
        item->Batch = kvFields::ReadAsInteger(FieldOf(row, "WortmBatch"));
        item->UntSize = kvFields::ReadAsCurrency(FieldOf(row, "WortmUntSize"));
        item->Qnt = kvFields::ReadAsCurrency(FieldOf(row, "WortmQnt"));
        // Price stays a double while Qnt is Currency; PreTotal multiplies exactly this pair.
        item->Price = kvFields::ReadAsDouble(FieldOf(row, "WortmPrice"));
        item->Note = kvFields::ReadAsString(FieldOf(row, "WortmNote"));
        item->Serial = kvFields::ReadAsString(FieldOf(row, "WortmSerial"));
        item->DiscountRate = kvFields::ReadAsDouble(FieldOf(row, "WortmDiscountRate"));
        item->Discount = kvFields::ReadAsDouble(FieldOf(row, "WortmDiscount"));
        item->TaxRate = kvFields::ReadAsCurrency(FieldOf(row, "WortmTaxRate"));
        item->Tax = kvFields::ReadAsCurrency(FieldOf(row, "WortmTax"));
        item->IncrementRate = kvFields::ReadAsDouble(FieldOf(row, "WortmIncrementRate"));
        item->Increment = kvFields::ReadAsDouble(FieldOf(row, "WortmIncrement"));
        Add(std::move(item));
    }
}

// --- order logs ---------------------------------------------------------------------------------

std::string TWorlgItem::UserName() const {
    // The choice rests on the name, not on the session: an entry whose web user has an empty name
    // shows the client user's name, and with both empty the result is empty.
    return WusrName.empty() ? AusrName : WusrName;
}

std::string TWorlgItem::Info() const {
    // User Ann with Guid ORVIK gives "[Ann] ORVIK"; without a user name the brackets stay, as in
    // "[] ORVIK".
    return rtl::Format("[%s] %s", {UserName(), Guid});
}

void TWorlgs::LoadOrder(TkvcSQLTransaction& vTransaction, Int64 vOrder) {
    Load(vTransaction, "WorlgOrder", vOrder);
}

void TWorlgs::LoadID(TkvcSQLTransaction& vTransaction, Int64 vID) {
    Load(vTransaction, "WorlgID", vID);
}

void TWorlgs::Load(TkvcSQLTransaction& vTransaction, const char* vKeyField, Int64 vKey) {
    Clear();
    if (vKey == 0) return;
    // A column name cannot be bound as a parameter, so vKeyField is spliced into the text; it must
    // remain a fixed literal, as both callers pass. The left joins keep entries that lack a web
    // session, an application session or a user; inner joins would drop them.
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
        std::string("select \"WorlgID\", \"WorlgClass\", \"WorlgData\", \"WorlgGUID\", \"WorlgRefID\", "
                    "\"WorlgNote\", \"WorlgWebSession\", \"WorlgAppSession\", \"WorlgCreateDate\", \"SesUser\", "
                    "\"WsesUser\", \"WusrName\", \"WusrEmail\", \"Users\".\"ElmName\" from \"WordLogs\"\n"
                    "left join \"WebSessions\" on \"WsesID\" = \"WorlgWebSession\"\n"
                    "left join \"Sessions\" on \"SesID\" = \"WorlgAppSession\"\n"
                    "left join \"WebUsers\" on \"WusrID\" = \"WsesUser\"\n"
                    "left join \"Users\" on \"Users\".\"ElmID\" = \"SesUser\"\n"
                    "where \"") +
        vKeyField + "\" = ?Key order by \"WorlgID\" desc");
    kvFields::WriteAsInt64(command->Param("Key"), vKey);
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        auto item = std::make_unique<TWorlgItem>();
        TkvcSQLCommand& row = *command;
        item->ID = kvFields::ReadAsInt64(FieldOf(row, "WorlgID"));
        item->ClassID = kvFields::ReadAsInteger(FieldOf(row, "WorlgClass"));
        item->Data = kvFields::ReadAsInteger(FieldOf(row, "WorlgData"));
        item->Guid = kvFields::ReadAsString(FieldOf(row, "WorlgGUID"));
        item->RefID = kvFields::ReadAsInt64(FieldOf(row, "WorlgRefID"));
        item->Note = kvFields::ReadAsString(FieldOf(row, "WorlgNote"));
        item->WebSession = kvFields::ReadAsInt64(FieldOf(row, "WorlgWebSession"));
        item->AppSession = kvFields::ReadAsInt64(FieldOf(row, "WorlgAppSession"));
        item->CreateDate = kvFields::ReadAsDateTime(FieldOf(row, "WorlgCreateDate"));
        item->AppUser = kvFields::ReadAsInteger(FieldOf(row, "SesUser"));
        item->WebUser = kvFields::ReadAsInteger(FieldOf(row, "WsesUser"));
        item->WusrName = kvFields::ReadAsString(FieldOf(row, "WusrName"));
        item->WusrEmail = kvFields::ReadAsString(FieldOf(row, "WusrEmail"));
        item->AusrName = kvFields::ReadAsString(FieldOf(row, "ElmName"));
        Add(std::move(item));
    }
}

// --- shippers -----------------------------------------------------------------------------------

void TWsitShippers::Reload(TkvcSQLTransaction& vTransaction) {
    // The empty zone means no filter to Load.
    Load(vTransaction, {});
}

void TWsitShippers::Reload(TkvcSQLTransaction& vTransaction, const std::string& vZone) {
    // An empty zone must stop here, since Load would take it as a request for the shippers of all
    // sites.
    if (vZone.empty()) {
        Clear();
        return;
    }
    Load(vTransaction, vZone);
}

void TWsitShippers::Load(TkvcSQLTransaction& vTransaction, const std::string& vZone) {
    Clear();
    std::string sql = "select \"WshprUUID\", \"WshprSite\", \"WshprName\" from \"WsitShippers\"";
    // The join keeps the single zone's row and the shippers whose UUID is in its array, so an
    // unknown zone yields no rows.
    if (!vZone.empty())
        sql += " inner join \"WsitZones\" on \"WzonUUID\" = ?Zone and \"WshprUUID\" = any(\"WzonShippers\")";
    // The UUID settles the order of shippers with equal names.
    sql += " order by \"WshprName\", \"WshprUUID\"";
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(sql);
    // The parameter exists only when the join was added, so this condition must match the one
    // above.
    if (!vZone.empty()) kvFields::WriteAsString(command->Param("Zone"), vZone);
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        auto item = std::make_unique<TWsitShipperItem>();
        // These fields are read by position: 0, 1 and 2 follow the select list, and reordering it
        // means changing these reads.
        item->UUID = kvFields::ReadAsString(command->Fields()->Items(0));
        item->Site = kvFields::ReadAsInteger(command->Fields()->Items(1));
        item->Name = kvFields::ReadAsString(command->Fields()->Items(2));
        Add(std::move(item));
    }
}

// --- web orders ---------------------------------------------------------------------------------

bool TWebOrdersRecHelper::IsFinished(const TWebOrdersRec& Self) {
    // One condition is enough. An order with ID 7, State 0 and neither flag set is not finished;
    // State -1 alone finishes it, while another negative state does not.
    return Self.ID == 0 || Self.State == -1 || Self.IsDeleted || Self.IsSynced;
}
