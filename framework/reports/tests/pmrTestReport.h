#pragma once

// A report for the report engine's tests: a "Detail" section (and, when
// asked, a header-details "Header" section over it) fed from lines held in
// memory, the fields Name (text), Amount (money), Qty (integer), Price
// (double) and the detail number, and a trace of the hooks a run calls.

#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrNodes.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct TTestLine {
    TTestLine() = default;
    TTestLine(Int64 AID, std::string AName, Currency AAmount = {}, Integer AQty = 0,
              std::vector<TTestLine> ADetails = {})
        : ID(AID), Name(std::move(AName)), Amount(AAmount), Qty(AQty), Details(std::move(ADetails)) {}

    Int64 ID = 0;
    std::string Name;
    Currency Amount;
    Integer Qty = 0;
    bool Breaker = false;
    bool StrikeOut = false; // the record's row data says so
    // The record's members (FillRowData: muniment 30, journal ID + 5000000000,
    // serial 2, number Qty, red on blue, Breaker; StrikeOut), put in its row
    // data or set as its fields; by default only Breaker and StrikeOut, in
    // its row data.
    enum TMembers { mbDefault, mbRowData, mbFields } Members = mbDefault;
    // Detail lines under a header line (header-details reports).
    std::vector<TTestLine> Details;
};

class TTestReport : public TpmrCustomReport {
public:
    using TpmrCustomReport::TpmrCustomReport;
    std::string ClassName() const override { return "TTestReport"; }

    std::vector<TTestLine> Lines;
    bool WithHeader = false;  // Header (header details) over Detail
    bool FailStart = false;   // Start raises
    Integer FailFetchAt = -1; // the fetch of that line raises
    std::string Caption;      // the report caption when set
    std::vector<std::string> Trace;
    std::function<void(TTestReport&)> OnRequests; // DoInitRequests
    TpmrSection* Header = nullptr;
    TpmrSection* Detail = nullptr;

    TpmrLayout* Layout(const std::string& Name) const { return dynamic_cast<TpmrLayout*>(Groups()->FindLayout(Name)); }
    // A design cell of that layout at the end of the section's design row (made when missing).
    TpmrDesignCell* AddCell(TpmrSection* Section, Integer RowIndex, const std::string& LayoutName) {
        auto* rows = static_cast<TpmrDesignRows*>(Section->DesignRows());
        while (rows->Count() <= RowIndex)
            rows->Add();
        auto* row = static_cast<TkvrDesignRow*>(rows->GetByIndex(RowIndex));
        return static_cast<TpmrDesignCell*>(Layout(LayoutName)->CreateDesignCell(row, true));
    }

protected:
    std::string DoGetReportCaption() const override { return Caption.empty() ? ReportName() : Caption; }

    void DoInitSections(TkvrSections* ASections) override {
        if (WithHeader) {
            Header = static_cast<TpmrSection*>(ASections->RegisterSection(
                "Header", "Header", sciHeaderDetails, 0, [this](TkvrFetch& Fetch) { FetchHeader(Fetch); }));
            Detail = static_cast<TpmrSection*>(Header->Sections()->RegisterSection(
                "Detail", "Detail", sciDetails, 0, [this](TkvrFetch& Fetch) { FetchDetail(Fetch); }));
        } else {
            Detail = static_cast<TpmrSection*>(ASections->RegisterSection(
                "Detail", "Detail", sciDetails, 0, [this](TkvrFetch& Fetch) { FetchLine(Fetch); }));
        }
    }

    void DoInitLayouts(TpmrGroups* AGroups) override {
        auto add = [&](const TkvrLayoutClass& Class, const std::string& Name, TOnRequest Request) {
            AGroups->CreateLayout("Lines", Class, Name, std::move(Request), 0, 0, nullptr, {}, {}, "", Name);
        };
        using kvrClasses::LayoutClassOf;
        add(LayoutClassOf<TpmrTextLayout>(), "Name", [this](TkvrCell* Cell) { Cell->SetAsString(Current().Name); });
        add(LayoutClassOf<TpmrCurrencyLayout>(), "Amount",
            [this](TkvrCell* Cell) { Cell->SetAsCurrency(Current().Amount); });
        add(LayoutClassOf<TpmrIntegerLayout>(), "Qty", nullptr);
        add(LayoutClassOf<TpmrDoubleLayout>(), "Price",
            [this](TkvrCell* Cell) { Cell->SetAsDouble(Current().Amount.ToDouble() / 2); });
        add(LayoutClassOf<TpmrSysDetailNumberLayout>(), "SysDetailNumberLayout", nullptr);
        add(LayoutClassOf<TpmrSysFormulaLayout>(), "SysFormulaLayout", nullptr);
    }

    void DoInitRequests() override {
        Trace.push_back("DoInitRequests");
        if (OnRequests) OnRequests(*this);
    }
    void DoBeforeStart() override {
        Trace.push_back("DoBeforeStart");
        TpmrCustomReport::DoBeforeStart();
    }
    void Start() override {
        Trace.push_back("Start");
        TpmrCustomReport::Start();
        if (FailStart) throw Exception("start failed");
    }
    void DoAfterStart() override {
        Trace.push_back("DoAfterStart");
        TpmrCustomReport::DoAfterStart();
    }
    void DoBeforeLoop() override {
        Trace.push_back("DoBeforeLoop");
        TpmrCustomReport::DoBeforeLoop();
    }
    void DoLoopError() override { Trace.push_back("DoLoopError"); }
    void DoAfterLoop() override {
        Trace.push_back("DoAfterLoop");
        TpmrCustomReport::DoAfterLoop();
    }
    void Finish() override {
        Trace.push_back("Finish");
        TpmrCustomReport::Finish();
    }

public:
    const TTestLine& Current() const {
        static const TTestLine none;
        return FCurrent != nullptr ? *FCurrent : none;
    }

private:
    void FetchInto(TkvrFetch& Fetch, const std::vector<TTestLine>& From, Integer& Index) {
        if (!Fetch.Step(Index, static_cast<Integer>(From.size()))) return;
        const TTestLine& line = From[static_cast<size_t>(Index)];
        if (line.ID == FailFetchAt) throw Exception("fetch failed");
        FCurrent = &line;
        Fetch.ID = line.ID;
        if (line.Members != TTestLine::mbDefault) {
            FetchMembers(Fetch, line);
            return;
        }
        if (line.Breaker) pmrClasses::FillRowData(Fetch.Data, 0, 0, 0, 0, clNone, clNone, true);
        if (line.StrikeOut) Fetch.Data->Add("StrikeOut", true);
    }
    static void FetchMembers(TkvrFetch& Fetch, const TTestLine& Line) {
        const Int64 journal = Line.ID + 5000000000LL;
        if (Line.Members == TTestLine::mbFields) {
            pmrClasses::FillRowData(Fetch, 30, journal, 2, Line.Qty, clRed, clBlue, Line.Breaker);
            if (Line.StrikeOut) Fetch.SetFlag("StrikeOut", true);
            return;
        }
        pmrClasses::FillRowData(Fetch.Data, 30, journal, 2, Line.Qty, clRed, clBlue, Line.Breaker);
        if (Line.StrikeOut) Fetch.Data->Add("StrikeOut", true);
    }
    void FetchLine(TkvrFetch& Fetch) {
        Trace.push_back("Fetch");
        FetchInto(Fetch, Lines, FIndex);
    }
    void FetchHeader(TkvrFetch& Fetch) {
        FetchInto(Fetch, Lines, FIndex);
        if (Fetch.AcceptMode == acmAccept) FHeaderLine = FCurrent;
    }
    void FetchDetail(TkvrFetch& Fetch) {
        static const std::vector<TTestLine> none;
        FetchInto(Fetch, FHeaderLine != nullptr ? FHeaderLine->Details : none, FDetailIndex);
    }

    const TTestLine* FCurrent = nullptr;
    const TTestLine* FHeaderLine = nullptr;
    Integer FIndex = 0;
    Integer FDetailIndex = 0;
};

inline const TpmrReportTable TestReportTable{"TTestReport"};

// A prepared test report.
inline std::unique_ptr<TTestReport> MakeReport(std::vector<TTestLine> Lines = {}, bool WithHeader = false,
                                               std::shared_ptr<IMiscParams> Params = nullptr) {
    auto report = rtl::New<TTestReport>(std::move(Params));
    report->Lines = std::move(Lines);
    report->WithHeader = WithHeader;
    report->Prepare();
    return report;
}

// Lines 1..Count named "Item <n>" with amounts n * 10.
inline std::vector<TTestLine> Numbered(Integer Count) {
    std::vector<TTestLine> lines;
    for (Integer n = 1; n <= Count; ++n)
        lines.push_back({n, "Item " + std::to_string(n), Currency(n * 10), n});
    return lines;
}
