#pragma once

// The filter-id groups dialog: the user picks records of one table in the
// order he wants, optionally keeps the pick as a named group of his own, or
// loads a group he kept (the groups themselves: core/model/vqeFilterIDs.h).
//
// The dialog works on its own copy of the candidate records (TsidList,
// loaded once per opening); the check list box shows those whose name holds
// the find text, each row tagged with its position in that copy, so moving
// and checking always act on the copy's order. Main thread only.

#include "core/model/vqeFilterIDs.h"
#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsList.h"

#include "platform/toolkit/tkExtCtrls.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TStrings;

namespace vqeFilterIDsForms {

inline constexpr std::string_view Caption = "اختيار البنود";
inline constexpr std::string_view ManageHint = "(Shift+Click) for delete group";
inline constexpr std::string_view EmptyNameMsg = "accounts->msgEmptyName";
inline constexpr std::string_view LastGroup = "_Last";

} // namespace vqeFilterIDsForms

class TvqeEditFilterIDsGroupForm : public TvqeForm {
public:
    enum TMoveWay : int { mwFirst, mwUp, mwDown, mwLast };

    TvqeEditFilterIDsGroupForm();
    ~TvqeEditFilterIDsGroupForm() override;
    std::string ClassName() const override { return "TvqeEditFilterIDsGroupForm"; }

    // Copies the request and loads its candidates; in managing mode the name
    // edit hides, otherwise it shows the request's name, editable only for a
    // new group, and a named group is loaded. Then the list and the links.
    void InitIDs(const TvqeFilterIDsInfo& vInfo);
    const TvqeFilterIDsInfo& Info() const { return FInfo; }
    TsidList& List() const { return *FList; }

    // The storage key of the groups: "FilterIDs_" + table, the user's id.
    std::string FilterRegGuid() const { return TvqeFilterIDS::FilterRegGuid(FInfo.TableName); }
    Integer FilterRegData();
    // vList becomes the ids of the checked shown items, as decimal texts.
    void SaveIDs(TStrings& vList) const;
    // The ids of the checked items in list order as integer array text; ""
    // when none is checked.
    std::string CheckedItems() const;

    // Shows the items whose name holds the find text (case-sensitive), the
    // selection index kept.
    void Reload();
    // Applies the stored group to the list (a missing one changes nothing).
    void LoadGroup(const std::string& vName);
    // Stores the list as the group; nothing for an empty name.
    void SaveGroup(const std::string& vName);
    // The shown row's check mark went to its item and, for an item with an
    // id, to the items under it.
    void ItemCheckChanged(TprmListItem* vItem);
    void CheckAllClick();
    void UnCheckAllClick();
    void InverseCheckClick();
    // Swaps the selected item with the first, previous, next or last shown
    // one in the underlying order; nothing at an edge or on an empty list.
    void MoveClick(TMoveWay vWay);
    // Asks for a name and saves the group under it.
    void SaveGroupClick();
    // Loads the group, or with Shift held deletes it (after the warning).
    void GroupClick(const std::string& vName, bool vShift);

    TprmEdit& NameEdit() { return *FNameEdit; }
    TprmEdit& FindEdit() { return *FFindEdit; }
    TprmListBox& ListBox() { return *FListBox; }
    TPanel& StatusPanel(Integer vIndex) { return vIndex == 0 ? *FStatus1 : *FStatus2; }
    // The groups shown as links, in the order they were made.
    const std::vector<std::string>& Groups() const { return FGroups; }

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    void DoBuildLinks() override;
    void DoInitCloseValidators(Integer vCloseMode) override;
    void BiDiModeChanged() override;

private:
    void LoadGroupNames();
    // The row tags of the shown items, in order.
    std::vector<Integer> ShownItems() const;
    void CheckShown(int vMode);
    void PlaceControls();

    std::unique_ptr<TsidList> FList;
    std::vector<std::string> FGroups;
    TvqeFilterIDsInfo FInfo;
    std::unique_ptr<TPanel> FClientPanel;
    std::unique_ptr<TprmEdit> FNameEdit;
    std::unique_ptr<TprmListBox> FListBox;
    std::unique_ptr<TprmEdit> FFindEdit;
    std::unique_ptr<TPanel> FStatusBar;
    std::unique_ptr<TPanel> FStatus1;
    std::unique_ptr<TPanel> FStatus2;
};

// The edit dialog for vInfo; on OK the name edit's text becomes ResultName
// and the group is saved under it: true. Otherwise false.
bool DoEditFilterIDsGroup(TvqeFilterIDsInfo& vInfo);
// The edit dialog for vInfo on the group "_Last"; the selection is saved as
// "_Last" however it closes. On OK ResultItems are the checked ids: true;
// otherwise ResultItems are cleared: false.
bool DoSelectFilterIDs(TvqeFilterIDsInfo& vInfo);
