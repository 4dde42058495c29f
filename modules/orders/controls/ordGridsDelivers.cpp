/*
 * Builds an order's lines from those of a source order, adding a quantity and note of this order's
 * own and recomputing amounts, limits and voucher bands from them. A read first resolves the
 * source order, then joins its delivery totals and this order's stored lines, and fills each row
 * in turn: ordered and delivered figures, own quantity, then amounts. The stored quantity of each
 * row is kept aside by row index, because the check before saving must count it as still open.
 * Returns and transfers reuse this path and replace the proposed quantity, the limit, the pricing
 * or the notes.
 */
#include "modules/orders/controls/ordGridsDelivers.h"

#include "modules/orders/records/ordClassesItems.h"
#include "modules/orders/records/ordClassesKinds.h"

#include "modules/stock/agent/stcClassesMatLookups.h"
#include "modules/stock/agent/stcClassesMoney.h"
#include "modules/stock/grids/stcGridsSerials.h"

#include "modules/accounting/agent/vqaClassesWriter.h"

#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmInterfaces.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// Four decimals, ties to even.
Currency ogdRound4(Currency vValue) {
    return Currency::FromDouble(std::nearbyint(vValue.ToDouble() * 10000) / 10000);
}

// The source order among the read's parameters ("OrdRefID"); 0 without one.
Int64 ogdSource(const std::shared_ptr<IMiscParams>& vParams) {
    // Missing parameters, an absent or empty item and text that is not a number all end as 0,
    // which DoGetReadID takes as no source given.
    if (!vParams) return 0;
    const IParamItem* item = vParams->ItemOfName("OrdRefID");
    if (item == nullptr || item->GetIsEmpty()) return 0;
    return rtl::StrToInt64Def(item->GetAsString(), 0);
}

} // namespace

// ---------------------------------------------------------------- TordDeliverGrid

bool TordDeliverGrid::NewDeliver(const std::shared_ptr<IMiscParams>& vParams) {
    // Null parameters count as a stored order, so a read without them shows stored quantities
    // rather than proposals.
    return vParams && prmClasses::ParamAsBoolean(vParams->ItemOfName("NewDeliver"));
}

void TordDeliverGrid::DoInitColumns() {
    TordQuotationsGrid::DoInitColumns();
    dvTotalCol = CreateDBColumn<TprmDBCurrencyColumn>("OrdItems", "dvTotal", 80);
    dvQntCol = CreateDBColumn<TprmDBQntColumn>("OrdItems", "dvQnt", 80);
    dvNoteCol = CreateDBColumn<TprmDBStringColumn>("OrdItems", "dvNote", 120);
    for (TprmCustomColumn* column : std::vector<TprmCustomColumn*>{dvTotalCol, dvQntCol, dvNoteCol})
        column->SetCaption(prmLangs::_(column->Title()));
    SetColsAbsolute({dvTotalCol, dvQntCol});
    // Everything the source line holds is shown as it is; this order's
    // quantity and note, its serials, unit size and descriptors are typed.
    const std::vector<TprmCustomColumn*> fixed{
        BtmElementCol, UnityCol,  CategoryCol,     VarietyCol,  BatchCol,         PriceCol,     QntCol,
        SizeCol,       PreTotalCol, PreTaxCol,     TaxRateCol,  TaxCol,           DiscountRateCol, DiscountCol,
        IncrementCol,  IncrementRateCol, FactorCol, TotalCol,   NoteCol,          dvTotalCol,   BtmTotalPriceCol};
    // The flag is written both ways: a column outside the list becomes editable even if the base
    // had made it read-only. A listed column that was not created is a null entry and matches
    // nothing, since null columns are skipped here. Descendants that want another setting must
    // change it after this method.
    for (Integer i = 0; i < Columns()->Count(); ++i)
        if (TprmCustomColumn* column = Columns()->Column(i))
            column->SetReadOnly(std::find(fixed.begin(), fixed.end(), column) != fixed.end());
    SetSolid(true);
}

// The grid reads the source order's lines, not those of vID, so this decides whose lines appear. A
// source in the parameters wins even for a stored order. A new document without one gets 0 and no
// query is run, because it has no stored header to ask.
Int64 TordDeliverGrid::DoGetReadID(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    if (const Int64 source = ogdSource(vParams); source != 0) return source;
    if (vID == 0 || NewDeliver(vParams)) return 0;
    // A stored order read without its header's parameters: the source its
    // header names.
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        TSQLText("select \"OrdRefID\" from \"Orders\" where \"OrdID\" = ?ID"), "read the source order of");
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    // A failed read and an order that is not found both give 0, the same answer as no source.
    if (!command->Execute(true) || command->Done()) return 0;
    return kvFields::ReadAsInt64(command->Fields()->Items(0));
}

void TordDeliverGrid::DoGatherOrdSQL(TSQLGather& vGather, Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    TordQuotationsGrid::DoGatherOrdSQL(vGather, vID, vParams);
    for (const char* field : {"OdtDebit", "OdtCredit", "OrgQnt", "OrgPrice", "OrgNote"})
        vGather.RegisterField(TSQLName(std::string(field)));
    // A left join, so a source line without a match in the delivery totals still gives a row.
    vGather.RegisterJoin(TSQLText("left join \"OdtCTE\" on \"OdtNumber\" = \"OtmNumber\""));
    // The lines this order already has; a new one has none.
    const Int64 own = NewDeliver(vParams) ? 0 : vID;
    // Matched on the line number, which an order's line shares with its source line. The left join
    // keeps source lines this order did not take, so they can still be given a quantity when a
    // stored order is opened.
    vGather.RegisterJoin(TSQLText::Trusted("left join \"viewOrgOrders\" on \"OrgID\" = " + std::to_string(own) +
                                           " and \"OrgNumber\" = \"OtmNumber\""));
}

void TordDeliverGrid::DoReadColumns(Int64 vID, const std::shared_ptr<IMiscParams>& vParams, TMatData& vData,
                                    TkvcSQLCommand& vCommand) {
    TordQuotationsGrid::DoReadColumns(vID, vParams, vData, vCommand);
    // Replaces whatever the base read put in the quantity cell. Signs are dropped here and below,
    // so the remainder arithmetic works on plain sizes whichever direction the order has.
    QntCol->SetAsCurrency(kvFields::ReadAsCurrency(vCommand.Field("OdtDebit")).Abs());
    dvTotalCol->SetAsCurrency(kvFields::ReadAsCurrency(vCommand.Field("OdtCredit")).Abs());
    // Needs the two cells above filled already: the proposal is worked out from them and the test
    // for a full line compares them.
    DoReaddvQnt(vID, vParams, vData, vCommand);
    const auto row = static_cast<size_t>(std::max(ActiveRow(), 0));
    // The list grows to the row being read, and rows passed over hold 0. RowOwnQnt relies on this
    // index being the grid's row number.
    if (FOwnQnt.size() <= row) FOwnQnt.resize(row + 1);
    FOwnQnt[row] = NewDeliver(vParams) ? Currency() : kvFields::ReadAsCurrency(vCommand.Field("OrgQnt")).Abs();
    // Comes last because a stored order has just had its own price put in place of the source's,
    // and the amounts must use that one.
    RecalcDelivered();
}

Currency TordDeliverGrid::RowOwnQnt(Integer vRow) const {
    // Rows never read, such as a negative index or one past the end of the list, count as having
    // no stored quantity.
    return vRow >= 0 && static_cast<size_t>(vRow) < FOwnQnt.size() ? FOwnQnt[static_cast<size_t>(vRow)] : Currency();
}

Currency TordDeliverGrid::RowRemainder(Integer vRow) const {
    if (QntCol == nullptr || dvTotalCol == nullptr) return Currency();
    // With 10 ordered and 7 delivered, 3 of them by this order, the result is 10 - 7 + 3 = 6: the
    // user may raise the stored 3 to 6. Without adding the own part, saving the order again
    // unchanged could be refused. The result may be negative when more was delivered than ordered;
    // the check before saving treats that as 0.
    return QntCol->ReadRowValue<Currency>(vRow) - dvTotalCol->ReadRowValue<Currency>(vRow) + RowOwnQnt(vRow);
}

Currency TordSaleBackGrid::RowRemainder(Integer vRow) const {
    // Taking goods back lowers the delivered total, so this order's part is added again. If 5
    // remain delivered after this order took back 2, it may take back up to 7.
    return dvTotalCol != nullptr ? dvTotalCol->ReadRowValue<Currency>(vRow) + RowOwnQnt(vRow) : Currency();
}

Currency TordRetSaleGrid::RowRemainder(Integer vRow) const {
    return dvTotalCol != nullptr ? dvTotalCol->ReadRowValue<Currency>(vRow) : Currency();
}

bool TordDeliverGrid::ServiceNotDelivered(const TMatData* vData) {
    // Without a kind the answer is false, so services are then handled like other materials.
    const TCustomOrderMuniment* kind = OrdMunItem();
    return vData != nullptr && vData->IsService() && kind != nullptr && kind->IsOrdDelivers() &&
           !kind->DeliverServices();
}

void TordDeliverGrid::DoReaddvQnt(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& vParams, TMatData& vData,
                                  TkvcSQLCommand& vCommand) {
    const bool fresh = NewDeliver(vParams);
    if (fresh) {
        // A row already locked, or a service the kind does not deliver, starts at 0. Otherwise the
        // open part is proposed: 10 ordered and 4 delivered gives 6.
        if (Columns()->ActiveLocked() || ServiceNotDelivered(&vData))
            dvQntCol->SetAsCurrency(Currency());
        else
            dvQntCol->SetAsCurrency((QntCol->AsCurrency() - dvTotalCol->AsCurrency()).Abs());
        dvNoteCol->SetAsString(kvFields::ReadAsString(vCommand.Field("OtmNote")));
    } else {
        // The order's own price replaces the source line's, which may differ.
        if (PriceCol != nullptr) PriceCol->SetAsDouble(kvFields::ReadAsDouble(vCommand.Field("OrgPrice")));
        dvQntCol->SetAsCurrency(kvFields::ReadAsCurrency(vCommand.Field("OrgQnt")).Abs());
        dvNoteCol->SetAsString(kvFields::ReadAsString(vCommand.Field("OrgNote")));
    }
    // Runs after the quantity is set, because the lock depends on it. With 10 ordered and 10
    // delivered, a stored order that supplied 4 of them keeps the row open so the 4 can be
    // changed, while one that supplied none has it locked. A lock set earlier is kept.
    if (QntCol->AsCurrency() == dvTotalCol->AsCurrency())
        MarkFullLine(Columns()->ActiveLocked() || fresh || dvQntCol->AsCurrency() == Currency());
}

void TordDeliverGrid::MarkFullLine(bool vLock) {
    Columns()->SetActiveLocked(vLock);
    Columns()->SetActiveColor(ordDeliverGrids::FullColor);
}

// Works on the active row, so callers going through several rows must activate each one first. It
// reads the rates and the price from their cells and writes only amounts, and can therefore be run
// again without drifting.
void TordDeliverGrid::RecalcDelivered() {
    if (dvQntCol == nullptr) return;
    const Currency qnt = dvQntCol->AsCurrency();
    const double price = PriceCol != nullptr ? PriceCol->AsDouble() : 0;
    const Currency preTotal = stcClasses::MoneyProduct(qnt, price);
    // Discount and increment are both taken from the pre-total, not one from the result of the
    // other. On a pre-total of 100, a discount of 10 and an increment of 5 leave a pre-tax of 95.
    const Currency discount =
        stcClasses::PercentOf(preTotal, DiscountRateCol != nullptr ? DiscountRateCol->AsDouble() : 0.0);
    const Currency increment =
        stcClasses::PercentOf(preTotal, IncrementRateCol != nullptr ? IncrementRateCol->AsDouble() : 0.0);
    const Currency preTax = preTotal - discount + increment;
    if (PreTotalCol != nullptr) PreTotalCol->SetAsDouble(preTotal.ToDouble());
    if (DiscountCol != nullptr) DiscountCol->SetAsDouble(discount.ToDouble());
    if (IncrementCol != nullptr) IncrementCol->SetAsDouble(increment.ToDouble());
    if (PreTaxCol != nullptr) PreTaxCol->SetAsDouble(preTax.ToDouble());
    Currency tax;
    // The rates of the row are brought up to date before the tax is computed on the pre-tax
    // amount.
    if (DoUseTaxes()) {
        (void)UpdateActiveTaxRates(false);
        tax = DoCalcActiveTaxes(preTax, false);
    } else {
        // No tax of this order: none of the source line's taxes is written.
        if (MatClasses() != nullptr) {
            const TMatTaxesItems& taxes = MatClasses()->Taxes();
            // Each tax has its own rate and amount column, so clearing only the summed tax would
            // leave the source line's figures standing in the others. Either column may be missing
            // for a tax.
            for (Int64 i = 0; i < static_cast<Int64>(taxes.Count()); ++i) {
                const TMatTaxesItem* item = taxes.Items(i);
                if (item == nullptr) continue;
                if (TprmCustomColumn* rate = TaxRateColOf(item->ID())) {
                    rate->ActiveHitReset();
                    rate->SetAsString({});
                }
                if (TprmCustomColumn* amount = TaxAmountColOf(item->ID())) amount->SetAsString({});
            }
        }
        if (TaxCol != nullptr) TaxCol->SetAsCurrency(Currency());
    }
    // Without taxes the tax variable is still 0, so the total is the rounded pre-tax amount.
    if (TotalCol != nullptr) TotalCol->SetAsCurrency(ogdRound4(preTax + tax));
}

void TordDeliverGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TordQuotationsGrid::DoCellChanged(Column, Cell);
    // Only the delivered quantity starts a recalculation here; other columns are left to the base.
    // The amount cells that RecalcDelivered writes are other columns, so they cannot set it off
    // again from here.
    if (Column == nullptr || Column != dvQntCol) return;
    RecalcDelivered();
}

void TordDeliverGrid::DoRowChanged(Integer OldRow, Integer NewRow) {
    TordQuotationsGrid::DoRowChanged(OldRow, NewRow);
    // The material's information follows the row only while the cursor is in the delivered
    // quantity column, and it is asked for with that quantity rather than the ordered one.
    if (dvQntCol == nullptr || CurColumn() != dvQntCol) return;
    if (const TMatData* data = RowMatData(NewRow); data != nullptr && data->ID() != 0)
        stcClasses::ShowMatInfo(data->ID(), RowQnt(NewRow));
}

bool TordDeliverGrid::CanEdit(Integer Row, Integer Col) {
    if (!TordQuotationsGrid::CanEdit(Row, Col)) return false;
    // Narrows the base's answer and never widens it: a row the base refuses stays refused.
    return !ServiceNotDelivered(RowMatData(Row));
}

bool TordDeliverGrid::DscColsReadOnly() {
    const TCustomOrderMuniment* kind = OrdMunItem();
    return kind != nullptr && kind->DscColsReadOnly();
}

Currency TordDeliverGrid::RowQnt(Integer vRow) const {
    return dvQntCol != nullptr ? dvQntCol->ReadRowValue<Currency>(vRow) : Currency();
}

void TordDeliverGrid::BindSerials() {
    if (auto* serials = dynamic_cast<TstcMatSerialsColumn*>(SerialsCol)) serials->SetMatData(CurrMatData());
}

void TordDeliverGrid::ClearData() {
    TordQuotationsGrid::ClearData();
    // The list goes together with the rows. Left in place, the previous order's quantities would
    // be added to the remainders of new rows with the same index.
    FOwnQnt.clear();
    // Takes the serials column off the material of the rows just cleared.
    if (auto* serials = dynamic_cast<TstcMatSerialsColumn*>(SerialsCol)) serials->SetMatData(nullptr);
}

void TordDeliverGrid::SetUpdateState(bool Updating) {
    TordQuotationsGrid::SetUpdateState(Updating);
    // The serials column is bound once the update has ended, not for each row passed while it
    // runs.
    if (!Updating) BindSerials();
}

void TordDeliverGrid::ActiveToBand(TBtmBand& vBand) {
    TordQuotationsGrid::ActiveToBand(vBand);
    // The base fills the band from the source line; the quantity and note are then replaced, so
    // this must follow the base call. A stored line thus carries what is delivered, not what was
    // ordered.
    if (dvQntCol != nullptr) vBand.Qnt = dvQntCol->AsCurrency();
    if (dvNoteCol != nullptr) vBand.Note = dvNoteCol->AsString();
}

void TordDeliverGrid::DoInitPostValidators() {
    TordQuotationsGrid::DoInitPostValidators();
    // The base's checks ask for the serials of what is delivered (RowQnt).
    TprmValidateItem::Create(dvQntCol == nullptr || dvQntCol->Total() == Currency(), ordDeliverGrids::MsgNoQuantity,
                             vkError, this);
    if (dvQntCol == nullptr) return;
    // No line takes more than is left of its source line; the database
    // counts again when the order is stored (TOrdWriter::CheckRemainders).
    for (Integer row = 0; row < RowCount(); ++row) {
        const Currency qnt = dvQntCol->ReadRowValue<Currency>(row);
        // RowRemainder is virtual, so returns are measured against their own limit. A negative
        // remainder becomes 0, which means a line delivered beyond its order accepts no further
        // quantity.
        const Currency left = std::max(RowRemainder(row), Currency());
        // Only a row that exceeds its limit is activated, because the material's name below is
        // read from the active row. The row that was active before is not restored here.
        if (qnt <= left || !ActivateRow(row)) continue;
        const std::string material =
            BtmElementCol != nullptr ? prmDBCtrls::ExtractNamePart(BtmElementCol->AsString()) : std::string();
        // The condition was already tested above, hence the constant true. The row number is shown
        // counting from 1.
        TprmValidateItem::Create(true, prmLangs::_("orders->msgOrdOverRemainder"),
                                 {row + 1, material, rtl::CurrToStr(left, rtl::InvariantFormatSettings())}, vkError,
                                 this);
    }
}

// ---------------------------------------------------------------- returns

void TordSaleBackGrid::ReadReturned(const std::shared_ptr<IMiscParams>& vParams, TMatData& vData,
                                    TkvcSQLCommand& vCommand) {
    if (NewDeliver(vParams)) {
        // The proposal is the delivered quantity, not the open one: with 10 ordered and 4
        // delivered, a delivery proposes 6 but a return proposes 4.
        if (Columns()->ActiveLocked() || ServiceNotDelivered(&vData))
            dvQntCol->SetAsCurrency(Currency());
        else
            dvQntCol->SetAsCurrency(dvTotalCol->AsCurrency());
        dvNoteCol->SetAsString(kvFields::ReadAsString(vCommand.Field("OtmNote")));
    } else {
        if (PriceCol != nullptr) PriceCol->SetAsDouble(kvFields::ReadAsDouble(vCommand.Field("OrgPrice")));
        dvQntCol->SetAsCurrency(kvFields::ReadAsCurrency(vCommand.Field("OrgQnt")).Abs());
        dvNoteCol->SetAsString(kvFields::ReadAsString(vCommand.Field("OrgNote")));
    }
}

void TordSaleBackGrid::DoReaddvQnt(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& vParams, TMatData& vData,
                                   TkvcSQLCommand& vCommand) {
    // Must come before the marking below. ReadReturned proposes 0 for a locked row, so locking a
    // full line first would wipe out its proposal.
    ReadReturned(vParams, vData, vCommand);
    if (QntCol->AsCurrency() == dvTotalCol->AsCurrency())
        MarkFullLine(Columns()->ActiveLocked() || NewDeliver(vParams) || dvQntCol->AsCurrency() != Currency());
}

void TordRetSaleGrid::DoReaddvQnt(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& vParams, TMatData& vData,
                                  TkvcSQLCommand& vCommand) {
    // No marking follows, so the row keeps whatever lock and colour it had after the base read.
    ReadReturned(vParams, vData, vCommand);
}

// ---------------------------------------------------------------- transfers

void TordTransDeliverGrid::DoInitColumns() {
    TordDeliverGrid::DoInitColumns();
    // The base call has just made both columns read-only, so they can be opened only after it.
    if (PriceCol != nullptr) PriceCol->SetReadOnly(false);
    if (PreTotalCol != nullptr) PreTotalCol->SetReadOnly(false);
}

void TordTransDeliverGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    TordDeliverGrid::DoReadGrid(vID, vParams);
    // A stored delivery keeps the prices it was saved with; only a new one is priced again.
    if (!NewDeliver(vParams)) return;
    const Integer price = MunItemPrice();
    // Without a price list on the kind, the source order's prices stay.
    if (price == 0) return;
    DoApplyPrice(price);
    // The re-pricing works on the ordered quantity; the amounts follow what
    // is delivered.
    for (Integer row = 0; row < RowCount(); ++row)
        if (ActivateRow(row)) RecalcDelivered();
}

void TordTransReceiptGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    TordDeliverGrid::DoReadGrid(vID, vParams);
    const TCustomOrderMuniment* kind = OrdMunItem();
    // A stored receipt's notes hold the names already.
    if (kind == nullptr || !kind->IsTransReceipts() || !kind->UseMatConvert() || !NewDeliver(vParams)) return;
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    TordMatCoverts conversions;
    // Loaded once before the loop, so the rows are matched in memory without a query for each.
    conversions.Load(*transaction);
    for (Integer row = 0; row < RowCount(); ++row) {
        if (!ActivateRow(row) || BtmElementCol == nullptr || UnityCol == nullptr) continue;
        const Integer material = BtmElementCol->AsData();
        const Integer unit = UnityCol->AsData();
        if (material == 0 || unit == 0) continue;
        // The conversion is looked up by material and unit together. A note "x" with a target
        // named "A" becomes "[A]x"; rows without a conversion keep their note.
        if (const TordMatCovertItem* item = conversions.Find(material, unit))
            dvNoteCol->SetAsString("[" + item->ToName() + "]" + dvNoteCol->AsString());
    }
}

void TordTransReceiptGrid::ProcessVoucher(Int64 /*vID*/, const TBilInfo& vInfo, TVouWriter& vWriter) {
    Currency total;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (!ActivateRow(row)) continue;
        const double price = PriceCol != nullptr ? PriceCol->AsDouble() : 0;
        // The sum is rounded after every row, not only at the end, so the bands below are built
        // from a four-decimal total.
        total = ogdRound4(total + stcClasses::MoneyProduct(dvQntCol->AsCurrency(), price));
    }
    if (total == Currency()) return;
    // All four IDs are needed for the entry between branches. If either branch is missing, the
    // simpler pair further down is used, and without both accounts nothing is registered.
    if (vInfo.Branch != 0 && vInfo.ToBranch != 0 && vInfo.Account != 0 && vInfo.AccMaterial != 0) {
        std::map<Integer, Integer> current;
        if (TkvcSQLTransaction* transaction = Transaction()) {
            std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
                "select \"ElmID\", coalesce(\"BrnAccCurrent\", 0) from \"Branches\" where \"ElmID\" in (?B1, ?B2)");
            kvFields::WriteAsInteger(command->Param("B1"), vInfo.Branch);
            kvFields::WriteAsInteger(command->Param("B2"), vInfo.ToBranch);
            for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
                current[kvFields::ReadAsInteger(command->Fields()->Items(0))] =
                    kvFields::ReadAsInteger(command->Fields()->Items(1));
        }
        // A branch that was not found, or has no current account, gives 0, as does the lack of a
        // transaction.
        const auto currentOf = [&current](Integer vBranch) {
            const auto it = current.find(vBranch);
            return it != current.end() ? it->second : 0;
        };
        // For a total of 500, the target branch gets 500 on the account and -500 on the sending
        // branch's current account. The second face gives the sending branch 500 on the target's
        // current account and -500 on the materials account. Each face sums to 0 on its own, so a
        // change to one band needs its counterpart changed too.
        const Integer cur = vInfo.Cur.ID;
        const double equ = vInfo.Cur.Equ;
        (void)vWriter.RegisterBand(total, vInfo.Account, vInfo.ToBranch, 0, 0, vInfo.Date, cur, equ, {}, {}, false);
        (void)vWriter.RegisterBand(-total, currentOf(vInfo.Branch), vInfo.ToBranch, 0, 0, vInfo.Date, cur, equ, {}, {},
                                   false);
        // Separates the two branches' pairs; without it all four bands would be registered under
        // one face.
        vWriter.IncFace();
        (void)vWriter.RegisterBand(total, currentOf(vInfo.ToBranch), vInfo.Branch, 0, 0, vInfo.Date, cur, equ, {}, {},
                                   false);
        (void)vWriter.RegisterBand(-total, vInfo.AccMaterial, vInfo.Branch, 0, 0, vInfo.Date, cur, equ, {}, {}, false);
    } else if (vInfo.Account != 0 && vInfo.AccMaterial != 0) {
        (void)vWriter.RegisterBand(total, vInfo.Account, vInfo.Date, 0, 0, {}, {}, false);
        (void)vWriter.RegisterBand(-total, vInfo.AccMaterial, vInfo.Date, 0, 0, {}, {}, false);
    }
}
