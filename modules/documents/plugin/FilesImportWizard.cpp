// The files wizard's dialog and the quick attachments wizard.

#include "modules/documents/plugin/FilesImportWizard.h"

#include "modules/documents/plugin/vqrPlace.h"
#include "modules/documents/vqrClassesAgent.h"
#include "modules/documents/vqrUtils.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMenus.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmUtilsFiles.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkOpenDialog.h"

#include <sys/stat.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <system_error>

namespace {

// Frees a modal form however its run ends.
struct TFilesWizardFree {
    // Borrowed from CreateModal; the guard is the one place in DoExecute that gives it back.
    TCustomForm* Form;
    ~TFilesWizardFree() {
        // Without an application object there is nothing to free the form through, so it is left
        // alone.
        if (Application() != nullptr) Application()->FreeForm(Form);
    }
};

// Hides the status window and resets the gauge however an import ends.
struct TFilesWizardStatus {
    // Takes the untranslated text and shows its translation. The window stays up as long as the
    // object lives, so its scope decides how long the user sees it.
    explicit TFilesWizardStatus(std::string_view vText) { prmEngines::ShowStatus(prmLangs::_(std::string(vText))); }
    ~TFilesWizardStatus() {
        prmEngines::HideStatus();
        prmClasses::Gauge()->Reset();
    }
};

// Gives back the session through the parameter and its transaction as the result. It raises when
// either is missing, so a caller that gets past it may use both without a null check.
TkvcSQLTransaction& FilesWizardTransaction(TvqeSession*& vSession) {
    vSession = vqeSession();
    TkvcSQLTransaction* transaction = vSession != nullptr ? vSession->GetTransaction() : nullptr;
    if (transaction == nullptr) throw EprmException("Cannot import: the session is not connected");
    return *transaction;
}

// Runs vImport in one level of the session's transaction under the status
// text vStatus. A failure rolls the level back and deletes again the files
// vImport already put on the file server; a run that ends well hands its time
// to vTimed while the status still shows.
void FilesWizardRun(std::string_view vStatus,
                    const std::function<void(TvqeSession&, TkvcSQLTransaction&, std::vector<std::string>&)>& vImport,
                    const std::function<void(Int64 vMilliseconds)>& vTimed) {
    // The session is checked before the status window opens, so a missing connection shows no
    // window at all.
    TvqeSession* session = nullptr;
    TkvcSQLTransaction& transaction = FilesWizardTransaction(session);
    // A steady clock, so that setting the system time during a long import cannot distort the
    // measured duration.
    const auto started = std::chrono::steady_clock::now();
    // Declared outside the try block so that the window is still up during the cleanup in the
    // handler and during vTimed.
    const TFilesWizardStatus status(vStatus);
    // Filled by vImport as files are stored and read by the handler below, so it has to live
    // outside the block it describes.
    std::vector<std::string> stored;
    try {
        prmDB::TRExecute(
            transaction, [&](TkvcSQLTransaction&) { vImport(*session, transaction, stored); }, false);
    } catch (...) {
        // A database rollback does not undo files already written to the file server. They are
        // deleted here by the identifiers collected so far, and the error then goes on to the
        // caller.
        vqrUtils::RemoveUploadedFiles(transaction, stored);
        throw;
    }
    // Runs after the try block, when the import has already ended well, so an error in reporting
    // the time cannot delete the stored files.
    vTimed(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
}

// Stores the file as the attachment vRec; raises when it cannot be read or
// stored, so that the whole run rolls back.
void FilesWizardAttach(TvqeSession& vSession, TAttachmentsRec& vRec, const std::string& vPath, bool vIndexing,
                       std::vector<std::string>& vStored) {
    Int64 id = 0;
    // The insert can fail after the record has received its OID, when a file may already be
    // stored. The OID is therefore noted before the exception goes on, or the cleanup in
    // FilesWizardRun would miss that file.
    try {
        id = vSession.InsertAttachemnt(vRec, vPath, vIndexing);
    } catch (...) {
        if (!vRec.OID.empty()) vStored.push_back(vRec.OID);
        throw;
    }
    // Noted before the id is tested, so the refusal below leaves the file listed for cleanup too.
    if (!vRec.OID.empty()) vStored.push_back(vRec.OID);
    // An id of 0 means that nothing was inserted. Raising here makes one unstored file undo the
    // whole run.
    if (id == 0) throw EprmException("Cannot store the file \"" + vPath + "\"{$t-}");
}

// The file name's extension with its dot ("" for none), and the name without it.
std::string FilesWizardExt(const std::string& vName) {
    // Only the last extension counts: "a.tar.gz" gives ".gz". A leading dot alone starts no
    // extension, so ".profile" gives an empty text.
    const std::string ext = std::filesystem::path(vName).extension().string();
    // A name that ends in a dot yields just ".", which is treated as having no extension.
    return ext == "." ? std::string() : ext;
}
// Cuts exactly what FilesWizardExt returns, so the two parts always join to the full name.
// "report.pdf" has 10 characters less 4, which leaves "report", while "name." keeps its dot.
std::string FilesWizardStem(const std::string& vName) {
    const std::string ext = FilesWizardExt(vName);
    return vName.substr(0, vName.size() - ext.size());
}

// A whole number typed in an edit; 0 when empty or no number.
uint64_t FilesWizardKB(const std::string& vText) {
    // Blanks around the number are accepted: " 500 " gives 500.
    const std::string text = rtl::Trim(vText);
    if (text.empty()) return 0;
    try {
        size_t used = 0;
        const unsigned long long value = std::stoull(text, &used);
        // The conversion stops at the first character that is no digit, so the used length must
        // cover the whole text. "12a" uses 2 of 3 characters and gives 0.
        return used == text.size() ? static_cast<uint64_t>(value) : 0;
    } catch (const std::exception&) {
        // Text without a number and a value too large for the type both raise in the conversion
        // and end here, so a mistyped size cannot break the dialog.
        return 0;
    }
}

// The ISO text a date descriptor is stored as.
std::string FilesWizardDate(TDateTime vDate) {
    // In this format "nn" stands for the minutes, because "mm" is the month. With the widest unit
    // first and leading zeros, such texts sort in order of time.
    return rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", vDate);
}

// The time of the file's last change, read from disk at the moment of import, since the tree node
// is asked only for its creation date.
TDateTime FilesWizardChanged(const std::string& vPath, TDateTime vFallback) {
    struct stat info {};
    // A file that cannot be queried takes the date the caller offers, which for the import is the
    // node's creation date.
    if (::stat(vPath.c_str(), &info) != 0) return vFallback;
    return rtl::UnixToDateTime(static_cast<Int64>(info.st_mtime), false);
}

} // namespace

// ---------------------------------------------------------------- the wizards

void TFilesImportWizard::DoExecute(TAttachmentsInfo vInfo, TvqrImportWizardMode vMode, bool& vResult) {
    auto* form = TprmForm::CreateModal<TFilesImportWizardForm>();
    const TFilesWizardFree freeing{form};
    // The mode has to be set before the dialog shows, because ImportBtnClick chooses between
    // documents and attachments by it and does nothing for other modes.
    form->SetImportMode(vMode);
    form->SeTAttachmentsInfo(vInfo);
    // True only after an import that ended well, since ImportBtnClick is what sets mrOk. The guard
    // above frees the form after this has been read.
    vResult = form->ShowModal() == mrOk;
}

// Shows no dialog of its own, only the system's file selection, and stores the chosen files on the
// target at once.
void TAttachmentsImportWizard::DoExecute(TAttachmentsInfo vInfo, TvqrImportWizardMode /*vMode*/, bool& vResult) {
    // The attachments need an existing document to belong to, so a target without an id is refused
    // before any file is asked for. vResult is left as the caller set it.
    if (vInfo.RefID == 0) {
        (void)prmEngines::MsgError(std::string(FilesImportWizard::QuickNoTargetMsg));
        return;
    }
    TOpenDialog dialog;
    dialog.SetMultiSelect(true);
    dialog.SetTitle(prmLangs::_(std::string(FilesImportWizard::AttachmentsStatus)));
    dialog.SetFilter("All Files|*");
    if (!dialog.Execute()) return;
    ImportList(vInfo, dialog.Files());
    // Set only after the list went through; an exception from ImportList skips it.
    vResult = true;
}

// Kept apart from DoExecute, so a list of files can be imported without the selection dialog.
void TAttachmentsImportWizard::ImportList(const TAttachmentsInfo& vInfo, const std::vector<std::string>& vFiles) {
    vqrUtils::AttImportList(vInfo, vFiles);
}

// ---------------------------------------------------------------- the dialog

TFilesImportWizardForm::TFilesImportWizardForm()
    : FileTreeOwned(rtl::New<TprmFileTree>()), FileTree(*FileTreeOwned), DocExtensionOwned(rtl::New<TDocExtension>()),
      DocExtension(*DocExtensionOwned) {
    // The size agrees with the status bar placed below, which is 760 wide and ends at 498 + 22 =
    // 520.
    vqeDialogControls::Frame(*this, "FilesImportWizardForm", FilesImportWizard::Caption, 760, 520, true);

    Toolbar.SetName("Toolbar");
    Toolbar.SetCaption("Standard");
    Toolbar.SetParent(this);
    Toolbar.SetBounds(0, 0, 760, 26);
    // The icons depend on the application's resources. Without them the toolbar works with
    // captions alone, and the item helper below makes the same check.
    if (prmEngines::AppRes() != nullptr) Toolbar.SetImages(prmEngines::AppRes()->Icons16());
    // Builds one toolbar item. Ownership moves into the toolbar's item list, and the pointer
    // returned is only for keeping a reference in the form.
    const auto toolItem = [this](const char* vName, const char* vCaption, const char* vIcon,
                                 std::function<void()> vClick) {
        auto item = std::make_unique<TTBXItem>();
        item->SetName(vName);
        item->SetCaption(prmLangs::_(vCaption));
        item->SetDisplayMode(nbdmImageAndText);
        if (prmEngines::AppRes() != nullptr) item->SetImageIndex(prmEngines::AppRes()->FindIconIndex(vIcon, ""));
        // The click handler is moved into the item, which drops the sender argument that the
        // form's methods do not need.
        item->OnClick = [click = std::move(vClick)](TTBCustomItem*) { click(); };
        return Toolbar.Items().Add(std::move(item));
    };
    AddFilesMnu = toolItem("AddFilesMnu", "اضافة ملفات", "New", [this] { AddFilesMnuClick(); });
    AddFolderMnu = toolItem("AddFolderMnu", "اضافة مجلد", "Open", [this] { AddFolderMnuClick(); });

    FileTree.SetName("FileTree");
    FileTree.SetParent(this);
    FileTree.SetBounds(8, 32, 300, 424);
    // The tree receives the address of a shared image list. FileTreeGetImageIndex must return
    // positions within this same list.
    FileTree.SetImageList(&vqrUtils::CacheSysImages());
    FileTree.OnGetImageIndex = [this](TprmCustomTree*, TprmTreeNode* vNode) { return FileTreeGetImageIndex(vNode); };
    // Called for files while BuildTree reads the disk, which keeps the counts and the path in the
    // status bar moving during a long load.
    FileTree.OnAcceptFile = [this](TprmFileTree*, const std::string&, const std::string& vPath, uint64_t, TDateTime,
                                   bool& vAccept) { FileTreeAcceptFile(vPath, vAccept); };
    // Marking the request as handled keeps the tree from building its own menu over the one just
    // filled.
    FileTree.OnBuildMenu = [this](TPoint&, bool& vHandled) {
        TreePopupMenu();
        vHandled = true;
    };

    // The helper returns the next free tab position. The range edits and the check boxes below
    // continue from it, so the Tab key follows the order in which the controls are created.
    Integer order = vqrPlace::EditColumn(this,
                                         {{&DocumentsEdit, "DocumentsEdit", "الوثيقة", 32},
                                          {&FolderDocTypeEdit, "FolderDocTypeEdit", "نوع وثيقة المجلد", 62},
                                          {&FileDocTypeEdit, "FileDocTypeEdit", "نوع وثيقة الملف", 92},
                                          {&DscCreateDateEdit, "DscCreateDateEdit", "تاريخ الانشاء", 122},
                                          {&DscUpdateDateEdit, "DscUpdateDateEdit", "تاريخ التعديل", 152},
                                          {&DscAttributeEdit, "DscAttributeEdit", "الخصائص", 182}},
                                         316, 436, 140);
    // Shows the target's name only; the import takes the target from FInfo, not from this text.
    DocumentsEdit.SetReadOnly(true);
    // Choosing a type for the files also proposes its extensions as the filter for files added
    // afterwards.
    FileDocTypeEdit.OnDataChanged = [this] { FileDocTypeEditDataChanged(); };

    DocExtensionLbl.SetName("DocExtensionLbl");
    DocExtensionLbl.SetParent(this);
    DocExtensionLbl.SetCaption("انواع الملفات");
    DocExtensionLbl.SetBounds(316, 216, 140, 20);
    DocExtension.SetName("DocExtension");
    DocExtension.SetParent(this);
    DocExtension.SetBounds(460, 214, 292, 76);

    // The entries stand in pairs that share a top: the lower bound first, for the left half, then
    // the upper bound for the right.
    const vqrPlace::TEditPlace ranges[] = {{&MinSizeEdit, "MinSizeEdit", "اقل حجم KB", 298},
                                           {&MaxSizeEdit, "MaxSizeEdit", "اقصى حجم KB", 298},
                                           {&FromDateEdit, "FromDateEdit", "من تاريخ", 328},
                                           {&ToDateEdit, "ToDateEdit", "الى تاريخ", 328}};
    for (size_t i = 0; i < std::size(ranges); ++i) {
        const vqrPlace::TEditPlace& place = ranges[i];
        place.Edit->SetName(place.Name);
        place.Edit->SetParent(this);
        place.Edit->SetLabelStyle(elsLabel);
        place.Edit->SetLabelWidth(110);
        place.Edit->SetLabelText(place.Label);
        // Even entries go to the left column and odd ones to the right. The left one ends at 316 +
        // 214 = 530, which leaves 8 before 538. An entry inserted singly would shift all later
        // ones to the other side.
        place.Edit->SetBounds(i % 2 == 0 ? 316 : 538, place.Top, 214, 24);
        place.Edit->SetTabOrder(order++);
    }

    // One line of the table below; it lives only inside this constructor, while the boxes it
    // points to are members of the form.
    struct TCheck {
        TprmCheckBox* Box;
        const char* Name;
        const char* Caption;
        Integer Left;
        Integer Top;
    };
    const TCheck checks[] = {{&AutoSelectFileTypeChk, "AutoSelectFileTypeChk", "تحديد نوع الملف اليا", 316, 362},
                             {&FilesAsAttachmentsChk, "FilesAsAttachmentsChk", "الملفات كمرفقات للمجلدات", 538, 362},
                             {&ImportNamesChk, "ImportNamesChk", "استيراد الاسماء فقط", 316, 390},
                             {&DocIndexingChk, "DocIndexingChk", "فهرسة الملفات", 538, 390}};
    for (const TCheck& check : checks) {
        check.Box->SetName(check.Name);
        check.Box->SetParent(this);
        check.Box->SetCaption(check.Caption);
        check.Box->SetBounds(check.Left, check.Top, 214, 24);
        // Continues the count from the range edits, so the four boxes take the four tab positions
        // after theirs.
        check.Box->SetTabOrder(order++);
    }

    vqeScreensLayout::PlaceButton(ImportBtn, this, "ImportBtn", "استيراد", {316, 426, 416, 458});
    ImportBtn.SetDefault(true);
    ImportBtn.OnClick = [this] { ImportBtnClick(); };
    CloseBtn.SetName("CloseBtn");
    CloseBtn.SetCaption("اغلاق");
    CloseBtn.SetParent(this);
    CloseBtn.SetBounds(656, 426, 96, 32);

    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, 498, 760, 22);
    StatusBar.SetAlign(alBottom);
    // Four panels: folders, files, size and current path. UpdateStatus and ShowPath address them
    // by index, so the panels must exist before either is called.
    for (Integer width : {100, 100, 100, 500})
        StatusBar.AddPanel().Width = width;
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    // Comes last because it writes into the panels just added; an untouched tree then shows its
    // starting counts.
    UpdateStatus();
}

// The menu handler captures this form, so it is cleared first. The controls then leave their
// parent while both sides still exist, because members are destroyed before the base class.
TFilesImportWizardForm::~TFilesImportWizardForm() {
    BeforeDestruction();
    FileTree.OnBuildMenu = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&Toolbar,
                                                              &FileTree,
                                                              &DocumentsEdit,
                                                              &FolderDocTypeEdit,
                                                              &FileDocTypeEdit,
                                                              &DscCreateDateEdit,
                                                              &DscUpdateDateEdit,
                                                              &DscAttributeEdit,
                                                              &DocExtensionLbl,
                                                              &DocExtension,
                                                              &MinSizeEdit,
                                                              &MaxSizeEdit,
                                                              &FromDateEdit,
                                                              &ToDateEdit,
                                                              &AutoSelectFileTypeChk,
                                                              &FilesAsAttachmentsChk,
                                                              &ImportNamesChk,
                                                              &DocIndexingChk,
                                                              &ImportBtn,
                                                              &CloseBtn,
                                                              &StatusBar})
        control->SetParent(nullptr);
}

// Must run before an import: FInfo supplies the parent document, the archive and the element for
// everything that is created.
void TFilesImportWizardForm::SeTAttachmentsInfo(const TAttachmentsInfo& vInfo) {
    FInfo = vInfo;
    DocumentsEdit.SetText(FInfo.RefName);
    // Both the session and its user may be missing, for example before a login, and then the panel
    // is left as it is.
    if (TvqeSession* session = vqeSession(); session != nullptr && session->LoginUser() != nullptr)
        StatusBar.SetText(1, session->LoginUser()->ViewName);
}

// Reads the totals the tree keeps, so it has to be called after any change to the tree, as adding
// and deleting do.
void TFilesImportWizardForm::UpdateStatus() {
    const TprmFilesInfo& info = FileTree.FilesInfo();
    StatusBar.SetText(0, rtl::Format("Folders: %d", {info.FolderCount}));
    StatusBar.SetText(1, rtl::Format("Files: %d", {info.FilesCount}));
    // The divisor is 1024 * 1024, so 5242880 bytes show as 5 MB.
    StatusBar.SetText(2, rtl::Format("Size: %f MB", {static_cast<double>(info.FilesSize) / 1048576.0}));
    // Clears the path of the last file. A caller that wants a path shown has to call ShowPath
    // after this method.
    StatusBar.SetText(3, "");
}

// Takes the filter from the controls at the moment of the call. Changing them later affects only
// what is added next, not the nodes already in the tree.
TprmFileFilters TFilesImportWizardForm::Filters() const {
    TprmFileFilters filters;
    filters.Masks = DocExtension.AsString();
    // The number goes in as typed, in KB; an empty or unreadable edit gives 0.
    filters.MinSize = FilesWizardKB(MinSizeEdit.Text());
    filters.MaxSize = FilesWizardKB(MaxSizeEdit.Text());
    filters.FromDate = FromDateEdit.AsDate();
    filters.ToDate = ToDateEdit.AsDate();
    return filters;
}

// Adds a path without a dialog, using the same filters as the two menu commands.
void TFilesImportWizardForm::AddPath(const std::string& vPath) {
    FileTree.BuildTree(vPath, Filters());
    UpdateStatus();
}

void TFilesImportWizardForm::AddFilesMnuClick() {
    TOpenDialog dialog;
    dialog.SetMultiSelect(true);
    dialog.SetTitle(prmLangs::_("اضافة ملفات"));
    dialog.SetFilter("All Files|*");
    if (!dialog.Execute()) return;
    // Read once for the whole selection, so all chosen files are judged by the same filter.
    const TprmFileFilters filters = Filters();
    for (const std::string& file : dialog.Files())
        FileTree.BuildTree(file, filters);
    // Runs once after the loop, so the totals cover the complete selection.
    UpdateStatus();
}

void TFilesImportWizardForm::AddFolderMnuClick() {
    std::string folder;
    if (!prmUtils::SelectFolder(prmLangs::_("اضافة مجلد"), folder)) return;
    // Created only after a folder was chosen, so cancelling shows no status window. It hides the
    // window on return, also when reading the folder fails.
    const TFilesWizardStatus status(FilesImportWizard::LoadingTreeStatus);
    FileTree.BuildTree(folder, Filters());
    UpdateStatus();
}

void TFilesImportWizardForm::TreePopupMenu() {
    // The dialog's own menu in place of the tree's: its nodes are what will
    // be imported, so removing one is offered beside folding them.
    TMenuHolder* holder = prmEngines::MenuHolder();
    // The holder is shared, so entries left from an earlier menu are removed before the three new
    // ones are added.
    holder->Clear();
    holder->AddMenuItem(
        "طوي الكل", [this](TObject*) { CollapseAllMnuClick(); }, "CollapseAllMnu", "", false, 0, 0);
    holder->AddMenuItem(
        "توسيع الكل", [this](TObject*) { ExpandAllMnuClick(); }, "ExpandAllMnu", "", false, 0, 0);
    holder->AddMenuItem(
        "حذف", [this](TObject*) { DeleteMnuClick(); }, "DeleteMnu", "", false, 0, 0);
}

// Changes only how the tree is displayed. Both import methods walk the nodes themselves, so folded
// folders are imported as well.
void TFilesImportWizardForm::ExpandAllMnuClick() {
    FileTree.ExpandAll();
}

void TFilesImportWizardForm::CollapseAllMnuClick() {
    FileTree.CollapseAll();
}

// Takes a node out of what will be imported. The pointer is dead after Free, so nothing may use it
// afterwards.
void TFilesImportWizardForm::DeleteMnuClick() {
    TprmTreeNode* node = FileTree.SelectedNode();
    // The menu can be opened with nothing selected, and then there is nothing to remove.
    if (node == nullptr) return;
    TprmTreeNode::Free(node);
    UpdateStatus();
}

// With no type chosen, or no agent to ask, the filter is emptied rather than left with the
// extensions of the previous type.
void TFilesImportWizardForm::FileDocTypeEditDataChanged() {
    TvqrAgent* agent = vqrAgent();
    DocExtension.SetAsString(agent != nullptr && FileDocTypeEdit.Data() != 0
                                 ? agent->LookupExtensions(static_cast<Integer>(FileDocTypeEdit.Data()))
                                 : std::string());
}

// The filtering was already set up by the values passed to BuildTree, so this handler accepts
// whatever it is given and only reports progress.
void TFilesImportWizardForm::FileTreeAcceptFile(const std::string& vPath, bool& vAccept) {
    UpdateStatus();
    // Has to follow UpdateStatus, which blanks the path panel.
    ShowPath(vPath);
    vAccept = true;
}

// Folders share one fixed image. Other nodes get theirs by file name, and a null node is looked up
// with an empty name.
Integer TFilesImportWizardForm::FileTreeGetImageIndex(TprmTreeNode* vNode) const {
    const auto* node = dynamic_cast<const TprmFileTreeNode*>(vNode);
    if (node != nullptr && node->IsFolder()) return 1;
    return vqrUtils::ExtHashItems().GetFileIconIndex(vNode != nullptr ? vNode->Text() : std::string());
}

void TFilesImportWizardForm::ShowPath(const std::string& vPath) {
    StatusBar.SetText(3, vPath);
    // Painted at once, because the loops that call this do not return to the message loop after
    // each file and the path would otherwise lag behind.
    StatusBar.Repaint();
}

// Counts one finished item. The counter belongs to the caller, so a run starts again from zero.
void TFilesImportWizardForm::Step(Integer& vSteps, Integer vTotal) const {
    ++vSteps;
    prmClasses::Gauge()->SetPosition(vSteps, vTotal);
    // Messages are let through only at 1000, 2000 and so on, since handling them for each item
    // would slow down a large import. The attachments import has no other place that does it.
    if (vSteps % 1000 == 0 && Application() != nullptr) Application()->ProcessMessages();
}

// Covers whatever could change the tree, the options or the dialog during a run. DocumentsEdit is
// not in the list because it is read-only anyway.
void TFilesImportWizardForm::SetControlsEnabled(bool vEnabled) {
    for (TControl* control : std::initializer_list<TControl*>{
             &Toolbar, &FileTree, &FolderDocTypeEdit, &FileDocTypeEdit, &DscCreateDateEdit, &DscUpdateDateEdit,
             &DscAttributeEdit, &DocExtension, &MinSizeEdit, &MaxSizeEdit, &FromDateEdit, &ToDateEdit,
             &AutoSelectFileTypeChk, &FilesAsAttachmentsChk, &ImportNamesChk, &DocIndexingChk, &ImportBtn, &CloseBtn})
        control->SetEnabled(vEnabled);
}

// Turns folders into documents, and files into documents or into attachments of their folder,
// depending on FilesAsAttachmentsChk. It all runs in a single FilesWizardRun, so one failure
// undoes the whole tree.
void TFilesImportWizardForm::ImportAsDocuments() {
    FilesWizardRun(
        FilesImportWizard::DocumentsStatus,
        [&](TvqeSession& session, TkvcSQLTransaction& transaction, std::vector<std::string>& stored) {
            // Stays empty when the automatic choice is off; the walk checks the same box before it
            // asks for a match.
            TprmMasks masks;
            if (AutoSelectFileTypeChk.Checked()) {
                const std::unique_ptr<TkvcSQLCommand> types =
                    transaction.CreateCommand("select \"ElmID\", \"DctExtension\" from \"DocTypes\"");
                if (types->Execute(true))
                    for (; !types->Done(); types->Next()) {
                        const std::string extensions = kvFields::ReadAsString(types->Field("DctExtension"));
                        // A type without extensions is not registered, so a blank list cannot take
                        // part in the matching.
                        if (!rtl::Trim(extensions).empty())
                            masks.RegisterMasks(extensions, kvFields::ReadAsInteger(types->Field("ElmID")));
                    }
            }
            TvqrAgent* agent = vqrAgent();
            // Looked up once from the target document and used for the whole tree, so nested
            // documents get the same department as the top ones.
            const Integer department = agent != nullptr ? agent->LookupDocDepartment(FInfo.RefID) : 0;

            // The id is drawn before the insert, so descriptors, attachments and children can
            // refer to the new document without reading it back.
            const std::unique_ptr<TkvcSQLCommand> newID =
                transaction.CreateCommand("select nextval(cast('SeqDocID' as regclass))");
            const std::unique_ptr<TkvcSQLCommand> insert = transaction.CreateCommand(
                "insert into \"Documents\" (\"DocID\", \"DocMuniment\", \"DocType\", \"DocParent\", \"DocName\", "
                "\"DocFullName\", \"DocElement\", \"DocExt\", \"DocDepartment\") values (?DocID, ?DocMuniment, "
                "?DocType, ?DocParent, ?DocName, ?DocFullName, ?DocElement, ?DocExt, ?DocDepartment)");
            const std::unique_ptr<TkvcSQLCommand> insertDsc = transaction.CreateCommand(
                "insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
                "\"DscdValue\") values (?DscdGuid, ?DscdID, ?DscdNumber, ?DscdDescriptor, ?DscdValue)");
            // Parameters that stay the same for the whole run are set once here. The helpers below
            // reuse the prepared commands and must set all the others on each call, or the values
            // of the previous document would be inserted again.
            kvFields::WriteAsString(insertDsc->Param("DscdGuid"), "Documents");
            kvFields::WriteAsInteger(insert->Param("DocMuniment"), FInfo.RefMuniment);
            kvFields::WriteAsForeign(insert->Param("DocElement"), FInfo.RefData);
            kvFields::WriteAsForeign(insert->Param("DocDepartment"), department);

            const Integer total = FileTree.Root()->Count();
            Integer steps = 0;
            const auto nextID = [&newID] {
                // A document without its own id could not be linked to, so this raises and the
                // whole import rolls back.
                if (!newID->Execute(true) || newID->Done())
                    throw EprmException("Cannot create a document: the sequence \"SeqDocID\" gave no id");
                return kvFields::ReadAsInt64(newID->Fields()->Items(0));
            };
            const auto insertDocument = [&](Int64 vID, Int64 vParent, const std::string& vName,
                                            const std::string& vPath, const std::string& vExt, Int64 vType) {
                kvFields::WriteAsInt64(insert->Param("DocID"), vID);
                kvFields::WriteAsInt64(insert->Param("DocParent"), vParent);
                kvFields::WriteAsString(insert->Param("DocName"), vName);
                kvFields::WriteAsString(insert->Param("DocFullName"), vPath);
                kvFields::WriteAsNullString(insert->Param("DocExt"), vExt);
                kvFields::WriteAsForeign(insert->Param("DocType"), vType);
                (void)insert->Execute(false);
            };
            const auto insertValue = [&](Int64 vID, const TvqeDescriptorsEdit& vEdit, Integer vNumber,
                                         const std::string& vValue) {
                // A descriptor edit left empty means that this value is not wanted, so no row is
                // written for it.
                if (vEdit.Data() == 0) return;
                kvFields::WriteAsInt64(insertDsc->Param("DscdID"), vID);
                // The number tells the three values of one document apart: 0 for the creation
                // date, 1 for the date of change and 2 for the attributes.
                kvFields::WriteAsInteger(insertDsc->Param("DscdNumber"), vNumber);
                kvFields::WriteAsInt64(insertDsc->Param("DscdDescriptor"), vEdit.Data());
                kvFields::WriteAsString(insertDsc->Param("DscdValue"), vValue);
                (void)insertDsc->Execute(false);
            };

            // Siblings are handled by the loop and children by recursion, so the depth of the
            // calls follows the depth of the folders. It is a std::function because a lambda
            // cannot otherwise name itself.
            std::function<void(TprmTreeNode*, Int64)> walk = [&](TprmTreeNode* vNode, Int64 vParent) {
                for (TprmTreeNode* child = vNode; child != nullptr; child = child->Next()) {
                    const auto* node = dynamic_cast<const TprmFileTreeNode*>(child);
                    // A node that creates no document passes its parent's id on, both to its
                    // attachment and to any nodes below it.
                    Int64 id = vParent;
                    if (node != nullptr && node->IsFolder()) {
                        // The folder's id exists before its children are visited, so they can
                        // store it as their DocParent.
                        id = nextID();
                        insertDocument(id, vParent, node->Text(), node->FilePath, {}, FolderDocTypeEdit.Data());
                        Step(steps, total);
                    } else if (node != nullptr) {
                        // Take a folder stored as 10 that holds one file. Unchecked, the file
                        // becomes a document, say 11, with parent 10, and its content is attached
                        // to 11. Checked, no document is made and the content is attached to 10.
                        if (!FilesAsAttachmentsChk.Checked()) {
                            id = nextID();
                            Int64 type = AutoSelectFileTypeChk.Checked() ? masks.MatchesID(node->FilePath) : 0;
                            // The type matched by file name wins; the one chosen in the dialog
                            // serves when nothing matches or the automatic choice is off.
                            if (type == 0) type = FileDocTypeEdit.Data();
                            // The name is split: "report.pdf" is stored as "report" with ".pdf" in
                            // DocExt, while the full path stays in DocFullName.
                            insertDocument(id, vParent, FilesWizardStem(node->Text()), node->FilePath,
                                           FilesWizardExt(node->Text()), type);
                            insertValue(id, DscCreateDateEdit, 0, FilesWizardDate(node->CreateDate));
                            insertValue(id, DscUpdateDateEdit, 1,
                                        FilesWizardDate(FilesWizardChanged(node->FilePath, node->CreateDate)));
                            insertValue(id, DscAttributeEdit, 2, node->Attribute);
                        }
                        // With names only, no content is read or sent, and the documents are still
                        // created with their descriptors.
                        if (!ImportNamesChk.Checked()) {
                            // A fresh record for each file, because storing fills in its OID, and
                            // a leftover one would be noted for the wrong file.
                            TAttachmentsRec rec;
                            rec.Guid = FInfo.Guid;
                            rec.RefMuniment = FInfo.RefMuniment;
                            // Either the document just created or the enclosing one, as decided
                            // above.
                            rec.RefID = id;
                            rec.RefNumber = 0;
                            rec.TypeFld = 0;
                            FilesWizardAttach(session, rec, node->FilePath, DocIndexingChk.Checked(), stored);
                        }
                        Step(steps, total);
                    }
                    if (node != nullptr) ShowPath(node->FilePath);
                    // Keeps the window responding during a long run. This is acceptable only
                    // because ImportBtnClick has disabled the controls, so the tree cannot change
                    // under the walk.
                    if (Application() != nullptr) Application()->ProcessMessages();
                    // Done after the node itself is stored, since id must already name an existing
                    // parent.
                    if (child->First() != nullptr) walk(child->First(), id);
                }
            };
            // The root only holds the tree and is not imported itself. Its direct children become
            // children of the target document.
            walk(FileTree.Root()->First(), FInfo.RefID);
        },
        [](Int64 vMilliseconds) { prmClasses::Gauge()->SetText(rtl::Format("Time %d: ms", {vMilliseconds})); });
}

// Ignores the folder structure: the files of the whole tree end up on the one target document.
void TFilesImportWizardForm::ImportAsAttachments() {
    FilesWizardRun(
        FilesImportWizard::AttachmentsStatus,
        [&](TvqeSession& session, TkvcSQLTransaction& transaction, std::vector<std::string>& stored) {
            const Integer total = FileTree.Root()->Count();
            Integer steps = 0;
            // Visits the nodes in tree order without recursion, as no parent id has to be carried
            // along here.
            for (TprmTreeNode* child = FileTree.Root()->First(); child != nullptr;
                 child = TprmTreeNode::NextInOrder(child, false)) {
                const auto* node = dynamic_cast<const TprmFileTreeNode*>(child);
                if (node == nullptr) continue;
                // Folders have no content to attach, so they only appear as the current path.
                if (!node->IsFolder()) {
                    TAttachmentsRec rec;
                    rec.Guid = FInfo.Guid;
                    rec.RefMuniment = FInfo.RefMuniment;
                    // Unlike in the documents import, the target's own id and number are used for
                    // all files, which is why ImportBtnClick refuses a target with id 0 in this
                    // mode.
                    rec.RefID = FInfo.RefID;
                    rec.RefNumber = FInfo.RefNumber;
                    rec.TypeFld = 0;
                    // The OID of the stored file is added to the list even when the call raises,
                    // so that a failure later in the tree can remove it again.
                    FilesWizardAttach(session, rec, node->FilePath, DocIndexingChk.Checked(), stored);
                    Step(steps, total);
                }
                ShowPath(node->FilePath);
            }
        },
        [](Int64 vMilliseconds) { prmClasses::LogWrite(rtl::Format("Import Time: %d ms", {vMilliseconds})); });
}

void TFilesImportWizardForm::ImportBtnClick() {
    // An empty tree does nothing and leaves the dialog open, instead of closing it with OK for an
    // import of no files.
    if (FileTree.Root()->First() == nullptr) return;
    if (FImportMode != iwmDocuments && FImportMode != iwmAttachments) return;
    // Only attachments need an existing document. In the documents mode the new ones are simply
    // placed under whatever id the target has.
    if (FImportMode == iwmAttachments && FInfo.RefID == 0) {
        (void)prmEngines::MsgError(std::string(FilesImportWizard::NoTargetMsg));
        DocumentsEdit.SetFocus();
        return;
    }
    // No second import, edit or close while this one lets messages through.
    SetControlsEnabled(false);
    try {
        if (FImportMode == iwmDocuments)
            ImportAsDocuments();
        else
            ImportAsAttachments();
    } catch (const std::exception& error) {
        // Enabled again before the message appears, so the dialog is usable as soon as the user
        // closes it.
        SetControlsEnabled(true);
        // The dialog stays open with its tree for another try.
        (void)prmEngines::MsgError(std::string(error.what()) + "{$t-}");
        return;
    }
    SetControlsEnabled(true);
    // Set only after an import that raised nothing. It closes the dialog, and DoExecute reports it
    // as true.
    SetModalResult(mrOk);
}
