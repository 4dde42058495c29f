#include "framework/controls/prmCtrlsEdit.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/objects/prmUtilsDesktop.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkGraphics.h"
#include "platform/toolkit/tkSoundAlias.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QString>

#include <algorithm>
#include <cmath>

namespace {

constexpr Word VkBack = 0x08;
constexpr Word VkReturn = 0x0D;
constexpr Word VkEscape = 0x1B;
constexpr Word VkPageUp = 0x21;
constexpr Word VkPageDown = 0x22;
constexpr Word VkUp = 0x26;
constexpr Word VkDown = 0x28;
constexpr Word VkInsert = 0x2D;
constexpr Word VkDelete = 0x2E;

bool NoModifier(TShiftState Shift) {
    return !Shift.Contains(ssShift) && !Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl);
}

bool OnlyModifier(TShiftState Shift, TShiftStateItem Item) {
    for (TShiftStateItem other : {ssShift, ssAlt, ssCtrl})
        if (Shift.Contains(other) != (other == Item)) return false;
    return true;
}

bool IsWithinWidget(const QWidget* Widget, const QWidget* Ancestor) {
    return Widget && Ancestor && (Widget == Ancestor || Ancestor->isAncestorOf(Widget));
}

// Hands every mouse press of the application to the edit while its
// drop-down is open.
class TCancelModeFilter : public QObject {
public:
    explicit TCancelModeFilter(TprmCustomEdit* Edit) : FEdit(Edit) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        const QEvent::Type type = Event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::NonClientAreaMouseButtonPress)
            if (auto* widget = qobject_cast<QWidget*>(Watched)) FEdit->CancelMode(widget);
        return false;
    }

private:
    TprmCustomEdit* FEdit;
};

// A clipboard text pasted into a multi-line edit ends its lines in LF.
void RewriteClipboardLineBreaks() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    QString text = clipboard->text();
    if (!text.contains(QLatin1Char('\r'))) return;
    clipboard->setText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

} // namespace

TprmCustomEdit::TprmCustomEdit() {
    SetBounds(0, 0, 210, 23);
    FAutoDropDown = APP_DEF_AUTODROPDOWN;
    FBorderInfo = prmEditText::FrameworkBorderInfo(elsLabel, 95);
    SetMargins(2, 2);
    UpdateNCLayout();
}

TprmCustomEdit::~TprmCustomEdit() {
    DropAccelerator();
    Clock().Stop(HitChangeTimerId);
    ReleaseDroopy();
}

TNCBorderInfo prmEditText::FrameworkBorderInfo(TLabelStyle LabelStyle, Integer LabelWidth) {
    TNCBorderInfo info;
    info.SkinStyle = sknFlat;
    info.ButtonStyle = ebsNone;
    info.ButtonWidth = 16;
    info.LabelStyle = LabelStyle;
    info.LabelAlign = rlaDefault;
    info.LabelAlignment = taLeftJustify;
    info.LabelLayout = dtlCenter;
    info.LabelTextColor = 0x2A170F;
    info.LabelColor = 0xF9F5F1;
    info.BorderColor = 0xE1D5CB;
    info.LabelWidth = LabelWidth;
    info.LabelMargin = 2;
    info.LabelLTR = false;
    return info;
}

char32_t prmEditText::FirstCharacter(const std::string& Text) {
    const QString s = QString::fromStdString(Text);
    return s.isEmpty() ? 0 : s.toUcs4().value(0);
}

// ---------------------------------------------------------------- frame

bool TprmCustomEdit::LabelOnRight() const {
    switch (FBorderInfo.LabelAlign) {
    case rlaRight:
        return true;
    case rlaLeft:
        return false;
    default:
        return UseRightToLeftReading();
    }
}

void TprmCustomEdit::UpdateNCLayout() {
    const Integer frame = prmGraphics::NCSize(FBorderInfo.SkinStyle);
    TRect insets{frame, frame, frame, frame};
    if (ButtonShown()) (UseRightToLeftReading() ? insets.Left : insets.Right) += FBorderInfo.ButtonWidth;
    if (LabelShown()) (LabelOnRight() ? insets.Right : insets.Left) += FBorderInfo.LabelWidth;
    DoAdjustNCInsets(insets);
    SetNCInsets(insets);
}

TRect TprmCustomEdit::LabelRect() const {
    if (!LabelShown()) return {};
    const Integer frame = prmGraphics::NCSize(FBorderInfo.SkinStyle);
    if (LabelOnRight()) return {Width() - frame - FBorderInfo.LabelWidth, frame, Width() - frame, Height() - frame};
    return {frame, frame, frame + FBorderInfo.LabelWidth, Height() - frame};
}

TRect TprmCustomEdit::GetButtonRect() const {
    return ButtonShown() ? EdgeButtonRect() : TRect{};
}

TRect TprmCustomEdit::EdgeButtonRect() const {
    TRect r{0, 0, Width(), Height()};
    if (UseRightToLeftReading())
        r.Right = r.Left + FBorderInfo.ButtonWidth;
    else
        r.Left = r.Right - FBorderInfo.ButtonWidth;
    return {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
}

Integer TprmCustomEdit::ViewWidth() const {
    return LabelShown() ? Width() - FBorderInfo.LabelWidth : Width();
}

Integer TprmCustomEdit::NCHitTest(Integer X, Integer Y) {
    const TRect button = GetButtonRect();
    if (ButtonShown() && X >= button.Left && X < button.Right && Y >= button.Top && Y < button.Bottom)
        return EditButtonHitCode;
    const TRect client = ClientRectInWindow();
    if (X >= client.Left && X < client.Right && Y >= client.Top && Y < client.Bottom) return HTCLIENT;
    return HTBORDER;
}

void TprmCustomEdit::DoUpdateNCPaintInfo(TNCBorderInfo& Info) {
    Info.Color = Color();
    Info.Enabled = Enabled();
    Info.Focused = Focused();
    Info.RTL = UseRightToLeftReading();
}

void TprmCustomEdit::PaintNC(TCanvas& /*WindowCanvas*/) {
    TNCBorderInfo info = FBorderInfo;
    DoUpdateNCPaintInfo(info);
    prmGraphics::DrawNCBorder(this, nullptr, info);
    DoRedrawBorder(info);
}

void TprmCustomEdit::BiDiModeChanged() {
    TCustomEdit::BiDiModeChanged();
    ApplyEditAlignment();
    UpdateNCLayout();
}

void TprmCustomEdit::SetSkinStyle(TSkinStyle Value) {
    FBorderInfo.SkinStyle = Value;
    UpdateNCLayout();
}

void TprmCustomEdit::SetButtonStyle(TButtonStyle Value) {
    FBorderInfo.ButtonStyle = Value;
    UpdateNCLayout();
}

void TprmCustomEdit::SetButtonWidth(Integer Value) {
    FBorderInfo.ButtonWidth = Value;
    UpdateNCLayout();
}

void TprmCustomEdit::SetLabelStyle(TLabelStyle Value) {
    FBorderInfo.LabelStyle = Value;
    UpdateNCLayout();
}

void TprmCustomEdit::SetLabelAlign(TprmLabelAlign Value) {
    FBorderInfo.LabelAlign = Value;
    UpdateNCLayout();
}

void TprmCustomEdit::SetLabelText(const std::string& Value) {
    FBorderInfo.LabelText = Value;
    UpdateAccelerator();
    Invalidate();
}

char32_t TprmCustomEdit::LabelAccelerator() const {
    const std::u32string text = QString::fromStdString(FBorderInfo.LabelText).toStdU32String();
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != U'&') continue;
        if (text[i + 1] != U'&')
            return QString::fromStdU32String(std::u32string(1, text[i + 1])).toLower().toUcs4().value(0);
        ++i; // "&&" is a plain ampersand
    }
    return 0;
}

bool TprmCustomEdit::DialogChar(char32_t Char) {
    const char32_t accelerator = LabelAccelerator();
    if (accelerator == 0 || !LabelShown() || !Enabled() || !Visible()) return false;
    if (QString::fromStdU32String(std::u32string(1, Char)).toLower().toUcs4().value(0) != accelerator) return false;
    SetFocus();
    return true;
}

struct TprmCustomEdit::TAccelerator {
    QPointer<QShortcut> Shortcut;
};

void TprmCustomEdit::DropAccelerator() {
    // The widget owns the shortcut; the guard is empty once Qt freed it.
    if (FAccelerator) delete FAccelerator->Shortcut.data();
}

void TprmCustomEdit::UpdateAccelerator() {
    DropAccelerator();
    const char32_t accelerator = LabelAccelerator();
    if (accelerator == 0 || !Widget()) return;
    const QString upper = QString::fromStdU32String(std::u32string(1, accelerator)).toUpper();
    if (!FAccelerator) FAccelerator = std::make_unique<TAccelerator>();
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Alt+") + upper), Widget());
    FAccelerator->Shortcut = shortcut;
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, [this, accelerator] { DialogChar(accelerator); });
}

std::string TprmCustomEdit::HintText() const {
    return PasswordChar() == '\0' ? Text() : Hint();
}

void TprmCustomEdit::GatherParams(const std::shared_ptr<IMiscParams>& Params) {
    if (!Params) return;
    const std::string text = Text();
    Params->GetParam(Name())->SetAsString(text);
    Params->GetParam(Name() + "_Text")->SetAsString(text);
    Params->GetParam(Name() + "_Caption")->SetAsString(FBorderInfo.LabelText);
}

std::string TprmCustomEdit::SecurityName() {
    const std::string field = GetDBField();
    if (field.empty()) return field;
    if (TprmForm* form = ParentprmForm())
        if (TSeedItem* seed = form->GetSeedItem()) return seed->Name() + "." + field;
    return field;
}

void TprmCustomEdit::SetLabelWidth(Integer Value) {
    FBorderInfo.LabelWidth = Value;
    UpdateNCLayout();
}

void TprmCustomEdit::SetLabelTextColor(TColor Value) {
    FBorderInfo.LabelTextColor = Value;
    Invalidate();
}

void TprmCustomEdit::SetLabelColor(TColor Value) {
    FBorderInfo.LabelColor = Value;
    Invalidate();
}

void TprmCustomEdit::SetUseMemo(bool Value) {
    FUseMemo = Value;
    SetButtonStyle(ebsEllipsis);
}

void TprmCustomEdit::SetAlignment(TEditAlignment Value) {
    FAlignment = Value;
    ApplyEditAlignment();
}

void TprmCustomEdit::ApplyEditAlignment() {
    const bool rtl = UseRightToLeftAlignment();
    switch (FAlignment) {
    case eaDefault:
        SetTextAlignment(rtl ? taRightJustify : taLeftJustify);
        break;
    case eaLeftJustify:
        SetTextAlignment(taLeftJustify);
        break;
    case eaRightJustify:
        SetTextAlignment(taRightJustify);
        break;
    case eaCenter:
        SetTextAlignment(taCenter);
        break;
    }
}

void TprmCustomEdit::Resize() {
    // The text keeps 2 pixels to either side whatever the size.
    SetMargins(2, 2);
}

void TprmCustomEdit::ChangeScale(Integer M, Integer D, bool DpiChange) {
    TCustomEdit::ChangeScale(M, D, DpiChange);
    if (D != 0) {
        FBorderInfo.ButtonWidth = tkGraphics::MulDiv(FBorderInfo.ButtonWidth, M, D);
        FBorderInfo.LabelWidth = tkGraphics::MulDiv(FBorderInfo.LabelWidth, M, D);
    }
    UpdateNCLayout();
}

// ---------------------------------------------------------------- typed values

char16_t TprmCustomEdit::AsChar() const {
    const QString text = LineEdit() ? LineEdit()->text() : QString();
    return text.isEmpty() ? u'\0' : char16_t(text.at(0).unicode());
}

void TprmCustomEdit::SetAsDebit(Currency Balance) {
    SetAsCurrency(Balance > Currency() ? Balance : Currency());
}

void TprmCustomEdit::SetAsCredit(Currency Balance) {
    SetAsCurrency(Balance < Currency() ? -Balance : Currency());
}

TDateTime TprmCustomEdit::AsDate() const {
    return prmEditText::ReadDate(Text(), FAllowNull, rtl::Now());
}

std::optional<Currency> TprmCustomEdit::AsCurVariant() const {
    if (Text().empty()) return std::nullopt;
    return AsCurrency();
}

void TprmCustomEdit::SetAsCurVariant(std::optional<Currency> Value) {
    if (Value)
        SetAsCurrency(*Value);
    else
        SetText({});
}

std::optional<Integer> TprmCustomEdit::AsIntVariant() const {
    if (Text().empty()) return std::nullopt;
    return AsInteger();
}

void TprmCustomEdit::SetAsIntVariant(std::optional<Integer> Value) {
    if (Value)
        SetAsInteger(*Value);
    else
        SetText({});
}

// ---------------------------------------------------------------- drop-down

void TprmCustomEdit::DropDown() {
    if (ReadOnly()) return;
    if (FBorderInfo.ButtonStyle == ebsArrow) {
        if (FDroopyControl || !Visible()) return;
        SetFocus();
        FButtonDown = true;
        Invalidate();
        tkSound::PlayAlias("MenuCommand");
        DoDropDown();
        DoDroppedDown();
    } else if (FBorderInfo.ButtonStyle != ebsNone) {
        ShowPopup();
    }
}

void TprmCustomEdit::CloseUp(bool Accept) {
    if (ReadOnly()) return;
    if (FBorderInfo.ButtonStyle == ebsArrow && FDroopyControl) {
        DoCloseUp(Accept);
        FDroopyControl->CloseUp(Accept);
        if (Accept) Edit();
        if (IDroopyControl* droopy = FDroopyControl) {
            SetDroopyControl(nullptr);
            FDroopySize = droopy->GetSize();
            droopy->Release();
        }
        DoClosedUp(Accept);
        if (Accept && FInplacer) FInplacer->InplaceMove(imovAccept);
    } else if (FBorderInfo.ButtonStyle == ebsEllipsis || FBorderInfo.ButtonStyle == ebsCustom) {
        DoButtonClick();
        if (FInplacer && Visible()) FInplacer->InplaceMove(imovEdit);
    }
    FButtonDown = false;
    Invalidate();
}

bool TprmCustomEdit::DroppedDown() const {
    switch (FBorderInfo.ButtonStyle) {
    case ebsArrow:
        return FDroopyControl != nullptr;
    case ebsEllipsis:
    case ebsCustom:
        return FButtonDown;
    default:
        return false;
    }
}

void TprmCustomEdit::SetDroppedDown(bool Value) {
    if (Value)
        DropDown();
    else
        CloseUp(true);
}

void TprmCustomEdit::SetDroopyControl(IDroopyControl* Value) {
    FDroopyControl = Value;
    if (!Value) {
        FCancelModeFilter.reset();
    } else if (!FCancelModeFilter && QCoreApplication::instance()) {
        FCancelModeFilter = std::make_unique<TCancelModeFilter>(this);
        QCoreApplication::instance()->installEventFilter(FCancelModeFilter.get());
    }
    Invalidate();
}

void TprmCustomEdit::ReleaseDroopy() {
    if (IDroopyControl* droopy = FDroopyControl) {
        SetDroopyControl(nullptr);
        droopy->Release();
    }
    FButtonDown = false;
}

void TprmCustomEdit::CancelMode(QWidget* Sender) {
    if (FBorderInfo.ButtonStyle != ebsArrow || !FDroopyControl) return;
    if (IsWithinWidget(Sender, Widget()) || IsWithinWidget(Sender, FDroopyControl->GetHandle())) return;
    CloseUp(false);
}

Integer TprmCustomEdit::DroopyWidth() const {
    const Integer view = ViewWidth();
    const Integer first = FDroopySize.cx != 0 ? FDroopySize.cx : view;
    return std::max({first, view, 300});
}

Integer TprmCustomEdit::DroopyHeight() const {
    if (FDroopySize.cy >= 160) return FDroopySize.cy;
    return tkGraphics::MulDiv(160, CurrentPPI(), 96);
}

// ---------------------------------------------------------------- in place

void TprmCustomEdit::SetLockInplace(bool Lock) {
    if (Lock)
        ++FLockInplaceCount;
    else if (FLockInplaceCount > 0)
        --FLockInplaceCount;
}

void TprmCustomEdit::SendInplaceMove(TInplaceMove Move) {
    if (FInplacer && !GetLockInplace()) FInplacer->InplaceMove(Move);
}

void TprmCustomEdit::Edit() {
    if (ReadOnly()) return;
    DoEdit();
    SendInplaceMove(imovEdit);
}

void TprmCustomEdit::DoButtonClick() {
    if (OnButtonClick) OnButtonClick();
}

void TprmCustomEdit::EditButtonClick() {
    DoButtonClick();
    if (!FUseMemo) return;
    std::string text = Text();
    if (prmEditText::DoEditText(text)) SetText(text);
}

bool TprmCustomEdit::AcceptDataChanged(Integer vData, const std::string& vText) {
    bool accept = true;
    DoAcceptDataChanged(vData, vText, accept);
    if (accept && OnAcceptDataChange) OnAcceptDataChange(this, vData, vText, accept);
    return accept;
}

TprmForm* TprmCustomEdit::ParentprmForm() const {
    for (TWinControl* p = Parent(); p; p = p->Parent())
        if (auto* form = dynamic_cast<TprmForm*>(p)) return form;
    return nullptr;
}

// ---------------------------------------------------------------- keys

void TprmCustomEdit::KeyDown(Word& Key, TShiftState Shift) {
    const TButtonStyle style = FBorderInfo.ButtonStyle;
    if (style == ebsArrow || style == ebsEllipsis) {
        if (FDroopyControl) {
            FDroopyControl->DropperKeyDown(Key, Shift);
            if (Key == 0) return;
            if (Key == VkReturn || Key == VkEscape) {
                CloseUp(Key == VkReturn);
                Key = 0;
                return;
            }
        } else if (Key == VkDown && OnlyModifier(Shift, ssAlt) && !FInplacer) {
            DropDown();
            Key = 0;
            return;
        } else if (Key == VkEscape) {
            SelectAll();
        } else if (Key == VkReturn && OnlyModifier(Shift, ssCtrl)) {
            EditButtonClick();
            Key = 0;
            return;
        }
    }

    if (Key == VkDelete || (Key == VkInsert && OnlyModifier(Shift, ssShift))) Edit();
    bool handled = false;
    if (Key == VkDown && OnlyModifier(Shift, ssAlt)) {
        if (style == ebsArrow) {
            DropDown();
            handled = true;
        } else {
            ShowPopup();
        }
    } else if (Key == VkReturn && NoModifier(Shift)) {
        handled = true;
        DoEnterPress(handled);
    } else if (Key == VkEscape && NoModifier(Shift)) {
        handled = true;
        DoEscapePress(handled);
    }
    if (handled || !FInplacer) return;
    std::optional<TInplaceMove> move;
    if (Key == VkReturn && (NoModifier(Shift) || OnlyModifier(Shift, ssShift)))
        move = imovAccept;
    else if (NoModifier(Shift)) {
        switch (Key) {
        case VkEscape:
            move = imovCancel;
            break;
        case VkPageUp:
            move = imovPageUp;
            break;
        case VkPageDown:
            move = imovPageDown;
            break;
        case VkUp:
            move = imovUp;
            break;
        case VkDown:
            move = imovDown;
            break;
        default:
            break;
        }
    }
    if (move) {
        SendInplaceMove(*move);
        Key = 0;
    }
}

void TprmCustomEdit::KeyPress(std::string& Text) {
    const char32_t c = prmEditText::FirstCharacter(Text);
    if (c == VkEscape) {
        DoReset();
        Text.clear();
    } else if (c == '\r' || c == '\n') {
        if (FWantReturns)
            Edit();
        else
            Text.clear();
    } else if (c == VkBack || c == 0x16 || c == 0x18 || (c >= 0x20 && c <= 0x06D2)) {
        Edit();
    }
}

void TprmCustomEdit::AfterChar(const std::string& Text) {
    if (!FAutoDropDown) return;
    const QString s = QString::fromStdString(Text);
    if (s.isEmpty() || !s.at(0).isLetterOrNumber()) return;
    const Integer length = LineEdit() ? Integer(LineEdit()->text().size()) : 0;
    if (length >= DoGetDropDownMinLength()) DropDown();
}

// ---------------------------------------------------------------- mouse

void TprmCustomEdit::MouseDown(TMouseButton /*Button*/, TShiftState /*Shift*/, Integer /*X*/, Integer /*Y*/) {
    if (FDroopyControl) CloseUp(false);
}

bool TprmCustomEdit::DoMouseWheel(TShiftState Shift, Integer WheelDelta) {
    if (ReadOnly() || !Enabled() || !FDroopyControl) return false;
    return FDroopyControl->DropperMouseWheel(WheelDelta < 0 ? 1 : -1, Shift, TPoint{});
}

void TprmCustomEdit::NCMouseDown(TMouseButton /*Button*/, Integer HitCode, Integer /*X*/, Integer /*Y*/) {
    if (HitCode != EditButtonHitCode) {
        SetFocus();
        return;
    }
    if (FBorderInfo.ButtonStyle == ebsArrow) {
        // The open state decides, so that a click on the arrow of an open
        // drop-down closes it.
        if (FDroopyControl)
            CloseUp(true);
        else
            DropDown();
    } else {
        FButtonDown = true;
        Invalidate();
    }
}

void TprmCustomEdit::NCMouseUp(TMouseButton /*Button*/, Integer HitCode, Integer /*X*/, Integer /*Y*/) {
    if (FBorderInfo.ButtonStyle == ebsArrow) return;
    if (HitCode == EditButtonHitCode && FButtonDown) EditButtonClick();
    FButtonDown = false;
    Invalidate();
}

void TprmCustomEdit::NCDblClick(Integer HitCode, Integer /*X*/, Integer /*Y*/) {
    if (HitCode != EditButtonHitCode)
        SetFocus();
    else if (FBorderInfo.ButtonStyle != ebsArrow)
        ShowPopup();
    else if (!FDroopyControl)
        DropDown();
}

// ---------------------------------------------------------------- change, entry, exit

void TprmCustomEdit::Change() {
    TCustomEdit::Change();
    if (TprmForm* form = ParentprmForm(); form && form->ChangeLocked()) return;
    if (!Widget()) return;
    Clock().Start(HitChangeTimerId, HitChangeDelay, [this] {
        Clock().Stop(HitChangeTimerId);
        HitChange();
    });
}

void TprmCustomEdit::HitChange() {
    DoHitChange();
    if (OnHitChange) OnHitChange();
}

void TprmCustomEdit::DoEnter() {
    TCustomEdit::DoEnter();
    if (FLangID != 0) FSaveLangID = prmUtils::SetKeyboardLayout(FLangID);
    Invalidate();
    FEnterText = Text();
}

void TprmCustomEdit::DoExit() {
    if (!Text().empty()) {
        try {
            ValidateEdit();
        } catch (...) {
            SelectAll();
            SetFocus();
            throw;
        }
    }
    if (FLangID != 0 && FSaveLangID != 0) prmUtils::SetKeyboardLayout(FSaveLangID);
    if (CheckExitChanged()) DoExitChanged();
    Invalidate();
    TCustomEdit::DoExit();
    // An in-place editor that loses the focus tells its grid host.
    SendInplaceMove(imovExit);
}

void TprmCustomEdit::KillFocus(QWidget* Receiving) {
    const TButtonStyle style = FBorderInfo.ButtonStyle;
    if (style == ebsArrow && FDroopyControl) {
        if (IsWithinWidget(Receiving, FDroopyControl->GetHandle())) {
            SetFocus();
        } else {
            ReleaseDroopy();
            Invalidate();
        }
    }
    if (FInplacer && Visible() && style != ebsEllipsis) SendInplaceMove(imovExit);
}

void TprmCustomEdit::DoExitChanged() {
    if (OnExitChanged) OnExitChanged();
}

// ---------------------------------------------------------------- clipboard

void TprmCustomEdit::CutToClipboard() {
    Edit();
    TCustomEdit::CutToClipboard();
}

void TprmCustomEdit::PasteFromClipboard() {
    Edit();
    if (FMultiLine) RewriteClipboardLineBreaks();
    TCustomEdit::PasteFromClipboard();
}

void TprmCustomEdit::Undo() {
    Edit();
    TCustomEdit::Undo();
}
