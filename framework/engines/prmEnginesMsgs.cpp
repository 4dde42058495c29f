#include "framework/engines/prmEngines.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkControls.h"

namespace {

std::string Translated(std::string_view vMsg) {
    return prmLangs::_(vMsg);
}

std::string Translated(std::string_view vMsg, std::string_view vText, const std::vector<FormatArg>& vArgs) {
    return prmLangs::_(vMsg, vText, vArgs);
}

TMsgBoxer* Boxer() {
    return prmClasses::MsgBox();
}

} // namespace

namespace prmEngines {

bool MsgOk(std::string_view vMsg) {
    return Boxer()->MsgOk(Translated(vMsg));
}

bool MsgOk(std::string_view vMsg, std::string_view vText, const std::vector<FormatArg>& vArgs) {
    return Boxer()->MsgOk(Translated(vMsg, vText, vArgs));
}

bool MsgInformation(std::string_view vMsg) {
    return Boxer()->MsgInformation(Translated(vMsg));
}

bool MsgInformation(std::string_view vMsg, std::string_view vText, const std::vector<FormatArg>& vArgs) {
    return Boxer()->MsgInformation(Translated(vMsg, vText, vArgs));
}

bool MsgCancel(std::string_view vMsg) {
    return Boxer()->MsgCancel(Translated(vMsg));
}

bool MsgYes(std::string_view vMsg) {
    return Boxer()->MsgYes(Translated(vMsg));
}

bool MsgNo(std::string_view vMsg) {
    return Boxer()->MsgNo(Translated(vMsg));
}

bool MsgWarning(std::string_view vMsg) {
    return Boxer()->MsgWarning(Translated(vMsg));
}

bool MsgError(std::string_view vMsg) {
    return Boxer()->MsgError(Translated(vMsg));
}

bool MsgError(std::string_view vMsg, std::string_view vText, const std::vector<FormatArg>& vArgs) {
    return Boxer()->MsgError(Translated(vMsg, vText, vArgs));
}

bool MsgError(std::string_view vMsg, TControl* vControl) {
    const bool answer = MsgError(vMsg);
    if (vControl) vControl->SetFocus();
    return answer;
}

bool MsgError(std::string_view vMsg, std::string_view vText, const std::vector<FormatArg>& vArgs, TControl* vControl) {
    const bool answer = MsgError(vMsg, vText, vArgs);
    if (vControl) vControl->SetFocus();
    return answer;
}

bool MsgStop(std::string_view vMsg) {
    return Boxer()->MsgStop(Translated(vMsg));
}

bool MsgStop(std::string_view vMsg, std::string_view vText, const std::vector<FormatArg>& vArgs) {
    return Boxer()->MsgStop(Translated(vMsg, vText, vArgs));
}

bool MsgNotice(const std::string& vMsg) {
    return Boxer()->MsgNotice(vMsg);
}

void MsgShow(std::string_view vMsg) {
    Boxer()->MsgShow(Translated(vMsg));
}

Integer MsgCustom(std::string_view vMsg, TMsgChoices vChoices, TMsgChoice vDefaultChoice, TMsgChoice vCancelChoice,
                  TMsgKind vKind) {
    return Boxer()->MsgCustom(Translated(vMsg), vChoices, vDefaultChoice, vCancelChoice, vKind);
}

bool MsgInput(std::string& vResult, std::string_view vMsg) {
    return Boxer()->MsgInput(vResult, Translated(vMsg));
}

bool MsgPassword(std::string& vResult, const std::string& vMsg) {
    return Boxer()->MsgPassword(vResult, vMsg);
}

std::string MsgPassword(const std::string& vMsg) {
    std::string typed;
    return MsgPassword(typed, vMsg) ? typed : std::string();
}

void ShowStatus(const std::string& vMsg, const TObject* vSender) {
    Boxer()->ShowStatus(vSender, vMsg);
}

void ShowStatus(std::string_view vFmt, const std::vector<FormatArg>& vArgs, const TObject* vSender) {
    ShowStatus(rtl::Format(vFmt, vArgs), vSender);
}

void AppendStatus(const std::string& vMsg, const TObject* vSender) {
    Boxer()->AppendStatus(vSender, vMsg);
}

void HideStatus(const TObject* vSender) {
    Boxer()->HideStatus(vSender);
}

} // namespace prmEngines
