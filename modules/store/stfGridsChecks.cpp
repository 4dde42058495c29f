/*
 * Fills check lists from database tables and turns their checked rows into the text a record
 * stores, and back. The key-array grids read an array indexed by id, add one row per id found and
 * keep that id as the row's tag, by which the JSON readers find their row again. Reading a JSON
 * text first resets the rows, then applies the elements that match one, so the rows must already
 * be loaded. The shipper grid works on an object list instead and identifies its rows by name.
 * Small helpers at the top build the JSON by hand and check that a text being read is an array.
 */
#include "modules/store/stfGridsChecks.h"

#include "modules/accounting/controls/vqaGrids.h"
#include "modules/stock/grids/stcGridsCols.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/params/pmpClassesJson.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvUtils.h"

#include <algorithm>
#include <vector>

namespace {

// The elements of a JSON array text; nullptr for text that is no array.
std::unique_ptr<TDON_Value> ParseArray(const std::string& vText) {
    // Malformed text and valid JSON that is not an array both end as nullptr, so callers need a
    // single test. The type check here is also what lets them static_cast the result to
    // TDON_Array.
    std::unique_ptr<TDON_Value> value;
    try {
        value = kvDON::JsonParseValueString(vText, {});
    } catch (const std::exception&) {
        return nullptr;
    }
    if (dynamic_cast<TDON_Array*>(value.get()) == nullptr) return nullptr;
    return value;
}

std::string JsonString(const std::string& vText) { return "\"" + kvUtils::EscapeJSONString(vText) + "\""; }

// A member of an object being written: a number 0 and an empty text are left out.
void AddMember(std::string& vObject, const char* vName, const std::string& vJsonValue) {
    // The comma depends on the length: an object must start as exactly "{", so the first member
    // gets none and each later one does. The value is pasted as it stands and must already be
    // JSON, and it is the caller that tests for 0 or empty before calling.
    vObject += std::string(vObject.size() > 1 ? "," : "") + "\"" + vName + "\":" + vJsonValue;
}

std::string ArrayOf(const std::vector<std::string>& vItems) {
    std::string text = "[";
    for (size_t i = 0; i < vItems.size(); ++i)
        text += (i > 0 ? "," : "") + vItems[i];
    return text + "]";
}

// An amount as a JSON number, exactly: its four decimals without the zeros
// that end them ("1500", "99.95", "-0.0001").
std::string JsonMoney(Currency vValue) {
    const Int64 raw = vValue.Raw();
    // Negating in unsigned arithmetic keeps the lowest Int64 value from overflowing. The sign is
    // put in front separately, because a raw value of -1 has 0 whole units and would otherwise
    // lose it.
    const uint64_t units = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
    std::string text = (raw < 0 ? "-" : "") + std::to_string(units / 10000);
    std::string decimals = std::to_string(units % 10000);
    // Padding restores the leading zeros of the fraction before the trailing ones are cut. Raw
    // 999500 gives 99 and "9500", hence "99.95"; raw -1 gives "-0" and "1", padded to "0001",
    // hence "-0.0001"; raw 15000000 gives "0000", which empties, hence "1500" without a point.
    decimals.insert(0, 4 - decimals.size(), '0');
    while (!decimals.empty() && decimals.back() == '0')
        decimals.pop_back();
    return decimals.empty() ? text : text + "." + decimals;
}

// The check list's three columns titled in the user's language, not by their fields.
void TitleColumns(TvqeArrayDBGrid& vGrid) {
    vGrid.CheckedCol()->SetTitle(prmLangs::_("تحديد"));
    vGrid.CodeCol()->SetTitle(prmLangs::_("الرمز"));
    vGrid.NameCol()->SetTitle(prmLangs::_("الاسم"));
}

} // namespace

// ---------------------------------------------------------------- TstfKeyArrayGrid

void TstfKeyArrayGrid::DoInitDBInfo() {
    // The inherited call has to come first: TitleColumns uses the three columns without testing
    // them for null.
    TvqeArrayDBGrid::DoInitDBInfo();
    TitleColumns(*this);
}

void TstfKeyArrayGrid::DoInitGridData() {
    TvqeArrayDBGrid::DoInitGridData();
    // Without a transaction the grid stays without candidate rows, and DoFillKeys may rely on
    // having one.
    if (Transaction() == nullptr) return;
    FKeys.clear();
    DoFillKeys(FKeys);
    // The index into FKeys is the id itself, so gaps between ids are slots without a hit and get
    // no row. With ids 1 and 4, slots 0, 2 and 3 are skipped, and the rows come out in ascending
    // id order.
    for (size_t id = 0; id < FKeys.size(); ++id)
        if (FKeys[id].HasHit()) AddItem(static_cast<Int64>(id), FKeys[id].Code, FKeys[id].Name);
}

bool TstfKeyArrayGrid::IsChecked(Integer vRow) const {
    // A row may have no check cell yet; that counts as unchecked. SetRowChecked asks for the cell
    // with GetForceCells instead, so that there is one to write to.
    TprmGridCell* cell = CheckedCol() != nullptr ? CheckedCol()->GetCells(vRow) : nullptr;
    return cell != nullptr && cell->GetAsBoolean();
}

void TstfKeyArrayGrid::SetRowChecked(Integer vRow, bool vValue) {
    if (CheckedCol() != nullptr) CheckedCol()->GetForceCells(vRow)->SetAsBoolean(vValue);
}

Integer TstfKeyArrayGrid::RowOfID(Int64 vID) const {
    // A linear search over the row tags, run once for each element of a JSON text being read.
    for (Integer row = 0; row < RowCount(); ++row)
        if (Columns()->GetRowsTag(row) == vID) return row;
    return -1;
}

// ---------------------------------------------------------------- groups

void TwebCountriesGrid::DoInitDBInfo() {
    TstfKeyArrayGrid::DoInitDBInfo();
    SetDataField("WcgpItems");
}

void TwebCountriesGrid::DoFillKeys(TKeyArray& vKeys) {
    // The id column gives the slot in vKeys; name and code are what DoInitGridData later shows in
    // the row.
    vqClasses::FillKeyArray(Transaction(), "WebCountries", "WbcnID", "WbcnName", vKeys, "WbcnCode");
}

void TwebUsersGrid::DoInitDBInfo() {
    TstfKeyArrayGrid::DoInitDBInfo();
    SetDataField("WugpItems");
}

void TwebUsersGrid::DoFillKeys(TKeyArray& vKeys) {
    vqClasses::FillKeyArray(Transaction(), "WebUsers", "WusrID", "WusrName", vKeys, "WusrEmail");
}

// ---------------------------------------------------------------- currencies

void TstfWCurrencyGrid::DoFillKeys(TKeyArray& vKeys) {
    vqClasses::FillKeyArray(Transaction(), "Currencies", "CurID", "CurName", vKeys, "CurCode");
}

std::string TstfWCurrencyGrid::AsJsonArray() {
    std::vector<std::string> ids;
    for (Integer row = 0; row < RowCount(); ++row)
        if (IsChecked(row)) ids.push_back(std::to_string(Columns()->GetRowsTag(row)));
    return ArrayOf(ids);
}

void TstfWCurrencyGrid::SetAsJsonArray(const std::string& vText) {
    const prmGrids::TUpdateScope update(*this);
    // Unchecking comes before parsing, so a text that cannot be read clears the old selection as
    // well.
    for (Integer row = 0; row < RowCount(); ++row)
        SetRowChecked(row, false);
    const std::unique_ptr<TDON_Value> parsed = ParseArray(vText);
    if (parsed == nullptr) return;
    for (TDON_Value* element : *static_cast<TDON_Array*>(parsed.get())) {
        auto* number = dynamic_cast<TDON_Number*>(element);
        // Elements of another kind are passed over without stopping the rest. With rows 1 and 3,
        // the text [1,2.5,"3",9] checks row 1 only: 2.5 is no integer, "3" is a string and 9 has
        // no row.
        if (number == nullptr || !number->HasExactInteger()) continue;
        const Integer row = RowOfID(number->ExactInteger());
        if (row >= 0) SetRowChecked(row, true);
    }
}

void TstfWcurgpGrid::DoInitDBInfo() {
    TstfWCurrencyGrid::DoInitDBInfo();
    FCurCodeCol = CreateDBColumn<TprmStringColumn>("_Data", "CurCode", 100);
    FCurCodeCol->SetTitle(prmLangs::_("الرمز في الموقع"));
    FCurRoundCol = CreateDBColumn<TprmStringColumn>("_Data", "CurRound", 100);
    FCurRoundCol->SetTitle(prmLangs::_("التقريب"));
}

// Replaces the inherited list of plain ids by objects, and only for checked rows; a code typed
// into an unchecked row is not written. A checked currency 3 with no code and rounding 0.05 gives
// {"CurID":3,"CurRound":"0.05"}, the rounding staying a string.
std::string TstfWcurgpGrid::AsJsonArray() {
    std::vector<std::string> objects;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (!IsChecked(row)) continue;
        std::string object = "{";
        const Int64 id = Columns()->GetRowsTag(row);
        if (id != 0) AddMember(object, "CurID", std::to_string(id));
        const std::string code = FCurCodeCol->GetText(row);
        if (!code.empty()) AddMember(object, "CurCode", JsonString(code));
        const std::string rounding = FCurRoundCol->GetText(row);
        if (!rounding.empty()) AddMember(object, "CurRound", JsonString(rounding));
        objects.push_back(object + "}");
    }
    return ArrayOf(objects);
}

void TstfWcurgpGrid::SetAsJsonArray(const std::string& vText) {
    const prmGrids::TUpdateScope update(*this);
    for (Integer row = 0; row < RowCount(); ++row) {
        SetRowChecked(row, false);
        // Code and rounding are emptied on every row too, so a currency absent from the new text
        // does not keep the values of the previous one.
        FCurCodeCol->GetForceCells(row)->SetAsString("");
        FCurRoundCol->GetForceCells(row)->SetAsString("");
    }
    const std::unique_ptr<TDON_Value> parsed = ParseArray(vText);
    if (parsed == nullptr) return;
    for (TDON_Value* element : *static_cast<TDON_Array*>(parsed.get())) {
        // Only objects are taken here, so an array of plain ids, as the parent class writes it,
        // checks nothing.
        if (dynamic_cast<TDON_Object*>(element) == nullptr) continue;
        const Integer row = RowOfID(TJSONValueHelper::GetAsInt64(element, "CurID"));
        if (row < 0) continue;
        SetRowChecked(row, true);
        FCurCodeCol->GetForceCells(row)->SetAsString(TJSONValueHelper::GetAsString(element, "CurCode"));
        FCurRoundCol->GetForceCells(row)->SetAsString(TJSONValueHelper::GetAsString(element, "CurRound"));
    }
}

// ---------------------------------------------------------------- site countries

void TstfWebCountriesGrid::DoInitDBInfo() {
    TstfKeyArrayGrid::DoInitDBInfo();
    FRegionCol = CreateDBColumn<TvqaRegionCol>("_Data", "DataRegion", 140);
    FSaleMunCol = CreateDBColumn<TstcSaleMunimentCol>("_Data", "DataMuniment", 140);
    FUrlCol = CreateDBColumn<TprmStringColumn>("_Data", "DataUrl", 160);
    FLockCurrencyCol = CreateDBColumn<TprmBooleanColumn>("_Data", "DataLockCurrency", 70);
    FMaxOrderCol = CreateDBColumn<TprmCurrencyColumn>("_Data", "DataMaxOrder", 90);
    FNoteCol = CreateDBColumn<TprmStringColumn>("_Data", "DataNote", 160);
    // The table copies the column pointers, so it can only be built after all six columns have
    // been created.
    const struct {
        TprmCustomColumn* Column;
        const char* Title;
    } titles[] = {{FRegionCol, "المنطقة"},      {FSaleMunCol, "مستند المبيع"}, {FUrlCol, "الرابط"},
                  {FLockCurrencyCol, "قفل العملة"}, {FMaxOrderCol, "اكبر طلبية"}, {FNoteCol, "ملاحظات"}};
    for (const auto& title : titles)
        title.Column->SetTitle(prmLangs::_(title.Title));
}

void TstfWebCountriesGrid::DoInitGridData() {
    FRegions.clear();
    // Regions are loaded along with the rows, indexed by id, because SetAsJsonArray takes the
    // region names from them; the JSON holds only the id.
    if (Transaction() != nullptr) vqClasses::FillKeyArray(Transaction(), "Regions", "ElmID", "ElmName", FRegions);
    TstfKeyArrayGrid::DoInitGridData();
}

void TstfWebCountriesGrid::DoFillKeys(TKeyArray& vKeys) {
    vqClasses::FillKeyArray(Transaction(), "WebCountries", "WbcnID", "WbcnName", vKeys, "WbcnCode");
}

std::string TstfWebCountriesGrid::AsJsonArray() {
    std::vector<std::string> objects;
    for (Integer row = 0; row < RowCount(); ++row) {
        std::string object = "{";
        // Written for each row and always first. An unchecked country 2 with nothing filled in
        // still gives {"CntActive":false,"CntID":2,"CntLockCurrency":false}.
        AddMember(object, "CntActive", IsChecked(row) ? "true" : "false");
        if (const Int64 id = Columns()->GetRowsTag(row); id != 0) AddMember(object, "CntID", std::to_string(id));
        // The column reads below that take no row number work on the active row, so it has to be
        // moved before them.
        SetActiveRow(row);
        if (const Int64 region = FRegionCol->AsData64(); region != 0)
            AddMember(object, "CntRegion", std::to_string(region));
        if (const Int64 kind = FSaleMunCol->AsData64(); kind != 0) AddMember(object, "CntMuniment", std::to_string(kind));
        if (const std::string url = FUrlCol->GetText(row); !url.empty()) AddMember(object, "CntUrl", JsonString(url));
        AddMember(object, "CntLockCurrency", FLockCurrencyCol->AsBoolean() ? "true" : "false");
        if (const Currency most = FMaxOrderCol->AsCurrency(); most != Currency())
            AddMember(object, "CntMaxOrder", JsonMoney(most));
        if (const std::string note = FNoteCol->GetText(row); !note.empty())
            AddMember(object, "CntNote", JsonString(note));
        objects.push_back(object + "}");
    }
    return ArrayOf(objects);
}

void TstfWebCountriesGrid::SetAsJsonArray(const std::string& vText) {
    const prmGrids::TUpdateScope update(*this);
    for (Integer row = 0; row < RowCount(); ++row) {
        SetRowChecked(row, false);
        SetActiveRow(row);
        // The region is set through the active row, as a pair of id and shown name; 0 with an
        // empty name means none.
        FRegionCol->SetDataInfo(0, std::string());
    }
    const std::unique_ptr<TDON_Value> parsed = ParseArray(vText);
    if (parsed == nullptr) return;
    TvqeSession* session = vqeSession();
    for (TDON_Value* element : *static_cast<TDON_Array*>(parsed.get())) {
        if (dynamic_cast<TDON_Object*>(element) == nullptr) continue;
        const Integer row = RowOfID(TJSONValueHelper::GetAsInt64(element, "CntID"));
        if (row < 0) continue;
        SetRowChecked(row, TJSONValueHelper::GetAsBoolean(element, "CntActive"));
        SetActiveRow(row);
        const Int64 region = TJSONValueHelper::GetAsInt64(element, "CntRegion");
        // The range test must precede the indexing, as the id comes from stored text. With five
        // slots loaded, region 7 is not known: its id still goes into the cell, only the name
        // stays empty.
        const bool known = region > 0 && region < static_cast<Int64>(FRegions.size()) &&
                           FRegions[static_cast<size_t>(region)].HasHit();
        FRegionCol->SetDataInfo(static_cast<Integer>(region), known ? FRegions[static_cast<size_t>(region)].Name : "");
        const Integer kind = static_cast<Integer>(TJSONValueHelper::GetAsInt64(element, "CntMuniment"));
        // The sale kind's name comes from the session's list. Without a session, or for a kind not
        // found there, the number is kept and the name left empty.
        const TCustomMunimentItem* item = session != nullptr && kind != 0 ? session->Muniments().GetMunItem(kind) : nullptr;
        FSaleMunCol->SetDataInfo(kind, item != nullptr ? item->Name() : std::string());
        FUrlCol->SetAsString(TJSONValueHelper::GetAsString(element, "CntUrl"));
        FLockCurrencyCol->SetAsBoolean(TJSONValueHelper::GetAsBoolean(element, "CntLockCurrency"));
        FMaxOrderCol->SetAsCurrency(TJSONValueHelper::GetAsCurrency(element, "CntMaxOrder"));
        FNoteCol->SetAsString(TJSONValueHelper::GetAsString(element, "CntNote"));
    }
}

// ---------------------------------------------------------------- shippers

TstfWsitShippersGrid::~TstfWsitShippersGrid() = default;

void TstfWsitShippersGrid::DoInitDBInfo() {
    TvqeArrayDBGrid::DoInitDBInfo();
    TitleColumns(*this);
    // The shippers of all sites are loaded once here; changing the site only filters this list
    // again and does not go back to the database.
    FShippers = std::make_unique<TWsitShippers>();
    if (Transaction() != nullptr) FShippers->Reload(*Transaction());
    CodeCol()->SetVisible(false);
}

void TstfWsitShippersGrid::SetWebSite(Integer vSite) {
    // The site must be set before the rebuild, since DoInitGridData filters by it.
    FWebSite = vSite;
    InitGridData();
}

void TstfWsitShippersGrid::DoInitGridData() {
    TvqeArrayDBGrid::DoInitGridData();
    if (FShippers == nullptr) return;
    for (Integer i = 0; i < FShippers->Count(); ++i) {
        const TWsitShipperItem* shipper = FShippers->Items(i);
        if (shipper->Site != FWebSite) continue;
        // Taken before AddItem, the row count is the index of the row about to be appended.
        const Integer row = RowCount();
        AddItem(0, shipper->UUID, shipper->Name);
        // Each row is added with id 0, so the name is what tells the shippers apart; both UUID
        // array methods depend on it.
        Columns()->GetForceRows(row)->SetName(shipper->UUID);
    }
}

void TstfWsitShippersGrid::SetAsUUIDArray(const std::string& vValue) {
    // UUIDs are compared as exact text, so a difference in letter case is no match. Rows not
    // listed are unchecked, and listed UUIDs without a row on this site are ignored.
    const std::vector<std::string> uuids = vqeDBCtrls::ArrayItems(vValue);
    const prmGrids::TUpdateScope update(*this);
    for (Integer row = 0; row < RowCount(); ++row)
        CheckedCol()->GetForceCells(row)->SetAsBoolean(
            std::find(uuids.begin(), uuids.end(), Columns()->GetRows(row)->Name()) != uuids.end());
}

std::string TstfWsitShippersGrid::AsUUIDArray() {
    std::vector<std::string> uuids;
    for (Integer row = 0; row < RowCount(); ++row) {
        TprmGridCell* cell = CheckedCol()->GetCells(row);
        if (cell != nullptr && cell->GetAsBoolean()) uuids.push_back(Columns()->GetRows(row)->Name());
    }
    return vqeDBCtrls::ArrayText(uuids);
}
