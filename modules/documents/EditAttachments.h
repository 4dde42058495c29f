#pragma once

// The attachments editor: the files of one owner (any record of any module)
// in the attachments table, added by the import wizards, by files dropped on
// the dialog (local file URLs of a drop, in drop order) and by Ctrl+V (the
// wizard "ClipImportWizard"), opened, edited, exported and deleted through
// the table. It installs itself as vqrDBCtrls::EditAttachmentsEntry, so the
// documents forms reach it. Main thread only.

#include "modules/documents/vqrDBCtrls.h"
#include "modules/documents/vqrGrids.h"

#include "framework/designers/pmrStatusBar.h"

#include "platform/toolkit/tkExtCtrls.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QDropEvent;
class QObject;
class QWidget;

namespace EditAttachments {
inline constexpr std::string_view Caption = "المرفقات";
// The privilege that admits dropped files, and the clipboard's wizard.
inline constexpr std::string_view DropPrivilege = "AttachmentsImportWizard";
inline constexpr std::string_view ClipWizard = "ClipImportWizard";
} // namespace EditAttachments

// The files of one drop: the local paths of its URLs in the order the drop
// lists them, and where it happened (client coordinates). URLs that are no
// local files are left out.
class TFileCatcher : public TObject {
public:
    explicit TFileCatcher(const QDropEvent& vDrop);
    TFileCatcher(std::vector<std::string> vFiles, TPoint vDropPoint);
    std::string ClassName() const override { return "TFileCatcher"; }

    Integer FileCount() const { return Integer(FFiles.size()); }
    const std::string& Files(Integer vIndex) const { return FFiles.at(size_t(vIndex)); }
    TPoint DropPoint() const { return FDropPoint; }

private:
    std::vector<std::string> FFiles;
    TPoint FDropPoint;
};

// Dialog, right to left, 773 x 454: the table over the client area beside
// the side links, a status bar of seven panels.
class TEditAttachmentsForm : public TvqrForm {
public:
    TEditAttachmentsForm();
    ~TEditAttachmentsForm() override;
    std::string ClassName() const override { return "TEditAttachmentsForm"; }

    const TAttachmentsInfo& Info() const { return FInfo; }
    void SetInfo(const TAttachmentsInfo& vInfo) { FInfo = vInfo; }
    TvqrAttachmentsTable& AttachmentsTable() { return *FAttachmentsTable; }
    TpmrStatusBar StatusBar;
    TTimer ReloadTimer;

    // The table on the owner again, and "evntShowImages" with "Guid" and "RefID".
    void Reload();
    void ReloadTimerTimer();
    // A row with an attachment: "evntShowImages" with its "ID" too.
    void AttachmentsTableRowChanged();
    // Tag 100 edits the current attachment, any other opens it.
    void EditCurrentClick(Int64 vTag);
    void DeleteCurrentClick();
    void ExportCurrentClick();
    // The wizard in the attachments mode for the owner; a success reloads.
    void ImportWizardsClick(TvqrImportWizard* vWizard);
    // Ctrl+V: "ClipImportWizard" for the form's seed; a success reloads.
    void PasteClick();
    // With "AttachmentsImportWizard": every file imported as an attachment
    // of the owner in the catcher's order, then one reload; nothing without
    // the privilege or files. The number imported.
    Integer DropFiles(const TFileCatcher& vCatcher);

    void KeyDown(Word& Key, TShiftState Shift) override;
    void ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params,
                      bool& Handled) override;

protected:
    void DoParamsUpdated() override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoBuildLinks() override;
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }

private:
    std::unique_ptr<TvqrAttachmentsTable> FAttachmentsTable;
    // The window that takes the drops, once it exists.
    void InstallDropTarget();

    std::unique_ptr<QObject> FDropFilter;
    QWidget* FDropWidget = nullptr;
    TAttachmentsInfo FInfo;
};

namespace EditAttachments {
// Without a GUID or an id, the validator's messages ("archives->msgMissingGuid",
// "archives->msgMissingRefID") and false; else the dialog on vInfo with the
// caller's bag, shown modally, and true.
bool DoEditAttachments(const TAttachmentsInfo& vInfo, const std::shared_ptr<IMiscParams>& vParams);
bool DoEditAttachments(const std::string& vGuid, Integer vRefID, Integer vRefNumber, Integer vRefMuniment,
                       const std::string& vRefName, const std::shared_ptr<IMiscParams>& vParams);
} // namespace EditAttachments
