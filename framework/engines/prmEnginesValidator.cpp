#include "framework/engines/prmEngines.h"

#include "platform/toolkit/tkControls.h"

#include <QPointer>
#include <QWidget>

const TTypeInfo* RttiEnumTypeInfo(TprmValidateKind) {
    static const TTypeInfo info =
        rtl::MakeEnumTypeInfo("TprmValidateKind", {"vkOK", "vkError", "vkWarning", "vkHint", "vkMessage"});
    return &info;
}

namespace {

// A kind shows this many lines at most: 29 messages and the closing line.
constexpr Integer MaxLinesOfKind = 30;

TprmValidateItem* AddItem(bool vCheck, const std::string& vMsg, TprmValidateKind vKind, TRTLProc vProc) {
    auto item = rtl::New<TprmValidateItem>(vCheck ? vKind : vkOK, vMsg, std::move(vProc));
    TprmValidateItem* raw = item.get();
    prmEngines::Validator()->Add(std::move(item));
    return raw;
}

bool CanFocus(const QWidget* vWidget) {
    return vWidget != nullptr && vWidget->isVisible() && vWidget->isEnabled() && vWidget->focusPolicy() != Qt::NoFocus;
}

// The control's set-focus operation, when it can take the focus now. The
// widget is held weakly: a control freed before the validation is passed over.
TRTLProc FocusAction(TWinControl* vControl) {
    if (vControl == nullptr || !CanFocus(vControl->Widget())) return nullptr;
    QPointer<QWidget> widget(vControl->Widget());
    return [widget] {
        if (widget) widget->setFocus(Qt::OtherFocusReason);
    };
}

void AppendLine(std::string& vText, const std::string& vLine) {
    if (!vText.empty()) vText += '\r';
    vText += vLine;
}

} // namespace

TprmValidateItem* TprmValidateItem::Create(bool vCheck, const std::string& vMsg, TprmValidateKind vKind) {
    return AddItem(vCheck, vMsg, vKind, nullptr);
}

TprmValidateItem* TprmValidateItem::Create(bool vCheck, const std::string& vMsg, TprmValidateKind vKind,
                                           TWinControl* vControl) {
    return AddItem(vCheck, vMsg, vKind, FocusAction(vControl));
}

TprmValidateItem* TprmValidateItem::CreateWithProc(bool vCheck, const std::string& vMsg, TprmValidateKind vKind,
                                                   TRTLProc vProc) {
    return AddItem(vCheck, vMsg, vKind, std::move(vProc));
}

TprmValidateItem* TprmValidateItem::Create(bool vCheck, const std::string& vMsg, const std::vector<FormatArg>& vArgs,
                                           TprmValidateKind vKind) {
    return AddItem(vCheck, rtl::Format(vMsg, vArgs), vKind, nullptr);
}

TprmValidateItem* TprmValidateItem::Create(bool vCheck, const std::string& vMsg, const std::vector<FormatArg>& vArgs,
                                           TprmValidateKind vKind, TWinControl* vControl) {
    return AddItem(vCheck, rtl::Format(vMsg, vArgs), vKind, FocusAction(vControl));
}

bool TprmValidator::Validate(TprmValidateKinds vKinds, bool vSilent) {
    bool result = true;
    TRTLProc action;
    std::array<Integer, 5> counts{};
    TprmValidateMsgs texts;
    for (const TprmValidateItem* item : *this) {
        const auto kind = static_cast<size_t>(item->Kind());
        ++counts[kind];
        if (vKinds.Contains(item->Kind())) {
            result = false;
            if (!action && item->Proc()) action = item->Proc();
        }
        if (counts[kind] < MaxLinesOfKind)
            AppendLine(texts[kind], prmLangs::_(item->Msg()));
        else if (counts[kind] == MaxLinesOfKind)
            AppendLine(texts[kind], prmLangs::_("default->msgMore"));
    }
    try {
        (void)ShowKind(vkError, texts[vkError], vSilent);
        if (result) {
            result = ShowKind(vkWarning, texts[vkWarning], vSilent);
            (void)ShowKind(vkHint, texts[vkHint], vSilent);
        }
    } catch (...) {
        Clear();
        throw;
    }
    Clear();
    if (!result && action) action();
    return result;
}

bool TprmValidator::ShowKind(TprmValidateKind vKind, const std::string& vText, bool vSilent) {
    bool response = true;
    if (vText.empty()) return response;
    if (vSilent) {
        prmClasses::LogWriteln(vText);
    } else if (FOnValidateMesssage) {
        FOnValidateMesssage(this, vKind, vText, response);
    } else {
        // The lines are translated already.
        const std::string shown = vText + "{$t-}";
        switch (vKind) {
        case vkError:
            (void)prmEngines::MsgError(shown);
            break;
        case vkWarning:
            response =
                prmEngines::MsgCustom(shown, {mcNo, mcIgnore}, mcNo, mcNo, msgkWarning) == ModalResultOf(mcIgnore);
            break;
        default:
            (void)prmEngines::MsgCustom(shown, {mcOK}, mcOK, mcOK, msgkInformation);
            break;
        }
    }
    return response;
}

namespace prmEngines {

TprmValidator* Validator() {
    return RegistryObject<TprmValidator>(TEngineRegistry::Validator);
}

} // namespace prmEngines
