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
#include "platform/toolkit/tkStdCtrls.h"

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
inline constexpr std::string_view GroupsCaption = "المجموعات";
inline constexpr std::string_view ItemsCaption = "العناصر";

// The ids of the checked items in list order as integer array text; "" when
// none is checked.
std::string CheckedItems(const TsidList& vList);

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
    std::string CheckedItems() const { return vqeFilterIDsForms::CheckedItems(*FList); }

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

// The user's saved groups of one table beside the records of the selected
// one; new and edit go through the edit dialog, delete asks first.
class TvqeManageFilterIDsGroupsForm : public TvqeForm {
public:
    TvqeManageFilterIDsGroupsForm();
    ~TvqeManageFilterIDsGroupsForm() override;
    std::string ClassName() const override { return "TvqeManageFilterIDsGroupsForm"; }

    // Copies the request, loads its candidates and lists the groups (not
    // those beginning with "_") in the order they were made, the first selected.
    void InitIDs(const TvqeFilterIDsInfo& vInfo);
    const TvqeFilterIDsInfo& Info() const { return FInfo; }
    TsidList& List() const { return *FList; }
    // The group names again; the selection is kept by name when it remains.
    void LoadGroups();
    // Selects the group vName and, when the selection then holds that very
    // name, shows its records.
    void ShowGroup(const std::string& vName);
    // The selected group's name; "" without one.
    std::string SelectedGroup() const;
    // The selected group's checked records, in the group's order.
    void GroupSelected();
    // A new group through the edit dialog; on OK the groups again, the new one shown.
    void NewClick();
    // The selected group in the edit dialog (its name fixed); on OK shown again.
    void EditClick();
    // Deletes the selected group after the warning; the groups again.
    void DeleteClick();
    std::string CheckedItems() const { return vqeFilterIDsForms::CheckedItems(*FList); }

    TprmListBox& GroupsList() { return *FGroupsList; }
    TprmListBox& ItemsList() { return *FItemsList; }
    TButton NewBtn;
    TButton EditBtn;
    TButton DeleteBtn;
    TButton OKBtn;
    TButton CancelBtn;

private:
    std::unique_ptr<TsidList> FList;
    TvqeFilterIDsInfo FInfo;
    std::unique_ptr<TprmListBox> FGroupsList;
    std::unique_ptr<TprmListBox> FItemsList;
};

// The manager on vInfo with the first group shown. On OK ResultName is the
// selected group and ResultItems its checked ids: true. Otherwise
// ResultName is cleared: false.
bool DoSelectFilterIDsGroup(TvqeFilterIDsInfo& vInfo);
// The manager on vInfo. On OK ResultItems are the checked ids of the shown
// group, otherwise cleared; whether OK was pressed.
bool DoManageFilterIDsGroups(TvqeFilterIDsInfo& vInfo);
