#include "framework/controls/prmCtrlsComplete.h"

#include "framework/objects/prmStrings.h"

#include "platform/rtl/rtlUnicode.h"

#include <QString>

#include <vector>

namespace {

constexpr Word VkF4 = 0x73;
constexpr char16_t CtrlV = 0x16;
// The en dash between a code and a name.
constexpr std::string_view CodeDash = "\u2013";

// The part after the first en dash outside double quotes, up to the next
// one: the name of a merged "code – name" text.
std::string NameAfterCodeDash(const std::string& Text) {
    std::vector<std::string> parts(1);
    bool quoted = false;
    for (size_t i = 0; i < Text.size();) {
        if (Text[i] == '"') quoted = !quoted;
        if (!quoted && Text.compare(i, CodeDash.size(), CodeDash) == 0) {
            parts.emplace_back();
            i += CodeDash.size();
            continue;
        }
        parts.back() += Text[i++];
    }
    return parts.size() > 1 ? rtl::TrimLeft(parts[1]) : Text;
}

} // namespace

// ---------------------------------------------------------------- completing edit

TprmCompleteEdit::TprmCompleteEdit() {
    FAutoComplete = APP_DEF_AUTOCOMPLETE;
}

TprmCompleteEdit::~TprmCompleteEdit() {
    DroopyTimerOFF();
}

void TprmCompleteEdit::Complete(bool Full, bool vBrowse) {
    std::string text = rtl::Trim(Text());
    Integer length = Integer(rtl::Utf16Length(text));
    Integer data = 0;
    bool resume = false;
    bool more = false;
    if (!text.empty() && FDataResults.Contains(allowAny) && text.front() == '*') {
        data = -1;
        text = AnyDataText;
        resume = true;
    } else if (!text.empty() && FDataResults.Contains(allowNone) && text.front() == '-') {
        data = -2;
        text = NoneDataText;
        resume = true;
    } else {
        DoCompleteText(Full, text, data, length, resume, more);
    }
    if (!more) {
        if (resume) {
            // The completed tail stays selected for overtyping.
            SetText(text);
            SetSelStart(length);
            SetSelLength(Integer(rtl::Utf16Length(text)) - length);
        } else if (Text().find(CodeDash) != std::string::npos) {
            SetText(NameAfterCodeDash(Text()));
            Deselect();
        }
    } else if (vBrowse && Browse(true)) {
        if (auto* dataEdit = dynamic_cast<TprmDataEdit*>(this)) data = Integer(dataEdit->Data());
        text = Text();
    }
    DoAfterComplete(Full, text, data, resume, more);
}

void TprmCompleteEdit::CheckComplete(bool Full) {
    const std::string text = rtl::Trim(Text());
    if (text == "*" || text == "-") Complete(Full);
}

void TprmCompleteEdit::DoCompleteText(bool Full, std::string& Text, Integer& Data, Integer& Len, bool& Resume,
                                      bool& More) {
    if (OnComplete) OnComplete(this, Full, Text, Data, Len, Resume, More);
}

bool TprmCompleteEdit::Browse(bool Smart) {
    if (ReadOnly()) return false;
    bool handled = false;
    SetLockInplace(true);
    struct TUnlock {
        TprmCustomEdit& Edit;
        ~TUnlock() { Edit.SetLockInplace(false); }
    } unlock{*this};
    DoBrowse(Smart, handled);
    return handled;
}

void TprmCompleteEdit::ResetDroopyTimer() {
    if (DroopyControl() && Widget()) DroopyTimerON();
}

void TprmCompleteEdit::DroopyTimerON() {
    const Integer interval = CompleteInterval() != 0 ? CompleteInterval() : DroopyTimerDelay;
    Clock().Start(DroopyTimerId, interval, [this] {
        DroopyTimerOFF();
        DoDroopyTimerOFF();
        // The drop-down refilters itself on the new text.
        if (IDroopyControl* droopy = DroopyControl()) droopy->DropperChanged();
    });
}

void TprmCompleteEdit::DroopyTimerOFF() {
    Clock().Stop(DroopyTimerId);
}

bool TprmCompleteEdit::InDroopyTimer() const {
    return const_cast<TprmCompleteEdit*>(this)->Clock().Running(DroopyTimerId);
}

void TprmCompleteEdit::DoCloseUp(bool Accept) {
    // A pending refresh is applied before the drop-down writes its choice.
    if (InDroopyTimer()) {
        DroopyTimerOFF();
        DoDroopyTimerOFF();
        if (IDroopyControl* droopy = DroopyControl()) droopy->DropperChanged();
    }
    TprmCustomEdit::DoCloseUp(Accept);
}

void TprmCompleteEdit::DoEnterPress(bool& Handled) {
    TprmCustomEdit::DoEnterPress(Handled);
    Complete(true);
}

void TprmCompleteEdit::KeyDown(Word& Key, TShiftState Shift) {
    TprmCustomEdit::KeyDown(Key, Shift);
    if (Key == VkF4 && Shift.Empty()) Browse(true);
}

void TprmCompleteEdit::AfterChar(const std::string& Text) {
    TprmCustomEdit::AfterChar(Text);
    ResetDroopyTimer();
}

void TprmCompleteEdit::PasteFromClipboard() {
    TprmCustomEdit::PasteFromClipboard();
    Complete(false);
}

// ---------------------------------------------------------------- data edit

TprmDataEdit::TprmDataEdit() = default;
TprmDataEdit::~TprmDataEdit() = default;

void TprmDataEdit::SetData(Int64 Value) {
    if (Value == FData) return;
    DataChanging();
    Lookup(Value);
    DataChanged();
}

void TprmDataEdit::SetInternalData(Int64 Value) {
    if (Value == FData) return;
    FData = Value;
    InternalDataChanged();
}

void TprmDataEdit::Lookup(Int64 Value) {
    SetInternalData(Value);
    if (!ComponentState().Contains(csDesigning)) {
        std::string text = Text();
        if (Value == -1 && DataResults().Contains(allowAny))
            text = AnyDataText;
        else if (Value == -2 && DataResults().Contains(allowNone))
            text = NoneDataText;
        else
            DoLookup(Value, text);
        SetText(text);
    }
    InternalDataChanged();
    Invalidate();
}

void TprmDataEdit::DataChanged() {
    if (OnDataChanged) OnDataChanged();
    DoDataChanged(Integer(FData));
}

void TprmDataEdit::SetInfo(const std::string& vText, Int64 vData) {
    SetInternalData(vData);
    SetText(vText);
}

void TprmDataEdit::SetInfo(const std::string& vCode, const std::string& vName, Int64 vData) {
    SetInfo(prmStrings::MergeCode(vCode, vName), vData);
}

TDataInfo TprmDataEdit::DataInfo() const {
    return {Integer(FData), Text()};
}

TprmIntegerList& TprmDataEdit::IDList() {
    if (!FIDList) FIDList = std::make_unique<TprmIntegerList>();
    return *FIDList;
}

std::string TprmDataEdit::IDs() const {
    return FIDList ? FIDList->GetAsStringArray() : std::string();
}

void TprmDataEdit::GatherParams(const std::shared_ptr<IMiscParams>& Params) {
    TprmCompleteEdit::GatherParams(Params);
    if (Params) Params->GetParam(Name())->SetAsInteger(Integer(FData));
}

void TprmDataEdit::DoAfterComplete(bool Full, const std::string& Text, Integer Data, bool Resume, bool& More) {
    TprmCompleteEdit::DoAfterComplete(Full, Text, Data, Resume, More);
    if (!Resume) {
        SetInternalData(0);
        return;
    }
    const Int64 before = FData;
    SetInternalData(Data);
    if (FData != before) DataChanged();
    Invalidate();
}

void TprmDataEdit::DoDroopyTimerOFF() {
    TprmCompleteEdit::DoDroopyTimerOFF();
    if (FData != 0 && Text().empty()) SetData(0);
}

void TprmDataEdit::DoEnterPress(bool& Handled) {
    TprmCompleteEdit::DoEnterPress(Handled);
    if (FData == 0 && !Text().empty()) Browse(true);
}

void TprmDataEdit::Change() {
    TprmCompleteEdit::Change();
    if (Text().empty() && FData != 0) SetData(0);
}

void TprmDataEdit::KeyPress(std::string& Text) {
    TprmCompleteEdit::KeyPress(Text);
    FTextBeforeChar = this->Text();
}

void TprmDataEdit::AfterChar(const std::string& Text) {
    TprmCompleteEdit::AfterChar(Text);
    if (prmEditText::FirstCharacter(Text) == CtrlV) return;
    if (this->Text() == FTextBeforeChar) return;
    SetInternalData(0);
    Invalidate();
    ResetDroopyTimer();
}

void TprmDataEdit::KeyDown(Word& Key, TShiftState Shift) {
    FSelTextBeforeKey = SelText();
    TprmCompleteEdit::KeyDown(Key, Shift);
}

void TprmDataEdit::AfterKey(Word Key) {
    TprmCompleteEdit::AfterKey(Key);
    if (IDroopyControl* droopy = DroopyControl(); droopy && SelText() != FSelTextBeforeKey) droopy->DropperChanged();
}

void TprmDataEdit::DoEnter() {
    TprmCompleteEdit::DoEnter();
    FEnterData = FData;
}

void TprmDataEdit::DoExit() {
    TprmCompleteEdit::DoExit();
    if (Text().empty()) SetInternalData(0);
}

void TprmDataEdit::DoUpdateNCPaintInfo(TNCBorderInfo& Info) {
    TprmCompleteEdit::DoUpdateNCPaintInfo(Info);
    if (IsError()) Info.LabelTextColor = GetLabelErrorColor();
}
