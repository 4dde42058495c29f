#pragma once

// The defaults supports of the framework's controls: which values a form
// remembers per user for each kind of component, registered when the library
// loads (after the engine's own): the form's place, size and maximised state
// (its normal bounds kept while it is maximised), grid layouts, check boxes,
// spin edits, plain edits, data edits, date edits, a favourite form's
// "_Extension" and combo boxes' positions.
// Item names are the component's class name, "." and the support's name, so
// two components of one class share their items.

#include "framework/engines/prmEngines.h"

#include "framework/objects/prmInterfaces.h"

#include <string>

class TprmForm;

class TprmFormDefaults : public TprmDefaultSupport, public IDefaultsSupport {
public:
    using TprmDefaultSupport::TprmDefaultSupport;
    std::string ClassName() const override { return "TprmFormDefaults"; }
    static bool Support(TControl* AComponent);
    // Only a single, sizeable, dialog or sizeable tool window form: the
    // sizeable ones take their width (a right-to-left one keeps its right
    // edge) and height, every one its left (kept on the desktop) and top;
    // "ShowMaximized" follows "Maximized" for a sizeable form.
    void ReadDefaults() override;
    // "MonitorNum", "Width", "Height", "Left", "Top" of the normal bounds,
    // only when not maximised; always "Maximized".
    void WriteDefaults() override;
};

// A grid's layout: every column's position, visibility, width, colour,
// drop-down switch, format and caption by the column's name, then the grid's
// colours and switches. Two grids of one class share it.
class TprmGridDefaults : public TprmDefaultSupport, public IDefaultsSupport {
public:
    using TprmDefaultSupport::TprmDefaultSupport;
    std::string ClassName() const override { return "TprmGridDefaults"; }
    static bool Support(TControl* AComponent);
    // A stored position outside the columns, or one an earlier column took,
    // is ignored; the columns with a position go first in its order.
    void ReadDefaults() override;
    void WriteDefaults() override;
};

class TprmCheckBoxDefaults : public TprmDefaultSupport {
public:
    using TprmDefaultSupport::TprmDefaultSupport;
    std::string ClassName() const override { return "TprmCheckBoxDefaults"; }
    static bool Support(TControl* AComponent);
    void ReadDefaults() override;
    void WriteDefaults() override;
};

class TprmSpinEditDefaults : public TprmDefaultSupport {
public:
    using TprmDefaultSupport::TprmDefaultSupport;
    std::string ClassName() const override { return "TprmSpinEditDefaults"; }
    static bool Support(TControl* AComponent);
    void ReadDefaults() override;
    void WriteDefaults() override;
};

// TprmEdit itself, not its descendants: "%s.Text" and the drop-down's size.
class TprmEditDefaults : public TprmDefaultSupport {
public:
    using TprmDefaultSupport::TprmDefaultSupport;
    std::string ClassName() const override { return "TprmEditDefaults"; }
    static bool Support(TControl* AComponent);
    void ReadDefaults() override;
    void WriteDefaults() override;
};

// The edit's items, then "%s.Data", the 64-bit id behind the text.
class TprmDataEditDefaults : public TprmEditDefaults {
public:
    using TprmEditDefaults::TprmEditDefaults;
    std::string ClassName() const override { return "TprmDataEditDefaults"; }
    static bool Support(TControl* AComponent);
    void ReadDefaults() override;
    void WriteDefaults() override;
};

class TprmDateEditDefaults : public TprmDefaultSupport {
public:
    using TprmDefaultSupport::TprmDefaultSupport;
    std::string ClassName() const override { return "TprmDateEditDefaults"; }
    static bool Support(TControl* AComponent);
    void ReadDefaults() override;
    void WriteDefaults() override;
};

class TprmFavFormDefaults : public TprmDefaultSupport {
public:
    using TprmDefaultSupport::TprmDefaultSupport;
    std::string ClassName() const override { return "TprmFavFormDefaults"; }
    static bool Support(TControl* AComponent);
    void ReadDefaults() override;
    void WriteDefaults() override;
};

class TprmComboBoxDefaults : public TprmDefaultSupport {
public:
    using TprmDefaultSupport::TprmDefaultSupport;
    std::string ClassName() const override { return "TprmComboBoxDefaults"; }
    static bool Support(TControl* AComponent);
    void ReadDefaults() override;
    void WriteDefaults() override;
};

namespace prmSupports {
// Appends the classes above, in their order, to the engine's registry (run
// when the library loads, and again after the engine's registries were freed).
void RegisterSupports();
} // namespace prmSupports
