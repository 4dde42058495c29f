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
    // Exports the attachment vTag into a folder the user picks.
    void ExportAttachmentsClick(Int64 vTag);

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

private:
    void DocTreeSelectChanged();
    void DocTreeCanSelectChange(TprmTreeNode* vNewNode, bool& vAccept);
    Integer DocTreeGetImageIndex(const TprmTreeNode& vNode) const;
    void DocTreeDblClick();
    // The loaded document's node named, coded and placed under its parent's.
    void FollowRecord();

    Integer FElement = 0;
    Integer FDefType = 0;
    bool FUseTree = true;
    bool FSyncingTree = false;
};
