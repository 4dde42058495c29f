// The client's log-in dialog and what both log-in dialogs share.

#include "core/users/vqUserPass.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkFrames.h"

namespace {

// Kept in its source language; DoInitCloseValidators passes it through prmLangs::_ when the check
// runs.
const char* const sUserNameNeeded = "يجب ادخال اسم المستخدم";

// Asks IsExist first, so a name the bag lacks reads as empty text and the status panels and
// user-name edit simply stay blank.
std::string ParamText(IMiscParams& vParams, std::string_view vName) {
    return vParams.IsExist(vName) ? vParams.GetParam(vName)->GetAsString() : std::string();
}

} // namespace

// ---- TvqCustomUserPassForm ---------------------------------------------------------------

TvqCustomUserPassForm::TvqCustomUserPassForm()
    : FUserPassLbl(std::make_unique<TLabel>()), FUserNameEdit(std::make_unique<TprmEdit>()),
      FPasswordEdit(std::make_unique<TprmEdit>()), FOKBtn(std::make_unique<TButton>()),
      FCancelBtn(std::make_unique<TButton>()) {
    SetCaption("دخول");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetColor(clBtnFace);
    // Taken from the application when there is one; MirrorForReading later reads this mode back to
    // decide on flipping.
    if (Application()) SetBiDiMode(Application()->BiDiMode());

    FUserPassLbl->SetName("UserPassLbl");
    FUserPassLbl->SetParent(this);
    FUserPassLbl->SetAutoSize(false);
    FUserPassLbl->SetLayout(tlCenter);
    FUserPassLbl->SetCaption("أدخل اسم المستخدم و كلمة المرور ");
    FUserPassLbl->SetParentFont(false);
    FUserPassLbl->Font().SetStyle({fsBold});

    const std::pair<TprmEdit*, const char*> edits[] = {{FUserNameEdit.get(), "UserNameEdit"},
                                                       {FPasswordEdit.get(), "PasswordEdit"}};
    // One label width for both edits: the forms give them the same left edge, so their input boxes
    // line up.
    for (const auto& [edit, name] : edits) {
        edit->SetName(name);
        edit->SetParent(this);
        edit->SetLabelStyle(elsLabel);
        edit->SetLabelWidth(90);
    }
    FUserNameEdit->SetLabelText("اسم المستخدم");
    FUserNameEdit->SetTabOrder(0);
    FPasswordEdit->SetLabelText("كلمة المرور");
    FPasswordEdit->SetPasswordChar('*');
    FPasswordEdit->SetTabOrder(1);

    FOKBtn->SetName("OKBtn");
    FOKBtn->SetParent(this);
    FOKBtn->SetCaption("موافق");
    FOKBtn->SetDefault(true);
    // The button's modal result is what ShowModal returns, so neither button needs a click
    // handler.
    FOKBtn->SetModalResult(mrOk);
    FOKBtn->SetTabOrder(2);
    FCancelBtn->SetName("CancelBtn");
    FCancelBtn->SetParent(this);
    FCancelBtn->SetCaption("إلغاء");
    FCancelBtn->SetCancel(true);
    FCancelBtn->SetModalResult(mrCancel);
    FCancelBtn->SetTabOrder(3);
}

TvqCustomUserPassForm::~TvqCustomUserPassForm() {
    // The framework form's closing work while this form's operations are still reached.
    BeforeDestruction();
}

TprmEdit* TvqCustomUserPassForm::FirstFocus() const {
    return FUserNameEdit->Text().empty() ? FUserNameEdit.get() : FPasswordEdit.get();
}

void TvqCustomUserPassForm::DoShow() {
    TvqForm::DoShow();
    // The edit is chosen at show time, so a user name set between construction and Execute counts:
    // with "UserName" filled in the bag, typing starts in the password edit.
    FirstFocus()->SetFocus();
}

// Call it once, as the last step of a derived constructor: it reaches only controls that already
// have a parent, and a second flip would undo the first.
void TvqCustomUserPassForm::MirrorForReading() {
    const TBiDiMode mode = BiDiMode();
    prmCtrls::WalkControlsPostOrder(this, [this, mode](TControl* Control) {
        if (Control != this) Control->SetBiDiMode(mode);
    });
    // In a client width of 360 the OK button placed at 16 with width 100 moves to 360 - 16 - 100 =
    // 244.
    if (mode == bdRightToLeft) tkFrames::FlipChildControls(*this, true);
}

// Device and sample are stored before the result is set, because Execute reads them once ShowModal
// returns. A later finger replaces an earlier one, and the quality goes only to the inherited
// hook.
void TvqCustomUserPassForm::DoFPCheck(TCustomFingerPrintDevice* vDevice, const std::string& vData, Integer vQuality) {
    TvqForm::DoFPCheck(vDevice, vData, vQuality);
    FDevice = vDevice;
    FFMD = vData;
    SetModalResult(mrOk);
}

void TvqCustomUserPassForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqForm::DoInitCloseValidators(vCloseMode);
    // Only OK is checked, so Cancel works with an empty name. The first argument is the failing
    // condition, and only zero length counts as empty.
    if (vCloseMode == mrOk)
        TprmValidateItem::Create(FUserNameEdit->Text().empty(), prmLangs::_(sUserNameNeeded), vkError,
                                 FUserNameEdit.get());
}

bool TvqCustomUserPassForm::Execute(std::string& vUserName, std::string& vPassword, IMiscParams& vParams) {
    // Returns before any output is touched, so a cancelled dialog leaves the caller's strings and
    // bag as they were.
    if (ShowModal() != mrOk) return false;
    vUserName = FUserNameEdit->Text();
    vPassword = FPasswordEdit->Text();
    // Both entries are written on every OK, even as null and empty text, so a reused bag does not
    // keep the finger of an earlier log-in.
    vParams.GetParam("FPDevice")->SetAsObject(FDevice);
    vParams.AddValue("FPFMD", TValue::From(FFMD));
    return true;
}

// ---- TvqUserPassForm ---------------------------------------------------------------------

TvqUserPassForm::TvqUserPassForm() : FStatusBar(std::make_unique<TPanel>()) {
    SetName("vqUserPassForm");
    SetClientSize(360, 176);
    UserPassLbl()->SetBounds(16, 12, 328, 20);
    UserNameEdit()->SetBounds(16, 42, 328, 24);
    PasswordEdit()->SetBounds(16, 74, 328, 24);
    OKButton()->SetBounds(16, 110, 100, 28);
    CancelButton()->SetBounds(124, 110, 100, 28);

    FStatusBar->SetName("StatusBar");
    FStatusBar->SetParent(this);
    FStatusBar->SetBevelOuter(bvNone);
    FStatusBar->SetBounds(0, 152, 360, 24);
    const Integer widths[] = {150, 150, 60};
    // Running left edge: widths 150, 150 and 60 put the panels at 0, 150 and 300 and fill the 360
    // of the bar.
    Integer left = 0;
    for (size_t i = 0; i < FPanels.size(); ++i) {
        FPanels[i] = std::make_unique<TPanel>();
        FPanels[i]->SetName("StatusPanel" + std::to_string(i));
        FPanels[i]->SetParent(FStatusBar.get());
        FPanels[i]->SetBevelOuter(bvLowered);
        FPanels[i]->SetBounds(left, 1, widths[i], 22);
        left += widths[i];
    }
    // Last, so that the status bar and its panels are mirrored too.
    MirrorForReading();
}

// The panels and then their bar are destroyed before the base destructor calls BeforeDestruction,
// so that closing work must not use them.
TvqUserPassForm::~TvqUserPassForm() = default;

std::string TvqUserPassForm::StatusText(Integer vIndex) const {
    // at() throws std::out_of_range for an index outside 0 to 2; a negative one becomes a huge
    // size_t and throws as well.
    return FPanels.at(static_cast<size_t>(vIndex))->Caption();
}

void TvqUserPassForm::SetStatusText(Integer vIndex, const std::string& vText) {
    FPanels.at(static_cast<size_t>(vIndex))->SetCaption(vText);
}

namespace vqUserPass {

bool SelectUserPass(std::string& vUserName, std::string& vPassword, const std::shared_ptr<IMiscParams>& vParams) {
    // A null bag is replaced by a temporary one: the dialog works, but the fingerprint entries are
    // then lost to the caller.
    std::shared_ptr<IMiscParams> params = vParams ? vParams : prmClasses::MakeParams();
    auto* form = TprmForm::CreateAs<TvqUserPassForm>();
    form->SetStatusText(0, ParamText(*params, "DBHost"));
    // Upper case is for display only, "sales" showing as "SALES"; the bag keeps its own spelling.
    form->SetStatusText(1, rtl::AnsiUpperCase(ParamText(*params, "DBName")));
    form->UserNameEdit()->SetText(ParamText(*params, "UserName"));
    return form->Execute(vUserName, vPassword, *params);
}

} // namespace vqUserPass
