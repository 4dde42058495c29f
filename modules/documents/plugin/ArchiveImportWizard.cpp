// The archive, document-attachments and clipboard wizards and their dialogs.

#include "modules/documents/plugin/ArchiveImportWizard.h"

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
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmUtilsDesktop.h"
#include "framework/objects/prmUtilsImages.h"
#include "framework/sql/prmSQL.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

#include <chrono>
#include <exception>
#include <initializer_list>
#include <map>
#include <memory>

namespace {

struct TArchWizFree {
    TCustomForm* Form;
    ~TArchWizFree() {
        if (Application() != nullptr) Application()->FreeForm(Form);
    }
};

struct TArchWizStatus {
    explicit TArchWizStatus(std::string_view vText) { prmEngines::ShowStatus(prmLangs::_(std::string(vText))); }
    ~TArchWizStatus() { prmEngines::HideStatus(); }
};

TkvcSQLTransaction& ArchWizTransaction() {
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = session != nullptr ? session->GetTransaction() : nullptr;
    if (transaction == nullptr) throw EprmException("Cannot import: the session is not connected");
    return *transaction;
}

// Whether the document exists within the user's document levels and departments.
bool ArchWizDocVisible(TkvcSQLTransaction& vTransaction, Int64 vID) {
    TSQLGather gather(std::string("Documents"));
    gather.RegisterField(TSQLName(std::string("DocID")));
    gather.FilterCustom(TSQLText::Trusted("\"DocID\" = " + std::to_string(vID)));
    if (const TvqrAgent* agent = vqrAgent()) {
        agent->AppendDocLevels(gather);
        agent->FilterDepartments(gather, TSQLName(std::string("DocDepartment")));
    }
    const std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(gather.MakeSelectSQL().str());
    return command->Execute(true) && !command->Done();
}

void ArchWizCheckVisible(TkvcSQLTransaction& vTransaction, Int64 vID) {
    if (!ArchWizDocVisible(vTransaction, vID))
        throw EprmException(prmLangs::_(std::string(ArchiveImportWizard::NoAccessMsg)) + " [" + std::to_string(vID) +
                            "]{$t-}");
}

// A target record that is a document must be one the user may see.
void ArchWizCheckTarget(TkvcSQLTransaction& vTransaction, const std::string& vGuid, Int64 vID) {
    if (vID != 0 && rtl::SameText(vGuid, "Documents")) ArchWizCheckVisible(vTransaction, vID);
}

std::string ArchWizUserName() {
    const TvqeSession* session = vqeSession();
    return session != nullptr && session->LoginUser() != nullptr ? session->LoginUser()->ViewName : std::string();
}

void ArchWizTimeInGauge(std::chrono::steady_clock::time_point vStarted) {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - vStarted).count();
    prmClasses::Gauge()->Reset();
    prmClasses::Gauge()->SetText(rtl::Format("Time %d: ms", {static_cast<Int64>(elapsed)}));
}

} // namespace

// ---------------------------------------------------------------- the wizards

void TArchiveImportWizard::DoExecute(TAttachmentsInfo vInfo, TvqrImportWizardMode /*vMode*/, bool& vResult) {
    auto* form = TprmForm::CreateModal<TArchiveImportWizardForm>();
    const TArchWizFree freeing{form};
    form->SetJurInfo(vInfo);
    vResult = form->ShowModal() == mrOk;
}

void TAttImportWizard::DoExecute(TAttachmentsInfo vInfo, TvqrImportWizardMode /*vMode*/, bool& vResult) {
    auto* form = TprmForm::CreateModal<TAttImportWizardForm>();
    const TArchWizFree freeing{form};
    form->SetJurInfo(vInfo);
    vResult = form->ShowModal() == mrOk;
}

bool TClipImportWizard::ClipboardHasContent() {
    const osDesktop::IDesktop& desktop = osDesktop::Desktop();
    for (osDesktop::TClipFormat format : {prmUtils::CF_PNG(), prmUtils::CF_IMAGEPNG(), osDesktop::CF_PICTURE(),
                                          osDesktop::CF_TEXT, osDesktop::CF_UNICODETEXT})
        if (desktop.HasClipboardFormat(format)) return true;
    return false;
}

void TClipImportWizard::DoExecute(TAttachmentsInfo vInfo, TvqrImportWizardMode /*vMode*/, bool& vResult) {
    if (!ClipboardHasContent()) return;
    auto* form = TprmForm::CreateModal<TClipImportWizardForm>();
    const TArchWizFree freeing{form};
    form->SetJurInfo(vInfo);
    vResult = form->ShowModal() == mrOk;
}

// ---------------------------------------------------------------- another archive

TArchiveImportWizardForm::TArchiveImportWizardForm()
    : DocTreeOwned(rtl::New<TvqrDocumentsTree>()), DocTree(*DocTreeOwned) {
    vqeDialogControls::Frame(*this, "ArchiveImportWizardForm", ArchiveImportWizard::ArchiveCaption, 460, 500, true);
    vqrPlace::EditColumn(
        this, {{&DocParentEdit, "DocParentEdit", "الوثيقة", 8}, {&ArchiveEdit, "ArchiveEdit", "الارشيف", 38}}, 8, 444,
        70);
    DocParentEdit.SetReadOnly(true);
    ArchiveEdit.OnDataChanged = [this] { LoadArchive(static_cast<Integer>(ArchiveEdit.Data())); };

    DocTree.SetName("DocTree");
    DocTree.SetParent(this);
    DocTree.SetBounds(8, 70, 444, 340);
    DocTree.SetShowCheckBoxes(true);
    DocTree.SetImageList(&vqrUtils::CacheSysImages());
    DocTree.OnGetImageIndex = [this](TprmCustomTree*, TprmTreeNode* vNode) { return DocTreeGetImageIndex(vNode); };

    MoveChk.SetName("MoveChk");
    MoveChk.SetParent(this);
    MoveChk.SetCaption("نقل");
    MoveChk.SetBounds(8, 420, 200, 24);
    vqeScreensLayout::PlaceButton(ImportsBtn, this, "ImportsBtn", "استيراد", {8, 448, 108, 480});
    ImportsBtn.SetDefault(true);
    ImportsBtn.OnClick = [this] { ImportsBtnClick(); };
    CloseBtn.SetName("CloseBtn");
    CloseBtn.SetCaption("اغلاق");
    CloseBtn.SetParent(this);
    CloseBtn.SetBounds(356, 448, 96, 32);

    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, 478, 460, 22);
    StatusBar.SetAlign(alBottom);
    for (Integer width : {100, 100, 100, 500})
        StatusBar.AddPanel().Width = width;
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TArchiveImportWizardForm::~TArchiveImportWizardForm() {
    BeforeDestruction();
    ArchiveEdit.OnDataChanged = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&DocParentEdit, &ArchiveEdit, &DocTree, &MoveChk,
                                                              &ImportsBtn, &CloseBtn, &StatusBar})
        control->SetParent(nullptr);
}

void TArchiveImportWizardForm::SetJurInfo(const TAttachmentsInfo& vInfo) {
    FInfo = vInfo;
    DocParentEdit.SetText(FInfo.RefName);
    StatusBar.SetText(1, ArchWizUserName());
}

void TArchiveImportWizardForm::LoadArchive(Integer vMuniment) {
    const TArchWizStatus status(ArchiveImportWizard::LoadingArchiveMsg);
    DocTree.SetMuniment(vMuniment);
    DocTree.Reload();
}

Integer TArchiveImportWizardForm::DocTreeGetImageIndex(TprmTreeNode* vNode) const {
    if (vNode == nullptr) return 0;
    const std::string& name = vNode->Name();
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && name.find('/', dot) == std::string::npos) {
        const Integer index = vqrUtils::ExtHashItems().GetExtIconIndex(std::string_view(name).substr(dot));
        return index < 0 ? 0 : index;
    }
    return vNode->First() != nullptr ? 1 : 0;
}

void TArchiveImportWizardForm::DeleteMnuClick() {
    if (TprmTreeNode* node = DocTree.SelectedNode()) TprmTreeNode::Free(node);
}

std::vector<TprmIDNode*> TArchiveImportWizardForm::CheckedVisibleNodes() const {
    std::vector<TprmIDNode*> nodes;
    for (TprmTreeNode* node = DocTree.Root()->First(); node != nullptr; node = TprmTreeNode::NextInOrder(node, true))
        if (auto* idNode = dynamic_cast<TprmIDNode*>(node); idNode != nullptr && idNode->Checked())
            nodes.push_back(idNode);
    return nodes;
}

ArchiveImportWizard::TCopyReport TArchiveImportWizardForm::CopyDocuments() {
    TkvcSQLTransaction& transaction = ArchWizTransaction();
    TvqeSession& session = *vqeSession();
    const auto started = std::chrono::steady_clock::now();
    const TArchWizStatus status(ArchiveImportWizard::ImportingStatus);
    ArchiveImportWizard::TCopyReport report;
    struct TArchWizAtt {
        Int64 ID;
        TAttachmentsRec Rec;
    };
    struct TArchWizValue {
        Integer Number, Descriptor;
        std::string Value;
    };
    try {
        prmDB::TRExecute(
            transaction,
            [&](TkvcSQLTransaction&) {
                ArchWizCheckTarget(transaction, "Documents", FInfo.RefNumber);
                TSQLGather readGather(std::string("Documents"));
                readGather.RegisterField(std::vector<TSQLName>{std::string("DocMuniment"), std::string("DocType"),
                                                               std::string("DocParent"), std::string("DocName"),
                                                               std::string("DocFullName"), std::string("DocExt"),
                                                               std::string("DocVersion"), std::string("DocElement")});
                readGather.FilterCustom(TSQLText::Trusted("\"DocID\" = ?DocID"));
                if (const TvqrAgent* agent = vqrAgent()) {
                    agent->AppendDocLevels(readGather);
                    agent->FilterDepartments(readGather, TSQLName(std::string("DocDepartment")));
                }
                const auto readDoc = transaction.CreateCommand(readGather.MakeSelectSQL().str());
                const auto readAtt = transaction.CreateCommand(
                    "select \"AttID\", \"AttName\", \"AttCaption\", \"AttSize\", \"AttExtension\", \"AttType\", "
                    "\"AttOID\" from \"Attachments\" where \"AttGuid\" = 'Documents' and \"AttRefID\" = ?AttRefID "
                    "order by \"AttID\"");
                const auto readDsc = transaction.CreateCommand(
                    "select \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\" from \"DscData\" where \"DscdGuid\" = "
                    "'Documents' and \"DscdID\" = ?DscdID and \"DscdVersion\" = ?DscdVersion order by "
                    "\"DscdDescriptor\", \"DscdNumber\"");
                const auto newID = transaction.CreateCommand("select nextval(cast('SeqDocID' as regclass))");
                const auto insertDoc = transaction.CreateCommand(
                    "insert into \"Documents\" (\"DocID\", \"DocMuniment\", \"DocType\", \"DocParent\", \"DocName\", "
                    "\"DocFullName\", \"DocExt\", \"DocElement\") values (?DocID, ?DocMuniment, ?DocType, "
                    "?DocParent, ?DocName, ?DocFullName, ?DocExt, ?DocElement) returning \"DocVersion\"");
                const auto insertDsc = transaction.CreateCommand(
                    "insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", "
                    "\"DscdDescriptor\", \"DscdValue\") values ('Documents', ?DscdVersion, ?DscdID, ?DscdNumber, "
                    "?DscdDescriptor, ?DscdValue)");
                // The copy's search data is the original's as it is, not made again from its text.
                const auto copySearch = transaction.CreateCommand(
                    "update \"Attachments\" set \"AttData\" = (select \"AttData\" from \"Attachments\" where \"AttID\" "
                    "= ?Source) where \"AttID\" = ?Target");
                std::map<Int64, Int64> copied;
                for (const TprmIDNode* node : CheckedVisibleNodes()) {
                    const Int64 source = node->ID();
                    kvFields::WriteAsInt64(readDoc->Param("DocID"), source);
                    if (!readDoc->Execute(true) || readDoc->Done()) continue; // gone, or out of sight
                    const Int64 sourceParent = kvFields::ReadAsInt64(readDoc->Field("DocParent"));
                    const Int64 sourceVersion = kvFields::ReadAsInt64(readDoc->Field("DocVersion"));
                    const std::string name = kvFields::ReadAsString(readDoc->Field("DocName"));
                    if (!newID->Execute(true) || newID->Done())
                        throw EprmException("Cannot create a document: the sequence \"SeqDocID\" gave no id");
                    const Int64 id = kvFields::ReadAsInt64(newID->Fields()->Items(0));
                    copied[source] = id;
                    const auto parent = copied.find(sourceParent);
                    kvFields::WriteAsInt64(insertDoc->Param("DocID"), id);
                    kvFields::WriteAsInt64(insertDoc->Param("DocParent"),
                                           parent != copied.end() ? parent->second : FInfo.RefNumber);
                    kvFields::WriteAsInteger(insertDoc->Param("DocMuniment"), FInfo.RefMuniment);
                    kvFields::WriteAsForeign(insertDoc->Param("DocType"),
                                             kvFields::ReadAsInt64(readDoc->Field("DocType")));
                    kvFields::WriteAsForeign(insertDoc->Param("DocElement"), FInfo.RefData);
                    kvFields::WriteAsString(insertDoc->Param("DocName"), name);
                    kvFields::WriteAsNullString(insertDoc->Param("DocFullName"),
                                                kvFields::ReadAsString(readDoc->Field("DocFullName")));
                    kvFields::WriteAsNullString(insertDoc->Param("DocExt"),
                                                kvFields::ReadAsString(readDoc->Field("DocExt")));
                    if (!insertDoc->Execute(true) || insertDoc->Done())
                        throw EprmException("Cannot copy the document \"" + name + "\"{$t-}");
                    const Int64 version = kvFields::ReadAsInt64(insertDoc->Fields()->Items(0));

                    std::vector<TArchWizAtt> attachments;
                    kvFields::WriteAsInt64(readAtt->Param("AttRefID"), source);
                    for (bool more = readAtt->Execute(true); more && !readAtt->Done(); more = readAtt->Next()) {
                        TArchWizAtt att{kvFields::ReadAsInt64(readAtt->Field("AttID")), {}};
                        att.Rec.Guid = "Documents";
                        att.Rec.TypeFld = kvFields::ReadAsInteger(readAtt->Field("AttType"));
                        att.Rec.RefMuniment = 0;
                        att.Rec.RefID = id;
                        att.Rec.RefNumber = 0;
                        att.Rec.Name = kvFields::ReadAsString(readAtt->Field("AttName"));
                        att.Rec.Caption = kvFields::ReadAsString(readAtt->Field("AttCaption"));
                        att.Rec.Size = kvFields::ReadAsInt64(readAtt->Field("AttSize"));
                        att.Rec.Extension = kvFields::ReadAsString(readAtt->Field("AttExtension"));
                        att.Rec.OID = kvFields::ReadAsString(readAtt->Field("AttOID"));
                        attachments.push_back(std::move(att));
                    }
                    for (TArchWizAtt& att : attachments) {
                        const std::string key = att.Rec.OID;
                        att.Rec.OID.clear();
                        if (!session.CopyAttachemnt(att.Rec, key)) {
                            report.SkippedAttachments.push_back(name + ": " + att.Rec.Name + att.Rec.Extension);
                            continue;
                        }
                        kvFields::WriteAsInt64(copySearch->Param("Source"), att.ID);
                        kvFields::WriteAsInt64(copySearch->Param("Target"), att.Rec.ID);
                        (void)copySearch->Execute(false);
                    }

                    // The values of the version the source shows now, given the copy's version.
                    std::vector<TArchWizValue> values;
                    kvFields::WriteAsInt64(readDsc->Param("DscdID"), source);
                    kvFields::WriteAsInt64(readDsc->Param("DscdVersion"), sourceVersion);
                    for (bool more = readDsc->Execute(true); more && !readDsc->Done(); more = readDsc->Next())
                        values.push_back({kvFields::ReadAsInteger(readDsc->Field("DscdNumber")),
                                          kvFields::ReadAsInteger(readDsc->Field("DscdDescriptor")),
                                          kvFields::ReadAsString(readDsc->Field("DscdValue"))});
                    for (const TArchWizValue& value : values) {
                        kvFields::WriteAsInt64(insertDsc->Param("DscdVersion"), version);
                        kvFields::WriteAsInt64(insertDsc->Param("DscdID"), id);
                        kvFields::WriteAsInteger(insertDsc->Param("DscdNumber"), value.Number);
                        kvFields::WriteAsInteger(insertDsc->Param("DscdDescriptor"), value.Descriptor);
                        kvFields::WriteAsString(insertDsc->Param("DscdValue"), value.Value);
                        (void)insertDsc->Execute(false);
                    }
                }
            },
            false);
    } catch (...) {
        ArchWizTimeInGauge(started);
        throw;
    }
    ArchWizTimeInGauge(started);
    return report;
}

void TArchiveImportWizardForm::MoveDocuments() {
    TkvcSQLTransaction& transaction = ArchWizTransaction();
    const auto started = std::chrono::steady_clock::now();
    const TArchWizStatus status(ArchiveImportWizard::ImportingStatus);
    try {
        prmDB::TRExecute(
            transaction,
            [&](TkvcSQLTransaction&) {
                ArchWizCheckTarget(transaction, "Documents", FInfo.RefNumber);
                TvqrAgent* agent = vqrAgent();
                if (agent == nullptr) throw EprmException("Cannot move documents: the documents agent is not open");
                // The run is one new archive version; each moved document and its current values take it.
                const Int64 runVersion = agent->NewVersion();
                if (runVersion == 0) throw EprmException("Cannot move documents: no new archive version");
                const auto update = transaction.CreateCommand(
                    "update \"Documents\" set \"DocMuniment\" = ?DocMuniment, \"DocElement\" = ?DocElement, "
                    "\"DocParent\" = ?DocParent, \"DocVersion\" = ?DocVersion where \"DocID\" = ?DocID returning "
                    "\"DocVersion\"");
                kvFields::WriteAsInt64(update->Param("DocVersion"), runVersion);
                const auto reversion = transaction.CreateCommand(
                    "update \"DscData\" set \"DscdVersion\" = ?NewVersion where \"DscdGuid\" = ?DscdGuid and "
                    "\"DscdID\" = ?DscdID and \"DscdVersion\" = ?OldVersion");
                std::map<Int64, Int64> moved;
                for (const TprmIDNode* node : CheckedVisibleNodes()) {
                    const Int64 id = node->ID();
                    ArchWizCheckVisible(transaction, id);
                    const Int64 oldVersion = agent->LookupDocVersion(id);
                    moved[id] = id;
                    const bool parentMoved = moved.count(node->ParentID()) != 0;
                    kvFields::WriteAsInt64(update->Param("DocID"), id);
                    kvFields::WriteAsInt64(update->Param("DocParent"),
                                           parentMoved ? Int64(node->ParentID()) : Int64(FInfo.RefNumber));
                    kvFields::WriteAsInteger(update->Param("DocMuniment"), FInfo.RefMuniment);
                    kvFields::WriteAsForeign(update->Param("DocElement"), FInfo.RefData);
                    if (!update->Execute(true) || update->Done()) continue;
                    const Int64 newVersion = kvFields::ReadAsInt64(update->Fields()->Items(0));
                    kvFields::WriteAsString(reversion->Param("DscdGuid"), "Documents");
                    kvFields::WriteAsInt64(reversion->Param("DscdID"), id);
                    kvFields::WriteAsInt64(reversion->Param("NewVersion"), newVersion);
                    kvFields::WriteAsInt64(reversion->Param("OldVersion"), oldVersion);
                    (void)reversion->Execute(false);
                }
            },
            false);
    } catch (...) {
        ArchWizTimeInGauge(started);
        throw;
    }
    ArchWizTimeInGauge(started);
}

void TArchiveImportWizardForm::ImportsBtnClick() {
    ArchiveImportWizard::TCopyReport report;
    try {
        if (MoveChk.Checked())
            MoveDocuments();
        else
            report = CopyDocuments();
    } catch (const std::exception& error) {
        (void)prmEngines::MsgError(std::string(error.what()) + "{$t-}");
        return;
    }
    if (!report.SkippedAttachments.empty()) {
        std::string text = prmLangs::_(std::string(ArchiveImportWizard::SkippedMsg));
        for (const std::string& skipped : report.SkippedAttachments)
            text += "\n" + skipped;
        (void)prmEngines::MsgWarning(text + "{$t-}");
    }
    SetModalResult(mrOk);
}

// ---------------------------------------------------------------- another document's attachments

void TAttImportWizardGrid::CreateColumns() {
    TvqrGrid::CreateColumns();
    CheckCol = TprmCustomColumn::AutoCreate<TprmBooleanColumn>(this, "CheckCol", "Check", 60, "");
    NameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "NameCol", "Name", 320, "");
}

TAttImportWizardForm::TAttImportWizardForm() : AttGridOwned(rtl::New<TAttImportWizardGrid>()), AttGrid(*AttGridOwned) {
    vqeDialogControls::Frame(*this, "AttImportWizardForm", ArchiveImportWizard::AttCaption, 460, 420, true);
    vqrPlace::EditColumn(
        this, {{&DocParentEdit, "DocParentEdit", "الوثيقة", 8}, {&SourceDocEdit, "SourceDocEdit", "الوثيقة", 38}}, 8,
        444, 70);
    DocParentEdit.SetReadOnly(true);
    SourceDocEdit.OnDataChanged = [this] {
        FSource = SourceDocEdit.Data();
        Reload();
    };
    AttGrid.SetName("AttGrid");
    AttGrid.SetParent(this);
    AttGrid.SetBounds(8, 70, 444, 300);
    if (AttGrid.NameCol != nullptr) AttGrid.NameCol->SetReadOnly(true);
    vqeScreensLayout::PlaceButton(ImportsBtn, this, "ImportsBtn", "استيراد", {8, 380, 108, 412});
    ImportsBtn.SetDefault(true);
    ImportsBtn.OnClick = [this] { ImportsBtnClick(); };
    CloseBtn.SetName("CloseBtn");
    CloseBtn.SetCaption("اغلاق");
    CloseBtn.SetParent(this);
    CloseBtn.SetBounds(356, 380, 96, 32);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TAttImportWizardForm::~TAttImportWizardForm() {
    BeforeDestruction();
    SourceDocEdit.OnDataChanged = nullptr;
    for (TControl* control :
         std::initializer_list<TControl*>{&DocParentEdit, &SourceDocEdit, &AttGrid, &ImportsBtn, &CloseBtn})
        control->SetParent(nullptr);
}

void TAttImportWizardForm::SetJurInfo(const TAttachmentsInfo& vInfo) {
    FInfo = vInfo;
    DocParentEdit.SetText(FInfo.RefName);
}

void TAttImportWizardForm::Reload() {
    const prmGrids::TUpdateScope update(AttGrid);
    AttGrid.Clear();
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = session != nullptr ? session->GetTransaction() : nullptr;
    if (transaction == nullptr || FSource == 0 || !ArchWizDocVisible(*transaction, FSource)) return;
    const auto command = transaction->CreateCommand(
        "select \"AttID\", \"AttName\", \"AttCaption\" from \"Attachments\" where \"AttGuid\" = 'Documents' and "
        "\"AttRefID\" = ?AttRefID order by \"AttID\"");
    kvFields::WriteAsInt64(command->Param("AttRefID"), FSource);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next(), ++row) {
        AttGrid.Columns()->GetForceRows(row)->SetTag(kvFields::ReadAsInt64(command->Field("AttID")));
        AttGrid.CheckCol->GetForceCells(row)->SetAsBoolean(true);
        std::string name = kvFields::ReadAsString(command->Field("AttCaption"));
        if (name.empty()) name = kvFields::ReadAsString(command->Field("AttName"));
        AttGrid.NameCol->GetForceCells(row)->SetAsString(name);
    }
}

void TAttImportWizardForm::MoveAttachments() {
    TkvcSQLTransaction& transaction = ArchWizTransaction();
    prmDB::TRExecute(
        transaction,
        [&](TkvcSQLTransaction&) {
            ArchWizCheckVisible(transaction, FSource);
            if (FInfo.RefID == 0) throw EprmException(prmLangs::_(std::string(ArchiveImportWizard::NoAccessMsg)));
            ArchWizCheckTarget(transaction, FInfo.Guid, FInfo.RefID);
            // Only an attachment still of the source document moves, whatever a row's tag says.
            const auto move = transaction.CreateCommand(
                "update \"Attachments\" set \"AttGuid\" = ?AttGuid, \"AttRefMuniment\" = ?AttRefMuniment, "
                "\"AttRefID\" = ?AttRefID, \"AttRefNumber\" = ?AttRefNumber where \"AttID\" = ?AttID and "
                "\"AttGuid\" = 'Documents' and \"AttRefID\" = ?Source returning \"AttID\"");
            kvFields::WriteAsString(move->Param("AttGuid"), FInfo.Guid);
            kvFields::WriteAsInteger(move->Param("AttRefMuniment"), FInfo.RefMuniment);
            kvFields::WriteAsInt64(move->Param("AttRefID"), FInfo.RefID);
            kvFields::WriteAsInt64(move->Param("AttRefNumber"), FInfo.RefNumber);
            kvFields::WriteAsInt64(move->Param("Source"), FSource);
            for (Integer row = 0; row < AttGrid.RowCount(); ++row) {
                const Int64 id = AttGrid.Columns()->GetRowsTag(row);
                if (id == 0 || AttGrid.CheckCol->GetCells(row) == nullptr ||
                    !AttGrid.CheckCol->GetCells(row)->AsBoolean())
                    continue;
                kvFields::WriteAsInt64(move->Param("AttID"), id);
                (void)move->Execute(true);
            }
        },
        false);
}

void TAttImportWizardForm::ImportsBtnClick() {
    try {
        MoveAttachments();
    } catch (const std::exception& error) {
        (void)prmEngines::MsgError(std::string(error.what()) + "{$t-}");
        return;
    }
    SetModalResult(mrOk);
}

// ---------------------------------------------------------------- the clipboard

TClipImportWizardForm::TClipImportWizardForm() {
    vqeDialogControls::Frame(*this, "ClipImportWizardForm", ArchiveImportWizard::ClipCaption, 460, 460, true);
    vqrPlace::EditColumn(this,
                         {{&MunEdit, "MunEdit", "المستند", 8},
                          {&UsersEdit, "UsersEdit", "المستخدم", 38},
                          {&DocumentsEdit, "DocumentsEdit", "الوثيقة", 68},
                          {&NameEdit, "NameEdit", "الاسم", 98}},
                         8, 444, 70);
    MunEdit.SetReadOnly(true);
    UsersEdit.SetReadOnly(true);
    DocumentsEdit.SetReadOnly(true);
    Image.SetName("Image");
    Image.SetParent(this);
    Image.SetBounds(8, 130, 444, 250);
    Image.SetCenter(true);
    Image.SetStretch(false);
    Memo.SetName("Memo");
    Memo.SetParent(this);
    Memo.SetBounds(8, 130, 444, 250);
    Memo.SetReadOnly(true);
    vqeScreensLayout::PlaceButton(ImportsBtn, this, "ImportsBtn", "استيراد", {8, 392, 108, 424});
    ImportsBtn.SetDefault(true);
    ImportsBtn.OnClick = [this] { ImportsBtnClick(); };
    CloseBtn.SetName("CloseBtn");
    CloseBtn.SetCaption("اغلاق");
    CloseBtn.SetParent(this);
    CloseBtn.SetBounds(356, 392, 96, 32);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, 438, 460, 22);
    StatusBar.SetAlign(alBottom);
    for (Integer width : {100, 100, 100, 500})
        StatusBar.AddPanel().Width = width;
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TClipImportWizardForm::~TClipImportWizardForm() {
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{&MunEdit, &UsersEdit, &DocumentsEdit, &NameEdit, &Image,
                                                              &Memo, &ImportsBtn, &CloseBtn, &StatusBar})
        control->SetParent(nullptr);
}

void TClipImportWizardForm::SetJurInfo(const TAttachmentsInfo& vInfo) {
    FInfo = vInfo;
    MunEdit.SetData(FInfo.RefMuniment);
    DocumentsEdit.SetText(FInfo.RefName);
    if (const TvqeSession* session = vqeSession(); session != nullptr && session->LoginUser() != nullptr)
        UsersEdit.SetData(session->LoginUser()->ID);

    const std::unique_ptr<TMemoryStream> stream = prmUtils::GetClipboardStream(
        {prmUtils::CF_PNG(), prmUtils::CF_IMAGEPNG(), osDesktop::CF_PICTURE(), osDesktop::CF_TEXT});
    const std::string kind = prmUtils::FindImageClass(*stream);
    TBytes bytes(static_cast<size_t>(stream->Size()));
    stream->SetPosition(0);
    if (!bytes.empty()) (void)stream->Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    FIsImage = false;
    if (!kind.empty()) {
        TPicture picture;
        try {
            picture.LoadFromBytes(bytes);
        } catch (const std::exception&) {
        }
        if (!picture.Empty()) {
            FIsImage = true;
            FBytes = std::move(bytes);
            // The picture keeps its own format, and its name says which.
            FImageExt = kind == "JPEG" ? ".jpg" : ".png";
            Image.SetPicture(picture);
        }
    }
    if (!FIsImage) {
        // Clipboard text may end in NUL bytes; the text stops at the first.
        const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        Memo.SetText(text.substr(0, text.find('\0')));
        // Text put only as UTF-16 is read from there.
        if (Memo.Text().empty()) Memo.SetText(osDesktop::Desktop().ClipboardText());
    }
    Image.SetVisible(FIsImage);
    Memo.SetVisible(!FIsImage);
}

void TClipImportWizardForm::ImportData() {
    const auto started = std::chrono::steady_clock::now();
    TMemoryStream stream;
    std::string extension;
    if (FIsImage) {
        extension = FImageExt;
        if (!FBytes.empty()) (void)stream.Write(FBytes.data(), static_cast<int32_t>(FBytes.size()));
    } else {
        extension = ".txt";
        const std::string text = Memo.Text();
        if (!text.empty()) (void)stream.Write(text.data(), static_cast<int32_t>(text.size()));
    }
    if (stream.Size() == 0) return;
    stream.SetPosition(0);
    TAttachmentsRec rec;
    rec.Guid = FInfo.Guid;
    rec.RefMuniment = FInfo.RefMuniment;
    rec.RefID = FInfo.RefID;
    rec.RefNumber = FInfo.RefNumber;
    const std::string name = rtl::Trim(NameEdit.Text());
    rec.Name = name.empty() ? std::string("Document") : name;
    rec.Size = stream.Size();
    rec.Extension = extension;
    rec.TypeFld = 0;
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->InsertAttachemnt(rec, stream) == 0)
        throw EprmException("Cannot store the clipboard's content{$t-}");
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    prmClasses::LogWrite(rtl::Format("Import Time: %d ms", {static_cast<Int64>(elapsed)}));
}

void TClipImportWizardForm::ImportsBtnClick() {
    try {
        TkvcSQLTransaction& transaction = ArchWizTransaction();
        ArchWizCheckTarget(transaction, FInfo.Guid, FInfo.RefID);
        prmDB::TRExecute(
            transaction, [this](TkvcSQLTransaction&) { ImportData(); }, false);
    } catch (const std::exception& error) {
        (void)prmEngines::MsgError(std::string(error.what()) + "{$t-}");
        return;
    }
    SetModalResult(mrOk);
}
