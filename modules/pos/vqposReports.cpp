#include "modules/pos/vqposReports.h"

#include "framework/engines/prmLangs.h"

#include <initializer_list>

void TvqposCustomReport::OffersFetch(TkvrFetch& Fetch) {
    Fetch.AcceptMode = acmEof;
}

void TvqposCustomReport::RequestCompanyName(TkvrCell*) {}

void TvqposCustomReport::RequestCompanyTaxNumber(TkvrCell*) {}

void TvqposCustomReport::DoInitSections(TkvrSections* ASections) {
    TpmrDesignReport::DoInitSections(ASections);
    FOfferSection = nullptr;
    if (HeaderDetail() == nullptr) return;
    FOfferSection = HeaderDetail()->Sections()->RegisterSection(
        vqposReports::OffersSectionName, prmLangs::_(vqposReports::OffersSectionCaption), sciDetails,
        vqposReports::OffersSectionID, [this](TkvrFetch& vFetch) { OffersFetch(vFetch); }, slwAuto);
}

void TvqposCustomReport::DoInitLayouts(TpmrGroups* AGroups) {
    TpmrDesignReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass integer = LayoutClassOf<TpmrIntegerLayout>();
    const TkvrLayoutClass dateTime = LayoutClassOf<TpmrDateTimeLayout>();
    const TkvrLayoutClass amount = LayoutClassOf<TpmrCurrencyLayout>();
    const TkvrLayoutClass json = LayoutClassOf<TpmrJsonLayout>();
    const TkvrLayoutClass boolean = LayoutClassOf<TpmrBooleanLayout>();
    // Without a request the cell takes the value of the report's request
    // source of the same name, which the derived reports supply.
    const auto add = [AGroups](const char* vGroup, const TkvrLayoutClass& vClass,
                               std::initializer_list<const char*> vNames) {
        for (const char* name : vNames)
            AGroups->CreateLayout(vGroup, vClass, name, nullptr, 0, 0, nullptr, {}, {}, "", "");
    };
    AGroups->CreateLayout("vqpos", text, "CompanyName", [this](TkvrCell* vCell) { RequestCompanyName(vCell); }, 0, 0,
                          nullptr, {}, {}, "", "");
    AGroups->CreateLayout("vqpos", text, "CompanyTaxNumber",
                          [this](TkvrCell* vCell) { RequestCompanyTaxNumber(vCell); }, 0, 0, nullptr, {}, {}, "", "");
    add("vqpos", text, {"PntName", "PntCompanyName", "PntBranchName", "PntAddress", "PntPhone", "UsrName"});
    add("AccDeliver", text, {"AdlvCode", "AdlvPhone", "AdlvName", "AdlvAddress", "AdlvLocation", "AdlvNote"});
    add("Bills", integer, {"BilID", "TickID"});
    add("Bills", dateTime, {"BilDate"});
    add("Bills", text, {"BilMuniment", "BilAccount", "BilDealer"});
    add("Bills", integer, {"BilNumber"});
    add("Bills", text, {"TickNumber", "BilCustomer", "BilNote", "BilMark", "BilTable"});
    add("Bills", integer, {"BilItemsCount"});
    add("Bills", amount, {"BilItemsPreTax", "BilItemsTax", "BilItemsTotal", "BilRebate", "BilOffer", "BilDiscount"});
    add("Bills", json, {"BilAccAddress", "EInvoiceParams"});
    add("Bills", amount, {"BilRound", "BilTotal", "BilPaid", "BilBank", "BilCash", "BilDebt", "BilPayBack"});
    add("Bills", text, {"BtmBarcode", "BtmMaterial", "BtmUnitName"});
    add("Bills", amount,
        {"BtmQnt", "BtmPrice", "BtmRebate", "BtmOffer", "BtmDiscount", "BtmPreTax", "BtmTaxRate", "BtmTax", "BtmTotal"});
    add("Bills", text, {"BtmNote", "BtmModifiers", "MatForeignName", "EinvNumber", "EinvBarcode"});
    add("Bills", dateTime, {"EinvCreateDate"});
    add("Bills", boolean, {"EinvIsStandard"});
    add("Offers", text, {"OfrName", "TkofOfrItemName"});
    add("Offers", amount, {"TkofValue"});
}

void TvqposSysCompanyNameLayout::DoRequest(TkvrCell* Cell) {
    if (TpmrCustomReport* report = Report()) Cell->SetAsString(report->GetSysData(1));
}

void TvqposSysCompanyTaxNumberLayout::DoRequest(TkvrCell* Cell) {
    if (TpmrCustomReport* report = Report()) Cell->SetAsString(report->GetSysData(2));
}
