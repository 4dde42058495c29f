/*
 * Turns Registry entries into editable rows and back, and tells the core's descriptor grids which
 * descriptor kinds to offer. For the account table, ReadData parses each entry's name and value as
 * ids and looks them up in arrays indexed by id; WriteData collects the rows first, then swaps the
 * stored entries inside one transaction. Both use the same book-account query to decide which
 * entries belong to this grid, so the two filters have to stay alike. Without a session or
 * transaction both return without doing anything.
 */
#include "modules/accounting/controls/vqaGridsDescriptors.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmStrings.h"

#include <charconv>
#include <utility>

namespace {

// The whole text as a decimal whole number; 0 for anything else.
Integer vgdWholeNumber(const std::string& vText) {
    // Parsing must consume the whole text: "12" gives 12, while "12a", " 12", an empty text and an
    // overflowing number give 0, which vgdListed then rejects as an id.
    Integer value = 0;
    const char* end = vText.data() + vText.size();
    const auto [ptr, ec] = std::from_chars(vText.data(), end, value);
    return ec == std::errc() && ptr == end ? value : 0;
}

// The array is indexed by id and may have gaps, so an id counts only when it is above 0, inside
// the array and its slot was filled. Test this before indexing the array.
bool vgdListed(const TKeyArray& vKeys, Integer vID) {
    return vID > 0 && static_cast<size_t>(vID) < vKeys.size() && vKeys[static_cast<size_t>(vID)].HasHit();
}

} // namespace

// ============================================================================
// Descriptor values of payments and exchanges
// ============================================================================

void TpayDescriptorsGrid::DoEnumDscGuids(std::vector<std::string>& Guids) const {
    TvqeDscDataGrid::DoEnumDscGuids(Guids);
    Guids.emplace_back(vqaGridsDescriptors::PaymentsGuid);
}

void TcexgDescriptorsGrid::DoEnumDscGuids(std::vector<std::string>& Guids) const {
    TvqeDscDataGrid::DoEnumDscGuids(Guids);
    Guids.emplace_back(vqaGridsDescriptors::CurExchangesGuid);
}

// ============================================================================
// TvqaAccDscGroupsGrid
// ============================================================================

TvqaAccDscGroupsGrid::TvqaAccDscGroupsGrid() = default;

void TvqaAccDscGroupsGrid::CreateColumns() {
    TvqaGrid::CreateColumns();
    AccountCol = TprmCustomColumn::AutoCreate<TvqaAccountCol>(this, "Account", prmLangs::_("الحساب"), 160, "");
    // The rows belong to book accounts, so the look-up is switched from the column's default,
    // lchChilds.
    AccountCol->SetLeach(lchParents);
    DscGroupCol = TprmCustomColumn::AutoCreate<TvqeDscGroupsCol>(this, "DscGroup", prmLangs::_("المجموعه"), 80, "");
    DscGroupCol->DcgGuid = vqaClasses::DscGuidAccounts;
}

TvqeSession* TvqaAccDscGroupsGrid::Session() const {
    return FSession != nullptr ? FSession : vqeSession();
}

void TvqaAccDscGroupsGrid::ReadData() {
    TvqeSession* session = Session();
    if (session == nullptr || session->Transaction() == nullptr) return;
    TkvcSQLTransaction* transaction = session->Transaction();
    TKeyArray accounts;
    vqClasses::FillKeyArray(transaction, "Elements", "ElmID", "ElmName", accounts, "ElmCode", {}, {},
                            TSQLText("\"ElmClassName\" = 'Accounts' and \"ElmIsBook\""));
    TKeyArray groups;
    vqClasses::FillKeyArray(transaction, "DscGroups", "DcgID", "DcgName", groups);
    // Both look-up arrays are filled before the old rows are cleared, so an exception from either
    // query leaves the grid as it was.
    const prmGrids::TUpdateScope update(*this);
    Clear();
    TvqeRegItems entries(*session);
    entries.EnumItems(vqaGridsDescriptors::ElmDscGroupsSection, 0);
    Integer row = 0;
    for (Integer i = 0; i < entries.Count(); ++i) {
        const TvqeRegItem& entry = entries.Items(i);
        const Integer account = vgdWholeNumber(entry.Name);
        const Integer group = vgdWholeNumber(entry.Value);
        // The row number advances only for accepted entries, so skipped ones leave no blank rows.
        if (!vgdListed(accounts, account)) continue;
        SetActiveRow(row++);
        const TKeyRec& acc = accounts[static_cast<size_t>(account)];
        AccountCol->SetDataInfo(account, prmStrings::MergeCode(acc.Code, acc.Name));
        // An unlisted group keeps its id and shows an empty name, so a later WriteData still
        // stores that assignment.
        DscGroupCol->SetDataInfo(group, vgdListed(groups, group) ? groups[static_cast<size_t>(group)].Name : "");
    }
}

void TvqaAccDscGroupsGrid::WriteData() {
    TvqeSession* session = Session();
    if (session == nullptr || session->Transaction() == nullptr) return;
    std::vector<std::pair<std::string, std::string>> items;
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        const Int64 account = AccountCol->AsData64();
        const Int64 group = DscGroupCol->AsData64();
        // A row lacking either id is not collected; since its account's old entry is deleted
        // below, emptying the group removes the assignment.
        if (account == 0 || group == 0) continue;
        items.emplace_back(std::to_string(account), std::to_string(group));
    }
    TkvcSQLTransaction* transaction = session->Transaction();
    prmDB::TRExecute(*transaction, [&] {
        // Only the entries of book accounts go: the section also holds the
        // stock module's material groups, whose entries stay.
        TKeyArray accounts;
        vqClasses::FillKeyArray(transaction, "Elements", "ElmID", "ElmName", accounts, "ElmCode", {}, {},
                                TSQLText("\"ElmClassName\" = 'Accounts' and \"ElmIsBook\""));
        TvqeRegItems entries(*session);
        entries.EnumItems(vqaGridsDescriptors::ElmDscGroupsSection, 0);
        for (Integer i = 0; i < entries.Count(); ++i) {
            const std::string name = entries.Items(i).Name;
            if (vgdListed(accounts, vgdWholeNumber(name)))
                session->DeleteRegistry(vqaGridsDescriptors::ElmDscGroupsSection, 0, name);
        }
        session->WriteRegistryItems(vqaGridsDescriptors::ElmDscGroupsSection, 0, items);
    });
    // Reached only when the transaction did not raise, so after a failure the grid still counts as
    // modified.
    SetModified(false);
}
