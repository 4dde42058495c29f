#pragma once

#include "platform/toolkit/tkControls.h"
#include "platform/toolkit/tkGraphics.h"

#include <string>
#include <vector>

// A status bar of fixed panels drawn side by side (the first at the reading
// side); a panel marked Spring takes the width the others leave. The
// designers' windows share it, since the toolkit has no status bar.
class TpmrStatusBar : public TCustomControl {
public:
    struct TPanel {
        Integer Width = 100;
        TAlignment Alignment = taLeftJustify;
        bool Bold = false;
        TColor TextColor = clWindowText;
        bool Spring = false;
        // A text too long for the panel ends with an ellipsis.
        bool Elide = false;
        std::string Text;
    };

    TpmrStatusBar();
    std::string ClassName() const override { return "TpmrStatusBar"; }

    Integer PanelCount() const { return static_cast<Integer>(FPanels.size()); }
    TPanel& Panels(Integer Index) { return FPanels.at(static_cast<size_t>(Index)); }
    const std::string& Text(Integer Index) const { return FPanels.at(static_cast<size_t>(Index)).Text; }
    // Sets the panel's text and repaints.
    void SetText(Integer Index, const std::string& Value);
    TPanel& AddPanel();
    // Panel Index's rectangle in client coordinates.
    TRect PanelRect(Integer Index) const;

    void Paint() override;

private:
    std::vector<TPanel> FPanels;
};
