#pragma once

// A headless report runner for tests: it prepares a report, shows the named
// layouts in design rows of the named sections (as a user's design would),
// generates it and gives its rows as text: the section, the record's ID and
// Locked flag, each cell's text and data, and the members of the row data
// ("Muniment", "Journal", "Color" ...). Reports of every module are tested by
// comparing such dumps. Header only: the test programs that include it link
// the report engine already.
//
//   kvtest::TReportRunner runner(*report);
//   runner.Show("Detail", {"AccCode", "AccBalance"});
//   const kvtest::TReportDump dump = runner.Run();
//   EXPECT_EQ(dump.Text({"Detail"}), "...");

#include "framework/designers/pmrReports.h"
#include "framework/reports/pmrClasses.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kvtest {

// One cell of a generated row.
struct TReportDumpCell {
    std::string Layout; // the layout's name
    std::string Text;   // AsString; "" while the cell is null
    int64_t Data = 0;   // DataID
};

// One generated row.
struct TReportDumpRow {
    std::string Section;
    int64_t ID = 0;
    bool Locked = false;
    std::vector<TReportDumpCell> Cells;
    std::string JData; // the row data's JSON text; "" without row data

    // The cell of that layout; nullptr when the row has none.
    const TReportDumpCell* FindCell(std::string_view vLayout) const {
        for (const TReportDumpCell& cell : Cells)
            if (cell.Layout == vLayout) return &cell;
        return nullptr;
    }
    // Its text; "<none>" when the row has no such cell.
    std::string Cell(std::string_view vLayout) const {
        const TReportDumpCell* cell = FindCell(vLayout);
        return cell != nullptr ? cell->Text : std::string("<none>");
    }
    // Every member of the row data, in its order, as text.
    std::vector<std::pair<std::string, std::string>> DataMembers;

    // The row data member as text; "" when the row data has none.
    std::string Data(std::string_view vKey) const {
        for (const auto& [key, value] : DataMembers)
            if (key == vKey) return value;
        return {};
    }
};

// The generated rows in report order.
struct TReportDump {
    std::vector<TReportDumpRow> Rows;

    // The rows of those sections (all for an empty list).
    std::vector<const TReportDumpRow*> Of(const std::vector<std::string>& vSections) const {
        std::vector<const TReportDumpRow*> result;
        for (const TReportDumpRow& row : Rows) {
            bool wanted = vSections.empty();
            for (const std::string& name : vSections) wanted = wanted || name == row.Section;
            if (wanted) result.push_back(&row);
        }
        return result;
    }
    // One line per row of those sections: "<section> #<id>[ locked]" then
    // " | <layout>=<text>" per cell (with "@<data>" when the data is not 0),
    // then " | <key>=<value>" per row data member of vKeys that the row has.
    std::string Text(const std::vector<std::string>& vSections = {},
                     const std::vector<std::string>& vKeys = DefaultKeys()) const {
        std::string text;
        for (const TReportDumpRow* row : Of(vSections)) {
            text += row->Section + " #" + std::to_string(row->ID);
            if (row->Locked) text += " locked";
            for (const TReportDumpCell& cell : row->Cells) {
                text += " | " + cell.Layout + "=" + cell.Text;
                if (cell.Data != 0) text += "@" + std::to_string(cell.Data);
            }
            for (const std::string& key : vKeys)
                for (const auto& [name, value] : row->DataMembers)
                    if (name == key) text += " | " + key + "=" + value;
            text += "\n";
        }
        return text;
    }
    // The row data members the accounting reports fill.
    static const std::vector<std::string>& DefaultKeys() {
        static const std::vector<std::string> keys = {"Muniment", "Journal", "Serial", "Number", "Color",
                                                      "FontColor", "Breaker", "RefID",  "RefMun"};
        return keys;
    }
};

class TReportRunner {
public:
    // Prepares the report (sections, layouts, its stored design if any).
    explicit TReportRunner(TpmrDesignReport& vReport) : FReport(vReport) { FReport.Prepare(); }

    TpmrDesignReport& Report() const { return FReport; }

    // A new design row in the section of that name holding one design cell
    // per layout, in order; the layouts count as used by the design, as a
    // loaded design's do (so a report gathers their data). Raises
    // std::invalid_argument for a section or a layout the report does not have.
    TReportRunner& Show(const std::string& vSection, const std::vector<std::string>& vLayouts) {
        TkvrSection* section = FReport.Sections()->Find(vSection);
        auto* pmrSection = dynamic_cast<TpmrSection*>(section);
        if (pmrSection == nullptr) throw std::invalid_argument("the report has no section \"" + vSection + "\"");
        auto* rows = static_cast<TpmrDesignRows*>(pmrSection->DesignRows());
        TkvrDesignRow* row = rows->Add();
        TkvrLayoutList* used = FReport.DesignLayouts();
        for (const std::string& name : vLayouts) {
            TkvrLayout* layout = FReport.Groups()->FindLayout(name);
            if (layout == nullptr) throw std::invalid_argument("the report has no layout \"" + name + "\"");
            layout->CreateDesignCell(row, true);
            if (used != nullptr && used->IndexOf(layout) < 0) used->Add(layout);
        }
        return *this;
    }

    // Generates the report and reads every row it kept.
    TReportDump Run() {
        FReport.Generate();
        return Read(FReport);
    }

    // The rows the report holds now.
    static TReportDump Read(const TpmrCustomReport& vReport) {
        TReportDump dump;
        for (TkvrRow* row = vReport.Items()->First(); row != nullptr; row = row->Next()) {
            TReportDumpRow item;
            item.Section = row->Section() != nullptr ? row->Section()->Name() : std::string();
            item.ID = row->ID();
            item.Locked = row->Locked();
            for (TkvrCell* cell = row->First(); cell != nullptr; cell = cell->Next()) {
                TReportDumpCell dumped;
                dumped.Layout = cell->Layout() != nullptr ? cell->Layout()->Name() : std::string();
                dumped.Text = cell->IsNull() ? std::string() : cell->AsString();
                dumped.Data = cell->DataID();
                item.Cells.push_back(std::move(dumped));
            }
            if (TDON_Object* data = row->JData()) {
                item.JData = data->GetAsString();
                for (Int64 i = 0; i < data->Count(); ++i) {
                    const TDON_Pair* pair = data->Items(i);
                    item.DataMembers.emplace_back(std::string(pair->Name()), kvFields::ReadAsString(pair->Value()));
                }
            }
            dump.Rows.push_back(std::move(item));
        }
        return dump;
    }

private:
    TpmrDesignReport& FReport;
};

} // namespace kvtest
