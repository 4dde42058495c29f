/*
 * Lays out and fills the form shared by the booking charge forms, and implements the form that
 * writes one "Due" entry per night for an element. DoCreateDues reads the booking's row, adds the
 * seed name and the element to it, and hands it to Load, which fills the edits and keeps the row
 * in FBooking. Prices are then looked up through FBooking, so the row must be stored before an
 * element is priced. The close validators check price and dates when the form closes with OK, and
 * only then does Save run. Save inserts the entries and writes their bills in one database call.
 */
#include "modules/hotel/forms/htlCreateDues.h"

#include "modules/hotel/records/htlClasses.h"
#include "modules/hotel/records/htlClassesAgent.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesMatData.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// The width gives three equal columns with 8-pixel margins and gaps: (839 - 32) / 3 = 269, and 3 *
// 269 + 4 * 8 = 839. A new width should leave a multiple of 3 after taking off 32, or the integer
// division leaves the right margin wider than the left.
constexpr Integer cHcdWidth = 839;
constexpr Integer cHcdRowHeight = 30;
constexpr Integer cHcdLabelWidth = 80;
constexpr Integer cHcdEditWidth = (cHcdWidth - 32) / 3;
constexpr Integer cHcdNoteTop = 8 + 5 * cHcdRowHeight;
constexpr Integer cHcdHeight = cHcdNoteTop + 70 + 8;

// Throws rather than returning null, so callers can use the reference without a check. The session
// pointer is tested first because the two later tests go through it.
TkvcSQLTransaction& HcdTransaction() {
    TvqeSession* session = vqeSession();
    if (session == nullptr || !session->Connected() || session->Transaction() == nullptr)
        throw Exception("Cannot reach the booking's dues: no database session");
    return *session->Transaction();
}

// The whole day number of a date, its time of day dropped: 45000.75 gives 45000. Comparisons and
// night counts made with it go by calendar day, whatever hour the values carry.
Integer HcdDay(TDateTime vDate) { return static_cast<Integer>(std::floor(vDate.Value)); }

} // namespace

// ---- the shared layout ------------------------------------------------------------------------------

ThtlBookingChargeForm::ThtlBookingChargeForm(const char* vName, bool vDues) {
    vqeDialogControls::Frame(*this, vName, prmLangs::_(std::string(htlCreateDues::Caption)), cHcdWidth, cHcdHeight,
                             true);
    // Places an edit in a three-column grid counted from 0: place 4 is column 1, row 1, so left is
    // 8 + 277 = 285 and top is 8 + 30 = 38. The same edit is passed twice, once as a plain control
    // and once under its own type, because the label setters are called on the concrete type. The
    // place is also the tab order.
    const auto put = [this](TWinControl& vEdit, const char* vEditName, const char* vLabel, auto& vLabelled,
                            Integer vPlace) {
        vEdit.SetName(vEditName);
        vEdit.SetParent(this);
        vLabelled.SetLabelStyle(elsLabel);
        vLabelled.SetLabelWidth(cHcdLabelWidth);
        vLabelled.SetLabelText(prmLangs::_(vLabel));
        vEdit.SetBounds(8 + (vPlace % 3) * (cHcdEditWidth + 8), 8 + (vPlace / 3) * cHcdRowHeight, cHcdEditWidth, 24);
        vEdit.SetTabOrder(vPlace);
    };
    put(BokCodeEdit, "BokCodeEdit", "الحجز", BokCodeEdit, 0);
    put(BokFromDateEdit, "BokFromDateEdit", "حجز من تاريخ", BokFromDateEdit, 1);
    put(BokToDateEdit, "BokToDateEdit", "حجز الى تاريخ", BokToDateEdit, 2);
    GuestsEdit.SetLeach(lchChilds);
    AccEdit.SetLeach(lchChilds);
    RoomsEdit.SetLeach(lchChilds);
    put(GuestsEdit, "GuestsEdit", "النزيل", GuestsEdit, 3);
    put(AccEdit, "AccEdit", "الحساب", AccEdit, 4);
    put(RoomsEdit, "RoomsEdit", "الغرفه", RoomsEdit, 5);
    put(ElementsEdit, "ElementsEdit", "الماده", ElementsEdit, 6);
    // A stay is charged with services (a breakfast, a laundry) as well as materials.
    ElementsEdit.SetTableName("viewHtlChargeElements");
    // Places 7 and 8 stay free here; the dues form puts its two dates there, so the tab order
    // still runs on from the element through the dates to the price.
    put(PriceEdit, "PriceEdit", "السعر", PriceEdit, 9);
    put(DiscountRateEdit, "DiscountRateEdit", "الحسم", DiscountRateEdit, 10);
    put(CurEdit, "CurEdit", "العملة", CurEdit, 11);
    put(EquEdit, "EquEdit", "التحويل", EquEdit, 12);
    NoteEdit.SetName("NoteEdit");
    // The note starts on the row of place 12 (158 - 30 = 128) and spans the two columns beside the
    // rate edit. At 24 + 70 high it ends at 222, within the form's height of 236.
    htlDBCtrls::PlaceNote(NoteLabel, NoteEdit, *this, 8 + cHcdEditWidth + 8, cHcdNoteTop - cHcdRowHeight,
                          2 * cHcdEditWidth + 8, cHcdLabelWidth, 24 + 70);
    NoteLabel.SetBiDiMode(BiDiMode());
    NoteEdit.SetTabOrder(13);
    // These start read-only in both kinds of form; a derived form has to open those its user may
    // change.
    for (TWinControl* edit : std::initializer_list<TWinControl*>{&BokCodeEdit, &BokFromDateEdit, &BokToDateEdit,
                                                                 &GuestsEdit, &AccEdit, &RoomsEdit, &ElementsEdit})
        SetEditable(*edit, false);
    // The dues are priced by the list alone; a sale's price, currency and rate follow the user's rights.
    for (TWinControl* edit : std::initializer_list<TWinControl*>{&PriceEdit, &DiscountRateEdit, &CurEdit, &EquEdit})
        SetEditable(*edit, !vDues);
    DiscountRateEdit.SetVisible(vDues);
    // Each form mirrors the whole layout once its own edits are placed.
}

// The edits are members, destroyed before the base form that holds them as children. Taking them
// off the form first keeps it from reaching controls that no longer exist, so an edit added to the
// layout must be added to this list too.
ThtlBookingChargeForm::~ThtlBookingChargeForm() {
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{
             &BokCodeEdit, &BokFromDateEdit, &BokToDateEdit, &GuestsEdit, &AccEdit, &RoomsEdit, &ElementsEdit,
             &PriceEdit, &DiscountRateEdit, &CurEdit, &EquEdit, &NoteLabel, &NoteEdit})
        control->SetParent(nullptr);
}

// Frees vRows grid rows above the note: the note and its label move down by 30 pixels a row and
// the form grows by as much, while the note keeps its height.
void ThtlBookingChargeForm::GrowNote(Integer vRows) {
    for (TControl* control : std::initializer_list<TControl*>{&NoteLabel, &NoteEdit})
        control->SetBounds(control->Left(), control->Top() + vRows * cHcdRowHeight, control->Width(),
                           control->Height());
    SetClientSize(ClientWidth(), ClientHeight() + vRows * cHcdRowHeight);
}

// Uses the same grid and tab order as the constructor's own edits, for dates that belong to a
// derived form. Call it before the layout is mirrored, since it sets left-to-right positions.
void ThtlBookingChargeForm::PlaceDate(TprmCustomEdit& vEdit, const char* vName, const char* vLabel, Integer vPlace) {
    vEdit.SetName(vName);
    vEdit.SetParent(this);
    vEdit.SetLabelStyle(elsLabel);
    vEdit.SetLabelWidth(cHcdLabelWidth);
    vEdit.SetLabelText(prmLangs::_(vLabel));
    vEdit.SetBounds(8 + (vPlace % 3) * (cHcdEditWidth + 8), 8 + (vPlace / 3) * cHcdRowHeight, cHcdEditWidth, 24);
    vEdit.SetTabOrder(vPlace);
    vEdit.SetBiDiMode(BiDiMode());
}

// Read-only is set for edits and memos; another control only changes colour. The control stays
// enabled either way.
void ThtlBookingChargeForm::SetEditable(TWinControl& vControl, bool vEditable) {
    if (auto* edit = dynamic_cast<TprmCustomEdit*>(&vControl))
        edit->SetReadOnly(!vEditable);
    else if (auto* memo = dynamic_cast<TMemo*>(&vControl))
        memo->SetReadOnly(!vEditable);
    vControl.SetColor(vEditable ? clWindow : clBtnFace);
}

TkvcSQLTransaction& ThtlBookingChargeForm::Transaction() const { return HcdTransaction(); }

// Null when there is no session, when the booking names no kind, or when the kind found is not a
// reception kind, so callers must test the result.
ThtlReceptionMuniment* ThtlBookingChargeForm::MunItem() const {
    TvqeSession* session = vqeSession();
    const Int64 kind = FBooking.GetData("BokMuniment").AsInt64();
    if (session == nullptr || kind == 0) return nullptr;
    return dynamic_cast<ThtlReceptionMuniment*>(session->Muniments().Find(static_cast<Integer>(kind)));
}

Currency ThtlBookingChargeForm::ListPrice(Integer vElement) const {
    TstcAgent* stock = stcClasses::stcAgent();
    // A booking of no reception kind has no price list: its elements are priced 0.
    const ThtlReceptionMuniment* kind = MunItem();
    if (stock == nullptr || kind == nullptr || vElement == 0) return Currency();
    // An ID of 0 means the element was not found as a material, and the lookup below then treats
    // it as a service. A material found with a price of 0 keeps that 0.
    const TMatInfo info = TMatData::CreateInfo(*stock, vElement, kind->Price());
    if (info.ID != 0) return Currency::FromDouble(info.Price);
    // A service has no units and so no price in the lists: its own price is its price.
    TManagedParams service = prmDB::LookupRowEx(Transaction(), TSQLName("Services"), TSQLName("ElmID"), vElement,
                                                {TSQLName("SrvPrice")});
    return service.GetData("SrvPrice").AsCurrency();
}

// The row must already carry "SeedName". It is stored first because ListPrice, further down, finds
// the reception kind through FBooking. With element 0 the element edit is left as it was and the
// price becomes 0.
void ThtlBookingChargeForm::LoadBooking(TManagedParams& vRow, Integer vElement) {
    FBooking.Assign(vRow);
    UpdateParams({"SeedName"}, {TValue::From(vRow.GetData("SeedName").AsString())});
    BokCodeEdit.SetText(vRow.GetData("BokCode").AsString());
    BokFromDateEdit.SetAsDate(vRow.GetData("BkstFromDate").AsDateTime());
    BokToDateEdit.SetAsDate(vRow.GetData("BkstToDate").AsDateTime());
    GuestsEdit.SetInfo(vRow.GetData("BkstGuestName").AsString(), vRow.GetData("BkstGuest").AsInt64());
    AccEdit.SetInfo(vRow.GetData("BkstAccName").AsString(), vRow.GetData("BkstAccount").AsInt64());
    RoomsEdit.SetInfo(vRow.GetData("BkstRomName").AsString(), vRow.GetData("BkstRoom").AsInt64());
    // The element by its name, a service as well as a material.
    if (vElement != 0) {
        TManagedParams element =
            prmDB::LookupRowEx(Transaction(), TSQLName("Elements"), TSQLName("ElmID"), vElement, {TSQLName("ElmName")});
        ElementsEdit.SetInfo(element.GetData("ElmName").AsString(), vElement);
    }
    PriceEdit.SetAsCurrency(ListPrice(vElement));
    DiscountRateEdit.SetAsCurrency(vRow.GetData("BkstDiscountRate").AsCurrency());
    CurEdit.SetInfo(vRow.GetData("BkstCurName").AsString(), vRow.GetData("BkstCur").AsInt64());
    EquEdit.SetAsDouble(vRow.GetData("BkstCurEqu").AsDouble());
}

// ---- the dues form ----------------------------------------------------------------------------------

ThtlCreateDuesForm::ThtlCreateDuesForm() : ThtlBookingChargeForm("htlCreateDuesForm", true) {
    PlaceDate(FromDateEdit, "FromDateEdit", "من تاريخ", 7);
    PlaceDate(ToDateEdit, "ToDateEdit", "الى تاريخ", 8);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The two dates are members of this class and go before the base destructor runs, so they are
// detached here and not in the base's list.
ThtlCreateDuesForm::~ThtlCreateDuesForm() {
    BeforeDestruction();
    FromDateEdit.SetParent(nullptr);
    ToDateEdit.SetParent(nullptr);
}

// The dates start as the whole stay, so accepting them unchanged covers each of its nights. The
// links are built last, once the edits hold their values.
void ThtlCreateDuesForm::Load(TManagedParams& vRow) {
    LoadBooking(vRow, vRow.GetData("ElmID").AsInteger());
    FromDateEdit.SetAsDate(vRow.GetData("BkstFromDate").AsDateTime());
    ToDateEdit.SetAsDate(vRow.GetData("BkstToDate").AsDateTime());
    BuildLinks();
}

// Checks run only for OK, so a half-filled form can still be cancelled. The price is read-only
// here, so an element listed at 0 cannot be charged from this form. The end day is the day of
// leaving and must come after the start: for a stay from the 10th to the 15th, 10 to 15 passes,
// while 10 to 10 and 10 to 16 are refused.
void ThtlCreateDuesForm::DoInitCloseValidators(Integer vCloseMode) {
    ThtlBookingChargeForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    const Integer from = HcdDay(FromDateEdit.AsDate()), to = HcdDay(ToDateEdit.AsDate());
    TprmValidateItem::Create(PriceEdit.AsCurrency() == Currency(), prmLangs::_("msgEmptyValue"), vkError, &PriceEdit);
    TprmValidateItem::Create(FromDateEdit.AsDate().Value == 0, prmLangs::_("msgEmptyValue"), vkError, &FromDateEdit);
    TprmValidateItem::Create(ToDateEdit.AsDate().Value == 0, prmLangs::_("msgEmptyValue"), vkError, &ToDateEdit);
    TprmValidateItem::Create(to <= from, prmLangs::_("msgInvalidDate"), vkError, &ToDateEdit);
    TprmValidateItem::Create(from < HcdDay(BokFromDateEdit.AsDate()), prmLangs::_("msgInvalidDate"), vkError,
                             &FromDateEdit);
    TprmValidateItem::Create(to > HcdDay(BokToDateEdit.AsDate()), prmLangs::_("msgInvalidDate"), vkError, &ToDateEdit);
}

// Relies on the validators having passed. Returns false when each night was already owed and
// nothing was inserted.
bool ThtlCreateDuesForm::Save() {
    TkvcSQLTransaction& transaction = Transaction();
    const std::string booking = FBooking.GetData("BkstUID").AsString();
    const Integer element = static_cast<Integer>(ElementsEdit.Data());
    const TDateTime from = rtl::DateOf(FromDateEdit.AsDate());
    // The end day itself is not charged: from the 10th to the 13th gives 3 nights, dated the 10th,
    // 11th and 12th.
    const Integer nights = HcdDay(ToDateEdit.AsDate()) - HcdDay(from);
    bool written = false;
    std::vector<std::string> dues;
    prmDB::TRExecute(transaction, [&] {
        // Matches on booking, element and day, not on price, so a night owed at another price
        // still counts. Both sides are cast to a date, so the hour stored in an entry does not
        // matter. Only entries with "BkenState" 0 count.
        std::unique_ptr<TkvcSQLCommand> owed = transaction.CreateCommand(
            "select 1 from \"BokEntries\" where \"BkenBooking\" = ?Booking and \"BkenGuid\" = 'Due' and "
            "\"BkenElement\" = ?Element and \"BkenState\" = 0 and \"BkenDate\"::date = ?Day::date");
        // Prepared once with the values common to all nights; inside the loop only "BkenDate"
        // changes. It returns "BkenUID", which the billing step needs to find the new entry.
        std::unique_ptr<TkvcSQLCommand> insert = transaction.CreateCommand(
            prmSQL::ForInsert("BokEntries", {"BkenGuid", "BkenBooking", "BkenDate", "BkenNote", "BkenCur", "BkenEqu",
                                             "BkenDiscountRate", "BkenElement", "BkenCurDebit", "BkenCurCredit"},
                              {"BkenUID"})
                .str());
        kvFields::WriteAsString(insert->Param("BkenGuid"), "Due");
        kvFields::WriteAsString(insert->Param("BkenBooking"), booking);
        kvFields::WriteAsString(insert->Param("BkenNote"), NoteEdit.Text());
        kvFields::WriteAsForeign(insert->Param("BkenCur"), static_cast<Integer>(CurEdit.Data()));
        kvFields::WriteAsDouble(insert->Param("BkenEqu"), EquEdit.AsDouble());
        kvFields::WriteAsCurrency(insert->Param("BkenDiscountRate"), DiscountRateEdit.AsCurrency());
        kvFields::WriteAsForeign(insert->Param("BkenElement"), element);
        kvFields::WriteAsCurrency(insert->Param("BkenCurDebit"), PriceEdit.AsCurrency());
        kvFields::WriteAsCurrency(insert->Param("BkenCurCredit"), Currency());
        for (Integer night = 0; night < nights; ++night) {
            const TDateTime day = from + night;
            // A night already owed for the element is not charged again.
            kvFields::WriteAsString(owed->Param("Booking"), booking);
            kvFields::WriteAsInteger(owed->Param("Element"), element);
            kvFields::WriteAsDateTime(owed->Param("Day"), day);
            // A row found means the night is owed. With the 11th already owed, a request for the
            // 10th to the 13th inserts the 10th and the 12th.
            if (owed->Execute(true) && !owed->Done()) continue;
            kvFields::WriteAsDateTime(insert->Param("BkenDate"), day);
            // An insert that returns no row leaves no id to bill, so the exception ends the work
            // before later nights or any bills are written.
            if (!insert->Execute(true) || insert->Done())
                throw Exception("Cannot write the due of " + rtl::FormatDateTime("yyyy-mm-dd", day) +
                                ": no entry returned");
            dues.push_back(kvFields::ReadAsString(insert->Field("BkenUID")));
            written = true;
        }
        // Each night's due billed like a due document's: a due left without its bill would let the
        // guest leave owing nothing for the night.
        insert.reset();
        // Both commands are released before billing, which runs its own work on the same
        // transaction.
        owed.reset();
        if (ThtlAgent* hotel = htlClasses::htlAgent())
            for (const std::string& due : dues) (void)hotel->WriteDueBills(transaction, due);
    });
    return written;
}

namespace htlCreateDues {

// Returns false without showing the form when the booking id is empty or unknown. False also comes
// back on cancel and when Save wrote nothing, so a caller cannot tell these cases apart.
bool DoCreateDues(const std::string& vSeedName, const std::string& vBkstUID, Integer vElement) {
    if (vBkstUID.empty()) return false;
    TManagedParams row = prmDB::LookupRowEx(HcdTransaction(), TSQLName("viewBokStates"), TSQLName("BkstUID"), vBkstUID);
    if (row.Count() == 0) return false;
    // These two fields are added to the row because Load reads them from it along with the
    // booking's own.
    row.Force("SeedName").SetAsString(vSeedName);
    row.Force("ElmID").SetAsInteger(vElement);
    auto* form = TprmForm::CreateModal<ThtlCreateDuesForm>();
    form->Load(row);
    if (form->ShowModal() != mrOk) return false;
    return form->Save();
}

} // namespace htlCreateDues
