#pragma once

// A report for the designer windows' tests: the engine's test report with a
// second layout group "Dates" (Arabic titles) after its "Lines" group, a
// designer that records what the windows hand it, and the mouse as the window
// system drives it.

#include "framework/reports/tests/pmrTestReport.h"

#include "platform/toolkit/tkControls.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class TDesignTestReport : public TTestReport {
public:
    using TTestReport::TTestReport;
    std::string ClassName() const override { return "TDesignTestReport"; }

protected:
    void DoInitLayouts(TpmrGroups* AGroups) override {
        TTestReport::DoInitLayouts(AGroups);
        using kvrClasses::LayoutClassOf;
        AGroups->CreateLayout("Dates", LayoutClassOf<TpmrDateTimeLayout>(), "Issued", nullptr, 0, 0, nullptr, {}, {},
                              "", "تاريخ الإصدار");
        AGroups->CreateLayout("Dates", LayoutClassOf<TpmrDateTimeLayout>(), "Due", nullptr, 0, 0, nullptr, {}, {}, "",
                              "تاريخ الاستحقاق");
    }
};

// A prepared design test report.
inline std::unique_ptr<TDesignTestReport> MakeDesignReport(std::vector<TTestLine> Lines = {}) {
    auto report = rtl::New<TDesignTestReport>();
    report->Lines = std::move(Lines);
    report->Prepare();
    return report;
}

// Records the layouts dropped on it and the views it was asked to repaint.
class TRecordingDesigner : public IkvrReportDesigner {
public:
    std::vector<TkvrLayout*> Dropped;
    void DesignReport(std::unique_ptr<TkvrCustomReport>) override {}
    void UpdateView(TkvrDesignCell*) override {}
    void ProcessDrop(TkvrLayout* Layout) override { Dropped.push_back(Layout); }
};

// A press, a move or the release of the left button as the window system sends
// it: to the widget that saw the press, at a screen point.
inline void SendMouseAt(QWidget* Widget, QEvent::Type Type, QPoint Global) {
    const QPointF local = Widget->mapFromGlobal(QPointF(Global));
    const Qt::MouseButtons held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(Type, local, QPointF(Global), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(Widget, &event);
}

// The screen point of a point of the control's client area.
inline QPoint ScreenPoint(TWinControl& Control, TPoint Client) {
    const TRect frame = Control.ClientRectInWindow();
    return Control.Widget()->mapToGlobal(QPoint(Client.X + frame.Left, Client.Y + frame.Top));
}

// Presses at From, moves to To and releases there.
inline void DragMouse(QWidget* Widget, QPoint From, QPoint To) {
    SendMouseAt(Widget, QEvent::MouseButtonPress, From);
    SendMouseAt(Widget, QEvent::MouseMove, To);
    SendMouseAt(Widget, QEvent::MouseButtonRelease, To);
}
