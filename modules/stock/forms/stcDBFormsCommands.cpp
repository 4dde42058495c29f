// The stock document form's commands: the e-signature of a document, the
// payments of its journal (new ones through the payment kinds' own dialogs,
// the linked ones opened in their screens) and the labels of the
// information panels.

#include "modules/stock/forms/stcDBForms.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/agent/stcClassesMatData.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "modules/documents/vqrESign.h"

#include "core/session/vqeSessions.h"

#include "framework/controls/prmLabelControl.h"
#include "framework/database/prmDB.h"
#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmUtilsMoney.h"
#include "framework/params/pmpClasses.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkGraphics.h"

#include <limits>
#include <memory>
#include <string>

namespace {

// The colours of the information labels.
constexpr TColor sfcCreateDateColor = 7346457; // midnight blue
constexpr TColor sfcHiddenItemsColor = 255;    // red
constexpr TColor sfcHiddenItemsTextColor = 16777215;

// "yyyy–mm–dd hh:nn:ss", the date's parts joined by en dashes (U+2013).
std::string sfcCreateDateText(TDateTime vDate) {
    return rtl::FormatDateTime("yyyy\"\xE2\x80\x93\"mm\"\xE2\x80\x93\"dd hh:nn:ss", vDate);
}

// A stock payment kind's own dialog in one level of its session's
// transaction, printed afterwards as the accounting kinds print theirs.
template <class TKind> bool sfcStockKindPayment(TKind& vKind, const TstcPaymentRequest& vRequest, Int64& vID) {
    vID = 0;
    TkvcSQLTransaction* transaction = vKind.Transaction();
    if (transaction == nullptr)
        throw Exception(rtl::Format("Cannot make a payment of kind \"%s\": it belongs to no session", {vKind.Name()}));
    bool made = false;
    prmDB::TRExecute(*transaction, [&] { made = vKind.NewPayment(vRequest, vID); });
    if (!made) vID = 0;
    if (vID == 0) return false;
    if (TAccAgent* agent = vqaClasses::AccAgent()) vqaClasses::PrintPayment(*agent, vID, vKind.ID(), true);
    return true;
}

// A new payment of kind vKind: the stock payment kinds open the stock
// payment dialogs, every other kind its own (the journal payment dialog for
// receipts and payments).
bool sfcNewPayment(TPaymentMuniment& vKind, const TstcPaymentRequest& vRequest, Integer vAccMove, Int64& vID) {
    if (auto* kind = dynamic_cast<TstcPaymentMuniment*>(&vKind)) return sfcStockKindPayment(*kind, vRequest, vID);
    if (auto* kind = dynamic_cast<TUpCostPaymentMuniment*>(&vKind)) return sfcStockKindPayment(*kind, vRequest, vID);
    if (auto* kind = dynamic_cast<TDownCostPaymentMuniment*>(&vKind)) return sfcStockKindPayment(*kind, vRequest, vID);
    if (auto* kind = dynamic_cast<TstcBalancePaymentMuniment*>(&vKind))
        return sfcStockKindPayment(*kind, vRequest, vID);
    if (auto* kind = dynamic_cast<TstcPointPaymentMuniment*>(&vKind)) return sfcStockKindPayment(*kind, vRequest, vID);
    return vKind.NewPayment(vRequest.Journal, vRequest.RefID, vRequest.Account, vRequest.Dealer, vRequest.Branch,
                            vRequest.SubAccount, vRequest.Cur, vRequest.Equ, vAccMove, vID);
}

} // namespace

// ============================================================================
// TEinvData
// ============================================================================

void TEinvData::RegisterLabel(TLabelItems& vItems, Integer vRow) const {
    if (ID == 0) return;
    TColor color = Color();
    const TColor text = TColorHelper(color).Opposite();
    vItems.CreateLabel(Caption(), Text(), color, text)->AtRow(vRow);
}

// ============================================================================
// The e-signature
// ============================================================================

void TstcMunimentForm::ProcessESign(const std::string& vName, const std::string& vHash) {
    TvqeSession* session = ERPSession();
    const Int64 id = ID();
    if (session == nullptr || id == 0 || DBState() != dbsBrowse || vName.empty()) return;
    // The stored signature starts the dialog while it still verifies; one
    // made over other content (or copied from another document) does not.
    std::unique_ptr<TBitmap> picture;
    const std::unique_ptr<TJSONValue> stored = pmpClasses::ParseJSONValue(session->ReadBond(vName, "Data", id));
    if (dynamic_cast<const TJSONObject*>(stored.get()) != nullptr) {
        TvqrESignEx sign(vHash, TJSONValueHelper::GetAsString(stored.get(), "Data"),
                         TJSONValueHelper::GetAsString(stored.get(), "Hash"));
        if (sign.IsValide() && sign.Image() != nullptr && !sign.Image()->Empty()) picture = sign.DetachImage();
    }
    const TBitmap* shown = picture.get();
    (void)vqrESign::EditESign(clBlack, picture);
    // Cancel hands back the very picture shown; with none shown, an empty
    // answer is Cancel or Clear of a blank pad: neither changes the record.
    if (picture.get() == shown) return;
    if (picture != nullptr && !picture->Empty()) {
        const TvqrESignEx sign(vHash, *picture);
        session->WriteBond(vName, "Data", id, sign.GetDataJson());
    } else {
        session->DeleteBond(vName, "Data", id);
    }
}

// ============================================================================
// Payments
// ============================================================================

void TstcMunimentForm::RunPayments(TPaymentMuniment* vPayMun) {
    TAccAgent* agent = vqaClasses::AccAgent();
    if (vPayMun == nullptr || agent == nullptr || ID() == 0 || DBState() != dbsBrowse) return;
    const TBilInfo info = stcClasses::GetBilInfo(*GatherParams());
    const TCurrencyInfo currency = BillCur();
    TstcPaymentRequest request;
    request.Journal = Journal();
    request.RefID = ID();
    request.Account = info.Account;
    request.Dealer = info.AccDealer;
    // A transfer's payment belongs to the branch the goods went to.
    request.Branch = info.ToBranch != 0 ? info.ToBranch : info.Branch;
    request.SubAccount = info.SubAccount;
    request.Cur = currency.ID;
    request.Equ = currency.Equ;
    request.PaymentKind = vPayMun->ID();
    Int64 payID = 0;
    if (!sfcNewPayment(*vPayMun, request, agent->UserOptions.AccCash, payID) || payID == 0) return;
    FActBalanceCache.Refresh();
    DoPaymentsChanged();
    // The record read again builds the links, which read the journal's
    // payments with the new one once.
    GoToID(iwCurrent);
}

void TstcMunimentForm::RunPayments(Integer vPayMun) {
    if (vPayMun == 0) return;
    TAccAgent* agent = vqaClasses::AccAgent();
    if (agent == nullptr) return;
    RunPayments(vqaClasses::FindPayMuniment(*agent, vPayMun));
}

void TstcMunimentForm::PaymentsClick(Int64 vTag) {
    if (vTag <= 0 || vTag > std::numeric_limits<Integer>::max()) return;
    RunPayments(static_cast<Integer>(vTag));
}

void TstcMunimentForm::SelectPaymentsClick(TObject* /*Sender*/) {
    const auto& dialog = stcDBForms::Dialogs().SelectMunPayment;
    if (!dialog || ID() == 0 || DBState() != dbsBrowse || Muniment() == 0) return;
    Integer payMun = 0;
    if (dialog(Muniment(), 0, payMun) && payMun != 0) RunPayments(payMun);
}

void TstcMunimentForm::ViewPaymentClick(Int64 vTag) {
    if (vTag < 0 || vTag >= static_cast<Int64>(FJurPayments.size())) return;
    // A copy: opening the payment's screen may rebuild this form's links.
    const TDataKeyArrayRec entry = FJurPayments[static_cast<size_t>(vTag)];
    if (TvqeSession* session = ERPSession()) session->RunMuniment(entry.Data, entry.Tag);
}

// ============================================================================
// Information labels
// ============================================================================

void TstcMunimentForm::BuildLabelItems(TLabelItems& vItems, Int64 vRefID, TDateTime vCreateDate) {
    vItems.CreateLabel(prmLangs::_("JurMunNumber"), JurMunNumber())->AtRow(0);
    vItems.CreateLabel(prmLangs::_("RefID"), std::to_string(vRefID))->AtRow(1);
    vItems.CreateLabel(prmLangs::_("UserName"), UserName())->AtRow(2);
    vItems.CreateLabel(prmLangs::_("CreateDate"), sfcCreateDateText(vCreateDate), clNone, sfcCreateDateColor)->AtRow(3);
    if (IsHiddenItems())
        vItems.CreateCaption(prmLangs::_("stocks->msgHiddenItems"), sfcHiddenItemsColor, sfcHiddenItemsTextColor)
            ->AtRow(4);
    else
        vItems.CreateCaption("")->AtRow(4);
    vItems.CreateCaption(StageText())->AtRow(5);
}

void TstcMunimentForm::BuildAccMatLabelItems(TLabelItems& vItems, Integer vAcc, TMatData* vMatData, Integer vWarehouse,
                                             Integer vFromRow) {
    TvqeSession* session = ERPSession();
    if (session == nullptr) return;
    TAccAgent* agent = vqaClasses::AccAgent();
    if (vAcc != 0 && agent != nullptr && session->IsAllow("AccBalances")) {
        FActBalanceCache.LoadBalance(vAcc);
        vItems
            .CreateLabel(prmLangs::_("AccBalance"),
                         prmUtils::MoneyToStr(FActBalanceCache.Balance.GetValue()) + " " + agent->BaseCur().Code)
            ->AtRow(vFromRow);
    }
    if (vMatData == nullptr || vMatData->IsService() || !session->IsAllow(stcClasses::sMatBalancesPrivilege)) return;
    vMatData->LoadBalance(vWarehouse);
    const Currency balance = vMatData->Balance().GetValue();
    if (balance == Currency()) return;
    const double size = vMatData->UntSize() == 0 ? 1.0 : vMatData->UntSize();
    vItems
        .CreateLabel(prmLangs::_("MatBalance"),
                     rtl::Format("[ %g ] %s", {balance.ToDouble() / size, vMatData->UntName()}))
        ->AtRow(vFromRow + 1);
}
