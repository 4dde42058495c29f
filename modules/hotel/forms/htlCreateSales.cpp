/*
 * Runs a sale from a booking: DoCreateSales looks the booking state up, adds the seed name and
 * element to the row and hands it to a modal form. Load keeps that row and opens the edits the
 * user has rights to, the close validators check the entries on OK, and Save lays the edited
 * values over a copy of the row for the sale writer. Load has to come before showing or saving,
 * because the reception kind, the list price and the bill are taken from the kept row.
 */
#include "modules/hotel/forms/htlCreateSales.h"

#include "modules/hotel/records/htlUtils.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesMatData.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

#include "base/db/kvcSQL.h"

#include "platform/toolkit/tkForms.h"

#include <cmath>

namespace {

Integer HcsDay(TDateTime vDate) { return static_cast<Integer>(std::floor(vDate.Value)); }

} // namespace

ThtlCreateSalesForm::ThtlCreateSalesForm() : ThtlBookingChargeForm("htlCreateSalesForm", false) {
    PlaceDate(DateEdit, "DateEdit", "التاريخ", 7);
    ElementsEdit.SetDiretion(-1);
    ElementsEdit.OnDataChanged = [this] { ElementsEditHitChange(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

ThtlCreateSalesForm::~ThtlCreateSalesForm() {
    BeforeDestruction();
    // The handler captures this form, and DateEdit is a member that dies before the base class
    // part, so both are unhooked here while the object is still whole.
    ElementsEdit.OnDataChanged = nullptr;
    DateEdit.SetParent(nullptr);
}

void ThtlCreateSalesForm::Load(TManagedParams& vRow) {
    const Integer element = vRow.GetData("BtmElement").AsInteger();
    // Must come first: MunItem and ListPrice work from the row kept here.
    LoadBooking(vRow, element);
    if (TstcAgent* stock = stcClasses::stcAgent(); stock != nullptr && MunItem() != nullptr)
        FMatInfo = TMatData::CreateInfo(*stock, element, MunItem()->Price());
    // The element is the caller's; without one the user picks it here.
    SetEditable(ElementsEdit, element == 0);
    if (TvqeSession* session = vqeSession()) DateEdit.SetAsDate(session->ServerDate());
    // The bill's date, currency, rate and price as the seed's rights allow.
    const std::string seed = vRow.GetData("SeedName").AsString();
    TvqeSession* session = vqeSession();
    // Without a session every right is denied, so the four fields stay locked rather than open.
    const auto allow = [&](const char* vField) { return session != nullptr && session->IsAllow(seed, vField); };
    SetEditable(DateEdit, allow("BtmDate"));
    SetEditable(CurEdit, allow("BtmCur"));
    SetEditable(EquEdit, allow("BtmEqu"));
    SetEditable(PriceEdit, allow("BtmPrice"));
    for (auto [edit, field] : std::initializer_list<std::pair<TWinControl*, const char*>>{
             {&DateEdit, "BtmDate"}, {&CurEdit, "BtmCur"}, {&EquEdit, "BtmEqu"}, {&PriceEdit, "BtmPrice"}})
        edit->SetEnabled(allow(field));
    BuildLinks();
}

void ThtlCreateSalesForm::ElementsEditHitChange() {
    const Integer element = static_cast<Integer>(ElementsEdit.Data());
    if (TstcAgent* stock = stcClasses::stcAgent(); stock != nullptr && MunItem() != nullptr)
        FMatInfo = TMatData::CreateInfo(*stock, element, MunItem()->Price());
    // Picking another element replaces the price in the edit, even one typed by hand, with the
    // list price; an element without a price gives 0, which the validator then refuses.
    PriceEdit.SetAsCurrency(ListPrice(element));
}

void ThtlCreateSalesForm::DoInitCloseValidators(Integer vCloseMode) {
    ThtlBookingChargeForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    const Integer day = HcsDay(DateEdit.AsDate());
    TprmValidateItem::Create(ElementsEdit.Data() == 0, prmLangs::_("msgEmptyValue"), vkError, &ElementsEdit);
    TprmValidateItem::Create(PriceEdit.AsCurrency() == Currency(), prmLangs::_("msgEmptyValue"), vkError, &PriceEdit);
    TprmValidateItem::Create(DateEdit.AsDate().Value == 0, prmLangs::_("msgEmptyValue"), vkError, &DateEdit);
    // Both ends of the stay are allowed: for a stay of days 45000 to 45003, 45000 and 45003 pass
    // while 44999 and 45004 fail.
    TprmValidateItem::Create(day < HcsDay(BokFromDateEdit.AsDate()), prmLangs::_("msgInvalidDate"), vkError, &DateEdit);
    TprmValidateItem::Create(day > HcsDay(BokToDateEdit.AsDate()), prmLangs::_("msgInvalidDate"), vkError, &DateEdit);
}

Int64 ThtlCreateSalesForm::Save() {
    const ThtlReceptionMuniment* kind = MunItem();
    TManagedParams params;
    // Works on a copy, so the forced bill fields replace values of the same name without changing
    // the kept booking.
    params.Assign(FBooking);
    params.Force("BilMuniment").SetAsInteger(kind != nullptr ? kind->SaleMuniment() : 0);
    params.Force("BilDate").SetAsDateTime(rtl::DateOf(DateEdit.AsDate()));
    params.Force("BilCur").SetAsInteger(static_cast<Integer>(CurEdit.Data()));
    params.Force("BilEqu").SetAsDouble(EquEdit.AsDouble());
    params.Force("BtmElement").SetAsInteger(static_cast<Integer>(ElementsEdit.Data()));
    params.Force("BtmPrice").SetAsCurrency(PriceEdit.AsCurrency());
    // The bill carries a zero discount whatever rate the booking shows.
    params.Force("BtmDiscountRate").SetAsCurrency(Currency());
    params.Force("BtmNote").SetAsString(NoteEdit.Text());
    return htlUtils::BokCreateSale(Transaction(), params);
}

namespace htlCreateSales {

Int64 DoCreateSales(const std::string& vSeedName, const std::string& vBkstUID, Integer vElement) {
    TvqeSession* session = vqeSession();
    if (vBkstUID.empty() || session == nullptr || session->Transaction() == nullptr) return 0;
    TManagedParams row =
        prmDB::LookupRowEx(*session->Transaction(), TSQLName("viewBokStates"), TSQLName("BkstUID"), vBkstUID);
    if (row.Count() == 0) return 0;
    // A booking whose kind sells with no bill kind has nowhere to bill the sale.
    const auto* kind =
        dynamic_cast<ThtlReceptionMuniment*>(session->Muniments().Find(row.GetData("BokMuniment").AsInteger()));
    if (kind == nullptr || kind->SaleMuniment() == 0) return 0;
    // Load reads both values out of the row, so they are set before it runs.
    row.Force("SeedName").SetAsString(vSeedName);
    row.Force("BtmElement").SetAsInteger(vElement);
    auto* form = TprmForm::CreateModal<ThtlCreateSalesForm>();
    form->Load(row);
    if (form->ShowModal() != mrOk) return 0;
    return form->Save();
}

} // namespace htlCreateSales
