// The state-management form of archive documents.

#include "modules/documents/ManageDocStates.h"

#include "modules/documents/vqrClasses.h"
#include "modules/documents/vqrUtils.h"

#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesLogger.h"

#include "platform/toolkit/tkForms.h"

#include <filesystem>
#include <initializer_list>
#include <limits>

namespace {

// Shows one archive document for state management: its fields, files and descriptor values beside
// the tree it belongs to. The tree and the loaded record follow each other: choosing a node sets
// the form's id, and loading a record moves the tree to it, with both sides comparing ids first so
// that the exchange stops. DoDocInfoChanged aims the tree at the current muniment and document,
// and MakeSelectSQL extends the inherited query with attachment columns. A static registrar enters
// the form class in the registry and removes it at shutdown.
constexpr Integer ManageDocWidth = 994;
constexpr Integer ManageDocHeight = 420;
constexpr Integer ManageDocTreeWidth = 271;

// The form class of archive documents in the state-management registry.
struct TManageDocStatesRegistrar {
    TManageDocStatesRegistrar() { RegisterManageStateForm<TManageDocStatesForm>(); }
    ~TManageDocStatesRegistrar() { vqrManageStates().Unregister(TManageDocStatesForm::DWFGuid()); }
} gManageDocStatesRegistrar;

} // namespace

TManageDocStatesForm::TManageDocStatesForm()
    : FDocTree(rtl::New<TvqrDocumentsTree>()), FAttachmentsGrid(rtl::New<TManageDocAttachmentsGrid>()),
      FDescriptorsGrid(rtl::New<TvqrDocDescriptorsGrid>()) {
    SetName("ManageDocStatesForm");
    SetCaption(std::string(ManageDocStates::Caption));
    SetBorderStyle(bsDialog);
    // Laid out right to left; the language turns it when it reads the other way.
    SetBiDiMode(bdRightToLeft);
    SetClientSize(ManageDocWidth, ManageDocHeight);

    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, ManageDocHeight - 19, ManageDocWidth, 19);
    StatusBar.SetAlign(alBottom);
    TpmrStatusBar::TPanel& user = StatusBar.AddPanel();
    user.Width = 100;
    user.Alignment = taCenter;
    TpmrStatusBar::TPanel& path = StatusBar.AddPanel();
    path.Width = 600;
    path.Bold = true;
    path.Elide = true;
    StatusBar.AddPanel().Width = 150;

    const Integer bottom = ManageDocHeight - 19;
    TvqrDocumentsTree& tree = *FDocTree;
    tree.SetName("DocTree");
    tree.SetParent(this);
    tree.SetBounds(ManageDocWidth - ManageDocTreeWidth, 0, ManageDocTreeWidth, bottom);
    tree.SetAlign(alRight);
    tree.SetCaption("الوثائق");
    tree.SetImageList(&vqrUtils::CacheSysImages());
    tree.OnGetImageIndex = [this](TprmCustomTree*, TprmTreeNode* vNode) {
        return vNode != nullptr ? DocTreeGetImageIndex(*vNode) : 0;
    };
    tree.OnSelectChanged = [this](TprmCustomTree*, TprmTreeNode*, TprmTreeNode*) { DocTreeSelectChanged(); };

    // The record's fields on the reading side of the rest, under them its files and values.
    const Integer right = ManageDocWidth - ManageDocTreeWidth - 8;
    // Runs down the column of fields: four fields of 28 take it from 8 to 120, and the levels box
    // adds 32, so the grids start at 152.
    Integer top = 8;
    const auto field = [&](TprmCustomEdit& vEdit, const char* vName, const char* vLabel) {
        vEdit.SetName(vName);
        vEdit.SetParent(this);
        vEdit.SetLabelStyle(elsLabel);
        vEdit.SetLabelWidth(90);
        vEdit.SetLabelText(vLabel);
        vEdit.SetBounds(right - 320, top, 320, 24);
        // The fields only display the record; the form gives no way to type into them.
        vEdit.SetEnabled(false);
        top += 28;
    };
    field(NameEdit, "NameEdit", "الاسم");
    NameEdit.SetFieldText("DocName");
    field(DocCodeEdit, "DocCodeEdit", "الرمز");
    DocCodeEdit.SetFieldText("DocCode");
    field(DocParentEdit, "DocParentEdit", "الوثيقة الاب");
    DocParentEdit.SetFieldText("DocParent");
    field(DocTypeEdit, "DocTypeEdit", "النوع");
    DocTypeEdit.SetFieldText("DocType");
    LevelsBox.SetName("LevelsBox");
    LevelsBox.SetParent(this);
    LevelsBox.SetLabelStyle(elsLabel);
    LevelsBox.SetLabelWidth(90);
    LevelsBox.SetLabelText("المستوى");
    LevelsBox.SetBounds(right - 320, top, 320, 24);
    LevelsBox.SetFieldText("DocLevel");
    LevelsBox.SetEnabled(false);
    top += 32;

    const Integer gridWidth = right - 8;
    // Splits what is left between the two grids with a gap of 8: (401 - 152 - 8) / 2 gives 120, so
    // the second grid runs from 280 to 400, just above the status bar at 401.
    const Integer gridHeight = (bottom - top - 8) / 2;
    TManageDocAttachmentsGrid& files = *FAttachmentsGrid;
    files.SetName("AttachmentsGrid");
    files.SetParent(this);
    files.SetBounds(8, top, gridWidth, gridHeight);
    files.SetCaption("المرفقات");
    files.SetReadOnly(true);
    files.SetRowSelect(true);
    files.SetShowFooter(false);
    files.SetAllowAttMenu(false);
    files.OnDblClick = [this] { AttachmentsGridDblClick(); };

    TvqrDocDescriptorsGrid& values = *FDescriptorsGrid;
    values.SetName("vqrDescriptorsGrid");
    values.SetParent(this);
    values.SetBounds(8, top + gridHeight + 8, gridWidth, gridHeight);
    values.SetCaption("الواصفات");
    values.SetReadOnly(true);
    values.SetSolid(true);
}

TManageDocStatesForm::~TManageDocStatesForm() {
    BeforeDestruction();
    // Every control that is a member leaves its parent here, because members are destroyed before
    // the base class. A control added to the form belongs in this list too.
    for (TControl* control :
         std::initializer_list<TControl*>{&StatusBar, FDocTree.get(), FAttachmentsGrid.get(), FDescriptorsGrid.get(),
                                          &NameEdit, &DocCodeEdit, &DocParentEdit, &DocTypeEdit, &LevelsBox})
        control->SetParent(nullptr);
}

void TManageDocStatesForm::InitDBInfo(TprmDBInfo& Info) {
    TvqrManageStatesForm::InitDBInfo(Info);
    // Set after the inherited call, so that these names replace whatever the base class put there.
    Info.TableName = "Documents";
    Info.IDField = "DocID";
}

TSQLText TManageDocStatesForm::MakeSelectSQL(const TSQLGather& Gather) {
    // The caller's gather is const, so the extra fields, the filter and the join go into a copy.
    TSQLGather gather = Gather;
    for (const char* field : {"AttID", "AttName", "AttSize", "AttExtension"})
        gather.RegisterField(TSQLName(std::string(field)));
    // Muniment 0 means no filter, so the query is then not limited to one muniment.
    if (Muniment() != 0) gather.FilterNumber(TSQLName("DocMuniment"), Int64(Muniment()), "=", "and");
    // The document's own files only: the view numbers those of "Documents".
    gather.RegisterJoin("left join \"viewAttNumbers\" on \"AttRefID\" = \"DocID\" and \"AttGuid\" = 'Documents' and "
                        "\"AttType\" = 0 and \"AttNumber\" = 0");
    // The conditions on the files stand in the left join and not in a where clause, so a document
    // without files still comes back, with empty attachment columns.
    return TvqrManageStatesForm::MakeSelectSQL(gather);
}

void TManageDocStatesForm::DoDocInfoChanged() {
    TvqrManageStatesForm::DoDocInfoChanged();
    // Muniment and document are set before the Reload below, which builds the tree from them.
    FDocTree->SetMuniment(Muniment());
    FDocTree->SetDocument(RefID());
    DocParentEdit.Muniment = Muniment();
    // The tree holds 32-bit ids: a subtree past them stays empty, the form
    // still manages the record, and the reason goes to the log.
    try {
        FDocTree->Reload();
    } catch (const std::exception& e) {
        // Leaves no half-filled tree behind when the reload breaks off.
        FDocTree->Clear();
        (void)prmClasses::LogErr(std::string("Cannot show the documents tree: ") + e.what());
    }
    // Selects the record only after the reload, when its node can exist. The range is checked on
    // the 64-bit id, so the cast cannot turn it into another document's id.
    if (RefID() > 0 && RefID() <= std::numeric_limits<Integer>::max()) FDocTree->SetID(Integer(RefID()));
}

void TManageDocStatesForm::DoLoadID(Int64 vID) {
    TvqrManageStatesForm::DoLoadID(vID);
    DocParentEdit.Document = vID;
    // The comparison ends the round trip with DocTreeSelectChanged: after a click on node 42 the
    // tree already stands at 42 when that record is loaded, so it is not set again. An id beyond
    // 32 bits leaves the tree where it is.
    if (vID >= 0 && vID <= std::numeric_limits<Integer>::max() && FDocTree->ID() != vID)
        FDocTree->SetID(Integer(vID));
    // The path is written only while the tree has a selected node and an agent exists.
    if (FDocTree->SelectedNode() != nullptr)
        if (TvqrAgent* agent = vqrAgent()) StatusBar.SetText(1, agent->DocPath(vID));
}

void TManageDocStatesForm::DoStartUp() {
    TvqrManageStatesForm::DoStartUp();
    // Without a session or a logged-in user, panel 0 simply stays empty.
    if (TvqeSession* session = vqeSession())
        if (const TUserItem* user = session->GetLoginUser()) StatusBar.SetText(0, user->ViewName);
}

void TManageDocStatesForm::DocTreeSelectChanged() {
    const Integer id = FDocTree->ID();
    // Id 0 means that no document is selected. The second test stops the selection made by
    // DoLoadID from loading the same record again.
    if (id != 0 && id != ID()) SetID(id);
}

Integer TManageDocStatesForm::DocTreeGetImageIndex(const TprmTreeNode& vNode) const {
    // Whatever follows the last dot counts as the extension: "contract.pdf" gives ".pdf", and
    // "Plan 2.1" gives ".1".
    const std::string extension = std::filesystem::path(vNode.Name()).extension().string();
    // A negative index, for an extension without an icon, is raised to 0. Names without an
    // extension get 1 when the node has children, else 0.
    if (!extension.empty()) return std::max(vqrUtils::ExtHashItems().GetExtIconIndex(extension), 0);
    return vNode.ChildCount() > 0 ? 1 : 0;
}

void TManageDocStatesForm::AttachmentsGridDblClick() {
    const Int64 attachment = FAttachmentsGrid->Columns()->CurrTag();
    // Tag 0 is a row without an attachment, so a double-click there opens nothing.
    if (attachment != 0) (void)vqrUtils::EditAttachment(attachment, false);
}
