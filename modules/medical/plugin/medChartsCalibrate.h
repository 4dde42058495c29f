#pragma once

// The charts' calibration: every registered medical chart by its caption; a
// double click calibrates the one chosen. Main thread only.

#include "modules/medical/medDBCtrls.h"

#include "framework/controls/prmCtrlsList.h"
#include "framework/designers/pmrStatusBar.h"

#include <functional>
#include <memory>
#include <string>

// The charts' list under its caption: a double click asks the form.
class TmedChartsListBox : public TprmListBox {
public:
    std::string ClassName() const override { return "TmedChartsListBox"; }
    void DblClick() override;
    std::function<void()> OnDblClick;

protected:
    // The list's caption over it.
    void PaintHeader(const TRect& Rect) override;
};

class TmedChartsCalibrateForm : public TmedForm {
    // Made by the factory, which builds its list.
    std::unique_ptr<TmedChartsListBox> FList;

public:
    TmedChartsCalibrateForm();
    ~TmedChartsCalibrateForm() override;
    std::string ClassName() const override { return "TmedChartsCalibrateForm"; }

    // One item per registered chart, in the registry's order: its caption,
    // its name, the chart as the item's data.
    void Reload();
    // The selected item's chart calibrated; false without one.
    bool ChartsListBoxDblClick();

    TmedChartsListBox& ChartsListBox;
    TpmrStatusBar StatusBar;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNone; }
};
