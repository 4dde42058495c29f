#pragma once

// The documents module's own layer over the core screens: the form bases
// every documents screen (and the document-kind forms that show a workflow
// stage) derives from, the grid and look-up bases, the module's look-up
// edits and the grid columns that edit through them, the data-aware box of
// a document type's file extensions and the list box of document types.
//
// Every look-up runs on the ERP session's transaction. What the user types
// reaches SQL only as bound parameters; ids and names the program holds are
// written through the dialect (numbers, quoted identifiers). Main thread only.

#include "modules/documents/vqrClasses.h"
#include "modules/documents/vqrCtrls.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeDscEdits.h"
#include "core/screens/vqeReportForm.h"

#include "framework/dbcontrols/prmDBColumns.h"

#include <functional>
#include <memory>
#include <string>

namespace vqrDBCtrls {

// Where the forms reach the attachments editor of the documents module: the
// files of the owner (record family vGuid, id vRefID, second number
// vRefNumber, document kind vRefMuniment, display name vRefName) with the
// caller's bag. Empty until the editor's unit installs it; an empty entry
// opens nothing. Ids are 64-bit.
using TEditAttachmentsProc =
    std::function<bool(const std::string& vGuid, Int64 vRefID, Int64 vRefNumber, Integer vRefMuniment,
                       const std::string& vRefName, const std::shared_ptr<IMiscParams>& vParams)>;
TEditAttachmentsProc& EditAttachmentsEntry();

// The caption of the folder asked by ImportElmAttachments.
inline constexpr std::string_view ImportFolderCaption = "مجلد الصور";

} // namespace vqrDBCtrls

// ---------------------------------------------------------------- form bases

class TvqrForm : public TvqeForm {
public:
    std::string ClassName() const override { return "TvqrForm"; }

protected:
    std::string SupportLangSource() override { return "Archives"; }
};

// The base of the module's cards, with the attachment links of element cards.
class TvqrDBForm : public TvqeJournalForm {
public:
    std::string ClassName() const override { return "TvqrDBForm"; }

    // Each does nothing unless the form is browsing. Export: every
    // attachment of the table's elements under the user's documents folder,
    // which opens. Import: the files of a folder the user picks; the current
    // record is read again when something was imported.
    void ExportElmAttachments(TObject* Sender);
    void ImportElmAttachments(TObject* Sender);
    // The attachments editor on the card's element ("Elements", the ID, the
    // name editor's text); nothing on an unsaved card (ID 0).
    void ManageElmAttachments(TObject* Sender);

protected:
    std::string SupportLangSource() override { return "Archives"; }
};

// The form of a document kind whose documents may run through workflow
// stages: with the current stage item of its record.
class TvqrMunimentForm : public TvqeMunimentForm {
public:
    std::string ClassName() const override { return "TvqrMunimentForm"; }

    const std::string& Stage() const { return FStage; }
    Int64 StageID() const { return FStageID; }
    const std::string& StageSign() const { return FStageSign; }
    // "" without a stage, "stage[sign]" with a sign, else the stage.
    std::string StageText() const;
    // Whether the form's kind is known and uses document types.
    bool HasDocTypes();
    // The attachments editor on the document's journal ("Journals", the
    // journal, the ID, the kind); nothing while the document has no journal.
    void AttachmentsClick(TObject* Sender);

protected:
    // With document types: the current stage item's name, sign and id from
    // "viewMunCurrentStages" of the record's kind and id.
    TSQLText MakeSelectSQL(const TSQLGather& Gather) override;
    void DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) override;

private:
    std::string FStage;
    Int64 FStageID = 0; // DstmID: 64-bit
    std::string FStageSign;
};

class TvqrReportForm : public TvqeReportForm {
public:
    std::string ClassName() const override { return "TvqrReportForm"; }
};

class TvqrDBGrid : public TvqeDBGrid {
public:
    std::string ClassName() const override { return "TvqrDBGrid"; }
};

class TvqrTableGrid : public TvqeTableGrid {
public:
    std::string ClassName() const override { return "TvqrTableGrid"; }
};

class TvqrLookupEdit : public TvqeLookupEdit {
public:
    std::string ClassName() const override { return "TvqrLookupEdit"; }
};

// ---------------------------------------------------------------- look-up edits

// Workflow stages; with a document type only the stages listed for it.
class TvqrArcStagesEdit : public TvqrLookupEdit {
public:
    TvqrArcStagesEdit();
    std::string ClassName() const override { return "TvqrArcStagesEdit"; }
    Integer DocType = 0;

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

class TvqrAcsSignsEdit : public TvqrLookupEdit {
public:
    TvqrAcsSignsEdit();
    std::string ClassName() const override { return "TvqrAcsSignsEdit"; }
};

class TvqrDocTemplatesEdit : public TvqrLookupEdit {
public:
    TvqrDocTemplatesEdit();
    std::string ClassName() const override { return "TvqrDocTemplatesEdit"; }
};

// Documents: of one kind and element when given, always within the user's
// document levels and departments. Its drop-down and browser search words in
// the name, the code, the parent's name and the descriptor values.
class TvqrDocumentsEdit : public TvqrLookupEdit {
public:
    TvqrDocumentsEdit();
    std::string ClassName() const override { return "TvqrDocumentsEdit"; }
    Integer Muniment = 0; // 0: every kind
    Integer Element = 0;  // 0: every element

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
    // Every word must match one of the four texts; rows whose name or code
    // equals a word come first, then those that start with it, then those
    // that contain it (case ignored but for equality), then by name.
    void DoUpdateSQL(const std::string& vText, Integer vOffset, Integer vCount, bool vDroopy,
                     TSQLGather& vGather) override;
    // The documents agent shows the document's information and images.
    void DoDataChanged(Integer vData) override;

    // The parent column holds the parent's name (a view), not its id.
    bool FParentIsName = false;
};

// Documents as "viewDocuments" shows them: the parent's name is searched as
// the view gives it.
class TvqrFindDocumentsEdit : public TvqrDocumentsEdit {
public:
    TvqrFindDocumentsEdit();
    std::string ClassName() const override { return "TvqrFindDocumentsEdit"; }
};

// The parent of a document: never the document itself nor one below it,
// so the tree stays free of cycles. A stored parent still shows its name.
class TvqrDocParentEdit : public TvqrDocumentsEdit {
public:
    std::string ClassName() const override { return "TvqrDocParentEdit"; }
    Int64 Document = 0; // 0: every document is offered

protected:
    // The statements that offer choices (drop-down, browser, completion)
    // leave out the document and its subtree; naming a stored key does not.
    void DoUpdateSQL(const std::string& vText, Integer vOffset, Integer vCount, bool vDroopy,
                     TSQLGather& vGather) override;
    void DoUpdateFindSQL(const std::string& vField, TSQLGather& vGather) override;

private:
    void ExcludeSubtree(TSQLGather& vGather) const;
};

// The archives document kinds; a user who is no administrator gets the kinds
// he may use only; internal kinds only with ShowInternals.
class TvqrArchivesEdit : public TvqrLookupEdit {
public:
    TvqrArchivesEdit();
    std::string ClassName() const override { return "TvqrArchivesEdit"; }
    bool ShowInternals() const { return FShowInternals; }
    void SetShowInternals(bool Value) { FShowInternals = Value; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;

private:
    bool FShowInternals = false;
};

// Descriptor groups of documents ("Archives") and of workflow steps ("Workflow").
class TvqrDscGroupsEdit : public TvqeDscGroupsEdit {
public:
    TvqrDscGroupsEdit() { DcgGuid = vqrClasses::DscArchivesGuid; }
    std::string ClassName() const override { return "TvqrDscGroupsEdit"; }
};

class TwkfDscGroupsEdit : public TvqeDscGroupsEdit {
public:
    TwkfDscGroupsEdit() { DcgGuid = vqrClasses::DscWorkflowGuid; }
    std::string ClassName() const override { return "TwkfDscGroupsEdit"; }
};

// ---------------------------------------------------------------- grid columns

class TvqrArcStageCol : public TvqeLookupColumn<TvqrArcStagesEdit> {
public:
    std::string ClassName() const override { return "TvqrArcStageCol"; }
    Integer DocType = 0;

protected:
    void PresetEdit(TvqrArcStagesEdit& vEdit) override { vEdit.DocType = DocType; }
};

class TvqrAcsSignesCol : public TvqeLookupColumn<TvqrAcsSignsEdit> {
public:
    std::string ClassName() const override { return "TvqrAcsSignesCol"; }
};

namespace vqrDBCtrls {
// The document-type column of this unit; the descriptor grids' unit has a
// column of the same name, so each lives in its unit's namespace.
class TvqrDocTypeCol : public TvqeLookupColumn<TvqrDocTypesEdit> {
public:
    std::string ClassName() const override { return "TvqrDocTypeCol"; }
};
} // namespace vqrDBCtrls

class TvqrDscGroupsCol : public TvqeLookupColumn<TvqrDscGroupsEdit> {
public:
    std::string ClassName() const override { return "TvqrDscGroupsCol"; }
};

class TwkfDscGroupsCol : public TvqeLookupColumn<TwkfDscGroupsEdit> {
public:
    std::string ClassName() const override { return "TwkfDscGroupsCol"; }
};

// The document actions registered for the column's document type: caption
// shown, the action's GUID stored.
class TvqrActionGuidxxCol : public TprmDBListEditColumn {
public:
    std::string ClassName() const override { return "TvqrActionGuidxxCol"; }
    Integer DocType() const { return FDocType; }
    // A new type reads its class GUID (DocTypes.DctGuid) and rebuilds the items.
    void SetDocType(Integer Value);
    const std::string& DctGuid() const { return FDctGuid; }

protected:
    void DoCreateRuntimeItems() override;

private:
    Integer FDocType = 0;
    std::string FDctGuid;
};

// ---------------------------------------------------------------- boxes

// The file extensions of a document type bound to a column of the form.
class TDBDocExtension : public TDocExtension, public ISQLCommand {
public:
    std::string ClassName() const override { return "TDBDocExtension"; }

    const std::string& FieldText() const { return FFieldText; }
    void SetFieldText(const std::string& Value) { FFieldText = Value; }

    void ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) override;
    void WriteData(Int64 vID, TkvcSQLCommand* vCmd, TkvcParam* vParam, TkvcSQLTransaction* vTransaction) override;
    void ClearData() override;
    std::string GetDBField() override { return FFieldText; }
    void UpdateReadOnly(bool /*Value*/) override {}
    void LoadSecurity(TPrivileges* /*vPrivileges*/) override {}
    // The nearest parent data form, remembered once found; nullptr when none.
    TprmDBForm* ParentDBForm();

protected:
    // A change made through the menu puts the form into the edit state.
    void DoExtChanged() override;

private:
    std::string FFieldText;
    TprmDBForm* FParentDBForm = nullptr;
};

// The document types, "[ class ]" and name in two painted columns, found by
// a part of the name.
class TvqrDocTypesListBox : public TprmListBox {
public:
    std::string ClassName() const override { return "TvqrDocTypesListBox"; }
    const std::string& FindText() const { return FFindText; }
    // Another text reloads.
    void SetFindText(const std::string& Value);
    // The types whose name holds FindText (bound), by class GUID and name;
    // item 0 selected. Nothing without an ERP session.
    void Reload();

protected:
    void Created() override;

private:
    std::string FFindText;
};

// The workflow controls and the state-management forms' registry.
#include "modules/documents/vqrDBCtrlsWorkflow.h"
// The workflow reports' filter kinds.
#include "modules/documents/vqrDBCtrlsFilters.h"
