/*
 * Builds a tickable, ordered list of a table's records and remembers the user's ticks and order as
 * named groups in the session registry. A request filled by MakeFilterIDsInfo drives
 * TsidList::Load, which selects the candidates; LoadGroup then only re-marks and reorders items
 * already there, so Load has to run first. SaveGroup turns the current list into signed numbers,
 * and TvqeFilterIDS stores them as text per table and user. Both classes work through the same
 * session, whose user decides which groups are visible.
 */
#include "core/model/vqeFilterIDs.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>

// ---- requests -----------------------------------------------------------------------------

void MakeFilterIDsInfo(TvqeFilterIDsInfo& vInfo, const std::string& vTable, const std::string& vIDFld,
                       const std::string& vNameFld, const std::string& vParentFld, bool vUseNone) {
    MakeFilterIDsInfo(vInfo, vTable, vIDFld, vNameFld, vParentFld, {}, {}, {}, vUseNone);
}

void MakeFilterIDsInfo(TvqeFilterIDsInfo& vInfo, const std::string& vTable, const std::string& vIDFld,
                       const std::string& vNameFld, const std::string& vParentFld, const std::string& vDepartmentFld,
                       const TSQLText& vJoin, const TSQLText& vWhere, bool vUseNone) {
    // Clearing first keeps settings of an earlier request from surviving when the same structure
    // is filled again.
    vInfo.Clear();
    vInfo.TableName = vTable;
    vInfo.IDFld = vIDFld;
    vInfo.NameFld = vNameFld;
    vInfo.ParentFld = vParentFld;
    vInfo.DepartmentFld = vDepartmentFld;
    vInfo.Join = vJoin;
    vInfo.Where = vWhere;
    vInfo.UseNone = vUseNone;
}

// ---- stored groups ------------------------------------------------------------------------

std::string TvqeFilterIDS::FilterRegGuid(const std::string& vTable) {
    return "FilterIDs_" + vTable;
}

// The user id doubles as the registry key, so each user has separate groups. With id 0 the methods
// below store nothing and answer empty or false.
Integer TvqeFilterIDS::FilterRegData() const {
    return FSession.UserID();
}

std::vector<std::string> TvqeFilterIDS::EnumGroups(const std::string& vTable) const {
    if (FilterRegData() == 0) return {};
    return FSession.EnumRegistry(FilterRegGuid(vTable), FilterRegData())->ToStringArray();
}

std::string TvqeFilterIDS::ReadGroup(const std::string& vTable, const std::string& vName) const {
    if (FilterRegData() == 0 || vName.empty()) return {};
    return FSession.ReadRegistry(FilterRegGuid(vTable), FilterRegData(), vName);
}

void TvqeFilterIDS::WriteGroup(const std::string& vTable, const std::string& vName,
                               const std::vector<Int64>& vValues) const {
    if (FilterRegData() == 0 || vName.empty()) return;
    // The result looks like "{7,-3}": order is kept and the sign travels with the number. An empty
    // vector gives "{}", which LoadGroup later treats as no group.
    std::string text = "{";
    for (size_t i = 0; i < vValues.size(); ++i)
        text += (i ? "," : "") + std::to_string(vValues[i]);
    FSession.WriteRegistry(FilterRegGuid(vTable), FilterRegData(), vName, text + "}");
}

bool TvqeFilterIDS::DeleteGroup(const std::string& vTable, const std::string& vName) const {
    if (FilterRegData() == 0 || vName.empty()) return false;
    // A declined question answers false with the group untouched, so callers can tell it from a
    // deletion.
    if (!prmClasses::MsgBox()->MsgWarning(prmLangs::_("Delete: ") + vName)) return false;
    FSession.DeleteRegistry(FilterRegGuid(vTable), FilterRegData(), vName);
    return true;
}

// ---- candidate items ----------------------------------------------------------------------

Integer TsidList::Load(const TvqeFilterIDsInfo& vInfo) {
    // Destroys the previous items, so pointers obtained from Add, Find or FindData before this
    // call must not be used afterwards.
    FItems.clear();
    if (vInfo.UseNone) Add({0, vqeFilterIDs::NoneData, 0, prmLangs::_("بدون"), true});
    TSQLGather gather(TSQLName(vInfo.TableName));
    gather.RegisterField(TSQLName(vInfo.IDFld));
    gather.RegisterField(TSQLName(vInfo.NameFld));
    // The constant keeps three columns in the select when the table has no parent field; the read
    // loop below takes id, name and parent by position 0, 1 and 2.
    gather.RegisterField(vInfo.ParentFld.empty() ? TSQLName("cast(0 as bigint)") : TSQLName(vInfo.ParentFld));
    gather.RegisterJoin(vInfo.Join);
    TSQLGather::AddAndOr(gather.Where, vInfo.Where, "and");
    if (!vInfo.DepartmentFld.empty()) FSession.FilterDepartments(gather, TSQLName(vInfo.DepartmentFld));
    // This table gets a further per-user restriction on top of the department one; the name is
    // compared without regard to case.
    if (rtl::SameText(vInfo.TableName, "Muniments")) FSession.FilterUserMuniments(TSQLName(vInfo.IDFld), gather, true);
    gather.RegisterOrder(TSQLName(vInfo.IDFld), false);
    const TSQLText sql = gather.MakeSelectSQL();
    FSession.TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sql.str());
        for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next()) {
            auto* fields = Command.Fields();
            const Int64 id = kvFields::ReadAsInt64(fields->Items(0));
            Add({id, id, kvFields::ReadAsInt64(fields->Items(2)), kvFields::ReadAsString(fields->Items(1)), true});
        }
    });
    return Count();
}

bool TsidList::LoadGroup(const std::string& vTable, const std::string& vName) {
    std::vector<Int64> values;
    for (const std::string& text : vqeClasses::ParseTextArray(TvqeFilterIDS(FSession).ReadGroup(vTable, vName)))
        if (Int64 value = 0; rtl::TryStrToInt64(rtl::Trim(text), value)) values.push_back(value);
    // Leaves before anything is unticked: a missing group, or one without a readable number, keeps
    // the list's present ticks and order.
    if (values.empty()) return false;
    for (const std::unique_ptr<TsidItem>& item : FItems)
        item->Checked = false;
    // Walks backwards because each match is moved to the front, so the first stored value ends up
    // first. With items 3,4,5 and group "{5,-3}", -3 puts 3 in front unticked, then 5 moves ahead
    // ticked, giving 5,3,4. Items absent from the group stay unticked behind the stored ones.
    for (auto value = values.rbegin(); value != values.rend(); ++value) {
        const Int64 data = *value < 0 ? -*value : *value;
        auto found = std::find_if(FItems.begin(), FItems.end(),
                                  [data](const std::unique_ptr<TsidItem>& Item) { return Item->Data == data; });
        // Stored ids that the present request no longer selects are passed over; the call still
        // answers true.
        if (found == FItems.end()) continue;
        (*found)->Checked = *value > 0;
        // Shifts the items before the match one place back, keeping their relative order.
        std::rotate(FItems.begin(), found, found + 1);
    }
    return true;
}

// Saves unticked items too, as negative Data, so that their position survives. This relies on Data
// being positive: a 0 has no sign and would come back unticked.
void TsidList::SaveGroup(const std::string& vTable, const std::string& vName) const {
    std::vector<Int64> values;
    for (const std::unique_ptr<TsidItem>& item : FItems)
        values.push_back(item->Checked ? item->Data : -item->Data);
    TvqeFilterIDS(FSession).WriteGroup(vTable, vName, values);
}

bool TsidList::DeleteGroup(const std::string& vTable, const std::string& vName) const {
    return TvqeFilterIDS(FSession).DeleteGroup(vTable, vName);
}

// The list owns the item. The returned pointer stays valid while the list grows or is reordered,
// since only the owning pointers move.
TsidItem* TsidList::Add(TsidItem vItem) {
    FItems.push_back(std::make_unique<TsidItem>(std::move(vItem)));
    return FItems.back().get();
}

TsidItem* TsidList::Find(Int64 vID) const {
    for (const std::unique_ptr<TsidItem>& item : FItems)
        if (item->ID == vID) return item.get();
    return nullptr;
}

// Searches by Data, the number groups are stored under; for the "none" entry it differs from the
// ID, which is 0 there.
TsidItem* TsidList::FindData(Int64 vData) const {
    for (const std::unique_ptr<TsidItem>& item : FItems)
        if (item->Data == vData) return item.get();
    return nullptr;
}
