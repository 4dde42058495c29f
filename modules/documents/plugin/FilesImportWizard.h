#pragma once

// The files wizards of the archives plug-in. TFilesImportWizard builds a tree
// of folders and files from the user's choices and filters and, for
// documents, makes every folder and file a document of the archive (the file
// attached to its document, with optional descriptor values read from the
// file), or, for attachments, adds every file as an attachment of the target.
// TAttachmentsImportWizard is the quick way to attachments: a file-open
// dialog with several files and nothing else. Each import runs in one level
// of the session's transaction: a failure leaves nothing of that run behind.
// Main thread only.

#include "modules/documents/vqrClasses.h"
#include "modules/documents/vqrCtrls.h"
#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeDscEdits.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsImageButtons.h"
#include "framework/controls/prmCtrlsToggles.h"
#include "framework/dbcontrols/prmFileTree.h"
#include "framework/designers/pmrStatusBar.h"

#include "platform/toolkit/tkStdCtrls.h"
#include "platform/toolkit/tkToolbars.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace FilesImportWizard {

inline constexpr std::string_view Caption = "استيراد ملفات";
// Attachments mode without a target record.
inline constexpr std::string_view NoTargetMsg = "يجب تحديد الوثيقة";
inline constexpr std::string_view QuickNoTargetMsg = "لم يتم تحديد الوثيقة";
inline constexpr std::string_view DocumentsStatus = "استيراد الملفات";
inline constexpr std::string_view AttachmentsStatus = "استيراد المرفقات";
inline constexpr std::string_view LoadingTreeStatus = "تحميل شجرة الملفات";

} // namespace FilesImportWizard

class TFilesImportWizard : public TvqrImportWizard {
public:
    std::string ClassName() const override { return "TFilesImportWizard"; }

protected:
    // The dialog for the target in that mode, modal; true when it closed with OK.
    void DoExecute(TAttachmentsInfo vInfo, TvqrImportWizardMode vMode, bool& vResult) override;
};

class TAttachmentsImportWizard : public TvqrImportWizard {
public:
    std::string ClassName() const override { return "TAttachmentsImportWizard"; }
    TvqrImportWizardModes SupportModes() const override { return {iwmAttachments}; }

    // Every file of the list, in order, an attachment of the target with its
    // text indexed, all or nothing.
    static void ImportList(const TAttachmentsInfo& vInfo, const std::vector<std::string>& vFiles);

protected:
    // Without a target record a message and false; else the file-open
    // dialog with several files: true when files were chosen and imported.
    void DoExecute(TAttachmentsInfo vInfo, TvqrImportWizardMode vMode, bool& vResult) override;
};

class TFilesImportWizardForm : public TvqrForm {
public:
    TFilesImportWizardForm();
    ~TFilesImportWizardForm() override;
    std::string ClassName() const override { return "TFilesImportWizardForm"; }

    const TAttachmentsInfo& Info() const { return FInfo; }
    TvqrImportWizardMode ImportMode() const { return FImportMode; }
    void SetImportMode(TvqrImportWizardMode Value) { FImportMode = Value; }
    // Keeps the target; shows its name and the logged-in user.
    void SeTAttachmentsInfo(const TAttachmentsInfo& vInfo);
    // "Folders: %d", "Files: %d", "Size: %f MB"; the path panel cleared.
    void UpdateStatus();
    // The tree's filter from the mask list, the sizes (KB) and the dates.
    TprmFileFilters Filters() const;
    // Adds one file or a folder with everything below it that passes the filters.
    void AddPath(const std::string& vPath);
    // The two imports, each in one level of the session's transaction;
    // raise, leaving nothing written, on a failure.
    void ImportAsDocuments();
    void ImportAsAttachments();

    TTBXToolbar Toolbar;
    TTBXItem* AddFilesMnu = nullptr;
    TTBXItem* AddFolderMnu = nullptr;
    std::unique_ptr<TprmFileTree> FileTreeOwned;
    TprmFileTree& FileTree;
    TprmEdit DocumentsEdit;
    TvqrDocTypesEdit FolderDocTypeEdit;
    TvqrDocTypesEdit FileDocTypeEdit;
    TvqeDescriptorsEdit DscCreateDateEdit;
    TvqeDescriptorsEdit DscUpdateDateEdit;
    TvqeDescriptorsEdit DscAttributeEdit;
    TLabel DocExtensionLbl;
    std::unique_ptr<TDocExtension> DocExtensionOwned;
    TDocExtension& DocExtension;
    TprmEdit MinSizeEdit;
    TprmEdit MaxSizeEdit;
    TprmDateEdit FromDateEdit;
    TprmDateEdit ToDateEdit;
    TprmCheckBox AutoSelectFileTypeChk;
    TprmCheckBox FilesAsAttachmentsChk;
    TprmCheckBox ImportNamesChk;
    TprmCheckBox DocIndexingChk;
    TButton ImportBtn;
    TprmCloseBtn CloseBtn;
    // Folders, files, size, the current path.
    TpmrStatusBar StatusBar;

    // The handlers, reachable for the menus and tests.
    void AddFilesMnuClick();
    void AddFolderMnuClick();
    // The tree's context menu (the menu holder's items): "CollapseAllMnu",
    // "ExpandAllMnu" and "DeleteMnu", the last freeing the selected node.
    void TreePopupMenu();
    void CollapseAllMnuClick();
    void ExpandAllMnuClick();
    void DeleteMnuClick();
    void ImportBtnClick();

protected:
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }

private:
    void FileDocTypeEditDataChanged();
    Integer FileTreeGetImageIndex(TprmTreeNode* vNode) const;
    void FileTreeAcceptFile(const std::string& vPath, bool& vAccept);
    void Step(Integer& vSteps, Integer vTotal) const;
    void ShowPath(const std::string& vPath);
    // Every control but the close button on or off while an import runs.
    void SetControlsEnabled(bool vEnabled);

    TAttachmentsInfo FInfo;
    TvqrImportWizardMode FImportMode = iwmNone;
};
