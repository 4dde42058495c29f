/*
 * Runs one modal dialog for three jobs on a hotel booking: editing a service or nightly due,
 * adding a service, and selling an element to the stay. The entry functions at the end look up the
 * database row, add the seed name, load the form, show it and save only after mrOk. The loaded row
 * stays in FBooking, which decides whether an entry is being edited, which rights apply and what
 * is saved, so loading must come before links, checks and saving. FLoading silences the edits'
 * reactions while controls are filled, and LockChange keeps price, rate and discount from
 * answering one another. An edited entry is saved as an "EditEntry" action, a new service as an
 * inserted row, and a sale through htlUtils::BokCreateSale.
 */
#include "modules/hotel/forms/htlCreateDueService.h"

#include "modules/hotel/records/htlClasses.h"
#include "modules/hotel/records/htlClassesAgent.h"
#include "modules/hotel/records/htlUtils.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/stock/agent/stcClassesAgent.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkForms.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <memory>

namespace {

// The day number without its time of day, so 45000.75 and 45000.25 both give 45000 and dates
// compare by whole days.
Integer HdsDay(TDateTime vDate) { return static_cast<Integer>(std::floor(vDate.Value)); }

// Null when there is no session or it is not connected; each caller tests for that before it runs
// a statement.
TkvcSQLTransaction* HdsTransaction() {
    TvqeSession* session = vqeSession();
    return session != nullptr && session->Connected() ? session->Transaction() : nullptr;
}

// The action data, member by member, zero and empty members left out.
class THdsJson {
public:
    // Writes whole numbers bare, without quotes; a zero leaves no member, which is also how an
    // unpicked edit drops out.
    void Number(const char* vName, Int64 vValue) {
        if (vValue != 0) Raw(vName, std::to_string(vValue));
    }
    // Fifteen significant digits keep binary noise out of the text: 0.1 is written as 0.1, not
    // with a tail of stray digits.
    void Float(const char* vName, double vValue) {
        if (vValue == 0) return;
        char text[40];
        std::snprintf(text, sizeof text, "%.15g", vValue);
        Raw(vName, text);
    }
    // Invariant settings keep the decimal separator a point whatever the user's regional format,
    // as JSON needs; 12.5000 is written as 12.5.
    void Money(const char* vName, Currency vValue) {
        if (vValue != Currency()) Raw(vName, rtl::FormatCurr("0.####", vValue, rtl::InvariantFormatSettings()));
    }
    // Puts a backslash before quotes and backslashes so that they do not end the string early. The
    // form passes only an entry's UID and a formatted date through here.
    void Text(const char* vName, const std::string& vValue) {
        if (vValue.empty()) return;
        std::string quoted = "\"";
        for (const char c : vValue) {
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
        Raw(vName, quoted + "\"");
    }
    // Adds the closing brace to the returned copy only; with no member written, the opening brace
    // is missing too, hence the separate "{}".
    std::string Done() const { return FText.empty() ? "{}" : FText + "}"; }

private:
    // The first member brings the opening brace and later ones a comma: BokGuest 5 followed by
    // BokCur 2 gives {"BokGuest":5,"BokCur":2 until Done closes it. The name is written unescaped,
    // so it must be a plain literal.
    void Raw(const char* vName, const std::string& vJson) {
        FText += (FText.empty() ? "{\"" : ",\"") + std::string(vName) + "\":" + vJson;
    }
    std::string FText;
};

// Money of a product or a quotient, to four places.
Currency HdsRound(double vValue) { return Currency::FromDouble(std::round(vValue * 10000.0) / 10000.0); }

} // namespace

// Places the controls this form adds to the shared charge form, makes everything that depends on
// the task read-only and then hooks up the reactions. Which edits open again is decided by
// LoadBokEntry, LoadBokState or OpenForSale.
ThtlCreateDueServiceForm::ThtlCreateDueServiceForm() : ThtlBookingChargeForm("htlCreateDueServiceForm", false) {
    PlaceDate(FromDateEdit, "FromDateEdit", "من تاريخ", 7);
    PlaceDate(BokClassesEdit, "BokClassesEdit", "الحجز", 8);
    GrowNote(1);
    PlaceDate(DiscountEdit, "DiscountEdit", "الحسم", 13);
    DiscountRateEdit.SetVisible(true);
    // Every edit starts read-only; the loading opens what the task may change.
    for (TWinControl* edit : std::initializer_list<TWinControl*>{&GuestsEdit, &AccEdit, &RoomsEdit, &BokClassesEdit,
                                                                 &ElementsEdit, &PriceEdit, &DiscountEdit,
                                                                 &DiscountRateEdit, &CurEdit, &EquEdit})
        SetEditable(*edit, false);
    ElementsEdit.SetDiretion(-1);
    AccEdit.OnDataChanged = [this] { AccEditDataChanged(); };
    BokClassesEdit.OnDataChanged = [this] { BokClassesEditHitChange(); };
    ElementsEdit.OnDataChanged = [this] { ElementsEditHitChange(); };
    CurEdit.OnDataChanged = [this] { CurEditDataChanged(); };
    PriceEdit.OnChange = [this] { PriceEditChange(); };
    DiscountRateEdit.OnChange = [this] { DiscountRateEditChange(); };
    DiscountEdit.OnChange = [this] { DiscountEditChange(); };
    // Mirroring comes last, when all the controls above have been placed.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The handlers capture this, so they are cleared before any control goes away; a change fired
// during teardown would otherwise run on a half-destroyed form. The three controls that the
// constructor placed also leave their parent here.
ThtlCreateDueServiceForm::~ThtlCreateDueServiceForm() {
    BeforeDestruction();
    AccEdit.OnDataChanged = nullptr;
    BokClassesEdit.OnDataChanged = nullptr;
    ElementsEdit.OnDataChanged = nullptr;
    CurEdit.OnDataChanged = nullptr;
    PriceEdit.OnChange = nullptr;
    DiscountRateEdit.OnChange = nullptr;
    DiscountEdit.OnChange = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&FromDateEdit, &BokClassesEdit, &DiscountEdit})
        control->SetParent(nullptr);
}

// A filled BkenUID means that an existing entry is loaded. It is empty for a new service or a
// sale, and Save, the cancel link and the pricing all branch on it.
bool ThtlCreateDueServiceForm::IsBken() const { return !FBooking.GetData("BkenUID").AsString().empty(); }
bool ThtlCreateDueServiceForm::IsBkenService() const {
    return IsBken() && FBooking.GetData("BkenGuid").AsString() == "Service";
}
// The base service is the entry that stands for the stay itself: its element and price follow the
// booking class, and it cannot be cancelled from this dialog.
bool ThtlCreateDueServiceForm::IsBkenBaseService() const {
    return IsBkenService() && FBooking.GetData("BkenRefUID").AsString() == htlCreateDueService::BaseServiceRef;
}

// The right is looked up under the seed name kept in FBooking, so FBooking must be assigned before
// this is asked. Without a session nothing is allowed.
bool ThtlCreateDueServiceForm::Allowed(const char* vRight) const {
    const TvqeSession* session = vqeSession();
    return session != nullptr && session->IsAllow(FBooking.GetData("SeedName").AsString(), vRight);
}

// Lifts the read-only state set by the constructor and lets the right decide only whether the edit
// is enabled. An empty right name enables it without asking the session.
void ThtlCreateDueServiceForm::Open(TWinControl& vEdit, const char* vRight) {
    SetEditable(vEdit, true);
    vEdit.SetEnabled(vRight[0] == 0 || Allowed(vRight));
}

// The listed price is divided by the currency's rate: 100 listed at a rate of 3.75 gives 26.6667.
// Currency 0 or a missing accounting agent counts as rate 1, and a rate of 0 returns the listed
// price undivided rather than dividing by zero.
Currency ThtlCreateDueServiceForm::CurPrice(Integer vElement, Integer vCur) const {
    TAccAgent* accounts = vqaClasses::AccAgent();
    const double rate = accounts != nullptr && vCur != 0 ? vqaClasses::LookupEqu(*accounts, vCur) : 1.0;
    const Currency listed = ListPrice(vElement);
    return rate == 0 ? listed : HdsRound(listed.ToDouble() / rate);
}

// Takes the room class from the loaded booking but the booking class, currency and account from
// the edits, so it follows what the user has just picked. Zero without a hotel agent.
Currency ThtlCreateDueServiceForm::ClassPrice() const {
    ThtlAgent* hotel = htlClasses::htlAgent();
    if (hotel == nullptr) return Currency();
    return hotel->LookupClassPrice(FBooking.GetData("BkstRomClass").AsInteger(),
                                   static_cast<Integer>(BokClassesEdit.Data()), static_cast<Integer>(CurEdit.Data()),
                                   static_cast<Integer>(AccEdit.Data()));
}

// Fills the dialog from an entry's row and from the stay it belongs to, then opens the edits the
// user has rights for. The row must already carry "SeedName", as the rights are read from it.
// Links are built at the end, because they depend on the loaded entry.
void ThtlCreateDueServiceForm::LoadBokEntry(TManagedParams& vRow) {
    // Until this is cleared, filling the account, class, element or currency edit must not trigger
    // a new price over the one stored in the entry.
    FLoading = true;
    FBooking.Assign(vRow);
    UpdateParams({"SeedName"}, {TValue::From(vRow.GetData("SeedName").AsString())});
    ThtlAgent* hotel = htlClasses::htlAgent();
    const ThtlOptions options = hotel != nullptr ? *hotel->Options() : ThtlOptions();
    TkvcSQLTransaction* transaction = HdsTransaction();
    TManagedParams state;
    if (transaction != nullptr)
        state = prmDB::LookupRowEx(*transaction, TSQLName("viewBokStates"), TSQLName("BkstUID"),
                                   vRow.GetData("BkenBooking").AsString(),
                                   {TSQLName("BokCode"), TSQLName("BokMuniment"), TSQLName("BkstBokClass"),
                                    TSQLName("BkstRomClass"), TSQLName("BkstFromDate"), TSQLName("BkstToDate"),
                                    TSQLName("BkcsName"), TSQLName("BkstGuest"), TSQLName("BkstGuestName"),
                                    TSQLName("BkstAccount"), TSQLName("BkstAccName"), TSQLName("BkstRoom"),
                                    TSQLName("BkstRomName")});
    // Other methods read these from FBooking, and the entry's row alone is not relied on for them:
    // ClassPrice needs BkstRomClass, and Save compares BkstBokClass with the class picked.
    for (const char* name : {"BokMuniment", "BkstBokClass", "BkstRomClass", "BkcsName"})
        FBooking.Force(name).SetAsString(state.GetData(name).AsString());
    BokCodeEdit.SetText(state.GetData("BokCode").AsString());
    BokFromDateEdit.SetAsDate(state.GetData("BkstFromDate").AsDateTime());
    BokToDateEdit.SetAsDate(state.GetData("BkstToDate").AsDateTime());
    BokClassesEdit.SetInfo(state.GetData("BkcsName").AsString(), state.GetData("BkstBokClass").AsInt64());
    ElementsEdit.SetInfo(vRow.GetData("BkenElmName").AsString(), vRow.GetData("BkenElement").AsInt64());
    // The nightly dues are written without the stay's guest, account and room: they show the booking's.
    const auto party = [&](auto& vEdit, const char* vEntry, const char* vEntryName, const char* vState,
                           const char* vStateName) {
        // Name and ID are chosen together by the entry's ID, so the edit cannot show the entry's
        // name with the booking's ID. An ID of 0 means that the entry has none of its own.
        const bool own = vRow.GetData(vEntry).AsInt64() != 0;
        vEdit.SetInfo(own ? vRow.GetData(vEntryName).AsString() : state.GetData(vStateName).AsString(),
                      own ? vRow.GetData(vEntry).AsInt64() : state.GetData(vState).AsInt64());
    };
    party(AccEdit, "BkenAccount", "BkenAccName", "BkstAccount", "BkstAccName");
    party(GuestsEdit, "BkenGuest", "BkenGstName", "BkstGuest", "BkstGuestName");
    party(RoomsEdit, "BkenRoom", "BkenRomName", "BkstRoom", "BkstRomName");
    CurEdit.SetInfo(vRow.GetData("BkenCurName").AsString(), vRow.GetData("BkenCur").AsInt64());
    EquEdit.SetAsDouble(vRow.GetData("BkenEqu").AsDouble());
    PriceEdit.SetAsCurrency(vRow.GetData("BkenCurDebit").AsCurrency());
    DiscountRateEdit.SetAsCurrency(vRow.GetData("BkenDiscountRate").AsCurrency());
    // The amount is worked out from price and rate: a price of 200 at 12.5 percent shows 25.
    DiscountEdit.SetAsCurrency(
        HdsRound(PriceEdit.AsCurrency().ToDouble() * DiscountRateEdit.AsCurrency().ToDouble() / 100.0));
    FromDateEdit.SetAsDate(vRow.GetData("BkenDate").AsDateTime());
    AccEdit.ParentID = options.BusinessBook;
    // What the entry writes, each as the seed's right allows; the guest stays the stay's.
    Open(AccEdit, "BkenAccount");
    Open(RoomsEdit, "BkenRoom");
    Open(CurEdit, "BkenCur");
    Open(EquEdit, "BkenEqu");
    Open(PriceEdit, "BkenCurDebit");
    Open(ElementsEdit, "BkenElement");
    Open(DiscountRateEdit, "BkenDiscountRate");
    // Amount and rate are two views of the one discount rate that is saved, so both hang on the
    // same right.
    Open(DiscountEdit, "BkenDiscountRate");
    SetEditable(FromDateEdit, true);
    FromDateEdit.SetEnabled(Allowed("BkenDate"));
    // The guest was left read-only by the constructor, so this right only decides whether the edit
    // is enabled, not whether it takes input.
    GuestsEdit.SetEnabled(Allowed("BkenGuest"));
    // For the base service the element is not picked by hand: it is closed and the booking class
    // opened instead, and BokClassesEditHitChange then finds the element that belongs to the
    // class.
    if (IsBkenBaseService()) {
        SetEditable(ElementsEdit, false);
        ElementsEdit.SetEnabled(false);
        SetEditable(BokClassesEdit, true);
    }
    FLoading = false;
    BuildLinks();
}

// Fills the dialog from a booking's row for a new service or a sale. The caller must have added
// "SeedName" and "ElmID" to the row. Links are not built here: DoCreateDueService does it
// afterwards, and OpenForSale does it for a sale.
void ThtlCreateDueServiceForm::LoadBokState(TManagedParams& vRow) {
    FLoading = true;
    FBooking.Assign(vRow);
    UpdateParams({"SeedName"}, {TValue::From(vRow.GetData("SeedName").AsString())});
    BokCodeEdit.SetText(vRow.GetData("BokCode").AsString());
    BokFromDateEdit.SetAsDate(vRow.GetData("BkstFromDate").AsDateTime());
    BokToDateEdit.SetAsDate(vRow.GetData("BkstToDate").AsDateTime());
    AccEdit.SetInfo(vRow.GetData("BkstAccName").AsString(), vRow.GetData("BkstAccount").AsInt64());
    GuestsEdit.SetInfo(vRow.GetData("BkstGuestName").AsString(), vRow.GetData("BkstGuest").AsInt64());
    RoomsEdit.SetInfo(vRow.GetData("BkstRomName").AsString(), vRow.GetData("BkstRoom").AsInt64());
    CurEdit.SetInfo(vRow.GetData("BkstCurName").AsString(), vRow.GetData("BkstCur").AsInt64());
    BokClassesEdit.SetInfo(vRow.GetData("BkcsName").AsString(), vRow.GetData("BkstBokClass").AsInt64());
    const Integer element = vRow.GetData("ElmID").AsInteger();
    // The caller passes only the element's ID, so its name is looked up here; with ID 0 the edit
    // stays empty for the user to fill.
    if (TkvcSQLTransaction* transaction = HdsTransaction(); transaction != nullptr && element != 0) {
        TManagedParams row =
            prmDB::LookupRowEx(*transaction, TSQLName("Elements"), TSQLName("ElmID"), element, {TSQLName("ElmName")});
        ElementsEdit.SetInfo(row.GetData("ElmName").AsString(), element);
    }
    EquEdit.SetAsDouble(vRow.GetData("BkstCurEqu").AsDouble());
    PriceEdit.SetAsCurrency(CurPrice(element, vRow.GetData("BkstCur").AsInteger()));
    DiscountRateEdit.SetAsCurrency(vRow.GetData("BkstDiscountRate").AsCurrency());
    DiscountEdit.SetAsCurrency(
        HdsRound(PriceEdit.AsCurrency().ToDouble() * DiscountRateEdit.AsCurrency().ToDouble() / 100.0));
    // A new service is proposed for the first day of the stay; OpenForSale replaces this with the
    // current day.
    FromDateEdit.SetAsDate(vRow.GetData("BkstFromDate").AsDateTime());
    // A new service changes only its date and note; its element is picked here when the caller names none.
    SetEditable(FromDateEdit, true);
    if (element == 0) SetEditable(ElementsEdit, true);
    FLoading = false;
}

// Turns a dialog already filled by LoadBokState into a sale. It must run second, because it
// overwrites the date, currency, rate and price that LoadBokState took from the booking.
void ThtlCreateDueServiceForm::OpenForSale() {
    // LoadBokState has cleared the flag again, so it is raised once more for the values set below.
    FLoading = true;
    Open(AccEdit, "");
    Open(RoomsEdit, "");
    Open(ElementsEdit, "");
    Open(DiscountRateEdit, "");
    Open(DiscountEdit, "");
    // The bill's date, currency, rate and price as the seed's rights allow, as on the sale form.
    Open(FromDateEdit, "BtmDate");
    Open(CurEdit, "BtmCur");
    Open(EquEdit, "BtmEqu");
    Open(PriceEdit, "BtmPrice");
    // The day comes from the server rather than the workstation's clock, without its time. It must
    // still lie within the stay for the dialog to close with OK.
    if (TvqeSession* session = vqeSession()) FromDateEdit.SetAsDate(rtl::DateOf(session->ServerDate()));
    // A sale starts in the base currency, whose rate to itself is 1, whatever currency the booking
    // uses.
    if (TAccAgent* accounts = vqaClasses::AccAgent())
        CurEdit.SetInfo(accounts->BaseCur().Name, accounts->BaseCur().ID);
    EquEdit.SetAsDouble(1);
    // Priced anew because the currency may just have changed; this has to follow the setting of
    // CurEdit, which it reads.
    PriceEdit.SetAsCurrency(CurPrice(static_cast<Integer>(ElementsEdit.Data()), static_cast<Integer>(CurEdit.Data())));
    FLoading = false;
    BuildLinks();
}

// ---- reactions --------------------------------------------------------------------------------------

void ThtlCreateDueServiceForm::AccEditDataChanged() {
    // Only a "Service" entry is priced by account here. New services, sales and nightly dues keep
    // their price when the account changes.
    if (FLoading || !IsBkenService()) return;
    // A class price of zero counts as no price found and leaves the shown one alone.
    if (const Currency price = ClassPrice(); price != Currency()) PriceEdit.SetAsCurrency(price);
}

// Follows the chain from booking class to its element and from there to the class price, so that
// the three always match on a base service. It does nothing for other entries, whose class edit is
// not open.
void ThtlCreateDueServiceForm::BokClassesEditHitChange() {
    if (FLoading || !IsBkenBaseService()) return;
    TkvcSQLTransaction* transaction = HdsTransaction();
    if (transaction == nullptr) return;
    TManagedParams row = prmDB::LookupRowEx(*transaction, TSQLName("BokClasses"), TSQLName("BkcsID"),
                                            BokClassesEdit.Data(), {TSQLName("BkcsElement")});
    const Int64 element = row.GetData("BkcsElement").AsInt64();
    TManagedParams name =
        prmDB::LookupRowEx(*transaction, TSQLName("Elements"), TSQLName("ElmID"), element, {TSQLName("ElmName")});
    ElementsEdit.SetInfo(name.GetData("ElmName").AsString(), element);
    PriceEdit.SetAsCurrency(ClassPrice());
}

void ThtlCreateDueServiceForm::ElementsEditHitChange() {
    if (FLoading) return;
    const Integer element = static_cast<Integer>(ElementsEdit.Data());
    // A base service is priced by class, currency and account, so picking an element does not
    // bring in that element's listed price.
    if (IsBkenBaseService())
        PriceEdit.SetAsCurrency(ClassPrice());
    else if (IsBken())
        PriceEdit.SetAsCurrency(ListPrice(element));
    else
        // A new service or a sale: the listed price in the form's currency.
        PriceEdit.SetAsCurrency(CurPrice(element, static_cast<Integer>(CurEdit.Data())));
}

// Brings in the new currency's rate and then lists the element's price again in that currency,
// replacing a price typed by hand. With no currency picked the rate edit keeps its value and
// CurPrice counts the rate as 1.
void ThtlCreateDueServiceForm::CurEditDataChanged() {
    if (FLoading) return;
    const Integer cur = static_cast<Integer>(CurEdit.Data());
    if (TAccAgent* accounts = vqaClasses::AccAgent(); accounts != nullptr && cur != 0)
        EquEdit.SetAsDouble(vqaClasses::LookupEqu(*accounts, cur));
    PriceEdit.SetAsCurrency(CurPrice(static_cast<Integer>(ElementsEdit.Data()), cur));
}

// The rate wins over the amount: at 10 percent, a price changed to 250 gives a discount of 25.
// With a rate of 0 the amount is kept and the rate derived, so a discount of 20 on a price of 80
// gives 25 percent. A zero price is skipped, as it would be the divisor. A derived rate over 100
// is not cut here but stopped when the dialog closes.
void ThtlCreateDueServiceForm::PriceEditChange() {
    // When LockChange refuses, another of these handlers is at work and owns the lock, so this one
    // leaves without unlocking. FLoading is tested first so that no lock is taken while loading.
    if (FLoading || !LockChange()) return;
    const Currency price = PriceEdit.AsCurrency(), rate = DiscountRateEdit.AsCurrency();
    if (rate != Currency())
        DiscountEdit.SetAsCurrency(HdsRound(price.ToDouble() * rate.ToDouble() / 100.0));
    else if (price != Currency())
        DiscountRateEdit.SetAsCurrency(HdsRound(DiscountEdit.AsCurrency().ToDouble() * 100.0 / price.ToDouble()));
    UnLockChange();
}

// Caps the rate at 100 and writes the cap back into the edit before working out the amount, so the
// discount cannot exceed the price through this path: 130 typed on a price of 60 becomes 100 and a
// discount of 60.
void ThtlCreateDueServiceForm::DiscountRateEditChange() {
    if (FLoading || !LockChange()) return;
    Currency rate = DiscountRateEdit.AsCurrency();
    if (rate > Currency(100)) {
        rate = Currency(100);
        DiscountRateEdit.SetAsCurrency(rate);
    }
    DiscountEdit.SetAsCurrency(HdsRound(PriceEdit.AsCurrency().ToDouble() * rate.ToDouble() / 100.0));
    UnLockChange();
}

// The reverse of the rate's handler: a discount of 45 on a price of 300 gives 15 percent, and 400
// is cut to 300, which gives 100 percent.
void ThtlCreateDueServiceForm::DiscountEditChange() {
    if (FLoading || !LockChange()) return;
    const Currency price = PriceEdit.AsCurrency();
    // With no price there is nothing to take a percentage of, so the rate stays as it is.
    if (price != Currency()) {
        Currency discount = DiscountEdit.AsCurrency();
        if (discount > price) {
            discount = price;
            DiscountEdit.SetAsCurrency(discount);
        }
        DiscountRateEdit.SetAsCurrency(HdsRound(discount.ToDouble() * 100.0 / price.ToDouble()));
    }
    UnLockChange();
}

// ---- links, checks and saving -----------------------------------------------------------------------

void ThtlCreateDueServiceForm::DoBuildLinks() {
    // The shared form's links come first, and cancelling is added only for an existing entry.
    // IsBken and Allowed read FBooking, which is why BuildLinks is called after loading.
    ThtlBookingChargeForm::DoBuildLinks();
    if (IsBken() && Allowed("CancelDues"))
        (void)RegisterToolLink(prmLangs::_("msgCancelDue"), [this](TToolLink*) { CancelDueClick(); });
}

// Cancels the loaded entry through a "CancelEntry" action on its booking, after a confirmation and
// a note. Edits made in the dialog are not saved along with it.
void ThtlCreateDueServiceForm::CancelDueClick() {
    if (!IsBken()) return;
    // The entry that carries the stay itself is refused before the user is asked anything.
    if (IsBkenBaseService()) {
        (void)prmEngines::MsgError("msgDueService");
        return;
    }
    if (!prmEngines::MsgWarning("msgCancelDue")) return;
    std::string note;
    // A note is required: dismissing the prompt or leaving it empty ends the cancelling without
    // writing anything.
    if (!prmEngines::MsgInput(note, "msgNote") || note.empty()) return;
    TkvcSQLTransaction* transaction = HdsTransaction();
    if (transaction == nullptr) return;
    TBokActionsRec action;
    action.Booking = FBooking.GetData("BkenBooking").AsString();
    action.Guid = "CancelEntry";
    action.Data = htlClasses::EntryActionData(FBooking.GetData("BkenUID").AsString());
    action.Note = note;
    prmDB::TRExecute(*transaction, [&] { (void)htlClasses::ExecuteAction(*transaction, action); });
    // Closing with mrCancel rather than mrOk keeps DoEditDueService from calling Save on the entry
    // just cancelled. The function then returns false, even though the entry was changed.
    SetModalResult(mrCancel);
}

// The first argument of each item is the condition that makes it fail, not the one that passes.
// The shared form's checks are added for every close mode, those below only for mrOk.
void ThtlCreateDueServiceForm::DoInitCloseValidators(Integer vCloseMode) {
    ThtlBookingChargeForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    const std::string empty = prmLangs::_("msgEmptyValue"), invalid = prmLangs::_("msgInvalidDate");
    const Integer day = HdsDay(FromDateEdit.AsDate());
    TprmValidateItem::Create(GuestsEdit.Data() == 0, empty, vkError, &GuestsEdit);
    TprmValidateItem::Create(AccEdit.Data() == 0, empty, vkError, &AccEdit);
    // A new service takes the stay's room, which a group's booking not yet placed does not have.
    TprmValidateItem::Create(RoomsEdit.Data() == 0 && !RoomsEdit.ReadOnly(), empty, vkError, &RoomsEdit);
    TprmValidateItem::Create(ElementsEdit.Data() == 0, empty, vkError, &ElementsEdit);
    TprmValidateItem::Create(BokClassesEdit.Data() == 0, empty, vkError, &BokClassesEdit);
    TprmValidateItem::Create(PriceEdit.AsCurrency() == Currency(), empty, vkError, &PriceEdit);
    TprmValidateItem::Create(FromDateEdit.AsDate().Value == 0, empty, vkError, &FromDateEdit);
    // Both ends of the stay count: one from the 10th to the 12th takes the 10th, 11th and 12th.
    // HdsDay drops the hours, so a time of day on either bound cannot shut out its own day.
    TprmValidateItem::Create(day < HdsDay(BokFromDateEdit.AsDate()), invalid, vkError, &FromDateEdit);
    TprmValidateItem::Create(day > HdsDay(BokToDateEdit.AsDate()), invalid, vkError, &FromDateEdit);
    const Currency rate = DiscountRateEdit.AsCurrency();
    const std::string over = prmLangs::_("تجاوز نسبة الحسم");
    // This limit holds for everyone; the user's own limit below comes on top of it and can only be
    // tighter in effect.
    TprmValidateItem::Create(rate > Currency(100) || rate < Currency(), over, vkError, this);
    const TstcAgent* stock = stcClasses::stcAgent();
    // With a user limit of 15, a rate of 20 fails here. How severe that is comes from the
    // session's validate kind, so it may differ from the plain error used when there is no
    // session.
    if (stock != nullptr && stock->UserOptions.LimitDiscount) {
        const TvqeSession* session = vqeSession();
        TprmValidateItem::Create(rate > stock->UserOptions.DiscountRate, over,
                                 session != nullptr ? session->GetUserValidateKind() : vkError, this);
    }
}

// Builds the data of the "EditEntry" action from the edits, with only the entry's UID coming from
// the loaded row. The member names are what the action's receiver reads, so renaming one here
// alone would break the edit.
std::string ThtlCreateDueServiceForm::EditData() const {
    THdsJson json;
    json.Text("BkenUID", FBooking.GetData("BkenUID").AsString());
    json.Number("BokGuest", GuestsEdit.Data());
    json.Number("BokAccount", AccEdit.Data());
    json.Number("BokRoom", RoomsEdit.Data());
    json.Number("BkenElement", ElementsEdit.Data());
    // The chosen day is written as midnight with a fixed Z and no time zone conversion, so the 5th
    // stays the 5th: 2024-03-05T00:00:00.000Z. An unset date is left out instead of being sent as
    // day zero.
    if (FromDateEdit.AsDate().Value != 0)
        json.Text("BokDate", rtl::FormatDateTime("yyyy-mm-dd", FromDateEdit.AsDate()) + "T00:00:00.000Z");
    json.Number("BokCur", CurEdit.Data());
    json.Float("BokEqu", EquEdit.AsDouble());
    json.Money("BokPrice", PriceEdit.AsCurrency());
    json.Money("BokDiscountRate", DiscountRateEdit.AsCurrency());
    json.Number("BokClass", BokClassesEdit.Data());
    return json.Done();
}

// Call it only after the dialog closed with mrOk, since it relies on the close checks and tests no
// values itself. A new service becomes a row of its own; an existing entry is changed through an
// action on its booking.
bool ThtlCreateDueServiceForm::Save() {
    TkvcSQLTransaction& transaction = Transaction();
    if (!IsBken()) {
        prmDB::TRExecute(transaction, [&] {
            std::unique_ptr<TkvcSQLCommand> insert = transaction.CreateCommand(
                prmSQL::ForInsert("BokEntries", {"BkenGuid", "BkenBooking", "BkenGuest", "BkenAccount", "BkenRoom",
                                                 "BkenDate", "BkenNote", "BkenCur", "BkenEqu", "BkenDiscountRate",
                                                 "BkenElement", "BkenCurDebit", "BkenCurCredit"})
                    .str());
            kvFields::WriteAsString(insert->Param("BkenGuid"), "Service");
            kvFields::WriteAsString(insert->Param("BkenBooking"), FBooking.GetData("BkstUID").AsString());
            // Guest, account and room come from the booking's row rather than the edits, which
            // stay read-only for a new service.
            kvFields::WriteAsForeign(insert->Param("BkenGuest"), FBooking.GetData("BkstGuest").AsInteger());
            kvFields::WriteAsForeign(insert->Param("BkenAccount"), FBooking.GetData("BkstAccount").AsInteger());
            kvFields::WriteAsForeign(insert->Param("BkenRoom"), FBooking.GetData("BkstRoom").AsInteger());
            // Only the day is stored, without a time.
            kvFields::WriteAsDateTime(insert->Param("BkenDate"), rtl::DateOf(FromDateEdit.AsDate()));
            kvFields::WriteAsString(insert->Param("BkenNote"), NoteEdit.Text());
            kvFields::WriteAsForeign(insert->Param("BkenCur"), static_cast<Integer>(CurEdit.Data()));
            kvFields::WriteAsDouble(insert->Param("BkenEqu"), EquEdit.AsDouble());
            kvFields::WriteAsCurrency(insert->Param("BkenDiscountRate"), DiscountRateEdit.AsCurrency());
            kvFields::WriteAsForeign(insert->Param("BkenElement"), static_cast<Integer>(ElementsEdit.Data()));
            kvFields::WriteAsCurrency(insert->Param("BkenCurDebit"), PriceEdit.AsCurrency());
            // A service is a charge, so the price goes to the debit side and the credit side is
            // written as zero.
            kvFields::WriteAsCurrency(insert->Param("BkenCurCredit"), Currency());
            (void)insert->Execute(false);
        });
        return true;
    }
    TBokActionsRec action;
    action.Booking = FBooking.GetData("BkenBooking").AsString();
    action.Guid = "EditEntry";
    action.Data = EditData();
    action.Note = NoteEdit.Text();
    const Integer bokClass = static_cast<Integer>(BokClassesEdit.Data());
    // The edit and whatever follows from it run in one TRExecute call, so the class change or the
    // bills belong to the same unit of work as the entry.
    prmDB::TRExecute(transaction, [&] {
        (void)htlClasses::ExecuteAction(transaction, action);
        // Only the base service carries the booking's class, so only then is the stay updated, and
        // only if the class differs from the one LoadBokEntry stored in FBooking.
        if (IsBkenBaseService() && bokClass != FBooking.GetData("BkstBokClass").AsInteger()) {
            std::unique_ptr<TkvcSQLCommand> update = transaction.CreateCommand(
                "update \"BokStates\" set \"BkstBokClass\" = ?Class where \"BkstUID\" = ?UID returning \"BkstUID\"");
            kvFields::WriteAsInteger(update->Param("Class"), bokClass);
            kvFields::WriteAsString(update->Param("UID"), action.Booking);
            (void)update->Execute(true);
        } else if (FBooking.GetData("BkenGuid").AsString() == "Due") {
            // Runs after the action so that the bills of a nightly due are written from the entry
            // as just edited.
            if (ThtlAgent* hotel = htlClasses::htlAgent())
                (void)hotel->WriteDueBills(transaction, FBooking.GetData("BkenUID").AsString());
        }
    });
    return true;
}

// Starts from a copy of the loaded booking, so the guest and the booking's keys go along, and then
// overwrites what the user could change in the dialog. The result is what BokCreateSale returns.
Int64 ThtlCreateDueServiceForm::SaveSale() {
    const ThtlReceptionMuniment* kind = MunItem();
    TManagedParams params;
    params.Assign(FBooking);
    // Without a reception muniment the bill's muniment is 0; DoCreateSale has already turned away
    // a kind that has no sale muniment.
    params.Force("BilMuniment").SetAsInteger(kind != nullptr ? kind->SaleMuniment() : 0);
    params.Force("BilDate").SetAsDateTime(rtl::DateOf(FromDateEdit.AsDate()));
    params.Force("BilCur").SetAsInteger(static_cast<Integer>(CurEdit.Data()));
    params.Force("BilEqu").SetAsDouble(EquEdit.AsDouble());
    params.Force("BtmElement").SetAsInteger(static_cast<Integer>(ElementsEdit.Data()));
    params.Force("BtmPrice").SetAsCurrency(PriceEdit.AsCurrency());
    params.Force("BtmDiscountRate").SetAsCurrency(DiscountRateEdit.AsCurrency());
    params.Force("BtmNote").SetAsString(NoteEdit.Text());
    // Unlike a new service, a sale takes account and room from the edits, which OpenForSale
    // opened, so these replace the booking's own.
    params.Force("BkstAccount").SetAsInteger(static_cast<Integer>(AccEdit.Data()));
    params.Force("BkstRoom").SetAsInteger(static_cast<Integer>(RoomsEdit.Data()));
    // Only the name part of the edit's text is wanted here; the room's ID is passed separately
    // above.
    params.Force("BkstRomName").SetAsString(prmDBCtrls::ExtractNamePart(RoomsEdit.Text()));
    return htlUtils::BokCreateSale(Transaction(), params);
}

namespace htlCreateDueService {

// False when nothing was saved: an empty or unknown UID, no connection, an entry that is neither
// "Service" nor "Due", or a dialog closed other than with mrOk.
bool DoEditDueService(const std::string& vSeedName, const std::string& vBkenUID) {
    TkvcSQLTransaction* transaction = HdsTransaction();
    if (vBkenUID.empty() || transaction == nullptr) return false;
    TManagedParams row = prmDB::LookupRowEx(*transaction, TSQLName("viewBokEntries"), TSQLName("BkenUID"), vBkenUID);
    if (row.Count() == 0) return false;
    const std::string guid = row.GetData("BkenGuid").AsString();
    if (guid != "Service" && guid != "Due") return false;
    // Has to be in the row before LoadBokEntry, which checks each edit's right under this name;
    // without it the rights would be asked for an empty seed.
    row.Force("SeedName").SetAsString(vSeedName);
    auto* form = TprmForm::CreateModal<ThtlCreateDueServiceForm>();
    form->LoadBokEntry(row);
    // The form must outlive ShowModal, as Save reads the values from its edits afterwards.
    if (form->ShowModal() != mrOk) return false;
    return form->Save();
}

// Adds a service to the booking state of that UID. With vElement 0 the user picks the element in
// the dialog; otherwise it is fixed. False when nothing was saved.
bool DoCreateDueService(const std::string& vSeedName, const std::string& vBkstUID, Integer vElement) {
    TkvcSQLTransaction* transaction = HdsTransaction();
    if (vBkstUID.empty() || transaction == nullptr) return false;
    TManagedParams row = prmDB::LookupRowEx(*transaction, TSQLName("viewBokStates"), TSQLName("BkstUID"), vBkstUID);
    if (row.Count() == 0) return false;
    row.Force("SeedName").SetAsString(vSeedName);
    // Travels in the row because LoadBokState takes no separate argument for the element.
    row.Force("ElmID").SetAsInteger(vElement);
    auto* form = TprmForm::CreateModal<ThtlCreateDueServiceForm>();
    form->LoadBokState(row);
    form->BuildLinks();
    if (form->ShowModal() != mrOk) return false;
    return form->Save();
}

// Returns 0 when no sale was made: no UID or session, an unknown booking, a muniment that cannot
// sell, or a dialog not accepted.
Int64 DoCreateSale(const std::string& vSeedName, const std::string& vBkstUID, Integer vMuniment, Integer vElement) {
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = HdsTransaction();
    if (vBkstUID.empty() || session == nullptr || transaction == nullptr) return 0;
    // A muniment of another class comes out of the cast as null and is turned down below together
    // with an unknown booking.
    const auto* kind = dynamic_cast<ThtlReceptionMuniment*>(session->Muniments().Find(vMuniment));
    TManagedParams row = prmDB::LookupRowEx(*transaction, TSQLName("viewBokStates"), TSQLName("BkstUID"), vBkstUID);
    if (row.Count() == 0 || kind == nullptr || kind->SaleMuniment() == 0) return 0;
    row.Force("SeedName").SetAsString(vSeedName);
    // The caller's muniment replaces the booking's own in the row that the form keeps.
    row.Force("BokMuniment").SetAsInteger(vMuniment);
    row.Force("ElmID").SetAsInteger(vElement);
    row.Force("BtmElement").SetAsInteger(vElement);
    auto* form = TprmForm::CreateModal<ThtlCreateDueServiceForm>();
    form->LoadBokState(row);
    // Must follow LoadBokState, whose booking date, currency and price it replaces with those of a
    // sale; it also builds the links.
    form->OpenForSale();
    if (form->ShowModal() != mrOk) return 0;
    return form->SaveSale();
}

} // namespace htlCreateDueService
