#pragma once

// The bill form's side dialogs in the form's dialog hooks
// (stcDBForms::Dialogs()): the internal payment of a new bill
// (stcPayInternal), the change to give back (stcPayBack), the choice of a
// payment kind (stcSelectMunPayment) and the bill's descriptor values
// (stcEditBilDescriptors), and the pickers the form's links open (the bill
// pickers of stcSelectBills, the lines' import of BillsImport). The stock
// plug-in installs them when it loads; the hooks it does not name here (the
// material pickers) are left as they are.

namespace stcBillDialogs {

void InstallBillDialogs();

} // namespace stcBillDialogs
