#pragma once

// The queue display's options dialog (caption "Tarnwick Sync"): one control
// per setting of the application object, read on creation and written back
// and saved on OK; Cancel (or Escape) changes nothing.

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsPathEdits.h"
#include "framework/controls/prmCtrlsPickers.h"

#include "platform/toolkit/tkCheckBoxes.h"
#include "platform/toolkit/tkStdCtrls.h"

class TAppOptionsForm : public TprmForm {
public:
    TAppOptionsForm();
    ~TAppOptionsForm() override;
    std::string ClassName() const override { return "TAppOptionsForm"; }

    // Every control takes its setting (the voice lists the engine's voices).
    void Load();
    // Every setting takes its control's value; then the settings are saved.
    void Save();

    TprmEdit PGDBNameEdit, PGDBHostEdit, PGDBPortEdit, PGDBUserEdit, PGDBPassEdit, NewsFormatEdit;
    TprmFileEdit LogoEdit;
    TprmEdit LogoTextEdit;
    TprmComboBox ARVoiceBox, ENVoiceBox;
    TprmEdit MonitorEdit;
    TprmColorCombobox CallFontColorEdit, CallColorEdit, GridFontColorEdit, GridOddColorEdit, GridEvenColorEdit;
    TCheckBox DoubleCallChk, UseRightToLeftChk, UseDBServerChk;
    TButton OkBtn, CancelBtn;
};
