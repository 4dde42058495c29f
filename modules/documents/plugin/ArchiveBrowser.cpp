/*
 * Shows one archive kind's documents as a tree beside the fields, descriptor values and
 * attachments of the current record, and creates documents singly, from templates or through
 * import wizards. A selection in the tree calls SetID; loading the record then runs DoLoadID and
 * FollowRecord, which bring the tree back in line with the record. FSyncingTree breaks that
 * circle: while it is set, both selection handlers return at once, so code that changes the tree
 * itself has to raise it first. The parameters set the scope (Muniment and Element), which the
 * tree, the look-ups, the record filter and the inserts share. Template creation writes rows and
 * tree nodes together inside one outer TRExecute and takes the nodes back when it throws.
 */
#include "modules/documents/plugin/ArchiveBrowser.h"

#include "modules/documents/plugin/vqrSeeds.h"
#include "modules/documents/plugin/vqrTypesScreens.h"
#include "modules/documents/plugin/vqrWorkflowScreens.h"

#include "modules/documents/EditAttachments.h"
#include "modules/documents/ViewAttText.h"
#include "modules/documents/vqrClasses.h"
#include "modules/documents/vqrUtils.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrls.h"
#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesDefaults.h"
#include "framework/engines/prmEnginesMenus.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkFrames.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <map>

namespace {

constexpr Integer cBrowserWidth = 1000;
constexpr Integer cBrowserHeight = 560;
// Also the fallback width in DoReadCustomDefaults when no stored width is above 0.
constexpr Integer cBrowserTreeWidth = 300;
constexpr Integer cBrowserStatusHeight = 19;
constexpr Word cBrowserTreeKey = 0x75; // F6
constexpr int cBrowserCtrlKey = 0x11;

// Record ids are Int64 but tree nodes carry Integer ids. This is tested before each narrowing cast
// to a node id, so that an id above Integer's maximum is left out of the tree instead of wrapping
// onto another document's node. 0 fails too, which lets callers pass the id of a row that was not
// inserted.
bool BrowserFitsTree(Int64 vID) {
    return vID > 0 && vID <= std::numeric_limits<Integer>::max();
}

// The logged-in user's own department (the Users row's ElmDepartment); 0 when none.
Integer BrowserUserDepartment(TvqeSession& vSession) {
    // Without a transaction or a logged-in user there is nothing to look up. A missing row leaves
    // the initial 0 and a null department is read as 0 through coalesce, so the caller has a
    // single "none" value to test.
    if (vSession.Transaction() == nullptr || vSession.UserID() == 0) return 0;
    Integer department = 0;
    prmDB::TRExecute(*vSession.Transaction(), [&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select coalesce(\"ElmDepartment\", 0) from \"Users\" where \"ElmID\" = ?ID");
        kvFields::WriteAsInteger(Command.Param("ID"), vSession.UserID());
        if (Command.Execute(true) && !Command.Done()) department = kvFields::ReadAsInteger(Command.Fields()->Items(0));
    }, false);
    return department;
}

// Stores 0 as null, the form in which these optional references are kept; DoGatherIDSQL relies on
// it by reading a null element as 0. A statement without the parameter is accepted and left alone.
void BrowserWriteOptional(TkvcParam* vParam, Int64 vValue) {
    if (vParam == nullptr) return;
    if (vValue == 0)
        vParam->Clear();
    else
        kvFields::WriteAsInt64(vParam, vValue);
}

} // namespace

// The public references are bound to the objects the F members hold. The attachments grid is
// created as TWkfDblClick, and the static_casts here and in the destructor are valid just because
// of that, so the created type and the casts must change together.
TArchiveBrowserForm::TArchiveBrowserForm()
    : FDocTree(rtl::New<TvqrDocumentsTree>()), FDescriptorsGrid(rtl::New<TvqrDocDescriptorsGrid>()),
      FAttachmentsGrid(rtl::New<TWkfDblClick<TvqrDocAttachmentsGrid>>()), DocTree(*FDocTree),
      DescriptorsGrid(*FDescriptorsGrid), AttachmentsGrid(*FAttachmentsGrid) {
    FMunimentField = "DocMuniment";
    FSessionField = "DocSession";
    SetName("ArchiveBrowserForm");
    SetCaption("مستعرض الارشيف");
    SetBiDiMode(bdRightToLeft);
    SetClientSize(cBrowserWidth, cBrowserHeight);

    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, cBrowserHeight - cBrowserStatusHeight, cBrowserWidth, cBrowserStatusHeight);
    StatusBar.SetAlign(alBottom);
    // Panel order matters, since the texts are set by index: 0 the user (DoStartUp), 2 the
    // document's path, 3 and 4 the stage and its sign (DoLoadID). A panel inserted in between
    // shifts those numbers.
    TpmrStatusBar::TPanel& user = StatusBar.AddPanel();
    user.Width = 120;
    user.Alignment = taCenter;
    StatusBar.AddPanel().Width = 180;
    TpmrStatusBar::TPanel& path = StatusBar.AddPanel();
    path.Width = 600;
    path.Bold = true;
    path.Elide = true;
    for (int i = 0; i < 2; ++i) {
        TpmrStatusBar::TPanel& stage = StatusBar.AddPanel();
        stage.Width = 150;
        stage.Bold = true;
        stage.Alignment = taCenter;
    }

    // The vertical room above the status bar: 560 - 19 = 541.
    const Integer bottom = cBrowserHeight - cBrowserStatusHeight;
    DocTree.SetName("DocTree");
    DocTree.SetParent(this);
    DocTree.SetBounds(cBrowserWidth - cBrowserTreeWidth, 0, cBrowserTreeWidth, bottom);
    DocTree.SetAlign(alRight);
    DocTree.SetCaption("الوثائق");
    DocTree.SetImageList(&vqrUtils::CacheSysImages());
    // A call without a node gets index 0, the same as a plain leaf.
    DocTree.OnGetImageIndex = [this](TprmCustomTree*, TprmTreeNode* vNode) {
        return vNode != nullptr ? DocTreeGetImageIndex(*vNode) : 0;
    };
    DocTree.OnSelectChanged = [this](TprmCustomTree*, TprmTreeNode*, TprmTreeNode*) { DocTreeSelectChanged(); };
    // Runs before the selection moves and can refuse it; OnSelectChanged above runs once it has
    // moved and opens the record.
    DocTree.OnCanSelectChange = [this](TprmCustomTree*, TprmTreeNode*, TprmTreeNode* vNewNode, bool& vAccept) {
        DocTreeCanSelectChange(vNewNode, vAccept);
    };
    DocTree.OnNodeDblClick = [this](TprmCustomTree*, TprmTreeNode*) { DocTreeDblClick(); };
    // Marks the menu as handled, which the attachments grid's handler further down does not do.
    DocTree.OnBuildMenu = [this](TPoint&, bool& vHandled) {
        DocTreeBuildMenu();
        vHandled = true;
    };

    // Right edge of the field column, 8 pixels off the tree: 1000 - 300 - 8 = 692. Each edit is
    // 420 wide and so starts at 272.
    const Integer right = cBrowserWidth - cBrowserTreeWidth - 8;
    Integer top = 8;
    // Places one labelled edit and moves top down by 28 for the next, so the order of the calls
    // below is the order on screen. It takes any edit type, and the compile-time test inside picks
    // how the field is bound.
    const auto field = [&](auto& vEdit, const char* vName, const char* vField, const char* vLabel) {
        vEdit.SetName(vName);
        vEdit.SetParent(this);
        vEdit.SetLabelStyle(elsLabel);
        vEdit.SetLabelWidth(100);
        vEdit.SetLabelText(vLabel);
        vEdit.SetBounds(right - 420, top, 420, 24);
        // A look-up edit reads and writes the key, and shows its row's name.
        if constexpr (requires { vEdit.SetFieldData(std::string()); })
            vEdit.SetFieldData(vField);
        else
            vEdit.SetFieldText(vField);
        top += 28;
    };
    field(NameEdit, "NameEdit", "DocName", "الاسم");
    field(DocCodeEdit, "DocCodeEdit", "DocCode", "الرمز");
    field(DocParentEdit, "DocParentEdit", "DocParent", "الوثيقة الاب");
    field(DocTypeEdit, "DocTypeEdit", "DocType", "النوع");
    DocTypeEdit.FilterGuid = "Documents";
    field(LevelsBox, "LevelsBox", "DocLevel", "المستوى");
    field(DepartmentsEdit, "DepartmentsEdit", "DocDepartment", "القسم");
    field(TemplateEdit, "TemplateEdit", "DocTemplateName", "اسم النموذج");
    top += 4;

    // With seven fields top is 8 + 7 * 28 + 4 = 208. Each grid is then 692 - 8 = 684 wide and (541
    // - 208 - 8) / 2 = 162 high; the second starts at 208 + 162 + 8 = 378 and ends at 540, just
    // above the status bar. Another field shrinks both grids.
    const Integer gridWidth = right - 8;
    const Integer gridHeight = (bottom - top - 8) / 2;
    DescriptorsGrid.SetName("DscGrid");
    DescriptorsGrid.SetParent(this);
    DescriptorsGrid.SetBounds(8, top, gridWidth, gridHeight);
    DescriptorsGrid.SetCaption("الواصفات");
    AttachmentsGrid.SetName("AttachmentsGrid");
    AttachmentsGrid.SetParent(this);
    AttachmentsGrid.SetBounds(8, top + gridHeight + 8, gridWidth, gridHeight);
    AttachmentsGrid.SetCaption("المرفقات");
    AttachmentsGrid.SetReadOnly(true);
    AttachmentsGrid.SetRowSelect(true);
    AttachmentsGrid.OnBuildMenu = [this](TPoint&, bool&) { AttachmentsGridBuildMenu(); };
    // The cast reaches OnDblClickProc, which the AttachmentsGrid reference's own type does not
    // offer.
    static_cast<TWkfDblClick<TvqrDocAttachmentsGrid>&>(AttachmentsGrid).OnDblClickProc = [this] {
        AttachmentsGridDblClick();
    };

    // The options: descriptors only as the groups give them, and the tree.
    TprmOptionManager* options = prmEngines::OptionManager();
    // The two options default in opposite ways: the grid is locked just for "True", the tree
    // hidden just for "False", in any letter case. An empty or unknown value leaves the grid
    // unlocked and the tree visible.
    if (rtl::SameText(options->GetOption(vqrSeeds::NoAddDescriptorsOption)->Value(), "True"))
        DescriptorsGrid.SetSolid(true);
    DocTree.SetVisible(!rtl::SameText(options->GetOption(vqrSeeds::DocTreeOption)->Value(), "False"));
    // Both lists are read once, here, and serve the tree menu for the life of the form; a type or
    // template added later shows up in a newly opened form. The last two columns, type and
    // descriptor group, come back as an entry's Tag and Data, which is how NewDocTemplateClick
    // reads them.
    if (TvqeSession* session = vqeSession(); session != nullptr && session->Transaction() != nullptr) {
        vqClasses::FillKeyArray(session->Transaction(), "DocTemplates", "DcpID", "DcpName", FDocTemplates, "",
                                "DcpDocType", "DcpDscGroup");
        if (TvqrAgent* agent = vqrAgent()) FDocTypes = agent->BuildDocTypesArr();
    }
    // The order counts: the form takes the application's direction, hands it to its controls, and
    // the positions are mirrored last, once all bounds are set. The coordinates above are written
    // for right to left, so that direction needs no flip.
    if (Application() != nullptr && Application()->BiDiMode() != BiDiMode()) SetBiDiMode(Application()->BiDiMode());
    // Laid out right to left above: read left to right, the tree goes to the left.
    prmCtrls::WalkControlsPostOrder(this, [this](TControl* Control) {
        if (Control != this) Control->SetBiDiMode(BiDiMode());
    });
    if (BiDiMode() != bdRightToLeft) tkFrames::FlipChildControls(*this, false);
}

// The handlers capture this, so they are dropped before teardown can fire them. The controls are
// then detached because members are destroyed before the base class destructor runs, and the base
// must not find dead controls among its children. A new control member or handler needs its line
// here too.
TArchiveBrowserForm::~TArchiveBrowserForm() {
    BeforeDestruction();
    DocTree.OnGetImageIndex = nullptr;
    DocTree.OnSelectChanged = nullptr;
    DocTree.OnCanSelectChange = nullptr;
    DocTree.OnBuildMenu = nullptr;
    DocTree.OnNodeDblClick = nullptr;
    AttachmentsGrid.OnBuildMenu = nullptr;
    static_cast<TWkfDblClick<TvqrDocAttachmentsGrid>&>(AttachmentsGrid).OnDblClickProc = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{
             &StatusBar, &DocTree, &NameEdit, &DocCodeEdit, &DocParentEdit, &DocTypeEdit, &LevelsBox,
             &DepartmentsEdit, &TemplateEdit, &DescriptorsGrid, &AttachmentsGrid})
        control->SetParent(nullptr);
}

// Looked up anew on each call, so it follows a change of the Muniment parameter. Null is possible,
// without an agent for one, and callers test for it.
TArchivesMuniment* TArchiveBrowserForm::MunItem() {
    TvqrAgent* agent = vqrAgent();
    return agent != nullptr ? agent->Muniments(Muniment()) : nullptr;
}

// Works one way on visibility: false hides the tree, true leaves it as it is. A tree hidden by the
// option thus stays hidden until F6 shows it.
void TArchiveBrowserForm::SetUseTree(bool Value) {
    FUseTree = Value;
    if (!Value) DocTree.SetVisible(false);
}

// The base fills Info first and the entries below replace its values.
void TArchiveBrowserForm::InitDBInfo(TprmDBInfo& Info) {
    TvqrMunimentForm::InitDBInfo(Info);
    Info.TableName = "Documents";
    Info.IDField = "DocID";
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
    Info.ParentEdit = &DocParentEdit;
    // A factory that runs when a find edit is wanted, not now. It reads the muniment and element
    // at that moment, so the search covers the same scope as the browser even after the parameters
    // change.
    Info.FindEditClass = [this]() -> std::unique_ptr<TprmLookupEdit> {
        auto edit = std::make_unique<TvqrDocumentsEdit>();
        edit->Muniment = Muniment();
        edit->Element = FElement;
        return edit;
    };
}

// Spreads the scope to everything that lists documents. It has to run before ReloadTree, which
// reads both the tree's scope and FUseTree.
void TArchiveBrowserForm::DoParamsChanged() {
    TvqrMunimentForm::DoParamsChanged();
    const TArchivesMuniment* kind = MunItem();
    FDefType = kind != nullptr ? kind->DefType() : 0;
    FElement = static_cast<Integer>(prmClasses::ParamAsInt64(Params()->ItemOfName("Element")));
    DocTree.SetMuniment(Muniment());
    DocTree.SetElement(FElement);
    DocParentEdit.Muniment = Muniment();
    DocParentEdit.Element = FElement;
    // A form opened on a given document works without the tree: ReloadTree, FollowRecord and F6
    // then do nothing to it.
    SetUseTree(ID() == 0);
}

// The base comes last here, unlike in the other overrides, so it runs with the tree already
// loaded.
void TArchiveBrowserForm::DoParamsUpdated() {
    ReloadTree();
    if (ID() != 0 && BrowserFitsTree(ID())) {
        // Selecting the node of the record already open must not pass through the handlers that
        // ask to cancel an edit or open a record.
        FSyncingTree = true;
        (void)DocTree.SelectByID(static_cast<Integer>(ID()));
        FSyncingTree = false;
    }
    TvqrMunimentForm::DoParamsUpdated();
}

// The title is the bare word without a Caption parameter, else the word followed by that caption.
void TArchiveBrowserForm::DoStartUp() {
    TvqrMunimentForm::DoStartUp();
    const std::string caption = prmClasses::ParamAsString(Params()->ItemOfName("Caption"));
    SetCaption(prmLangs::_("الارشيف") + (caption.empty() ? std::string() : rtl::Format(" %s ", {caption + "{$t-}"})));
    if (TvqeSession* session = vqeSession())
        if (const TUserItem* user = session->GetLoginUser()) StatusBar.SetText(0, user->ViewName);
    // Laid out now, side column included: when the window is resized the
    // fields keep beside the side column (at the right when read right to
    // left) and the two grids take the width and the height left.
    const TAnchors fields = BiDiMode() == bdRightToLeft ? TAnchors{akTop, akRight} : TAnchors{akLeft, akTop};
    for (TControl* control : std::initializer_list<TControl*>{&NameEdit, &DocCodeEdit, &DocParentEdit, &DocTypeEdit,
                                                              &LevelsBox, &DepartmentsEdit, &TemplateEdit})
        control->SetAnchors(fields);
    // Without akBottom this grid keeps its height and the attachments grid takes all of the gain.
    // If the window grows by 100, they go from 162 and 162 to 162 and 262; anchoring both to the
    // bottom would make them overlap.
    DescriptorsGrid.SetAnchors({akLeft, akTop, akRight});
    AttachmentsGrid.SetAnchors({akLeft, akTop, akRight, akBottom});
}

// Fills the tree again from the database. A failure is logged and leaves an empty tree instead of
// reaching the caller, so the record itself can still be worked on. The flag is down on return
// even if the caller had raised it, which FollowRecord has to make up for.
void TArchiveBrowserForm::ReloadTree() {
    if (!FUseTree) return;
    // The mode is set before Reload so that the load already uses it.
    if (const TArchivesMuniment* kind = MunItem()) DocTree.SetSingleMode(kind->TreeSingleMode());
    FSyncingTree = true;
    try {
        DocTree.Reload();
    } catch (const std::exception& error) {
        DocTree.Clear();
        prmClasses::LogErr(std::string("Cannot show the documents tree: ") + error.what());
    }
    FSyncingTree = false;
}

// Narrows which records the form can step through to the scope of the tree. Without an element,
// documents with null or 0 there are meant; a plain comparison with 0 would miss the nulls that
// BrowserWriteOptional stores. The agent then adds its level and department conditions.
void TArchiveBrowserForm::DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) {
    TvqrMunimentForm::DoGatherIDSQL(Gather, Way);
    if (FElement != 0)
        Gather.FilterNumber(TSQLName("DocElement"), Int64(FElement), "=");
    else
        Gather.AddWhere(TSQLText::Trusted("coalesce(\"DocElement\", 0) = 0"));
    if (TvqrAgent* agent = vqrAgent()) {
        agent->AppendDocLevels(Gather);
        agent->FilterDepartments(Gather, TSQLName("DocDepartment"));
    }
}

// The two vectors run in parallel, so a field and its value are pushed together. The ?DocElement
// placeholder gets its value in DoBeforePost, under the same name.
void TArchiveBrowserForm::DoGatherInsertValues(std::vector<TSQLName>& vFields, std::vector<TSQLText>& vValues) {
    TvqrMunimentForm::DoGatherInsertValues(vFields, vValues);
    vFields.push_back(TSQLName("DocElement"));
    vValues.push_back(TSQLText::Trusted("?DocElement"));
}

// Completes a new record just before it is written; an existing one keeps its element and
// department.
void TArchiveBrowserForm::DoBeforePost(Int64 vID, TkvcSQLCommand& Command) {
    TvqrMunimentForm::DoBeforePost(vID, Command);
    if (DBState() != dbsNew) return;
    BrowserWriteOptional(Command.Param("DocElement"), FElement);
    TkvcParam* department = Command.Param("DocDepartment");
    // A department the user has chosen stands. Otherwise the parent document's is tried, then the
    // user's own. If the parent gives 0 and the user belongs to department 7, 7 is written; if
    // both give 0, the field becomes null.
    if (department == nullptr || kvFields::ReadAsInteger(department) != 0) return;
    Integer value = 0;
    if (TvqrAgent* agent = vqrAgent()) value = agent->LookupDocDepartment(DocParentEdit.Data());
    if (value == 0)
        if (TvqeSession* session = vqeSession()) value = BrowserUserDepartment(*session);
    BrowserWriteOptional(department, value);
}

// The base loads first, because FollowRecord works from the current id and from the name, code and
// parent in the edits.
void TArchiveBrowserForm::DoLoadID(Int64 vID) {
    TvqrMunimentForm::DoLoadID(vID);
    DocParentEdit.Document = vID;
    FollowRecord();
    if (TvqrAgent* agent = vqrAgent()) {
        StatusBar.SetText(2, agent->DocPath(vID));
        agent->ShowInfo(vID);
    }
    StatusBar.SetText(3, Stage());
    StatusBar.SetText(4, StageSign());
}

// Brings the tree in line with the loaded record without a full reload where it can. A known node
// is updated and moved, an unknown one is added, and the tree is reloaded just when the record's
// node and its non-zero parent are both absent. An unsaved new record has no node to follow.
void TArchiveBrowserForm::FollowRecord() {
    if (!FUseTree || DBState() == dbsNew || ID() == 0 || !BrowserFitsTree(ID())) return;
    const auto id = static_cast<Integer>(ID());
    const Int64 parentID = DocParentEdit.Data();
    TprmIDNode* parent =
        parentID != 0 && BrowserFitsTree(parentID) ? DocTree.FindID(static_cast<Integer>(parentID)) : nullptr;
    // Lowers the flag on every way out, exceptions included. It sets false and does not restore an
    // earlier value, so it is not made for nesting.
    const struct TSyncing {
        bool& Flag;
        explicit TSyncing(bool& vFlag) : Flag(vFlag) { Flag = true; }
        ~TSyncing() { Flag = false; }
    } syncing(FSyncingTree);
    if (TprmIDNode* node = DocTree.FindID(id)) {
        // Renamed, re-coded and under its parent's node (the root without one).
        node->SetText(NameEdit.Text());
        node->SetCode(DocCodeEdit.Text());
        // A parent that has no node in the tree counts as none here, and the document goes to the
        // root.
        TprmTreeNode* under = parent != nullptr ? static_cast<TprmTreeNode*>(parent) : DocTree.Root();
        bool inside = false; // a node never goes under its own subtree
        // Climbs from the target to the root looking for the node itself. With document 2 under
        // document 1, a record 1 whose parent is now 2 gives the climb 2, 1: the node is met and
        // stays where it is. Moving it would cut the pair off from the root as a loop.
        for (const TprmTreeNode* at = under; at != nullptr && !inside; at = at->Parent())
            inside = at == node;
        if (under != nullptr && !inside && node->Parent() != under) {
            // Position and stored parent id are changed together; at the root the id is 0.
            node->SetParent(under);
            node->SetParentID(parent != nullptr ? parent->ID() : 0);
        }
    } else if (parentID != 0 && parent == nullptr) {
        ReloadTree();
        // ReloadTree has lowered the flag, so it is raised again for the SelectByID at the end.
        // The branch below does the same after AddDocNode.
        FSyncingTree = true;
    } else {
        // A document new to the tree: under its parent's node, else at the root.
        (void)AddDocNode(NameEdit.Text(), DocCodeEdit.Text(), id, parent);
        FSyncingTree = true;
    }
    (void)DocTree.SelectByID(id);
}

// The code is emptied whatever DoAcceptClearData decides, so a copy made with Ctrl held does not
// inherit its source's code.
void TArchiveBrowserForm::DoClearData(TprmDBAction Action, bool KeepControls) {
    TvqrMunimentForm::DoClearData(Action, KeepControls);
    DocCodeEdit.SetText("");
}

// For a new document the base's answer is replaced; for other actions it stands.
void TArchiveBrowserForm::DoAcceptClearData(TControl* Control, ISQLCommand* Intf, TprmDBAction Action,
                                            bool& Accept) {
    TvqrMunimentForm::DoAcceptClearData(Control, Intf, Action, Accept);
    if (Action != pdaNew) return;
    // A new document keeps its parent; with Ctrl held every field but the attachments.
    const bool ctrl = osDesktop::Desktop().IsKeyDown(cBrowserCtrlKey);
    // True means the control is cleared. The attachments grid gives true with or without Ctrl, the
    // parent edit false in both cases, and the name edit true without Ctrl and false with it.
    Accept = Control == &AttachmentsGrid || (!ctrl && Control != &DocParentEdit);
}

// Entering the new state fills in what the archive kind prescribes: type, the user's level and a
// group of descriptors. Values of 0 are skipped and leave the control as it is.
void TArchiveBrowserForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TvqrMunimentForm::DoDBStateChanged(OldState, NewState);
    if (NewState != dbsNew) return;
    const TArchivesMuniment* kind = MunItem();
    if (kind == nullptr) return;
    if (kind->DefType() != 0) DocTypeEdit.SetData(kind->DefType());
    if (kind->UserLevel())
        if (TvqeSession* session = vqeSession())
            if (const TUserItem* user = session->GetLoginUser(); user != nullptr && user->Level != 0)
                LevelsBox.SetSelectedTag(user->Level);
    if (kind->DscGroup() != 0) DescriptorsGrid.InsertDescriptors(kind->DscGroup());
}

// Validation items are made afresh on each pass; the first argument is the condition that fails,
// here an empty type. The type is demanded just for kinds that use one, and the descriptors add
// their own checks.
void TArchiveBrowserForm::InitPostValidators() {
    TvqrMunimentForm::InitPostValidators();
    if (const TArchivesMuniment* kind = MunItem(); kind != nullptr && kind->UseDocType())
        (void)TprmValidateItem::Create(DocTypeEdit.Data() == 0, prmLangs::_(std::string(MsgDocTypeEmpty)), vkError,
                                       &DocTypeEdit);
    DescriptorsGrid.InitPostValidators();
}

// The node is removed with the handlers silenced, since the selection the tree falls back to would
// otherwise open a record in the middle of the deletion. That selection is then followed by hand,
// and with none left the form is cleared.
void TArchiveBrowserForm::DoAfterDelete(Int64 vID) {
    TvqrMunimentForm::DoAfterDelete(vID);
    if (!BrowserFitsTree(vID)) return;
    FSyncingTree = true;
    DocTree.Delete(static_cast<Integer>(vID));
    FSyncingTree = false;
    const Integer next = DocTree.ID();
    if (next != 0)
        SetID(next);
    else
        ClearData(pdaNone);
}

// F6 toggles the tree. The key is swallowed even when the form works without one, so the base does
// not see it.
void TArchiveBrowserForm::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == cBrowserTreeKey) {
        Key = 0;
        if (FUseTree) DocTree.SetVisible(!DocTree.Visible());
        return;
    }
    TvqrMunimentForm::KeyDown(Key, Shift);
}

// Opens the selected document. The comparison with ID() spares a second load of the record that is
// already open.
void TArchiveBrowserForm::DocTreeSelectChanged() {
    if (FSyncingTree) return;
    const Integer id = DocTree.ID();
    if (id != 0 && id != ID()) SetID(id);
}

// Leaving the record first has to get through Cancel, whose result decides whether the selection
// may move. The node of the open record passes without asking, and a refusal made earlier is kept.
// The flag is up during Cancel so that any reselection it causes does not come back here.
void TArchiveBrowserForm::DocTreeCanSelectChange(TprmTreeNode* vNewNode, bool& vAccept) {
    if (FSyncingTree || !vAccept) return;
    const auto* node = dynamic_cast<TprmIDNode*>(vNewNode);
    if (node != nullptr && node->ID() == ID()) return;
    FSyncingTree = true;
    vAccept = Cancel();
    FSyncingTree = false;
}

// Opens the attachment the agent names for the document; with 0 nothing happens.
void TArchiveBrowserForm::DocTreeDblClick() {
    const Int64 id = SelectedDocID();
    TvqrAgent* agent = vqrAgent();
    if (id == 0 || agent == nullptr) return;
    if (const Int64 attachment = agent->LookupDocAttachment(id); attachment != 0)
        (void)vqrUtils::EditAttachment(attachment);
}

Integer TArchiveBrowserForm::DocTreeGetImageIndex(const TprmTreeNode& vNode) const {
    const std::string extension = vqrUtils::FileExt(vNode.Name());
    // A negative index, meaning no icon for the extension, becomes 0, the plain leaf icon.
    if (!extension.empty()) return std::max(vqrUtils::ExtHashItems().GetExtIconIndex(extension), 0);
    return vNode.ChildCount() > 0 ? 1 : 0;
}

// Writes one document and, with a group, its empty descriptor rows. On false vID and vCode are
// untouched, so callers start them at 0 and empty. The code and version are not supplied but
// returned by the database. It is called inside a caller's TRExecute, which ties several documents
// together.
bool TArchiveBrowserForm::InsertDocument(const std::string& vName, Int64 vParent, Integer vType, Integer vDscGroup,
                                         Int64& vID, std::string& vCode) {
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Transaction() == nullptr) return false;
    bool inserted = false;
    Int64 version = 0;
    prmDB::TRExecute(*session->Transaction(), [&](TkvcSQLCommand& Command) {
        Command.SetSQLText("insert into \"Documents\" (\"DocName\", \"DocMuniment\", \"DocType\", \"DocParent\", "
                           "\"DocElement\") values (?Name, ?Muniment, ?Type, ?Parent, ?Element) "
                           "returning \"DocID\", \"DocCode\", \"DocVersion\"");
        kvFields::WriteAsString(Command.Param("Name"), vName);
        kvFields::WriteAsInteger(Command.Param("Muniment"), Muniment());
        BrowserWriteOptional(Command.Param("Type"), vType);
        BrowserWriteOptional(Command.Param("Parent"), vParent);
        BrowserWriteOptional(Command.Param("Element"), FElement);
        if (!Command.Execute(true) || Command.Done()) return;
        inserted = true;
        vID = kvFields::ReadAsInt64(Command.Fields()->Items(0));
        vCode = kvFields::ReadAsString(Command.Fields()->Items(1));
        version = kvFields::ReadAsInt64(Command.Fields()->Items(2));
    }, false);
    if (!inserted || vDscGroup == 0) return inserted;
    // Copies the group's descriptor list in its order: the ordinality counts from 1, so items {12,
    // 7} give number 1 with descriptor 12 and number 2 with descriptor 7. An unknown group inserts
    // no rows, and the document still counts as inserted.
    prmDB::TRExecute(*session->Transaction(), [&](TkvcSQLCommand& Command) {
        Command.SetSQLText("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", "
                           "\"DscdDescriptor\") select 'Documents', ?Version, ?ID, i.n, i.d from \"DscGroups\" g, "
                           "unnest(g.\"DcgItems\") with ordinality as i(d, n) where g.\"DcgID\" = ?Group");
        kvFields::WriteAsInt64(Command.Param("Version"), version);
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        kvFields::WriteAsInteger(Command.Param("Group"), vDscGroup);
        (void)Command.Execute(false);
    }, false);
    return inserted;
}

// Creates a document for each item of template vID, all directly under vParentNode, or at the root
// without one. It does not guard the batch itself: callers wrap it in TRExecute and tidy the tree
// on failure.
void TArchiveBrowserForm::ApplayTemplate(Integer vID, TprmIDNode* vParentNode) {
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Transaction() == nullptr) return;
    struct TItem {
        std::string Name;
        Integer Type = 0;
        Integer DscGroup = 0;
    };
    // The items are read completely before the first insert. The query has no order of its own;
    // the map supplies it by sorting on the item number, and of two items with the same number the
    // one read last remains.
    std::map<Integer, TItem> items;
    prmDB::TRExecute(*session->Transaction(), [&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select \"DptmNumber\", \"DptmName\", coalesce(\"DptmDocType\", 0), "
                           "coalesce(\"DptmDscGroup\", 0) from \"DcpItems\" where \"DptmMaster\" = ?ID");
        kvFields::WriteAsInteger(Command.Param("ID"), vID);
        for (bool row = Command.Execute(true); row && !Command.Done(); row = Command.Next())
            items[kvFields::ReadAsInteger(Command.Fields()->Items(0))] = {
                kvFields::ReadAsString(Command.Fields()->Items(1)), kvFields::ReadAsInteger(Command.Fields()->Items(2)),
                kvFields::ReadAsInteger(Command.Fields()->Items(3))};
    }, false);
    // A document that was not inserted leaves id at 0, and AddDocNode then adds no node for it.
    const Int64 parent = vParentNode != nullptr ? vParentNode->ID() : 0;
    for (const auto& [number, item] : items) {
        Int64 id = 0;
        std::string code;
        (void)InsertDocument(item.Name, parent, item.Type, item.DscGroup, id, code);
        (void)AddDocNode(item.Name, code, id, vParentNode);
    }
}

void TArchiveBrowserForm::ExportAttachmentsClick(Int64 vTag) {
    vqrGrids::ExportAttachment(vTag);
}

void TArchiveBrowserForm::ExportTextClick(Int64 vTag) {
    if (vTag != 0) (void)ViewAttText::DoViewAttText(vTag);
}

// Adds the export and text entries for the current row. Both depend on the ExportAttachments
// privilege, and a row with tag 0 holds no attachment to offer. The id is captured by value, so an
// entry keeps to the row the menu was built for even if the current row changes.
void TArchiveBrowserForm::AttachmentsGridBuildMenu() {
    const Integer row = AttachmentsGrid.CurRow();
    if (row < 0 || row >= AttachmentsGrid.RowCount()) return;
    const Int64 id = AttachmentsGrid.Columns()->GetRowsTag(row);
    if (id == 0 || !Allows("ExportAttachments")) return;
    TMenuHolder* holder = prmEngines::MenuHolder();
    holder->AddMenuItem("-", "");
    holder->AddMenuItem("تصدير ...", [this, id](TObject*) { ExportAttachmentsClick(id); }, "", "", false, id, 0);
    holder->AddMenuItem("النص ...", [this, id](TObject*) { ExportTextClick(id); }, "", "", false, id, 0);
}

// The current row may lie outside the grid, as when it is empty, hence the range check before the
// tag is read.
void TArchiveBrowserForm::AttachmentsGridDblClick() {
    const Integer row = AttachmentsGrid.CurRow();
    if (row < 0 || row >= AttachmentsGrid.RowCount()) return;
    if (const Int64 id = AttachmentsGrid.Columns()->GetRowsTag(row); id != 0) (void)vqrUtils::EditAttachment(id);
}

// ---------------------------------------------------------------- tree menu and creation

Int64 TArchiveBrowserForm::SelectedDocID() const {
    const TprmIDNode* node = DocTree.SelectedIDNode();
    return node != nullptr ? node->ID() : 0;
}

// Adds a node without opening its record. It returns null when the id does not fit the tree, and
// it leaves the flag down, so a caller that still needs it must raise it again.
TprmIDNode* TArchiveBrowserForm::AddDocNode(const std::string& vName, const std::string& vCode, Int64 vID,
                                            TprmIDNode* vParentNode) {
    if (!BrowserFitsTree(vID)) return nullptr;
    const auto id = static_cast<Integer>(vID);
    const Integer parent = vParentNode != nullptr ? vParentNode->ID() : 0;
    FSyncingTree = true;
    TprmIDNode* node = vParentNode != nullptr
                           ? TprmIDNode::AutoCreate(vParentNode, vName, vCode, id, parent, false)
                           : TprmIDNode::AutoCreate(&DocTree, vName, vCode, id, parent, false);
    FSyncingTree = false;
    return node;
}

bool TArchiveBrowserForm::Allows(const std::string& vPrivilege) {
    // By the seed's name: the browser's seed is run by name and may be in no
    // menu of the user, whose grants still decide.
    TvqeSession* session = vqeSession();
    // A form run without a seed is judged by the browser's own seed name. Without a session
    // everything is refused.
    const std::string seed = SeedName().empty() ? std::string("ArchiveBrowser") : SeedName();
    return session != nullptr && session->IsAllow(seed, vPrivilege);
}

// Offers creation just while browsing, so that no edit in progress is dropped by a menu choice.
// The submenus are registered under names before the entries that refer to them as parents.
void TArchiveBrowserForm::DocTreeBuildMenu() {
    if (DBState() != dbsBrowse) return;
    TMenuHolder* holder = prmEngines::MenuHolder();
    holder->AddMenuItem("-", "");
    if (ReadOnly() || !Allows("Insert")) return;
    holder->AddSubMenuItem("جديد", "NewDocMnu", "");
    holder->AddSubMenuItem("نوع", "NewDocKindMnu", "NewDocMnu");
    holder->AddSubMenuItem("نموذج", "NewDocTemplateMnu", "NewDocMnu");
    holder->AddSubMenuItem("وثيقه", "NewArcTemplateMnu", "NewDocMnu");
    if (Allows("NewDocType"))
        for (Integer id = 0; id < TKeyArrayHelper::Length(FDocTypes); ++id)
            if (TKeyArrayHelper::IsExists(FDocTypes, id))
                holder->AddMenuItem(FDocTypes[static_cast<size_t>(id)].Name + "{$t-}",
                                    [this, id](TObject*) { NewDocTypeClick(id); }, "", "NewDocKindMnu", false, id, 0);
    if (Allows("NewDocTemplate")) {
        // With a document selected each template is listed twice, once to create a new document
        // and once to apply its items to the selected one. List positions are the template ids and
        // may have gaps, hence the IsExists test.
        const bool selected = DocTree.SelectedIDNode() != nullptr;
        if (selected) holder->AddSubMenuItem("تطبيق نموذج", "ApplayDocTemplateMnu", "");
        for (Integer id = 0; id < TKeyArrayHelper::Length(FDocTemplates); ++id) {
            if (!TKeyArrayHelper::IsExists(FDocTemplates, id)) continue;
            const std::string caption = FDocTemplates[static_cast<size_t>(id)].Name + "{$t-}";
            holder->AddMenuItem(caption, [this, id](TObject*) { NewDocTemplateClick(id); }, "", "NewDocTemplateMnu",
                                false, id, 0);
            if (selected)
                holder->AddMenuItem(caption, [this, id](TObject*) { ApplyDocTemplateClick(id); }, "",
                                    "ApplayDocTemplateMnu", false, id, 0);
        }
    }
    if (Allows("NewArcTemplate"))
        if (TvqrAgent* agent = vqrAgent()) {
            // Asked for on each menu build, unlike the two lists kept from the constructor. Data
            // holds the id of the template document, which is what the handler needs instead of
            // the position.
            const TKeyArray templates = agent->EnumArcTemplates();
            for (size_t i = 0; i < templates.size(); ++i) {
                if (!templates[i].HasHit()) continue;
                const Int64 doc = templates[i].Data;
                holder->AddMenuItem(templates[i].Name + "{$t-}", [this, doc](TObject*) { NewArcTemplateClick(doc); },
                                    "", "NewArcTemplateMnu", false, doc, 0);
            }
        }
}

// Starts a new record of the type and leaves the saving to the user. The selection is read before
// New, which can change it, and the values are set after New so that they win over the defaults
// DoDBStateChanged puts in. If New did not lead to the new state, the open record must not be
// touched.
void TArchiveBrowserForm::NewDocTypeClick(Integer vType) {
    const Int64 parent = SelectedDocID();
    New();
    if (DBState() != dbsNew) return;
    if (TKeyArrayHelper::IsExists(FDocTypes, vType)) NameEdit.SetText(FDocTypes[static_cast<size_t>(vType)].Name);
    if (parent != 0) DocParentEdit.SetData(parent);
    DocTypeEdit.SetData(vType);
}

// Creates a document named by the user and the template's items under it, written at once rather
// than left for the user to save.
void TArchiveBrowserForm::NewDocTemplateClick(Integer vTemplate) {
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Transaction() == nullptr) return;
    Int64 parent = SelectedDocID();
    std::string name;
    if (!vqrTypesScreens::SelectDocTemplateName(Muniment(), parent, name)) return;
    TprmIDNode* parentNode = BrowserFitsTree(parent) ? DocTree.FindID(static_cast<Integer>(parent)) : nullptr;
    // A parent without a node is dropped, so that the row and its node agree: both at the root.
    if (parentNode == nullptr) parent = 0;
    const bool known = TKeyArrayHelper::IsExists(FDocTemplates, vTemplate);
    const Integer type = known ? FDocTemplates[static_cast<size_t>(vTemplate)].Tag : 0;
    const Integer group = known ? FDocTemplates[static_cast<size_t>(vTemplate)].Data : 0;
    Int64 id = 0;
    try {
        // The outer call makes the document and its items one unit. Selecting the new node last,
        // with the flag down again, runs the selection handlers and so opens the document.
        prmDB::TRExecute(*session->Transaction(), [&] {
            std::string code;
            (void)InsertDocument(name, parent, type, group, id, code);
            TprmIDNode* node = AddDocNode(name, code, id, parentNode);
            ApplayTemplate(vTemplate, node);
            if (BrowserFitsTree(id)) (void)DocTree.SelectByID(static_cast<Integer>(id));
        });
    } catch (...) {
        // The rows are gone with the failed transaction, so the node that stood for them goes as
        // well; the item nodes were hung below it. The flag keeps its removal from opening another
        // record, and the error still reaches the caller.
        if (BrowserFitsTree(id) && DocTree.FindID(static_cast<Integer>(id)) != nullptr) {
            FSyncingTree = true;
            DocTree.Delete(static_cast<Integer>(id));
            FSyncingTree = false;
        }
        throw;
    }
}

// Adds the template's items under the selected document. Their ids are not kept here, so after a
// failure the tree is reloaded instead of removing single nodes.
void TArchiveBrowserForm::ApplyDocTemplateClick(Integer vTemplate) {
    TvqeSession* session = vqeSession();
    TprmIDNode* node = DocTree.SelectedIDNode();
    if (node == nullptr || session == nullptr || session->Transaction() == nullptr) return;
    try {
        prmDB::TRExecute(*session->Transaction(), [&] { ApplayTemplate(vTemplate, node); });
    } catch (...) {
        // The nodes of the items written before the failure go with their rows.
        ReloadTree();
        throw;
    }
}

void TArchiveBrowserForm::NewArcTemplateClick(Int64 vTemplate) {
    TvqeSession* session = vqeSession();
    TvqrAgent* agent = vqrAgent();
    if (session == nullptr || session->Transaction() == nullptr || agent == nullptr) return;
    Int64 parent = SelectedDocID();
    std::string name;
    if (!vqrTypesScreens::SelectDocTemplateName(Muniment(), parent, name)) return;
    Int64 id = 0;
    prmDB::TRExecute(*session->Transaction(),
                     [&] { id = agent->InsertArcTemplate(vTemplate, parent, Muniment(), FElement, name); });
    // The agent gives back one id, not the nodes to add, so the tree is reloaded. This comes
    // before SetID, letting FollowRecord find the document already in place.
    ReloadTree();
    if (id != 0) SetID(id);
}

// A wizard that reports nothing done leaves the tree and the record alone. Otherwise both are read
// again, since the import may have added documents as well as attachments.
void TArchiveBrowserForm::ImportWizardsClick(TvqrImportWizard* vWizard) {
    if (vWizard == nullptr || !vWizard->Execute(iwmDocuments, AttachmentsInfo())) return;
    ReloadTree();
    GoToID(iwCurrent);
}

// Describes the open record as the owner of attachments, for the import wizards and the
// attachments editor alike. Without a record RefID is 0; RefData carries the element.
TAttachmentsInfo TArchiveBrowserForm::AttachmentsInfo() {
    TAttachmentsInfo info;
    info.Guid = "Documents";
    info.RefMuniment = Muniment();
    info.RefID = static_cast<Integer>(ID());
    info.RefNumber = 0;
    info.RefData = FElement;
    info.RefName = NameEdit.Text();
    return info;
}

// Needs a saved record to attach to. The grid is read again just when the editor returns true.
void TArchiveBrowserForm::AttachmentsClick() {
    if (ID() == 0) return;
    if (EditAttachments::DoEditAttachments(AttachmentsInfo(), Params())) AttachmentsGrid.ReadGrid(ID(), nullptr);
}

// Registers the side links for the given state. Outside browsing they stay visible but disabled.
void TArchiveBrowserForm::DoBuildLinks(TprmDBState State) {
    TvqrMunimentForm::DoBuildLinks(State);
    (void)RegisterToolLabel(prmLangs::_("أدوات"));
    const bool browsing = State == dbsBrowse;
    if (!ReadOnly()) {
        TvqeSession* session = vqeSession();
        TvqrImportWizards& wizards = vqrImportWizards();
        for (Int64 i = 0; i < wizards.Count(); ++i) {
            TvqrImportWizard* wizard = wizards.Items(i);
            // A wizard must support documents and be granted under its Guid. Its link captures the
            // pointer, so the wizard has to outlive the link.
            if (!wizard->SupportModes().Contains(iwmDocuments)) continue;
            if (session == nullptr || !session->IsAllow(GetSeedItem(), wizard->Guid())) continue;
            (void)RegisterToolLink(
                wizard->Caption(), [this, wizard](TToolLink*) { ImportWizardsClick(wizard); }, static_cast<Int64>(i),
                wizard->Enabled() && browsing);
        }
    }
    // The link gets a colour of its own once the grid has rows, showing that the document has
    // attachments.
    if (Allows("UseArchives"))
        (void)RegisterToolLink(prmLangs::_("المرفقات"), [this](TToolLink*) { AttachmentsClick(); }, Int64(0), browsing,
                               {}, {}, AttachmentsGrid.RowCount() > 0 ? TColor(128) : clNone);
}

// Adds the wizards' privileges to the form's own, so that the grants DoBuildLinks tests can be
// given.
void TArchiveBrowserForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TvqrMunimentForm::EnumPrivileges(vSeedItem, vPrivileges);
    vqrImportWizards().EnumPrivileges(vSeedItem, vPrivileges);
}

void TArchiveBrowserForm::DoReadCustomDefaults(bool vAll, TprmDefaultItems& vItems) {
    TvqrMunimentForm::DoReadCustomDefaults(vAll, vItems);
    // The key starts with the seed's name, so each seed keeps its own width; DoWriteCustomDefaults
    // must build the same key. A missing or non-positive value gives 300.
    const Integer width = vItems.GetAsInteger(SeedName() + DocTreeWidthKey);
    DocTree.SetBounds(DocTree.Left(), DocTree.Top(), width > 0 ? width : cBrowserTreeWidth, DocTree.Height());
}

void TArchiveBrowserForm::DoWriteCustomDefaults(bool vAll, TprmDefaultItems& vItems) {
    TvqrMunimentForm::DoWriteCustomDefaults(vAll, vItems);
    (void)vItems.CreateDefault(SeedName() + DocTreeWidthKey, Variant(DocTree.Width()));
}

// Refreshes the row of an attachment that was just imported, if the open document shows it, and
// leaves Handled as the base set it.
void TArchiveBrowserForm::ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params,
                                       bool& Handled) {
    TvqrMunimentForm::ProcessEvent(EventName, Params, Handled);
    if (EventName != AttImportEvent || Params == nullptr) return;
    const Int64 attachment = prmClasses::ParamAsInt64(Params->ItemOfName("ID"));
    // 0 has to be turned away, because a row without an attachment carries tag 0 and would match.
    if (attachment == 0) return;
    for (Integer row = 0; row < AttachmentsGrid.RowCount(); ++row)
        if (AttachmentsGrid.Columns()->GetRowsTag(row) == attachment) {
            AttachmentsGrid.RefreshRow(ID(), row);
            break;
        }
}
