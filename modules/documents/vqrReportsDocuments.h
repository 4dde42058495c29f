#pragma once

// The documents reports and the workflow stage reports: part of the unit
// vqrReports; include "modules/documents/vqrReports.h".
//
// TrepDocuments lists documents as a tree (every top-level document, or the
// document "DocID", with all their descendants, in the order of their dotted
// code paths); TrepDocAttachments shows one row per attachment of those
// documents; TrepStatistics counts documents and their attachments grouped by
// the fields its design shows. The workflow reports list the documents of
// every workflow kind with their current stage (TrepMunStages) or the history
// of their stage items (TrepStageItems, TrepUserStageItems).
//
// Each report runs one statement. What a user typed (names, codes, the
// full-text query, dates) reaches it only as bound parameters; kinds lists
// must be lists of whole numbers, else the run is refused; ids the program
// holds are written as numbers. Attachments count only as a document's when
// they belong to documents (AttGuid 'Documents'), so other records' files of
// the same number stay out. Main thread only.

#include "modules/documents/vqrReports.h"

#include "framework/reports/pmrClasses.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class TSQLGather;

// The name cell of the documents tree: the document's name and, with
// "ShowIcon", the icon "Book" for a document with sub-documents, else "Element".
class TDocNameRequest : public TvqDBRequest {
public:
    using TvqDBRequest::TvqDBRequest;
    std::string ClassName() const override { return "TDocNameRequest"; }
    void DoCellRequested(TkvrCell* Cell) override;
};

// The name of an id of the detail command's field Name, through a map of the report.
class TvqrCacheNameRequest : public TvqDBRequest {
public:
    TvqrCacheNameRequest(TpmrCustomReport* AReport, const std::string& AName, TkvcSQLCommand* ACMD,
                         const std::map<Int64, std::string>* AMap);
    std::string ClassName() const override { return "TvqrCacheNameRequest"; }
    std::string GetAsString() override;

private:
    const std::map<Int64, std::string>* FMap;
};

// A field of the detail command; a null value leaves the cell empty (IsNull).
class TvqrNullableRequest : public TvqDBRequest {
public:
    TvqrNullableRequest(TpmrCustomReport* AReport, const std::string& AName, TkvcSQLCommand* ACMD);
    std::string ClassName() const override { return "TvqrNullableRequest"; }
    void DoCellRequested(TkvrCell* Cell) override;
};

// The documents tree.
class TrepDocuments : public TvqrDetailReport {
public:
    using TvqrDetailReport::TvqrDetailReport;
    std::string ClassName() const override { return "TrepDocuments"; }

    bool prmShowIcon = false;            // "ShowIcon"
    std::string prmAttText;              // "AttText", as the full-text query
    std::string prmAttName;              // "AttName"
    std::string prmAttNumber;            // "AttNumber"
    std::string prmAttNote;              // "AttNote"
    TDateTime prmAttDate = TDateTime(0); // "AttDate"

    // The statement of the rows (its values bound at the start). Raises
    // when the kinds list "Muniments" is not a list of whole numbers.
    virtual std::string MakeSQL();
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void DoGatherReportParams() override;
    void InitCache() override;
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    TOnRequest RequestDescriptor() override;
    // Where descendants add their own fields, joins and conditions; nothing here.
    virtual void DoGatherSQL(TSQLGather& /*vGather*/) {}
    // The common conditions of the documents (see the source); the document
    // id only when vUseDocID.
    void ApplyParams(TSQLGather& vGather, bool vUseDocID);
    // The recursive "DocTree"("ID", "Parent") of the document vID and its descendants.
    static std::string DocSubtreeCTE(Int64 vID);
    // The kinds list "Muniments" as integer array text ("" when empty); raises for any other text.
    std::string MunimentsArray() const;
};

// The documents tree with one row per attachment of each document;
// documents without attachments drop out; a row opens its attachment read-only.
class TrepDocAttachments : public TrepDocuments {
public:
    using TrepDocuments::TrepDocuments;
    std::string ClassName() const override { return "TrepDocAttachments"; }

    std::string prmText; // the full-text query on the attachments
    void DetailFetch(TkvrFetch& Fetch) override;
    // Opens the attachment the row shows (its Number), read-only.
    void DoPerformDefaultChain(TkvrCell* Cell, TkvrRow* Row) override;
    // The attachment opener; vqrUtils::EditAttachment unless a test sets another.
    std::function<bool(Int64 vID, bool vReadOnly)> OpenAttachment;

protected:
    void DoGatherReportParams() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoGatherSQL(TSQLGather& vGather) override;
};

// Counts of documents and of their attachments with their sizes, one row per
// group of the fields the design shows.
class TrepStatistics : public TrepDocuments {
public:
    using TrepDocuments::TrepDocuments;
    std::string ClassName() const override { return "TrepStatistics"; }
    std::string MakeSQL() override;
    void DetailFetch(TkvrFetch& Fetch) override;
    // The grouping numbers in the order of the design's cells: 1 the user,
    // 2 the kind, 3 the creation date, 4 the type, 5 the document, 6 + d the
    // descriptor d.
    const std::vector<Integer>& Filters() const { return FFilters; }

protected:
    void InitCache() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;

private:
    std::vector<Integer> FFilters;
};

// ---- workflow stage reports ----

// The workflow reports' base: the stage items' descriptor condition.
class TdwfDetailReport : public TvqrDetailReport {
public:
    using TvqrDetailReport::TvqrDetailReport;
    std::string ClassName() const override { return "TdwfDetailReport"; }
    // The ids of the stage items passing the "Workflow" conditions: "" without
    // one, "{-1}" when none passes.
    std::string prmDscDwfFilter;
    bool prmHideFinished = false; // "HideFinished"
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    TOnRequest RequestDescriptor() override;
    void DoInitDscFilters(TvqeDescriptorsList& vDscList, const TvqlDSCDataList& vDscFilters) override;
    void DoGatherReportParams() override;
    void Start() override;
    virtual std::string MakeSQL() { return {}; }
    // The descriptor columns of the "Workflow" descriptors the design shows,
    // joined on the stage item vItemColumn.
    void GatherDwfDescriptors(TSQLGather& vGather, const std::string& vItemColumn);
    // The filter rows of "FilterData" on the report's fields, then the name
    // words and the descriptor condition on vItemColumn.
    void ApplyDwfFilters(TSQLGather& vGather, const std::map<std::string, std::string>& vFields, bool vDateTime,
                         const std::string& vItemColumn);
    void InitWorkflowLayouts(TpmrGroups* AGroups, const std::vector<std::string>& vTexts);
    // The row's font colour; clNone here.
    virtual TColor RowFontColor() { return clNone; }
};

// The workflow documents with their current stage.
class TrepMunStages : public TdwfDetailReport {
public:
    using TdwfDetailReport::TdwfDetailReport;
    std::string ClassName() const override { return "TrepMunStages"; }
    std::string MakeSQL() override;

protected:
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    TColor RowFontColor() override;
};

// Every stage item of the workflow documents, in the order stored.
class TrepStageItems : public TdwfDetailReport {
public:
    using TdwfDetailReport::TdwfDetailReport;
    std::string ClassName() const override { return "TrepStageItems"; }
    std::string MakeSQL() override;

protected:
    void InitCache() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    TColor RowFontColor() override;
    virtual void DoGatherSQL(TSQLGather& /*vGather*/) {}
};

// The stage items of the documents the logged-in user stored.
class TrepUserStageItems : public TrepStageItems {
public:
    using TrepStageItems::TrepStageItems;
    std::string ClassName() const override { return "TrepUserStageItems"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};
