#pragma once

// The framework edit (unit prmCtrls, prmCtrlsEdit.cpp): the single-line edit
// every text field derives from. A label and a button sit in its frame
// beside the text (painted by DrawNCBorder, the button answering the hit code
// EditButtonHitCode); it opens and closes a drop-down window (IDroopyControl)
// under itself, works as the in-place editor of a grid host (IInplacer,
// TInplaceMove), fires OnHitChange 360 ms after the last change, and reads and
// writes its text as typed values (the readers of prmEditText, which work
// without a widget). Main thread only.

#include "framework/controls/prmCtrls.h"
#include "framework/graphics/prmControlsCustom.h"
#include "framework/graphics/prmGraphics.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlVariant.h"
#include "platform/toolkit/tkCustomEdit.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QObject;
class TprmForm;

// What an in-place editor asks its grid host to do.
enum TInplaceMove : int {
    imovLeft,
    imovRight,
    imovUp,
    imovDown,
    imovPageUp,
    imovPageDown,
    imovHome,
    imovEnd,
    imovEdit,
    imovExit,
    imovCancel,
    imovAccept,
    imovPulled
};

// A host (a grid) that uses a control as its in-place editor.
class IInplacer {
public:
    static constexpr std::string_view IID = "{6B1E2C0A-4C57-4B8E-9E0B-3D2F8A7C5D11}";
    virtual void InplaceMove(TInplaceMove Move) = 0;

protected:
    ~IInplacer() = default;
};

// What a drop-down window asks of the edit that opened it.
class IDropperInterface {
public:
    static constexpr std::string_view IID = "{0F3C7E52-9A61-4D0B-8C2E-5B7A1D9E4F20}";
    virtual void CloseUp(bool Accept) = 0;
    virtual void DroopyChanged() = 0;

protected:
    ~IDropperInterface() = default;
};

// Hit codes of the frame: the edit's button, the spin edit's up and down halves.
inline constexpr Integer EditButtonHitCode = 2000;
inline constexpr Integer SpinUpHitCode = 2002;
inline constexpr Integer SpinDownHitCode = 2003;

// Timer ids: the debounced change, and the spin button's repeat.
inline constexpr Integer HitChangeTimerId = 10010;
inline constexpr Integer HitChangeDelay = 360;

enum TEditAlignment : int { eaDefault, eaLeftJustify, eaRightJustify, eaCenter };

// Read once when an edit is made.
extern bool APP_DEF_AUTODROPDOWN;
extern bool APP_DEF_AUTOCOMPLETE;

// The edit's typed readers and writers over a text; none raises.
namespace prmEditText {
// A plain amount digit for digit: the exact decimal ("-1234567.5", "0.25",
// "0") of a text holding digits with thousand separators and one point,
// after a minus or wrapped whole in parentheses as the number format writes
// a negative ("(1,234.5)" is -1234.5). Nothing for an expression, an
// exponent or a text without digits.
std::optional<std::string> PlainDecimal(std::string_view Text);
// A decimal (as PlainDecimal gives it) in the number format TextFormat,
// else in the framework's (as WriteDouble), digit for digit: no digit goes
// through a double.
std::string WriteDecimal(std::string_view Decimal, const std::string& TextFormat);
// The decimal of a double's 15 significant digits ("0.3" for 0.1 + 0.2);
// "0" for one that is not finite.
std::string DoubleDecimal(double Value);
// True, with Value, when the decimal is a Currency exactly: at most four
// decimals and within the money range.
[[nodiscard]] bool ExactCurrency(std::string_view Decimal, Currency& Value);
// The text's value as an arithmetic expression ("12*3+4" is 40), rounded to
// four decimals; 0 when it holds no number. A plain amount is read exactly,
// its sign kept also in parentheses.
Currency ReadCurrency(std::string_view Text);
double ReadDouble(std::string_view Text);
Currency ReadDebit(std::string_view Text);
Currency ReadCredit(std::string_view Text);
// 0 unless the text holds exactly one percent sign ("15%" is 15).
double ReadRate(std::string_view Text);
Integer ReadInteger(std::string_view Text);
// The whole 64-bit value; 0 when not a number.
Int64 ReadInt64(std::string_view Text);
Currency ReadFinance(std::string_view Text);
// Empty: 0 with AllowNull, else Now. Otherwise the date from the first digit
// on ("Sunday 05/03/2024"); 0 for a text that is no date.
TDateTime ReadDate(std::string_view Text, bool AllowNull, TDateTime Now);
// Plain currency text: no grouping, up to four decimals.
std::string WriteCurrency(Currency Value);
// With TextFormat empty: grouped, up to 16 decimals, negatives in
// parentheses, zero as an empty text.
std::string WriteDouble(double Value, const std::string& TextFormat);
// Empty for 0.
std::string WriteDate(TDateTime Value);
std::string WriteFinance(Currency Value);
// The frame and label settings the framework's edits and memo start from.
TNCBorderInfo FrameworkBorderInfo(TLabelStyle LabelStyle, Integer LabelWidth);
// The first character of a typed text; 0 for none.
char32_t FirstCharacter(const std::string& Text);
} // namespace prmEditText

class TprmCustomEdit : public TCustomEdit, public IDropperInterface, public IGatherParams, public ISecurity {
public:
    TprmCustomEdit();
    ~TprmCustomEdit() override;
    std::string ClassName() const override { return "TprmCustomEdit"; }

    // ---- frame, label and button
    TSkinStyle SkinStyle() const { return FBorderInfo.SkinStyle; }
    void SetSkinStyle(TSkinStyle Value);
    TButtonStyle ButtonStyle() const { return FBorderInfo.ButtonStyle; }
    void SetButtonStyle(TButtonStyle Value);
    Integer ButtonWidth() const { return FBorderInfo.ButtonWidth; }
    void SetButtonWidth(Integer Value);
    TLabelStyle LabelStyle() const { return FBorderInfo.LabelStyle; }
    void SetLabelStyle(TLabelStyle Value);
    TprmLabelAlign LabelAlign() const { return FBorderInfo.LabelAlign; }
    void SetLabelAlign(TprmLabelAlign Value);
    const std::string& LabelText() const { return FBorderInfo.LabelText; }
    void SetLabelText(const std::string& Value);
    Integer LabelWidth() const { return FBorderInfo.LabelWidth; }
    void SetLabelWidth(Integer Value);
    TColor LabelTextColor() const { return FBorderInfo.LabelTextColor; }
    void SetLabelTextColor(TColor Value);
    TColor LabelColor() const { return FBorderInfo.LabelColor; }
    void SetLabelColor(TColor Value);
    TColor BorderColor() const { return FBorderInfo.BorderColor; }
    void SetBorderColor(TColor Value) { FBorderInfo.BorderColor = Value; }
    const TNCBorderInfo& BorderInfo() const { return FBorderInfo; }
    // The label and the button in window coordinates; empty when not shown.
    TRect LabelRect() const;
    virtual TRect GetButtonRect() const;
    Integer ViewWidth() const;
    Integer NCHitTest(Integer X, Integer Y) override;

    // ---- behaviour
    TEditAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TEditAlignment Value);
    bool AllowNull() const { return FAllowNull; }
    void SetAllowNull(bool Value) { FAllowNull = Value; }
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool Value) { FWantReturns = Value; }
    bool AutoDropDown() const { return FAutoDropDown; }
    void SetAutoDropDown(bool Value) { FAutoDropDown = Value; }
    const std::string& TextFormat() const { return FTextFormat; }
    void SetTextFormat(const std::string& Value) { FTextFormat = Value; }
    bool UseMemo() const { return FUseMemo; }
    void SetUseMemo(bool Value);
    // The keyboard language switched to while the edit has the focus (the
    // layout before comes back on exit); 0: none.
    Word LangID() const { return FLangID; }
    void SetLangID(Word Value) { FLangID = Value; }
    // Stored only; a paste into a multi-line edit turns CR LF into LF first.
    bool MultiLine() const { return FMultiLine; }
    void SetMultiLine(bool Value) { FMultiLine = Value; }

    // ---- parameters and rights
    // <Name> and <Name>_Text: the text; <Name>_Caption: the label text.
    void GatherParams(const std::shared_ptr<IMiscParams>& Params) override;
    std::string GetDBField() override { return DoGetDBField(); }
    void LoadSecurity(TPrivileges* vPrivileges) override { DoLoadSecurity(vPrivileges); }
    // "<seed name>.<field>" on a framework form with a seed, else the field.
    virtual std::string SecurityName();

    // ---- label accelerator, hint
    // The character of the label's "&" accelerator (lower case); 0 for none.
    char32_t LabelAccelerator() const;
    // A typed accelerator: true (and the focus taken) when it is the
    // label's, the label is shown and the edit can take the focus.
    bool DialogChar(char32_t Char);
    // The whole text, unless a password mark hides it.
    std::string HintText() const override;
    // While a drop-down is open, in a grid, or with WantReturns.
    bool WantsAllKeys() const override { return FDroopyControl || FInplacer || FWantReturns; }

    // ---- typed values of the text
    char16_t AsChar() const;
    Currency AsCurrency() const { return prmEditText::ReadCurrency(Text()); }
    void SetAsCurrency(Currency Value) { SetText(GetCurrencyString(Value)); }
    Currency AsDebit() const { return prmEditText::ReadDebit(Text()); }
    void SetAsDebit(Currency Balance);
    Currency AsCredit() const { return prmEditText::ReadCredit(Text()); }
    void SetAsCredit(Currency Balance);
    double AsDouble() const { return prmEditText::ReadDouble(Text()); }
    void SetAsDouble(double Value) { SetText(prmEditText::WriteDouble(Value, FTextFormat)); }
    double AsRate() const { return prmEditText::ReadRate(Text()); }
    Integer AsInteger() const { return prmEditText::ReadInteger(Text()); }
    void SetAsInteger(Integer Value) { SetText(std::to_string(Value)); }
    Int64 AsInt64() const { return prmEditText::ReadInt64(Text()); }
    void SetAsInt64(Int64 Value) { SetText(std::to_string(Value)); }
    Currency AsFinance() const { return prmEditText::ReadFinance(Text()); }
    void SetAsFinance(Currency Value) { SetText(prmEditText::WriteFinance(Value)); }
    TDateTime AsDate() const;
    void SetAsDate(TDateTime Value) { SetText(prmEditText::WriteDate(Value)); }
    // The time of day on the 12-hour clock (prmCtrlsTime.cpp); 0 for an empty
    // text or one that holds no time.
    TDateTime AsTime() const;
    void SetAsTime(TDateTime Value);
    // Empty when the text is.
    std::optional<Currency> AsCurVariant() const;
    void SetAsCurVariant(std::optional<Currency> Value);
    std::optional<Integer> AsIntVariant() const;
    void SetAsIntVariant(std::optional<Integer> Value);
    virtual bool IsEmpty() const { return Text().empty(); }

    // ---- the drop-down
    void DropDown();
    void CloseUp(bool Accept) override;
    void CloseUp() { CloseUp(false); }
    bool DroppedDown() const;
    void SetDroppedDown(bool Value);
    IDroopyControl* DroopyControl() const { return FDroopyControl; }
    // Stores the drop-down (nullptr detaches it) and repaints the frame.
    void SetDroopyControl(IDroopyControl* Value);
    void DroopyChanged() override {}
    // A press went to Sender while a drop-down is open: outside the edit and
    // the drop-down it closes the drop-down without accepting.
    void CancelMode(QWidget* Sender);
    // At least ViewWidth and 300; the last closed size when wider.
    virtual Integer DroopyWidth() const;
    // The last closed height from 160 on, else 160 at the control's resolution.
    virtual Integer DroopyHeight() const;
    // The size the drop-down had when it last closed ({0, 0} before): what the
    // two above start from, and what a remembered layout gives back.
    TSize DroopySize() const { return FDroopySize; }
    void SetDroopySize(const TSize& Value) { FDroopySize = Value; }
    bool ButtonDown() const { return FButtonDown; }

    // ---- in-place editing
    IInplacer* Inplacer() const { return FInplacer; }
    virtual void SetInplacer(IInplacer* Value) { FInplacer = Value; }
    void SetLockInplace(bool Lock);
    bool GetLockInplace() const { return FLockInplaceCount != 0; }
    void SendInplaceMove(TInplaceMove Move);

    // The user starts changing the text: DoEdit, then imovEdit to the host.
    void Edit();
    void EditButtonClick();
    void Reset() { DoReset(); }
    bool AcceptDataChanged(Integer vData, const std::string& vText);
    // The framework form the edit is on, if any.
    TprmForm* ParentprmForm() const;

    std::function<void()> OnButtonClick;
    std::function<void()> OnExitChanged;
    std::function<void()> OnHitChange;
    std::function<void(TprmCustomEdit* Sender, Integer vData, const std::string& vText, bool& Accept)>
        OnAcceptDataChange;

    // ---- event entry points
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(std::string& Text) override;
    void AfterChar(const std::string& Text) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta) override;
    void NCMouseDown(TMouseButton Button, Integer HitCode, Integer X, Integer Y) override;
    void NCMouseUp(TMouseButton Button, Integer HitCode, Integer X, Integer Y) override;
    void NCDblClick(Integer HitCode, Integer X, Integer Y) override;
    void DoEnter() override;
    void DoExit() override;
    // The drop-down keeps the focus's way back when the focus went into it,
    // else goes; an in-place editor then tells its host it was left.
    void KillFocus(QWidget* Receiving) override;
    void Change() override;
    void Resize() override;
    void ChangeScale(Integer M, Integer D, bool DpiChange) override;
    void CutToClipboard() override;
    void PasteFromClipboard() override;
    void Undo() override;

protected:
    virtual Integer DoGetDropDownMinLength() { return 2; }
    // The base tells the in-place host that a drop-down is being pulled;
    // descendants make the drop-down here and call SetDroopyControl.
    virtual void DoDropDown() { SendInplaceMove(imovPulled); }
    virtual void DoCloseUp(bool /*Accept*/) {}
    virtual void DoDroppedDown() {}
    virtual void DoClosedUp(bool /*Accept*/) {}
    virtual bool CheckExitChanged() { return Text() != FEnterText; }
    virtual void DoExitChanged();
    // Raises to keep the focus in the edit.
    virtual void ValidateEdit() {}
    virtual bool EditCanModify() { return true; }
    virtual void ShowPopup() {}
    virtual void DoReset() {}
    virtual void DoEdit() {}
    virtual void DoEnterPress(bool& Handled) { Handled = false; }
    virtual void DoEscapePress(bool& Handled) { Handled = false; }
    virtual void DoButtonClick();
    virtual void DoHitChange() {}
    virtual void DoRedrawBorder(TNCBorderInfo& /*Info*/) {}
    virtual void DoUpdateNCPaintInfo(TNCBorderInfo& Info);
    virtual void DoAcceptDataChanged(Integer /*vData*/, const std::string& /*vText*/, bool& /*Accept*/) {}
    virtual std::string GetCurrencyString(Currency Value) { return prmEditText::WriteCurrency(Value); }
    virtual std::string DoGetDBField() { return {}; }
    virtual void DoLoadSecurity(TPrivileges* /*vPrivileges*/) {}
    void HitChange();
    void PaintNC(TCanvas& WindowCanvas) override;
    void BiDiModeChanged() override;
    // Insets the text by frame, button and label, then DoAdjustNCInsets.
    void UpdateNCLayout();
    // Descendants reserve more of the frame here.
    virtual void DoAdjustNCInsets(TRect& /*Insets*/) {}
    // The button's place whatever the button style: ButtonWidth at the right
    // edge (left in right to left), 1 pixel inside the window.
    TRect EdgeButtonRect() const;

private:
    void ApplyEditAlignment();
    bool ButtonShown() const { return FBorderInfo.ButtonStyle != ebsNone; }
    bool LabelShown() const { return FBorderInfo.LabelStyle != elsNone; }
    bool LabelOnRight() const;
    void ReleaseDroopy();
    void UpdateAccelerator();
    void DropAccelerator();

    IDroopyControl* FDroopyControl = nullptr;
    IInplacer* FInplacer = nullptr;
    bool FButtonDown = false;
    bool FAllowNull = true;
    Integer FLockInplaceCount = 0;
    bool FWantReturns = false;
    TEditAlignment FAlignment = eaDefault;
    std::string FEnterText;
    bool FAutoDropDown = false;
    std::string FTextFormat;
    bool FUseMemo = false;
    TSize FDroopySize{0, 0};
    TNCBorderInfo FBorderInfo;
    Word FLangID = 0;
    Word FSaveLangID = 0;
    bool FMultiLine = false;
    // Watches the application's presses while a drop-down is open.
    std::unique_ptr<QObject> FCancelModeFilter;
    // A child of the widget (Qt may free it with the window first), held
    // through a guard.
    struct TAccelerator;
    std::unique_ptr<TAccelerator> FAccelerator;
};

class TprmEdit : public TprmCustomEdit {
public:
    std::string ClassName() const override { return "TprmEdit"; }
};
