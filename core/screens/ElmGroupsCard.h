#pragma once

// The card of the element groups of one element table ("ElmGroups" rows
// whose "EmgTable" is the card's): a group's name and its members, checked
// on the table's element tree and listed beside it. The element-groups seed
// (TvqeElmGroupsSeed) opens one card per table. Main thread only.

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsList.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vqeElmGroupsCard {

inline constexpr std::string_view Caption = "مجموعات العناصر";
inline constexpr std::string_view TreeCaption = "العناصر";

// The "EmgItems" text of the checked ids: "{7,3}", and "{}" for none (an
// empty array; an empty text is no array literal the server takes).
std::string ItemsText(const std::vector<Integer>& vIDs);
// The ids of array text "{7,3}"; what is no integer is skipped.
std::vector<Integer> ParseItems(const std::string& vText);

} // namespace vqeElmGroupsCard

// The member list: a double click opens the card of the element.
class TElmGroupItemsListBox : public TprmListBox {
public:
    std::string ClassName() const override { return "TElmGroupItemsListBox"; }
    std::function<void()> OnDblClick;
    void DblClick() override;
};

class TElmGroupsCardForm : public TvqeDBForm {
public:
    TElmGroupsCardForm();
    ~TElmGroupsCardForm() override;
    std::string ClassName() const override { return "TElmGroupsCardForm"; }

    const std::string& EmgTable() const { return FEmgTable; }
    const std::string& ChainGuid() const { return FChainGuid; }

    TvqeDBEdit& NameEdit() { return *FNameEdit; }
    TprmEdit& FindEdit() { return *FFindEdit; }
    TElmGroupItemsListBox& ItemsListBox() { return *FItemsListBox; }
    TvqeElementsTree& ElmTree() { return *FElmTree; }

    // The member list again: every checked node in tree order (text, id as
    // tag, the node as data).
    void UpdateItemsList();
    // A node was checked or unchecked by the user: editing, and the list again.
    void NodeChecked();
    // The selected member's node is selected in the tree.
    void ItemSelected();
    // The card of the selected member: the seed "<ChainGuid>Card" with its "ID".
    void ItemDblClick();
    // The first node holding the find text; the next one (Enter).
    void FindTextChanged();
    void FindNext();
    void KeyDown(Word& Key, TShiftState Shift) override;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    // "TableName" becomes the card's and the tree's table (the tree loads
    // when there is one); "ChainGuid" the card's chain.
    void DoParamsChanged() override;
    void DoGatherSQL(TSQLGather& Gather) override;
    // Only the groups of the card's table, on every query.
    TSQLText MakeSelectSQL(const TSQLGather& Gather) override;
    void UpdateSelectParams(TkvcSQLCommand& Command) override;
    void DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) override;
    // A new group belongs to the card's table.
    TSQLText MakeInsertSQL(const TSQLGather& Gather) override;
    void DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) override;
    void DoBeforePost(Int64 vID, TkvcSQLCommand& Command) override;
    void DoClearData(TprmDBAction Action, bool KeepControls) override;

private:
    // The tree's checks become vIDs, without the user's check rules.
    void SetCheckedIDs(const std::vector<Integer>& vIDs);

    std::string FEmgTable;
    std::string FChainGuid;
    std::unique_ptr<TvqeDBEdit> FNameEdit;
    std::unique_ptr<TprmEdit> FFindEdit;
    std::unique_ptr<TElmGroupItemsListBox> FItemsListBox;
    std::unique_ptr<TvqeElementsTree> FElmTree;
};
