#include "modules/stock/einvoice/stcEInvoicePortal.h"

#include "base/net/kvHttpClient.h"
#include "base/net/kvModules.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"

#include "platform/rtl/rtlStrings.h"

#include <exception>
#include <utility>

namespace {

using prmLangs::_;

// The portal environment of the agent's parameters: 0 sandbox, 1 simulation, 2 core.
TZatcaPortal EnvironmentOf(TManagedParams& vParams) {
    const PDataString portal = vParams.Find("_Portal");
    return portal && !portal.AsString().empty() ? static_cast<TZatcaPortal>(portal.AsInteger()) : 0;
}

// The gateway's own setting: trimmed, "" when none.
std::string OwnGateway(TManagedParams& vParams) {
    const PDataString gateway = vParams.Find(stcEInvoicePortal::GatewayKey);
    return gateway ? rtl::Trim(gateway.AsString()) : std::string();
}

// The address ends with "/", where the environments' paths follow.
std::string WithSlash(std::string vAddress) {
    if (!vAddress.empty() && vAddress.back() != '/') vAddress += '/';
    return vAddress;
}

} // namespace

namespace stcEInvoicePortal {

std::string GatewayRefusal(const std::string& vGateway) {
    const std::string gateway = rtl::Trim(vGateway);
    if (gateway.empty()) return {};
    // The requests carry the agent's portal secret: never in the clear.
    const THttpURLParts parts = kvHttpClient::SplitURL(gateway);
    const bool https = rtl::SameText(gateway.substr(0, 8), "https://");
    if (https && !parts.Host.empty() && gateway.find_first_of(" \t\r\n") == std::string::npos) return {};
    return _("عنوان البوابة غير صالح: يبدأ بـ https:// ويليه اسم الخادم");
}

std::string AgentGateway(TManagedParams& vParams) {
    const std::string own = OwnGateway(vParams);
    return WithSlash(!own.empty() && GatewayRefusal(own).empty() ? own : prmEInvoices::ZatcaGateway());
}

std::string PortalAddress(TManagedParams& vParams) {
    // The environments' paths as the portal client builds them on the default gateway.
    const std::string standard = WithSlash(prmEInvoices::ZatcaGateway());
    const std::string api = prmEInvoices::PortalAPI(EnvironmentOf(vParams));
    const std::string path = api.starts_with(standard) ? api.substr(standard.size()) : std::string();
    return AgentGateway(vParams) + path;
}

TGatewayScope::TGatewayScope(TManagedParams& vParams) : FBefore(prmEInvoices::ZatcaGateway()) {
    prmEInvoices::SetZatcaGateway(AgentGateway(vParams));
}

TGatewayScope::~TGatewayScope() {
    prmEInvoices::SetZatcaGateway(FBefore);
}

TPortalAnswer CheckPortal(const std::string& vAddress, Integer vTimeoutMs) {
    TPortalAnswer answer;
    try {
        auto client = rtl::New<TkvHttpClient>();
        client->ConnectTimeout = vTimeoutMs;
        client->ReadTimeout = vTimeoutMs;
        client->WriteTimeout = vTimeoutMs;
        TmodLimits& limits = client->Response()->Limits;
        limits.MaxLineLength = CheckHeadBytes / 4;
        limits.MaxHeaderSize = CheckHeadBytes;
        limits.MaxHeaderCount = 64;
        limits.MaxBodySize = 0;
        // A HEAD answer has no body: its head is all that is read.
        if (client->Connect(vAddress)) (void)client->Head();
        answer.Status = client->Response()->StatusCode();
        answer.Answered = answer.Status > 0;
        if (!answer.Answered) answer.Reason = "no answer";
        client->Disconnect();
    } catch (const std::exception& E) {
        answer.Answered = false;
        answer.Reason = E.what();
    }
    return answer;
}

std::string AnswerText(const TPortalAnswer& vAnswer) {
    if (vAnswer.Answered) return _("البوابة تجيب") + " (HTTP " + std::to_string(vAnswer.Status) + ")";
    return _("البوابة لا تجيب");
}

} // namespace stcEInvoicePortal

// ---------------------------------------------------------------- the worker

TstcPortalCheck::TstcPortalCheck(std::string vAddress, const void* vOwner,
                                 std::function<void(const stcEInvoicePortal::TPortalAnswer&)> vOnAnswer)
    : TThread(false), FAddress(std::move(vAddress)), FOwner(vOwner), FOnAnswer(std::move(vOnAnswer)) {}

TstcPortalCheck::~TstcPortalCheck() {
    TerminateAndWait();
}

void TstcPortalCheck::Execute() {
    const stcEInvoicePortal::TPortalAnswer answer = stcEInvoicePortal::CheckPortal(FAddress);
    if (!Terminated()) TThread::Queue(FOwner, [proc = FOnAnswer, answer] { proc(answer); });
}

// ---------------------------------------------------------------- on a screen

TstcPortalStatus::TstcPortalStatus() {
    AddressEdit.SetName("PortalAddressEdit");
    AddressEdit.SetReadOnly(true);
    StateLbl.SetName("PortalStateLbl");
    StateLbl.SetAutoSize(false);
}

TstcPortalStatus::~TstcPortalStatus() {
    FClosing = true;
    // The worker ends first (its answer, queued meanwhile, does nothing), then
    // what it queued is withdrawn.
    FCheck.reset();
    TThread::RemoveQueuedEvents(this);
    Detach();
}

void TstcPortalStatus::Place(TWinControl* vParent, Integer vLeft, Integer vTop, Integer vWidth, Integer vLabelWidth) {
    AddressEdit.SetParent(vParent);
    AddressEdit.SetLabelStyle(elsLabel);
    AddressEdit.SetLabelWidth(vLabelWidth);
    AddressEdit.SetLabelText(prmLangs::_("عنوان البوابة"));
    AddressEdit.SetBounds(vLeft, vTop, vWidth, 24);
    StateLbl.SetParent(vParent);
    StateLbl.SetBounds(vLeft + vLabelWidth, vTop + 28, vWidth - vLabelWidth, 20);
}

void TstcPortalStatus::Detach() {
    AddressEdit.SetParent(nullptr);
    StateLbl.SetParent(nullptr);
}

void TstcPortalStatus::Check(const std::string& vAddress) {
    AddressEdit.SetText(vAddress);
    StateLbl.SetCaption(prmLangs::_("جار الاتصال بالبوابة"));
    if (FCheck != nullptr) {
        // The address being checked needs no second check.
        FPending = vAddress == FRunning ? std::string() : vAddress;
        return;
    }
    Start(vAddress);
}

void TstcPortalStatus::Start(const std::string& vAddress) {
    FPending.clear();
    FRunning = vAddress;
    FCheck = rtl::New<TstcPortalCheck>(vAddress, this, [this](const stcEInvoicePortal::TPortalAnswer& Answer) {
        Answered(Answer);
    });
}

void TstcPortalStatus::Answered(const stcEInvoicePortal::TPortalAnswer& vAnswer) {
    if (FClosing) return;
    FCheck.reset();
    // A later address waits for its own check; this answer is no longer its.
    if (!FPending.empty()) {
        Start(FPending);
        return;
    }
    if (!vAnswer.Answered)
        prmClasses::LogWriteln("The e-invoicing portal " + AddressEdit.Text() + " does not answer: " + vAnswer.Reason);
    StateLbl.SetCaption(stcEInvoicePortal::AnswerText(vAnswer));
    if (OnAnswer) OnAnswer(vAnswer);
}
