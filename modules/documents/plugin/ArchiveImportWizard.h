#pragma once

// Three wizards of the archives plug-in that take their material from inside
// the system or from the clipboard:
// - TArchiveImportWizard copies or moves checked documents of another
//   archive, with their attachments and descriptor values, under the target;
// - TAttImportWizard moves checked attachments of one document to the target
//   record;
// - TClipImportWizard stores the clipboard's picture or text as one
//   attachment of the target record.
// Each run is one level of the session's transaction: a failure leaves
// nothing of it behind. Only documents the user may see (his document levels
// and departments) are read, copied or moved. Main thread only.

#include "modules/documents/vqrClasses.h"
#include "modules/documents/vqrCtrls.h"
#include "modules/documents/vqrDBCtrls.h"
#include "modules/documents/vqrDBCtrlsWorkflow.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsImageButtons.h"
#include "framework/controls/prmCtrlsToggles.h"
#include "framework/designers/pmrStatusBar.h"
#include "framework/grids/prmColumns.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkMemo.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ArchiveImportWizard {

inline constexpr std::string_view ArchiveCaption = "استيراد من ارشيف";
inline constexpr std::string_view AttCaption = "استيراد من وثيقه";
inline constexpr std::string_view ClipCaption = "استيراد من الحافظه";
inline constexpr std::string_view ImportingStatus = "استيراد الوثائق";
inline constexpr std::string_view LoadingArchiveMsg = "messages->msgLoadingArchive";
// A copy that could not take every attachment along.
inline constexpr std::string_view SkippedMsg = "archives->msgImportSkippedAttachments";
// A document or record out of the user's sight.
inline constexpr std::string_view NoAccessMsg = "archives->msgImportNoAccess";

// What a copy could not take: "<document name>: <attachment name>" each.
struct TCopyReport {
    std::vector<std::string> SkippedAttachments;
};

} // namespace ArchiveImportWizard

class TArchiveImportWizard : public TvqrImportWizard {
public:
    std::string ClassName() const override { return "TArchiveImportWizard"; }
    TvqrImportWizardModes SupportModes() const override { return {iwmDocuments}; }

protected:
    void DoExecute(TAttachmentsInfo vInfo, TvqrImportWizardMode vMode, bool& vResult) override;
};

class TAttImportWizard : public TvqrImportWizard {
public:
    std::string ClassName() const override { return "TAttImportWizard"; }
    TvqrImportWizardModes SupportModes() const override { return {iwmAttachments}; }

protected:
    void DoExecute(TAttachmentsInfo vInfo, TvqrImportWizardMode vMode, bool& vResult) override;
};

class TClipImportWizard : public TvqrImportWizard {
public:
    std::string ClassName() const override { return "TClipImportWizard"; }
    TvqrImportWizardModes SupportModes() const override { return {iwmAttachments}; }
    // Whether the clipboard holds text or a picture.
    static bool ClipboardHasContent();

protected:
    // Nothing shown, result false, when the clipboard holds neither.
    void DoExecute(TAttachmentsInfo vInfo, TvqrImportWizardMode vMode, bool& vResult) override;
};

// ---------------------------------------------------------------- another archive

class TArchiveImportWizardForm : public TvqrForm {
public:
    TArchiveImportWizardForm();
    ~TArchiveImportWizardForm() override;
    std::string ClassName() const override { return "TArchiveImportWizardForm"; }

    const TAttachmentsInfo& Info() const { return FInfo; }
    void SetJurInfo(const TAttachmentsInfo& vInfo);
    // The documents of that archive in the tree.
    void LoadArchive(Integer vMuniment);
    // The checked documents of the visible tree, parents before children,
    // copied (new ids, copies of their attachments and of the descriptor
    // values of their current version) or moved (same ids, re-versioned)
    // under the target. Raise, writing nothing, on a failure.
    ArchiveImportWizard::TCopyReport CopyDocuments();
    void MoveDocuments();

    TprmEdit DocParentEdit;
    TvqrArchivesEdit ArchiveEdit;
    std::unique_ptr<TvqrDocumentsTree> DocTreeOwned;
    TvqrDocumentsTree& DocTree;
    TprmCheckBox MoveChk;
    TButton ImportsBtn;
    TprmCloseBtn CloseBtn;
    TpmrStatusBar StatusBar;

    void ImportsBtnClick();
    void DeleteMnuClick();

protected:
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }

private:
    Integer DocTreeGetImageIndex(TprmTreeNode* vNode) const;
    // The checked nodes that the user can see in the tree, in display order.
    std::vector<TprmIDNode*> CheckedVisibleNodes() const;

    TAttachmentsInfo FInfo;
};

// ---------------------------------------------------------------- another document's attachments

class TAttImportWizardGrid : public TvqrGrid {
public:
    std::string ClassName() const override { return "TAttImportWizardGrid"; }
    TprmBooleanColumn* CheckCol = nullptr;
    TprmStringColumn* NameCol = nullptr;

protected:
    void CreateColumns() override;
};

class TAttImportWizardForm : public TvqrForm {
public:
    TAttImportWizardForm();
    ~TAttImportWizardForm() override;
    std::string ClassName() const override { return "TAttImportWizardForm"; }

    const TAttachmentsInfo& Info() const { return FInfo; }
    void SetJurInfo(const TAttachmentsInfo& vInfo);
    // The source document's attachments, all checked; none when the user may
    // not see the document.
    void Reload();
    // The checked rows' attachments given to the target (kind, owner kind,
    // id and number), all in one transaction. Raises, moving nothing, when
    // the user may not see the source or the target document.
    void MoveAttachments();

    TprmEdit DocParentEdit;
    TvqrDocParentEdit SourceDocEdit;
    std::unique_ptr<TAttImportWizardGrid> AttGridOwned;
    TAttImportWizardGrid& AttGrid;
    TButton ImportsBtn;
    TprmCloseBtn CloseBtn;

    void ImportsBtnClick();

protected:
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }

private:
    TAttachmentsInfo FInfo;
    Int64 FSource = 0;
};

// ---------------------------------------------------------------- the clipboard

class TClipImportWizardForm : public TvqrForm {
public:
    TClipImportWizardForm();
    ~TClipImportWizardForm() override;
    std::string ClassName() const override { return "TClipImportWizardForm"; }

    const TAttachmentsInfo& Info() const { return FInfo; }
    bool IsImage() const { return FIsImage; }
    // Keeps the target and reads the clipboard: a PNG or JPEG picture into
    // the image, else its text into the memo.
    void SetJurInfo(const TAttachmentsInfo& vInfo);
    // One attachment of what was read; nothing for an empty one.
    void ImportData();

    TvqeMunimentsEdit MunEdit;
    TvqeUsersEdit UsersEdit;
    TprmEdit DocumentsEdit;
    TprmEdit NameEdit;
    TImage Image;
    TMemo Memo;
    TButton ImportsBtn;
    TprmCloseBtn CloseBtn;
    TpmrStatusBar StatusBar;

    void ImportsBtnClick();

protected:
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }

private:
    TAttachmentsInfo FInfo;
    bool FIsImage = false;
    TBytes FBytes; // the picture's own bytes
    std::string FImageExt;
};
