#include "framework/objects/prmClasses.h"

#include "base/commons/kvUtils.h"
#include "platform/rtl/rtlFormat.h"

const TTypeInfo* RttiEnumTypeInfo(TMsgKind) {
    static const TTypeInfo info =
        rtl::MakeEnumTypeInfo("TMsgKind", {"msgkNormal", "msgkWarning", "msgkError", "msgkInformation",
                                           "msgkConfirmation", "msgkInput", "msgkPassword", "msgkStatus"});
    return &info;
}

const TTypeInfo* RttiEnumTypeInfo(TMsgChoice) {
    static const TTypeInfo info =
        rtl::MakeEnumTypeInfo("TMsgChoice", {"mcYes", "mcNo", "mcOK", "mcCancel", "mcAbort", "mcRetry", "mcIgnore",
                                             "mcAll", "mcNoToAll", "mcYesToAll", "mcHelp"});
    return &info;
}

namespace {

// The facades belong to the library: made on first use, freed by its finalisation.
struct TFacades {
    std::unique_ptr<TMsgBoxer> Boxer;
    std::unique_ptr<TGauge> Gauge;
};

TFacades& Facades() {
    static TFacades facades;
    return facades;
}

constexpr Integer MaxListLines = 30;

} // namespace

// --- TMsgBoxer -------------------------------------------------------------------------------

TMsgBoxer::~TMsgBoxer() = default;

std::shared_ptr<IMsgBoxer> TMsgBoxer::Target() const {
    if (Locked()) return nullptr;
    return FCustomMsgBoxer.lock();
}

Integer TMsgBoxer::DoOutMsg(const std::string& Msg, TMsgChoices Choices, TMsgChoice DefaultChoice,
                            TMsgChoice CancelChoice, TMsgKind Kind, Integer Timeout) {
    const std::shared_ptr<IMsgBoxer> target = Target();
    if (!target) return ModalResultOf(DefaultChoice);
    return target->OutMsg(Msg, Choices, DefaultChoice, CancelChoice, Kind, Timeout);
}

Integer TMsgBoxer::DoInputMsg(std::string& vResult, const std::string& Msg, TMsgChoices Choices,
                              TMsgChoice DefaultChoice, TMsgChoice CancelChoice, TMsgKind Kind) {
    const std::shared_ptr<IMsgBoxer> target = Target();
    if (!target) return ModalResultOf(DefaultChoice);
    return target->InputMsg(vResult, Msg, Choices, DefaultChoice, CancelChoice, Kind);
}

bool TMsgBoxer::MsgOk(const std::string& Msg) {
    return DoOutMsg(Msg, {mcOK, mcCancel}, mcOK, mcCancel, msgkWarning, 0) == ModalResultOf(mcOK);
}

bool TMsgBoxer::MsgCancel(const std::string& Msg) {
    return DoOutMsg(Msg, {mcOK, mcCancel}, mcCancel, mcOK, msgkWarning, 0) == ModalResultOf(mcCancel);
}

bool TMsgBoxer::MsgYes(const std::string& Msg) {
    return DoOutMsg(Msg, {mcYes, mcNo}, mcYes, mcNo, msgkConfirmation, 0) == ModalResultOf(mcYes);
}

bool TMsgBoxer::MsgNo(const std::string& Msg) {
    const Integer answer = DoOutMsg(Msg, {mcYes, mcNo}, mcNo, mcNo, msgkConfirmation, 0);
    return answer == ModalResultOf(mcNo) || answer == ModalResultOf(mcCancel);
}

bool TMsgBoxer::MsgWarning(const std::string& Msg) {
    return DoOutMsg(Msg, {mcYes, mcNo}, mcYes, mcNo, msgkWarning, 0) == ModalResultOf(mcYes);
}

bool TMsgBoxer::MsgError(const std::string& Msg) {
    return DoOutMsg(Msg, {mcOK}, mcOK, mcOK, msgkError, 0) == ModalResultOf(mcOK);
}

bool TMsgBoxer::MsgStop(const std::string& Msg) {
    return MsgError(Msg);
}

bool TMsgBoxer::MsgNotice(const std::string& Msg) {
    return DoOutMsg(Msg, {mcOK}, mcOK, mcOK, msgkWarning, 0) == ModalResultOf(mcOK);
}

bool TMsgBoxer::MsgInformation(const std::string& Msg) {
    return DoOutMsg(Msg, {mcOK}, mcOK, mcOK, msgkInformation, 0) == ModalResultOf(mcOK);
}

void TMsgBoxer::MsgShow(const std::string& Msg) {
    (void)DoOutMsg(Msg, {mcOK}, mcOK, mcOK, msgkInformation, 0);
}

bool TMsgBoxer::MsgInput(std::string& vResult, const std::string& Msg) {
    return DoInputMsg(vResult, Msg, {mcOK, mcCancel}, mcOK, mcCancel, msgkConfirmation) == ModalResultOf(mcOK);
}

bool TMsgBoxer::MsgPassword(std::string& vResult, const std::string& Msg) {
    return DoInputMsg(vResult, Msg, {mcOK, mcCancel}, mcOK, mcCancel, msgkPassword) == ModalResultOf(mcOK);
}

Integer TMsgBoxer::MsgCustom(const std::string& Msg, TMsgChoices Choices, TMsgChoice DefaultChoice,
                             TMsgChoice CancelChoice, TMsgKind Kind, Integer Timeout) {
    return DoOutMsg(Msg, Choices, DefaultChoice, CancelChoice, Kind, Timeout);
}

std::string TMsgBoxer::ListText(const TStrings& List) {
    std::string text;
    const Integer shown = std::min(List.Count(), MaxListLines);
    for (Integer i = 0; i < shown; ++i) {
        if (i > 0) text += '\r';
        text += List[i];
    }
    if (List.Count() > MaxListLines) text += "\r...";
    return text;
}

void TMsgBoxer::MsgList(const TStrings& List, TMsgKind Kind) {
    (void)DoOutMsg(ListText(List), {mcOK}, mcOK, mcOK, Kind, 0);
}

void TMsgBoxer::ShowStatus(const TObject* Sender, const std::string& Msg) {
    if (const std::shared_ptr<IMsgBoxer> target = Target()) target->ShowStatus(Msg, Sender ? Sender : this);
}

void TMsgBoxer::AppendStatus(const TObject* Sender, const std::string& Msg) {
    if (const std::shared_ptr<IMsgBoxer> target = Target()) target->AppendStatus(Msg, Sender ? Sender : this);
}

void TMsgBoxer::HideStatus(const TObject* Sender) {
    if (const std::shared_ptr<IMsgBoxer> target = Target()) target->HideStatus(Sender ? Sender : this);
}

// --- TGauge ----------------------------------------------------------------------------------

TGauge::~TGauge() = default;

void TGauge::Send(TGaugeOperation vOperation, bool ForSub, Integer Value, const std::string& Text) {
    if (const std::shared_ptr<IGauge> control = FControl.lock())
        control->DoGaugeOperation(vOperation, ForSub, Value, Text);
}

void TGauge::Reset() {
    Send(goText, false, 0);
    Send(goPosition, false, 0);
    Send(goMax, false, 100);
    Send(goPosition, true, 0);
    Send(goMax, true, 100);
}

void TGauge::SetMax(Integer Value) {
    Send(goPosition, false, 0);
    Send(goMax, false, Value);
}

void TGauge::SetSubMax(Integer Value) {
    Send(goPosition, true, 0);
    Send(goMax, true, Value);
}

void TGauge::SetPosition(Integer Value) {
    Send(goPosition, false, Value);
}

void TGauge::SetSubPosition(Integer Value) {
    Send(goPosition, true, Value);
}

Integer TGauge::Percent(Integer Position, Integer vCount) {
    // Nothing counted yet: no progress rather than a division by zero.
    if (vCount == 0) return 0;
    return kvUtils::kvMulDiv(Position, Integer{100}, vCount);
}

void TGauge::SetPosition(Integer Position, Integer vCount) {
    SetPosition(Percent(Position, vCount));
}

void TGauge::SetSubPosition(Integer Position, Integer vCount) {
    SetSubPosition(Percent(Position, vCount));
}

void TGauge::SetText(const std::string& S) {
    Send(goText, true, 0, S);
}

void TGauge::SetText(std::string_view Format, std::initializer_list<FormatArg> Args) {
    SetText(rtl::Format(Format, Args));
}

// --- the facades -----------------------------------------------------------------------------

namespace prmClasses {

TMsgBoxer* MsgBox() {
    TFacades& facades = Facades();
    if (!facades.Boxer) facades.Boxer = rtl::New<TMsgBoxer>();
    return facades.Boxer.get();
}

TGauge* Gauge() {
    TFacades& facades = Facades();
    if (!facades.Gauge) facades.Gauge = rtl::New<TGauge>();
    return facades.Gauge.get();
}

void FinalizeMsgBox() {
    TFacades& facades = Facades();
    facades.Gauge.reset();
    facades.Boxer.reset();
}

} // namespace prmClasses
