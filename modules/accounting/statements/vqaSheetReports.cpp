/*
 * Turns an accounting sheet design into report rows and cells. Start loads and prepares the sheet
 * and reshapes the design cells, then BuildData computes the lines into FSheetData. The header
 * fetch moves BigPos and the detail fetch moves SubPos; the layout callbacks combine these two
 * positions with the cell's own number to find the line to print. The derived reports differ in
 * what BigPos counts: a column of the sheet, a branch or a period.
 */
#include "modules/accounting/statements/vqaSheetReports.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "core/users/vqClasses.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/engines/prmLangs.h"
#include "framework/reports/pmrNodes.h"

#include <algorithm>
#include <functional>
#include <string>

namespace {

// Cells of other classes, and a null cell, fail both casts and are left as they are.
void shrSetColors(TkvrCell* vCell, const TSheetElement& vLine) {
    if (auto* money = dynamic_cast<TpmrColorCurrencyCell*>(vCell)) {
        money->FontColor = vLine.FontColor;
        money->BackColor = vLine.BackColor;
    } else if (auto* text = dynamic_cast<TpmrColorTextCell*>(vCell)) {
        text->FontColor = vLine.FontColor;
        text->BackColor = vLine.BackColor;
    }
}

// The design cell's split number; 0 for a cell that was not split.
Integer shrNumber(const TkvrCell* vCell) {
    // A null cell or a design of another class also gives 0, so GetColumn then reads the first
    // column.
    const auto* design = vCell != nullptr ? dynamic_cast<const TpmrDesignCell*>(vCell->DesignCell()) : nullptr;
    return design != nullptr ? design->Number() : 0;
}

const std::string shrGroup = "Sheets";

} // namespace

// ================================================================ the base

TrepCustomSheets::~TrepCustomSheets() = default;

void TrepCustomSheets::LoadSheet() {
    FSheet = SheetsEngine().LoadSheet(prmSheet);
}

// Each local is zeroed before SetParam, so a parameter that is not given leaves 0: no ToDate means
// the present moment. With ToDate 15 May 2024, CompareDate 1 gives 15 April 2024, 2 gives 15 May
// 2023, and other values repeat the sheet date.
void TrepCustomSheets::DoGatherReportParams() {
    TvqaDetailReport::DoGatherReportParams();
    SetParam("Sheet", prmSheet);
    TDateTime toDate = 0;
    SetParam("ToDate", toDate);
    FSheetDate = toDate != 0 ? toDate : rtl::Now();
    Integer compare = 0;
    SetParam("CompareDate", compare);
    // Month arithmetic clamps the day: 29 February a year back is 28 February.
    if (compare == 1)
        FSheetAltDate = rtl::IncMonth(FSheetDate, -1);
    else if (compare == 2)
        FSheetAltDate = rtl::IncMonth(FSheetDate, -12);
    else
        FSheetAltDate = FSheetDate;
    // Both dates go back into the report's parameters because DataParams builds on that set and
    // DoCellExploded reads the dates there for its titles.
    if (IMiscParams* params = Params()) {
        params->GetParam("SheetDate")->SetAsDateTime(FSheetDate);
        params->GetParam("SheetAltDate")->SetAsDateTime(FSheetAltDate);
    }
}

void TrepCustomSheets::Start() {
    TvqaDetailReport::Start();
    // The data goes before the chart, since it was given a bare pointer to it in BuildData.
    // Clearing both also makes the new run load its own chart.
    FSheetData.reset();
    FChart.reset();
    LoadSheet();
    // Sheet 0 is the fallback when LoadSheet, here or in a derived class, leaves no sheet.
    if (!FSheet) FSheet = SheetsEngine().LoadSheet(0);
    FSheet->Prepare(prmClasses::MakeParams(Params(), ""));
    // These flags record which layouts the design uses. They steer what ShowsValue lets through,
    // whether alternative values are asked for, and which dates BalanceParams passes on.
    HaveAltValue = Sections()->FindDesignCellName("SheetAltValue") != nullptr;
    HaveTotal = Sections()->FindDesignCellName("SheetTotal") != nullptr;
    HaveSubValue = Sections()->FindDesignCellName("SheetSubValue") != nullptr;
    HaveDateValues = Sections()->FindDesignCellName("SheetDateValue") != nullptr ||
                     Sections()->FindDesignCellName("SheetAltDateValue") != nullptr;
    // The keys are pointers to design cells, so entries from an earlier run must not survive into
    // this one.
    FDateParts.clear();
    // Detail is multiplied by column before the date cells are split, because SplitDateCells has
    // to find one date cell per column. A single column needs no copies: its cell number 0 already
    // names column 0.
    if (FSheet->ShowColumns() && FSheet->ColCount() > 1) ExplodeSection("Detail", FSheet->ColCount());
    SplitDateCells("SheetDateValue");
    SplitDateCells("SheetAltDateValue");
}

void TrepCustomSheets::SplitDateCells(const std::string& vLayout) {
    constexpr Integer parts = 3;
    // With columns printed one under another the cell number is free to name the date part, so the
    // plain explode is enough and DatePart falls back on that number.
    if (!FSheet->ShowColumns()) {
        ExplodeLayout(vLayout, parts);
        return;
    }
    // A cell's number names its column here: each column's cell becomes
    // three of that number, told apart by FDateParts.
    auto* detail = dynamic_cast<TpmrSection*>(Sections()->Find("Detail"));
    if (detail == nullptr) return;
    TkvrDesignCellList cells;
    detail->DesignRows()->EnumByName(cells, vLayout);
    for (TkvrDesignCell* cell : cells) {
        auto* source = dynamic_cast<TpmrDesignCell*>(cell);
        if (source == nullptr || source->Layout() == nullptr) continue;
        const Integer width = source->Width();
        const std::string alias = source->Alias();
        std::vector<TpmrDesignCell*> pieces = {source};
        for (Integer part = 1; part < parts; ++part) {
            // Assign copies the source's whole description, so the new cell's own Guid is saved
            // first and put back after; otherwise the pieces would share one identity. Assign also
            // carries over the column number that GetColumn needs.
            auto* copy = dynamic_cast<TpmrDesignCell*>(source->Layout()->CreateDesignCell(source->Row(), false));
            if (copy == nullptr) break;
            const std::string guid = copy->Info().Guid;
            copy->Assign(source);
            copy->Info().Guid = guid;
            copy->SetWidth(width / parts);
            // Each copy goes behind the last piece, which keeps day, month and year in order from
            // left to right.
            copy->MoveAfter(pieces.back());
            pieces.push_back(copy);
        }
        // The source takes what the division leaves, so the total width is unchanged: 100 becomes
        // 34, 33 and 33. If only one copy could be made, it becomes 67 and 33.
        source->SetWidth(width - (static_cast<Integer>(pieces.size()) - 1) * (width / parts));
        for (size_t part = 0; part < pieces.size(); ++part) {
            // The part must be recorded before DoCellExploded runs, since that asks DatePart for
            // the title and would otherwise get the column number. An alias such as Sum becomes
            // Sum1, Sum2 and Sum3.
            FDateParts[pieces[part]] = static_cast<Integer>(part);
            if (!alias.empty()) pieces[part]->SetAlias(alias + std::to_string(part + 1));
            DoCellExploded(pieces[part]);
        }
    }
}

// A recorded part wins over the cell number, which in a side-by-side sheet means the column. Cells
// without an entry use their number, and null gives 0.
Integer TrepCustomSheets::DatePart(const TkvrDesignCell* DesignCell) const {
    if (const auto found = FDateParts.find(DesignCell); found != FDateParts.end()) return found->second;
    return DesignCell != nullptr ? DesignCell->Number() : 0;
}

// Releases the data before the chart it points to, as Start does.
void TrepCustomSheets::Finish() {
    TvqaDetailReport::Finish();
    FSheetData.reset();
    FChart.reset();
    FSheet.reset();
    FDateParts.clear();
}

// Starts from the report's own parameters, so SheetDate and SheetAltDate travel along, and sets
// the bounds of one build on top. AltValues follows the design: it is true only when a
// SheetAltValue cell exists.
std::shared_ptr<IMiscParams> TrepCustomSheets::DataParams(Integer vBranch, Integer vSubAccount, Integer vCur,
                                                          TDateTime vFromDate, TDateTime vToDate) const {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams(Params(), "");
    params->GetParam("AltValues")->SetAsBoolean(HaveAltValue);
    params->GetParam("Branch")->SetAsInteger(vBranch);
    params->GetParam("SubAccount")->SetAsInteger(vSubAccount);
    params->GetParam("FromDate")->SetAsDateTime(vFromDate);
    params->GetParam("ToDate")->SetAsDateTime(vToDate);
    params->GetParam("Cur")->SetAsInteger(vCur);
    return params;
}

// With date cells in the design the given set is returned as it is. Without them the balances are
// asked for with both sheet dates empty.
std::shared_ptr<IMiscParams> TrepCustomSheets::BalanceParams(const std::shared_ptr<IMiscParams>& vData) const {
    if (HaveDateValues) return vData;
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams(vData, "");
    params->GetParam("SheetDate")->SetAsDateTime(TDateTime());
    params->GetParam("SheetAltDate")->SetAsDateTime(TDateTime());
    return params;
}

void TrepCustomSheets::BuildData(Integer vBranch, Integer vSubAccount, Integer vCur, TDateTime vFromDate,
                                 TDateTime vToDate, const TAccSheetData::TFillBalances& vFill) {
    // Old data is dropped first and the new data is stored only after Build, so a build that
    // throws leaves no lines and LineOf returns null.
    FSheetData.reset();
    if (!FSheet) return;
    std::shared_ptr<IMiscParams> params = DataParams(vBranch, vSubAccount, vCur, vFromDate, vToDate);
    // The chart is loaded by the first build of a run and reused by later ones, which matters for
    // reports that build once per branch or period.
    if (!FChart) FChart = TAccSheetData::LoadChart(params);
    std::unique_ptr<TAccSheetData> data = rtl::New<TAccSheetData>();
    data->SetChart(FChart.get());
    // A caller's vFill takes precedence. If the design has date cells and vFill is empty, the
    // empty function is passed on and the FillAccBalances route below is not used.
    if (vFill || HaveDateValues)
        data->SetFillBalances(vFill);
    else
        data->SetFillBalances([balances = BalanceParams(params)](TAccBuffers& vBuffers) {
            vqaClasses::FillAccBalances(vBuffers, false, balances, TAccSheetData::BalanceParts());
        });
    data->Prepare(params);
    FSheet->Build(*data, params);
    FSheetData = std::move(data);
}

void TrepCustomSheets::BuildData() {
    BuildData(prmBranch, prmSubAccount, prmCur, prmFromDate, prmToDate);
}

// Side by side, the cell itself tells its column; otherwise the whole row belongs to the column at
// BigPos.
Integer TrepCustomSheets::GetColumn(const TkvrCell* Cell) const {
    if (FSheet && FSheet->ShowColumns()) return shrNumber(Cell);
    return BigPos;
}

// Null means there is nothing to print here. This is normal side by side, where rows run to the
// longest column: with columns of 5 and 3 lines, the second has none at SubPos 3 and 4. The line
// belongs to FSheetData and is valid only until the next BuildData.
TSheetElement* TrepCustomSheets::LineOf(const TkvrCell* Cell) const {
    if (!FSheetData) return nullptr;
    const Integer column = GetColumn(Cell);
    if (column < 0 || column >= FSheetData->Count()) return nullptr;
    TSheetElements* lines = FSheetData->Items(column);
    if (SubPos < 0 || SubPos >= lines->Count()) return nullptr;
    return lines->Items(SubPos);
}

// Header and sub-value amounts leave the general value cells when the design has a cell of their
// own for them, so an amount is not printed twice in a row.
bool TrepCustomSheets::ShowsValue(const TSheetElement& vLine) const {
    if (vLine.Style == svtHeader && HaveTotal) return false;
    if (vLine.Style == svtSubValue && HaveSubValue) return false;
    return true;
}

// Wraps a writer with the steps shared by the line layouts: find the line, colour the cell, write
// or blank it. The writer returns false to leave the cell empty. With no line the cell is not
// touched at all, not even its colours.
void TrepCustomSheets::AddLineLayout(TpmrGroups* AGroups, const TkvrLayoutClass& vClass, const std::string& vName,
                                     std::function<bool(TkvrCell*, const TSheetElement&)> vWrite) {
    AGroups->CreateLayout(
        shrGroup, vClass, vName,
        [this, write = std::move(vWrite)](TkvrCell* Cell) {
            const TSheetElement* line = LineOf(Cell);
            if (line == nullptr) return;
            // Colours are set before the writer decides, so a blanked cell still carries the
            // line's background.
            shrSetColors(Cell, *line);
            // Shown empty unless the layout writes the line's value.
            if (!write(Cell, *line)) Cell->SetIsNull(true);
        },
        0, 0, nullptr, {}, {}, "", "");
}

// The callbacks read the sheet, the flags and the positions when a cell is filled, not when the
// layouts are registered here, so they see what Start has set by then.
void TrepCustomSheets::DoInitLayouts(TpmrGroups* AGroups) {
    TvqaDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    const TkvrLayoutClass money = LayoutClassOf<TpmrColorMoneyLayout>();
    AGroups->CreateLayout(
        shrGroup, LayoutClassOf<TpmrTextLayout>(), "SheetNameOfSheet",
        [this](TkvrCell* Cell) {
            if (FSheet) Cell->SetAsString(FSheet->Name());
        },
        0, 0, nullptr, {}, {}, "", "");
    AGroups->CreateLayout(
        shrGroup, LayoutClassOf<TpmrTextLayout>(), "SheetNoteOfSheet",
        [this](TkvrCell* Cell) {
            if (FSheet) Cell->SetAsString(FSheet->Note());
        },
        0, 0, nullptr, {}, {}, "", "");
    AddLineLayout(AGroups, LayoutClassOf<TpmrColorTextLayout>(), "SheetName",
                  [](TkvrCell* Cell, const TSheetElement& L) {
                      Cell->SetAsString(L.Name);
                      return true;
                  });
    AddLineLayout(AGroups, money, "SheetTotal", [](TkvrCell* Cell, const TSheetElement& L) {
        if (L.Style != svtHeader) return false;
        Cell->SetAsCurrency(L.Value.GetValue());
        return true;
    });
    AddLineLayout(AGroups, money, "SheetValue", [this](TkvrCell* Cell, const TSheetElement& L) {
        if (!ShowsValue(L)) return false;
        Cell->SetAsCurrency(L.Value.GetValue());
        return true;
    });
    AddLineLayout(AGroups, money, "SheetSubValue", [](TkvrCell* Cell, const TSheetElement& L) {
        if (L.Style != svtSubValue) return false;
        Cell->SetAsCurrency(L.Value.GetValue());
        return true;
    });
    AddLineLayout(AGroups, money, "SheetAltValue", [](TkvrCell* Cell, const TSheetElement& L) {
        Cell->SetAsCurrency(L.AltValue.GetValue());
        return true;
    });
    // SheetDebit and SheetCredit split one value by its sign: -250 leaves debit empty and shows
    // 250 under credit. Zero leaves both empty.
    AddLineLayout(AGroups, money, "SheetDebit", [this](TkvrCell* Cell, const TSheetElement& L) {
        const Currency value = L.Value.GetValue();
        if (!(ShowsValue(L) && value > Currency())) return false;
        Cell->SetAsCurrency(value);
        return true;
    });
    AddLineLayout(AGroups, money, "SheetCredit", [this](TkvrCell* Cell, const TSheetElement& L) {
        const Currency value = L.Value.GetValue();
        if (!(ShowsValue(L) && value < Currency())) return false;
        Cell->SetAsCurrency(-value);
        return true;
    });
    // Prints the stored debit side itself, whatever the sign of the net value, so both balance
    // cells of a line can be filled. Unlike ShowsValue, this test does not blank sub-values.
    AddLineLayout(AGroups, money, "SheetBalanceDebit", [this](TkvrCell* Cell, const TSheetElement& L) {
        if (L.Style == svtHeader && HaveTotal) return false;
        Cell->SetAsCurrency(L.Value.Debit);
        return true;
    });
    AddLineLayout(AGroups, money, "SheetBalanceCredit", [this](TkvrCell* Cell, const TSheetElement& L) {
        if (L.Style == svtHeader && HaveTotal) return false;
        Cell->SetAsCurrency(L.Value.Credit);
        return true;
    });
    // The order must match the part numbers 0, 1 and 2 and the title cases in DoCellExploded.
    static const char* const dates[] = {"Day", "Month", "Year"};
    static const char* const altDates[] = {"AltDay", "AltMonth", "AltYear"};
    AddLineLayout(AGroups, money, "SheetDateValue", [this](TkvrCell* Cell, const TSheetElement& L) {
        const Integer n = DatePart(Cell->DesignCell());
        if (n < 0 || n >= 3) return false;
        Cell->SetAsCurrency(L.GetData(dates[n]));
        return true;
    });
    AddLineLayout(AGroups, money, "SheetAltDateValue", [this](TkvrCell* Cell, const TSheetElement& L) {
        const Integer n = DatePart(Cell->DesignCell());
        if (n < 0 || n >= 3) return false;
        Cell->SetAsCurrency(L.GetData(altDates[n]));
        return true;
    });
}

// Puts the actual day, month or year into the title of a date cell: for 15 March 2024 the three
// parts end in [15], [3] and [2024]. Other layouts are passed over, and a part outside 0 to 2
// keeps its title.
void TrepCustomSheets::DoCellExploded(TpmrDesignCell* DesignCell) {
    TvqaDetailReport::DoCellExploded(DesignCell);
    if (DesignCell == nullptr || DesignCell->Layout() == nullptr) return;
    const std::string& layout = DesignCell->Layout()->Name();
    const bool alt = layout == "SheetAltDateValue";
    if (!alt && layout != "SheetDateValue") return;
    TDateTime date = 0;
    if (IMiscParams* params = Params(); params != nullptr && params->IsExist(alt ? "SheetAltDate" : "SheetDate"))
        date = params->ItemOfName(alt ? "SheetAltDate" : "SheetDate")->GetAsDateTime();
    // Today stands in when the parameter is missing or zero.
    if (date == 0) date = rtl::Date();
    Word year = 0, month = 0, day = 0;
    rtl::DecodeDate(date, year, month, day);
    switch (DatePart(DesignCell)) {
    case 0:
        DesignCell->Info().Title = prmLangs::_("accounts->msgDay") + " [" + std::to_string(day) + "]";
        break;
    case 1:
        DesignCell->Info().Title = prmLangs::_("accounts->msgMonth") + " [" + std::to_string(month) + "]";
        break;
    case 2:
        DesignCell->Info().Title = prmLangs::_("accounts->msgYear") + " [" + std::to_string(year) + "]";
        break;
    default:
        break;
    }
}

// ================================================================ stored, budget and final designs

const TCustomSheetItem* TrepAccSheets::ColumnItem() const {
    if (!Sheet()) return nullptr;
    // Side by side there is one header row for all columns, so the sheet itself supplies the name
    // and value. Otherwise the item at BigPos does, or null when BigPos is out of range.
    if (Sheet()->ShowColumns()) return Sheet();
    return BigPos >= 0 && BigPos < Sheet()->ItemCount() ? Sheet()->GetItem(BigPos) : nullptr;
}

void TrepAccSheets::DoInitLayouts(TpmrGroups* AGroups) {
    TrepCustomSheets::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    AGroups->CreateLayout(
        shrGroup, LayoutClassOf<TpmrTextLayout>(), "SheetNameOfColumn",
        [this](TkvrCell* Cell) {
            if (const TCustomSheetItem* item = ColumnItem()) Cell->SetAsString(item->Name());
        },
        0, 0, nullptr, {}, {}, "", "");
    AGroups->CreateLayout(
        shrGroup, LayoutClassOf<TpmrMoneyLayout>(), "SheetValueOfColumn",
        [this](TkvrCell* Cell) {
            if (const TCustomSheetItem* item = ColumnItem()) Cell->SetAsCurrency(item->GetValue().GetValue());
        },
        0, 0, nullptr, {}, {}, "", "");
    AGroups->CreateLayout(
        shrGroup, LayoutClassOf<TpmrMoneyLayout>(), "SheetValueOfSheet",
        [this](TkvrCell* Cell) {
            if (Sheet()) Cell->SetAsCurrency(Sheet()->GetValue().GetValue());
        },
        0, 0, nullptr, {}, {}, "", "");
}

// Side by side gives exactly one header row. Otherwise there is one for each column: with three
// columns BigPos runs 0, 1, 2 and the fetch ends at 3.
void TrepAccSheets::HeaderDetailFetch(TkvrFetch& Fetch) {
    const bool sideBySide = Sheet() != nullptr && Sheet()->ShowColumns();
    if (Fetch.IsFirst()) {
        BigPos = 0;
        // Data that is already built is kept, since one build holds all columns.
        if (SheetData() == nullptr) BuildData();
    } else if (sideBySide) {
        Fetch.AcceptMode = acmEof;
        return;
    } else {
        ++BigPos;
    }
    if (!sideBySide && (SheetData() == nullptr || BigPos >= SheetData()->Count())) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    Fetch.ID = BigPos;
}

// Side by side the rows run to the longest column and shorter ones print nothing at the end;
// otherwise only the current column's lines are counted. No data gives 0 rows.
void TrepAccSheets::DetailFetch(TkvrFetch& Fetch) {
    Integer count = 0;
    if (SheetData() != nullptr) {
        if (Sheet() != nullptr && Sheet()->ShowColumns())
            count = SheetData()->MaxCount;
        else if (BigPos >= 0 && BigPos < SheetData()->Count())
            count = SheetData()->Items(BigPos)->Count();
    }
    if (!Fetch.Step(SubPos, count)) return;
    Fetch.ID = SubPos;
}

// The design is created by the engine instead of being loaded by number, so prmSheet plays no part
// in the choice.
void TrepAccBudgetSheets::LoadSheet() {
    SetSheet(TSheetsEngine::CreateSheetBudget());
}

void TrepAccFinalSheets::LoadSheet() {
    // Stays 0 when the parameter is not given.
    Integer faced = 0;
    SetParam("AccFaced", faced);
    SetSheet(TSheetsEngine::CreateSheetFinal(faced));
}

// ================================================================ by branch

void TrepBrnSheets::LoadSheet() {
    TrepCustomSheets::LoadSheet();
    // BigPos counts branches here, so the column has to come from the cell number, and GetColumn
    // does that only with ShowColumns on. It must be set in LoadSheet, because Start multiplies
    // the Detail cells right after.
    if (Sheet() != nullptr) Sheet()->SetShowColumns(true);
}

void TrepBrnSheets::InitCache() {
    TrepCustomSheets::InitCache();
    BranchesArr.clear();
    if (TkvcSQLTransaction* transaction = Transaction())
        vqClasses::FillKeyArray(transaction, "Branches", "ElmID", "ElmName", BranchesArr);
    // Entry 0 must exist before it is marked, even without a transaction or any branches.
    if (BranchesArr.empty()) BranchesArr.resize(1);
    // All branches head the report.
    BranchesArr[0].HitIt();
}

void TrepBrnSheets::DoInitLayouts(TpmrGroups* AGroups) {
    TrepCustomSheets::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    AGroups->CreateLayout(
        shrGroup, kvrClasses::LayoutClassOf<TpmrTextLayout>(), "Branch",
        [this](TkvrCell* Cell) {
            if (BigPos >= 0 && static_cast<size_t>(BigPos) < BranchesArr.size())
                Cell->SetAsString(BranchesArr[static_cast<size_t>(BigPos)].Name);
        },
        0, 0, nullptr, {}, {}, "", "");
}

// The index in BranchesArr is also the branch number given to BuildData, so the array can have
// gaps. Entries without a hit are skipped: with 0, 2 and 5 filled, BigPos takes just those values.
void TrepBrnSheets::HeaderDetailFetch(TkvrFetch& Fetch) {
    Fetch.Step(BigPos);
    const auto count = static_cast<Integer>(BranchesArr.size());
    while (BigPos < count && !BranchesArr[static_cast<size_t>(BigPos)].HasHit())
        ++BigPos;
    if (BigPos >= count) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    Fetch.ID = BigPos;
}

void TrepBrnSheets::DetailFetch(TkvrFetch& Fetch) {
    // Each branch replaces the previous branch's data on its first detail row, so a branch's lines
    // can be read only while BigPos stands on it.
    if (Fetch.IsFirst()) BuildData(BigPos, 0, 0, prmFromDate, prmToDate);
    if (!Fetch.Step(SubPos, SheetData() != nullptr ? SheetData()->MaxCount : 0)) return;
    Fetch.ID = SubPos;
}

// ================================================================ by period

void TrepDateSheets::LoadSheet() {
    TrepCustomSheets::LoadSheet();
    // BigPos counts periods here, so columns must be told apart by cell number, as in the report
    // by branch.
    if (Sheet() != nullptr) Sheet()->SetShowColumns(true);
}

void TrepDateSheets::DoGatherReportParams() {
    TrepCustomSheets::DoGatherReportParams();
    SetParam("Period", prmPeriod);
    // Kept apart from FFromDate so that a start that was not given, 0, can still be told from one
    // that was looked up.
    FParamFromDate = 0;
    SetParam("FromDate", FParamFromDate);
}

void TrepDateSheets::Start() {
    TrepCustomSheets::Start();
    TDateTime to = 0;
    SetParam("ToDate", to);
    // The first and last line dates, a statement of their own, stand in
    // only for a bound not given.
    TDateTime first = 0, last = 0;
    // The lookup is skipped when both bounds are given. Without an agent a missing bound stays 0.
    if (FParamFromDate == 0 || to == 0)
        if (TAccAgent* agent = vqaClasses::AccAgent()) vqaClasses::LookupMinMaxDate(*agent, first, last);
    FFromDate = FParamFromDate != 0 ? FParamFromDate : first;
    FToDate = to != 0 ? to : last;
    FPeriodBalances.reset();
}

// Monthly from 1 January to 15 March gives 3: the starts 1 January, 1 February and 1 March are
// within FToDate, 1 April is not.
Integer TrepDateSheets::PeriodCount() const {
    Integer count = 0;
    while (PeriodStart(count) <= FToDate)
        ++count;
    return count;
}

// Reads the balances of all periods at once, in the order of their index. If there is no agent, no
// period or the load fails, FPeriodBalances stays empty and DetailFetch builds each period without
// it.
void TrepDateSheets::LoadPeriodBalances() {
    TAccAgent* agent = vqaClasses::AccAgent();
    const Integer count = PeriodCount();
    if (agent == nullptr || count == 0) return;
    std::vector<TDateTime> starts;
    for (Integer i = 0; i < count; ++i)
        starts.push_back(PeriodStart(i));
    auto balances = std::make_unique<vqaClasses::TAccPeriodBalances>();
    // The periods' parameters differ only in their dates, which the one
    // statement takes from the starts.
    if (balances->Load(*agent, BalanceParams(DataParams(prmBranch, 0, 0, PeriodStart(0), PeriodEnd(count - 1))),
                       starts, PeriodEnd(count - 1), TAccSheetData::BalanceParts()))
        FPeriodBalances = std::move(balances);
}

// Case 3 counts in quarters, so vCount 2 moves 6 months. Unlisted values of prmPeriod count in
// days.
TDateTime TrepDateSheets::IncPeriod(TDateTime vDate, Integer vCount) const {
    switch (prmPeriod) {
    case 1:
        return rtl::IncWeek(vDate, vCount);
    case 2:
        return rtl::IncMonth(vDate, vCount);
    case 3:
        return rtl::IncMonth(vDate, 3 * vCount);
    case 4:
        return rtl::IncYear(vDate, vCount);
    default:
        return rtl::IncDay(vDate, vCount);
    }
}

// Period 0 returns the parameter as given, so it stays 0 without a FromDate. Later starts are
// counted from FFromDate, not from the previous start, so a clamped day does not carry on: from 31
// January 2024, monthly starts are 29 February and then 31 March.
TDateTime TrepDateSheets::PeriodStart(Integer vIndex) const {
    return vIndex == 0 ? FParamFromDate : IncPeriod(FFromDate, vIndex);
}

// The day before the next start, but not after FToDate: monthly from 1 January to 15 March, period
// 0 ends on 31 January and period 2 on 15 March.
TDateTime TrepDateSheets::PeriodEnd(Integer vIndex) const {
    return std::min<TDateTime>(rtl::IncDay(IncPeriod(FFromDate, vIndex + 1), -1), FToDate);
}

void TrepDateSheets::DoInitLayouts(TpmrGroups* AGroups) {
    TrepCustomSheets::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    AGroups->CreateLayout(
        shrGroup, LayoutClassOf<TpmrDateTimeLayout>(), "FromDate",
        [this](TkvrCell* Cell) { Cell->SetAsDateTime(PeriodStart(BigPos)); }, 0, 0, nullptr, {}, {}, "", "");
    AGroups->CreateLayout(
        shrGroup, LayoutClassOf<TpmrDateTimeLayout>(), "ToDate",
        [this](TkvrCell* Cell) { Cell->SetAsDateTime(PeriodEnd(BigPos)); }, 0, 0, nullptr, {}, {}, "", "");
}

void TrepDateSheets::HeaderDetailFetch(TkvrFetch& Fetch) {
    Fetch.Step(BigPos);
    // The same test as in PeriodCount, so BigPos stays in step with the index of the loaded
    // balances.
    if (PeriodStart(BigPos) > FToDate) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    Fetch.ID = BigPos;
}

void TrepDateSheets::DetailFetch(TkvrFetch& Fetch) {
    if (Fetch.IsFirst()) {
        // The shared load runs once, on the first detail row of the first period, and later
        // periods draw on it.
        if (BigPos == 0) LoadPeriodBalances();
        TAccSheetData::TFillBalances fill;
        // When the period has no loaded balances, fill stays empty and BuildData chooses the
        // source itself.
        if (FPeriodBalances && BigPos >= 0 && static_cast<size_t>(BigPos) < FPeriodBalances->Count())
            fill = [this, period = static_cast<size_t>(BigPos)](TAccBuffers& vBuffers) {
                FPeriodBalances->Fill(period, vBuffers);
            };
        BuildData(prmBranch, 0, 0, PeriodStart(BigPos), PeriodEnd(BigPos), fill);
    }
    if (!Fetch.Step(SubPos, SheetData() != nullptr ? SheetData()->MaxCount : 0)) return;
    Fetch.ID = SubPos;
}
