/*
 * Edits a named group of elements whose members are the checked nodes of a tree. The checks are
 * the source for the rest: the member list is rebuilt from them, a record that is read is turned
 * into checks, and posting turns the checks back into array text. The card's table arrives with
 * the parameters and then limits the select, the ID queries and the lookup edit, and goes into the
 * insert, so it has to be set before these are used. A check by the user starts editing, while
 * checks set from a record or by a clear go through a lock.
 */
#include "core/screens/ElmGroupsCard.h"

#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"

#include <algorithm>

namespace {

// The select's and the insert's parameter of the card's table, named apart
// from the columns the controls bind.
constexpr std::string_view TableParam = "CardEmgTable";
constexpr std::string_view ItemsField = "EmgItems";

} // namespace

namespace vqeElmGroupsCard {

std::string ItemsText(const std::vector<Integer>& vIDs) {
    std::string text;
    for (const Integer id : vIDs)
        text += (text.empty() ? "" : ",") + std::to_string(id);
    return "{" + text + "}";
}

std::vector<Integer> ParseItems(const std::string& vText) {
    std::vector<Integer> ids;
    // The order of the text is kept, and duplicates are not removed: "{7,x,3}" gives 7 and 3.
    for (const std::string& item : vqeDBCtrls::ArrayItems(vText))
        if (Integer id = 0; rtl::TryStrToInt(item, id)) ids.push_back(id);
    return ids;
}

} // namespace vqeElmGroupsCard

void TElmGroupItemsListBox::DblClick() {
    // The inherited handling runs first, then the callback if one is set.
    TprmListBox::DblClick();
    if (OnDblClick) OnDblClick();
}

TElmGroupsCardForm::TElmGroupsCardForm()
    : FNameEdit(std::make_unique<TvqeDBEdit>()), FFindEdit(std::make_unique<TprmEdit>()),
      FItemsListBox(rtl::New<TElmGroupItemsListBox>()), FElmTree(rtl::New<TvqeElementsTree>()) {
    SetName("ElmGroupsCardForm");
    SetCaption(std::string(vqeElmGroupsCard::Caption));
    SetClientSize(640, 460);
    const TBiDiMode mode = Application() ? Application()->BiDiMode() : bdLeftToRight;
    SetBiDiMode(mode);
    const bool rtl = mode == bdRightToLeft;
    // Laid out left to right; right to left the columns change sides.
    const auto place = [rtl](TControl& vControl, Integer vLeft, Integer vTop, Integer vWidth, Integer vHeight) {
        // Mirrors a control within the client width of 640, which must match SetClientSize above.
        // The list at 8 with width 230 moves to 640 - 8 - 230 = 402, and the tree at 246 with
        // width 386 moves to 8, so the gap of 8 between them stays.
        vControl.SetBounds(rtl ? 640 - vLeft - vWidth : vLeft, vTop, vWidth, vHeight);
    };

    FNameEdit->SetName("NameEdit");
    FNameEdit->SetParent(this);
    FNameEdit->SetFieldText("EmgName");
    FNameEdit->SetLabelStyle(elsLabel);
    FNameEdit->SetLabelWidth(60);
    FNameEdit->SetLabelText("الاسم");
    place(*FNameEdit, 8, 8, 380, 24);

    FFindEdit->SetName("FindEdit");
    FFindEdit->SetParent(this);
    FFindEdit->SetLabelStyle(elsLabel);
    FFindEdit->SetLabelWidth(60);
    FFindEdit->SetLabelText("بحث");
    place(*FFindEdit, 8, 40, 380, 24);
    FFindEdit->OnChange = [this] { FindTextChanged(); };

    FItemsListBox->SetName("ItemsListBox");
    FItemsListBox->SetParent(this);
    place(*FItemsListBox, 8, 72, 230, 380);
    FItemsListBox->OnIndexChanged = [this](TprmCustomListBox*, Integer, Integer) { ItemSelected(); };
    FItemsListBox->OnDblClick = [this] { ItemDblClick(); };

    FElmTree->SetName("ElmTree");
    FElmTree->SetParent(this);
    FElmTree->SetCaption(std::string(vqeElmGroupsCard::TreeCaption));
    FElmTree->SetShowCaption(true);
    FElmTree->SetShowCheckBoxes(true);
    place(*FElmTree, 246, 72, 386, 380);
    FElmTree->OnNodeChecked = [this](TprmCustomTree*, TprmTreeNode*) { NodeChecked(); };
    for (TControl* control :
         std::initializer_list<TControl*>{FNameEdit.get(), FFindEdit.get(), FItemsListBox.get(), FElmTree.get()})
        control->SetBiDiMode(mode);
}

TElmGroupsCardForm::~TElmGroupsCardForm() {
    BeforeDestruction();
    // The callbacks capture this form and the controls outlive this body, so they are unhooked and
    // detached before the members and then the base class are destroyed.
    FFindEdit->OnChange = nullptr;
    FItemsListBox->OnIndexChanged = nullptr;
    FItemsListBox->OnDblClick = nullptr;
    FElmTree->OnNodeChecked = nullptr;
    for (TControl* control :
         std::initializer_list<TControl*>{FNameEdit.get(), FFindEdit.get(), FItemsListBox.get(), FElmTree.get()})
        control->SetParent(nullptr);
}

void TElmGroupsCardForm::InitDBInfo(TprmDBInfo& Info) {
    TvqeDBForm::InitDBInfo(Info);
    Info.TableName = "ElmGroups";
    Info.IDField = "EmgID";
    Info.NameEdit = FNameEdit.get();
    Info.DefaultControl = FNameEdit.get();
    // The factory reads FEmgTable when an edit is made, not when it is stored here, so an edit
    // made after the parameters arrived searches the groups of the card's table.
    Info.FindEditClass = [this]() -> std::unique_ptr<TprmLookupEdit> {
        std::unique_ptr<TvqeElmGroupsEdit> edit = std::make_unique<TvqeElmGroupsEdit>();
        edit->EmgTable = FEmgTable;
        return edit;
    };
}

void TElmGroupsCardForm::DoParamsChanged() {
    TvqeDBForm::DoParamsChanged();
    FEmgTable = prmClasses::ParamAsString(Params()->ItemOfName("TableName"));
    FChainGuid = prmClasses::ParamAsString(Params()->ItemOfName("ChainGuid"));
    // Table and chain are handed over before Reload, which loads from them. Without a table the
    // tree is not loaded.
    FElmTree->TableName = FEmgTable;
    FElmTree->SetChainGuid(FChainGuid);
    if (!FEmgTable.empty()) FElmTree->Reload();
}

void TElmGroupsCardForm::DoGatherSQL(TSQLGather& Gather) {
    TvqeDBForm::DoGatherSQL(Gather);
    // No control of the card is bound to this column, so it is registered by hand.
    // DoReadCustomData reads it back and DoBeforePost fills its parameter.
    Gather.RegisterField(TSQLName(std::string(ItemsField)));
}

TSQLText TElmGroupsCardForm::MakeSelectSQL(const TSQLGather& Gather) {
    // Gather is const, so the filter is added to a copy. The condition holds a parameter instead
    // of the table's name; UpdateSelectParams supplies the value, and both must use TableParam.
    TSQLGather gather = Gather;
    gather.FilterCustom(gather.DBName(TSQLName("EmgTable")) + TSQLText::Trusted(" = ?" + std::string(TableParam)));
    return TvqeDBForm::MakeSelectSQL(gather);
}

void TElmGroupsCardForm::UpdateSelectParams(TkvcSQLCommand& Command) {
    TvqeDBForm::UpdateSelectParams(Command);
    if (TkvcParam* param = Command.Params().Param(std::string(TableParam))) param->SetAsString(FEmgTable);
}

// The ID queries take no parameters: the table goes as the dialect's literal.
void TElmGroupsCardForm::DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) {
    TvqeDBForm::DoGatherIDSQL(Gather, Way);
    Gather.FilterStr(TSQLName("EmgTable"), FEmgTable);
}

TSQLText TElmGroupsCardForm::MakeInsertSQL(const TSQLGather& Gather) {
    // EmgTable has no control either, so the insert names the column and its parameter itself.
    // DoBeforePost gives that parameter its value.
    return Gather.MakeInsertSQL({TSQLName("EmgTable")}, {TSQLText::Trusted("?" + std::string(TableParam))});
}

void TElmGroupsCardForm::DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) {
    TvqeDBForm::DoReadCustomData(vID, Command);
    TkvcField* field = Command.Field(std::string(ItemsField));
    // A missing or NULL column becomes an empty text and so no ids, which also takes away the
    // checks of the record shown before.
    const std::string text = field == nullptr || field->GetIsNull() ? std::string() : kvFields::ReadAsString(field);
    SetCheckedIDs(vqeElmGroupsCard::ParseItems(text));
    UpdateItemsList();
}

void TElmGroupsCardForm::DoBeforePost(Int64 vID, TkvcSQLCommand& Command) {
    TvqeDBForm::DoBeforePost(vID, Command);
    // The checks are turned into text at the moment of posting, so the row gets what the tree
    // shows then. A statement without the parameter is passed over, here and for the table below.
    if (TkvcParam* param = Command.Params().Param(std::string(ItemsField)))
        param->SetAsString(vqeElmGroupsCard::ItemsText(FElmTree->CheckedIDsArr()));
    if (TkvcParam* param = Command.Params().Param(std::string(TableParam))) param->SetAsString(FEmgTable);
}

void TElmGroupsCardForm::DoClearData(TprmDBAction Action, bool KeepControls) {
    TvqeDBForm::DoClearData(Action, KeepControls);
    // An empty list unchecks the tree, and the member list is then rebuilt as empty.
    SetCheckedIDs({});
    UpdateItemsList();
}

void TElmGroupsCardForm::SetCheckedIDs(const std::vector<Integer>& vIDs) {
    // OnNodeChecked leads to Edit(), which is meant for the user's own checks, so checks coming
    // from data are set under a lock. The scope guard lifts it even when setting them throws.
    // Callers rebuild the member list themselves.
    FElmTree->LockCheckChanged();
    const prmDBCtrls::TScopeEnd unlock([this] { FElmTree->UnLockCheckChanged(); });
    FElmTree->SetCheckedIDsArr(vIDs);
}

void TElmGroupsCardForm::NodeChecked() {
    Edit();
    UpdateItemsList();
}

void TElmGroupsCardForm::UpdateItemsList() {
    // The list is thrown away and built anew from the tree, so a checked id that has no node in
    // the tree does not appear. An item borrows its node as data for ItemSelected, and that
    // pointer is good only while the node exists.
    TprmListItems* items = FItemsListBox->Items();
    FItemsListBox->BeginUpdate();
    const prmDBCtrls::TScopeEnd end([this] { FItemsListBox->EndUpdate(); });
    FItemsListBox->Clear();
    for (TprmTreeNode* node = FElmTree->Root()->First(); node != nullptr; node = TprmTreeNode::NextInOrder(node, false))
        if (auto* element = dynamic_cast<TprmIDNode*>(node); element != nullptr && element->Checked())
            items->Add(element->Text(), {}, element->ID(), element);
}

void TElmGroupsCardForm::ItemSelected() {
    TprmListItem* item = FItemsListBox->Selected();
    // Without a selected item, as when the list is empty, the tree keeps its own selection.
    if (item == nullptr) return;
    if (auto* node = dynamic_cast<TprmTreeNode*>(item->Data())) {
        FElmTree->SetSelectedNode(node);
        FElmTree->ShowNode(node, false);
    }
}

void TElmGroupsCardForm::ItemDblClick() {
    TprmListItem* item = FItemsListBox->Selected();
    if (item == nullptr || FChainGuid.empty()) return;
    // The item's tag is the element's id. With the chain "Departments" the seed "DepartmentsCard"
    // is executed.
    prmEngines::SeedList()->Execute(FChainGuid + "Card", std::vector<std::string>{"ID"},
                                    std::vector<TValue>{TValue::From(item->Tag())});
}

void TElmGroupsCardForm::FindTextChanged() {
    (void)FElmTree->Locate(FFindEdit->Text(), true);
}

void TElmGroupsCardForm::FindNext() {
    (void)FElmTree->Locate(FFindEdit->Text(), false);
}

void TElmGroupsCardForm::KeyDown(Word& Key, TShiftState Shift) {
    // Enter searches only without modifiers and while the find box has the focus; elsewhere in the
    // card it goes to the base class.
    if (Key == TprmCustomTree::VkReturn && Shift.Empty() && FFindEdit->Focused()) {
        FindNext();
        Key = 0;
        return;
    }
    TvqeDBForm::KeyDown(Key, Shift);
}
