#include "modules/accounting/dialogs/PayUtils.h"

#include "modules/accounting/dialogs/PayJournal.h"
#include "modules/accounting/kinds/vqaClassesCurExchanges.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/kinds/vqaClassesPayments.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/objects/prmClasses.h"

namespace {

TAccAgent* pyAgent() {
    TvqeSession* session = vqeSession();
    return session != nullptr ? session->Agents().Find<TAccAgent>() : nullptr;
}

template <typename... T> Integer pyFirst(T... vValues) {
    Integer result = 0;
    ((result = result != 0 ? result : vValues), ...);
    return result;
}

} // namespace

TPaymentMuniment* TPayJournal::PayMun() const {
    TAccAgent* agent = pyAgent();
    return agent != nullptr ? vqaClasses::FindPayMuniment(*agent, Mun) : nullptr;
}

bool TPayJournal::Execute() {
    Int64 id = 0;
    return Execute(id);
}

bool TPayJournal::Execute(Int64& vID) {
    vID = 0;
    TvqeSession* session = vqeSession();
    TAccAgent* agent = pyAgent();
    if (session == nullptr || agent == nullptr) return false;
    TJurInfo info = session->LookupJurInfo(Jur);
    if (info.ID == 0) {
        prmClasses::LogWriteln("Journal Not Found %d", {Jur});
        return false;
    }
    if (info.ElmDebit == 0 && info.ElmCredit == 0) {
        const TDoubleBalance balance = vqaClasses::LookupAccJurBalance(*agent, info.Element, Jur);
        info.ElmDebit = balance.Debit;
        info.ElmCredit = balance.Credit;
    }
    TPaymentMuniment* kind = PayMun();
    const Integer account = pyFirst(kind != nullptr ? kind->AccBenefit() : 0, info.Element, Acc);
    const Integer counter = pyFirst(kind != nullptr ? kind->AccMove() : 0, AccMove);

    auto* form = TprmForm::CreateModal<TPayJournalForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->Init(info, kind, Cur, Equ, account, SubAccount, counter);
    form->DocEdit.SetText(Doc);
    if (form->ShowModal() != mrOk) return false;

    TPaymentInfo payment = TPaymentInfo::Create(kind != nullptr ? kind->ID() : Mun);
    payment.Jur = Jur;
    payment.RefID = RefID != 0 ? RefID : info.RefID;
    payment.RefUID = RefUID;
    payment.AccBenefit = account;
    payment.AccMove = counter;
    payment.AccDealer = Dealer;
    payment.Branch = Branch;
    payment.ToBranch = 0;
    payment.SubAccount = SubAccount;
    payment.Date = form->DateEdit.AsDate();
    payment.DueDate = form->DueDateEdit.AsDate();
    payment.Cur = static_cast<Integer>(form->CurEdit.Data());
    payment.Equ = form->EquEdit.AsDouble();
    payment.Value = form->PayValueEdit.AsCurrency();
    payment.Doc = form->DocEdit.Text();
    payment.Note = form->NoteEdit.Text();
    payment.ProcessAgenda = true;

    TVouCurExchangeInfo exchange;
    const bool exchanged = kind != nullptr && kind->CurExchangeMun() != 0;
    if (exchanged) {
        exchange = TVouCurExchangeInfo::Create(Jur);
        exchange.Mun = kind->CurExchangeMun();
        exchange.Branch = Branch;
        exchange.SubAccount = SubAccount;
        exchange.Date = payment.Date;
        exchange.FromAcc = account;
        exchange.ToAcc = account;
        exchange.FromCur = payment.Cur;
        exchange.FromEqu = payment.Equ;
        exchange.FromValue = payment.Value;
        exchange.ToCur = static_cast<Integer>(form->CexCurEdit.Data());
        exchange.ToEqu = form->CexEquEdit.AsDouble();
        exchange.ToValue = form->CexValueEdit.AsCurrency();
    }
    // The payment and its exchange together or neither.
    TkvcSQLTransaction* transaction = session->Transaction();
    Int64 id = 0;
    const auto write = [&] {
        id = payment.WritePayment();
        if (id != 0 && exchanged) (void)exchange.WriteCurExchange();
    };
    if (transaction != nullptr)
        prmDB::TRExecute(*transaction, write);
    else
        write();
    vID = id;
    return id != 0;
}

namespace PayUtils {

bool DoPayJournal(Int64 vJournal, Integer vMun, Int64 vRefID, Integer vDealer, Integer vBranch, Integer vSubAccount,
                  Integer vAccMove, Integer vCur, double vEqu, Int64& vID) {
    TPayJournal request(vJournal);
    request.Mun = vMun;
    request.RefID = vRefID;
    request.Dealer = vDealer;
    request.Branch = vBranch;
    request.SubAccount = vSubAccount;
    request.AccMove = vAccMove;
    request.Cur = vCur;
    request.Equ = vEqu;
    return request.Execute(vID);
}

} // namespace PayUtils
