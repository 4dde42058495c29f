/*
 * Layers one bill kind over the stock purchase bill and publishes the session's open agent. The
 * kind's overrides call the base first and then set their own values on top. A namespace-scope
 * object registers the kind during static initialisation, and the agent's open, close and
 * destructor share the one pointer that grntAgent() reads.
 */
#include "modules/guarantees/grntClasses.h"

#include "core/model/vqeClasses.h"
#include "core/users/vqClasses.h"
#include "core/session/vqeMuniments.h"

#include "platform/rtl/rtlRtti.h"

namespace {

TgrntAgent*& OpenGrntAgent() {
    static TgrntAgent* agent = nullptr;
    return agent;
}

} // namespace

const TPropTable& TgrntBillMuniment::PropTable() {
    static const TPropTable table{"TgrntBillMuniment", &TBuyBillMuniment::PropTable(), {}, {}};
    return table;
}

void TgrntBillMuniment::DoFillMunData(TMunData& vData) const {
    TBuyBillMuniment::DoFillMunData(vData);
    vData.Guid = "grntBill";
    vData.Group = "Guarantee";
    vData.BrowserGuid = "grntBills";
    vData.ReportName = "repPrintGurarantee";
}

void TgrntBillMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TBuyBillMuniment::DoEnumOptions(vOptions);
    // The filters in the kinds' list and in the reports spell this name out as the column
    // "MnoIsGrnt", so the constant cannot change alone.
    new TMunOption(vOptions, grntClasses::sIsGrntOption, true);
}

TgrntAgent::~TgrntAgent() {
    // Covers an agent destroyed while still open. The comparison matters when a second agent has
    // opened since: destroying the first leaves the second published.
    if (OpenGrntAgent() == this) OpenGrntAgent() = nullptr;
}

void TgrntAgent::DoOpen(TvqeSession* vSession) {
    TvqeAgent::DoOpen(vSession);
    // Comes after the base call, so an agent whose base open throws is not published.
    OpenGrntAgent() = this;
}

void TgrntAgent::DoClose(TvqeSession* vSession) {
    TvqeAgent::DoClose(vSession);
    if (OpenGrntAgent() == this) OpenGrntAgent() = nullptr;
}

namespace grntClasses {

TgrntAgent* grntAgent() {
    return OpenGrntAgent();
}

void RegisterGrntKinds() {
    static const bool registered = [] {
        rtl::RegisterPropTable(&TgrntBillMuniment::PropTable());
        vqeMuniments::RegisterMuniment<TgrntBillMuniment>();
        // Its settings pages are the stock bill kinds' (the stock screens register the pages).
        vqClasses::RegisterMunFormSupports(
            std::vector<std::string>{"TBillsMunPropsForm", "TBillAccountsMunPropsForm", "TBillPaymentsMunPropsForm"},
            {"grntBill"});
        return true;
    }();
    (void)registered;
}

} // namespace grntClasses

namespace {

// The kind joins the core's registry when the library loads.
struct TgrntKindsRegistrar {
    TgrntKindsRegistrar() { grntClasses::RegisterGrntKinds(); }
} grntKindsRegistrar;

} // namespace
