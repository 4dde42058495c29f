// The descriptor cards, the descriptors table form and the descriptor pair
// dialog (unit vqeDBCtrls).

#include "core/screens/vqeDscCards.h"

#include "core/model/vqeClasses.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "platform/toolkit/tkFrames.h"

#include <functional>
#include <initializer_list>
#include <tuple>

namespace {

// Apart from every column a control binds.
constexpr std::string_view DescriptorParam = "FormDescriptor";
// This name and DescriptorParam are each used twice: behind a "?" as the value text of an insert,
// and bare when WriteParam looks the parameter up. Both uses must take the same constant, or the
// lookup finds nothing and the value is not written.
constexpr std::string_view DscGuidParam = "FormDscGuid";

// Shared by the cards so that their rows line up: a row of 24 on a step of 30 leaves a gap of 6,
// and whatever has no label of its own starts at 12 + LabelWidth = 122.
constexpr Integer LabelWidth = 110;
constexpr Integer RowHeight = 24;
constexpr Integer RowStep = 30;

// An edit of the card with its label on the reading side.
template <class TEdit>
void PlaceEdit(TEdit& vEdit, TWinControl* vParent, const char* vName, std::string_view vLabel, Integer vTop,
               Integer vWidth) {
    vEdit.SetName(vName);
    vEdit.SetParent(vParent);
    vEdit.SetLabelStyle(elsLabel);
    vEdit.SetLabelWidth(LabelWidth);
    vEdit.SetLabelText(prmLangs::_(std::string(vLabel)));
    // vWidth counts from the left margin of 12, so an edit of 420 ends at 432. The label and grid
    // that are placed by hand on the descriptor card are sized to end there too.
    vEdit.SetBounds(12, vTop, vWidth, RowHeight);
}

// The panel that holds a card's own controls beside the side column.
void PlaceClientPanel(TPanel& vPanel, TWinControl* vParent) {
    vPanel.SetName("ClientPanel");
    vPanel.SetParent(vParent);
    vPanel.SetBevelOuter(bvNone);
    vPanel.SetAlign(alClient);
}

// The controls of vPanel in the application's reading direction: placed
// left to right, mirrored right to left.
void ReadingDirection(TprmForm& vForm, TPanel& vPanel) {
    // Needs every control of the panel placed and parented already, so the constructors call it
    // last: a control added afterwards would be neither given the mode nor mirrored.
    const TBiDiMode mode = Application()->BiDiMode();
    vForm.SetBiDiMode(mode);
    prmCtrls::WalkControlsPostOrder(&vPanel, [mode](TControl* Control) { Control->SetBiDiMode(mode); });
    // The bounds in the constructors are written for left to right, so that direction is done here
    // and keeps its default anchors.
    if (mode != bdRightToLeft) return;
    tkFrames::FlipChildControls(vPanel, false);
    // Kept at their distance from the reading edge when the card is sized.
    for (int i = 0; i < vPanel.ControlCount(); ++i)
        if (vPanel.Controls(i)->Align() == alNone) vPanel.Controls(i)->SetAnchors({akTop, akRight});
}

// Takes the member controls off their parents while all of them are still alive, so that no parent
// is left holding a control that is destroyed before it. The callers list the children first and
// the panel that holds them last.
void Unparent(std::initializer_list<TControl*> vControls) {
    for (TControl* control : vControls)
        control->SetParent(nullptr);
}

// A form given no parameters at all reads 0 here, the value the list-items card also starts with.
Int64 ParamInt(const std::shared_ptr<IMiscParams>& vParams, const char* vName) {
    return vParams ? prmClasses::ParamAsInteger(vParams->ItemOfName(vName)) : 0;
}

// Without a parameter set the answer is empty text, which the groups card takes as "no class
// filter" and the table form as "no class".
std::string ParamText(const std::shared_ptr<IMiscParams>& vParams, const char* vName) {
    return vParams ? prmClasses::ParamAsString(vParams->ItemOfName(vName)) : std::string();
}

// A statement that lacks the parameter is passed over without an error. DoBeforePost can therefore
// call this for whichever statement is being posted, although the cards here name the parameter
// only in their inserts.
void WriteParam(TkvcSQLCommand& vCommand, std::string_view vName, const std::function<void(TkvcParam&)>& vWrite) {
    if (TkvcParam* param = vCommand.Param(std::string(vName))) vWrite(*param);
}

// A card's table, key, name edit (also its first control) and find edit class.
template <class TFindEdit>
void BindCard(TprmDBInfo& vInfo, const char* vTable, const char* vIDField, TvqeDBEdit& vNameEdit) {
    vInfo.TableName = vTable;
    vInfo.IDField = vIDField;
    // The address is kept, not a copy, so the edit has to live as long as the info is in use; the
    // cards pass a member of their own.
    vInfo.NameEdit = &vNameEdit;
    vInfo.DefaultControl = &vNameEdit;
    // The card's DoCreateFindEdit casts the finished edit to this same class to hand it the
    // descriptor or the class. If the class changes here and not there, the cast gives null and
    // the find edit goes without its filter.
    vInfo.FindEditClass = []() -> std::unique_ptr<TprmLookupEdit> { return std::make_unique<TFindEdit>(); };
}

// Looks the name up first, so a second registration answers the existing seed and leaves its
// caption alone. A null list gives null, which both callers check before they touch the seed.
template <class TForm> TFormSeed* MakeFormSeed(TSeedItems* vItems, std::string_view vName, std::string_view vCaption) {
    if (vItems == nullptr) return nullptr;
    if (auto* seed = dynamic_cast<TFormSeed*>(vItems->Find(std::string(vName)))) return seed;
    auto* seed = TSeedItem::Create<TFormSeed>(vItems, std::string(vName), TFormClass::Of<TForm>());
    seed->SetCaption(std::string(vCaption));
    return seed;
}

} // namespace

namespace vqeDscCards {

TSeedItem* RegisterGroupsCardSeed(TSeedItems* vItems) {
    TFormSeed* seed = MakeFormSeed<TDscGroupsCardForm>(vItems, DscGroupsCardSeed, DscGroupsCardCaption);
    // Opened with a class only: never a menu entry of its own.
    if (seed != nullptr) seed->SetOptions({doInternal});
    return seed;
}

// The settings below are applied to a seed that was already listed as well. A second call with
// another vParent moves it there, while an empty vParent leaves its place unchanged.
TSeedItem* RegisterDescriptorsCardSeed(TSeedItems* vItems, const std::string& vParent) {
    TFormSeed* seed = MakeFormSeed<TDescriptorsCardForm>(vItems, DescriptorsCardSeed, DescriptorsCardCaption);
    if (seed == nullptr) return nullptr;
    seed->SetIsSingle(true);
    if (!vParent.empty()) seed->SetParent(vParent);
    return seed;
}

} // namespace vqeDscCards

// ---------------------------------------------------------------- TDescriptorsCardForm

TDescriptorsCardForm::TDescriptorsCardForm()
    : OwnedGuidsGrid(rtl::New<TvqeDscGuidsGrid>()), GuidsGrid(*OwnedGuidsGrid) {
    SetName("DescriptorsCardForm");
    SetCaption("تعديل واصفة");
    SetClientSize(660, 440);
    PlaceClientPanel(ClientPanel, this);
    // Each row steps top inside its own call, so the order of the calls is the order on screen: 12
    // for the name, 42 for the code, 72 for the type, and so on down to 282 for the classes grid,
    // which ends at 402 of the 440 high client area.
    Integer top = 12;
    PlaceEdit(NameEdit, &ClientPanel, "NameEdit", "الاسم", top, 420);
    NameEdit.SetFieldText("DscName");
    PlaceEdit(CodeEdit, &ClientPanel, "CodeEdit", "الرمز", top += RowStep, 260);
    CodeEdit.SetFieldText("DscCode");
    PlaceEdit(TypeEdit, &ClientPanel, "TypeEdit", "النوع", top += RowStep, 420);
    // The handler holds a bare pointer to the form, which is why the destructor clears it.
    TypeEdit.OnClick = [this] { TypeChanged(); };
    PlaceEdit(SizeEdit, &ClientPanel, "SizeEdit", "الحجم", top += RowStep, 200);
    SizeEdit.SetFieldText("DscSize");
    PlaceEdit(IndexEdit, &ClientPanel, "IndexEdit", "الترتيب", top += RowStep, 200);
    IndexEdit.SetFieldText("DscIndex");
    // top is not stepped here, so this control lies on the row of IndexEdit at 132. The two do not
    // clash only because this one is hidden below.
    PlaceEdit(DefaultEdit, &ClientPanel, "DefaultEdit", "القيمة الافتراضية", top, 200);
    DefaultEdit.SetFieldText("DscDefault");
    DefaultEdit.SetVisible(false);
    // The boxes carry their own caption instead of a label beside them, so they start at 122, in
    // line with the input part of the edits. The order of the tuples is the order of the rows.
    for (auto [box, name, caption, field] :
         {std::tuple{&NotEmptyEdit, "NotEmptyEdit", "تلزم قيمة", "DscNotEmpty"},
          std::tuple{&NoDuplicateEdit, "NoDuplicateEdit", "عدم تكرار القيمة", "DscNoDuplicate"}}) {
        box->SetName(name);
        box->SetParent(&ClientPanel);
        box->SetCaption(prmLangs::_(caption));
        box->SetFieldText(field);
        box->SetBounds(12 + LabelWidth, top += RowStep, 200, RowHeight);
    }
    PlaceEdit(ElmParentEdit, &ClientPanel, "ElmParentEdit", "دفتر العناصر", top += RowStep, 420);
    ElmParentEdit.SetLeach(lchParents);
    ElmParentEdit.SetFieldData("DscElmParent");
    ListsCaption.SetName("ListsCaption");
    ListsCaption.SetParent(&ClientPanel);
    ListsCaption.SetCaption(prmLangs::_("العناصر"));
    ListsCaption.SetBounds(12, top += RowStep, LabelWidth, RowHeight);
    ListsLabel.SetName("ListsLabel");
    ListsLabel.SetParent(&ClientPanel);
    // The names may run to any length; with a fixed size a long text cannot stretch the label
    // beyond the edits' right edge at 432.
    ListsLabel.SetAutoSize(false);
    ListsLabel.SetBounds(20 + LabelWidth, top, 412 - LabelWidth, RowHeight);
    GuidsCaption.SetName("GuidsCaption");
    GuidsCaption.SetParent(&ClientPanel);
    GuidsCaption.SetCaption(prmLangs::_("الاستخدام"));
    GuidsCaption.SetBounds(12, top += RowStep, LabelWidth, RowHeight);
    // GuidsGrid refers to the object that OwnedGuidsGrid holds. Members are initialized in the
    // order of their declaration, so the pointer has to stay declared before the reference.
    GuidsGrid.SetName("GuidsGrid");
    GuidsGrid.SetParent(&ClientPanel);
    GuidsGrid.SetBounds(12 + LabelWidth, top, 420 - LabelWidth, 120);
    ReadingDirection(*this, ClientPanel);
}

TDescriptorsCardForm::~TDescriptorsCardForm() {
    // Called in the destructor of the most derived class, while virtual calls still reach this
    // class's overrides and the member controls still exist. In a base destructor both would be
    // gone.
    BeforeDestruction();
    TypeEdit.OnClick = nullptr;
    Unparent({&NameEdit, &CodeEdit, &TypeEdit, &SizeEdit, &IndexEdit, &DefaultEdit, &NotEmptyEdit, &NoDuplicateEdit,
              &ElmParentEdit, &ListsCaption, &ListsLabel, &GuidsCaption, &GuidsGrid, &ClientPanel});
}

void TDescriptorsCardForm::InitDBInfo(TprmDBInfo& Info) {
    TvqeDBForm::InitDBInfo(Info);
    BindCard<TvqeDescriptorsEdit>(Info, "Descriptors", "DscID", NameEdit);
}

// Adds one column to the base select: the item names gathered per descriptor into a single array.
// A descriptor with the items A and B gives one row with {A,B}, where a plain join on "DscLists"
// would give two rows for the same record. DoReadCustomData reads the column back under the name
// "DclName".
TSQLText TDescriptorsCardForm::MakeSelectSQL(const TSQLGather& Gather) {
    TSQLGather gather = Gather;
    gather.RegisterWithStatement(TSQLName("\"DclCTE\""),
                                 "select \"DclDescriptor\", array_agg(\"DclName\") \"DclName\" from \"DscLists\" "
                                 "group by \"DclDescriptor\"",
                                 false);
    gather.RegisterField(TSQLName("DclName"));
    // A left join, so that a descriptor without list items is still selected; its "DclName" is
    // then null and the label is shown empty.
    gather.RegisterJoin("left join \"DclCTE\" on \"DclDescriptor\" = " + gather.DBName(gather.TableName) + "." +
                        gather.DBName(TSQLName("DscID")));
    return TvqeDBForm::MakeSelectSQL(gather);
}

void TDescriptorsCardForm::DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) {
    TvqeDBForm::DoReadCustomData(vID, Command);
    TkvcField* names = Command.Field("DclName");
    ListsLabel.SetCaption(names != nullptr && !names->GetIsNull() ? kvFields::ReadAsString(names) : std::string());
    // Called after the base has read the record, so that the default-value control has the type of
    // the record now shown and not of the one before.
    TypeChanged();
}

void TDescriptorsCardForm::DoClearData(TprmDBAction Action, bool KeepControls) {
    TvqeDBForm::DoClearData(Action, KeepControls);
    // The label is bound to no field, so it is emptied by hand; otherwise a new record would still
    // show the item names of the last one read.
    ListsLabel.SetCaption({});
}

void TDescriptorsCardForm::DoExecuteDBAction(TprmDBAction Action, TprmDBState OldState) {
    TvqeDBForm::DoExecuteDBAction(Action, OldState);
    // A new record on a card that has read none (a firm without descriptors)
    // clears nothing, and the classes grid is filled by a record's read: it
    // lists every class here, none ticked, so that the first descriptor can
    // be given its classes.
    if (Action == pdaNew && GuidsGrid.RowCount() == 0) GuidsGrid.InitGridData();
}

void TDescriptorsCardForm::TypeChanged() {
    const TvqeDscTypeItem* type = TypeEdit.SelectedType();
    DefaultEdit.SetprmType(type != nullptr ? type->DscType : 0);
}

void TDescriptorsCardForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TvqeDBForm::EnumPrivileges(vSeedItem, vPrivileges);
    // Declares the privilege under the same constant that DoBuildLinks and EditListsClick ask for
    // with IsAllow, so the three have to change together.
    if (vPrivileges != nullptr) TPrivilege::Create(vPrivileges, std::string(vqeDscCards::EditDscListsPrivilege));
}

void TDescriptorsCardForm::DoBuildLinks(TprmDBState State) {
    TvqeDBForm::DoBuildLinks(State);
    // Forgets the links of the previous build first: a link that is not made this time, for want
    // of the privilege or of administrator rights, then reads as null and not as an old pointer.
    FEditListsLink = FMoveDataLink = FEmptyDataLink = nullptr;
    const bool browsing = State == dbsBrowse;
    if (IsAllow(std::string(vqeDscCards::EditDscListsPrivilege)))
        FEditListsLink = RegisterToolLink(
            std::string(vqeDscCards::EditListsLinkCaption), [this](TToolLink*) { EditListsClick(); }, Int64(0),
            browsing && ID() != 0);
    if (!IsAdminUser()) return;
    // Moving asks for both descriptors itself, so unlike the other two links it does not depend on
    // a current record, only on the browse state.
    FMoveDataLink = RegisterToolLink(
        std::string(vqeDscCards::MoveDataLinkCaption), [this](TToolLink*) { MoveDataClick(); }, Int64(0), browsing);
    FEmptyDataLink = RegisterToolLink(
        std::string(vqeDscCards::EmptyDataLinkCaption), [this](TToolLink*) { EmptyDataClick(); }, Int64(0),
        browsing && ID() != 0);
}

void TDescriptorsCardForm::EditListsClick() {
    // Taken before the modal card opens and used again to load the same record afterwards, which
    // refreshes the item names shown in ListsLabel.
    const Int64 id = ID();
    // The method is public and can be called without the link, so the record and the privilege are
    // checked here again. The two data methods below repeat their checks for the same reason.
    if (id == 0 || !IsAllow(std::string(vqeDscCards::EditDscListsPrivilege))) return;
    EditDscLists(GetSeedItem(), static_cast<Integer>(id));
    (void)LoadID(id);
}

void TDescriptorsCardForm::MoveDataClick() {
    TvqeSession* session = ERPSession();
    if (session == nullptr || !IsAdminUser()) return;
    Integer from = 0, to = 0;
    // Nothing is changed until both steps are passed: a cancelled or half-filled dialog ends here,
    // and a "no" to the question ends on the next line.
    if (!DoGetDscFromTo(from, to)) return;
    if (!prmEngines::MsgYes(vqeDscCards::MoveDataQuestion)) return;
    session->MoveDscData(from, to);
}

void TDescriptorsCardForm::EmptyDataClick() {
    TvqeSession* session = ERPSession();
    // The id is fixed before the question is put, so the answer applies to the record that was
    // current when the user clicked.
    const Int64 id = ID();
    if (session == nullptr || id == 0 || !IsAdminUser()) return;
    if (!prmEngines::MsgYes(vqeDscCards::DeleteDataQuestion)) return;
    session->DeleteDscData(static_cast<Integer>(id));
}

// ---------------------------------------------------------------- TDscListsCardForm

TDscListsCardForm::TDscListsCardForm() {
    SetName("DscListsCardForm");
    SetCaption("تعديل العناصر");
    SetClientSize(640, 360);
    PlaceClientPanel(ClientPanel, this);
    PlaceEdit(NameEdit, &ClientPanel, "NameEdit", "الاسم", 12, 300);
    NameEdit.SetFieldText("DclName");
    PlaceEdit(DclParentEdit, &ClientPanel, "DclParentEdit", "الاب", 12 + RowStep, 300);
    DclParentEdit.SetFieldData("DclParent");
    PlaceEdit(NumberEdit, &ClientPanel, "NumberEdit", "الترتيب", 12 + 2 * RowStep, 200);
    NumberEdit.SetFieldText("DclNumber");
    Tree.SetName("Tree");
    Tree.SetParent(&ClientPanel);
    // The edits end at 12 + 300 = 312, which leaves a gap of 12 before the tree.
    Tree.SetBounds(324, 12, 190, 330);
    // The two handlers split one click: this one runs before the change and may refuse it, the
    // next runs after it and loads the record.
    Tree.OnCanSelectChange = [this](TprmCustomTree*, TprmTreeNode*, TprmTreeNode* vNewNode, bool& vAccept) {
        CanSelectNode(vNewNode, vAccept);
    };
    Tree.OnSelectChanged = [this](TprmCustomTree*, TprmTreeNode*, TprmTreeNode* vNewNode) { NodeSelected(vNewNode); };
    ReadingDirection(*this, ClientPanel);
}

TDscListsCardForm::~TDscListsCardForm() {
    BeforeDestruction();
    // Cleared before the tree is detached, so that a selection change during the teardown cannot
    // call back into the form.
    Tree.OnCanSelectChange = nullptr;
    Tree.OnSelectChanged = nullptr;
    Unparent({&NameEdit, &DclParentEdit, &NumberEdit, &Tree, &ClientPanel});
}

// The three must agree, or the card would offer parents or show nodes of another descriptor than
// the one its queries filter on. The find edit is not among them: it takes FDescriptor when
// DoCreateFindEdit runs.
void TDscListsCardForm::SetDescriptor(Integer Value) {
    FDescriptor = Value;
    DclParentEdit.Descriptor = Value;
    Tree.SetDescriptor(Value);
}

void TDscListsCardForm::InitDBInfo(TprmDBInfo& Info) {
    TvqeDBForm::InitDBInfo(Info);
    BindCard<TvqeDscListEdit>(Info, "DscLists", "DclID", NameEdit);
    Info.ParentEdit = &DclParentEdit;
}

void TDscListsCardForm::DoCreateFindEdit(TprmDataEdit& vEdit) {
    TvqeDBForm::DoCreateFindEdit(vEdit);
    if (auto* edit = dynamic_cast<TvqeDscListEdit*>(&vEdit)) edit->Descriptor = FDescriptor;
}

void TDscListsCardForm::DoParamsChanged() {
    TvqeDBForm::DoParamsChanged();
    SetDescriptor(static_cast<Integer>(ParamInt(Params(), "Descriptor")));
}

void TDscListsCardForm::DoParamsUpdated() {
    TvqeDBForm::DoParamsUpdated();
    // While the flag is set, CanSelectNode and NodeSelected return at once. Without it, the
    // selection changes made here by code would be taken for clicks, cancelling the edit or
    // loading a record again.
    FSyncingTree = true;
    Tree.Reload();
    if (ID() != 0) (void)Tree.SelectByID(static_cast<Integer>(ID()));
    FSyncingTree = false;
}

TSQLText TDscListsCardForm::MakeSelectSQL(const TSQLGather& Gather) {
    TSQLGather gather = Gather;
    // The filter holds even for a record asked for by its id, so an item of another descriptor
    // gives no row. Unlike the class filter of the groups card it is never left out: with no
    // descriptor given it compares with 0.
    gather.FilterNumber(TSQLName("DclDescriptor"), Int64(FDescriptor), "=");
    return TvqeDBForm::MakeSelectSQL(gather);
}

TSQLText TDscListsCardForm::MakeInsertSQL(const TSQLGather& Gather) {
    // The statement holds only the placeholder "?FormDescriptor"; the number itself is put in by
    // DoBeforePost.
    return Gather.MakeInsertSQL({TSQLName("DclDescriptor")}, {TSQLText::Trusted("?" + std::string(DescriptorParam))});
}

void TDscListsCardForm::DoBeforePost(Int64 vID, TkvcSQLCommand& Command) {
    TvqeDBForm::DoBeforePost(vID, Command);
    WriteParam(Command, DescriptorParam, [this](TkvcParam& Param) { Param.SetAsInteger(FDescriptor); });
}

// The ID queries take no parameters: the descriptor is written as a number.
void TDscListsCardForm::DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) {
    TvqeDBForm::DoGatherIDSQL(Gather, Way);
    // Must match the filter in MakeSelectSQL. Without it, the id found could belong to an item of
    // another descriptor, which the select would then not return.
    Gather.FilterNumber(TSQLName("DclDescriptor"), Int64(FDescriptor), "=");
}

void TDscListsCardForm::DoLoadID(Int64 vID) {
    TvqeDBForm::DoLoadID(vID);
    // With the flag set the load comes from within a tree operation, such as the cancel in
    // CanSelectNode. Moving the selection then would interfere with the change in progress.
    if (vID == 0 || FSyncingTree) return;
    FSyncingTree = true;
    (void)Tree.SelectByID(static_cast<Integer>(vID));
    FSyncingTree = false;
}

void TDscListsCardForm::CanSelectNode(TprmTreeNode* vNewNode, bool& vAccept) {
    if (FSyncingTree || !vAccept) return;
    const auto* node = dynamic_cast<TprmIDNode*>(vNewNode);
    // The node of the record already shown needs no cancel, so an edit in progress survives a
    // click on it.
    if (node != nullptr && node->ID() == ID()) return;
    // The cancel may load a record: the tree is left alone meanwhile.
    FSyncingTree = true;
    // The answer of Cancel decides. With item 5 being edited and node 8 clicked, true lets the
    // tree move and NodeSelected then loads 8; false keeps the tree on 5 with the edit still open.
    vAccept = Cancel();
    FSyncingTree = false;
}

void TDscListsCardForm::NodeSelected(TprmTreeNode* vNode) {
    if (FSyncingTree) return;
    const auto* node = dynamic_cast<TprmIDNode*>(vNode);
    // The root and an empty selection are not record nodes and load nothing; neither does the node
    // of the current record.
    if (node == nullptr || node->ID() == ID()) return;
    // After what a cancel of the edit has queued (it reads the old record again).
    const Integer id = node->ID();
    // Only the id is captured, not the node, since the node may be deleted or rebuilt before the
    // queued call runs.
    PostCall([this, id] { SetID(id); });
}

void TDscListsCardForm::DoAfterPost(TprmDBState OldState) {
    TvqeDBForm::DoAfterPost(OldState);
    FollowRecord();
}

// Brings the tree in line with the saved record without reading it all again where possible. A new
// item 12 under parent 5 is not found, so a node is made under 5; a saved change to item 12 finds
// its node, which is renamed and, if need be, moved.
void TDscListsCardForm::FollowRecord() {
    const auto id = static_cast<Integer>(ID());
    if (id == 0) return;
    const auto parent = static_cast<Integer>(DclParentEdit.Data());
    // Parent 0 stands for the top level and maps to the root. Null therefore means that a parent
    // is set but has no node, and only that case costs a full reload.
    TprmTreeNode* parentNode = parent != 0 ? static_cast<TprmTreeNode*>(Tree.FindID(parent)) : Tree.Root();
    FSyncingTree = true;
    if (parentNode == nullptr) {
        // The parent is not in the tree: the whole tree again.
        Tree.Reload();
    } else if (TprmIDNode* node = Tree.FindID(id)) {
        node->SetText(NameEdit.Text());
        node->SetParentID(parent);
        // Moved only when the parent has really changed, so a mere renaming leaves the node where
        // it stands among its siblings.
        if (node->Parent() != parentNode) node->SetParent(parentNode);
    } else {
        (void)TprmIDNode::AutoCreate(parentNode, NameEdit.Text(), std::string(), id, parent, false);
    }
    (void)Tree.SelectByID(id);
    // Lowered only after the selection has been set; done earlier, selecting the saved node would
    // count as a click.
    FSyncingTree = false;
}

void TDscListsCardForm::DoAfterDelete(Int64 vID) {
    TvqeDBForm::DoAfterDelete(vID);
    FSyncingTree = true;
    // Removing the node can move the tree's selection, so it happens under the flag. The node that
    // becomes current is read afterwards and loaded on purpose below.
    Tree.Delete(static_cast<Integer>(vID));
    FSyncingTree = false;
    // The form steps to a neighbour once the delete is done; the tree's
    // current item (none: an empty card) is loaded after that step.
    const Integer next = Tree.ID();
    // The inner call is queued only when the outer one runs, so it comes after whatever was queued
    // in between, the step to the neighbour included. With a single call, that step could come
    // last and replace the record chosen here.
    PostCall([this, next] { PostCall([this, next] { SetID(next); }); });
}

// ---------------------------------------------------------------- TDscGroupsCardForm

TDscGroupsCardForm::TDscGroupsCardForm() : OwnedItemsGrid(rtl::New<TvqeDscItemsGrid>()), ItemsGrid(*OwnedItemsGrid) {
    SetName("DscGroupsCardForm");
    SetCaption(std::string(vqeDscCards::DscGroupsCardCaption));
    SetClientSize(600, 400);
    PlaceClientPanel(ClientPanel, this);
    PlaceEdit(NameEdit, &ClientPanel, "NameEdit", "الاسم", 12, 380);
    NameEdit.SetFieldText("DcgName");
    ItemsGrid.SetName("ItemsGrid");
    ItemsGrid.SetParent(&ClientPanel);
    ItemsGrid.SetBounds(12, 12 + RowStep, 380, 300);
    // The buttons stand 8 to the right of the grid, which ends at 392. Each is 28 high, at 42 and
    // at 76, with 6 between them.
    vqeScreensLayout::PlaceButton(UpBtn, &ClientPanel, "UpBtn", "▲", TRect(400, 12 + RowStep, 440, 12 + RowStep + 28));
    vqeScreensLayout::PlaceButton(DownBtn, &ClientPanel, "DownBtn", "▼",
                                  TRect(400, 12 + RowStep + 34, 440, 12 + RowStep + 62));
    UpBtn.OnClick = [this] { ItemsGrid.MoveCurrentRow(-1); };
    DownBtn.OnClick = [this] { ItemsGrid.MoveCurrentRow(1); };
    ReadingDirection(*this, ClientPanel);
}

TDscGroupsCardForm::~TDscGroupsCardForm() {
    BeforeDestruction();
    UpBtn.OnClick = nullptr;
    DownBtn.OnClick = nullptr;
    Unparent({&NameEdit, &ItemsGrid, &UpBtn, &DownBtn, &ClientPanel});
}

void TDscGroupsCardForm::SetDscGuid(const std::string& Value) {
    FDscGuid = Value;
    ItemsGrid.SetDscGuid(Value);
}

void TDscGroupsCardForm::InitDBInfo(TprmDBInfo& Info) {
    TvqeDBForm::InitDBInfo(Info);
    BindCard<TvqeDscGroupsEdit>(Info, "DscGroups", "DcgID", NameEdit);
}

void TDscGroupsCardForm::DoCreateFindEdit(TprmDataEdit& vEdit) {
    TvqeDBForm::DoCreateFindEdit(vEdit);
    if (auto* edit = dynamic_cast<TvqeDscGroupsEdit*>(&vEdit)) edit->DcgGuid = FDscGuid;
}

void TDscGroupsCardForm::DoParamsChanged() {
    TvqeDBForm::DoParamsChanged();
    SetDscGuid(ParamText(Params(), "DscGuid"));
}

// The class reaches the select and the ID queries through the SQL builder's
// quoting, and the insert as a bound parameter.
TSQLText TDscGroupsCardForm::MakeSelectSQL(const TSQLGather& Gather) {
    TSQLGather gather = Gather;
    // With no class given the filter is left out, so the card then covers the groups of every
    // class.
    if (!FDscGuid.empty()) gather.FilterStr(TSQLName("DcgGuid"), FDscGuid, "=");
    return TvqeDBForm::MakeSelectSQL(gather);
}

void TDscGroupsCardForm::DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) {
    TvqeDBForm::DoGatherIDSQL(Gather, Way);
    // The same condition as in MakeSelectSQL: if only one of the two were filtered, an id could be
    // found whose record the select does not return.
    if (!FDscGuid.empty()) Gather.FilterStr(TSQLName("DcgGuid"), FDscGuid, "=");
}

TSQLText TDscGroupsCardForm::MakeInsertSQL(const TSQLGather& Gather) {
    return Gather.MakeInsertSQL({TSQLName("DcgGuid")}, {TSQLText::Trusted("?" + std::string(DscGuidParam))});
}

void TDscGroupsCardForm::DoBeforePost(Int64 vID, TkvcSQLCommand& Command) {
    TvqeDBForm::DoBeforePost(vID, Command);
    // Writes the class for the "?FormDscGuid" of the insert, so a new group belongs to the class
    // the card was opened with.
    WriteParam(Command, DscGuidParam, [this](TkvcParam& Param) { Param.SetAsString(FDscGuid); });
}

// ---------------------------------------------------------------- TDescriptorsTblForm

TDescriptorsTblForm::TDescriptorsTblForm() : OwnedTable(rtl::New<TvqeDescriptorsTable>()), Table(*OwnedTable) {
    SetName("DescriptorsTblForm");
    SetCaption("الواصفات");
    SetClientSize(560, 380);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBevelOuter(bvNone);
    // 358 + 22 = 380, the height of the client area. The bar is aligned to the bottom and the
    // table takes what remains above it.
    StatusBar.SetBounds(0, 358, 560, 22);
    StatusBar.SetAlign(alBottom);
    StatusPanel1.SetName("StatusPanel1");
    StatusPanel1.SetParent(&StatusBar);
    StatusPanel1.SetAutoSize(false);
    StatusPanel1.SetAlignment(taCenter);
    StatusPanel1.SetBounds(0, 0, 100, 22);
    StatusPanel2.SetName("StatusPanel2");
    StatusPanel2.SetParent(&StatusBar);
    StatusPanel2.SetAutoSize(false);
    StatusPanel2.SetBounds(100, 0, 200, 22);
    Table.SetName("Table");
    Table.SetParent(this);
    Table.SetAlign(alClient);
    // The form's mode is set first because the next line, like DoParamsChanged later, passes the
    // form's own mode on to the table.
    SetBiDiMode(Application()->BiDiMode());
    Table.SetBiDiMode(BiDiMode());
}

TDescriptorsTblForm::~TDescriptorsTblForm() {
    BeforeDestruction();
    Unparent({&Table, &StatusPanel1, &StatusPanel2, &StatusBar});
}

void TDescriptorsTblForm::DoParamsChanged() {
    TvqeForm::DoParamsChanged();
    // "Contacts" becomes "{Contacts}", text that already begins with a brace is left as it is, and
    // an empty class stays empty instead of becoming "{}".
    std::string guid = ParamText(Params(), "DscGuid");
    // A single class may come bare ("Contacts"): the table takes array text.
    if (!guid.empty() && guid.front() != '{') guid = "{" + guid + "}";
    // Compared after the braces are added, so the bare and the braced form of one class count as
    // equal and the columns are not built again for nothing.
    if (guid != Table.DscGuid()) Table.SetDscGuid(guid);
    // The table's columns are made anew for the classes: it reads as the form does.
    Table.SetBiDiMode(BiDiMode());
}

// ---------------------------------------------------------------- TvqeDscFromToForm

TvqeDscFromToForm::TvqeDscFromToForm() {
    SetName("vqeDscFromToForm");
    SetCaption("اختيار");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientSize(420, 96);
    PlaceEdit(FromEdit, this, "FromEdit", "من الواصفه", 16, 280);
    PlaceEdit(ToEdit, this, "ToEdit", "الى الواصفه", 16 + RowStep, 280);
    // Comes after both edits are placed, since it mirrors the controls that the form holds by
    // then.
    vqeScreensLayout::MirrorForReading(*this, Application()->BiDiMode());
}

TvqeDscFromToForm::~TvqeDscFromToForm() {
    BeforeDestruction();
    Unparent({&FromEdit, &ToEdit});
}

// ---------------------------------------------------------------- entry points

void EditDscLists(TSeedItem* vSeed, Integer vDescriptor) {
    auto* form = TprmForm::CreateModal<TDscListsCardForm>();
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    // "Descriptor" is the name that TDscListsCardForm::DoParamsChanged reads; under any other name
    // the card would work on descriptor 0.
    params->GetParam("Descriptor")->SetAsInteger(vDescriptor);
    params->GetParam("SeedName")->SetAsString(vSeed != nullptr ? vSeed->Name() : std::string());
    // Done before the card is shown, so that its queries, parent edit and tree already have the
    // descriptor when it opens.
    form->UpdateParams(params);
    (void)form->ShowModal();
}

bool DoGetDscFromTo(Integer& vFrom, Integer& vTo) {
    auto* form = TprmForm::CreateModal<TvqeDscFromToForm>();
    form->UpdateParams(prmClasses::MakeParams());
    // Returns before either output is written, so a cancelled dialog leaves the caller's values
    // alone.
    if (form->ShowModal() != mrOk) return false;
    vFrom = static_cast<Integer>(form->FromEdit.Data());
    vTo = static_cast<Integer>(form->ToEdit.Data());
    // After OK both outputs have been written even when the answer is false: with only the source
    // 7 picked the caller gets 7 and 0, so the result has to be checked before they are used.
    return vFrom != 0 && vTo != 0;
}
