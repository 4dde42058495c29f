#pragma once

// The archive browser: a document card of one archives kind (optionally
// bound to one element) beside the tree of the kind's documents, with the
// document's descriptors and attachments below. Opened only by the internal
// seed "ArchiveBrowser", run by name with "Muniment", "Caption", "Guid",
// "Element" and "SeedName"; opened on one document ("ID") it uses no tree.
//
// Main thread only.

#include "modules/documents/vqrDBCtrlsWorkflow.h"
#include "modules/documents/vqrGrids.h"

#include "framework/designers/pmrStatusBar.h"
#include "framework/objects/prmClassesLists.h"

#include <memory>
#include <string>

class TArchiveBrowserForm : public TvqrMunimentForm {
    std::unique_ptr<TvqrDocumentsTree> FDocTree;
    std::unique_ptr<TvqrDocDescriptorsGrid> FDescriptorsGrid;
    std::unique_ptr<TvqrDocAttachmentsGrid> FAttachmentsGrid;

public:
    TArchiveBrowserForm();
    ~TArchiveBrowserForm() override;
    std::string ClassName() const override { return "TArchiveBrowserForm"; }

    static constexpr std::string_view MsgDocTypeEmpty = "archives->msgDocTypeEmpty";

    // The archives kind of the form; nullptr when unknown.
    TArchivesMuniment* MunItem();
    bool UseTree() const { return FUseTree; }
    void SetUseTree(bool Value);
    Integer Element() const { return FElement; }

    void ReloadTree();
    // One document of the kind (and element) under vParent: its new id and
    // code; vDscGroup's descriptors listed on its version, numbered from 1.
    // False when the insert wrote nothing.
    bool InsertDocument(const std::string& vName, Int64 vParent, Integer vType, Integer vDscGroup, Int64& vID,
                        std::string& vCode);
    // The template's items, by ascending number, as documents under the node's document.
    void ApplayTemplate(Integer vID, TprmIDNode* vParentNode);
    // Exports the attachment vTag into a folder the user picks, under its
    // bare name (no folder of its stored name is followed).
    void ExportAttachmentsClick(Int64 vTag);
    // Shows the text extracted from the attachment vTag.
    void ExportTextClick(Int64 vTag);
    // Appends the attachment grid's export entries to the shared popup menu:
    // a current row and "ExportAttachments" held.
    void AttachmentsGridBuildMenu();
    // Opens the current attachment.
    void AttachmentsGridDblClick();

    // The tree menu's entries. A new card of the type, parent the selected node.
    void NewDocTypeClick(Integer vType);
    // The name dialog, then the template's document and its items under the
    // chosen parent (the root when its node is not in the tree), all in one
    // transaction: a failure rolls everything back and removes the new node.
    void NewDocTemplateClick(Integer vTemplate);
    // The name dialog, then a copy of the archive template's tree under the
    // chosen parent, in one transaction; the copy is loaded.
    void NewArcTemplateClick(Int64 vTemplate);
    // The template's items under the selected node, in one transaction.
    void ApplyDocTemplateClick(Integer vTemplate);
    // The wizard on the kind's documents; the tree and the card read again
    // when it imported.
    void ImportWizardsClick(TvqrImportWizard* vWizard);
    // The attachments editor on the current document.
    void AttachmentsClick();
    TAttachmentsInfo AttachmentsInfo();
    // Appends the tree's entries to the shared popup menu (browsing only).
    void DocTreeBuildMenu();
    // The key of the saved tree width, after the seed's name.
    static constexpr const char* DocTreeWidthKey = ".DocTreeWidth";
    static constexpr const char* AttImportEvent = "AttImport";

    TpmrStatusBar StatusBar;
    TvqrDocumentsTree& DocTree;
    TvqeDBEdit NameEdit;
    TvqeDBEdit DocCodeEdit;
    TvqrDocParentEdit DocParentEdit;
    TvqrDocTypesEdit DocTypeEdit;
    TvqeLevelsBox LevelsBox;
    TvqeDepartmentsEdit DepartmentsEdit;
    TvqeDBEdit TemplateEdit;
    TvqrDocDescriptorsGrid& DescriptorsGrid;
    TvqrDocAttachmentsGrid& AttachmentsGrid;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoParamsChanged() override;
    void DoParamsUpdated() override;
    void DoStartUp() override;
    void DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) override;
    void DoGatherInsertValues(std::vector<TSQLName>& vFields, std::vector<TSQLText>& vValues) override;
    void DoBeforePost(Int64 vID, TkvcSQLCommand& Command) override;
    void DoLoadID(Int64 vID) override;
    void DoClearData(TprmDBAction Action, bool KeepControls) override;
    void DoAcceptClearData(TControl* Control, ISQLCommand* Intf, TprmDBAction Action, bool& Accept) override;
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    void InitPostValidators() override;
    void DoAfterDelete(Int64 vID) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void DoBuildLinks(TprmDBState State) override;
    Integer DoGetSidesControlsWidth() override { return 120; }
    void DoReadCustomDefaults(bool vAll, TprmDefaultItems& vItems) override;
    void DoWriteCustomDefaults(bool vAll, TprmDefaultItems& vItems) override;
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;

public:
    // "AttImport" with the attachment's ID: its row of the attachment grid read again.
    void ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params, bool& Handled) override;

private:
    // A node for a new document under vParentNode (the root for nullptr).
    TprmIDNode* AddDocNode(const std::string& vName, const std::string& vCode, Int64 vID, TprmIDNode* vParentNode);
    // Whether the user holds vPrivilege on the browser's seed.
    bool Allows(const std::string& vPrivilege);
    // The selected node's document; 0 without one.
    Int64 SelectedDocID() const;
    void DocTreeSelectChanged();
    void DocTreeCanSelectChange(TprmTreeNode* vNewNode, bool& vAccept);
    Integer DocTreeGetImageIndex(const TprmTreeNode& vNode) const;
    void DocTreeDblClick();
    // The loaded document's node named, coded and placed under its parent's
    // node (the root without one); a document without a node gets one there,
    // and the tree reloads when its parent's node is missing. Then selected.
    void FollowRecord();

    TKeyArray FDocTypes;
    TKeyArray FDocTemplates;
    Integer FElement = 0;
    Integer FDefType = 0;
    bool FUseTree = true;
    bool FSyncingTree = false;
};
