#pragma once

// Where an e-invoicing agent reaches the tax authority's portal, and whether
// the portal answers (unit stcEInvoicePortal).
//
// The portal's address is a setting of the agent, kept with its other
// parameters ("EinvAgents"."EnvgParams", key "Gateway"); an agent without one
// uses the client's default (prmEInvoices::ZatcaGateway(), the authority's
// address). Only an https:// address is taken: the requests carry the
// agent's portal secret. While a TGatewayScope lives, the portal client
// sends to the agent's address.
//
// TstcPortalStatus shows an address and the answer of a short check of it
// (one HEAD request, a few seconds at most, the answer's head read within a
// small limit), made by a worker thread so that the screen keeps working;
// the answer is shown on the main thread in the user's language.

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/params/pmpClassesParams.h"
#include "framework/protocols/prmEInvoices.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <functional>
#include <memory>
#include <string>

namespace stcEInvoicePortal {

inline constexpr const char* GatewayKey = "Gateway";
// How long a check may wait to connect, send and read; the most bytes of the answer's head it reads.
inline constexpr Integer CheckTimeoutMs = 4000;
inline constexpr Integer CheckHeadBytes = 16384;

// The gateway the agent's parameters name, else the client's default.
std::string AgentGateway(TManagedParams& vParams);
// The address of the agent's portal environment ("_Portal") on its gateway.
std::string PortalAddress(TManagedParams& vParams);
// "" when vGateway may be an agent's gateway (empty: the default, or an
// https:// address with a host); else why not, in the user's language.
std::string GatewayRefusal(const std::string& vGateway);

// The process's portal gateway set to the agent's while it lives, the one
// before given back afterwards. An agent without a gateway of its own (or
// with a refused one) leaves the default in place.
class TGatewayScope {
public:
    explicit TGatewayScope(TManagedParams& vParams);
    ~TGatewayScope();
    TGatewayScope(const TGatewayScope&) = delete;
    TGatewayScope& operator=(const TGatewayScope&) = delete;

private:
    std::string FBefore;
};

// What a check of an address found: whether an HTTP answer came, its status,
// and the system's reason when none came (for the log).
struct TPortalAnswer {
    bool Answered = false;
    Integer Status = 0;
    std::string Reason;
};
// One HEAD request to vAddress within vTimeoutMs for each of connecting,
// sending and reading, its head read within CheckHeadBytes; any HTTP status
// is an answer. Raises nothing.
TPortalAnswer CheckPortal(const std::string& vAddress, Integer vTimeoutMs = CheckTimeoutMs);
// The answer as the screen shows it, in the user's language.
std::string AnswerText(const TPortalAnswer& vAnswer);

} // namespace stcEInvoicePortal

// The worker that checks one address; vOnAnswer is queued to the main
// thread under vOwner (withdrawn by TThread::RemoveQueuedEvents(vOwner)).
class TstcPortalCheck : public TThread {
public:
    TstcPortalCheck(std::string vAddress, const void* vOwner,
                    std::function<void(const stcEInvoicePortal::TPortalAnswer&)> vOnAnswer);
    ~TstcPortalCheck() override;
    std::string ClassName() const override { return "TstcPortalCheck"; }

protected:
    void Execute() override;

private:
    std::string FAddress;
    const void* FOwner;
    std::function<void(const stcEInvoicePortal::TPortalAnswer&)> FOnAnswer;
};

// The portal's address and its answer on a screen: a read-only edit and a
// label beneath it. Check() shows the address at once and "reaching" until the
// answer comes; a check asked while one runs follows it. The screen that
// holds it places and detaches its controls; the running check ends with it.
class TstcPortalStatus {
public:
    TstcPortalStatus();
    ~TstcPortalStatus();
    TstcPortalStatus(const TstcPortalStatus&) = delete;
    TstcPortalStatus& operator=(const TstcPortalStatus&) = delete;

    // The edit (labelled at its side, vLabelWidth wide) and the state under it.
    void Place(TWinControl* vParent, Integer vLeft, Integer vTop, Integer vWidth, Integer vLabelWidth);
    void Detach();
    void Check(const std::string& vAddress);
    // A check runs or waits.
    bool Checking() const { return FCheck != nullptr || !FPending.empty(); }
    // After each answer is shown (tests wait for it).
    std::function<void(const stcEInvoicePortal::TPortalAnswer&)> OnAnswer;

    TprmEdit AddressEdit;
    TLabel StateLbl;

private:
    void Start(const std::string& vAddress);
    void Answered(const stcEInvoicePortal::TPortalAnswer& vAnswer);

    std::unique_ptr<TstcPortalCheck> FCheck;
    std::string FRunning, FPending;
    bool FClosing = false;
};
