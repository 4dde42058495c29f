#include "programs/queuedisplay/AppOptions.h"

#include "programs/queuedisplay/AcapelaClasses.h"
#include "programs/queuedisplay/AppUtils.h"

#include "platform/rtl/rtlFormat.h"

#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>

namespace {

constexpr Integer cAofLabelWidth = 100;
constexpr Integer cAofRowHeight = 27;

} // namespace

TAppOptionsForm::TAppOptionsForm() {
    SetName("AppOptionsForm");
    SetCaption("Tarnwick Sync");
    SetClientSize(667, 319);
    // Two columns of edits; the buttons on the right.
    const std::pair<TprmCustomEdit*, const char*> edits[] = {
        {&PGDBNameEdit, "Database"},        {&PGDBHostEdit, "DB Host"},
        {&PGDBPortEdit, "DB Port"},         {&PGDBUserEdit, "DB User Name"},
        {&PGDBPassEdit, "DB Password"},     {&NewsFormatEdit, "News Format"},
        {&LogoEdit, "Logo"},                {&LogoTextEdit, "Logo Text"},
        {&ARVoiceBox, "AR Voice"},          {&ENVoiceBox, "EN Voice"},
        {&MonitorEdit, "Monitor Number"},   {&CallFontColorEdit, "Call Font Color"},
        {&CallColorEdit, "Call Color"},     {&GridFontColorEdit, "Grid Font Color"},
        {&GridOddColorEdit, "Grid Odd Color"}, {&GridEvenColorEdit, "Grid Even Color"}};
    const char* names[] = {"PGDBNameEdit",  "PGDBHostEdit",      "PGDBPortEdit",  "PGDBUserEdit",
                           "PGDBPassEdit",  "NewsFormatEdit",    "LogoEdit",      "LogoTextEdit",
                           "ARVoiceBox",    "ENVoiceBox",        "MonitorEdit",   "CallFontColorEdit",
                           "CallColorEdit", "GridFontColorEdit", "GridOddColorEdit", "GridEvenColorEdit"};
    Integer index = 0;
    for (const auto& [edit, caption] : edits) {
        const Integer column = index / 10, row = index % 10;
        edit->SetName(names[index]);
        edit->SetParent(this);
        edit->SetLabelStyle(elsLabel);
        edit->SetLabelWidth(cAofLabelWidth);
        edit->SetLabelText(caption);
        edit->SetBounds(8 + column * 280, 8 + row * cAofRowHeight, 272, 24);
        edit->SetTabOrder(index);
        ++index;
    }
    PGDBPassEdit.SetPasswordChar('*');
    LogoEdit.SetFilter("Images|*.png");
    Integer row = 6;
    const std::tuple<TCheckBox*, const char*, const char*> checks[] = {
        {&DoubleCallChk, "DoubleCallChk", "Double Call"},
        {&UseRightToLeftChk, "UseRightToLeftChk", "Use Right To Left"},
        {&UseDBServerChk, "UseDBServerChk", "Use DB Server"}};
    for (const auto& [check, name, caption] : checks) {
        check->SetName(name);
        check->SetParent(this);
        check->SetCaption(caption);
        check->SetBounds(8 + 280 + cAofLabelWidth, 8 + row * cAofRowHeight, 172, 24);
        ++row;
    }
    OkBtn.SetName("OkBtn");
    OkBtn.SetParent(this);
    OkBtn.SetCaption("موافق");
    OkBtn.SetModalResult(mrOk);
    OkBtn.SetBounds(667 - 96, 8, 88, 28);
    CancelBtn.SetName("CancelBtn");
    CancelBtn.SetParent(this);
    CancelBtn.SetCaption("إلغاء");
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    CancelBtn.SetBounds(667 - 96, 44, 88, 28);
    Load();
}

TAppOptionsForm::~TAppOptionsForm() {
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{
             &PGDBNameEdit, &PGDBHostEdit, &PGDBPortEdit, &PGDBUserEdit, &PGDBPassEdit, &NewsFormatEdit, &LogoEdit,
             &LogoTextEdit, &ARVoiceBox, &ENVoiceBox, &MonitorEdit, &CallFontColorEdit, &CallColorEdit,
             &GridFontColorEdit, &GridOddColorEdit, &GridEvenColorEdit, &DoubleCallChk, &UseRightToLeftChk,
             &UseDBServerChk, &OkBtn, &CancelBtn})
        control->SetParent(nullptr);
}

void TAppOptionsForm::Load() {
    const std::vector<std::string> voices = AcapelaEngine().EnumVoices();
    for (TprmComboBox* box : {&ARVoiceBox, &ENVoiceBox})
        for (const std::string& voice : voices)
            (void)box->GetItems()->Add(voice);
    TApp& app = App();
    PGDBNameEdit.SetText(app.PGDBName());
    PGDBHostEdit.SetText(app.PGDBHost());
    PGDBPortEdit.SetText(app.PGDBPort());
    PGDBUserEdit.SetText(app.PGDBUser());
    PGDBPassEdit.SetText(app.PGDBPass());
    NewsFormatEdit.SetText(app.NewsFormat());
    LogoEdit.SetText(app.Logo());
    LogoTextEdit.SetText(app.LogoText());
    ARVoiceBox.SetText(app.ARVoice());
    ENVoiceBox.SetText(app.ENVoice());
    MonitorEdit.SetText(std::to_string(app.Monitor()));
    const std::pair<TprmColorCombobox*, TColor> colours[] = {{&CallFontColorEdit, app.CallFontColor()},
                                                             {&CallColorEdit, app.CallColor()},
                                                             {&GridFontColorEdit, app.GridFontColor()},
                                                             {&GridOddColorEdit, app.GridOddColor()},
                                                             {&GridEvenColorEdit, app.GridEvenColor()}};
    for (const auto& [box, colour] : colours) {
        // clNone keeps the screen's own colour; any other colour may be one of the box's own.
        box->SetShowNone(true);
        box->SetShowCustom(true);
        if (colour != clNone) box->SetCustomColor(colour);
        box->CreateRuntimeItems();
        box->SetSelectedColor(colour);
    }
    DoubleCallChk.SetChecked(app.DoubleCall());
    UseRightToLeftChk.SetChecked(app.UseRightToLeft());
    UseDBServerChk.SetChecked(app.UseDBServer());
}

void TAppOptionsForm::Save() {
    TApp& app = App();
    app.SetPGDBName(PGDBNameEdit.Text());
    app.SetPGDBHost(PGDBHostEdit.Text());
    app.SetPGDBPort(PGDBPortEdit.Text());
    app.SetPGDBUser(PGDBUserEdit.Text());
    app.SetPGDBPass(PGDBPassEdit.Text());
    app.SetNewsFormat(NewsFormatEdit.Text());
    app.SetLogo(LogoEdit.Text());
    app.SetLogoText(LogoTextEdit.Text());
    app.SetARVoice(ARVoiceBox.Text());
    app.SetENVoice(ENVoiceBox.Text());
    app.SetMonitor(rtl::StrToIntDef(MonitorEdit.Text(), 0));
    app.SetCallFontColor(CallFontColorEdit.SelectedColor());
    app.SetCallColor(CallColorEdit.SelectedColor());
    app.SetGridFontColor(GridFontColorEdit.SelectedColor());
    app.SetGridOddColor(GridOddColorEdit.SelectedColor());
    app.SetGridEvenColor(GridEvenColorEdit.SelectedColor());
    app.SetDoubleCall(DoubleCallChk.Checked());
    app.SetUseRightToLeft(UseRightToLeftChk.Checked());
    app.SetUseDBServer(UseDBServerChk.Checked());
    app.Save();
}
