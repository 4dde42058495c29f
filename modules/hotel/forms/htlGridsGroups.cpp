// The group bookings' grids (part of the unit htlGrids).

#include "modules/hotel/controls/htlGrids.h"

#include "modules/hotel/records/htlClasses.h"
#include "modules/hotel/records/htlClassesAgent.h"
#include "modules/hotel/records/htlConsts.h"
#include "modules/hotel/forms/htlEditBokGroup.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkTypes.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

// The title is translated here, while vName stays as it is. For the room lines that name is also
// what the booking query looks for in the stored document.
template <typename T> T* HggColumn(TprmCustomGrid* vGrid, const char* vName, const char* vTitle, Integer vWidth) {
    return TprmCustomColumn::AutoCreate<T>(vGrid, vName, prmLangs::_(vTitle), vWidth, "");
}

TkvcSQLTransaction& HggTransaction() {
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    // The helper may answer null when there is no connection; turning that into an exception lets
    // the callers use the reference directly.
    if (transaction == nullptr) throw Exception("Cannot reach the group bookings: not connected");
    return *transaction;
}

// The group's state turned from 1 (temporary) to vState, only while it is
// still 1: false when another session turned it first or it is gone.
bool HggTurn(TkvcSQLTransaction& vTR, const std::string& vGroup, Integer vState) {
    // The test and the change are one statement, so two sessions cannot both turn the same group:
    // the second one finds the state already changed and gets no row back.
    std::unique_ptr<TkvcSQLCommand> update = vTR.CreateCommand(
        "update \"BokGroups\" set \"BkgState\" = ?State where \"BkgUID\" = ?UID and \"BkgState\" = 1 returning "
        "\"BkgUID\"");
    kvFields::WriteAsInteger(update->Param("State"), vState);
    kvFields::WriteAsString(update->Param("UID"), vGroup);
    return update->Execute(true) && !update->Done();
}

// A JSON member of our own: a text quoted, "" left out.
void HggText(std::string& vJson, const char* vName, const std::string& vValue) {
    // vJson must already hold its opening brace. A length of 1 means no member has been added yet,
    // so no comma is written. A quote or backslash in the value gets a backslash before it: a"b
    // becomes a\"b.
    if (vValue.empty()) return;
    std::string quoted;
    for (const char c : vValue) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    vJson += std::string(vJson.size() > 1 ? "," : "") + "\"" + vName + "\":\"" + quoted + "\"";
}

// vValue goes in unquoted, so it must already be written as a JSON number, with a point for
// decimals and no grouping.
void HggNumber(std::string& vJson, const char* vName, const std::string& vValue) {
    vJson += std::string(vJson.size() > 1 ? "," : "") + "\"" + vName + "\":" + vValue;
}

} // namespace

// ---- ThtlBokGroupsGrid ----------------------------------------------------------------------------

ThtlBokGroupsGrid::ThtlBokGroupsGrid() {
    // The list is for choosing a group; changes go through the editor dialog or the commands
    // below.
    SetReadOnly(true);
    SetSolid(true);
    SetRowSelect(true);
}

void ThtlBokGroupsGrid::CreateColumns() {
    ThtlGrid::CreateColumns();
    CodeCol = HggColumn<TprmDataColumn>(this, "Code", "الرمز", 80);
    MunimentCol = HggColumn<TprmDataColumn>(this, "Muniment", "المستند", 80);
    AccountCol = HggColumn<TprmDataColumn>(this, "Account", "الحساب", 130);
    FromDateCol = HggColumn<TprmDateColumn>(this, "FromDate", "من تاريخ", 80);
    ToDateCol = HggColumn<TprmDateColumn>(this, "ToDate", "الى تاريخ", 80);
    NoteCol = HggColumn<TprmDataColumn>(this, "Note", "ملاحظات", 80);
    RomCountCol = HggColumn<TprmCurrencyColumn>(this, "RomCount", "عدد الغرف", 80);
    BalanceCol = HggColumn<TprmCurrencyColumn>(this, "Balance", "الرصيد", 80);
    // Wide enough for its date and time, which at 80 showed as "###".
    CreateDateCol = HggColumn<TprmDateColumn>(this, "CreateDate", "تاريخ الانشاء", 130);
    CreateDateCol->SetFormat("yyyy-mm-dd hh:nn:ss");
    SetLazyLoadingCol(AccountCol);
}

void ThtlBokGroupsGrid::Reload(const TManagedParams& vParams) {
    // Kept so that the plain Reload after an edit or a void repeats the same account and search
    // text.
    FParams = vParams;
    Reload();
}

// The base's one-argument LazyLoad is named outright, because this class has a two-argument
// LazyLoad of its own.
void ThtlBokGroupsGrid::Reload() { (void)TprmCustomGrid::LazyLoad(true); }

// Reads one page of groups and returns how many rows came. With vFirstRow 50 and vCount 50 the
// query skips 50 groups and fills grid rows 50 to 99, so rows of earlier pages stay in place.
Int64 ThtlBokGroupsGrid::LazyLoad(Int64 vFirstRow, Int64 vCount) {
    const std::string text = FParams.GetData("Text").AsString();
    TSQLGather gather("viewBokGroups");
    gather.RegisterField(std::vector<TSQLName>{"BkgUID", "BkgState", "BkgCode", "BkgMuniment", "BkgAccount",
                                               "BkgFromDate", "BkgToDate", "BkgNote", "BkgRomCount", "BkgDebit",
                                               "BkgCredit", "BkgCreateDate", "MunName", "BkgAccName"});
    gather.FilterData(TSQLName("BkgAccount"), Int64(FParams.GetData("BkgAccount").AsInteger()));
    gather.RegisterOrder("BkgCreateDate", true);
    // The code is searched in capitals and the account's name as typed: "ab1" finds codes
    // containing "AB1" or names containing "ab1". SQLStr turns each pattern into a quoted literal,
    // so the typed text cannot end the string early.
    if (!text.empty())
        gather.AddWhere(TSQLText("\"BkgCode\" like ") + prmSQL::SQLStr("%" + rtl::UpperCase(text) + "%") +
                            TSQLText(" or \"BkgAccName\" like ") + prmSQL::SQLStr("%" + text + "%"),
                        true);
    gather.RegisterLimit(static_cast<Integer>(vCount));
    gather.RegisterSkip(static_cast<Integer>(vFirstRow));
    Integer row = static_cast<Integer>(vFirstRow);
    Int64 added = 0;
    BeginUpdate();
    try {
        prmDB::LookupRows(HggTransaction(), gather, [&](const TManagedParams& vValues) {
            TManagedParams values = vValues;
            TprmRow* gridRow = Columns()->GetForceRows(row);
            // The row's name carries the group's UID. Current reads it back from there, and the
            // editing commands depend on it.
            gridRow->SetName(values.GetData("BkgUID").AsString());
            const auto data = [&](TprmDataColumn* vColumn, const char* vID, const char* vName) {
                TprmGridCell* cell = vColumn->GetForceCells(row);
                // Columns that stand for another table's row keep its id beside the shown name;
                // plain text columns pass a null vID and get the text alone.
                if (vID != nullptr) cell->SetAsData64(values.GetData(vID).AsInt64());
                cell->SetAsString(values.GetData(vName).AsString());
            };
            data(CodeCol, nullptr, "BkgCode");
            data(MunimentCol, "BkgMuniment", "MunName");
            data(AccountCol, "BkgAccount", "BkgAccName");
            data(NoteCol, nullptr, "BkgNote");
            FromDateCol->GetForceCells(row)->SetAsDateTime(values.GetData("BkgFromDate").AsDateTime());
            ToDateCol->GetForceCells(row)->SetAsDateTime(values.GetData("BkgToDate").AsDateTime());
            RomCountCol->GetForceCells(row)->SetAsCurrency(Currency(values.GetData("BkgRomCount").AsInteger()));
            CreateDateCol->GetForceCells(row)->SetAsDateTime(values.GetData("BkgCreateDate").AsDateTime());
            const Integer state = values.GetData("BkgState").AsInteger();
            // Kept on the row itself, as not all of these have a column. VoidCurrent reads the
            // state from here.
            for (const char* name : {"BkgUID", "BkgCode"})
                gridRow->GetParams(name).SetAsString(values.GetData(name).AsString());
            gridRow->GetParams("BkgState").SetAsInteger(state);
            gridRow->GetParams("BkgAccount").SetAsInteger(values.GetData("BkgAccount").AsInteger());
            gridRow->GetParams("BkgMuniment").SetAsInteger(values.GetData("BkgMuniment").AsInteger());
            const Integer colour = htlConsts::BokStateColor(state);
            // A state without a colour of its own leaves the row's font as it is.
            if (colour != htlConsts::NoColor) gridRow->SetFontColor(TColor(colour));
            ++row;
            ++added;
        });
    } catch (...) {
        // The update opened above must be closed on a failed query too, or the grid would stay in
        // its updating state; the error then goes on to the caller.
        EndUpdate();
        throw;
    }
    EndUpdate();
    // row now stands one past the last row filled: 20 groups read from 50 on leave it at 70, and
    // row 69 becomes active. An empty page leaves the active row alone.
    if (added > 0) SetActiveRow(row - 1);
    return added;
}

std::string ThtlBokGroupsGrid::Current() const {
    const Integer row = CurRow();
    // An empty list or a position outside the rows gives "", which the commands below take as
    // nothing selected.
    if (row < 0 || row >= RowCount()) return {};
    const TprmRow* gridRow = Columns()->GetRows(row);
    return gridRow != nullptr ? gridRow->Name() : std::string();
}

void ThtlBokGroupsGrid::NewBokGroup(Integer vMuniment) {
    TManagedParams params;
    // The document kind is all a new group starts with; the editor looks up its name and leaves
    // the rest to the user.
    params.Force("BkgMuniment").SetAsInteger(vMuniment);
    if (htlEditBokGroup::DoNewBokGroup(params)) Reload();
}

void ThtlBokGroupsGrid::UpdateCurrent() {
    const std::string group = Current();
    // The list is read again only when the editor reports a save, so a cancelled dialog costs no
    // query.
    if (!group.empty() && htlEditBokGroup::DoEditBokGroup(group)) Reload();
}

bool ThtlBokGroupsGrid::VoidCurrent(const std::string& vSeedName) {
    const std::string group = Current();
    TprmRow* gridRow = group.empty() ? nullptr : Columns()->GetRows(CurRow());
    // The state shown in the list is tested first, so that no question is asked about a group
    // known to be past state 1. That value may be old; the decision falls in HggTurn, on the
    // database's own state.
    if (gridRow == nullptr || gridRow->GetParams("BkgState").AsInteger() != 1) return false;
    if (!prmEngines::MsgWarning("msgVoidItem")) return false;
    TkvcSQLTransaction& transaction = HggTransaction();
    bool voided = false;
    prmDB::TRExecute(transaction, [&] {
        // The void and its log entry run in one TRExecute, and the entry is written only when a
        // row was really turned.
        voided = HggTurn(transaction, group, -1);
        if (!voided) return;
        if (TvqeSession* session = vqeSession()) session->AppLogs("DBAction", vSeedName, "Void", 0, 0, group, {});
    });
    // Done even when nothing was voided, so that the list shows the state another session has set
    // meanwhile.
    Reload();
    return voided;
}

// Turns a temporary group into real bookings, one registration for every room its lines count, and
// sets the group's state to 100. Returns false when nothing is selected, the group is not in state
// 1 or the user declines; trouble after that point raises.
bool ThtlBokGroupsGrid::CreateCurrentBookings() {
    const std::string group = Current();
    if (group.empty()) return false;
    TkvcSQLTransaction& transaction = HggTransaction();
    // Read afresh from the table, because the guest, currency and room lines are not in the list
    // and the state there may be old.
    TManagedParams row = prmDB::LookupRowEx(transaction, TSQLName("BokGroups"), TSQLName("BkgUID"), group);
    if (row.GetData("BkgState").AsInteger() != 1 || !prmEngines::MsgWarning("msgCreateBookings")) return false;
    // The stay every booking of the group shares.
    std::string base = "{";
    // The object is left open on purpose: each booking copies it, adds its own classes and price,
    // and closes it. It grows like {"BokGroup":"G1","BokGuest":7 and so on.
    HggText(base, "BokGroup", group);
    // A guest, account or currency of 0 means none, so the member is left out instead of being
    // sent as 0.
    if (const Integer guest = row.GetData("BkgGuest").AsInteger(); guest != 0)
        HggNumber(base, "BokGuest", std::to_string(guest));
    if (const Integer account = row.GetData("BkgAccount").AsInteger(); account != 0)
        HggNumber(base, "BokAccount", std::to_string(account));
    HggText(base, "BokInDate", rtl::FormatDateTime("yyyy-mm-dd", row.GetData("BkgFromDate").AsDateTime()));
    HggText(base, "BokOutDate", rtl::FormatDateTime("yyyy-mm-dd", row.GetData("BkgToDate").AsDateTime()));
    HggNumber(base, "BokAdults", "1");
    if (const Integer cur = row.GetData("BkgCur").AsInteger(); cur != 0) HggNumber(base, "BokCur", std::to_string(cur));
    prmDB::TRExecute(transaction, [&] {
        // The group is turned before any booking is made. If another session has already turned
        // it, this stops here and the rooms are not registered twice.
        if (!HggTurn(transaction, group, 100))
            throw Exception("Cannot create the bookings of group \"" + row.GetData("BkgCode").AsString() +
                            "\": it is no longer temporary");
        // The lines as the group's grid document holds them, in their order.
        std::unique_ptr<TkvcSQLCommand> lines = transaction.CreateCommand(
            "select coalesce(nullif((select x->>'data' from jsonb_array_elements(case when jsonb_typeof(r->'cells') = "
            "'array' then r->'cells' else '[]'::jsonb end) x where x->>'name' = 'RomClass' limit 1), '')::integer, 0), "
            "coalesce(nullif((select x->>'data' from jsonb_array_elements(case when jsonb_typeof(r->'cells') = "
            "'array' then r->'cells' else '[]'::jsonb end) x where x->>'name' = 'BokClass' limit 1), '')::integer, 0), "
            "trunc(fnHtlNumber((select x->>'text' from jsonb_array_elements(case when jsonb_typeof(r->'cells') = "
            "'array' then r->'cells' else '[]'::jsonb end) x where x->>'name' = 'Count' limit 1)))::integer, "
            "fnHtlNumber((select x->>'text' from jsonb_array_elements(case when jsonb_typeof(r->'cells') = 'array' "
            "then r->'cells' else '[]'::jsonb end) x where x->>'name' = 'Price' limit 1)) from "
            "jsonb_array_elements(fnHtlJsonObject(?Items)->'rows') with ordinality as l(r, n) order by n");
        // The query finds each cell by its name and not by its place, so the order of the grid's
        // columns does not matter. The classes come from the cell's data, with a missing or empty
        // one read as 0; the count and price come from its text, the count cut to a whole number.
        // Ordinality keeps the lines in the document's order.
        kvFields::WriteAsString(lines->Param("Items"), row.GetData("BkgItems").AsString());
        std::unique_ptr<TkvcSQLCommand> shape = transaction.CreateCommand(
            "select jsonb_typeof(fnHtlJsonObject(?Items)->'rows') = 'array'");
        kvFields::WriteAsString(shape->Param("Items"), row.GetData("BkgItems").AsString());
        // Runs before the lines query, though it is prepared after it. If rows is not an array,
        // jsonb_array_elements would fail with a bare database error, and if rows is missing it
        // would quietly give no lines; here both end in a message that names the group.
        if (!shape->Execute(true) || shape->Done() || !kvFields::ReadAsBoolean(shape->Fields()->Items(0)))
            throw Exception("Cannot create the bookings of group \"" + row.GetData("BkgCode").AsString() +
                            "\": its room lines cannot be read");
        struct TLine {
            Integer RomClass, BokClass, Count;
            Currency Price;
        };
        // All lines are collected before the first registration, so the query is finished by the
        // time ExecuteAction works on the same transaction.
        std::vector<TLine> read;
        // Execute already stands on the first row, so Next is called after each line is read and
        // not before.
        for (bool more = lines->Execute(true); more && !lines->Done(); more = lines->Next())
            read.push_back({kvFields::ReadAsInteger(lines->Fields()->Items(0)),
                            kvFields::ReadAsInteger(lines->Fields()->Items(1)),
                            kvFields::ReadAsInteger(lines->Fields()->Items(2)),
                            kvFields::ReadAsCurrency(lines->Fields()->Items(3))});
        // Every room becomes a booking of its own: lines counting 2 and 3 give five registrations,
        // and a line counting 0 gives none.
        for (const TLine& line : read)
            for (Integer room = 0; room < line.Count; ++room) {
                // A fresh copy for every room; adding to base itself would repeat the class and
                // price members from one booking to the next.
                std::string data = base;
                HggNumber(data, "BokRomClass", std::to_string(line.RomClass));
                HggNumber(data, "BokClass", std::to_string(line.BokClass));
                // The invariant settings keep the decimal point whatever the user's locale, as a
                // comma would break the JSON. 120.50 is written as 120.5, with up to four
                // decimals.
                HggNumber(data, "BokPrice", rtl::FormatCurr("0.####", line.Price, rtl::InvariantFormatSettings()));
                TBokActionsRec action;
                action.Muniment = row.GetData("BkgMuniment").AsInteger();
                action.Guid = "Register";
                action.Data = data + "}";
                action.Note = row.GetData("BkgNote").AsString();
                // An empty answer means the booking was refused. The exception leaves the whole
                // TRExecute block, so one refused room stops the run for the entire group.
                if (htlClasses::ExecuteAction(transaction, action).empty())
                    throw Exception("Cannot create the bookings of group \"" + row.GetData("BkgCode").AsString() +
                                    "\": a registration was refused");
            }
    });
    return true;
}

// ---- TBkgItemsGrid --------------------------------------------------------------------------------

// Not solid: the empty row under the lines is where a new line is typed;
// the editor makes the grid solid only when the group is read-only.
TBkgItemsGrid::TBkgItemsGrid() = default;

void TBkgItemsGrid::CreateColumns() {
    TvqeJsonGrid::CreateColumns();
    // The names RomClass, BokClass, Count and Price are also written into the SQL of
    // CreateCurrentBookings, which looks for them in the saved document. Renaming a column here
    // means changing that query, and documents already stored keep the old name.
    RomClassCol = HggColumn<TRomClassesCol>(this, "RomClass", "الغرفه", 120);
    BokClassCol = HggColumn<TBokClassesCol>(this, "BokClass", "الحجز", 120);
    CountCol = HggColumn<TprmDBCurrencyColumn>(this, "Count", "العدد", 80);
    PriceCol = HggColumn<TprmDBCurrencyColumn>(this, "Price", "السعر", 80);
    TotalCol = HggColumn<TprmDBCurrencyColumn>(this, "Total", "الاجمالي", 80);
    // Both are worked out from the classes and the count, so typing into them is blocked.
    SetColsReadOnly({PriceCol, TotalCol}, true);
}

Currency TBkgItemsGrid::Price(Integer vRomClass, Integer vBokClass) const {
    ThtlAgent* hotel = htlClasses::htlAgent();
    // The price depends on the grid's account and currency as well as on the two classes. Without
    // a hotel agent it is zero, which the validator then refuses on a complete line.
    return hotel != nullptr ? hotel->LookupClassPrice(vRomClass, vBokClass, FCur, FAcc) : Currency();
}

// Works on the active row, so callers must have made the line active first. Parts of a room are
// not charged: a price of 12.5 with a count of 2.9 gives 12.5 * 2 = 25. The result is rounded to
// four decimals.
void TBkgItemsGrid::SetTotal() {
    const double count = std::trunc(CountCol->AsCurrency().ToDouble());
    TotalCol->SetAsCurrency(
        Currency::FromDouble(std::round(PriceCol->AsCurrency().ToDouble() * count * 10000.0) / 10000.0));
}

void TBkgItemsGrid::SetAcc(Integer vValue) {
    FAcc = vValue;
    UpdatePrices();
}

void TBkgItemsGrid::SetCur(Integer vValue) {
    FCur = vValue;
    UpdatePrices();
}

void TBkgItemsGrid::UpdatePrices() {
    // Waits for both values: choosing an account first changes nothing, and the currency chosen
    // afterwards prices all lines. Clearing either one leaves the present prices standing.
    if (FAcc == 0 || FCur == 0) return;
    BeginUpdate();
    // The columns read and write the active row, so the loop has to move it line by line; the
    // user's row is remembered here and put back at the end.
    const Integer active = ActiveRow();
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        const Integer romClass = RomClassCol->AsData(), bokClass = BokClassCol->AsData();
        // A line still missing one of its classes keeps whatever price it has.
        if (romClass == 0 || bokClass == 0) continue;
        PriceCol->SetAsCurrency(Price(romClass, bokClass));
        SetTotal();
    }
    if (active >= 0 && active < RowCount()) SetActiveRow(active);
    EndUpdate();
}

Integer TBkgItemsGrid::RomCount() {
    Currency total;
    // As in UpdatePrices, the active row is moved to read each count and then restored, so saving
    // does not shift the user's place. Lines without a count add nothing.
    const Integer active = ActiveRow();
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        total += CountCol->AsCurrency();
    }
    if (active >= 0 && active < RowCount()) SetActiveRow(active);
    return static_cast<Integer>(std::trunc(total.ToDouble()));
}

void TBkgItemsGrid::DoCellChanged(TprmCustomColumn* vColumn, TprmGridCell* vCell) {
    TvqeJsonGrid::DoCellChanged(vColumn, vCell);
    if (vColumn == RomClassCol) {
        // The changed class is taken from the cell passed in and the other one from its column.
        // Price and Total have no branch in this method, so setting them cannot start another
        // round of pricing.
        PriceCol->SetAsCurrency(Price(static_cast<Integer>(vCell->GetAsData64()), BokClassCol->AsData()));
        SetTotal();
    } else if (vColumn == BokClassCol) {
        PriceCol->SetAsCurrency(Price(RomClassCol->AsData(), static_cast<Integer>(vCell->GetAsData64())));
        SetTotal();
    } else if (vColumn == CountCol) {
        // The unit price does not depend on the count, so only the total is worked out again.
        SetTotal();
    }
}

void TBkgItemsGrid::DoInitPostValidators() {
    TvqeJsonGrid::DoInitPostValidators();
    const std::string message = prmLangs::_("msgInvalidPrice");
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        // Lines still missing a class or a count are passed over, the empty typing row among them.
        // With both classes set and a count of 1, a price of 0 is reported and OK is held back.
        if (RomClassCol->AsData() == 0 || BokClassCol->AsData() == 0 || CountCol->AsCurrency() == Currency()) continue;
        TprmValidateItem::Create(PriceCol->AsCurrency() == Currency(), message, vkError, this);
    }
}
