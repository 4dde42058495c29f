/*
 * Defines the hotel's two bill kinds and the plug-in that fills a new hotel bill from a booking.
 * Each kind extends a stock bill kind with its own identifying data and one more option.
 * RegisterHtlKinds enters the property tables, kinds, settings pages and plug-in once per process,
 * and a static object calls it while the library loads. The bill kind and the plug-in are tied
 * together only by the name htlBillsPlugin.
 */
#include "modules/hotel/controls/htlClassesKinds.h"

#include "modules/hotel/controls/htlSelectBookings.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeMuniments.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlRtti.h"

#include <functional>
#include <vector>

namespace {

// Gives an empty name for 0, the properties' default, and also when no session is open.
std::string SessionMunName(Integer vID) {
    TvqeSession* session = vqeSession();
    return vID == 0 || session == nullptr ? std::string() : session->Muniments().GetMunName(vID);
}

} // namespace

const TPropTable& ThtlReceptionMuniment::PropTable() {
    using T = ThtlReceptionMuniment;
    // Built on the first call, so it is ready even when the registrar below asks for it during
    // static initialisation.
    static const TPropTable table{
        "ThtlReceptionMuniment",
        &TstcBaseBillMuniment::PropTable(),
        {rtl::MakeProp("Hotel", &T::Hotel, &T::SetHotel).WithDefault(Integer{0}),
         rtl::MakeProp("SaleMuniment", &T::SaleMuniment, &T::SetSaleMuniment).WithDefault(Integer{0}),
         rtl::MakeProp("DueServices", &T::DueServices, &T::SetDueServices).WithDefault(Integer{0}),
         rtl::MakeProp("PayMuniment", &T::PayMuniment, &T::SetPayMuniment).WithDefault(Integer{0}),
         rtl::MakeProp("ReceiptMuniment", &T::ReceiptMuniment, &T::SetReceiptMuniment).WithDefault(Integer{0})},
        {}};
    return table;
}

std::string ThtlReceptionMuniment::PayMunName() const {
    return SessionMunName(PayMuniment());
}

std::string ThtlReceptionMuniment::ReceiptMunName() const {
    return SessionMunName(ReceiptMuniment());
}

std::string ThtlReceptionMuniment::SaleMunName() const {
    return SessionMunName(SaleMuniment());
}

void ThtlReceptionMuniment::DoFillMunData(TMunData& vData) const {
    // The base fills the record first and the hotel's values then replace its own; the other way
    // round they would be lost.
    TstcBaseBillMuniment::DoFillMunData(vData);
    // RegisterHtlKinds repeats this text to attach the settings pages, so both must change
    // together.
    vData.Guid = "htlReception";
    vData.Group = "Hotels";
    vData.BrowserGuid = "htlReceptions";
    vData.ReportName = "repPrintReception";
}

void ThtlReceptionMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TstcBaseBillMuniment::DoEnumOptions(vOptions);
    // The option receives its list in the constructor, so no pointer is kept here.
    new TMunOption(vOptions, "MnoIsHotel", true);
}

ThtlBillMuniment::ThtlBillMuniment() {
    // Must equal the name that RegisterHtlKinds looks up.
    SetPlugin("htlBillsPlugin");
}

const TPropTable& ThtlBillMuniment::PropTable() {
    static const TPropTable table{"ThtlBillMuniment", &TBuyBillMuniment::PropTable(), {}, {}};
    return table;
}

void ThtlBillMuniment::DoFillMunData(TMunData& vData) const {
    TBuyBillMuniment::DoFillMunData(vData);
    vData.Guid = "htlBill";
    vData.Group = "Hotels";
    vData.BrowserGuid = "htlBills";
    vData.ReportName = "repPrintGurarantee";
}

void ThtlBillMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TBuyBillMuniment::DoEnumOptions(vOptions);
    new TMunOption(vOptions, "MnoIshtl", true);
}

// ---- the hotel bills' plug-in ------------------------------------------------------------------------

std::function<std::string(const TManagedParams&)>& ThtlBillsPlugin::SelectBooking() {
    // One function for the whole process, returned by reference, so a caller can put another
    // selection in place of the default.
    static std::function<std::string(const TManagedParams&)> select = htlSelectBookings::DoSelectBooking;
    return select;
}

std::vector<std::string> ThtlBillsPlugin::DoGetFields() const {
    return {"BilJournal", "BilRefUID", "BilAccount", "BilSubAccount", "BilDoc"};
}

// Asks for a booking and copies its data into the new bill. With no booking chosen, or none found,
// it returns early: vAccept and vParams stay as the base call left them.
void ThtlBillsPlugin::DoAcceptNew(TkvcSQLTransaction& vTransaction, TManagedParams& vParams, bool& vAccept) {
    TvqePlugin::DoAcceptNew(vTransaction, vParams, vAccept);
    TManagedParams filter;
    // Both state codes travel as one text, in the form of a PostgreSQL array literal.
    filter.Force("BkstStates").SetAsString("{100,200}");
    // A selection function that was set to nothing counts as no booking chosen.
    const std::string booking = SelectBooking() ? SelectBooking()(filter) : std::string();
    if (booking.empty()) return;
    // The row is read through the caller's transaction.
    TManagedParams row = prmDB::LookupRowEx(vTransaction, TSQLName("viewBokStates"), TSQLName("BkstUID"), booking,
                                            {TSQLName("BokCode"), TSQLName("BokJournal"), TSQLName("BkstUID"),
                                             TSQLName("BkstRoom"), TSQLName("BkstGuest"), TSQLName("BkstAccount"),
                                             TSQLName("BkstRomName")});
    if (row.Count() == 0) return;
    vAccept = true;
    vParams.Force("BilRefUID").SetAsString(booking);
    vParams.Force("BilJournal").SetAsInt64(row.GetData("BokJournal").AsInt64());
    vParams.Force("BilDoc").SetAsString(row.GetData("BokCode").AsString());
    vParams.Force("BilAccount").SetAsInteger(row.GetData("BkstAccount").AsInteger());
    vParams.Force("BilSubAccount").SetAsInteger(row.GetData("BkstGuest").AsInteger());
    const std::string room = row.GetData("BkstRomName").AsString();
    // A room named 101 gives the note [101], and a booking without a room name gives an empty note
    // instead of bare brackets.
    vParams.Force("BilNote").SetAsString(room.empty() ? std::string() : "[" + room + "]");
}

namespace htlClasses {

void RegisterHtlKinds() {
    // The static's initialiser runs once, so later calls do nothing.
    static const bool registered = [] {
        rtl::RegisterPropTable(&ThtlReceptionMuniment::PropTable());
        rtl::RegisterPropTable(&ThtlBillMuniment::PropTable());
        vqeMuniments::RegisterMuniment<ThtlReceptionMuniment>();
        vqeMuniments::RegisterMuniment<ThtlBillMuniment>();
        // Their settings pages are the stock bill kinds' (the stock screens register the pages).
        vqClasses::RegisterMunFormSupports(
            std::vector<std::string>{"TBillsMunPropsForm", "TBillAccountsMunPropsForm", "TBillPaymentsMunPropsForm"},
            {"htlReception", "htlBill"});
        // A plug-in already entered under this name is kept and no second one is added.
        if (vqePlugins().Find("htlBillsPlugin") == nullptr) (void)vqePlugins().Add(rtl::New<ThtlBillsPlugin>());
        return true;
    }();
    (void)registered;
}

} // namespace htlClasses

namespace {

// The kinds join the core's registry when the library loads.
struct ThtlKindsRegistrar {
    // Runs during static initialisation, before anything in this library is called by hand.
    ThtlKindsRegistrar() { htlClasses::RegisterHtlKinds(); }
} htlKindsRegistrar;

} // namespace
