#pragma once

// The documents module's report bases (unit vqrReports): the document
// parameters every documents report reads, the documents descriptor filter,
// and the caches of document types, archive stages and stage signs. The
// workflow reports and reports of other modules derive from them.

#include "core/model/vqeReports.h"

#include "framework/objects/prmClassesLists.h"

#include "platform/rtl/rtlSet.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class TkvCustomField;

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

    // --- the values a statement names as parameters, bound by BindParams
    // Forgets the values of the last statement.
    void ClearBinds();
    void BindText(const std::string& vName, const std::string& vValue);
    void BindDate(const std::string& vName, TDateTime vValue);
    // Writes every value into the command's parameter of that name.
    void BindParams(TkvcSQLCommand& vCommand) const;
    // The detail command gets vSQL, the bound values, and is executed.
    void ExecuteDetail(const std::string& vSQL);
    // vExpression contains vValue anywhere (its wild cards taken as plain
    // characters), bound as ?vName; nothing for an empty value.
    void FilterContains(TSQLGather& vGather, const std::string& vExpression, const std::string& vName,
                        const std::string& vValue);
    // vExpression contains every blank-separated word of vValue, each bound
    // as ?vName0, ?vName1 ...; nothing for a value without words.
    void FilterWords(TSQLGather& vGather, const std::string& vExpression, const std::string& vName,
                     const std::string& vValue);
    // Whether a cell of the design shows the layout of that name.
    bool DesignShows(const std::string& vName) const;
    // Whether a cell of the design shows the descriptor layout (id, family).
    bool DesignShowsDescriptor(Integer vID, const std::string& vGuid) const;
    // Moves the detail command to its next row (after the first fetch);
    // whether it stands on a row. End of data otherwise.
    bool DetailNext(TkvrFetch& Fetch);
    // The detail command's field of that name (case ignored); nullptr
    // before a result or when the result lacks it.
    const TkvCustomField* DetailField(const std::string& vName) const;
    // The request of a descriptor layout of family vGuid: the detail
    // command's field DscField(id, vGuid); cells of other families stay empty.
    TOnRequest DescriptorRequest(const std::string& vGuid);

private:
    std::vector<std::pair<std::string, std::string>> FBindTexts;
    std::vector<std::pair<std::string, TDateTime>> FBindDates;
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

#include "modules/documents/vqrReportsDocuments.h"
