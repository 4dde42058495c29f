// The payment audit-log dialog.

#include "modules/accounting/plugin/vqaPayAudis.h"

namespace vqaPayAudis {

bool DoShowPayAudits(Int64 vID) {
    auto* form = TprmForm::CreateModal<TvqaPayAudisForm>();
    form->Init(vID);
    return form->ShowModal() == mrOk;
}

} // namespace vqaPayAudis
