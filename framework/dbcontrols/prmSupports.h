#pragma once

// The language supports (prmSupportsLangs.cpp) and the defaults supports
// (prmSupports.cpp) of the framework's controls.
//
// Language supports: which texts of a control, form, frame, toolbar, popup
// menu, page control, grid, the option manager and the seed list are
// translated, under which ids, in both directions (WriteLanguage records
// the texts as source texts, ReadLanguage puts the current language's texts
// back). The translation registry works on objects with property tables,
// which toolkit controls are not: a control reaches it as a TprmLangControl,
// a component named as the control whose property table ("Caption", "Hint",
// "LabelText") reads and writes the control through the text accessors
// registered for its class (prmSupports::RegisterControlTexts). A text the
// control's class has no accessor for reads as empty and is never set.
//
// The defaults supports of the framework's controls: which values a form
// remembers per user for each kind of component, registered when the library
// loads (after the engine's own): the form's place, size and maximised state
// (its normal bounds kept while it is maximised), grid layouts, check boxes,
// spin edits, plain edits, data edits, date edits, a favourite form's
// "_Extension" and combo boxes' positions.
// Item names are the component's class name, "." and the support's name, so
// two components of one class share their items.

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"

#include "framework/objects/prmInterfaces.h"

#include "platform/rtl/rtlClasses.h"

#include <functional>
#include <string>
#include <vector>

class TprmForm;
class TTBCustomItem;
class TprmCustomGrid;

// ============================================================================
// Language supports
// ============================================================================

// A control as the translation registry sees it, for one pass: named as the
// control (a form or frame without a name by its class name).
class TprmLangControl : public TComponent {
public:
    explicit TprmLangControl(TControl* vControl);
    std::string ClassName() const override { return "TprmLangControl"; }
    static const TPropTable Table;
    TControl* Control() const { return FControl; }

private:
    TControl* FControl;
};

// The base of the controls' supports: "Hint", for a control only.
class TStdLangSupport : public TprmCustomLangSupport {
public:
    using TprmCustomLangSupport::TprmCustomLangSupport;
    static std::string StaticClassName() { return "TStdLangSupport"; }
    std::string ClassName() const override { return StaticClassName(); }
    static bool Support(const TObject* /*vInstance*/) { return false; }
    void ReadLanguage() override;
    void WriteLanguage() override;

    // The control behind an adapter as T; nullptr for another object.
    template <typename T> static T* ControlOf(const TObject* vInstance) {
        const auto* adapter = dynamic_cast<const TprmLangControl*>(vInstance);
        return adapter ? dynamic_cast<T*>(adapter->Control()) : nullptr;
    }
    TControl* Control() const { return ControlOf<TControl>(Instance()); }

protected:
    void ReadHint();
    void WriteHint();
    // The hint, then the named property.
    void ReadHintAnd(const std::string& vPropName, bool vCorrect);
    void WriteHintAnd(const std::string& vPropName, bool vCorrect);
    // A text that is no property, under vPrefix + "." + vProp; nothing for
    // an empty prefix (and, writing, for an empty or "_" text). Reading, vSet
    // gets that translation, else the translation of the current text vText.
    void ReadText(const std::string& vPrefix, const char* vProp, const std::string& vText,
                  const std::function<void(const std::string&)>& vSet);
    void WriteText(const std::string& vPrefix, const char* vProp, const std::string& vValue);
};

// Texts with an access key: written without their first "&", the character
// after it recorded as "AccessKey"; read back with "&" before the first
// occurrence of that character.
class TStdAccessKeyLangSupport : public TStdLangSupport {
public:
    using TStdLangSupport::TStdLangSupport;
    static std::string StaticClassName() { return "TStdAccessKeyLangSupport"; }
    std::string ClassName() const override { return StaticClassName(); }

protected:
    void DoCorrectRead(TObject* vInstance, const std::string& vPropName, const std::string& vID,
                       std::string& vValue) override;
    void DoCorrectWrite(TObject* vInstance, const std::string& vPropName, const std::string& vID,
                        std::string& vValue) override;
};

// The members every support class below declares.
// clang-format off
#define PRM_LANG_SUPPORT_BODY(Name, Base)                                                                              \
public:                                                                                                                \
    using Base::Base;                                                                                                  \
    static std::string StaticClassName() { return #Name; }                                                             \
    std::string ClassName() const override { return StaticClassName(); }                                              \
    static bool Support(const TObject* vInstance);                                                                     \
    void ReadLanguage() override;                                                                                      \
    void WriteLanguage() override;
// clang-format on

// Any form: its class name as prefix; caption and hint (for a framework form
// only when it stores its caption), its controls, then, reading, a mirror
// when the language's direction differs; the main form also the seeds, the
// sessions and the options.
class TFormLangSupport : public TStdLangSupport {
    PRM_LANG_SUPPORT_BODY(TFormLangSupport, TStdLangSupport)
    using TprmCustomLangSupport::PropID;
    std::string PropID(const TObject* vInstance) const override;
};
class TFrameLangSupport : public TStdLangSupport {
    PRM_LANG_SUPPORT_BODY(TFrameLangSupport, TStdLangSupport)
    using TprmCustomLangSupport::PropID;
    std::string PropID(const TObject* vInstance) const override;
};
class TButtonLangSupport : public TStdAccessKeyLangSupport {
    PRM_LANG_SUPPORT_BODY(TButtonLangSupport, TStdAccessKeyLangSupport)
};
class TprmComboboxLangSupport : public TStdLangSupport {
    PRM_LANG_SUPPORT_BODY(TprmComboboxLangSupport, TStdLangSupport)
};
class TCheckboxLangSupport : public TStdLangSupport {
    PRM_LANG_SUPPORT_BODY(TCheckboxLangSupport, TStdLangSupport)
};
// "Caption" unless the name ends with "_"; a framework label's "LabelText" too.
class TLabelLangSupport : public TStdAccessKeyLangSupport {
    PRM_LANG_SUPPORT_BODY(TLabelLangSupport, TStdAccessKeyLangSupport)
};
class TprmControlLangSupport : public TStdLangSupport {
    PRM_LANG_SUPPORT_BODY(TprmControlLangSupport, TStdLangSupport)
};
class TprmEditLangSupport : public TStdLangSupport {
    PRM_LANG_SUPPORT_BODY(TprmEditLangSupport, TStdLangSupport)
};
class TprmTypeControlLangSupport : public TStdLangSupport {
    PRM_LANG_SUPPORT_BODY(TprmTypeControlLangSupport, TStdLangSupport)
};

// Toolbar items: "Caption" and "Hint" of every named item and below.
class TTBLangSupport : public TStdLangSupport {
public:
    using TStdLangSupport::TStdLangSupport;
    static std::string StaticClassName() { return "TTBLangSupport"; }
    std::string ClassName() const override { return StaticClassName(); }

protected:
    void ReadTBItem(TTBCustomItem& vItem);
    void WriteTBItem(TTBCustomItem& vItem);
};
class TTBPopupMenuLangSupport : public TTBLangSupport {
    PRM_LANG_SUPPORT_BODY(TTBPopupMenuLangSupport, TTBLangSupport)
};
class TTBToolbarLangSupport : public TTBLangSupport {
    PRM_LANG_SUPPORT_BODY(TTBToolbarLangSupport, TTBLangSupport)
};
// The control's caption and every page's, under "<control>.<page>".
class TprmPageControlLangSupport : public TStdLangSupport {
    PRM_LANG_SUPPORT_BODY(TprmPageControlLangSupport, TStdLangSupport)
};
// A basic grid's caption; every column's "Title" and "Hint" under "<grid>.<column>".
class TprmGridLangSupport : public TStdLangSupport {
    PRM_LANG_SUPPORT_BODY(TprmGridLangSupport, TStdLangSupport)
    using TprmCustomLangSupport::PropID;
    std::string PropID(const TObject* vInstance) const override;
};
class TprmTimeGridLangSupport : public TStdLangSupport {
    PRM_LANG_SUPPORT_BODY(TprmTimeGridLangSupport, TStdLangSupport)
};
// Groups' captions ("Group.<name>", written only: a group's caption is
// fixed) and options' captions and hints ("Option.<name>").
class TOptionsLangSupport : public TprmCustomLangSupport {
    PRM_LANG_SUPPORT_BODY(TOptionsLangSupport, TprmCustomLangSupport)
};
// Captions and hints of the seeds not cloned from another ("Seeds.<name>").
class TSeedsLangSupport : public TprmCustomLangSupport {
    PRM_LANG_SUPPORT_BODY(TSeedsLangSupport, TprmCustomLangSupport)
};
class TprmListBoxLangSupport : public TStdLangSupport {
    PRM_LANG_SUPPORT_BODY(TprmListBoxLangSupport, TStdLangSupport)
};
#undef PRM_LANG_SUPPORT_BODY

namespace prmSupports {

// One text of the controls of a class.
struct TControlText {
    std::string Name;
    std::function<bool(const TControl* vControl)> Applies;
    std::function<std::string(const TControl* vControl)> Get;
    std::function<void(TControl* vControl, const std::string& vValue)> Set;
};
// Adds accessors; the first that applies to a control and has the name wins.
void RegisterControlTexts(std::vector<TControlText> vTexts);
// The control's support reads its texts in the current language / records
// them under vSource (nothing for a control without one, or without a name,
// or named with a leading "_").
void ReadControlLanguage(TControl* vControl);
void WriteControlLanguage(TControl* vControl, const std::string& vSource);
// Appends the language supports, in their order, to the translation registry.
void RegisterLangSupports();

} // namespace prmSupports

// ============================================================================
// Defaults supports
// ============================================================================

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

private:
    void ReadCalcItems(TprmCustomGrid& vGrid);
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
