#pragma once

// The audit log of one payment ("سجل العمليات", unit vqaPayAudis): every
// recorded action on the payment with its values as they stood then,
// read-only, in the frame of vqaVouAudis. Main thread only.

#include "modules/accounting/plugin/vqaVouAudis.h"

#include <string>

class TvqaPayAudisForm : public TvqaAudisForm<TvqaPayAuditsGrid> {
public:
    TvqaPayAudisForm() : TvqaAudisForm("vqaPayAudisForm", "PayAuditsGrid") {}
    std::string ClassName() const override { return "TvqaPayAudisForm"; }
};

namespace vqaPayAudis {

// Shows the audit log of payment vID modally (no saved layout); true when
// it closed with OK.
bool DoShowPayAudits(Int64 vID);

} // namespace vqaPayAudis
