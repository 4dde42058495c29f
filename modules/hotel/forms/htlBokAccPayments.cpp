/*
 * Lets the user settle a booking's accounts one payment at a time. DoBokAccPayments reads the
 * account rows and opens the dialog when at least one is unsettled; Setup hands over the rows and
 * the transaction, and Init turns the unsettled ones into tags. Selecting an account tag rebuilds
 * the payment kinds that fit the sign of its balance. Clicking a kind runs the payment, reads the
 * rows again and either rebuilds both lists or closes the dialog. The tags refer to rows by index,
 * so rows and tags have to be replaced together.
 */
#include "modules/hotel/forms/htlBokAccPayments.h"

#include "modules/hotel/records/htlClassesAgent.h"
#include "modules/hotel/forms/htlPayments.h"
#include "modules/hotel/records/htlUtils.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/stock/agent/stcClassesAgent.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"

#include <initializer_list>
#include <tuple>

using prmLangs::_;

namespace {

constexpr Integer cHbpWidth = 748;
constexpr Integer cHbpHeight = 473;
constexpr Integer cHbpLabel = 22;

// The first read of the accounts and the reads after a payment both pass this book, so their
// balances are comparable; it is 0 without the hotel agent.
Integer HbpBook() {
    ThtlAgent* hotel = htlClasses::htlAgent();
    return hotel != nullptr ? hotel->Options()->BusinessBook : 0;
}

TManagedParams HbpBooking(TkvcSQLTransaction& vTR, const std::string& vBooking) {
    return prmDB::LookupRowEx(vTR, TSQLName("Bookings"), TSQLName("BokUID"), vBooking,
                              {TSQLName("BokUID"), TSQLName("BokJournal"), TSQLName("BokMuniment"),
                               TSQLName("BokAccount")});
}

// Positive when the account owes: debit 500 and credit 200 give 300, debit 0 and credit 200 give
// -200. The sign later picks the direction of the payment kinds.
Currency HbpBalance(TManagedParams& vRow) {
    return vRow.GetData("ItmDebit").AsCurrency() - vRow.GetData("ItmCredit").AsCurrency();
}

// The payment kinds the booking's kind allows; a booking of no kind (or of
// a kind that names none) every payment kind the user may use.
std::vector<TCustomMunimentItem*> HbpPayKinds(Integer vMun) {
    std::vector<TCustomMunimentItem*> kinds;
    if (TstcAgent* stock = stcClasses::stcAgent(); stock != nullptr && vMun != 0) {
        const std::unique_ptr<TMunList> list = stock->EnumPayMuniments(vMun);
        for (Int64 i = 0; i < list->Count(); ++i) kinds.push_back(list->Items(i));
    }
    // Reached with an empty list when the booking has no kind or its kind names no payment kinds;
    // the user's rights are checked in this fallback.
    TvqeSession* session = vqeSession();
    if (!kinds.empty() || session == nullptr) return kinds;
    const TMuniments& all = session->Muniments();
    for (Integer i = 0; i < all.Count(); ++i)
        if (TCustomMunimentItem* kind = all.Items(i);
            dynamic_cast<TPaymentMuniment*>(kind) != nullptr && session->IsAllow(kind))
            kinds.push_back(kind);
    return kinds;
}

} // namespace

namespace htlBokAccPayments {

bool BokNeedsPays(const TManagedParamsArray& vAccounts) {
    // The row is copied because HbpBalance takes a row it may change, while the array is const.
    for (TManagedParams row : vAccounts)
        if (!htlUtils::IsSettled(HbpBalance(row))) return true;
    return false;
}

bool DoBokAccPayments(TkvcSQLTransaction& vTR, const std::string& vBooking) {
    if (vBooking.empty()) return false;
    TManagedParams booking = HbpBooking(vTR, vBooking);
    TManagedParamsArray accounts =
        htlUtils::LookupBokAccounts(vTR, booking.GetData("BokJournal").AsInt64(), HbpBook());
    // With nothing to pay the answer is true without a dialog, so a caller can go on as if the
    // user had settled the booking.
    if (!BokNeedsPays(accounts)) return true;
    auto* form = TprmForm::CreateModal<ThtlBokAccPaymentsForm>();
    form->Setup(booking, std::move(accounts), &vTR);
    return form->ShowModal() == mrOk;
}

} // namespace htlBokAccPayments

ThtlBokAccPaymentsForm::ThtlBokAccPaymentsForm()
    : FAccountsTagControl(rtl::New<TTagsControl>()), FMunimentsTagControl(rtl::New<TTagsControl>()),
      AccountsTagControl(*FAccountsTagControl), MunimentsTagControl(*FMunimentsTagControl) {
    vqeDialogControls::Frame(*this, "htlBokAccPaymentsForm", _("التسديد"), cHbpWidth, cHbpHeight, true);
    // Two equal blocks with gaps of 8: (473 - 24) / 2 is 224, so the blocks start at 8 and 240,
    // and the tags of each start 22 lower, under its label.
    const Integer half = (cHbpHeight - 3 * 8) / 2;
    Integer top = 8;
    for (auto [control, name, caption] :
         {std::tuple{&AccountsTagControl, "AccountsTagControl", "الحسابات"},
          std::tuple{&MunimentsTagControl, "MunimentsTagControl", "المستندات"}}) {
        control->SetName(name);
        control->SetParent(this);
        control->SetHint(_(caption));
        control->SetTagSize(140);
        control->SetColorTag(clWindow);
        control->SetShowButtons(false);
        control->SetBounds(8, top + cHbpLabel, cHbpWidth - 16, half - cHbpLabel);
        top += half + 8;
    }
    AccountsLabel.SetName("AccountsLabel");
    AccountsLabel.SetParent(this);
    AccountsLabel.SetCaption(_("الحسابات"));
    AccountsLabel.SetBounds(8, 8, cHbpWidth - 16, cHbpLabel - 4);
    MunimentsLabel.SetName("MunimentsLabel");
    MunimentsLabel.SetParent(this);
    MunimentsLabel.SetCaption(_("المستندات"));
    MunimentsLabel.SetBounds(8, 16 + half, cHbpWidth - 16, cHbpLabel - 4);
    AccountsTagControl.OnTagClick = [this](TCustomTagsControl*, TCustomTag*) { AccountsTagControlTagClick(); };
    MunimentsTagControl.OnTagClick = [this](TCustomTagsControl*, TCustomTag*) { MunimentsTagControlTagClick(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

ThtlBokAccPaymentsForm::~ThtlBokAccPaymentsForm() {
    // The handlers capture this, and the controls and labels are members that are destroyed before
    // the base form; both ties are cut here, while the form is still whole.
    BeforeDestruction();
    AccountsTagControl.OnTagClick = nullptr;
    MunimentsTagControl.OnTagClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&AccountsTagControl, &MunimentsTagControl,
                                                              &AccountsLabel, &MunimentsLabel})
        control->SetParent(nullptr);
}

// Init comes last because it reads the rows, and through UpdateMuniments the booking's kind. The
// transaction is borrowed and has to outlive the dialog.
void ThtlBokAccPaymentsForm::Setup(TManagedParams vBooking, TManagedParamsArray vAccounts, TkvcSQLTransaction* vTR) {
    FBooking = std::move(vBooking);
    FBokAccounts = std::move(vAccounts);
    FTR = vTR;
    Init();
}

void ThtlBokAccPaymentsForm::Init() {
    // The selection points into the list: let it go before the tags do.
    AccountsTagControl.Items()->Clear();
    for (size_t i = 0; i < FBokAccounts.size(); ++i) {
        TManagedParams& row = FBokAccounts[i];
        const Currency balance = HbpBalance(row);
        if (htlUtils::IsSettled(balance)) continue;
        TCustomTag* tag = AccountsTagControl.Items()->AddTag();
        tag->SetID(row.GetData("ItmAccount").AsInteger());
        tag->SetName(row.GetData("ElmName").AsString());
        tag->SetCode(rtl::FormatCurr("#,##0.00##", balance));
        // The tag keeps the row's index in FBokAccounts, not its own place: with row 0 settled and
        // row 1 not, the first tag holds 1.
        tag->SetTag(static_cast<Int64>(i));
    }
    AccountsTagControl.SelectFirst();
    UpdateMuniments();
}

void ThtlBokAccPaymentsForm::UpdateMuniments() {
    MunimentsTagControl.Items()->Clear();
    TCustomTag* account = AccountsTagControl.SelectedItem();
    // Without a selected account, or with an index outside the rows, the kinds stay empty and
    // there is nothing to click.
    if (account != nullptr && account->Tag() >= 0 && static_cast<size_t>(account->Tag()) < FBokAccounts.size()) {
        const Currency balance = HbpBalance(FBokAccounts[static_cast<size_t>(account->Tag())]);
        // A balance of 300 gives -1 and one of -200 gives 1; kinds of the other direction are
        // skipped below.
        const Integer direction = balance < Currency() ? 1 : -1;
        for (TCustomMunimentItem* kind : HbpPayKinds(FBooking.GetData("BokMuniment").AsInteger())) {
            if (kind->Options()->GetAsInteger("MnoDirection") != direction) continue;
            TCustomTag* tag = MunimentsTagControl.Items()->AddTag();
            tag->SetID(kind->ID());
            tag->SetName(kind->Name());
            tag->SetCode(kind->Title());
            tag->SetFontColor(kind->Color());
        }
    }
    MunimentsTagControl.SelectFirst();
}

void ThtlBokAccPaymentsForm::AccountsTagControlTagClick() {
    UpdateMuniments();
}

void ThtlBokAccPaymentsForm::MunimentsTagControlTagClick() {
    TCustomTag* account = AccountsTagControl.SelectedItem();
    TCustomTag* kind = MunimentsTagControl.SelectedItem();
    // A click can arrive with no account selected, and before Setup there is no transaction to pay
    // on.
    if (account == nullptr || kind == nullptr || FTR == nullptr) return;
    Int64 payment = 0;
    (void)htlPayments::htlDoPayment(*FTR, FBooking.GetData("BokUID").AsString(), account->ID(), kind->ID(), payment,
                                    false);
    // The payment's own result is not used: the balances read afterwards decide, so a payment that
    // was given up or covers a part leaves the account listed. Init then has to run at once, since
    // the old tags index the replaced rows, and it puts the selection back on the first account.
    FBokAccounts = htlUtils::LookupBokAccounts(*FTR, FBooking.GetData("BokJournal").AsInt64(), HbpBook());
    if (htlBokAccPayments::BokNeedsPays(FBokAccounts))
        Init();
    else
        SetModalResult(mrOk);
}
