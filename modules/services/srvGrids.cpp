/*
 * Fills, edits and stores the grids of services and their bills: a service's descriptors and
 * expense split, the expense lines and descriptor values of a bill, and the unsettled bills to
 * pay. Columns read and write the active row, so methods call SetActiveRow before they touch a
 * row's cells. LoadService copies a service's split to a bill, UpdatePrices works out its totals
 * from the bill's quantity and total, and DoWriteGrid stores or WriteBands posts the result. Both
 * CreateFormula methods name their variables alike, so one formula text fits either descriptor
 * grid.
 */
#include "modules/services/srvGrids.h"

#include "modules/services/srvClasses.h"
#include "modules/services/srvClassesWriter.h"
#include "modules/services/srvDBCtrls.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/kinds/vqaClassesPayments.h"
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmEnginesFormulas.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmStrings.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlFormat.h"

#include <functional>
#include <set>

namespace {

std::string SrvGridText(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsString(vCommand.Field(vField));
}

Integer SrvGridInteger(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsInteger(vCommand.Field(vField));
}

// vValue / vDivisor rounded once to four decimals; vValue for a divisor of 0.
Currency SrvGridDivide(Currency vValue, Currency vDivisor, int64_t vScale) {
    // Guards the division below; vScale is not applied to the value handed back here.
    if (vDivisor == Currency()) return vValue;
    // Raw values carry Currency::Scale, which the division cancels, so it is multiplied in again
    // first. With a scale of 10000, 25 over 200 at vScale 100 is 250000 * 10000 * 100 / 2000000 =
    // 125000, or 12.5. The product is held in 128 bits because at vScale 100 amounts above some
    // 922 million would overflow 64.
    return Currency::FromRaw(static_cast<int64_t>(
        rtl::DivideRoundingToEven(static_cast<__int128>(vValue.Raw()) * Currency::Scale * vScale, vDivisor.Raw())));
}

Integer SrvGridParamInteger(const std::shared_ptr<IMiscParams>& vParams, const char* vName) {
    // A missing bag counts as 0, which the callers take as no service or no bill account.
    return vParams != nullptr ? prmClasses::ParamAsInteger(vParams->ItemOfName(vName)) : 0;
}

} // namespace

// ============================================================================
// Columns
// ============================================================================

std::unique_ptr<TprmCustomEdit> TServiceCol::CreateDataEdit() {
    return std::make_unique<TServicesEdit>();
}

TsrvDescriptorCol::TsrvDescriptorCol() {
    IncludeDscGuids({srvClasses::DscGuidServices});
}

// ============================================================================
// TsrvDescriptorsGrid
// ============================================================================

TsrvDescriptorsGrid::TsrvDescriptorsGrid() {
    SetSkinStyle(sknNone);
    SetScrollBars(ssNone);
}

// The base sets itself up first; the table, its master column and the one visible column are then
// named. SdscNumber has no column, since DoWriteGrid derives it from the order of the rows.
void TsrvDescriptorsGrid::DoInitDBInfo() {
    TsrvDBGrid::DoInitDBInfo();
    SetTableName("SrvDescriptors");
    SetIDFld("SdscMaster");
    DescriptorCol = CreateDBColumn<TsrvDescriptorCol>("SrvDescriptors", "SdscDescriptor", 140);
    DescriptorCol->SetTitle(prmLangs::_("الواصفه"));
}

void TsrvDescriptorsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction* transaction = Transaction();
    // Leaves before Clear(), so without a transaction the rows already in the grid stay as they
    // are.
    if (transaction == nullptr) return;
    const prmGrids::TUpdateScope update(*this);
    Clear();
    // The inner join gives each descriptor its name and drops a line whose descriptor no longer
    // exists. The order by SdscNumber restores the order in which DoWriteGrid numbered the rows.
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"SdscDescriptor\", \"DscName\" from \"SrvDescriptors\" inner join \"Descriptors\" on \"DscID\" = "
        "\"SdscDescriptor\" where \"SdscMaster\" = ?Master order by \"SdscMaster\", \"SdscNumber\"");
    kvFields::WriteAsInt64(command->Param("Master"), vID);
    Integer row = 0;
    // An empty result ends the loop at once and leaves the grid cleared. Rows are filled from 0
    // without gaps, whatever numbers the stored lines have.
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        DescriptorCol->SetDataInfo(SrvGridInteger(*command, "SdscDescriptor"), SrvGridText(*command, "DscName"));
    }
}

// Only inserts, so the master's earlier lines must be gone before this runs, or they would stay
// beside the new ones.
void TsrvDescriptorsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command =
        CreateCommand(prmSQL::ForInsert("SrvDescriptors", {"SdscMaster", "SdscNumber", "SdscDescriptor"}), "write");
    command->Prepare();
    // The master is bound once and holds for every execution of the prepared insert; the loop
    // rebinds just the number and the descriptor.
    kvFields::WriteAsInt64(command->Param("SdscMaster"), vID);
    // Descriptors already stored in this run. Rows holding 7, nothing, 7 and 9 are written as 7
    // with number 1 and 9 with number 2.
    std::set<Int64> written;
    Integer number = 1;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        SetActiveRow(row);
        const Int64 descriptor = DescriptorCol->AsData64();
        // Zero is tested first, so it never enters the set; insert() reports false for a
        // descriptor seen before. The number advances only after this test, which keeps the stored
        // numbers free of gaps.
        if (descriptor == 0 || !written.insert(descriptor).second) continue;
        kvFields::WriteAsInteger(command->Param("SdscNumber"), number++);
        kvFields::WriteAsInt64(command->Param("SdscDescriptor"), descriptor);
        (void)command->Execute(false);
    }
}

// Gives the caller a new formula that knows one variable per descriptor in the grid, each with the
// value 0. Descriptor 12 becomes DSC12 with the descriptor's text as its caption.
// TsrvBillDescriptorsGrid::CreateFormula registers the same names with the bill's real values, so
// the naming must change in both or in neither. The active row is left on the last filled row.
std::unique_ptr<TprmFormula> TsrvDescriptorsGrid::CreateFormula() {
    std::unique_ptr<TprmFormula> formula = rtl::New<TprmFormula>();
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        SetActiveRow(row);
        const Int64 descriptor = DescriptorCol->AsData64();
        if (descriptor != 0)
            formula->Variables().RegisterVar("DSC" + std::to_string(descriptor), DescriptorCol->AsString(),
                                             Variant(Currency()));
    }
    return formula;
}

// ============================================================================
// TsrvAccExpenseGrid
// ============================================================================

TsrvAccExpenseGrid::TsrvAccExpenseGrid() {
    SetSkinStyle(sknNone);
    SetScrollBars(ssNone);
}

// Also run by the bill's grid, which inherits these five columns and then puts its own table and
// master column in place.
void TsrvAccExpenseGrid::DoInitDBInfo() {
    TsrvDBGrid::DoInitDBInfo();
    SetTableName("SrvAccExpense");
    SetIDFld("SaceMaster");
    AccountCol = CreateDBColumn<TvqaAccountCol>("SrvAccExpense", "SaceAccount", 140);
    AccBenefitCol = CreateDBColumn<TvqaAccountCol>("SrvAccExpense", "SaceAccBenefit", 140);
    RateCol = CreateDBColumn<TprmDBCurrencyColumn>("SrvAccExpense", "SaceRate", 80);
    ValueCol = CreateDBColumn<TprmDBCurrencyColumn>("SrvAccExpense", "SaceValue", 80);
    PriceCol = CreateDBColumn<TprmDBCurrencyColumn>("SrvAccExpense", "SacePrice", 80);
    // The array copies the column pointers, so it has to come after the CreateDBColumn calls that
    // set them.
    const std::pair<TprmCustomColumn*, const char*> titles[] = {{AccountCol, "الحساب"},
                                                                {AccBenefitCol, "الحساب المقابل"},
                                                                {RateCol, "النسبة المئوية"},
                                                                {ValueCol, "القيمة"},
                                                                {PriceCol, "السعر"}};
    for (const auto& [column, title] : titles)
        column->SetTitle(prmLangs::_(title));
}

// Keeps a line to one kind of amount: entering a rate, a value or a price sets the other two to 0.
// A line with price 5 that is given a rate of 10 ends with rate 10, value 0 and price 0. A change
// in another column passes through without touching the amounts.
void TsrvAccExpenseGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TsrvDBGrid::DoCellChanged(Column, Cell);
    // Loading and recalculation run inside an update scope and must not trigger this rule. The
    // flag stops the changes made by ChangeAmounts from starting a second round.
    if (Column == nullptr || IsUpdating() || FChangingAmounts) return;
    ChangeAmounts(Cell, [&] {
        if (Column == RateCol) {
            PriceCol->SetAsCurrency(Currency());
            ValueCol->SetAsCurrency(Currency());
        } else if (Column == ValueCol) {
            PriceCol->SetAsCurrency(Currency());
            RateCol->SetAsCurrency(Currency());
        } else if (Column == PriceCol) {
            ValueCol->SetAsCurrency(Currency());
            RateCol->SetAsCurrency(Currency());
        }
    });
}

// Runs vChange with the changed cell's row active, because the column setters act on the active
// row, and then returns to the row that was active before. A null Cell means the active row
// itself. The bill's grid uses it too, for its totals.
void TsrvAccExpenseGrid::ChangeAmounts(TprmGridCell* Cell, const std::function<void()>& vChange) {
    const Integer active = ActiveRow();
    const Integer row = Cell != nullptr ? Cell->Row() : active;
    if (row != active) SetActiveRow(row);
    // The cells set here come back as changes of their own: one pass only.
    FChangingAmounts = true;
    try {
        vChange();
    } catch (...) {
        // The flag has to fall on failure as well; left standing, it would make DoCellChanged
        // ignore every later edit in this grid.
        FChangingAmounts = false;
        throw;
    }
    FChangingAmounts = false;
    if (row != active) SetActiveRow(active);
}

// Executes the command and fills the columns that both expense grids share. The caller clears the
// grid, binds the parameters and names the result columns Account, AccBenefit, Rate, Value, Price,
// AccName and AccBenefitName, as ReadSplit and the bill's DoReadGrid do. An account equal to
// vBillAccount is left blank; 0 turns that off.
void TsrvAccExpenseGrid::FillRows(TkvcSQLCommand& vCommand, Integer vBillAccount) {
    Integer row = 0;
    for (bool more = vCommand.Execute(true); more && !vCommand.Done(); more = vCommand.Next()) {
        SetActiveRow(row++);
        const Integer account = SrvGridInteger(vCommand, "Account");
        const Integer benefit = SrvGridInteger(vCommand, "AccBenefit");
        // A blank cell stands for the bill's own account, which the bill's DoWriteGrid puts back.
        // With a bill account of 50, a line stored as 50 and 70 shows a blank and 70. The cell is
        // skipped, not emptied, so it relies on the grid having been cleared.
        if (account != vBillAccount || vBillAccount == 0)
            AccountCol->SetDataInfo(account, SrvGridText(vCommand, "AccName"));
        if (benefit != vBillAccount || vBillAccount == 0)
            AccBenefitCol->SetDataInfo(benefit, SrvGridText(vCommand, "AccBenefitName"));
        RateCol->SetAsCurrency(kvFields::ReadAsCurrency(vCommand.Field("Rate")));
        ValueCol->SetAsCurrency(kvFields::ReadAsCurrency(vCommand.Field("Value")));
        PriceCol->SetAsCurrency(kvFields::ReadAsCurrency(vCommand.Field("Price")));
    }
}

// Loads a service's own split from SrvAccExpense. It serves the service's grid through DoReadGrid
// and the bill's grid through LoadService, so it must keep to the columns both have.
void TsrvAccExpenseGrid::ReadSplit(Int64 vService) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    // Open during the whole fill: outside an update, storing the rate, then the value, then the
    // price would each set the other two to 0 through DoCellChanged.
    const prmGrids::TUpdateScope update(*this);
    Clear();
    // The left joins keep a line whose account is null, which is how DoWriteGrid stores an empty
    // one; an inner join would lose it. Accounts is joined twice, once for each side of the line.
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"SaceAccount\" as \"Account\", \"SaceAccBenefit\" as \"AccBenefit\", \"SaceRate\" as \"Rate\", "
        "\"SaceValue\" as \"Value\", \"SacePrice\" as \"Price\", a.\"ElmName\" as \"AccName\", b.\"ElmName\" as "
        "\"AccBenefitName\" from \"SrvAccExpense\" left join \"Accounts\" a on a.\"ElmID\" = \"SaceAccount\" left "
        "join \"Accounts\" b on b.\"ElmID\" = \"SaceAccBenefit\" where \"SaceMaster\" = ?Master order by "
        "\"SaceMaster\", \"SaceNumber\"");
    kvFields::WriteAsInt64(command->Param("Master"), vService);
    // No bill is involved here, so 0 has each stored account shown.
    FillRows(*command, 0);
}

void TsrvAccExpenseGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    ReadSplit(vID);
}

// Writes the filled rows in grid order, numbered from 1 with blank rows skipped. Like the
// descriptors' writer it only inserts, and the master stays bound for all rows.
void TsrvAccExpenseGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command =
        CreateCommand(prmSQL::ForInsert("SrvAccExpense", {"SaceMaster", "SaceNumber", "SaceAccount", "SaceAccBenefit",
                                                          "SaceRate", "SaceValue", "SacePrice"}),
                      "write");
    command->Prepare();
    kvFields::WriteAsInt64(command->Param("SaceMaster"), vID);
    Integer number = 1;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        SetActiveRow(row);
        kvFields::WriteAsInteger(command->Param("SaceNumber"), number++);
        // WriteAsForeign is used in place of a plain integer write because an id of 0 names no row
        // and has to be stored as null.
        kvFields::WriteAsForeign(command->Param("SaceAccount"), AccountCol->AsData64());
        kvFields::WriteAsForeign(command->Param("SaceAccBenefit"), AccBenefitCol->AsData64());
        kvFields::WriteAsCurrency(command->Param("SaceRate"), RateCol->AsCurrency());
        kvFields::WriteAsCurrency(command->Param("SaceValue"), ValueCol->AsCurrency());
        kvFields::WriteAsCurrency(command->Param("SacePrice"), PriceCol->AsCurrency());
        (void)command->Execute(false);
    }
}

// Adds a check for each filled row after the base's own: a line needs a rate, a value or a price
// other than 0. Blank rows are passed over here just as in DoWriteGrid, so they cannot hold up a
// post.
void TsrvAccExpenseGrid::DoInitPostValidators() {
    TsrvDBGrid::DoInitPostValidators();
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        SetActiveRow(row);
        const bool noAmount = RateCol->AsCurrency() == Currency() && ValueCol->AsCurrency() == Currency() &&
                              PriceCol->AsCurrency() == Currency();
        TprmValidateItem::Create(noAmount, prmLangs::_("services->msgInvalidValue"), vkError, this);
    }
}

// ============================================================================
// TsrvBillAccExpenseGrid
// ============================================================================

void TsrvBillAccExpenseGrid::DoInitDBInfo() {
    // The base creates the shared columns against SrvAccExpense; just the table name and master
    // column are replaced afterwards. The inherited columns therefore keep their Sace names, and
    // the read and write methods below spell out the Slae names themselves.
    TsrvAccExpenseGrid::DoInitDBInfo();
    SetTableName("SbilAccExpense");
    SetIDFld("SlaeMaster");
    TotalCol = CreateDBColumn<TprmDBCurrencyColumn>("SbilAccExpense", "SlaeTotal", 80);
    NoteCol = CreateDBColumn<TprmDBStringColumn>("SbilAccExpense", "SlaeNote", 140);
    TotalCol->SetTitle(prmLangs::_("الاجمالي"));
    NoteCol->SetTitle(prmLangs::_("ملاحظات"));
}

// Works on the active row and on the quantity and total last given to UpdatePrices, so both must
// be current before it is called.
Currency TsrvBillAccExpenseGrid::ActiveLineTotal() const {
    return srvClasses::ExpenseLineTotal(RateCol->AsCurrency(), ValueCol->AsCurrency(), PriceCol->AsCurrency(), SrvQnt,
                                        SrvTotal);
}

void TsrvBillAccExpenseGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    // The base goes first, so the amounts that no longer apply are already 0 when the total is
    // worked out. Its flag is down again by the time it returns, which lets this second pass run;
    // the changes made inside either pass stop at the test below.
    TsrvAccExpenseGrid::DoCellChanged(Column, Cell);
    if (Column == nullptr || IsUpdating() || FChangingAmounts) return;
    ChangeAmounts(Cell, [&] { TotalFollows(Column); });
}

// Keeps a line's total and its amount in step, in whichever direction the edit came. For a bill
// with SrvTotal 200 and SrvQnt 4, a rate of 10 gives a total of 20, a value of 15 gives 15 and a
// price of 3 gives 12. Expects the edited row to be active, which ChangeAmounts sees to.
void TsrvBillAccExpenseGrid::TotalFollows(TprmCustomColumn* Column) {
    if (Column == RateCol) {
        TotalCol->SetAsCurrency(srvClasses::PercentOf(SrvTotal, RateCol->AsCurrency()));
    } else if (Column == ValueCol) {
        TotalCol->SetAsCurrency(ValueCol->AsCurrency());
    } else if (Column == PriceCol) {
        TotalCol->SetAsCurrency(SrvQnt * PriceCol->AsCurrency());
    } else if (Column == TotalCol) {
        // The total typed is carried back to the line's own amount kind.
        const Currency total = TotalCol->AsCurrency();
        // The amount that is not 0 tells the line's kind. With SrvTotal 200, typing a total of 30
        // on a rate line sets the rate to 30 / 200 * 100 = 15. A line with no amount at all just
        // keeps the typed total.
        if (RateCol->AsCurrency() != Currency()) {
            // With a bill total of 0 no rate can be derived, so the old one stays. The result has
            // four decimals: a total of 10 out of 300 gives 3.3333, while the total itself stays
            // as typed.
            if (SrvTotal != Currency()) RateCol->SetAsCurrency(SrvGridDivide(total, SrvTotal, 100));
        } else if (PriceCol->AsCurrency() != Currency()) {
            // With a quantity of 4, a typed total of 30 gives a price of 7.5; a quantity of 0
            // leaves the price alone.
            if (SrvQnt != Currency()) PriceCol->SetAsCurrency(SrvGridDivide(total, SrvQnt, 1));
        } else if (ValueCol->AsCurrency() != Currency()) {
            ValueCol->SetAsCurrency(total);
        }
    }
}

// To be called when the bill's quantity or total changes. Both are remembered for later cell
// edits, and each filled line's total is then worked out again from its rate, value or price,
// replacing a total that was typed.
void TsrvBillAccExpenseGrid::UpdatePrices(Currency vQnt, Currency vTotal) {
    SrvQnt = vQnt;
    SrvTotal = vTotal;
    const Integer active = ActiveRow();
    {
        // The scope keeps DoCellChanged out while totals are set. Otherwise each new total would
        // be carried back by TotalFollows and change the very rate or price it was derived from.
        const prmGrids::TUpdateScope update(*this);
        for (Integer row = 0; row < RowCount(); ++row) {
            if (Columns()->GetIsEmpty(row)) continue;
            SetActiveRow(row);
            TotalCol->SetAsCurrency(ActiveLineTotal());
        }
        SetActiveRow(active);
    }
    // Called after the block, so the update scope has closed by the time the grid is asked to
    // redraw.
    Invalidate();
}

// Replaces the bill's lines with the split of service vID. ReadSplit leaves the totals unset, so
// UpdatePrices must follow it; it gets the stored quantity and total back unchanged. The grid is
// marked modified because these lines are not yet stored for the bill. Without a transaction
// nothing changes, the mark included.
void TsrvBillAccExpenseGrid::LoadService(Integer vID) {
    if (Transaction() == nullptr) return;
    ReadSplit(vID);
    UpdatePrices(SrvQnt, SrvTotal);
    SetModified(true);
}

// Reads a saved bill's lines with their stored totals, which are not worked out again. SrvQnt and
// SrvTotal are not set here; they come from UpdatePrices.
void TsrvBillAccExpenseGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    const prmGrids::TUpdateScope update(*this);
    Clear();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"SlaeAccount\" as \"Account\", \"SlaeAccBenefit\" as \"AccBenefit\", \"SlaeRate\" as \"Rate\", "
        "\"SlaeValue\" as \"Value\", \"SlaePrice\" as \"Price\", \"SlaeTotal\", \"SlaeNote\", a.\"ElmName\" as "
        "\"AccName\", b.\"ElmName\" as \"AccBenefitName\" from \"SbilAccExpense\" left join \"Accounts\" a on "
        "a.\"ElmID\" = \"SlaeAccount\" left join \"Accounts\" b on b.\"ElmID\" = \"SlaeAccBenefit\" where "
        "\"SlaeMaster\" = ?Master order by \"SlaeMaster\", \"SlaeNumber\"");
    kvFields::WriteAsInt64(command->Param("Master"), vID);
    // FillRows sets just the columns shared with the service's grid and runs through the whole
    // result, so the command is executed again below for the total and the note.
    FillRows(*command, SrvGridParamInteger(vParams, "SbilAccount"));
    Integer row = 0;
    // Row n of this pass must be row n of the first one. Both run the same statement with the same
    // master, and the order by SlaeNumber lines them up.
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        TotalCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("SlaeTotal")));
        NoteCol->SetAsString(SrvGridText(*command, "SlaeNote"));
    }
}

void TsrvBillAccExpenseGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    // The same parameter that DoReadGrid uses to blank cells, so the two mirror each other. For
    // bill account 50, a line showing a blank and 70 is stored as 50 and 70, then shown as a blank
    // and 70 again. Without the parameter, blank accounts are stored as null.
    const Integer billAccount = SrvGridParamInteger(vParams, "SbilAccount");
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        prmSQL::ForInsert("SbilAccExpense", {"SlaeMaster", "SlaeNumber", "SlaeAccount", "SlaeAccBenefit", "SlaeRate",
                                             "SlaeValue", "SlaePrice", "SlaeTotal", "SlaeNote"}),
        "write");
    command->Prepare();
    kvFields::WriteAsInt64(command->Param("SlaeMaster"), vID);
    // Bill lines count from 0, unlike the service's split, which counts from 1.
    Integer number = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        SetActiveRow(row);
        const Int64 account = AccountCol->AsData64();
        const Int64 benefit = AccBenefitCol->AsData64();
        kvFields::WriteAsInteger(command->Param("SlaeNumber"), number++);
        // An empty account stands for the bill's.
        kvFields::WriteAsForeign(command->Param("SlaeAccount"), account != 0 ? account : billAccount);
        kvFields::WriteAsForeign(command->Param("SlaeAccBenefit"), benefit != 0 ? benefit : billAccount);
        kvFields::WriteAsCurrency(command->Param("SlaeRate"), RateCol->AsCurrency());
        kvFields::WriteAsCurrency(command->Param("SlaeValue"), ValueCol->AsCurrency());
        kvFields::WriteAsCurrency(command->Param("SlaePrice"), PriceCol->AsCurrency());
        // The total is stored as it stands in the grid, so one that was typed survives even where
        // the rounded rate would give a slightly different amount.
        kvFields::WriteAsCurrency(command->Param("SlaeTotal"), TotalCol->AsCurrency());
        kvFields::WriteAsString(command->Param("SlaeNote"), NoteCol->AsString());
        (void)command->Execute(false);
    }
}

// Hands the filled lines to vData in place of the expenses it held. Blank accounts are passed on
// as 0 and not replaced by the bill's account, unlike in DoWriteGrid and WriteBands, so the
// receiver has to deal with them.
void TsrvBillAccExpenseGrid::WriteExpenses(TsrvData& vData) {
    vData.Clear();
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        SetActiveRow(row);
        vData.RegisterExpenses(static_cast<Integer>(AccountCol->AsData64()),
                               static_cast<Integer>(AccBenefitCol->AsData64()), RateCol->AsCurrency(),
                               ValueCol->AsCurrency(), PriceCol->AsCurrency(), TotalCol->AsCurrency(),
                               NoteCol->AsString());
    }
}

// Posts the expense lines to a voucher, one pair of entries for each line that counts. vAcc takes
// the place of a blank account, and the note goes along as the text.
void TsrvBillAccExpenseGrid::WriteBands(TVouWriter& Writer, Integer vAcc, TDateTime vDate, Integer vCur,
                                        double vEqu) {
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        SetActiveRow(row);
        const Integer account = static_cast<Integer>(AccountCol->AsData64());
        const Integer benefit = static_cast<Integer>(AccBenefitCol->AsData64());
        const Currency total = TotalCol->AsCurrency();
        // With both sides blank, vAcc would be posted against itself, so the line is left out, as
        // is one with a total of 0.
        if ((account == 0 && benefit == 0) || total == Currency()) continue;
        // Advanced after the test above, so skipped lines use up no face and each posted pair has
        // its own.
        Writer.IncFace();
        srvClasses::RegisterPair(Writer, total, account != 0 ? account : vAcc, benefit != 0 ? benefit : vAcc, vDate,
                                 vCur, vEqu, NoteCol->AsString());
    }
}

// ============================================================================
// TsrvBillDescriptorsGrid
// ============================================================================

std::string TsrvBillDescriptorsGrid::DoGetDscdGuid() const {
    return srvClasses::DscGuidSrvBills;
}

void TsrvBillDescriptorsGrid::DoEnumDscGuids(std::vector<std::string>& Guids) const {
    // The base's kinds stay in the list; the services' kind is added because the rows offered here
    // come from the descriptors of the bill's service.
    TvqeDscDataGrid::DoEnumDscGuids(Guids);
    Guids.emplace_back(srvClasses::DscGuidServices);
}

// Shows the descriptors the bill has values for together with those its service asks for. The grid
// is cleared before the checks, so without a transaction or the two columns it ends up empty
// rather than keeping old rows.
void TsrvBillDescriptorsGrid::DoReadDescriptors(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    const prmGrids::TUpdateScope update(*this);
    Clear();
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr || FDescriptorCol == nullptr || FValueCol == nullptr) return;
    (void)DscList();
    // Both ids are joined into the SQL as text. They start as integers, so only digits and perhaps
    // a minus sign can get in.
    const std::string bill = std::to_string(vID);
    const std::string service = std::to_string(SrvGridParamInteger(vParams, "SbilService"));
    std::string sql;
    // A bill not saved yet is read as -1.
    if (vID > 0) {
        // The full join merges both sets of descriptors and coalesce takes whichever side has one:
        // a bill holding 3 and 5 for a service asking for 5 and 8 gives 3, 5 and 8. The later left
        // joins bring in the bill's value, missing for 8, and the service's number, missing for 3.
        // For type 100 the text shown is the list entry's name, matched by casting its id to text,
        // while DscdValue keeps the stored value.
        sql = "with \"BCTE\" as (select \"DscdDescriptor\" from \"DscData\" where \"DscdGuid\" = 'SrvBills' and "
              "\"DscdID\" = " + bill + "),\r\n"
              "\"SCTE\" as (select \"SdscDescriptor\" from \"SrvDescriptors\" where \"SdscMaster\" = " + service +
              "),\r\n"
              "\"DscCTE\" as (select coalesce(\"DscdDescriptor\", \"SdscDescriptor\") as \"Descriptor\" from "
              "\"BCTE\" full join \"SCTE\" on \"SdscDescriptor\" = \"DscdDescriptor\")\r\n"
              "select \"DscID\", \"DscName\", \"DscdValue\", case when \"DscType\" = 100 then \"DclName\" else "
              "\"DscdValue\" end as \"DcdValue\"\r\n"
              "from \"DscCTE\" inner join \"Descriptors\" on \"DscID\" = \"Descriptor\"\r\n"
              "left join \"DscData\" on \"DscdGuid\" = 'SrvBills' and \"DscdID\" = " + bill +
              " and \"DscdDescriptor\" = \"Descriptor\"\r\n"
              "left join \"SrvDescriptors\" on \"SdscMaster\" = " + service +
              " and \"SdscDescriptor\" = \"Descriptor\"\r\n"
              "left join \"DscLists\" on \"DclDescriptor\" = \"Descriptor\" and \"DclID\"::text = \"DscdValue\"\r\n";
    } else {
        // With no stored values to look for, the service's descriptors alone are listed. The two
        // empty columns give both branches the same result columns for the loop below.
        sql = "select \"DscID\", \"DscName\", '' as \"DscdValue\", '' as \"DcdValue\" from \"Descriptors\"\r\n"
              "inner join \"SrvDescriptors\" on \"SdscDescriptor\" = \"DscID\" and \"SdscMaster\" = " + service +
              "\r\n";
    }
    // Follows the service's numbering. A descriptor found only on the bill has no number and comes
    // last, so the example above is listed as 5, 8, 3 if the service numbers 5 before 8.
    sql += "order by \"SdscNumber\" nulls last";
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql);
    prmDBCtrls::RecentSQL(*command);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        FDescriptorCol->SetDataStringInfo(SrvGridText(*command, "DscID"), SrvGridText(*command, "DscName"));
        // The stored value and the text shown are kept apart, so a list entry appears by name
        // while its id remains the cell's data.
        FValueCol->SetDataStringInfo(SrvGridText(*command, "DscdValue"), SrvGridText(*command, "DcdValue"));
    }
}

// Builds the variables for a bill's formulas from the values now in the grid, saved or not. It
// goes through ValueRows(), so unlike the service's version it does not move the active row
// itself.
std::unique_ptr<TprmFormula> TsrvBillDescriptorsGrid::CreateFormula() {
    std::unique_ptr<TprmFormula> formula = rtl::New<TprmFormula>();
    for (const TvqeDscValueRow& row : ValueRows()) {
        if (row.Descriptor == 0) continue;
        const TvqeDscItem* item = DscList().Find(row.Descriptor);
        // Text that is not a number counts as 0, so an empty or worded answer does not stop the
        // formula from being built.
        const Currency value = rtl::StrToCurrDef(row.Text, Currency());
        formula->Variables().RegisterVar("DSC" + std::to_string(row.Descriptor),
                                         item != nullptr ? item->DscName : std::string(), Variant(value));
    }
    return formula;
}

// ============================================================================
// TsrvSQLDescriptorsGrid
// ============================================================================

void TsrvSQLDescriptorsGrid::DoEnumDscGuids(std::vector<std::string>& Guids) const {
    // The base's kinds come first; archives, accounts and services are then added to them.
    TvqrSQLDescriptorsGrid::DoEnumDscGuids(Guids);
    Guids.emplace_back("Archives");
    Guids.emplace_back(vqaClasses::DscGuidAccounts);
    Guids.emplace_back(srvClasses::DscGuidServices);
}

// ============================================================================
// TsrvPayBillsGrid
// ============================================================================

void TsrvPayBillsGrid::CreateColumns() {
    // The base must run first, since the loops below use columns it creates, such as DealerCol and
    // EquCol.
    TvqaCustomPayGroupsGrid::CreateColumns();
    ServiceCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(this, "Service", prmLangs::_("الخدمه"), 160, "");
    TaxRateCol = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(this, "TaxRate", prmLangs::_("نسبه الضريبه"), 80, "");
    for (TprmCustomColumn* column : std::initializer_list<TprmCustomColumn*>{ServiceCol, DealerCol, TaxRateCol})
        column->SetReadOnly(true);
    // Hidden columns still carry data: DoReadData fills the rate in EquCol and reads it back to
    // work out the remaining amount.
    for (TprmCustomColumn* column :
         std::initializer_list<TprmCustomColumn*>{DateCol, MunNumberCol, AvailableBalanceCol, CurCol, EquCol})
        if (column != nullptr) column->SetVisible(false);
}

// Lists the bills whose journal is still open, one per row, with the unpaid amount, the account's
// balances and a proposed kind of payment. The base reads first; without a transaction or an
// accounting agent nothing more is added. A 0 for the account, the branch or either date means no
// limit on it.
void TsrvPayBillsGrid::DoReadData(const std::shared_ptr<IMiscParams>& vParams) {
    TvqaCustomPayGroupsGrid::DoReadData(vParams);
    TkvcSQLTransaction* transaction = GetTransaction();
    TvqeSession* session = vqeSession();
    TAccAgent* agent = session != nullptr ? session->Agents().Find<TAccAgent>() : nullptr;
    if (transaction == nullptr || agent == nullptr) return;
    const auto param = [&](const char* vName) { return vParams ? vParams->ItemOfName(vName) : nullptr; };
    const Integer account = prmClasses::ParamAsInteger(param("Account"));
    const Integer branch = prmClasses::ParamAsInteger(param("Branch"));
    const TDateTime fromDate = prmClasses::ParamAsDateTime(param("FromDate"));
    const TDateTime toDate = prmClasses::ParamAsDateTime(param("ToDate"));

    TSQLGather gather(TSQLName("SrvBills"));
    gather.RegisterField({TSQLName("JurElmDebit"),  TSQLName("JurElmCredit"),   TSQLName("SbilID"),
                          TSQLName("SbilJournal"),  TSQLName("SbilAccount"),    TSQLName("SbilMuniment"),
                          TSQLName("SbilService"),  TSQLName("SbilBranch"),     TSQLName("SbilSubAccount"),
                          TSQLName("SbilAccDealer"), TSQLName("SbilDate"),      TSQLName("SbilCur"),
                          TSQLName("SbilEqu"),      TSQLName("SbilNote"),       TSQLName("SbilDoc"),
                          TSQLName("SbilTotal"),    TSQLName("SbilTaxRate"),    TSQLName("SrvDirection"),
                          TSQLName("CurName"),      TSQLName("MunName"),        TSQLName("vabDebit"),
                          TSQLName("vabCredit"),    TSQLName("vabHoldDebit"),   TSQLName("vabHoldCredit")});
    // ElmName and ElmCode exist in several of the joined tables, so these fields need the table's
    // alias in front and a name of their own in the result.
    gather.RegisterField(TSQLName("aa.\"ElmName\""), false, TSQLName("AccName"));
    gather.RegisterField(TSQLName("aa.\"ElmCode\""), false, TSQLName("AccCode"));
    gather.RegisterField(TSQLName("dd.\"ElmName\""), false, TSQLName("DlrName"));
    gather.RegisterField(TSQLName("bb.\"ElmName\""), false, TSQLName("BrnName"));
    gather.RegisterField(TSQLName("ss.\"ElmName\""), false, TSQLName("SbaName"));
    gather.RegisterField(TSQLName("sr.\"ElmName\""), false, TSQLName("SrvName"));
    // Left joins keep a bill that lacks, say, a dealer or a branch. A bill without a journal still
    // drops out: its debit and credit are null, and the comparison in the filter below is then not
    // true.
    gather.RegisterJoin("left join \"Journals\" on \"JurID\" = \"SbilJournal\"");
    gather.RegisterJoin("left join \"Muniments\" on \"MunID\" = \"SbilMuniment\"");
    gather.RegisterJoin("left join \"Currencies\" on \"CurID\" = \"SbilCur\"");
    gather.RegisterJoin("left join \"Accounts\" aa on aa.\"ElmID\" = \"SbilAccount\"");
    gather.RegisterJoin("left join \"Accounts\" dd on dd.\"ElmID\" = \"SbilAccDealer\"");
    gather.RegisterJoin("left join \"Branches\" bb on bb.\"ElmID\" = \"SbilBranch\"");
    gather.RegisterJoin("left join \"SubAccounts\" ss on ss.\"ElmID\" = \"SbilSubAccount\"");
    gather.RegisterJoin("left join \"Services\" sr on sr.\"ElmID\" = \"SbilService\"");
    // The account's balance, and what of it held vouchers carry.
    gather.RegisterJoin(
        "left join lateral (select coalesce(sum(\"ItmDebit\"), 0) as \"vabDebit\", coalesce(sum(\"ItmCredit\"), 0) as "
        "\"vabCredit\", coalesce(sum(case when \"VuhIsHold\" then \"ItmDebit\" end), 0) as \"vabHoldDebit\", "
        "coalesce(sum(case when \"VuhIsHold\" then \"ItmCredit\" end), 0) as \"vabHoldCredit\" from \"VouItems\" "
        "left join \"viewVouHolds\" on \"VuhMaster\" = \"ItmMaster\" where \"ItmAccount\" = \"SbilAccount\") vb on true");
    // Only bills whose journal is not settled.
    gather.FilterCustom("\"JurElmDebit\"<>\"JurElmCredit\"", "and");
    // Each optional filter brings a named parameter into the statement. The bindings further down
    // repeat the same tests, so a filter added here needs its binding there under the same
    // condition.
    if (account != 0) gather.FilterCustom("\"SbilAccount\" = ?Account", "and");
    if (branch != 0) gather.FilterCustom("\"SbilBranch\" = ?Branch", "and");
    if (fromDate.Value != 0) gather.FilterCustom("\"SbilDate\" >= ?FromDate", "and");
    if (toDate.Value != 0) gather.FilterCustom("\"SbilDate\" <= ?ToDate", "and");
    // The id settles the order of bills with the same date, so it does not vary from one read to
    // the next.
    gather.RegisterOrder(TSQLName("SbilDate"));
    gather.RegisterOrder(TSQLName("SbilID"));

    // Either lookup may find nothing; the bills of that direction are then listed without a
    // proposed payment kind.
    TPaymentMuniment* payMun = vqaClasses::FindPayMuniment(*agent, prmClasses::ParamAsInteger(param("PayMun")));
    TPaymentMuniment* receiptMun = vqaClasses::FindPayMuniment(*agent, prmClasses::ParamAsInteger(param("ReceiptMun")));
    const TSQLText sql = gather.MakeSelectSQL();
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql.str());
        if (account != 0) kvFields::WriteAsInteger(command->Param("Account"), account);
        if (branch != 0) kvFields::WriteAsInteger(command->Param("Branch"), branch);
        if (fromDate.Value != 0) kvFields::WriteAsDateTime(command->Param("FromDate"), fromDate);
        if (toDate.Value != 0) kvFields::WriteAsDateTime(command->Param("ToDate"), toDate);
        // These helpers read from the command's current row at the moment they are called, so they
        // are of use only inside the loop.
        const auto money = [&](const char* vField) { return kvFields::ReadAsCurrency(command->Field(vField)); };
        const auto id = [&](const char* vField) { return SrvGridInteger(*command, vField); };
        Integer row = 0;
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next(), ++row) {
            SetActiveRow(row);
            const Int64 bill = kvFields::ReadAsInt64(command->Field("SbilID"));
            // The bill id is what DoUpdatePayment later compares with a payment's RefID to find
            // this row again.
            SetActiveIdentity(kvFields::ReadAsInt64(command->Field("SbilJournal")), bill);
            if (CheckedCol != nullptr) CheckedCol->SetAsBoolean(false);
            IDCol->SetAsInt64(bill);
            ServiceCol->SetDataInfo(id("SbilService"), SrvGridText(*command, "SrvName"));
            AccountCol->SetDataInfo(id("SbilAccount"), prmStrings::MergeCode(SrvGridText(*command, "AccCode"),
                                                                              SrvGridText(*command, "AccName")));
            BranchCol->SetDataInfo(id("SbilBranch"), SrvGridText(*command, "BrnName"));
            DealerCol->SetDataInfo(id("SbilAccDealer"), SrvGridText(*command, "DlrName"));
            SubAccountCol->SetDataInfo(id("SbilSubAccount"), SrvGridText(*command, "SbaName"));
            MunimentCol->SetDataInfo(id("SbilMuniment"), SrvGridText(*command, "MunName"));
            DateCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("SbilDate")));
            // Has to be set before RemainCol, which takes the rate from this cell.
            EquCol->SetAsDouble(kvFields::ReadAsDouble(command->Field("SbilEqu")));
            CurCol->SetDataInfo(id("SbilCur"), SrvGridText(*command, "CurName"));
            DocCol->SetAsString(SrvGridText(*command, "SbilDoc"));
            NoteCol->SetAsString(SrvGridText(*command, "SbilNote"));
            ValueCol->SetAsCurrency(money("SbilTotal"));
            TaxRateCol->SetAsCurrency(money("SbilTaxRate"));
            // The unpaid base amount in the bill's currency; 0 at a rate of 0.
            RemainCol->SetAsCurrency(
                vqaGridsPayGroups::LocalToCur(money("JurElmDebit") - money("JurElmCredit"), EquCol->AsDouble()));
            // Direction -1 proposes the payment kind and 1 the receipt kind. Other values propose
            // none, as when the bill's service is not found and the direction reads as 0.
            const Integer direction = id("SrvDirection");
            TPaymentMuniment* kind = direction == -1 ? payMun : direction == 1 ? receiptMun : nullptr;
            if (kind != nullptr) {
                PayMunimentCol->SetDataInfo(kind->ID(), kind->Name());
                // Navy marks receipts and maroon payments. If both parameters name the same kind,
                // its rows are navy.
                Columns()->SetActiveFontColor(kind == receiptMun ? clNavy : clMaroon);
            }
            // Sums over all the account's voucher items, so bills of one account show the same
            // balances. With debit 500, credit 200 and 100 of the debit on hold, the balance is
            // 300 and the available balance 300 - 100 = 200.
            BalanceCol->SetAsCurrency(money("vabDebit") - money("vabCredit"));
            AvailableBalanceCol->SetAsCurrency(money("vabDebit") - money("vabCredit") -
                                               (money("vabHoldDebit") - money("vabHoldCredit")));
            PayDocCol->SetAsString({});
            PayNoteCol->SetAsString({});
        }
    });
}

// Completes a payment with the tax rate and dealer of the bill it pays, after the base has filled
// in its part. When no row matches, what the base set is left alone.
void TsrvPayBillsGrid::DoUpdatePayment(TPaymentInfo& vInfo) {
    TvqaCustomPayGroupsGrid::DoUpdatePayment(vInfo);
    // The payment's row is the bill it pays.
    for (Integer row = 0; row < RowCount(); ++row) {
        if (RowRecordID(row) != vInfo.RefID) continue;
        // The columns below read the active row, so the match must be made active first; it stays
        // active afterwards.
        SetActiveRow(row);
        vInfo.CutRate = TaxRateCol->AsCurrency().ToDouble();
        vInfo.AccDealer = static_cast<Integer>(DealerCol->AsData64());
        return;
    }
}
