#pragma once

// The two scanner import wizards: each scanned page becomes an image
// attachment, of a new document of the archive (documents mode) or of the
// target record (attachments mode). Both scan through SANE
// (ScannerImportWizardSane.h): the "TWAIN" wizard from a source chosen in a
// list, with the device's own settings; the "WIA" wizard with the colour
// mode, resolution and brightness chosen in its dialog, which it keeps per
// user. A run's pages are stored in one transaction, committed once the
// device has sent its last page. Main thread only.

#include "modules/documents/plugin/ScannerImportWizardSane.h"
#include "modules/documents/vqrClasses.h"
#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsImageButtons.h"
#include "framework/controls/prmCtrlsToggles.h"
#include "framework/designers/pmrStatusBar.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TkvcSQLCommand;

namespace ScannerImportWizard {

inline constexpr std::string_view Caption = "استيراد من ماسح";
// Shown in attachments mode without a target record.
inline constexpr std::string_view NoTargetMsg = "يجب تحديد الوثيقة";
// Shown, the dialog left open, when no scanner is chosen or none answers.
inline constexpr std::string_view NoScannerMsg = "archives->msgNoScanner";

// The per-user options of the WIA dialog.
inline constexpr std::string_view LastScannerOption = "WIA_Last_Scanner";
inline constexpr std::string_view LastIntentOption = "WIA_Last_Intent";
inline constexpr std::string_view LastDPIOption = "WIA_Last_DPI";
inline constexpr std::string_view LastBrightnessOption = "WIA_Last_Brightness";
inline constexpr std::string_view LastNameOption = "WIA_Last_Name";

// The page formats WIA names.
inline constexpr std::string_view FormatPNG = "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}";
inline constexpr std::string_view FormatJPEG = "{B96B3CAE-0728-11D3-9D7B-0000F81EF32E}";

} // namespace ScannerImportWizard

// The scanners the TWAIN wizard lists: the library's devices, read again
// each time the dialog opens.
class TTwainSourceManager {
public:
    // The devices now; none when the library does not start.
    std::vector<vqrScanners::TScanDevice> Sources() const;
};

class TTwainImportWizard : public TvqrImportWizard {
public:
    TTwainImportWizard();
    ~TTwainImportWizard() override;
    std::string ClassName() const override { return "TTwainImportWizard"; }
    bool Enabled() const override { return true; }
    TTwainSourceManager* Twain() const { return FTwain.get(); }

protected:
    void DoExecute(TAttachmentsInfo vInfo, TvqrImportWizardMode vMode, bool& vResult) override;

private:
    std::unique_ptr<TTwainSourceManager> FTwain;
};

class TWIAImportWizard : public TvqrImportWizard {
public:
    std::string ClassName() const override { return "TWIAImportWizard"; }
    // Whether the library starts and lists a device; never raises.
    bool Enabled() const override;

protected:
    void DoExecute(TAttachmentsInfo vInfo, TvqrImportWizardMode vMode, bool& vResult) override;
};

class TWIA;
// One page: the scanner, the page's format id, and its encoded bytes (at
// their start).
using TWIAOnImage = std::function<void(TWIA& Sender, const std::string& FormatID, TStream& Image)>;

// A run of pages from one device with the settings given.
class TWIA {
public:
    explicit TWIA(std::string vDeviceID) : FDeviceID(std::move(vDeviceID)) {}
    const std::string& DeviceID() const { return FDeviceID; }

    // The device the user picks among those listed (the framework's pick
    // list), stored; false when he picks none or none is listed.
    bool Select();
    // Scans page after page, each handed to vOnImage, while the device takes
    // its pages from a feeder that still holds paper; one page from a
    // flatbed. Without a device it asks for one first; false, nothing
    // scanned, when none is chosen. Raises when the device is not connected
    // or fails.
    bool Scan(Integer vDPI, Integer vIntent, Integer vBrightness, const TWIAOnImage& vOnImage);

    // The device picker; the framework's pick list unless a test sets another.
    static std::function<bool(const std::vector<vqrScanners::TScanDevice>& Devices, Integer& Index)>& Picker();

private:
    std::string FDeviceID;
};

// What the two dialogs share: the target shown, the document type of new
// documents, and the storing of one page.
class TvqrScanImportForm : public TvqrForm {
public:
    TvqrScanImportForm();
    ~TvqrScanImportForm() override;
    std::string ClassName() const override { return "TvqrScanImportForm"; }

    const TAttachmentsInfo& Info() const { return FInfo; }
    TvqrImportWizardMode ImportMode() const { return FImportMode; }
    void SetImportMode(TvqrImportWizardMode vMode) { FImportMode = vMode; }

    TvqeMunimentsEdit MunEdit;
    TvqeUsersEdit UsersEdit;
    TprmEdit DocumentsEdit;
    TprmComboBox ScannerComboBox;
    TvqrDocTypesEdit FileDocTypeEdit;
    TprmCheckBox CompressImgChk;
    TButton ImportBtn;
    TprmCloseBtn CloseBtn;

protected:
    // The target shown: its kind, its name and the logged-in user.
    void ShowTarget(const TAttachmentsInfo& vInfo);
    // In documents mode the insert of the new documents.
    void InitCommands();
    void FreeCommands();
    // One page stored from vStream: in documents mode a new document named
    // vName under the target's number with the page as its attachment, else
    // an attachment of the target.
    void StorePage(TStream& vStream, const std::string& vName, const std::string& vExtension,
                   const std::string& vCaption);
    // The run of Import inside the session's transaction, committed after
    // it; rolled back and raised again on a failure. The buttons are off
    // meanwhile.
    void RunInTransaction(const std::function<void()>& vRun);
    virtual void Import() = 0;
    // The row of the next control.
    Integer PlaceEdit(TprmCustomEdit& vEdit, const char* vName, const char* vLabel, Integer vTop);

    TAttachmentsInfo FInfo;
    TvqrImportWizardMode FImportMode = iwmDocuments;
    std::unique_ptr<TkvcSQLCommand> FDocCMD;

private:
    void ImportBtnClick();
};

class TTwainImportWizardForm : public TvqrScanImportForm {
public:
    TTwainImportWizardForm();
    std::string ClassName() const override { return "TTwainImportWizardForm"; }

    void SetTwain(TTwainSourceManager* vTwain) { FTwain = vTwain; }
    // The target, and the sources listed, the first chosen.
    void SetJurInfo(const TAttachmentsInfo& vInfo);
    // Every page of the chosen source in one transaction; raises with
    // nothing stored when no source is chosen.
    void Import() override;

private:
    // One page: named "Scan" and six digits of the attachments' sequence.
    void DoAcquire(TStream& vStream, const std::string& vExtension);

    TTwainSourceManager* FTwain = nullptr;
};

class TWIAImportWizardForm : public TvqrScanImportForm {
public:
    TWIAImportWizardForm();
    // Stores the choices for the user, whatever the result.
    ~TWIAImportWizardForm() override;
    std::string ClassName() const override { return "TWIAImportWizardForm"; }

    // The target, the lists filled and the user's last choices proposed.
    void SetJurInfo(const TAttachmentsInfo& vInfo);
    void Import() override;
    // One page: named "Scan-" and the epoch seconds, captioned by NameEdit.
    void OnImage(TWIA& vSender, const std::string& vFormatID, TStream& vImage);

    // The chosen device's key ("" for the empty item), resolution (100 when
    // none is chosen) and intent (0 when none).
    std::string SelectedDevice() const;
    Integer SelectedDPI() const;
    Integer SelectedIntent() const;

    TprmComboBox IntentBox;
    TprmComboBox DPIBox;
    TprmEdit BrightnessEdit;
    TprmEdit NameEdit;
    TpmrStatusBar StatusBar;

private:
    Integer FCounter = 0;
    bool FStored = false;
};
