#pragma once

// E-invoicing in the client (the stock menu's tools): the screen where a
// firm keeps its e-invoicing agents and onboards them, and the dialog that
// asks the portal's one-time password.
//
// - TstockplugEInvoiceForm: the agents by name (a new one made from a typed
//   name), the chosen agent's portal address and whether the portal answers
//   (checked when the screen shows and whenever the agent or its options
//   change, by a worker), the chosen agent's options (the company, its national address,
//   the portal and the three onboarding steps: compliance certificate,
//   compliance invoices, production certificate), which sale kinds each
//   agent reports (saved together), and the bills of those kinds whose
//   e-invoice is not reported yet, of which the ticked ones are cleared or
//   reported through their kinds' agents.
// - TstockplugOTPForm: the one-time password the portal asks for a
//   compliance certificate; the session asks it through OnZatcaOTP, which
//   this plug-in installs on every session it opens.
//
// Main thread only; statements run on the ERP session's transaction.

#include "modules/stock/einvoice/stcEInvoicePortal.h"
#include "modules/stock/controls/stcCtrls.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsEdit.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

class TSeedItems;
class TMunEInvoiceGrid;
class TstcEInvoicesGrid;
class TvqeSession;

namespace stockplugEInvoice {

inline constexpr const char* SeedName = "stockplugEInvoice";
inline constexpr const char* Caption = "الفوترة الالكترونية";

// The screen's entry in the stock menu's tools, once.
void RegisterSeed(TSeedItems* vSeeds);
// vSession asks the one-time password with TstockplugOTPForm, unless it
// has another way of asking already.
void InstallOTPQuestion(TvqeSession& vSession);
// The password typed into the dialog that shows vPrompt; "" when cancelled.
std::string AskOTP(const std::string& vPrompt);

} // namespace stockplugEInvoice

class TstockplugEInvoiceForm : public TstcForm {
    // The grids, made first: KindsGrid and BillsGrid name them.
    std::unique_ptr<TMunEInvoiceGrid> FKindsGrid;
    std::unique_ptr<TstcEInvoicesGrid> FBillsGrid;

public:
    TstockplugEInvoiceForm();
    ~TstockplugEInvoiceForm() override;
    std::string ClassName() const override { return "TstockplugEInvoiceForm"; }

    // The agents again, vUUID chosen ("" the first).
    void LoadAgents(const std::string& vUUID = {});
    // The chosen agent's UUID; "" when there is none.
    std::string AgentUUID() const;
    // A new agent of the tax authority's driver named by NameEdit, chosen.
    void NewAgentClick();
    // The chosen agent's options and onboarding.
    void OptionsClick();
    // Which agent reports each sale kind, as the kinds grid holds it; the
    // session's kinds take it at once.
    void SaveKindsClick();
    // The bills whose e-invoice is not reported yet.
    void LoadBillsClick();
    // The ticked bills' e-invoices made and cleared or reported, in one batch.
    void UploadClick();
    // The chosen agent's portal address shown (the default one without an
    // agent) and its check started.
    void CheckPortal();

    TprmComboBox AgentBox;
    TprmEdit NameEdit;
    TButton OptionsBtn, NewAgentBtn, SaveKindsBtn, LoadBillsBtn, UploadBtn;
    TMunEInvoiceGrid& KindsGrid;
    TstcEInvoicesGrid& BillsGrid;
    TstcPortalStatus Portal;

protected:
    void DoShow() override;

private:
    void LoadKinds();
};

class TstockplugOTPForm : public TstcForm {
public:
    TstockplugOTPForm();
    ~TstockplugOTPForm() override;
    std::string ClassName() const override { return "TstockplugOTPForm"; }

    TLabel PromptLbl;
    TprmEdit OTPEdit;
    TButton OKBtn, CancelBtn;
};
