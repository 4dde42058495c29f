#pragma once

// The screens on which descriptors are defined: the descriptor card, the
// list-items card of a list descriptor, the groups card of one descriptor
// class, the descriptors table of one class, and the dialog that picks a
// source and a target descriptor. The cards are data forms on the ERP
// session's transaction; every value they add to a statement is bound or
// written by the SQL builder. Main thread only.

#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeDscControls.h"
#include "core/screens/vqeDscEdits.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>

class TSeedItem;
class TSeedItems;

namespace vqeDscCards {

inline constexpr std::string_view DescriptorsCardSeed = "DescriptorsCard";
inline constexpr std::string_view DescriptorsCardCaption = "بطاقة الواصفات";
inline constexpr std::string_view DscGroupsCardSeed = "DscGroupsCard";
inline constexpr std::string_view DscGroupsCardCaption = "مجموعات الواصفات";
inline constexpr std::string_view EditDscListsPrivilege = "EditDscLists";

inline constexpr std::string_view EditListsLinkCaption = "تحرير العناصر";
inline constexpr std::string_view MoveDataLinkCaption = "نقل بيانات واصفه";
inline constexpr std::string_view EmptyDataLinkCaption = "تفريغ واصفه";
inline constexpr std::string_view MoveDataQuestion = "default->msgMoveDscData";
inline constexpr std::string_view DeleteDataQuestion = "default->msgDeleteDscData";

// The seeds of the cards, listed by the administration's agent with its
// menu (the descriptor-group seeds of every class run "DscGroupsCard" from
// the global seed list). Each is listed once; the seed already listed is
// answered otherwise.
// "DscGroupsCard" ("مجموعات الواصفات"): TDscGroupsCardForm, given "DscGuid";
// internal (doInternal): no menu entry, the class seeds run it.
TSeedItem* RegisterGroupsCardSeed(TSeedItems* vItems);
// "DescriptorsCard" ("بطاقة الواصفات"): one TDescriptorsCardForm at a time, under vParent.
TSeedItem* RegisterDescriptorsCardSeed(TSeedItems* vItems, const std::string& vParent = {});

} // namespace vqeDscCards

// Edits one descriptor: name, code, type, size, order, required and unique
// flags, element book, the classes it applies to, and (read only) the names
// of its list items. Links: the list items (privilege "EditDscLists"), and
// for administrators moving and emptying a descriptor's values.
class TDescriptorsCardForm : public TvqeDBForm {
public:
    TDescriptorsCardForm();
    ~TDescriptorsCardForm() override;
    std::string ClassName() const override { return "TDescriptorsCardForm"; }

    TPanel ClientPanel;
    TvqeDBEdit NameEdit;
    TvqeDBEdit CodeEdit;
    TvqeDSCTypeBox TypeEdit;
    TvqeDBEdit SizeEdit;
    TvqeDBEdit IndexEdit;
    TprmDBTypeControl DefaultEdit;
    TvqeDBCheckBox NotEmptyEdit;
    TvqeDBCheckBox NoDuplicateEdit;
    TvqeElementsEdit ElmParentEdit;
    std::unique_ptr<TvqeDscGuidsGrid> OwnedGuidsGrid; // grids are made through rtl::New
    TvqeDscGuidsGrid& GuidsGrid;
    TLabel ListsCaption;
    TLabel ListsLabel; // the names of the list items, as array text
    TLabel GuidsCaption;

    TToolLink* EditListsLink() const { return FEditListsLink; }
    TToolLink* MoveDataLink() const { return FMoveDataLink; }
    TToolLink* EmptyDataLink() const { return FEmptyDataLink; }

    // The list items of the current descriptor, then the record again.
    void EditListsClick();
    // Asks the two descriptors and the question, then moves the values
    // (administrators only).
    void MoveDataClick();
    // Asks the question, then deletes the current descriptor's values
    // (administrators only).
    void EmptyDataClick();
    // The default-value control follows the chosen type (0 for none).
    void TypeChanged();

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    // The base select with the names of the descriptor's list items ("DclName").
    TSQLText MakeSelectSQL(const TSQLGather& Gather) override;
    void DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) override;
    void DoClearData(TprmDBAction Action, bool KeepControls) override;
    // The base's; a new record finds the classes grid filled.
    void DoExecuteDBAction(TprmDBAction Action, TprmDBState OldState) override;
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;
    void DoBuildLinks(TprmDBState State) override;

private:
    TToolLink* FEditListsLink = nullptr;
    TToolLink* FMoveDataLink = nullptr;
    TToolLink* FEmptyDataLink = nullptr;
};

// Edits the list items of one descriptor (Descriptor), beside the tree of
// its items, which follows every load, save and delete.
class TDscListsCardForm : public TvqeDBForm {
public:
    TDscListsCardForm();
    ~TDscListsCardForm() override;
    std::string ClassName() const override { return "TDscListsCardForm"; }

    Integer Descriptor() const { return FDescriptor; }
    // The card's, the parent edit's and the tree's descriptor.
    void SetDescriptor(Integer Value);

    TPanel ClientPanel;
    TvqeDBEdit NameEdit;
    TvqeDscListEdit DclParentEdit;
    TvqeDBEdit NumberEdit;
    TvqeDscListsTree Tree;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoCreateFindEdit(TprmDataEdit& vEdit) override;
    void DoParamsChanged() override;
    void DoParamsUpdated() override;
    TSQLText MakeSelectSQL(const TSQLGather& Gather) override;
    TSQLText MakeInsertSQL(const TSQLGather& Gather) override;
    void DoBeforePost(Int64 vID, TkvcSQLCommand& Command) override;
    void DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) override;
    void DoLoadID(Int64 vID) override;
    void DoAfterPost(TprmDBState OldState) override;
    void DoAfterDelete(Int64 vID) override;

private:
    // The tree may leave the current node only when the card can cancel its edit.
    void CanSelectNode(TprmTreeNode* vNewNode, bool& vAccept);
    void NodeSelected(TprmTreeNode* vNode);
    // The record's node named and placed under its parent's node.
    void FollowRecord();

    Integer FDescriptor = 0;
    bool FSyncingTree = false;
};

// Edits the descriptor groups of one class (DscGuid): a group's name and
// its descriptors, checked and ordered.
class TDscGroupsCardForm : public TvqeDBForm {
public:
    TDscGroupsCardForm();
    ~TDscGroupsCardForm() override;
    std::string ClassName() const override { return "TDscGroupsCardForm"; }

    const std::string& DscGuid() const { return FDscGuid; }
    // The card's class and the descriptors grid's.
    void SetDscGuid(const std::string& Value);

    TPanel ClientPanel;
    TvqeDBEdit NameEdit;
    std::unique_ptr<TvqeDscItemsGrid> OwnedItemsGrid;
    TvqeDscItemsGrid& ItemsGrid;
    TButton UpBtn;
    TButton DownBtn;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoCreateFindEdit(TprmDataEdit& vEdit) override;
    void DoParamsChanged() override;
    TSQLText MakeSelectSQL(const TSQLGather& Gather) override;
    TSQLText MakeInsertSQL(const TSQLGather& Gather) override;
    void DoBeforePost(Int64 vID, TkvcSQLCommand& Command) override;
    void DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) override;

private:
    std::string FDscGuid;
};

// The descriptors table of the class the opening seed carries ("DscGuid").
class TDescriptorsTblForm : public TvqeForm {
public:
    TDescriptorsTblForm();
    ~TDescriptorsTblForm() override;
    std::string ClassName() const override { return "TDescriptorsTblForm"; }

    std::unique_ptr<TvqeDescriptorsTable> OwnedTable;
    TvqeDescriptorsTable& Table;
    TPanel StatusBar;
    TLabel StatusPanel1;
    TLabel StatusPanel2;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoParamsChanged() override;
};

// Picks a source and a target descriptor.
class TvqeDscFromToForm : public TvqeForm {
public:
    TvqeDscFromToForm();
    ~TvqeDscFromToForm() override;
    std::string ClassName() const override { return "TvqeDscFromToForm"; }

    TvqeDescriptorsEdit FromEdit;
    TvqeDescriptorsEdit ToEdit;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
};

// Opens the list-items card of vDescriptor modally, as the seed vSeed.
void EditDscLists(TSeedItem* vSeed, Integer vDescriptor);
// The two descriptors picked: true only on OK with both chosen; on cancel
// vFrom and vTo stay as they were.
bool DoGetDscFromTo(Integer& vFrom, Integer& vTo);
