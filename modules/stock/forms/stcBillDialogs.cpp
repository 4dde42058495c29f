// The bill form's side dialogs in its dialog hooks.

#include "modules/stock/forms/stcBillDialogs.h"

#include "modules/stock/forms/BillsImport.h"
#include "modules/stock/forms/stcDBForms.h"
#include "modules/stock/forms/stcEditBilDescriptors.h"
#include "modules/stock/forms/stcPayBack.h"
#include "modules/stock/forms/stcPayInternal.h"
#include "modules/stock/forms/stcSelectBills.h"
#include "modules/stock/forms/stcSelectMunPayment.h"

#include "core/session/vqeSessions.h"

namespace stcBillDialogs {

void InstallBillDialogs() {
    stcDBForms::TFormDialogs& dialogs = stcDBForms::Dialogs();
    dialogs.PayInternal = [](TInternalPayData& vData) { return stcPayInternal::DoPayInternal(vData); };
    dialogs.PayBack = [](Integer vPayMun, Currency vChange) { (void)stcPayBack::DoPayBack(vChange, vPayMun); };
    dialogs.SelectMunPayment = [](Integer vBillMun, Integer vDirection, Integer& vPayMun) {
        return stcSelectMunPayment::DoSelectMunPayment(vBillMun, vDirection, vPayMun);
    };
    // The rights are those of the kind's own screen.
    dialogs.EditBilDescriptors = [](Integer vKind, Int64 vBilID) {
        TvqeSession* session = vqeSession();
        return session != nullptr &&
               stcEditBilDescriptors::DoEditBilDescriptors(vBilID, session->FindSeedName(vKind), vKind);
    };
    // The links' pickers: the bill picker of a kind or an account, the lines' import.
    dialogs.SelectBill = [](Integer vKind) { return stcSelectBills::DoSelectMunBill(vKind); };
    dialogs.SelectAccBill = [](Integer vAccount, Int64& vID, Integer& vKind) {
        return stcSelectBills::DoSelectAccBill(vAccount, vID, vKind);
    };
    dialogs.ImportBill = [](TstcBaseGrid& vGrid) { return BillsImport::DoBilImport(&vGrid); };
}

} // namespace stcBillDialogs
