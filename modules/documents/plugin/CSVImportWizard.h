#pragma once

// The archives plug-in's import wizards, registered with the documents
// module's wizard registry once, in the order the menus list them: CSV
// files, files, attachments, another archive, the two scanner kinds,
// another document's attachments and the clipboard. Each one's privilege is
// its class name without the leading "T".
//
// The CSV wizard makes or updates documents of the current archive from a
// delimited or fixed-width text file through a stored layout of the
// documents import (kind 1). Main thread only.

#include "modules/documents/vqrClasses.h"
#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsImageButtons.h"
#include "framework/controls/prmCtrlsPathEdits.h"
#include "framework/designers/pmrStatusBar.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <string>
#include <string_view>

namespace CSVImportWizard {

inline constexpr std::string_view Caption = "استيراد من ملف";
inline constexpr std::string_view FileOption = "LastImportDocFile";
inline constexpr std::string_view ParserOption = "LastImportDocParser";
// Shown, and the dialog left open, when the import cannot start.
inline constexpr std::string_view NoParserNameMsg = "archives->msgImportNoParserName";
inline constexpr std::string_view NoFileMsg = "archives->msgImportNoFile";
inline constexpr std::string_view NoParserClassMsg = "archives->msgImportNoParserClass";

// The plug-in's eight wizards, added once (a second call adds nothing).
void Register();

} // namespace CSVImportWizard

class TCSVImportWizard : public TvqrImportWizard {
public:
    std::string ClassName() const override { return "TCSVImportWizard"; }
    TvqrImportWizardModes SupportModes() const override { return {iwmDocuments}; }

protected:
    // The dialog for the target, modal; true when it closed with OK.
    void DoExecute(TAttachmentsInfo vInfo, TvqrImportWizardMode vMode, bool& vResult) override;
};

// The wizards whose dialogs are not in this program yet: registered with
// their names and modes so that privileges and menus stay in their places,
// shown disabled; running one does nothing (result false).
class TvqrPendingImportWizard : public TvqrImportWizard {
public:
    std::string ClassName() const override { return "TvqrPendingImportWizard"; }
    bool Enabled() const override { return false; }
};

class TCSVImportWizardForm : public TvqrForm {
public:
    TCSVImportWizardForm();
    ~TCSVImportWizardForm() override;
    std::string ClassName() const override { return "TCSVImportWizardForm"; }

    const TAttachmentsInfo& Info() const { return FInfo; }
    // Keeps the target and proposes the last file and layout names.
    void SeTAttachmentsInfo(const TAttachmentsInfo& vInfo);
    // Runs the file through the named layout in one transaction: all or
    // nothing. Raises, importing nothing, without a layout name, a file or
    // the documents import.
    void Import();

    TprmFileEdit FileEdit;
    TvqeParsersEdit ParsersEdit;
    TvqrDocTypesEdit DocTypesEdit;
    TButton ImportBtn;
    TButton ManageParserBtn;
    TprmCloseBtn CloseBtn;
    // Four panels; panel 0 shows the target's name.
    TpmrStatusBar StatusBar;

protected:
    void DoClose(TCloseAction& Action) override;
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }

private:
    void ImportBtnClick();
    void ManageParserBtnClick();

    TAttachmentsInfo FInfo;
    bool FNamesKept = false;
};
