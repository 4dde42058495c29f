// The bookings and entries lists (part of the unit htlGrids).

#include "modules/hotel/controls/htlGrids.h"

#include "modules/hotel/records/htlConsts.h"

#include "modules/accounting/agent/vqaClassesBalances.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"

#include <string>
#include <functional>
#include <vector>

namespace {

// The title literal goes through prmLangs::_ when the column is made, so the caption is the text
// prmLangs gives at that moment. T decides the cell kind, and the caller's typed member receives
// the pointer.
template <typename T> T* HtlListColumn(TprmCustomGrid* vGrid, const char* vName, const char* vTitle, Integer vWidth) {
    return TprmCustomColumn::AutoCreate<T>(vGrid, vName, prmLangs::_(vTitle), vWidth, "");
}

// Raises when there is no session transaction, so callers get a reference they can use without a
// null test.
TkvcSQLTransaction& HtlListTransaction() {
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (transaction == nullptr) throw Exception("Cannot load the list: not connected");
    return *transaction;
}

// The grid repaints once, when the page is in.
class THtlListUpdate {
public:
    // The update is closed by the destructor, so a query or a fill that throws still ends it and
    // the grid is not left in BeginUpdate.
    explicit THtlListUpdate(TprmCustomGrid& vGrid) : FGrid(vGrid) { FGrid.BeginUpdate(); }
    ~THtlListUpdate() { FGrid.EndUpdate(); }
    // A copy would call EndUpdate a second time for a single BeginUpdate.
    THtlListUpdate(const THtlListUpdate&) = delete;
    THtlListUpdate& operator=(const THtlListUpdate&) = delete;

private:
    TprmCustomGrid& FGrid;
};

// A part of the text: the pattern of a like, as a literal.
TSQLText HtlContains(const std::string& vText) {
    // The wildcards are joined on before quoting, so the whole pattern is one literal: ab becomes
    // %ab%. An empty text would give %%, which matches any non-null value; callers therefore skip
    // the condition when there is no text.
    return prmSQL::SQLStr("%" + vText + "%");
}

// The cell of vColumn on vRow: the id of vID (none when nullptr) and the
// text of vName, from the row's values.
void HtlDataCell(TprmDataColumn* vColumn, Integer vRow, TManagedParams& vValues, const char* vID,
                 const char* vName) {
    TprmGridCell* cell = vColumn->GetForceCells(vRow);
    // The id is kept in the cell beside the text shown, so code holding the row can get the key
    // without searching by name.
    if (vID != nullptr) cell->SetAsData64(vValues.GetData(vID).AsInt64());
    cell->SetAsString(vValues.GetData(vName).AsString());
}

// A page of vGather, vCount rows from vFirstRow, into vGrid's rows from
// vFirstRow on: each row named by its vUIDField, its cells set by vFill
// (the values, the row's number and the row); the cursor on the last row
// read. Answers the rows read.
Int64 HtlLoadPage(TprmCustomGrid& vGrid, TSQLGather& vGather, Int64 vFirstRow, Int64 vCount, const char* vUIDField,
                  const std::function<void(TManagedParams&, Integer, TprmRow&)>& vFill) {
    // vFirstRow is both the number of records skipped and the first grid row filled, which keeps
    // record n on row n. With vFirstRow 120 and vCount 120, the query skips 120 records and fills
    // rows 120 to 239. Both numbers are narrowed to Integer here, so they must fit it.
    vGather.RegisterLimit(static_cast<Integer>(vCount));
    vGather.RegisterSkip(static_cast<Integer>(vFirstRow));
    Int64 added = 0;
    Integer row = static_cast<Integer>(vFirstRow);
    {
        // The inner scope ends the update before the cursor is moved below. The transaction is
        // fetched inside it, so a missing connection also leaves through the guard.
        const THtlListUpdate update(vGrid);
        prmDB::LookupRows(HtlListTransaction(), vGather, [&](const TManagedParams& vValues) {
            TManagedParams values = vValues; // its readers are not const
            TprmRow* gridRow = vGrid.Columns()->GetForceRows(row);
            // The name is the row's key: the bookings grid's DblClick reads it back to know which
            // booking to open.
            gridRow->SetName(values.GetData(vUIDField).AsString());
            // The fill runs before the counter moves on, so it gets the same row number as the row
            // just named.
            vFill(values, row, *gridRow);
            ++row;
            ++added;
        });
    }
    // An empty page leaves the cursor where it was. Otherwise row stands one past the last row
    // filled: 30 records read from row 120 leave it at 150, and the cursor goes to 149.
    if (added > 0) vGrid.SetActiveRow(row - 1);
    return added;
}

} // namespace

// ---- ThtlBookingsGrid -----------------------------------------------------------------------------

ThtlBookingsGrid::ThtlBookingsGrid() {
    SetReadOnly(true);
    SetSolid(true);
    SetRowSelect(true);
}

// LazyLoad uses these column pointers without a null test, so the columns must exist before the
// first page is loaded.
void ThtlBookingsGrid::CreateColumns() {
    ThtlGrid::CreateColumns();
    CodeCol = HtlListColumn<TprmDataColumn>(this, "Code", "الرمز", 80);
    GroupCol = HtlListColumn<TprmDataColumn>(this, "Group", "المجموعه", 80);
    GuestCol = HtlListColumn<TprmDataColumn>(this, "Guest", "النزيل", 80);
    AccountCol = HtlListColumn<TprmDataColumn>(this, "Account", "الحساب", 130);
    RoomCol = HtlListColumn<TprmDataColumn>(this, "Room", "الغرفه", 80);
    FromDateCol = HtlListColumn<TprmDateColumn>(this, "FromDate", "من تاريخ", 80);
    ToDateCol = HtlListColumn<TprmDateColumn>(this, "ToDate", "الى تاريخ", 80);
    NoteCol = HtlListColumn<TprmDataColumn>(this, "Note", "ملاحظات", 80);
    RomClassCol = HtlListColumn<TprmDataColumn>(this, "RomClass", "فئه الغرفه", 80);
    BokClassCol = HtlListColumn<TprmDataColumn>(this, "BokClass", "فئه الحجز", 80);
    BalanceCol = HtlListColumn<TprmCurrencyColumn>(this, "Balance", "الرصيد", 80);
    StateCol = HtlListColumn<TprmDataColumn>(this, "State", "الحاله", 60);
    // AccountCol is null until created above, so this call has to stay after it.
    SetLazyLoadingCol(AccountCol);
}

void ThtlBookingsGrid::Reload(const TManagedParams& vParams) {
    // The filters are stored first because the two-argument LazyLoad takes no filters of its own
    // and reads FParams on each call. Later pages thus use the same filters as the first, whatever
    // the caller does with its own parameters afterwards.
    FParams = vParams;
    (void)TprmCustomGrid::LazyLoad(true);
}

// Builds the whole query again for each page; between pages only the skip and the limit differ.
// The callback runs while HtlLoadPage is still on the stack, so its captures stay valid.
Int64 ThtlBookingsGrid::LazyLoad(Int64 vFirstRow, Int64 vCount) {
    const Integer account = FParams.GetData("BkstAccount").AsInteger();
    const Integer guest = FParams.GetData("BkstGuest").AsInteger();
    const Integer room = FParams.GetData("BkstRoom").AsInteger();
    const std::string states = rtl::Trim(FParams.GetData("BkstStates").AsString());
    const std::string text = FParams.GetData("Text").AsString();
    const bool active = FParams.GetData("Active").AsBoolean();
    const bool backward = FParams.GetData("Backward").AsBoolean();

    TSQLGather gather("viewBokStates");
    // A value read in the fill below, for a cell or a row parameter, has to be named in this list.
    gather.RegisterField(std::vector<TSQLName>{
        "BkstUID",    "BkstState",       "BkstAccount",      "BkstRoom",    "BkstGuest",    "BkstFromDate",
        "BkstToDate", "BkstCheckInDate", "BkstCheckOutDate", "BkstAdults",  "BkstChildren", "BkstEscorts",
        "BkstNote",   "BkstRomClass",    "BkstBokClass",     "BokID",       "BkgCode",      "BokCode",
        "BokJournal", "BokMuniment",     "BkstGuestName",    "BkstAccName", "BkstRomName",  "BkstRmcsName",
        "BkcsName",   "JurElmDebit",     "JurElmCredit"});
    // A left join, so that a booking with no matching journal still appears in the list.
    gather.RegisterJoin(TSQLText("left join \"Journals\" on \"JurID\" = \"BokJournal\""));
    // The three values are passed on untested, since 0, -1024 and -2048 are meaningful to the
    // filter and are not ids to be compared.
    gather.FilterData(TSQLName("BkstAccount"), Int64(account));
    gather.FilterData(TSQLName("BkstGuest"), Int64(guest));
    gather.FilterData(TSQLName("BkstRoom"), Int64(room));
    // The text was trimmed above, so one of blanks alone counts as no state filter.
    if (!states.empty()) gather.FilterAny(TSQLName("BkstState"), vqaClasses::ReadIntArray(states, "BkstStates"));
    // Added beside the BkstStates filter, not in place of it.
    if (active) gather.FilterAny(TSQLName("BkstState"), std::vector<Int64>{100, 200});
    // Pages are cut by skipping records, so each page's query must sort alike. BokCreateDate
    // orders the bookings that start on the same day, and both keys take the same flag so that
    // Backward turns the whole list round.
    gather.RegisterOrder("BkstFromDate", backward);
    gather.RegisterOrder("BokCreateDate", backward);
    // The codes are upper case; the names are searched as typed.
    if (!text.empty()) {
        // For the text ab12 the codes are searched for %AB12% and the names for %ab12%.
        const TSQLText upper = HtlContains(rtl::UpperCase(text));
        const TSQLText typed = HtlContains(text);
        // One match among the four is enough, so a null in one column does not hide a booking that
        // matches in another.
        gather.AddWhere(TSQLText("\"BokCode\" like ") + upper + TSQLText(" or \"BkgCode\" like ") + upper +
                            TSQLText(" or \"BkstGuestName\" like ") + typed + TSQLText(" or \"BkstAccName\" like ") +
                            typed,
                        true);
    }
    return HtlLoadPage(
        *this, gather, vFirstRow, vCount, "BkstUID",
        [this](TManagedParams& values, Integer row, TprmRow& gridRow) {
            // Passing nullptr as the id leaves the cell with text only, as for the codes and the
            // note.
            const auto data = [&](TprmDataColumn* vColumn, const char* vID, const char* vName) {
                HtlDataCell(vColumn, row, values, vID, vName);
            };
            data(CodeCol, nullptr, "BokCode");
            data(GroupCol, nullptr, "BkgCode");
            data(GuestCol, "BkstGuest", "BkstGuestName");
            data(AccountCol, "BkstAccount", "BkstAccName");
            data(RoomCol, "BkstRoom", "BkstRomName");
            data(NoteCol, nullptr, "BkstNote");
            data(RomClassCol, "BkstRomClass", "BkstRmcsName");
            data(BokClassCol, "BkstBokClass", "BkcsName");
            FromDateCol->GetForceCells(row)->SetAsDateTime(values.GetData("BkstFromDate").AsDateTime());
            ToDateCol->GetForceCells(row)->SetAsDateTime(values.GetData("BkstToDate").AsDateTime());
            // Debit less credit: 500 against 320 shows 180, and the balance is negative when the
            // credits are larger.
            BalanceCol->GetForceCells(row)->SetAsCurrency(values.GetData("JurElmDebit").AsCurrency() -
                                                          values.GetData("JurElmCredit").AsCurrency());
            const Integer state = values.GetData("BkstState").AsInteger();
            TprmGridCell* stateCell = StateCol->GetForceCells(row);
            // The cell keeps the state's number as well, as its title alone is only display text.
            stateCell->SetAsData64(state);
            stateCell->SetAsString(htlConsts::BokStateTitle(state));
            // These parameters let the host use the row without another query. Some names differ
            // from their fields: BokUID, BokAccount and BokGuest hold BkstUID, BkstAccount and
            // BkstGuest.
            gridRow.GetParams("BokUID").SetAsString(values.GetData("BkstUID").AsString());
            gridRow.GetParams("BokID").SetAsInt64(values.GetData("BokID").AsInt64());
            gridRow.GetParams("BokJournal").SetAsInt64(values.GetData("BokJournal").AsInt64());
            gridRow.GetParams("BokAccount").SetAsInteger(values.GetData("BkstAccount").AsInteger());
            gridRow.GetParams("BokGuest").SetAsInteger(values.GetData("BkstGuest").AsInteger());
            gridRow.GetParams("BokCode").SetAsString(values.GetData("BokCode").AsString());
            gridRow.GetParams("BokMuniment").SetAsInteger(values.GetData("BokMuniment").AsInteger());
            gridRow.GetParams("BkstState").SetAsInteger(state);
        });
}

void ThtlBookingsGrid::DblClick() {
    ThtlGrid::DblClick();
    if (OnDblClick) OnDblClick();
    // The cursor is read after OnDblClick, so a handler that moves it or reloads the list decides
    // which booking opens. The handler must leave the grid alive, as its members are used from
    // here on.
    const Integer current = CurRow();
    // With no cursor row, or one beyond the rows, the name stays empty and no view is opened.
    TprmRow* row = current >= 0 && current < RowCount() ? Columns()->GetRows(current) : nullptr;
    const std::string booking = row != nullptr ? row->Name() : std::string();
    if (booking.empty()) return;
    if (OnViewBooking) OnViewBooking(booking);
}

// ---- ThtlEntriesGrid ------------------------------------------------------------------------------

ThtlEntriesGrid::ThtlEntriesGrid() {
    SetReadOnly(true);
    SetSolid(true);
    SetRowSelect(true);
}

void ThtlEntriesGrid::CreateColumns() {
    ThtlGrid::CreateColumns();
    GuidCol = HtlListColumn<TprmDataColumn>(this, "Guid", "المعرف", 80);
    GuestCol = HtlListColumn<TprmDataColumn>(this, "Guest", "النزيل", 80);
    AccountCol = HtlListColumn<TprmDataColumn>(this, "Account", "الحساب", 130);
    RoomCol = HtlListColumn<TprmDataColumn>(this, "Room", "الغرفه", 80);
    ElementCol = HtlListColumn<TprmDataColumn>(this, "Element", "الخدمه", 80);
    DateCol = HtlListColumn<TprmDateColumn>(this, "Date", "التاريخ", 80);
    NoteCol = HtlListColumn<TprmDataColumn>(this, "Note", "ملاحظات", 80);
    ValueCol = HtlListColumn<TprmCurrencyColumn>(this, "Value", "القيمه", 80);
    StateCol = HtlListColumn<TprmDataColumn>(this, "State", "الحاله", 60);
    // As in the bookings list, AccountCol must have been created by now.
    SetLazyLoadingCol(AccountCol);
}

void ThtlEntriesGrid::DblClick() {
    ThtlGrid::DblClick();
    // Unlike the bookings list, this one opens nothing itself; the host's handler does whatever
    // follows.
    if (OnDblClick) OnDblClick();
}

void ThtlEntriesGrid::Reload(const TManagedParams& vParams) {
    // FParams has to be set before this call, as the page query reads its filters from there.
    FParams = vParams;
    (void)TprmCustomGrid::LazyLoad(true);
}

Int64 ThtlEntriesGrid::LazyLoad(Int64 vFirstRow, Int64 vCount) {
    const std::string booking = FParams.GetData("BokUID").AsString();
    const std::string guid = FParams.GetData("BkenGuid").AsString();
    const std::string text = FParams.GetData("Text").AsString();

    TSQLGather gather("viewBokEntries");
    gather.RegisterField(std::vector<TSQLName>{"BkenUID",       "BkenGuid",       "BkenGuest",        "BkenAccount",
                                               "BkenRoom",      "BkenElement",    "BkenDate",         "BkenNote",
                                               "BkenCur",       "BkenEqu",        "BkenDiscountRate", "BkenCurDebit",
                                               "BkenCurCredit", "BkenCreateDate", "BkenState",        "BkenCurName",
                                               "BkenGstName",   "BkenAccName",    "BkenRomName",      "BkenElmName"});
    // Brings in the booking's state for the BkstState filter below. Entries without a matching
    // booking stay listed, but drop out once that filter is given, because a null state equals no
    // number.
    gather.RegisterJoin(TSQLText("left join \"BokStates\" on \"BkstUID\" = \"BkenBooking\""));
    if (!booking.empty()) gather.FilterStr(TSQLName("BkenBooking"), booking);
    if (!guid.empty()) gather.FilterStr(TSQLName("BkenGuid"), guid);
    // The states count only when given, 0 as well.
    for (const char* name : {"BkstState", "BkenState"}) {
        PDataString value;
        // Find tells a missing parameter from one that is 0: BkenState given as 0 lists the
        // entries in state 0, while leaving it out lists every state. The name is put into the SQL
        // as raw text, so the loop's list must stay fixed literals; the value passes through
        // SQLNumber.
        if (FParams.Find(name, value))
            gather.AddWhere(TSQLText::Trusted(std::string("\"") + name + "\" = ") +
                                prmSQL::SQLNumber(Int64(value.AsInteger())),
                            true);
    }
    // Oldest first, the same for each page, so that skipping records continues where the last page
    // ended.
    gather.RegisterOrder("BkenCreateDate", false);
    if (!text.empty())
        gather.AddWhere(TSQLText("\"BkenGstName\" like ") + HtlContains(text) + TSQLText(" or \"BkenAccName\" like ") +
                            HtlContains(text),
                        true);
    // The row argument goes unnamed because these rows get no parameters; they carry their name
    // and the ids in their cells.
    return HtlLoadPage(
        *this, gather, vFirstRow, vCount, "BkenUID", [this](TManagedParams& values, Integer row, TprmRow&) {
            const auto data = [&](TprmDataColumn* vColumn, const char* vID, const char* vName) {
                HtlDataCell(vColumn, row, values, vID, vName);
            };
            data(GuidCol, nullptr, "BkenGuid");
            data(GuestCol, "BkenGuest", "BkenGstName");
            data(AccountCol, "BkenAccount", "BkenAccName");
            data(RoomCol, "BkenRoom", "BkenRomName");
            data(ElementCol, "BkenElement", "BkenElmName");
            data(NoteCol, nullptr, "BkenNote");
            DateCol->GetForceCells(row)->SetAsDateTime(values.GetData("BkenDate").AsDateTime());
            // The debit amount alone, not a difference of debit and credit like the bookings
            // list's balance.
            ValueCol->GetForceCells(row)->SetAsCurrency(values.GetData("BkenCurDebit").AsCurrency());
            const Integer state = values.GetData("BkenState").AsInteger();
            TprmGridCell* stateCell = StateCol->GetForceCells(row);
            stateCell->SetAsData64(state);
            // Entry states have their own titles, apart from those of the booking states, so the
            // two title functions are not interchangeable.
            stateCell->SetAsString(htlConsts::BkenStateTitle(state));
        });
}
