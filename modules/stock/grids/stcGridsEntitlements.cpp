// The entitlement grids.

#include "modules/stock/grids/stcGridsEntitlements.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/sql/prmSQL.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

template <typename T> T* EntgColumn(TprmCustomGrid* vGrid, const char* vName, const std::string& vTitle, Integer vWidth) {
    return TprmCustomColumn::AutoCreate<T>(vGrid, vName, vTitle, vWidth, "");
}

// A column of the plans grid: named after its base name with "Col", titled
// with the base name as the language store gives it.
template <typename T> T* EntgListColumn(TprmCustomGrid* vGrid, const char* vBase, Integer vWidth) {
    return TprmCustomColumn::AutoCreate<T>(vGrid, std::string(vBase) + "Col", prmLangs::_(vBase), vWidth, "");
}

// The row parameters a plans row keeps.
constexpr const char* cEntgParent = "EnttParent";
// Two pairs of document parameters live on a row: the EnttRef pair, the document the plans row
// itself refers to, and the EntdDue pair, the document that collected a due. The indicator click
// looks at the second pair first. Some of these names are also the field names read from the query
// rows.
constexpr const char* cEntgRefID = "EnttRefID";
constexpr const char* cEntgRefMuniment = "EnttRefMuniment";
constexpr const char* cEntgDueID = "EntdDueID";
constexpr const char* cEntgDueMuniment = "EntdDueMuniment";
constexpr const char* cEntgID = "EntdID";

// The first non-zero of the two.
Int64 EntgFirst(Int64 vA, Int64 vB) {
    // Used to fall back from the collecting document to the row's own: (0, 7) gives 7, (5, 7)
    // gives 5, and (0, 0) gives 0, which EntgRunMuniment ignores.
    return vA != 0 ? vA : vB;
}

// Zero in either argument stands for no document, so callers can pass a row's parameters without
// checking them first. Nothing happens without a current session either.
void EntgRunMuniment(Int64 vKind, Int64 vID) {
    TvqeSession* session = vqeSession();
    if (session == nullptr || vKind == 0 || vID == 0) return;
    session->RunMuniment(static_cast<Integer>(vKind), vID);
}

} // namespace

// ---------------------------------------------------------------- TEnttItemsDic

TJSONArray* TEnttItemsDic::Find(Int64 vID) const {
    // The pointer returned still belongs to the dictionary. It must not be deleted, and it stops
    // being valid once Store, Remove or Clear touches this plan's entry.
    const auto found = FItems.find(vID);
    return found != FItems.end() ? found->second.get() : nullptr;
}

void TEnttItemsDic::Store(Int64 vID, std::unique_ptr<TJSONArray> vValue) {
    // Null erases the entry instead of being stored, so a null result from Find has one meaning,
    // that the plan is not cached, and Load can rely on it to decide whether to read the database.
    if (!vValue) {
        FItems.erase(vID);
        return;
    }
    // Assigning over an existing entry frees the former array, so pointers that Find gave out
    // earlier for this plan are dead after this line.
    FItems[vID] = std::move(vValue);
}

// ---------------------------------------------------------------- TEnttItemsGrid

TEnttItemsGrid::TEnttItemsGrid() {
    SetSolid(true);
    SetReadOnly(true);
    SetRowSelect(true);
}

TEnttItemsGrid::~TEnttItemsGrid() = default;

void TEnttItemsGrid::CreateColumns() {
    TstcGrid::CreateColumns();
    DateCol = EntgColumn<TprmDateColumn>(this, "Date", prmLangs::_("التاريخ"), 120);
    ValueCol = EntgColumn<TprmCurrencyColumn>(this, "Value", prmLangs::_("القيمه"), 80);
}

TEnttItemsDic& TEnttItemsGrid::Dictionary() {
    if (!FDictionary) FDictionary = std::make_unique<TEnttItemsDic>();
    return *FDictionary;
}

void TEnttItemsGrid::Load(Int64 vID) {
    const prmGrids::TUpdateScope update(*this);
    Clear();
    // Plan 0 is what UpdateItemsGrid passes when the cursor is on no plan; the grid has been
    // cleared by then, so the dues of the previous plan don't linger.
    if (vID == 0) return;
    TJSONArray* items = Dictionary().Find(vID);
    if (items == nullptr) {
        TkvcSQLTransaction* transaction = GetTransaction();
        // Without a transaction the grid stays empty and nothing is cached, so the next Load of
        // the same plan tries to read again.
        if (transaction == nullptr) return;
        TSQLGather gather(TSQLName("Entitlements"));
        gather.RegisterField(std::vector<TSQLName>{"EnttID", "EnttDate", "EnttCurDebit", "EnttCurCredit", "EntdDueID",
                                                   "EntdDueMuniment"});
        gather.FilterNumber(TSQLName("EnttParent"), vID);
        // A left join, because a due that has not been collected has no row in EnttDues and must
        // still be listed; its EntdDueID then reads as 0 and the row is left unmarked below.
        gather.RegisterJoin(TSQLName("EnttDues"), TSQLName("EntdID"), TSQLName("EnttID"), jtLeft);
        gather.RegisterOrder(TSQLName("EnttID"));
        std::unique_ptr<TJSONArray> read = prmDB::LookupData(*transaction, gather);
        // The raw pointer is taken before the array moves into the dictionary. Moving a unique_ptr
        // leaves the array at the same address, so the loop below can go on using it while the
        // dictionary owns it.
        items = read.get();
        Dictionary().Store(vID, std::move(read));
    }
    // ActivateNextRow steps on from the active row, so starting at -1 makes the first due land on
    // row 0.
    SetActiveRow(-1);
    for (Int64 i = 0; i < items->Count(); ++i) {
        const TJSONValue* item = items->Item(i);
        ActivateNextRow();
        const Int64 id = TJSONValueHelper::GetAsInt64(item, "EnttID");
        Columns()->SetActiveTag(id);
        DateCol->SetAsDateTime(TJSONValueHelper::GetAsDateTime(item, "EnttDate"));
        // One signed amount from two columns: debit 250 and credit 0 show 250, while debit 0 and
        // credit 250 show -250.
        ValueCol->SetAsCurrency(TJSONValueHelper::GetAsCurrency(item, "EnttCurDebit") -
                                TJSONValueHelper::GetAsCurrency(item, "EnttCurCredit"));
        const Int64 due = TJSONValueHelper::GetAsInt64(item, cEntgDueID);
        // A due with no collecting document ends here, with neither parameters nor colour, so a
        // click on its indicator finds no document to open.
        if (due == 0) continue;
        TprmRow* row = ActiveGridRow();
        row->GetParams(cEntgID).SetAsInt64(id);
        row->GetParams(cEntgDueID).SetAsInt64(due);
        row->GetParams(cEntgDueMuniment).SetAsInteger(TJSONValueHelper::GetAsInteger(item, cEntgDueMuniment));
        row->SetColor(stcGridsEntitlements::DueCreatedColor);
    }
}

// Shows dues that exist only in vArr: neither the database nor the dictionary is touched, and the
// rows get no due id as tag and no document parameters.
void TEnttItemsGrid::Load(const TEnttDataArr& vArr) {
    const prmGrids::TUpdateScope update(*this);
    Clear();
    // The sum starts again from zero, since the loop adds to the field itself; otherwise a second
    // load would add to the first one's total.
    FEnttValue = Currency();
    SetActiveRow(-1);
    for (const TEnttData& due : vArr) {
        ActivateNextRow();
        DateCol->SetAsDateTime(due.Date);
        ValueCol->SetAsCurrency(due.Value);
        FEnttValue += due.Value;
    }
}

void TEnttItemsGrid::LoadValue(const TEnttDataArr& vArr) {
    const prmGrids::TUpdateScope update(*this);
    FEnttValue = Currency();
    const Integer rows = RowCount();
    for (size_t i = 0; i < vArr.size(); ++i) {
        // Entries beyond the last row have no cell to go to but still count in the sum: with three
        // entries and two rows, two cells are written and FEnttValue is the sum of all three. Rows
        // beyond the last entry keep their values.
        if (static_cast<Integer>(i) < rows) {
            SetActiveRow(static_cast<Integer>(i));
            ValueCol->SetAsCurrency(vArr[i].Value);
        }
        FEnttValue += vArr[i].Value;
    }
}

// Reads the cells by row number, so it doesn't go through SetActiveRow as the loading methods do.
// The result goes in the form that Load and LoadValue take.
TEnttDataArr TEnttItemsGrid::GetEnttDataArr() {
    TEnttDataArr result;
    const Integer rows = RowCount();
    // A negative row count would turn into a huge number when cast to size_t, so it is taken as 0
    // before the space is reserved.
    result.reserve(static_cast<size_t>(rows < 0 ? 0 : rows));
    for (Integer row = 0; row < rows; ++row)
        result.push_back(TEnttData::Create(ValueCol->ReadRowValue<Currency>(row),
                                           DateCol->GetCells(row) != nullptr ? DateCol->GetCells(row)->GetAsDateTime()
                                                                             : TDateTime()));
    return result;
}

// Edits the cached JSON in place, so the new date appears the next time Load(vID) shows the plan
// from the cache. If the plan isn't cached there is nothing to correct, as the next Load reads it
// from the database.
void TEnttItemsGrid::ChangeDate(Int64 vID, Int64 vDueID, TDateTime vDate) {
    TJSONArray* items = Dictionary().Find(vID);
    if (items == nullptr) return;
    for (Int64 i = 0; i < items->Count(); ++i) {
        auto* item = dynamic_cast<TJSONObject*>(items->Item(i));
        // Elements that are not objects, and other dues, are passed over; the loop stops at the
        // first match.
        if (item == nullptr || TJSONValueHelper::GetAsInt64(item, "EnttID") != vDueID) continue;
        (void)TJSONObjectHelper::Force(item, "EnttDate", pmpClasses::NewJsonNumber(prmDB::UnixSeconds(vDate)));
        return;
    }
}

void TEnttItemsGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TstcGrid::DoIndicatorClick(Row, RowObject, Point);
    // The row object may come in as null; then it is looked up by its number, and that lookup can
    // yield null too.
    TprmRow* row = RowObject != nullptr ? RowObject : Columns()->GetRows(Row);
    if (row == nullptr) return;
    EntgRunMuniment(row->GetParams(cEntgDueMuniment).AsInt64(), row->GetParams(cEntgDueID).AsInt64());
}

// ---------------------------------------------------------------- TEntitlemnetsGrid

TEntitlemnetsGrid::TEntitlemnetsGrid() = default;

TEntitlemnetsGrid::~TEntitlemnetsGrid() = default;

void TEntitlemnetsGrid::CreateColumns() {
    TstcGrid::CreateColumns();
    SelectCol = EntgListColumn<TprmSelectColumn>(this, "Select", 60);
    DateCol = EntgListColumn<TprmDateColumn>(this, "EnttDate", 120);
    WayCol = EntgListColumn<TprmDataColumn>(this, "EnttWay", 80);
    ValueCol = EntgListColumn<TprmCurrencyColumn>(this, "EnttValue", 80);
    CurCol = EntgListColumn<TprmDataColumn>(this, "EnttCur", 80);
    EquCol = EntgListColumn<TprmDoubleColumn>(this, "EnttEqu", 80);
    AccNameCol = EntgListColumn<TprmDataColumn>(this, "EnttAccName", 100);
    BrnNameCol = EntgListColumn<TprmDataColumn>(this, "EnttBrnName", 80);
    DlrNameCol = EntgListColumn<TprmDataColumn>(this, "EnttDlrName", 80);
    SbaNameCol = EntgListColumn<TprmDataColumn>(this, "EnttSbaName", 80);
    DocCol = EntgListColumn<TprmStringColumn>(this, "EnttDoc", 80);
    NoteCol = EntgListColumn<TprmStringColumn>(this, "EnttNote", 80);
    RefMunimentCol = EntgListColumn<TprmDataColumn>(this, "EnttRefMuniment", 80);
    CountCol = EntgListColumn<TprmIntegerColumn>(this, "EnttCount", 80);
    DueCountCol = EntgListColumn<TprmIntegerColumn>(this, "EndiCount", 80);
    DueValueCol = EntgListColumn<TprmCurrencyColumn>(this, "EndiValue", 80);
    // Rates of several plans add up to nothing meaningful.
    EquCol->SetFooterInfo(false);
    // SetShowDues may have been called before the columns existed, when it could store the flag
    // but had no column to hide. Applying the flag again here brings the new columns in line with
    // it.
    SetShowDues(FShowDues);
    SetLazyLoadingCol(AccNameCol);
}

// Null checks let this run before CreateColumns. The flag is stored first, as LazyLoad also
// chooses its query by it; the rows already loaded stay those of the former mode until the next
// Load.
void TEntitlemnetsGrid::SetShowDues(bool Value) {
    FShowDues = Value;
    if (SelectCol != nullptr) SelectCol->SetVisible(Value);
    for (TprmCustomColumn* column : std::vector<TprmCustomColumn*>{CountCol, DueCountCol, DueValueCol})
        if (column != nullptr) column->SetVisible(!Value);
}

void TEntitlemnetsGrid::Load(const TManagedParams& vParams) {
    // The parameters are stored before any loading because LazyLoad takes its filters from them,
    // and later pages must be filtered like the first. The linked grid's cache goes as well, so
    // dues collected since then are read afresh.
    FLastParams = vParams;
    if (FItemsGrid != nullptr) FItemsGrid->Dictionary().Clear();
    (void)TprmCustomGrid::LazyLoad(true);
}

Int64 TEntitlemnetsGrid::LazyLoad(Int64 vOffset, Int64 vLimit) {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return 0;
    // Rows are appended after the last one: with 120 rows the active row becomes 119 and the first
    // new one 120. In an empty grid it becomes -1, so filling starts at row 0.
    SetActiveRow(RowCount() - 1);
    Int64 added = 0;

    TSQLGather gather(TSQLName("viewEntitlements"));
    std::vector<TSQLName> fields;
    for (const std::string_view name : sEntitlementsFields)
        fields.emplace_back(std::string(name));
    for (const char* name :
         {"CurName", "EntwName", "MunName", "EnttAccName", "EnttBrnName", "EnttDlrName", "EnttSbaName", "EntpID"})
        fields.emplace_back(name);
    gather.RegisterField(fields);
    gather.RegisterJoin(TSQLName("Muniments"), TSQLName("MunID"), TSQLName("EntwMuniment"), jtLeft);
    // The two modes read the same view: a due has its plan's id in EnttParent, a plan has 0 there.
    // Each mode adds its own joins, filters and order; the user's filters and the paging that
    // follow are common to both.
    if (FShowDues) {
        gather.FilterCustom(TSQLText("\"EnttParent\"<>0"));
        // Together with the left join to EnttDrops this keeps the dues without a drop record:
        // where the join finds none, EntpID is null. The join goes by EnttParent, as it is the
        // plan that is dropped and not the single due.
        gather.FilterCustom(TSQLText("\"EntpID\" is null"));
        gather.FilterBool(TSQLName("EnttDueCreated"), false);
        // A due of a dropped plan is no longer due.
        gather.RegisterJoin(TSQLName("EnttDrops"), TSQLName("EntpID"), TSQLName("EnttParent"), jtLeft);
        gather.RegisterOrder(TSQLName("EnttDate"));
        // Several dues can fall on one date, so the id settles their order. Without it rows of
        // equal date could change places between two queries, and paging by offset could repeat or
        // miss some.
        gather.RegisterOrder(TSQLName("EnttID"));
    } else {
        gather.RegisterField(std::vector<TSQLName>{"EndiCount", "EndiValue"});
        gather.FilterCustom(TSQLText("\"EnttParent\"=0"));
        if (!FLastParams.Find("ShowDone").AsBoolean()) {
            // "is distinct from" treats null as a value. A plan of 3 dues with no row in
            // viewEntdInfo has a null EndiCount and is kept, where a plain "<>" would give null
            // and lose it. With 3 of 3 collected the sides are equal and the plan is hidden unless
            // ShowDone is set.
            gather.FilterCustom(prmSQL::FormatSQL("\"%s\" is distinct from \"%s\"",
                                                  {TSQLText("EnttCount"), TSQLText("EndiCount")}));
            gather.FilterCustom(prmSQL::FormatSQL("\"%s\" is null", {TSQLText("EntpID")}));
        }
        gather.RegisterJoin(TSQLName("viewEntdInfo"), TSQLName("EndiID"), TSQLName("EnttID"), jtLeft);
        // Here the row is itself the plan, so the drop record is matched by EnttID, not by
        // EnttParent as in dues mode.
        gather.RegisterJoin(TSQLName("EnttDrops"), TSQLName("EntpID"), TSQLName("EnttID"), jtLeft);
        gather.RegisterOrder(TSQLName("EnttID"), true);
    }
    // The user's words reach the statement only as a quoted literal.
    gather.FilterLike(std::vector<TSQLName>{"EnttDoc", "EnttNote"}, FLastParams.Find("Filter").AsString());
    const TDateTime date = FLastParams.Find("Date").AsDateTime();
    // The date is an inclusive upper limit; a zero date means that no limit was given, just as
    // account 0 below means all accounts.
    if (date.Value != 0) gather.FilterDate(TSQLName("EnttDate"), date, "<=");
    const Int64 account = FLastParams.Find("EnttAccount").AsInt64();
    if (account != 0) gather.FilterNumber(TSQLName("EnttAccount"), account);
    gather.FilterFromTo(TSQLName("EnttID"), FLastParams.Find("IDs").AsString());
    gather.RegisterLimit(static_cast<Integer>(vLimit));
    gather.RegisterSkip(static_cast<Integer>(vOffset));

    TvqeSession* session = vqeSession();
    prmDB::LookupRows(*transaction, gather, [&](const TManagedParams& vValues) {
        TManagedParams values = vValues;
        ActivateNextRow();
        ++added;
        // The tag carries the EnttID. UpdateItemsGrid takes the plan to show from it and
        // UpdateDueCreates finds its rows by it, so it has to be set on the rows loaded here.
        Columns()->SetActiveTag(values.Find("EnttID").AsInt64());
        ValueCol->SetAsCurrency(values.Find("EnttCurDebit").AsCurrency() - values.Find("EnttCurCredit").AsCurrency());
        DateCol->SetAsDateTime(values.Find("EnttDate").AsDateTime());
        EquCol->SetAsDouble(values.Find("EnttEqu").AsDouble());
        WayCol->SetDataInfo(values.Find("EnttWay").AsInteger(), values.Find("EntwName").AsString());
        CurCol->SetDataInfo(values.Find("EnttCur").AsInteger(), values.Find("CurName").AsString());
        AccNameCol->SetDataInfo(values.Find("EnttAccount").AsInteger(), values.Find("EnttAccName").AsString());
        BrnNameCol->SetDataInfo(values.Find("EnttBranch").AsInteger(), values.Find("EnttBrnName").AsString());
        DlrNameCol->SetDataInfo(values.Find("EnttDealer").AsInteger(), values.Find("EnttDlrName").AsString());
        SbaNameCol->SetDataInfo(values.Find("EnttSubAccount").AsInteger(), values.Find("EnttSbaName").AsString());
        DocCol->SetAsString(values.Find("EnttDoc").AsString());
        NoteCol->SetAsString(values.Find("EnttNote").AsString());
        const Integer refMuniment = values.Find("EnttRefMuniment").AsInteger();
        // Without a session, or with no referring document, the name stays blank while the id is
        // still set.
        RefMunimentCol->SetDataInfo(refMuniment,
                                    session != nullptr && refMuniment != 0 ? session->Muniments().GetMunName(refMuniment)
                                                                           : std::string());
        const Integer count = values.Find("EnttCount").AsInteger();
        const Integer dueCount = values.Find("EndiCount").AsInteger();
        CountCol->SetAsInteger(count);
        DueCountCol->SetAsInteger(dueCount);
        DueValueCol->SetAsCurrency(values.Find("EndiValue").AsCurrency());
        TprmRow* row = ActiveGridRow();
        row->GetParams(cEntgParent).SetAsInt64(values.Find("EnttParent").AsInt64());
        row->GetParams(cEntgRefID).SetAsInt64(values.Find("EnttRefID").AsInt64());
        row->GetParams(cEntgRefMuniment).SetAsInteger(refMuniment);
        // Being dropped outranks being complete: a dropped plan with 12 of 12 dues collected gets
        // the dropped colour, as the second test is not reached.
        if (values.Find("EntpID").AsInt64() != 0)
            row->SetFontColor(stcGridsEntitlements::DroppedColor);
        else if (count == dueCount)
            row->SetFontColor(stcGridsEntitlements::CompletedColor);
    });
    // The new page may have changed which plan is under the cursor, so the linked grid follows. It
    // isn't forced, so dues already in the cache are not read again.
    UpdateItemsGrid(false);
    return added;
}

void TEntitlemnetsGrid::UpdateItemsGrid(bool vForce) {
    if (FItemsGrid == nullptr) return;
    // A cursor outside the rows gives plan 0, and so does the "Load More" row below, whose tag is
    // a marker and not an id. Loading plan 0 empties the linked grid.
    Int64 id = CurRow() >= 0 && CurRow() < RowCount() ? Columns()->GetRowsTag(CurRow()) : 0;
    if (id == prmLoadMoreTag) id = 0;
    // Dropping the cached list first is what makes the following Load go to the database; without
    // it Load would show the old list.
    if (vForce && id != 0) FItemsGrid->Dictionary().Remove(id);
    FItemsGrid->Load(id);
}

void TEntitlemnetsGrid::UpdateDueCreates(const std::vector<TEnttDueTrio>& vItems) {
    const prmGrids::TUpdateScope update(*this);
    for (const auto& [due, kind, document] : vItems) {
        // An item with due 0 is not searched for, as a tag of 0 identifies no due. A due on a page
        // not yet loaded finds no row and is skipped.
        TprmRow* row = due != 0 ? Columns()->FindTagRow(due) : nullptr;
        if (row == nullptr) continue;
        // These are the parameters DoIndicatorClick looks at first, so from now on a click opens
        // the collecting document without a reload of the grid.
        row->GetParams(cEntgDueID).SetAsInt64(document);
        row->GetParams(cEntgDueMuniment).SetAsInteger(kind);
        row->SetColor(stcGridsEntitlements::DueCreatedColor);
    }
}

void TEntitlemnetsGrid::UpdateDueCreates(const TEnttDueDocs& vItems) {
    std::vector<TEnttDueTrio> trios;
    trios.reserve(vItems.size());
    // The trio's order is due, kind, document, so the item's ID comes first and its DueID, the id
    // of the collecting document, last.
    for (const TEnttDueDoc& item : vItems)
        trios.emplace_back(item.ID, item.Muniment, item.DueID);
    UpdateDueCreates(trios);
}

void TEntitlemnetsGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TstcGrid::DoIndicatorClick(Row, RowObject, Point);
    TprmRow* row = RowObject != nullptr ? RowObject : Columns()->GetRows(Row);
    // The "Load More" row stands for no plan, so a click on it opens no document.
    if (row == nullptr || row->Tag() == prmLoadMoreTag) return;
    // Kind and id fall back separately, yet UpdateDueCreates sets both due parameters together, so
    // an uncollected row takes both from the EnttRef pair and a collected one takes both from the
    // EntdDue pair.
    EntgRunMuniment(EntgFirst(row->GetParams(cEntgDueMuniment).AsInt64(), row->GetParams(cEntgRefMuniment).AsInt64()),
                    EntgFirst(row->GetParams(cEntgDueID).AsInt64(), row->GetParams(cEntgRefID).AsInt64()));
}
