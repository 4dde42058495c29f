// The gateway's send log dialog.

#include "modules/stock/forms/stcUploaderLogs.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"

#include "base/commons/UniDates.h"
#include "base/commons/kvDON.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"

using prmLangs::_;

namespace {

// Shows a gateway's log entries one at a time in a read-only dialog. ShowUploaderLogs fetches the
// entries and, inside the reply callback, sets the form's data and index, loads the first entry
// and runs the dialog. The form borrows the array, so the dialog has to end before the callback
// returns. Next and Prior move the index and call Load, which turns the current entry's JSON
// values into text; missing values become empty text.
std::string UplogText(const TDON_Value* vEntry, std::string_view vName) {
    const TDON_Value* value = TDON_Value::Values(vEntry, vName);
    if (value == nullptr || value->DONKind() == TDON_Value::dkValue) return {};
    // Nested values are written as compact JSON so that they fit a single-line edit.
    if (value->DONKind() == TDON_Value::dkObject || value->DONKind() == TDON_Value::dkArray)
        return kvDON::JsonSaveString(value, {sroCompact});
    return value->ToString();
}

// "yyyy-mm-dd hh:nn:ss" of an ISO text or of Unix seconds; the text as it
// came when it is neither.
std::string UplogDate(const TDON_Value* vEntry) {
    // The text is taken before the try so that the handler can still return it. A number is read
    // as Unix seconds, so 86400 gives "1970-01-02 00:00:00"; other kinds go through the ISO
    // parser, and whatever throws is shown unconverted.
    const TDON_Value* value = TDON_Value::Values(vEntry, "LogCreateDate");
    if (value == nullptr || value->DONKind() == TDON_Value::dkValue) return {};
    const std::string text = value->ToString();
    try {
        const TDateTime date = value->DONKind() == TDON_Value::dkNumber ? rtl::UnixToDateTime(std::stoll(text))
                                                                        : UniDates::udtISOStrToDate(text, '-', 'T');
        return rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", date);
    } catch (...) {
        return text;
    }
}

void UplogEdit(TprmEdit& vEdit, TWinControl* vParent, const char* vName, const char* vLabel, Integer vTop) {
    vEdit.SetName(vName);
    vEdit.SetParent(vParent);
    vEdit.SetLabelStyle(elsLabel);
    vEdit.SetLabelWidth(102);
    vEdit.SetLabelText(_(vLabel));
    vEdit.SetReadOnly(true);
    vEdit.SetBounds(8, vTop, 608, 24);
    vEdit.SetAnchors({akTop, akRight});
}

} // namespace

TstcUploaderLogsForm::TstcUploaderLogsForm() {
    vqeDialogControls::Frame(*this, "stcUploaderLogsForm", _(std::string(stcUploaderLogs::Caption)), 624, 361, false);
    SetBiDiMode(bdRightToLeft);
    SetKeyPreview(true);
    SetPosition(poScreenCenter);
    UplogEdit(IDEdit, this, "IDEdit", "المتسلسل", 8);
    UplogEdit(UIDEdit, this, "UIDEdit", "المرجع", 36);
    UplogEdit(NameEdit, this, "NameEdit", "الاسم", 64);
    UplogEdit(APINameEdit, this, "APINameEdit", "المرسل", 92);
    UplogEdit(CreateDateEdit, this, "CreateDateEdit", "التاريخ", 120);
    MsgMemo.SetName("MsgMemo");
    MsgMemo.SetParent(this);
    MsgMemo.SetReadOnly(true);
    // The message is JSON text, so it reads left to right although the form runs right to left.
    MsgMemo.SetBiDiMode(bdLeftToRight);
    MsgMemo.SetBounds(8, 150, 608, 170);
    // Anchored on all four sides, the memo takes up a change in the form's size, while the edits
    // and buttons keep theirs.
    MsgMemo.SetAnchors({akLeft, akTop, akRight, akBottom});
    const auto button = [this](TButton& Button, const char* Name, const char* Text, Integer Left) {
        Button.SetName(Name);
        Button.SetParent(this);
        Button.SetCaption(_(Text));
        Button.SetBounds(Left, 328, 96, 26);
        Button.SetAnchors({akRight, akBottom});
    };
    // The buttons are 96 wide with gaps of 8: 312, 416 and 520, the last ending at 616 like the
    // memo and the edits. A change of width has to move all three.
    button(NextBtn, "NextBtn", "التالي", 416);
    button(PriorBtn, "PriorBtn", "السابق", 312);
    button(prmCloseBtn1, "prmCloseBtn1", "اغلاق", 520);
    NextBtn.OnClick = [this] { NextBtnClick(); };
    PriorBtn.OnClick = [this] { PriorBtnClick(); };
    // Runs last, when every control has its parent and bounds.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The controls are members of the form, not heap children. They are detached here so that the base
// class destructor no longer finds them among its children after they are gone.
TstcUploaderLogsForm::~TstcUploaderLogsForm() {
    BeforeDestruction();
    NextBtn.OnClick = nullptr;
    PriorBtn.OnClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{
             &IDEdit, &UIDEdit, &NameEdit, &APINameEdit, &CreateDateEdit, &MsgMemo, &NextBtn, &PriorBtn, &prmCloseBtn1})
        control->SetParent(nullptr);
}

Integer TstcUploaderLogsForm::Count() const {
    return FData != nullptr ? static_cast<Integer>(FData->Count()) : 0;
}

void TstcUploaderLogsForm::Load() {
    const Integer count = Count();
    // With no data or an index out of range, the edits keep what they showed before.
    if (count == 0 || FIndex < 0 || FIndex >= count) return;
    const TDON_Value* entry = FData->Item(FIndex);
    // The index counts from 0 but is shown from 1: index 0 of 12 entries reads "[1/12]" after the
    // id.
    IDEdit.SetText(rtl::Format("%s  [%d/%d]", {UplogText(entry, "LogID"), FIndex + 1, count}));
    UIDEdit.SetText(UplogText(entry, "DatUID"));
    NameEdit.SetText(UplogText(entry, "DatName"));
    APINameEdit.SetText(UplogText(entry, "LogName"));
    CreateDateEdit.SetText(UplogDate(entry));
    const TDON_Value* message = TDON_Value::Values(entry, "LogMessage");
    // Saved as JSON whatever its kind, unlike the other fields, and the line ends left at its end
    // are cut off.
    std::string text = message != nullptr ? kvDON::JsonSaveString(message, {}) : std::string();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    MsgMemo.SetText(text);
}

void TstcUploaderLogsForm::IncIndex() {
    const Integer count = Count();
    if (count == 0) return;
    // With three entries, index 2 goes to 0; in DecIndex, 0 goes to 2. The empty case returns
    // first, since wrapping back would otherwise give -1.
    FIndex = FIndex + 1 >= count ? 0 : FIndex + 1;
    Load();
}

void TstcUploaderLogsForm::DecIndex() {
    const Integer count = Count();
    if (count == 0) return;
    FIndex = FIndex <= 0 ? count - 1 : FIndex - 1;
    Load();
}

bool ShowUploaderLogs() {
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Transaction() == nullptr) return false;
    const TvqFilerClient client(*session->Transaction());
    bool shown = false;
    // The result is captured by reference and set inside the callback, so it stays false when the
    // callback is not run or gets something other than a filled array.
    client.LogsDelegate([&shown](const TDON_Value& Items) {
        const auto* entries = dynamic_cast<const TDON_Array*>(&Items);
        if (entries == nullptr || entries->Count() == 0) return;
        auto* form = TprmForm::CreateModal<TstcUploaderLogsForm>();
        form->SetData(entries);
        form->SetIndex(0);
        form->Load();
        shown = true;
        (void)form->ShowModal();
        // The entries go with the reply: the dialog goes before them.
        form->SetData(nullptr);
        if (Application() != nullptr) Application()->ReleaseForm(form);
    });
    return shown;
}
