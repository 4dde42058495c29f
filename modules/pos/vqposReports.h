#pragma once

// The base of the till's bill reports: a designable report whose header
// details hold the details, with an offers section below them and the
// fields (layouts) a designer may place on a POS bill design. The reports of
// the data-sync screens derive from it and supply the rows.

#include "framework/designers/pmrReports.h"
#include "framework/reports/pmrNodes.h"

#include <string>

namespace vqposReports {
inline constexpr const char* OffersSectionName = "OffersDetails";
inline constexpr const char* OffersSectionCaption = "العروض";
inline constexpr Integer OffersSectionID = 1001;
} // namespace vqposReports

class TvqposCustomReport : public TpmrDesignReport {
public:
    using TpmrDesignReport::TpmrDesignReport;
    std::string ClassName() const override { return "TvqposCustomReport"; }

    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }
    // The offers section; nullptr before the report is prepared.
    TkvrSection* OfferSection() const { return FOfferSection; }

    // Hooks of the derived reports. The offers end at once here, and the
    // company's name and tax number are empty.
    virtual void OffersFetch(TkvrFetch& Fetch);
    virtual void RequestCompanyName(TkvrCell* Cell);
    virtual void RequestCompanyTaxNumber(TkvrCell* Cell);

protected:
    // Then "OffersDetails" inside the header details.
    void DoInitSections(TkvrSections* ASections) override;
    // The 64 POS bill fields, after the base's.
    void DoInitLayouts(TpmrGroups* AGroups) override;

private:
    TkvrSection* FOfferSection = nullptr;
};

// Text layouts filled from the report's system data: 1 the company's name,
// 2 its tax number.
class TvqposSysCompanyNameLayout : public TpmrTextLayout {
public:
    using TpmrTextLayout::TpmrTextLayout;
    std::string ClassName() const override { return "TvqposSysCompanyNameLayout"; }

protected:
    std::string GetName() const override { return "SysCompanyNameLayout"; }
    void DoRequest(TkvrCell* Cell) override;
};

class TvqposSysCompanyTaxNumberLayout : public TpmrTextLayout {
public:
    using TpmrTextLayout::TpmrTextLayout;
    std::string ClassName() const override { return "TvqposSysCompanyTaxNumberLayout"; }

protected:
    std::string GetName() const override { return "SysCompanyTaxNumberLayout"; }
    void DoRequest(TkvrCell* Cell) override;
};
