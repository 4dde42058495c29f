#pragma once

// The state-management form of archive documents ("Documents"): the
// document, read-only, with its tree, attachments and descriptor values,
// beside the workflow links of its base (vqrDBCtrlsWorkflow.h). The unit
// registers it in the state-management registry.

#include "modules/documents/vqrDBCtrlsWorkflow.h"
#include "modules/documents/vqrGrids.h"

#include "framework/designers/pmrStatusBar.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ManageDocStates {
inline constexpr std::string_view Caption = "اذارة حالات الوثيقة";
} // namespace ManageDocStates

// The document's files; a double click runs OnDblClick.
class TManageDocAttachmentsGrid : public TvqrDocAttachmentsGrid {
public:
    std::string ClassName() const override { return "TManageDocAttachmentsGrid"; }
    std::function<void()> OnDblClick;
    void DblClick() override {
        TvqrDocAttachmentsGrid::DblClick();
        if (OnDblClick) OnDblClick();
    }
};

// Right to left, 994 x 420.
class TManageDocStatesForm : public TvqrManageStatesForm {
public:
    TManageDocStatesForm();
    ~TManageDocStatesForm() override;
    std::string ClassName() const override { return "TManageDocStatesForm"; }
    static std::string DWFGuid() { return "Documents"; }

    TpmrStatusBar StatusBar;
    TvqrDocumentsTree& DocTree() { return *FDocTree; }
    TManageDocAttachmentsGrid& AttachmentsGrid() { return *FAttachmentsGrid; }
    TvqrDocDescriptorsGrid& DescriptorsGrid() { return *FDescriptorsGrid; }
    TvqeDBEdit NameEdit;
    TvqeDBEdit DocCodeEdit;
    TvqrDocParentEdit DocParentEdit;
    TvqrDocTypesEdit DocTypeEdit;
    TvqeLevelsBox LevelsBox;

    // The node chosen in the tree becomes the form's record.
    void DocTreeSelectChanged();
    // The file-type icon of a node's extension; else 1 for a node with
    // children, 0 for a leaf.
    Integer DocTreeGetImageIndex(const TprmTreeNode& vNode) const;
    // Opens the current row's attachment for editing.
    void AttachmentsGridDblClick();

protected:
    void DoStartUp() override;
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoLoadID(Int64 vID) override;
    // The document's own first file (type 0, number 0) and its kind.
    TSQLText MakeSelectSQL(const TSQLGather& Gather) override;
    void DoDocInfoChanged() override;

private:
    std::unique_ptr<TvqrDocumentsTree> FDocTree;
    std::unique_ptr<TManageDocAttachmentsGrid> FAttachmentsGrid;
    std::unique_ptr<TvqrDocDescriptorsGrid> FDescriptorsGrid;
};
