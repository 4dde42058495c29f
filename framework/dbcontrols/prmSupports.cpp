// The defaults supports of the framework's controls.

#include "framework/dbcontrols/prmSupports.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsComplete.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <typeinfo>

// GCC 12 takes the inactive alternatives of a Variant built here and freed
// inline (WriteDefault's argument) for uninitialised reads: a false report.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

Integer ReadInteger(const TprmDefaultSupport& vSupport, const std::string& vName) {
    return static_cast<Integer>(vSupport.GetValues(vName).AsInt64());
}

std::string NameKey(const TprmDefaultSupport& vSupport, const char* vFormat) {
    return rtl::Format(vFormat, {vSupport.Component()->Name()});
}

// The desktop's right end: the available area of the form's screen.
Integer DesktopRight(const QWidget* vWidget) {
    const QScreen* screen = vWidget && vWidget->screen() ? vWidget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().right() + 1 : 0;
}

Integer MonitorNumber(const QWidget* vWidget) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    return vWidget ? static_cast<Integer>(screens.indexOf(vWidget->screen())) : 0;
}

} // namespace

// --- form -------------------------------------------------------------------------------------

bool TprmFormDefaults::Support(TControl* AComponent) {
    return dynamic_cast<TprmForm*>(AComponent) != nullptr;
}

void TprmFormDefaults::WriteDefaults() {
    auto* form = static_cast<TprmForm*>(Component());
    const QWidget* widget = form->Widget();
    const bool maximized = widget && widget->isMaximized();
    if (!maximized) {
        const std::pair<const char*, Integer> values[] = {{"MonitorNum", MonitorNumber(widget)},
                                                          {"Width", form->Width()},
                                                          {"Height", form->Height()},
                                                          {"Left", form->Left()},
                                                          {"Top", form->Top()}};
        for (const auto& [name, value] : values) {
            const Variant data(static_cast<Int64>(value));
            WriteDefault(name, data);
        }
    }
    const Variant flag(maximized);
    WriteDefault("Maximized", flag);
}

void TprmFormDefaults::ReadDefaults() {
    auto* form = static_cast<TprmForm*>(Component());
    const TFormBorderStyle style = form->BorderStyle();
    if (style != bsSingle && style != bsSizeable && style != bsDialog && style != bsSizeToolWin) return;
    const bool sizeable = style == bsSizeable || style == bsSizeToolWin;
    Integer left = form->Left(), top = form->Top(), width = form->Width(), height = form->Height();
    if (sizeable && IsExist("Width")) {
        const Integer stored = ReadInteger(*this, "Width");
        // A right-to-left form keeps its right edge.
        if (form->UseRightToLeftAlignment()) left += width - stored;
        width = stored;
    }
    if (sizeable && IsExist("Height")) height = ReadInteger(*this, "Height");
    if (IsExist("Left")) {
        left = std::max(0, ReadInteger(*this, "Left"));
        const Integer right = DesktopRight(form->Widget());
        if (right > 0 && left + width > right - 10) left = std::max(0, right - width);
    }
    if (IsExist("Top")) top = ReadInteger(*this, "Top");
    form->SetBounds(left, top, width, height);
    if (sizeable && form->Params())
        form->Params()
            ->GetParam("ShowMaximized")
            ->SetAsBoolean(IsExist("Maximized") && GetValues("Maximized").AsBoolean());
}

// --- check box, spin edit ---------------------------------------------------------------------

bool TprmCheckBoxDefaults::Support(TControl* AComponent) {
    return dynamic_cast<TprmCustomCheckBox*>(AComponent) != nullptr;
}

void TprmCheckBoxDefaults::ReadDefaults() {
    const std::string name = NameKey(*this, "%s.Checked");
    if (IsExist(name)) static_cast<TprmCustomCheckBox*>(Component())->SetChecked(GetValues(name).AsBoolean());
}

void TprmCheckBoxDefaults::WriteDefaults() {
    WriteDefault(NameKey(*this, "%s.Checked"), static_cast<TprmCustomCheckBox*>(Component())->Checked());
}

bool TprmSpinEditDefaults::Support(TControl* AComponent) {
    return dynamic_cast<TprmSpinEdit*>(AComponent) != nullptr;
}

void TprmSpinEditDefaults::ReadDefaults() {
    const std::string name = NameKey(*this, "%s.Position");
    if (IsExist(name)) static_cast<TprmSpinEdit*>(Component())->SetPosition(ReadInteger(*this, name));
}

void TprmSpinEditDefaults::WriteDefaults() {
    WriteDefault(NameKey(*this, "%s.Position"), Int64(static_cast<TprmSpinEdit*>(Component())->Position()));
}

// --- edits ------------------------------------------------------------------------------------

bool TprmEditDefaults::Support(TControl* AComponent) {
    return AComponent != nullptr && typeid(*AComponent) == typeid(TprmEdit);
}

// The drop-down's size is written for the stores that keep it; the edit
// decides its own drop-down size when it opens.
void TprmEditDefaults::ReadDefaults() {
    const std::string name = NameKey(*this, "%s.Text");
    if (IsExist(name)) static_cast<TprmCustomEdit*>(Component())->SetText(GetValues(name).AsString());
}

void TprmEditDefaults::WriteDefaults() {
    auto* edit = static_cast<TprmCustomEdit*>(Component());
    WriteDefault(NameKey(*this, "%s.Text"), edit->Text());
    WriteDefault(NameKey(*this, "%s.DroopyWidth"), Int64(edit->DroopyWidth()));
    WriteDefault(NameKey(*this, "%s.DroopyHeight"), Int64(edit->DroopyHeight()));
}

bool TprmDataEditDefaults::Support(TControl* AComponent) {
    return dynamic_cast<TprmDataEdit*>(AComponent) != nullptr;
}

void TprmDataEditDefaults::ReadDefaults() {
    TprmEditDefaults::ReadDefaults();
    const std::string name = NameKey(*this, "%s.Data");
    if (IsExist(name)) static_cast<TprmDataEdit*>(Component())->SetData(GetValues(name).AsInt64());
}

void TprmDataEditDefaults::WriteDefaults() {
    TprmEditDefaults::WriteDefaults();
    WriteDefault(NameKey(*this, "%s.Data"), static_cast<TprmDataEdit*>(Component())->Data());
}

bool TprmDateEditDefaults::Support(TControl* AComponent) {
    return dynamic_cast<TprmCustomDateEdit*>(AComponent) != nullptr;
}

void TprmDateEditDefaults::ReadDefaults() {
    const std::string name = NameKey(*this, "%s.Date");
    if (IsExist(name)) static_cast<TprmCustomDateEdit*>(Component())->SetText(GetValues(name).AsString());
}

void TprmDateEditDefaults::WriteDefaults() {
    WriteDefault(NameKey(*this, "%s.Date"), static_cast<TprmCustomDateEdit*>(Component())->Text());
}

// --- favourite form ---------------------------------------------------------------------------

bool TprmFavFormDefaults::Support(TControl* AComponent) {
    return dynamic_cast<TprmForm*>(AComponent) != nullptr;
}

void TprmFavFormDefaults::ReadDefaults() {
    auto* form = static_cast<TprmForm*>(Component());
    if (IsExist("_Extension") && form->Params())
        form->Params()->GetParam("_Extension")->SetAsString(GetValues("_Extension").AsString());
}

void TprmFavFormDefaults::WriteDefaults() {
    auto* form = static_cast<TprmForm*>(Component());
    if (form->Params()) WriteDefault("_Extension", form->Params()->GetParam("_Extension")->GetAsString());
}

namespace prmSupports {

void RegisterSupports() {
    prmEngines::RegisterDefaultSupports(
        {TprmDefaultSupportClass::Of<TprmFormDefaults>(), TprmDefaultSupportClass::Of<TprmCheckBoxDefaults>(),
         TprmDefaultSupportClass::Of<TprmSpinEditDefaults>(), TprmDefaultSupportClass::Of<TprmEditDefaults>(),
         TprmDefaultSupportClass::Of<TprmDataEditDefaults>(), TprmDefaultSupportClass::Of<TprmDateEditDefaults>(),
         TprmDefaultSupportClass::Of<TprmFavFormDefaults>()});
}

} // namespace prmSupports

namespace {
const bool gRegistered = (prmSupports::RegisterSupports(), true);
} // namespace
