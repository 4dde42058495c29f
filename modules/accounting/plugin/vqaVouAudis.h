#pragma once

// The audit log of one voucher ("سجل العمليات", unit vqaVouAudis): every
// recorded action on the voucher with its header as it stood then,
// read-only. Also the frame both audit dialogs share (the payments' is in
// vqaPayAudis). The voucher screens' links open them through the entries the
// plug-in installs (vqaDBForms::ShowVouAuditsEntry, ShowPayAuditsEntry).
// Main thread only.

#include "modules/accounting/grids/vqaGridsAudits.h"

#include "modules/documents/vqrDBCtrls.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>

namespace vqaVouAudis {
// The dialog's frame: name, caption, size and the grid filling it.
void FrameAudits(TvqrForm& vForm, TvqaAuditsGrid& vGrid, const char* vFormName, const char* vGridName);
} // namespace vqaVouAudis

// A read-only dialog of one audit grid of TGrid's kind.
template <class TGrid> class TvqaAudisForm : public TvqrForm {
public:
    TvqaAudisForm(const char* vFormName, const char* vGridName) : FGrid(rtl::New<TGrid>()) {
        vqaVouAudis::FrameAudits(*this, *FGrid, vFormName, vGridName);
    }
    ~TvqaAudisForm() override {
        BeforeDestruction();
        FGrid->SetParent(nullptr);
    }

    // Reads the rows of record vID and widens the dialog to the grid.
    void Init(Int64 vID) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("ID", TValue::From(vID));
        FGrid->ReadData(params);
        FitToWidth();
    }
    TGrid& Grid() { return *FGrid; }

protected:
    std::string SupportLangSource() override { return "Accounts"; }

private:
    std::unique_ptr<TGrid> FGrid;
};

class TvqaVouAudisForm : public TvqaAudisForm<TvqaVouAuditsGrid> {
public:
    TvqaVouAudisForm() : TvqaAudisForm("vqaVouAudisForm", "VouAuditsGrid") {}
    std::string ClassName() const override { return "TvqaVouAudisForm"; }
};

namespace vqaVouAudis {

// Shows the audit log of voucher vID modally, in its saved size and layout;
// true when it closed with OK.
bool DoShowVouAudits(Int64 vID);

} // namespace vqaVouAudis
