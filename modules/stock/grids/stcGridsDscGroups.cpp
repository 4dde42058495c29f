// The descriptor groups of material groups (stcGridsDscGroups.h).

#include "modules/stock/grids/stcGridsDscGroups.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmStrings.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <charconv>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* gdgSection = "ElmDscGroups";
constexpr const char* gdgMaterials = "Materials";

// The whole text as a decimal whole number; 0 for anything else.
Integer gdgWholeNumber(const std::string& vText) {
    // std::from_chars skips no leading blanks and stops at the first character it can't use, so
    // the end pointer has to be compared too: "12" gives 12, while "12a", " 12" and an empty text
    // give 0. A number too large for Integer reports an error code and gives 0 as well.
    Integer value = 0;
    const char* end = vText.data() + vText.size();
    const auto [ptr, ec] = std::from_chars(vText.data(), end, value);
    return ec == std::errc() && ptr == end ? value : 0;
}

// Id to shown text of the rows vSQL selects (id, text); ids may be sparse.
std::map<Integer, std::string> gdgNames(TkvcSQLTransaction& vTransaction, const char* vSQL) {
    // The map is filled inside the transaction callback and returned after it, so callers search
    // it in memory without running a statement per row. If an id came twice, the later row's text
    // would replace the earlier one.
    std::map<Integer, std::string> names;
    prmDB::TRExecute(vTransaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(vSQL);
        while (command->Fetch())
            names[kvFields::ReadAsInteger(command->Fields()->Items(0))] =
                kvFields::ReadAsString(command->Fields()->Items(1));
    });
    return names;
}

// The material groups: id to "code – name".
std::map<Integer, std::string> gdgMaterialGroups(TkvcSQLTransaction& vTransaction) {
    std::map<Integer, std::string> groups;
    prmDB::TRExecute(vTransaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command =
            vTransaction.CreateCommand("select \"ElmID\", \"ElmCode\", \"ElmName\" from \"Elements\" where "
                                       "\"ElmClassName\" = 'Materials' and \"ElmIsBook\"");
        while (command->Fetch())
            groups[kvFields::ReadAsInteger(command->Field("ElmID"))] = prmStrings::MergeCode(
                kvFields::ReadAsString(command->Field("ElmCode")), kvFields::ReadAsString(command->Field("ElmName")));
    });
    return groups;
}

} // namespace

void TstcMatDscGroupsGrid::CreateColumns() {
    TstcGrid::CreateColumns();
    MaterialCol = TprmCustomColumn::AutoCreate<TMaterialsCol>(this, "Material", prmLangs::_("الماده"), 160, "");
    MaterialCol->SetLeach(lchParents);
    DscGroupCol = TprmCustomColumn::AutoCreate<TvqeDscGroupsCol>(this, "DscGroup", prmLangs::_("المجموعه"), 80, "");
    DscGroupCol->DcgGuid = gdgMaterials;
}

// A session given by SetSession wins; otherwise the current one is asked for on each call and not
// stored, and it may be null. ReadData and WriteData therefore check both the session and its
// transaction.
TvqeSession* TstcMatDscGroupsGrid::Session() const {
    return FSession != nullptr ? FSession : vqeSession();
}

void TstcMatDscGroupsGrid::ReadData() {
    TvqeSession* session = Session();
    // Leaves before Clear, so without a session the rows already shown stay as they are.
    if (session == nullptr || session->Transaction() == nullptr) return;
    TkvcSQLTransaction& transaction = *session->Transaction();
    // Both lookups are complete before the grid is cleared; if either statement raises, the old
    // rows are still there.
    const std::map<Integer, std::string> materials = gdgMaterialGroups(transaction);
    const std::map<Integer, std::string> groups =
        gdgNames(transaction, "select \"DcgID\", \"DcgName\" from \"DscGroups\"");
    const prmGrids::TUpdateScope update(*this);
    Clear();
    TvqeRegItems entries(*session);
    entries.EnumItems(gdgSection, 0);
    Integer row = 0;
    for (Integer i = 0; i < entries.Count(); ++i) {
        const TvqeRegItem& entry = entries.Items(i);
        const auto material = materials.find(gdgWholeNumber(entry.Name));
        // The section is shared, so an entry whose name isn't the id of a current material group
        // is passed over. The row counter doesn't move for it, which keeps the filled rows
        // contiguous: entries 1 and 3 kept out of three become rows 0 and 1.
        if (material == materials.end()) continue;
        const Integer group = gdgWholeNumber(entry.Value);
        const auto name = groups.find(group);
        SetActiveRow(row++);
        MaterialCol->SetDataInfo(material->first, material->second);
        // The id is set even when its name is not found, so the row still holds the group it had,
        // shown with an empty text.
        DscGroupCol->SetDataInfo(group, name != groups.end() ? name->second : std::string());
    }
}

void TstcMatDscGroupsGrid::WriteData() {
    TvqeSession* session = Session();
    if (session == nullptr || session->Transaction() == nullptr) return;
    TkvcSQLTransaction& transaction = *session->Transaction();
    std::vector<std::pair<std::string, std::string>> items;
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        const Int64 material = MaterialCol->AsData64();
        const Int64 group = DscGroupCol->AsData64();
        // A half-filled row is not written. Since the old entries of material groups are deleted
        // below, clearing either cell of a row removes its entry on the next write.
        if (material == 0 || group == 0) continue;
        items.emplace_back(std::to_string(material), std::to_string(group));
    }
    // Deleting and writing share one transaction callback, so a failed write can't leave the
    // section with the old entries gone and the new ones absent.
    prmDB::TRExecute(transaction, [&] {
        // Only the entries of material groups go: the accounts' stay.
        const std::map<Integer, std::string> materials = gdgMaterialGroups(transaction);
        TvqeRegItems entries(*session);
        entries.EnumItems(gdgSection, 0);
        for (Integer i = 0; i < entries.Count(); ++i) {
            const std::string name = entries.Items(i).Name;
            // The test matches the one in ReadData: what that method shows is what gets deleted
            // here. An entry whose id is no longer a material group is neither shown nor removed.
            if (materials.count(gdgWholeNumber(name)) != 0) session->DeleteRegistry(gdgSection, 0, name);
        }
        session->WriteRegistryItems(gdgSection, 0, items);
    });
    // Reached only when the transaction callback has not raised, so after a failure the grid keeps
    // its modified state and the rows can be written again.
    SetModified(false);
}
