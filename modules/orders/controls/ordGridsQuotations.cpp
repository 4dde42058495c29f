/*
 * Shows each stored bonus line as a quantity on its main line, offers re-pricing from the grid's
 * menu and writes an order's sale bill. The bonus passes through three overrides that depend on
 * each other: DoInitColumns creates the column, DoGatherOrdSQL joins the bonus lines under field
 * names of their own, and DoReadColumns fills the column from the joined quantity. They all ask
 * DoUseBonus, so a derived grid that answers false gets neither the column nor the join. The base
 * method runs first in each override, as the additions build on its work. WriteSaleBill stands
 * apart and depends on the grid's transaction and its bound material classes.
 */
#include "modules/orders/controls/ordGridsQuotations.h"

#include "modules/orders/records/ordClassesParams.h"
#include "modules/orders/records/ordClassesWriter.h"

#include "modules/stock/agent/stcClassesPrices.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"

#include "framework/dbcontrols/prmDBGrids.h"
#include "framework/engines/prmEnginesMenus.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/grids/prmColumns.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <string>
#include <vector>

namespace {

// The kind of a bonus line.
constexpr Integer cOgqBonusKind = 100;

// The tags of the re-pricing items that are no price kind.
constexpr Int64 cOgqPriceCost = -1;
// Price kinds put their own id in the same tag, so these two values must differ from each other
// and from the ids in use.
constexpr Int64 cOgqPriceAccount = -2;

// The sub-menu's name and caption ("تطبيق سعر").
constexpr const char* cOgqApplyPrice = "ApplyPrice";
// Spelled as UTF-8 bytes, so the text does not depend on the character set the source is compiled
// with.
constexpr const char* cOgqApplyPriceCaption = "\xD8\xAA\xD8\xB7\xD8\xA8\xD9\x8A\xD9\x82 \xD8\xB3\xD8\xB9\xD8\xB1";

} // namespace

// Any value but 0 locks, a negative one too, and going back to 0 makes the six columns writable
// whatever had locked them. Columns that are still null are skipped, so call this once the columns
// exist.
void TordQuotationsGrid::SetRefID(Int64 Value) {
    FRefID = Value;
    // The casts give the braced list a single element type, without which the loop could not
    // deduce it.
    for (TprmCustomColumn* column : {static_cast<TprmCustomColumn*>(BtmElementCol), static_cast<TprmCustomColumn*>(UnityCol),
                                     static_cast<TprmCustomColumn*>(CategoryCol), static_cast<TprmCustomColumn*>(VarietyCol),
                                     SizeCol, QntCol})
        if (column != nullptr) column->SetReadOnly(Value != 0);
}

Integer TordQuotationsGrid::BonusRowCount() {
    if (!DoUseBonus() || BonusCol == nullptr) return 0;
    Integer count = 0;
    // Rows are read by number, without making each one active. Bonuses of 0, 2, 0 and 5 count as 2
    // rows.
    for (Integer row = 0; row < RowCount(); ++row)
        if (BonusCol->ReadRowValue<Currency>(row) != Currency()) ++count;
    return count;
}

void TordQuotationsGrid::DoInitColumns() {
    TordBaseGrid::DoInitColumns();
    if (!DoUseBonus()) return;
    // The field name given here is not the one the read delivers: DoReadColumns fills the column
    // by hand from "OtmbQnt".
    BonusCol = CreateDBColumn<TprmDBCurrencyColumn>("OrdItems", "BtmBonus", 80);
    // Titled as the base's line columns are: the store names the field.
    BonusCol->SetCaption(prmLangs::_(BonusCol->Title()));
}

void TordQuotationsGrid::DoGatherOrdSQL(TSQLGather& vGather, Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    TordBaseGrid::DoGatherOrdSQL(vGather, vID, vParams);
    if (!DoUseBonus()) return;
    // Each main line's bonus line by its face (the main line's number).
    vGather.RegisterWithStatement(TSQLText::Trusted(
        "\"OtmBonusCTE\" as (select \"OtmMaster\" \"OtmbMaster\", \"OtmFace\" \"OtmbNumber\", \"OtmQnt\" \"OtmbQnt\" "
        "from \"OrdItems\" where \"OtmMaster\" = " + std::to_string(DoGetReadID(vID, vParams)) +
        " and \"OtmKind\" = " + std::to_string(cOgqBonusKind) + ")"));
    for (const char* field : {"OtmbMaster", "OtmbNumber", "OtmbQnt"})
        vGather.RegisterField(TSQLName(field));
    // A left join, so that lines without a bonus stay in the result.
    vGather.RegisterJoin(TSQLText::Trusted(
        "left join \"OtmBonusCTE\" on \"OtmbMaster\" = \"OtmMaster\" and \"OtmbNumber\" = \"OtmNumber\""));
    // Bonus lines are never rows of their own.
    vGather.AddWhere(TSQLText::Trusted("coalesce(\"OtmKind\", 0) <> " + std::to_string(cOgqBonusKind)));
}

void TordQuotationsGrid::DoReadColumns(Int64 vID, const std::shared_ptr<IMiscParams>& vParams, TMatData& vData,
                                       TkvcSQLCommand& vCommand) {
    TordBaseGrid::DoReadColumns(vID, vParams, vData, vCommand);
    if (!DoUseBonus() || BonusCol == nullptr) return;
    // The bonus is shown as a magnitude: a stored -2 appears as 2.
    const Currency bonus = kvFields::ReadAsCurrency(vCommand.Field("OtmbQnt"));
    BonusCol->SetAsCurrency(bonus < Currency() ? -bonus : bonus);
}

void TordQuotationsGrid::BuildGridMenu() {
    TordBaseGrid::BuildGridMenu();
    TMenuHolder* holder = prmEngines::MenuHolder();
    holder->AddMenuItem("-", "");
    if (!UseApplyPrice()) return;
    struct TPriceEntry {
        std::string Caption;
        Int64 Tag;
    };
    // Collected in menu order: cost, account, then the price kinds as the cache lists them.
    // Without a price cache the first two are all there can be.
    std::vector<TPriceEntry> entries;
    if (IsAllow("PriceCost")) entries.push_back({"stocks->msgPriceCost", cOgqPriceCost});
    if (IsAllow("PriceAccount")) entries.push_back({"stocks->msgPriceAccount", cOgqPriceAccount});
    if (TMatPriceItems* cache = MatPrices()) {
        // Each price kind is a privilege of its own name; a supervisor holds all.
        const bool supervisor = IsAllow("Supervisor");
        const TPrices& prices = cache->Prices();
        for (Int64 i = 0; i < prices.Count(); ++i)
            if (const TPriceItem* price = prices.Items(i); supervisor || IsAllow(price->Name))
                entries.push_back({price->Name + "{$t-}", price->ID});
    }
    // Added before its items, which name it as their parent.
    holder->AddSubMenuItem(cOgqApplyPriceCaption, cOgqApplyPrice, "");
    // The items share one handler and differ by tag. Each handler holds a plain pointer to the
    // grid, so the grid must outlive them.
    for (const TPriceEntry& entry : entries)
        holder->AddMenuItem(entry.Caption, [this](TObject* Sender) { ApplyPriceClick(Sender); }, "", cOgqApplyPrice,
                            false, entry.Tag, 0);
}

// Both preconditions are checked before Start, so these two exceptions leave no level open.
Int64 TordQuotationsGrid::WriteSaleBill(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr)
        throw Exception("Cannot write the sale bill of \"" + Name() + "\": the grid has no transaction");
    if (MatClasses() == nullptr)
        throw Exception("Cannot write the sale bill of \"" + Name() + "\": the grid is not bound");
    Int64 bill = 0;
    // The depth before this method's own level tells the handler below whether that level is still
    // open. Called at depth 1, Start makes it 2: a failed write finds 2 > 1 and rolls back, while
    // a level that has already ended leaves 1, and the caller's level is not touched.
    const Integer levels = transaction->StartCount();
    transaction->Start();
    try {
        // The order's row first: a second session asking for the same
        // order's bill waits here until this level ends.
        if (vID != 0) {
            // The selected value is not used; the statement is run for its row lock.
            std::unique_ptr<TkvcSQLCommand> lock =
                transaction->CreateCommand("select \"OrdBill\" from \"Orders\" where \"OrdID\" = ?ID for update");
            kvFields::WriteAsInt64(lock->Param("ID"), vID);
            (void)lock->Execute(true);
        }
        const TBilInfo info = ordClasses::GetOrdInfo(vParams ? vParams : prmClasses::MakeParams());
        std::unique_ptr<TOrdWriter> writer = BuildOrdWriter(vID, info);
        // The bill's account must be an account, not an agenda contact.
        if (TAccAgent* agent = vqaClasses::AccAgent(); agent != nullptr && info.Account != 0)
            (void)vqaClasses::ImportContact(*agent, info.Account, 0);
        bill = writer->WriteSaleBill(*transaction, *MatClasses(), AccExpenses);
        // Inside the try block, so that a failing commit also reaches the handler.
        transaction->Commit();
    } catch (...) {
        // A failed outermost commit has ended the transaction already.
        if (transaction->StartCount() > levels) transaction->Rollback();
        throw;
    }
    return bill;
}
