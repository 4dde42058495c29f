#pragma once

// A report for the tests of the report model: three fields (Name as text,
// Amount as money, Qty as integer) filled from the record its fetch handlers
// make current, sections and design set up by each test, and a trace of the
// hooks the run calls.

#include "framework/params/kvrClasses.h"
#include "framework/params/kvrNodes.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct TTestLine {
    TTestLine() = default;
    TTestLine(Int64 AID, std::string AName, Currency AAmount = {}, Integer AQty = 0, bool ALocked = false)
        : ID(AID), Name(std::move(AName)), Amount(AAmount), Qty(AQty), Locked(ALocked) {}

    Int64 ID = 0;
    std::string Name;
    Currency Amount;
    Integer Qty = 0;
    bool Locked = false;
};

class TTestReport : public TkvrCustomReport {
public:
    std::string ClassName() const override { return "TTestReport"; }
    ~TTestReport() override {
        if (Freed != nullptr) *Freed = true;
    }

    // What the fields read.
    const TTestLine* Current = nullptr;
    // Registers the test's own sections.
    std::function<void(TTestReport&, TkvrSections*)> OwnSections;
    // Builds the design once the report is loaded.
    std::function<void(TTestReport&)> Design;
    // False drops a filled row.
    std::function<bool(TkvrRow*)> RowFilter;
    std::vector<std::string> Trace;
    bool* Freed = nullptr;

    // A handler that walks Lines, one record a call, and answers acmEof after
    // the last; every section run starts again from the first line.
    TOnFetch Walk(std::vector<TTestLine> Lines) {
        auto lines = std::make_shared<std::vector<TTestLine>>(std::move(Lines));
        auto index = std::make_shared<Integer>(0);
        return [this, lines, index](TkvrFetch& Fetch) {
            if (!Fetch.Step(*index, static_cast<Integer>(lines->size()))) return;
            const TTestLine& line = (*lines)[static_cast<size_t>(*index)];
            Current = &line;
            Fetch.ID = line.ID;
            Fetch.Locked = line.Locked;
        };
    }

protected:
    void DoInitSections(TkvrSections* ASections) override {
        Trace.push_back("DoInitSections");
        if (OwnSections) OwnSections(*this, ASections);
    }
    void InitLayouts(TkvrGroups* AGroups) override {
        AGroups->CreateLayout(
            "Lines", kvrClasses::LayoutClassOf<TkvrTextLayout>(), "Name",
            [this](TkvrCell* Cell) { Cell->SetAsString(Current ? Current->Name : ""); }, "Item");
        AGroups->CreateLayout(
            "Lines", kvrClasses::LayoutClassOf<TkvrCurrencyLayout>(), "Amount",
            [this](TkvrCell* Cell) { Cell->SetAsCurrency(Current ? Current->Amount : Currency()); }, "Amount");
        AGroups->CreateLayout(
            "Lines", kvrClasses::LayoutClassOf<TkvrIntegerLayout>(), "Qty",
            [this](TkvrCell* Cell) { Cell->SetAsInteger(Current ? Current->Qty : 0); }, "");
    }
    void DoReportLoaded() override {
        if (Design) Design(*this);
    }
    void AcceptNewRow(TkvrRow* Row, bool& Accept) override {
        if (RowFilter) Accept = RowFilter(Row);
    }
    void DoBeforeStart() override { Trace.push_back("DoBeforeStart"); }
    void Start() override { Trace.push_back("Start"); }
    void DoAfterStart() override { Trace.push_back("DoAfterStart"); }
    void DoBeforeLoop() override { Trace.push_back("DoBeforeLoop"); }
    void DoAfterLoop() override { Trace.push_back("DoAfterLoop"); }
    void DoLoopError() override { Trace.push_back("DoLoopError"); }
    void Finish() override {
        Trace.push_back(Working() ? "Finish while working" : "Finish");
        TkvrCustomReport::Finish();
    }
};

// A design row in Section with a column per name; the columns named in Totals
// take part in totals. A name that no layout has leaves its column unbound.
inline TkvrDesignRow* AddDesignRow(TkvrSection* Section, const std::vector<std::string>& Names,
                                   const std::vector<std::string>& Totals = {}) {
    TkvrDesignRow* row = Section->DesignRows()->Add();
    for (const std::string& name : Names) {
        TkvrDesignCell* cell = row->Add();
        cell->SetName(name);
        cell->SetAppendTotals(std::find(Totals.begin(), Totals.end(), name) != Totals.end());
    }
    return row;
}

// The cells' texts (AsString) of a row.
inline std::vector<std::string> Texts(const TkvrRow* Row) {
    std::vector<std::string> texts;
    for (const TkvrCell* cell = Row->First(); cell != nullptr; cell = cell->Next())
        texts.push_back(cell->AsString());
    return texts;
}

// The texts of every row a section holds, row by row.
inline std::vector<std::vector<std::string>> Texts(const TkvrSection* Section) {
    std::vector<std::vector<std::string>> rows;
    for (const TkvrRow* row : *Section->Rows())
        rows.push_back(Texts(row));
    return rows;
}
