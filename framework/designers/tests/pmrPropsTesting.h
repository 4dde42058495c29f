#pragma once

// What the property windows' tests share: the engine's test report with a
// layout of each kind the frames tell apart, a designer that records what it
// is asked to repaint, a cell's stored values as one text, and a window
// mirrored to read left to right.

#include "framework/reports/pmrNodes.h"

#include "framework/controls/prmCtrlsPages.h"
#include "framework/reports/tests/pmrTestReport.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkFrames.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace pmrPropsTesting {

class TRecordingDesigner : public IkvrReportDesigner {
public:
    void DesignReport(std::unique_ptr<TkvrCustomReport>) override {}
    void UpdateView(TkvrDesignCell* DesignCell) override { Updates.push_back(DesignCell); }
    void ProcessDrop(TkvrLayout*) override {}
    std::vector<TkvrDesignCell*> Updates;
};

// The test report's lines, plus a Boolean, a date, a JSON, a code-and-name
// and an image layout and the system text layouts.
class TPropsReport : public TTestReport {
public:
    using TTestReport::TTestReport;
    std::string ClassName() const override { return "TPropsReport"; }

protected:
    void DoInitLayouts(TpmrGroups* AGroups) override {
        TTestReport::DoInitLayouts(AGroups);
        using kvrClasses::LayoutClassOf;
        const auto add = [&](const TkvrLayoutClass& Class, const std::string& Name) {
            AGroups->CreateLayout("Lines", Class, Name, nullptr, 0, 0, nullptr, {}, {}, "", Name);
        };
        add(LayoutClassOf<TpmrBooleanLayout>(), "Paid");
        add(LayoutClassOf<TpmrDateTimeLayout>(), "Due");
        add(LayoutClassOf<TpmrJsonLayout>(), "Payload");
        add(LayoutClassOf<TpmrCodeNameLayout>(), "Account");
        add(LayoutClassOf<TpmrImageLayout>(), "Logo");
        add(LayoutClassOf<TpmrSysTextLayout>(), "SysTextLayout");
        add(LayoutClassOf<TpmrSysTextFormulaLayout>(), "SysTextFormulaLayout");
        Layout("Amount")->SetTitle("المبلغ");
    }
};

class TPropsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        FReport = rtl::New<TPropsReport>(nullptr);
        FReport->Prepare();
        FDesigner = std::make_shared<TRecordingDesigner>();
        FReport->SetDesigner(FDesigner);
    }
    void TearDown() override {
        FReport->SetDesigner(nullptr);
        FReport.reset();
        Application()->ProcessMessages();
    }
    // A new design cell of that layout at the end of the Detail section's first row.
    TpmrDesignCell* Cell(const std::string& LayoutName) { return FReport->AddCell(FReport->Detail, 0, LayoutName); }
    TRecordingDesigner& Designer() { return *FDesigner; }
    TPropsReport& Report() { return *FReport; }

    std::unique_ptr<TPropsReport> FReport;
    std::shared_ptr<TRecordingDesigner> FDesigner;
};

// Values off every default, so that a write would show.
inline void FillUnusualValues(TpmrDesignCell& Cell) {
    Cell.SetTitle("إجمالي المبيعات الشهرية للفرع الرئيسي");
    Cell.SetFormat("#,##0.00");
    Cell.SetWidth(1234);
    Cell.SetAlias("MonthlyTotal");
    Cell.SetAppendTotals(true);
    TpmrDesignCellInfo& info = Cell.Info();
    info.AddTitle = true;
    info.Height = 33;
    info.FontName = "Font Not Installed Anywhere";
    info.FontColor = clRed;
    info.FontSize = 13;
    info.FontStyles = TFontStyles{fsBold, fsUnderline};
    info.PenStyle = ppsDash;
    info.PenColor = clBlue;
    info.BackColor = clYellow;
    info.TextFlags = TTextFlags{txtLeft};
    info.Styles = TCellStyles{csGraph, csTopEdge, csRightEdge};
    info.IsAbsolute = info.IsInverse = info.IsPercent = info.IsSize = true;
    info.NumericsLatin = info.AutoFit = info.AutoHide = true;
    info.DateFormat = "yyyy/mm/dd";
    info.AlterDate = true;
    info.Text = "نص ثابت";
    info.FieldName = "amount";
    info.JsonValues = info.JsonSingleLine = true;
    info.ShowCodePart = info.ShowNamePart = true;
    info.BarType = bcQRCode;
    info.BarWidth = 7;
    info.BarShowCode = false;
    info.BarTallBarsAbove = true;
    info.BarTallBarsBelow = false;
    info.BarCenter = false;
    info.AddCheckChar = true;
    info.PositiveColor = clGreen;
    info.NegativeColor = clMaroon;
    info.CurrencyFormat = TCurrencyFormat(2);
    info.CurrencyFormatStr = "%s %s";
    info.AddCurrName = info.AddCurrCode = info.AddCurrChar = info.BalanceForm = true;
    info.TrueText = "نعم";
    info.FalseText = "لا";
    info.RoundText = "0.05";
}

// Every stored value of the cell, one per line.
inline std::string Snapshot(const TpmrDesignCell& Cell) {
    const TpmrDesignCellInfo& i = Cell.Info();
    std::ostringstream out;
    out << Cell.Width() << '\n'
        << Cell.Alias() << '\n'
        << Cell.AppendTotals() << '\n'
        << i.Title << '\n'
        << i.Format << '\n'
        << i.AddTitle << i.Height << '\n'
        << i.FontName << '\n'
        << i.FontColor << ' ' << i.FontSize << ' ' << i.FontStyles.ToInt() << ' ' << i.PenStyle << ' ' << i.PenColor
        << ' ' << i.BackColor << ' ' << i.EvenColor << ' ' << i.TextFlags.ToInt() << ' ' << i.Styles.ToInt() << '\n'
        << i.IsAbsolute << i.IsInverse << i.IsPercent << i.IsSize << i.NumericsLatin << i.AutoFit << i.AutoHide << '\n'
        << i.DateFormat << i.AlterDate << '\n'
        << i.Text << '\n'
        << i.ImageData << '\n'
        << i.Formula << '\n'
        << i.FieldName << i.JsonValues << i.JsonSingleLine << i.ShowCodePart << i.ShowNamePart << '\n'
        << i.BarType << ' ' << i.BarWidth << i.BarShowCode << i.BarTallBarsAbove << i.BarTallBarsBelow << i.BarCenter
        << i.AddCheckChar << '\n'
        << i.PositiveColor << ' ' << i.NegativeColor << ' ' << i.CurrencyFormat << ' ' << i.CurrencyFormatStr
        << i.AddCurrName << i.AddCurrCode << i.AddCurrChar << i.BalanceForm << '\n'
        << i.TrueText << '\n'
        << i.FalseText << '\n'
        << i.RoundText;
    return out.str();
}

// Every control reads left to right, mirrored in its parent.
inline void ToLeftToRight(TWinControl& Container) {
    Container.SetBiDiMode(bdLeftToRight);
    for (int i = 0; i < Container.ControlCount(); ++i) {
        TControl* child = Container.Controls(i);
        child->SetBiDiMode(bdLeftToRight);
        if (auto* inner = dynamic_cast<TWinControl*>(child)) ToLeftToRight(*inner);
    }
    // A page control lays its pages out itself.
    if (auto* pages = dynamic_cast<TprmPageControl*>(&Container))
        pages->Resize();
    else
        tkFrames::FlipChildControls(Container, false);
}

// The visible window of that class, or nullptr.
template <typename T> T* OpenForm() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            if (auto* form = dynamic_cast<T*>(TCustomForm::FormOfWidget(widget))) return form;
    return nullptr;
}

} // namespace pmrPropsTesting
