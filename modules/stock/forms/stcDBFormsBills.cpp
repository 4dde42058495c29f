// The bill form: binding to "Bills", totals, refusals, validators and the
// save hooks.

#include "modules/stock/forms/stcDBForms.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/agent/stcClassesMoney.h"
#include "modules/stock/agent/stcClassesOps.h"
#include "modules/stock/grids/stcGridsItems.h"

#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/controls/vqaDBCtrls.h"

#include "modules/documents/vqrClasses.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeSessions.h"

#include "framework/controls/prmCtrlsComplete.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmControls.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmMoneyRate.h"
#include "framework/objects/prmUtilsMoney.h"
#include "framework/objects/prmUtils.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkControls.h"

#include <cmath>
#include <vector>

namespace {

constexpr int cVkShift = 0x10;
constexpr int cVkControl = 0x11;

// Turns a bare column name into the TSQLName that RegisterField takes, so the lists of field names
// below can stay plain string literals.
TSQLName Plain(const char* vName) {
    return TSQLName(vName);
}

// Whether vGather writes vField already (a screen's control bound to it).
bool Gathers(const TSQLGather& vGather, const char* vField) {
    // The comparison ignores case, so a control bound to "bilcur" counts as writing "BilCur".
    // DoGatherSQL relies on this to avoid registering the same column twice.
    for (const TSQLFieldInfo& field : vGather.Fields)
        if (rtl::SameText(field.Name.str(), vField)) return true;
    return false;
}

} // namespace

// The three names tell the shared document form which columns hold the journal, session and kind
// of a bill. The creation date starts at the present moment, as it does again in DoClearData, so a
// bill that was not read from the database still has one.
TstcBilMunimentForm::TstcBilMunimentForm() {
    FJournalField = "BilJournal";
    FSessionField = "BilSession";
    FMunimentField = "BilMuniment";
    FBilCreateDate = rtl::Now();
}

// ---------------------------------------------------------------- the grid

void TstcMunimentForm::PrepareItemsGrid(TstcBaseGrid* vGrid) {
    // A screen may have no grid, so null is accepted here. A kind of 0 means none is chosen yet;
    // the grid then gets its kind later from DoMunimentChanged.
    if (vGrid == nullptr) return;
    vGrid->SetReadOnly(ReadOnly());
    if (Muniment() != 0) vGrid->SetMuniment(Muniment());
}

void TstcBilMunimentForm::SetItemsGrid(TstcBilItemsGrid* vGrid) {
    FItemsGrid = vGrid;
    PrepareItemsGrid(vGrid);
    // The lines show their shares of the discount as it is typed; what the
    // form reads or clears into the edit is the stored bill's, which its
    // lines already show.
    if (auto* discount = dynamic_cast<TprmDBNumberEdit*>(NamedControl("DiscountEdit")); discount != nullptr) {
        // The handler the screen had set is kept and called after the lines are refreshed, so a
        // screen's own reaction to the discount already sees the new shares. The InRead test tells
        // typing from a value loaded by the form, which DoReadCustomData marks with SetInRead.
        auto screens = discount->OnChange;
        discount->OnChange = [this, discount, screens] {
            ShowBillDiscount(!discount->InRead());
            if (screens) screens();
        };
    }
}

// Hands the grid the header discount as it stands on the screen. With vShow true the lines show
// their shares of it; callers pass false after a read, a clear or a change of state, when the
// lines already show what is stored.
void TstcBilMunimentForm::ShowBillDiscount(bool vShow) {
    if (FItemsGrid != nullptr) FItemsGrid->SetBillDiscount(BillCurDiscount(), vShow);
}

// Accepts a null column because a screen's grid need not have every column; such a column totals
// zero. The callers test FItemsGrid before they name one of its members, since that access comes
// before this check.
Currency TstcBilMunimentForm::ColumnTotal(TprmCustomColumn* vColumn) {
    return FItemsGrid != nullptr && vColumn != nullptr ? vColumn->Total() : Currency();
}

// Counts filled lines and skips blank ones, such as a row opened but not entered. The result is
// saved as BilCount and later compared with it in DoCheckHiddenItems, so both sides must go on
// counting the same way.
Integer TstcBilMunimentForm::ItemsCount() {
    if (FItemsGrid == nullptr) return 0;
    Integer count = 0;
    for (Integer row = 0; row < FItemsGrid->RowCount(); ++row)
        if (!FItemsGrid->Columns()->GetIsEmpty(row)) ++count;
    return count;
}

// ---------------------------------------------------------------- totals

Currency TstcBilMunimentForm::BilCurDebit() {
    TstcBaseBillMuniment* kind = GetMunItem();
    if (FItemsGrid == nullptr || kind == nullptr || kind->GetDirection() != 1) return Currency();
    return ColumnTotal(FItemsGrid->TotalCol) - ItemsTax() + ItemsStoredTax();
}

// The mirror of BilCurDebit for direction -1. The amount keeps the sign of the lines' total; the
// minus comes from the callers, which subtract credit from debit.
Currency TstcBilMunimentForm::BilCurCredit() {
    TstcBaseBillMuniment* kind = GetMunItem();
    if (FItemsGrid == nullptr || kind == nullptr || kind->GetDirection() != -1) return Currency();
    return ColumnTotal(FItemsGrid->TotalCol) - ItemsTax() + ItemsStoredTax();
}

// The same amount in the base currency, at the rate BillCur reports now, so a rate typed but not
// yet saved already counts.
Currency TstcBilMunimentForm::BilDebit() {
    return prmMoneyRate::TimesRate(BilCurDebit(), BillCur().Equ);
}

Currency TstcBilMunimentForm::BilCredit() {
    return prmMoneyRate::TimesRate(BilCurCredit(), BillCur().Equ);
}

// Settles the currency in three steps: the one stored with the bill, or the default if there is
// none; then the one chosen in CurEdit; then the rate typed in EquEdit. DoGatherParams calls this
// method, so it must not go through BilInfo, which gathers the parameters itself.
TCurrencyInfo TstcBilMunimentForm::BillCur() {
    TCurrencyInfo currency = FBilCur.ID != 0 ? FBilCur : DefCur();
    if (auto* edit = dynamic_cast<TprmDataEdit*>(NamedControl("CurEdit")); edit != nullptr && edit->Data() != 0) {
        const Integer id = static_cast<Integer>(edit->Data());
        // The currency table is consulted only when the choice differs from the stored currency.
        // Otherwise a bill saved at 3.75 would take today's rate from the table just because its
        // own currency is shown in the edit.
        if (id != currency.ID) {
            const TCurInf chosen = CurArr.Lookup(id);
            currency = TCurrencyInfo{id, chosen.Name, chosen.Code, chosen.Equ};
        }
    }
    // An empty edit leaves the rate found so far. A typed 0 does replace it, and the validator on
    // "EquEdit" then refuses the bill.
    if (auto* edit = dynamic_cast<TprmCustomEdit*>(NamedControl("EquEdit"));
        edit != nullptr && !rtl::Trim(edit->Text()).empty())
        currency.Equ = edit->AsDouble();
    return currency;
}

// The grid keeps its own copy of the currency, so this has to run after a change to the stored
// currency or to the two edits that BillCur reads.
void TstcBilMunimentForm::BillCurChanged() {
    if (FItemsGrid != nullptr) FItemsGrid->SetCurInfo(BillCur());
}

Currency TstcBilMunimentForm::BillCurDiscount() {
    return BilInfo().Discount;
}

// The signed value of the bill after the header discount. Multiplying by the direction makes the
// discount shrink the amount on both sides: with discount 10, a debit of 113.5 gives 103.5, and a
// credit of 113.5 gives -113.5 + 10 = -103.5.
Currency TstcBilMunimentForm::BillCurValue() {
    Currency value = BilCurDebit() - BilCurCredit();
    if (TstcBaseBillMuniment* kind = GetMunItem())
        value = value - BillCurDiscount() * Currency(kind->GetDirection());
    return value;
}

Currency TstcBilMunimentForm::BilRound() {
    TstcBaseBillMuniment* kind = GetMunItem();
    if (kind == nullptr || kind->RoundText().empty()) return Currency();
    const Currency net = BilCurDebit() - BilCurCredit();
    return net - prmUtils::prmRoundTo(net, kind->RoundText());
}

Currency TstcBilMunimentForm::ItemsDiscount() {
    return FItemsGrid != nullptr ? ColumnTotal(FItemsGrid->DiscountCol) : Currency();
}

Currency TstcBilMunimentForm::ItemsPreTax() {
    return FItemsGrid != nullptr ? ColumnTotal(FItemsGrid->PreTaxCol) : Currency();
}

Currency TstcBilMunimentForm::ItemsPreTotal() {
    return FItemsGrid != nullptr ? ColumnTotal(FItemsGrid->PreTotalCol) : Currency();
}

Currency TstcBilMunimentForm::ItemsTotal() {
    return FItemsGrid != nullptr ? ColumnTotal(FItemsGrid->TotalCol) : Currency();
}

Currency TstcBilMunimentForm::ItemsTax() {
    return FItemsGrid != nullptr ? ColumnTotal(FItemsGrid->TaxCol) : Currency();
}

// Works out the lines' tax as it is after the header discount has been spread over them. The
// totals use it in place of the shown tax, so they come out right whether or not the grid shows
// the shares. Without a grid, a needed column or a discount, the shown tax is returned unchanged.
Currency TstcBilMunimentForm::ItemsStoredTax() {
    const Currency tax = ItemsTax();
    if (FItemsGrid == nullptr || FItemsGrid->PreTaxCol == nullptr || FItemsGrid->TaxCol == nullptr ||
        FItemsGrid->TaxRateCol == nullptr)
        return tax;
    const Currency discount = BillCurDiscount();
    if (discount == Currency()) return tax;
    // These two lists run in parallel: taxables[i] belongs to grid row rows[i]. Empty rows are
    // left out, so i is not a row number and the grid has to be read through rows[i].
    std::vector<Integer> rows;
    std::vector<Currency> taxables;
    Currency total;
    for (Integer row = 0; row < FItemsGrid->RowCount(); ++row) {
        if (FItemsGrid->Columns()->GetIsEmpty(row)) continue;
        rows.push_back(row);
        taxables.push_back(FItemsGrid->PreTaxCol->ReadRowValue<Currency>(row));
        total += taxables.back();
    }
    // The discount is split over the whole bill at once, because a line's share depends on the
    // total as well as on its own taxable amount. The loop below expects one share per taxable, in
    // the same order.
    const std::vector<Currency> shares = stcClasses::DiscountShares(taxables, total, discount);
    Currency stored;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Currency lineTax = FItemsGrid->TaxCol->ReadRowValue<Currency>(rows[i]);
        // A line without tax has nothing to lower, and a line without a share keeps its tax as it
        // is.
        if (lineTax == Currency() || shares[i] == Currency()) {
            stored += lineTax;
            continue;
        }
        const Currency rates = FItemsGrid->TaxRateCol->ReadRowValue<Currency>(rows[i]);
        // A line can carry a tax amount but no rate. There is then nothing to recompute from, so
        // the amount stands.
        stored += rates == Currency() ? lineTax : stcClasses::DiscountedTax(taxables[i], shares[i], rates);
    }
    return stored;
}

// Reads the header from freshly gathered parameters, so the answer reflects the controls at the
// moment of the call and not the saved row. Callers that need several values should keep the
// result, as InitPostValidators does, instead of gathering again.
TBilInfo TstcBilMunimentForm::BilInfo() {
    std::shared_ptr<IMiscParams> params = GatherParams();
    return stcClasses::GetBilInfo(*params);
}

// ---------------------------------------------------------------- binding

void TstcBilMunimentForm::InitDBInfo(TprmDBInfo& Info) {
    TstcMunimentForm::InitDBInfo(Info);
    Info.TableName = "Bills";
    Info.IDField = "BilID";
}

// Adds what is read but not written through this form: columns from joined tables and ones the
// save must not touch. They go into a copy of the gather, while the columns the save fills are
// registered in DoGatherSQL.
TSQLText TstcBilMunimentForm::MakeSelectSQL(const TSQLGather& Gather) {
    TSQLGather gather = Gather;
    for (const char* field : {"BilCost", "BilRefID", "BilCreateDate"})
        gather.RegisterField(Plain(field));
    gather.RegisterField(Plain("BinfBtmCount"));
    // A left join, so that a bill without a "BilInfo" row is still found.
    gather.RegisterJoin("left join \"BilInfo\" on \"BinfMaster\" = \"BilID\"");
    for (const char* field :
         {"EinvID", "EinvNumber", "EinvIsStandard", "EinvStatus", "EinvValidate", "EinvReported", "EinvCreateDate"})
        gather.RegisterField(Plain(field));
    // The latest e-invoice of the bill, when it has several.
    gather.RegisterJoin("left join lateral (select e.* from \"EInvoices\" e where e.\"EinvRefID\" = " +
                        gather.DBName(gather.TableName) +
                        ".\"BilID\" and e.\"EinvRefMuniment\" = " + gather.DBName(gather.TableName) +
                        ".\"BilMuniment\" order by e.\"EinvID\" desc limit 1) einv on true");
    // The documents altering the bill (its returns and the notes against it)
    // and its upload log, as JSON arrays.
    const TSQLText bill = gather.DBName(gather.TableName);
    // Aggregating into one JSON text keeps the result at one row per bill however many links it
    // has. With no links json_agg yields null, and "on true" still keeps the bill.
    gather.RegisterField(Plain("BiltLinks"));
    gather.RegisterJoin("left join lateral (select json_agg(json_build_object('BaltID', a.\"BaltID\", "
                        "'BaltMuniment', a.\"BaltMuniment\") order by a.\"BaltID\")::text as \"BiltLinks\" from "
                        "\"BilAlters\" a where a.\"BaltRefID\" = " + bill + ".\"BilID\" or a.\"BaltID\" in "
                        "(select l.\"BaltID\" from \"viewBaltLinks\" l where l.\"BaltLinkID\" = " + bill +
                        ".\"BilID\")) alt on true");
    // The log is matched on the kind as well as the ID, and built as one value for the same reason
    // as the links above.
    gather.RegisterField(Plain("Uploads"));
    gather.RegisterJoin("left join lateral (select json_agg(u.* order by u.\"UpsCreateDate\")::text as \"Uploads\" "
                        "from \"viewUploadsMN\" u where u.\"UpsGuid\" = 'Bills' and u.\"UpsID\" = " + bill +
                        ".\"BilID\" and u.\"UpsNumber\" = " + bill + ".\"BilMuniment\") upl on true");
    return TstcMunimentForm::MakeSelectSQL(gather);
}

// Runs for each record read and replaces the fields that DoClearData resets. A field added to one
// of the two methods usually belongs in the other as well, or a value from the bill shown before
// could remain.
void TstcBilMunimentForm::DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) {
    TstcMunimentForm::DoReadCustomData(vID, Command);
    auto* fields = Command.Fields();
    FBilCost = kvFields::ReadAsCurrency(fields->Find("BilCost"));
    FBilRefID = kvFields::ReadAsInt64(fields->Find("BilRefID"));
    FBilRefUID = kvFields::ReadAsString(fields->Find("BilRefUID"));
    FBilCreateDate = kvFields::ReadAsDateTime(fields->Find("BilCreateDate"));
    // The stored header count: the lines the save wrote (the grid's lines,
    // without the production lines it makes itself).
    FBilCount = kvFields::ReadAsInteger(fields->Find("BilCount"));
    FBaltLinks = kvFields::ReadAsString(fields->Find("BiltLinks"));
    FDscdText.clear();
    FUploads = kvFields::ReadAsString(fields->Find("Uploads"));
    FBilCur = TCurrencyInfo();
    if (const Integer cur = kvFields::ReadAsInteger(fields->Find("BilCur")); cur != 0) {
        const TCurInf stored = CurArr.Lookup(cur);
        // Name and code come from the currency table, but the rate is the bill's own, so an old
        // bill keeps the rate it was saved with.
        FBilCur = TCurrencyInfo{cur, stored.Name, stored.Code, kvFields::ReadAsDouble(fields->Find("BilEqu"))};
    }
    // Has to follow the assignment of FBilCur, from which BillCur starts.
    BillCurChanged();
    FEinvData.Load(Command);
    // The header discount is stored with the sign of the kind's direction
    // (DoWriteData turns it): shown as typed, so that the totals and a save
    // of the bill again take it as the user gave it. The controls bound to
    // fields have read the row by now.
    TstcBaseBillMuniment* kind = GetMunItem();
    if (auto* discount = dynamic_cast<TprmDBNumberEdit*>(NamedControl("DiscountEdit"));
        discount != nullptr && kind != nullptr && kind->GetDirection() == -1 && discount->AsCurrency() != Currency()) {
        // Marks the change as a read, so the handler set in SetItemsGrid does not spread the
        // discount over lines that already contain it. The scope exit lifts the mark even if
        // setting the value throws. A stored -10 appears as 10, and DoBeforePost turns it back to
        // -10.
        discount->SetInRead(true);
        const rtl::TScopeExit done([discount]() noexcept { discount->SetInRead(false); });
        discount->SetAsCurrency(-discount->AsCurrency());
    }
}

// Registers the columns no control need be bound to. DoBeforePost fills a parameter for each of
// them, so the two lists have to be changed together.
void TstcBilMunimentForm::DoGatherSQL(TSQLGather& Gather) {
    TstcMunimentForm::DoGatherSQL(Gather);
    for (const char* field :
         {"BilCurDebit", "BilCurCredit", "BilDebit", "BilCredit", "BilCount", "BilRound", "BilRefUID"})
        Gather.RegisterField(Plain(field));
    // The currency and rate are the header's even where the screen shows neither.
    for (const char* field : {"BilCur", "BilEqu"})
        if (!Gathers(Gather, field)) Gather.RegisterField(Plain(field));
}

// Adds the kind's accounts and the current currency to the parameters. Without a kind the accounts
// are 0, so the names are present either way for code that looks them up.
void TstcBilMunimentForm::DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) {
    TstcMunimentForm::DoGatherParams(vParams);
    TstcBaseBillMuniment* kind = GetMunItem();
    vParams->AddValue("MunAccount", TValue::From(kind != nullptr ? kind->Account() : 0));
    vParams->AddValue("AccCash", TValue::From(kind != nullptr ? kind->AccCash() : 0));
    vParams->AddValue("AccRaw", TValue::From(kind != nullptr ? kind->AccRaw() : 0));
    vParams->AddValue("AccMaterial", TValue::From(kind != nullptr ? kind->AccMaterial() : 0));
    const TCurrencyInfo currency = BillCur();
    vParams->AddValue("CurID", TValue::From(currency.ID));
    vParams->AddValue("CurName", TValue::From(currency.Name));
    vParams->AddValue("CurEqu", TValue::From(currency.Equ));
}

// Brings the grid and the header in line with a newly chosen kind. The grid starts from the
// default currency here; BillCurChanged later gives it the bill's own.
void TstcBilMunimentForm::DoMunimentChanged() {
    TstcMunimentForm::DoMunimentChanged();
    if (FItemsGrid != nullptr) {
        FItemsGrid->SetCurInfo(DefCur());
        FItemsGrid->SetMuniment(Muniment());
    }
    TstcBaseBillMuniment* kind = GetMunItem();
    TvqePlugin* plugin = kind != nullptr ? kind->vqePlugin() : nullptr;
    if (plugin == nullptr) return;
    const std::vector<std::string> fields = plugin->Fields();
    const std::pair<const char*, const char*> pairs[] = {{"BilAccount", "AccEdit"},
                                                         {"BilWarehouse", "WarehouseEdit"},
                                                         {"BilSubAccount", "SubAccountEdit"},
                                                         {"BilAccDealer", "DealerEdit"},
                                                         {"BilDoc", "DocEdit"}};
    // A column that the kind's plugin supplies is not for the user to enter, so its control is
    // disabled and greyed. If the plugin lists "BilDoc", for example, DocEdit is locked. A screen
    // without that control is skipped.
    for (const auto& [field, name] : pairs) {
        bool supplied = false;
        for (const std::string& each : fields)
            supplied = supplied || rtl::SameText(each, field);
        if (!supplied) continue;
        if (TWinControl* control = NamedControl(name)) {
            control->SetEnabled(false);
            control->SetColor(clBtnFace);
        }
    }
}

void TstcBilMunimentForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TstcMunimentForm::DoDBStateChanged(OldState, NewState);
    TstcBaseBillMuniment* kind = GetMunItem();
    if (NewState == dbsNew && kind != nullptr && kind->vqePlugin() == nullptr && kind->MunData().Kind == 11 &&
        kind->NewSelectMaterials())
        SelectSaleMaterials();
    if (NewState == dbsNew) {
        // A new bill has no stored currency: the one read with the bill shown
        // before must not price it.
        FBilCur = TCurrencyInfo();
        ShowDefaultCurrency();
    }
    // Holding Shift and Ctrl while entering edit mode offers to recalculate the lines' taxes. It
    // happens only after the user confirms, since it changes lines that were already saved.
    if (NewState == dbsEdit && FItemsGrid != nullptr && osDesktop::Desktop().IsKeyDown(cVkShift) &&
        osDesktop::Desktop().IsKeyDown(cVkControl) && prmEngines::MsgYes(prmLangs::_(stcDBForms::MsgRecalcTaxes)))
        FItemsGrid->RecalcTaxes();
    if (FItemsGrid != nullptr) FItemsGrid->SetIndicatorFontColor(IsHiddenItems() ? clRed : clNone);
    ShowBillDiscount(false);
    EnableEditOfSavedBill();
}

// Acts in browse state alone, so the button stays as it was while a bill is being entered or
// edited. It is called after a change of state and again after a read, because moving to another
// bill changes ID without necessarily changing the state.
void TstcBilMunimentForm::EnableEditOfSavedBill() {
    if (TprmEditBtn* button = EditBtn(); button != nullptr && DBState() == dbsBrowse)
        button->SetEnabled(ID() != 0 && !ReadOnly());
}

// Fills in the currency and rate of a new bill without overriding a choice already shown. If
// CurEdit holds currency 3 while the default is 1, the edit is left alone and the rate is looked
// up for 3.
void TstcBilMunimentForm::ShowDefaultCurrency() {
    const TCurrencyInfo& currency = DefCur();
    double equ = currency.Equ;
    if (auto* edit = dynamic_cast<TvqaCurrenciesEdit*>(NamedControl("CurEdit")); edit != nullptr) {
        if (edit->Data() == 0)
            edit->SetInfo(currency);
        else if (const Integer shown = static_cast<Integer>(edit->Data()); shown != currency.ID)
            equ = CurArr.Lookup(shown).Equ;
    }
    // The rate edit of a screen that showed a saved bill reads 0 once it is
    // cleared for the new one: a zero rate is no rate, so it takes the shown
    // currency's rate as an empty edit does.
    if (auto* edit = dynamic_cast<TprmCustomEdit*>(NamedControl("EquEdit"));
        edit != nullptr && (rtl::Trim(edit->Text()).empty() || edit->AsDouble() == 0))
        edit->SetAsDouble(equ);
    // Comes last because BillCur reads both edits filled above.
    BillCurChanged();
}

void TstcBilMunimentForm::DoStartUp() {
    TstcMunimentForm::DoStartUp();
    // Once, as the screen starts: a line column whose title is wider than
    // the column is widened to show it.
    if (FItemsGrid == nullptr || FItemsGrid->Columns() == nullptr) return;
    // Room added to the measured title. A title 92 wide needs 102, so a column of 80 grows to 102
    // and one of 120 is left as it is.
    constexpr Integer margin = 10;
    for (Integer i = 0; i < FItemsGrid->Columns()->Count(); ++i) {
        TprmCustomColumn* column = FItemsGrid->Columns()->Column(i);
        if (column == nullptr || column->Caption().empty()) continue;
        const Integer needs = prmControls::GetTextExtent(column->Caption(), FItemsGrid->Font()).cx + margin;
        if (column->Width() < needs) column->SetWidth(needs);
    }
}

// The marks are set again here because the hidden-lines test compares the lines in the grid with
// the count just read, and may have been wrong when the state changed.
void TstcBilMunimentForm::DoEndReadingData(Int64 vID) {
    TstcMunimentForm::DoEndReadingData(vID);
    if (FItemsGrid != nullptr) FItemsGrid->SetIndicatorFontColor(IsHiddenItems() ? clRed : clNone);
    ShowBillDiscount(false);
    EnableEditOfSavedBill();
}

// When the kind already brings its account, there is no need to start in the header, so the focus
// goes straight to the lines. A hidden grid is left out.
void TstcBilMunimentForm::DoFocuseDefaultControl() {
    TstcMunimentForm::DoFocuseDefaultControl();
    TstcBaseBillMuniment* kind = GetMunItem();
    if (kind != nullptr && kind->Account() != 0 && FItemsGrid != nullptr && FItemsGrid->Visible())
        FItemsGrid->SetFocus();
}

void TstcBilMunimentForm::DoParamsUpdated() {
    TstcMunimentForm::DoParamsUpdated();
    if (FItemsGrid == nullptr) return;
    // The "Number" parameter lets a caller open the bill at a given line. It is ignored while
    // editing, so the user's row does not move.
    if (DBState() == dbsBrowse && Params()->IsExist("Number"))
        FItemsGrid->SetCurRow(prmClasses::ParamAsInteger(Params()->ItemOfName("Number")));
    TstcBaseBillMuniment* kind = GetMunItem();
    // The lock is set in both directions: a kind that does not lock prices makes the two columns
    // editable again. For an administrator they are left as they are.
    if (!IsAdminUser() && kind != nullptr) {
        if (FItemsGrid->PriceCol != nullptr) FItemsGrid->PriceCol->SetReadOnly(kind->LockPrice());
        if (FItemsGrid->PreTotalCol != nullptr) FItemsGrid->PreTotalCol->SetReadOnly(kind->LockPrice());
    }
}

void TstcBilMunimentForm::DoLoadModel(TBilModel& vModel) {
    TstcMunimentForm::DoLoadModel(vModel);
    if (FItemsGrid != nullptr) FItemsGrid->LoadFromModel(vModel);
}

void TstcBilMunimentForm::DoInsertMaterials(const std::vector<Integer>& vMaterials) {
    TstcMunimentForm::DoInsertMaterials(vMaterials);
    if (FItemsGrid != nullptr && !FItemsGrid->IsReadOnly()) FItemsGrid->InsertMaterials(vMaterials);
}

// Empties what was read with the last bill. FBilCount returns to 0 so that an empty grid is not
// taken for one with hidden lines, and FInternalPay is dropped so that a payment cannot carry over
// to the next bill.
void TstcBilMunimentForm::DoClearData(TprmDBAction Action, bool KeepControls) {
    TstcMunimentForm::DoClearData(Action, KeepControls);
    FBilCost = Currency();
    FBilRefID = 0;
    FBilCount = 0;
    FBilRefUID.clear();
    FBaltLinks.clear();
    FDscdText.clear();
    FUploads.clear();
    FBilCur = TCurrencyInfo();
    FBilCreateDate = rtl::Now();
    FInternalPay.Clear();
    ShowBillDiscount(false);
}

namespace {

// Searches depth first, ignoring case, and returns the first match, so a name used twice yields
// the earlier control. Children that are not windowed controls are passed over.
TWinControl* FindNamed(const TWinControl& vParent, const std::string& vName) {
    for (int i = 0; i < vParent.ControlCount(); ++i) {
        auto* child = dynamic_cast<TWinControl*>(vParent.Controls(i));
        if (child == nullptr) continue;
        if (rtl::SameText(child->Name(), vName)) return child;
        if (TWinControl* found = FindNamed(*child, vName)) return found;
    }
    return nullptr;
}

} // namespace

// Gives null when the screen has no such control. Callers have to expect this, since screens
// differ; a dynamic_cast of that null is null too, so one test covers both a missing control and
// one of another type.
TWinControl* TstcBilMunimentForm::NamedControl(const std::string& vName) {
    return FindNamed(*this, vName);
}

// ---------------------------------------------------------------- checks

TDateTime TstcBilMunimentForm::DoGetServerDate() {
    TvqeSession* session = ERPSession();
    return session != nullptr ? session->ServerDate() : rtl::Date();
}

// Stops at the first refusal, so the user sees one message. The base form is asked first, and its
// refusal is not overruled.
void TstcBilMunimentForm::DoAcceptDBAction(TprmDBAction Action, bool& Accept) {
    TstcMunimentForm::DoAcceptDBAction(Action, Accept);
    if (!Accept || (Action != pdaEdit && Action != pdaDelete)) return;
    const auto refuse = [&Accept](std::string_view vMsgID) {
        stcDBForms::ShowError(vMsgID);
        Accept = false;
    };
    // A bill made from another document belongs to it.
    if (FBilRefID != 0 && !DoAcceptChangeRefID()) return refuse(stcDBForms::MsgErrorRefID);
    // Whoever asks: an e-invoiced bill stays as the authority has it, and a
    // save or delete would lose the lines this user cannot see.
    if (FEinvData.ID != 0) return refuse(stcDBForms::MsgEinvoice);
    if (IsHiddenItems()) return refuse(vqaDBForms::MsgHiddenBands);
    TstcBaseBillMuniment* kind = GetMunItem();
    const Integer months = kind != nullptr ? kind->TaxPeriod() : 0;
    if (months == 0) return;
    // The bill may be changed only while its date lies in the same tax period as the server's
    // date. A kind with 0 months has no such limit.
    const TDateTime billDate = BilInfo().Date;
    if (stcDBForms::TaxPeriodOf(billDate, months) != stcDBForms::TaxPeriodOf(DoGetServerDate(), months))
        refuse(stcDBForms::MsgErrTaxPeriod);
}

void TstcBilMunimentForm::InitPostValidators() {
    TstcMunimentForm::InitPostValidators();
    TstcBaseBillMuniment* kind = GetMunItem();
    TvqeSession* session = ERPSession();
    const TBilInfo info = BilInfo();
    const bool isAdmin = IsAdminUser();
    // vCheck is true when the rule is broken, not when it is met. The control may be null on a
    // screen that lacks it.
    const auto item = [this](bool vCheck, const char* vMsg, const char* vControl,
                             TprmValidateKind vKind = vkError) {
        TprmValidateItem::Create(vCheck, prmLangs::_(vMsg), vKind, NamedControl(vControl));
    };
    const bool useAccDealer = kind != nullptr && kind->UseAccDealer();
    const bool useBranch = kind != nullptr && kind->UseBranch();
    const bool useSubAccount = kind != nullptr && kind->UseSubAccount();
    const bool useDoc = kind != nullptr && kind->UseDoc();
    const bool useAccMaterials = kind != nullptr && kind->UseAccMaterials();
    const TCurrencyInfo currency = BillCur();

    item(info.Account == 0 && !info.ZeroAccount, "الحساب غير محدد", "AccEdit");
    item(info.Warehouse == 0, "المستودع غير محدد", "WarehouseEdit");
    item(info.Date == 0, "التاريخ غير محدد", "DateEdit");
    // The lookup is made only for a bill with an account and no sub-account, as it could not
    // matter otherwise.
    bool needSubAccount = false;
    if (info.SubAccount == 0 && info.Account != 0)
        if (TAccAgent* agent = vqaClasses::AccAgent()) needSubAccount = vqaClasses::LookupUseSubAccount(*agent, info.Account);
    item(needSubAccount, "الحساب الثانوي فارغ", "SubAccountEdit");
    item(useAccDealer && info.AccDealer == 0, "يجب تحديد المندوب", "DealerEdit");
    // A commission needs a dealer even when the kind itself does not ask for one.
    item(info.Commission != Currency() && info.AccDealer == 0, "يجب تحديد المندوب", "DealerEdit");
    item(useBranch && info.Branch == 0, "يجب تحديد الفرع", "BranchEdit");
    item(useSubAccount && info.SubAccount == 0, "يجب تحديد الثاوي", "SubAccountEdit");
    item(useDoc && info.Doc.empty(), "يجب تحديد الوثيقه", "DocEdit");
    // A currency edit showing text that found no currency names none: the
    // bill is refused rather than saved in the currency it had before.
    const auto* curEdit = dynamic_cast<const TprmDataEdit*>(NamedControl("CurEdit"));
    item(currency.ID == 0 || (curEdit != nullptr && curEdit->IsError()), "يجب تحديد العمله", "CurEdit");
    item(currency.Equ == 0, "يجب تحديد التحويل", "EquEdit");
    // Tested for new bills by ordinary users, and only if the kind sets a limit. With a limit of
    // 30 days, 30 still passes and 31 is refused.
    bool unpaid = false;
    if (DBState() == dbsNew && !isAdmin && kind != nullptr && kind->MaxUnpaidDays() != 0)
        if (TstcAgent* agent = stcClasses::stcAgent())
            unpaid = agent->MaxAccUnpaidDays(Muniment(), info.Account) > kind->MaxUnpaidDays();
    item(unpaid, "تجاوز ايام التسديد", "AccEdit");
    item(useAccMaterials && info.AccMaterial == 0, "يجب تحديد حساب الحركه", "AccMaterialsEdit");
    if (FItemsGrid == nullptr) return;

    // The discount against the lines' total before it lowered their taxes.
    const Currency total = FItemsGrid->UndiscountedTotal();
    const Currency discount = info.Discount;
    // A discount equal to the total is accepted, which makes a bill of value zero.
    item(discount > total, "الحسم اكبر من قيمة الفاتورة", "DiscountEdit");
    TstcAgent* stock = stcClasses::stcAgent();
    if (stock != nullptr && stock->UserOptions.LimitDiscount && kind != nullptr && kind->MunData().Kind == 11) {
        bool over = false;
        // A zero total would mean a division by zero, so there any discount counts as over the
        // limit. Otherwise it is compared as a percentage: 30 on a total of 200 is 15 percent, too
        // much for a user limited to 10.
        if (total == Currency())
            over = discount != Currency();
        else
            over = discount.ToDouble() / total.ToDouble() * 100.0 > stock->UserOptions.DiscountRate.ToDouble();
        // The user's session decides how severe this breach is, unlike the checks above, which use
        // the default of an error.
        const TprmValidateKind validateKind = session != nullptr ? session->GetUserValidateKind() : vkError;
        item(over, "تجاوز نسبة الحسم", "DiscountEdit", validateKind);
    }
    FItemsGrid->InitPostValidators();
}

// Fills the parameters of the columns registered in DoGatherSQL just before the bill is written.
// The order matters: blank lines go first, then the lines are counted and take their discount
// shares, and only then are the totals read from the grid's columns.
void TstcBilMunimentForm::DoBeforePost(Int64 vID, TkvcSQLCommand& Command) {
    TstcMunimentForm::DoBeforePost(vID, Command);
    Integer count = 0;
    if (FItemsGrid != nullptr) {
        FItemsGrid->RemoveEmptyLines();
        count = ItemsCount();
        // A screen whose discount edit changed unseen: the lines as stored.
        ShowBillDiscount(true);
    }
    kvFields::WriteAsInteger(Command.Param("BilCount"), count);
    kvFields::WriteAsCurrency(Command.Param("BilCurDebit"), BilCurDebit());
    kvFields::WriteAsCurrency(Command.Param("BilCurCredit"), BilCurCredit());
    kvFields::WriteAsCurrency(Command.Param("BilDebit"), BilDebit());
    kvFields::WriteAsCurrency(Command.Param("BilCredit"), BilCredit());
    kvFields::WriteAsCurrency(Command.Param("BilRound"), BilRound());
    kvFields::WriteAsNullString(Command.Param("BilRefUID"), FBilRefUID);
    const TCurrencyInfo currency = BillCur();
    BillCurChanged();
    kvFields::WriteAsForeign(Command.Param("BilCur"), currency.ID);
    kvFields::WriteAsDouble(Command.Param("BilEqu"), currency.Equ);
    // The header discount keeps the sign of the kind's direction.
    TstcBaseBillMuniment* kind = GetMunItem();
    // The parameter exists only if the discount is among the gathered fields, hence the test. Its
    // value is already in the command as typed, so the sign must be turned exactly once: 10
    // becomes -10.
    if (kind != nullptr && kind->GetDirection() == -1 && Command.Params().Param("BilDiscount") != nullptr) {
        TkvcParam* param = Command.Param("BilDiscount");
        kvFields::WriteAsCurrency(param, -kvFields::ReadAsCurrency(param));
    }
}

// Follow-up work on a saved bill. The kind and ID are taken at the start, and the payment is
// logged before FInternalPay is cleared. The dialogs are optional hooks and are tested before use.
void TstcBilMunimentForm::DoAfterPost(TprmDBState OldState) {
    TstcBaseBillMuniment* kind = GetMunItem();
    const Integer kindID = Muniment();
    const Int64 bill = ID();
    if (kind != nullptr && kind->AutoBilDescriptors() && stcDBForms::Dialogs().EditBilDescriptors)
        (void)stcDBForms::Dialogs().EditBilDescriptors(kindID, bill);
    if (OldState == dbsNew && kind != nullptr) {
        const bool showPayBack = kind->ProcessInternalPay() && FInternalPay.Paid != Currency();
        if (showPayBack) {
            // Change is what was paid beyond the amount due: paying 100 on a bill of 95 shows 5.
            // The change dialog is for payments without a payment kind of their own; the log then
            // records the kind's cash payment kind instead.
            const Currency due = InternalBillCurValue();
            if (FInternalPay.PayMun == 0 && stcDBForms::Dialogs().PayBack)
                stcDBForms::Dialogs().PayBack(kind->CashPayMuniment(), FInternalPay.Paid - due);
            if (TstcAgent* agent = stcClasses::stcAgent())
                agent->LogInternalPay(kindID, bill, due, FInternalPay.Paid,
                                      FInternalPay.PayMun != 0 ? FInternalPay.PayMun : kind->CashPayMuniment());
        }
        PrintMaterials();
    }
    FInternalPay.Clear();
    TstcMunimentForm::DoAfterPost(OldState);
    ProcessAgenda(OldState == dbsNew);
}

void TstcBilMunimentForm::DoJournalLocked(bool vAuto) {
    // Clearance needs the driver's own "after lock" setting, which the kinds
    // do not carry yet; the lock command's notices follow.
    TstcMunimentForm::DoJournalLocked(vAuto);
}

// Lines the user may not see are missing from the grid but were counted at the save. With a stored
// count of 5 and 3 lines loaded, the bill has hidden lines, and editing, deleting, previewing and
// printing are refused.
bool TstcBilMunimentForm::DoCheckHiddenItems() {
    return FItemsGrid != nullptr && ItemsCount() != FBilCount;
}

// Refused with hidden lines, since the output would show a bill without some of its lines.
// DoPrintReport applies the same rule, as printing does not have to pass through the preview.
void TstcBilMunimentForm::DoPreviewReport() {
    if (IsHiddenItems()) return stcDBForms::ShowError(vqaDBForms::MsgHiddenBands);
    TstcMunimentForm::DoPreviewReport();
}

void TstcBilMunimentForm::DoPrintReport() {
    if (IsHiddenItems()) return stcDBForms::ShowError(vqaDBForms::MsgHiddenBands);
    TstcMunimentForm::DoPrintReport();
}

// Lists the rights an administrator can grant on this form. The base form's come first, and are
// asked for even when vPrivileges is null.
void TstcBilMunimentForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TstcMunimentForm::EnumPrivileges(vSeedItem, vPrivileges);
    if (vPrivileges == nullptr) return;
    for (const char* name : stcDBForms::BillPrivileges)
        TPrivilege::Create(vPrivileges, name);
    vqrImportWizards().EnumPrivileges(vSeedItem, vPrivileges);
    for (const char* name : {"Clearance", "PriceCost", "PriceAccount"})
        TPrivilege::Create(vPrivileges, name);
    // One per price type, by its name.
    if (TkvcSQLTransaction* transaction = Transaction()) {
        // The price types are data, so their privileges are read at run time. The name itself is
        // the key, which means that renaming a price type gives it a new privilege name. Without a
        // transaction these are left out and the rest are still listed.
        std::unique_ptr<TkvcSQLCommand> command =
            transaction->CreateCommand("select \"SelmName\" from \"Prices\" order by \"SelmID\"");
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
            TPrivilege::Create(vPrivileges, kvFields::ReadAsString(command->Fields()->Items(0)));
    }
    for (const char* name : {"ProdOutItemsGrid", "ProdInItemsGrid"})
        TPrivilege::Create(vPrivileges, name);
}
