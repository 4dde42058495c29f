// The payment kinds' action of making a payment for a journal (part of the
// unit vqaClasses).

#include "modules/accounting/dialogs/PayUtils.h"
#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmClassesRoot.h"

#include "platform/rtl/rtlFormat.h"

bool TPaymentMuniment::NewPayment(Int64 vJournal, Int64 vRefID, Integer vAccount, Integer vDealer, Integer vBranch,
                                  Integer vSubAccount, Integer vCur, double vEqu, Integer vAccMove, Int64& vID) {
    vID = 0;
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr)
        throw EprmException(rtl::Format("The payment kind \"%s\" belongs to no session", {Name()}));
    prmDB::TRExecute(*transaction, [&] {
        DoNewPayment(vJournal, vRefID, vAccount, vDealer, vBranch, vSubAccount, vCur, vEqu, vAccMove, vID);
    });
    if (vID == 0) return false;
    TvqeSession* session = Session();
    if (TAccAgent* agent = session != nullptr ? session->Agents().Find<TAccAgent>() : nullptr)
        vqaClasses::PrintPayment(*agent, vID, ID(), true);
    return true;
}

void TPaymentMuniment::DoNewPayment(Int64 /*vJournal*/, Int64 /*vRefID*/, Integer /*vAccount*/, Integer /*vDealer*/,
                                    Integer /*vBranch*/, Integer /*vSubAccount*/, Integer /*vCur*/, double /*vEqu*/,
                                    Integer /*vAccMove*/, Int64& /*vID*/) {}

void TJurPaymentMuniment::DoNewPayment(Int64 vJournal, Int64 vRefID, Integer /*vAccount*/, Integer vDealer,
                                       Integer vBranch, Integer vSubAccount, Integer vCur, double vEqu,
                                       Integer vAccMove, Int64& vID) {
    (void)PayUtils::DoPayJournal(vJournal, ID(), vRefID, vDealer, vBranch, vSubAccount, vAccMove, vCur, vEqu, vID);
}
