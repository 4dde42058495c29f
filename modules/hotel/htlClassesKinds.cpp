/*
 * Defines the hotel's two document kinds on top of the stock bill kinds and registers them when
 * the library loads. Both kinds publish a property table chained to their base class's table and
 * override two hooks that call the base first, then add the hotel's own data and option. A
 * file-level registrar object calls RegisterHtlKinds, which registers the property tables ahead of
 * the kinds themselves.
 */
#include "modules/hotel/htlClassesKinds.h"

#include "core/session/vqeMuniments.h"
#include "core/session/vqeSessions.h"

#include "platform/rtl/rtlRtti.h"

namespace {

// Looks a kind's name up in the current session. An ID of 0 or a missing session gives an empty
// string, so the three name getters below need no check of their own.
std::string SessionMunName(Integer vID) {
    TvqeSession* session = vqeSession();
    return vID == 0 || session == nullptr ? std::string() : session->Muniments().GetMunName(vID);
}

} // namespace

const TPropTable& ThtlReceptionMuniment::PropTable() {
    using T = ThtlReceptionMuniment;
    // The static local is built on the first call and keeps one address afterwards, which
    // RegisterHtlKinds relies on when it registers a pointer to it.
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
    // The base fills first, so the values set below win over whatever it put in those fields.
    TstcBaseBillMuniment::DoFillMunData(vData);
    // RegisterHtlKinds repeats this string for the settings pages, so change both together.
    vData.Guid = "htlReception";
    vData.Group = "Hotels";
    vData.BrowserGuid = "htlReceptions";
    vData.ReportName = "repPrintReception";
}

void ThtlReceptionMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TstcBaseBillMuniment::DoEnumOptions(vOptions);
    new TMunOption(vOptions, "MnoIsHotel", true);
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

namespace htlClasses {

void RegisterHtlKinds() {
    // The lambda runs for the first completed call only, so the registrar below and an explicit
    // call cannot register the classes twice.
    static const bool registered = [] {
        rtl::RegisterPropTable(&ThtlReceptionMuniment::PropTable());
        rtl::RegisterPropTable(&ThtlBillMuniment::PropTable());
        vqeMuniments::RegisterMuniment<ThtlReceptionMuniment>();
        vqeMuniments::RegisterMuniment<ThtlBillMuniment>();
        // Their settings pages are the stock bill kinds' (the stock screens register the pages).
        vqClasses::RegisterMunFormSupports(
            std::vector<std::string>{"TBillsMunPropsForm", "TBillAccountsMunPropsForm", "TBillPaymentsMunPropsForm"},
            {"htlReception", "htlBill"});
        return true;
    }();
    (void)registered;
}

} // namespace htlClasses

namespace {

// The kinds join the core's registry when the library loads.
struct ThtlKindsRegistrar {
    ThtlKindsRegistrar() { htlClasses::RegisterHtlKinds(); }
} htlKindsRegistrar;

} // namespace
