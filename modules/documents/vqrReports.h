#pragma once

// The documents module's report bases (unit vqrReports): the document
// parameters every documents report reads, the documents descriptor filter,
// and the caches of document types, archive stages and stage signs. The
// workflow reports and reports of other modules derive from them.

#include "core/model/vqeReports.h"

#include "framework/objects/prmClassesLists.h"

#include "platform/rtl/rtlSet.h"

#include <string>

// The documents caches a report may load; a flag's value is 1 << ordinal.
enum TvqrCacheItem : int { cciDocTypes, cciArcStages, cciAcsSigns };
using TvqrCacheItems = TSet<TvqrCacheItem>;

class TvqrReport : public TvqeReport {
public:
    using TvqeReport::TvqeReport;
    std::string ClassName() const override { return "TvqrReport"; }

    // The parameters, read by GatherReportParams after the core's.
    Int64 prmDocID = 0; // "DocID"
    Integer prmDocType = 0;
    bool prmDocIsBook = false;
    std::string prmDocName;
    std::string prmDocCode;
    std::string prmRefID;
    Integer prmStage = 0;
    Integer prmSign = 0;
    // The ids of the documents passing the descriptor conditions, as integer
    // array text: "" without a condition, "{-1}" when no document passes.
    std::string prmDscDocFilter;

    // The archive stages and the stage signs by id: Name, and the colour in Tag.
    const TKeyArray& ArcStagesArr() const { return FArcStagesArr; }
    const TKeyArray& AcsSignsArr() const { return FAcsSignsArr; }

    using TvqeReport::InitCacheArrays;
    // cciDocTypes adds the document types (DocTypes) to the element names
    // once; cciArcStages and cciAcsSigns fill their key array while it is
    // empty, on the report's transaction.
    void InitCacheArrays(TvqrCacheItems vCaches);

protected:
    // The core's fix-up, then "DocIsBook" := whether the document "DocID"
    // (when not 0) has sub-documents.
    void FixupParams() override;
    void DoGatherReportParams() override;
    // The core's, then prmDscDocFilter from the conditions, searched in the
    // documents' descriptor values.
    void DoInitDscFilters(TvqeDescriptorsList& vDscList, const TvqlDSCDataList& vDscFilters) override;
    // Whether the document has sub-documents: the documents agent's answer,
    // else asked on the report's transaction; false without either.
    bool LookupDocIsBook(Int64 vID);

private:
    TKeyArray FArcStagesArr;
    TKeyArray FAcsSignsArr;
    bool FDocTypesCached = false;
};

// A documents report of one detail section ("Detail", with "FooterDetail").
class TvqrDetailReport : public TvqrReport {
public:
    using TvqrReport::TvqrReport;
    std::string ClassName() const override { return "TvqrDetailReport"; }
    TpmrReportMode ReportMode() const override { return rmDetail; }

protected:
    // The base's caches, then the descriptors.
    void InitCache() override;
};
