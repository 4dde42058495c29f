// The language supports of the framework's controls.

#include "framework/dbcontrols/prmSupports.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsList.h"
#include "framework/controls/prmCtrlsPages.h"
#include "framework/controls/prmCtrlsTime.h"
#include "framework/controls/prmCtrlsToggles.h"
#include "framework/grids/prmAgenda.h"
#include "framework/grids/prmGrids.h"
#include "framework/grids/prmTags.h"
#include "framework/grids/prmTrees.h"

#include "platform/rtl/rtlPropTables.h"
#include "platform/toolkit/tkCheckBoxes.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkFrames.h"
#include "platform/toolkit/tkStdCtrls.h"
#include "platform/toolkit/tkToolbars.h"

namespace {

// Moves translatable texts between live controls and the language records: a read puts
// translations into controls, a write records the texts they show now. A control travels as a
// temporary TprmLangControl, whose Caption, Hint and LabelText properties have no storage but look
// up a shared list of text entries by class. Each support states through Support which instances
// it takes. The form and frame supports walk their children and send each named one back through
// the registry, so nested frames are handled by a support of their own. Static initialisers fill
// the text list, register the supports and install the form hooks.
bool Hidden(const std::string& vName) {
    // An empty name gives no key to store a text under, and a leading underscore keeps a name out
    // of translation. The write methods put texts through the same test, so a caption such as "_x"
    // is not recorded.
    return vName.empty() || vName.starts_with('_');
}

// The list is a function-local static, so it exists on first use even when a static initialiser in
// another source file registers texts before this file's own statics have run.
std::vector<prmSupports::TControlText>& ControlTexts() {
    static std::vector<prmSupports::TControlText> texts;
    return texts;
}

// The first entry in registration order that fits both name and class wins, so an entry for a base
// class hides a later one for a derived class. Names compare without regard to case. A control
// without the text raises EInvalidCast, so a support must ask only for properties its control
// class has.
const prmSupports::TControlText& TextOf(const TControl* vControl, std::string_view vName) {
    for (const prmSupports::TControlText& text : ControlTexts())
        if (rtl::SameText(text.Name, vName) && text.Applies(vControl)) return text;
    throw EInvalidCast("Cannot read \"" + std::string(vName) + "\": the control has no such text");
}

// Both accessors unwrap the adapter's control and look the text up on each call, which lets one
// property table serve every class of control and lets texts be registered after the table is
// built. vName is captured as a pointer and must outlive the table, as string literals do.
TPropInfo TextProp(const char* vName) {
    TPropInfo info;
    info.Name = vName;
    info.PropType = rtl::TypeInfo<std::string>();
    info.GetValue = [vName](const TObject* Instance) {
        const TControl* control = rtl::InstanceAs<TprmLangControl>(Instance)->Control();
        return TValue::From<std::string>(TextOf(control, vName).Get(control));
    };
    info.SetValue = [vName](TObject* Instance, const TValue& Value) {
        TControl* control = rtl::InstanceAs<TprmLangControl>(Instance)->Control();
        TextOf(control, vName).Set(control, Value.AsString());
    };
    return info;
}

// Builds an entry for class T. The getter and setter dereference their casts without a check, so
// they may be called only after Applies has answered true for the same control, as TextOf does.
template <typename T>
prmSupports::TControlText Text(const char* vName, std::string (*vGet)(const T&), void (*vSet)(T&, const std::string&)) {
    return {vName, [](const TControl* vControl) { return dynamic_cast<const T*>(vControl) != nullptr; },
            [vGet](const TControl* vControl) { return vGet(*dynamic_cast<const T*>(vControl)); },
            [vSet](TControl* vControl, const std::string& vValue) { vSet(*dynamic_cast<T*>(vControl), vValue); }};
}

// T is named explicitly in the call because a lambda converts to the function pointer Text takes
// only when T need not be deduced from it.
template <typename T> prmSupports::TControlText CaptionOf() {
    return Text<T>(
        "Caption", [](const T& C) { return std::string(C.Caption()); },
        [](T& C, const std::string& V) { C.SetCaption(V); });
}

template <typename T> prmSupports::TControlText LabelTextOf() {
    return Text<T>(
        "LabelText", [](const T& C) { return std::string(C.LabelText()); },
        [](T& C, const std::string& V) { C.SetLabelText(V); });
}

// The controls a form or frame translates: every control inside it, the
// controls of frames and forms inside it left to their own support.
void VisitChildren(TWinControl* vContainer, const std::function<void(TControl*)>& vVisit) {
    for (int i = 0; i < vContainer->ControlCount(); ++i) {
        TControl* control = vContainer->Controls(i);
        // The name decides only whether the control itself is visited. A plain container with a
        // hidden name is still entered below, so a named label on an unnamed panel gets its
        // translation.
        if (!Hidden(control->Name())) vVisit(control);
        auto* container = dynamic_cast<TWinControl*>(control);
        if (container && !dynamic_cast<TFrame*>(control) && !dynamic_cast<TCustomForm*>(control))
            VisitChildren(container, vVisit);
    }
}

void ReadChildren(TWinControl* vContainer) {
    VisitChildren(vContainer, [](TControl* vControl) { prmSupports::ReadControlLanguage(vControl); });
}

void WriteChildren(TWinControl* vContainer, const std::string& vSource) {
    VisitChildren(vContainer, [&](TControl* vControl) { prmSupports::WriteControlLanguage(vControl, vSource); });
}

// Answers null both before the languages are initialised and when none is current. The form
// support then reads nothing, while the frame support only leaves the direction alone.
TprmLanguage* CurrentLanguage() {
    TprmLangs* langs = prmLangs::IsLanguagesInitialized() ? prmLangs::Langs() : nullptr;
    return langs ? langs->Current() : nullptr;
}

// Mirrors the children once when the language reads the other way, then
// takes the language's direction.
void FollowDirection(TWinControl* vContainer, const TprmLanguage& vLanguage) {
    const bool rightToLeft = vLanguage.IsRightToLeft();
    // Mirroring is a toggle, so it must happen only when the direction really changes: going from
    // one right-to-left language to another leaves the children where they are. The comparison has
    // to come before SetBiDiMode, which would make the two sides agree.
    if (vContainer->UseRightToLeftAlignment() != rightToLeft) {
        tkFrames::FlipChildControls(*vContainer, true);
        if (auto* form = dynamic_cast<TprmForm*>(vContainer)) form->FlipChildren(true);
    }
    vContainer->SetBiDiMode(rightToLeft ? bdRightToLeft : bdLeftToRight);
}

// The first character of a UTF-8 text.
std::string FirstCharacter(std::string_view vText) {
    if (vText.empty()) return {};
    const auto lead = static_cast<unsigned char>(vText[0]);
    // The lead byte gives the length of the sequence: "A" (0x41) takes one byte, "é" (lead 0xC3)
    // two, a lead from 0xE0 three and from 0xF0 four. The minimum below keeps a sequence cut short
    // at the end of the text within bounds.
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return std::string(vText.substr(0, std::min(length, vText.size())));
}

bool IsMainForm(const TCustomForm* vForm) {
    TApplication* app = Application();
    // With no application or no main form set yet, any form counts as the main one, so a form read
    // that early also brings the shared lists into the language.
    return !app || !app->MainForm() || app->MainForm() == vForm;
}

} // namespace

// --- the adapter ------------------------------------------------------------------------------

const TPropTable TprmLangControl::Table{
    "TprmLangControl", nullptr, {TextProp("Caption"), TextProp("Hint"), TextProp("LabelText")}, {}};

namespace {
// Has to stay below Table: statics of one source file initialise in order of definition, so the
// table is complete when its address is registered.
TPropTableRegistrar langControlTable(&TprmLangControl::Table);
} // namespace

// A form or frame goes by its class name, so one made without a name is translated too.
TprmLangControl::TprmLangControl(TControl* vControl) : FControl(vControl) {
    const bool container = dynamic_cast<TCustomForm*>(vControl) || dynamic_cast<TFrame*>(vControl);
    SetName(vControl->Name().empty() && container ? vControl->ClassName() : vControl->Name());
}

// --- base supports ----------------------------------------------------------------------------

void TStdLangSupport::ReadHint() {
    // The check makes this a no-op for a support whose instance has no control behind it.
    if (Control()) ReadProperty("Hint", false);
}

void TStdLangSupport::WriteHint() {
    if (Control()) WriteProperty("Hint", false);
}

void TStdLangSupport::ReadHintAnd(const std::string& vPropName, bool vCorrect) {
    ReadHint();
    ReadProperty(vPropName, vCorrect);
}

void TStdLangSupport::WriteHintAnd(const std::string& vPropName, bool vCorrect) {
    WriteHint();
    WriteProperty(vPropName, vCorrect);
}

void TStdLangSupport::ReadLanguage() {
    ReadHint();
}

void TStdLangSupport::WriteLanguage() {
    WriteHint();
}

// The record's id is the prefix, a dot and the property, so prefix "OpenItem" with "Caption" looks
// up "OpenItem.Caption". An empty result never reaches vSet, so the control keeps the text it has.
void TStdLangSupport::ReadText(const std::string& vPrefix, const char* vProp, const std::string& vText,
                               const std::function<void(const std::string&)>& vSet) {
    // Without a prefix the id would be ".Caption" for each unnamed object alike.
    if (vPrefix.empty()) return;
    const std::string value = ReadIDOrText(vPrefix + "." + vProp, vText);
    if (!value.empty()) vSet(value);
}

// Skips texts that are empty or start with an underscore, as well as objects without a prefix, so
// such texts leave no record.
void TStdLangSupport::WriteText(const std::string& vPrefix, const char* vProp, const std::string& vValue) {
    if (!vPrefix.empty() && !Hidden(vValue)) WriteIDValue(vPrefix + "." + vProp, vValue);
}

// Splits the access key from the text so that translators get the plain words: "Sa&ve" is recorded
// as "Save" with the key "v". Only the first ampersand is taken out. DoCorrectRead puts the two
// together again.
void TStdAccessKeyLangSupport::DoCorrectWrite(TObject*, const std::string&, const std::string&, std::string& vValue) {
    std::string key;
    if (const size_t amp = vValue.find('&'); amp != std::string::npos) {
        // The key is cut out as a whole UTF-8 character, since a single byte of a non-Latin letter
        // would be no valid text. With the ampersand at the very end the rest is empty, and so is
        // the key.
        key = FirstCharacter(std::string_view(vValue).substr(amp + 1));
        vValue.erase(amp, 1);
    }
    WriteCustomProperty("AccessKey", key, true);
}

// The reverse of DoCorrectWrite: the key "v" and the text "Save" give "Sa&ve". The mark goes
// before the first exact occurrence, with case respected; a translation that lacks the key's
// character is left without a mark.
void TStdAccessKeyLangSupport::DoCorrectRead(TObject*, const std::string&, const std::string&, std::string& vValue) {
    std::string key;
    ReadCustomProperty("AccessKey", key);
    if (key.empty() || vValue.empty()) return;
    if (const size_t at = vValue.find(key); at != std::string::npos) vValue.insert(at, "&");
}

// --- forms and frames -------------------------------------------------------------------------

bool TFormLangSupport::Support(const TObject* vInstance) {
    return ControlOf<TCustomForm>(vInstance) != nullptr;
}

std::string TFormLangSupport::PropID(const TObject* vInstance) const {
    // A form is keyed by its class, not its Name, so several instances of one class share a single
    // set of translations.
    if (vInstance == Instance()) return Control()->ClassName();
    return TStdLangSupport::PropID(vInstance);
}

void TFormLangSupport::ReadLanguage() {
    auto* form = ControlOf<TCustomForm>(Instance());
    auto* framework = dynamic_cast<TprmForm*>(form);
    const TprmLanguage* language = CurrentLanguage();
    // A framework form can opt out of translation; a plain toolkit form has no such switch.
    // Without a current language there is neither a text nor a direction to apply.
    if ((framework && !framework->MultiLanguageEnabled()) || !language) return;
    // When a framework form reports its caption as not stored, its caption and hint are left as
    // they are; the children are translated regardless.
    if (!framework || framework->IsCaptionStored()) {
        ReadProperty("Caption", false);
        ReadProperty("Hint", false);
    }
    ReadChildren(form);
    FollowDirection(form, *language);
    // Seeds, options and sessions belong to no single form. They are read along with the main form
    // so that opening another form does not read them again.
    if (!IsMainForm(form)) return;
    prmLangs::LanguageSupports()->ReadLanguage(prmEngines::SeedList());
    prmLangs::LanguageSupports()->ReadLanguage(prmEngines::OptionManager());
    // The engine core may not exist yet, in which case there are no sessions to read.
    if (TprmSessions* sessions = prmEngines::Core() ? prmEngines::Core()->Sessions() : nullptr)
        for (Int64 i = 0; i < sessions->Count(); ++i)
            prmLangs::LanguageSupports()->ReadLanguage(sessions->Items(static_cast<Integer>(i)));
}

void TFormLangSupport::WriteLanguage() {
    auto* form = ControlOf<TCustomForm>(Instance());
    auto* framework = dynamic_cast<TprmForm*>(form);
    // Same condition as in ReadLanguage, so a caption that is never read back is not recorded
    // either.
    if (!framework || framework->IsCaptionStored()) {
        WriteProperty("Caption", false);
        WriteProperty("Hint", false);
    }
    WriteChildren(form, Source());
    TApplication* app = Application();
    // Stricter than IsMainForm: with no application or no main form set, nothing shared is
    // written. Only the form that is known to be the main one records the seeds, sessions and
    // options.
    if (!app || app->MainForm() != form) return;
    prmLangs::LanguageSupports()->WriteLanguage(prmEngines::SeedList(), Source());
    if (TprmSessions* sessions = prmEngines::Core() ? prmEngines::Core()->Sessions() : nullptr)
        for (Int64 i = 0; i < sessions->Count(); ++i)
            prmLangs::LanguageSupports()->WriteLanguage(sessions->Items(static_cast<Integer>(i)), Source());
    prmLangs::LanguageSupports()->WriteLanguage(prmEngines::OptionManager(), Source());
}

bool TFrameLangSupport::Support(const TObject* vInstance) {
    return ControlOf<TFrame>(vInstance) != nullptr;
}

std::string TFrameLangSupport::PropID(const TObject* vInstance) const {
    // As with forms, the class name is the key, so two copies of a frame on one form share their
    // translations.
    if (vInstance == Instance()) return Control()->ClassName();
    return TStdLangSupport::PropID(vInstance);
}

void TFrameLangSupport::ReadLanguage() {
    auto* frame = ControlOf<TFrame>(Instance());
    ReadProperty("Hint", false);
    ReadProperty("Caption", false);
    // Unlike a form, a frame without a current language still asks for its texts; only the
    // mirroring is left out.
    if (const TprmLanguage* language = CurrentLanguage()) FollowDirection(frame, *language);
    ReadChildren(frame);
}

void TFrameLangSupport::WriteLanguage() {
    WriteProperty("Hint", false);
    WriteProperty("Caption", false);
    WriteChildren(ControlOf<TFrame>(Instance()), Source());
}

// --- controls ---------------------------------------------------------------------------------

bool TButtonLangSupport::Support(const TObject* vInstance) {
    return ControlOf<TButton>(vInstance) != nullptr;
}

void TButtonLangSupport::ReadLanguage() {
    // The flag here and in WriteLanguage must agree: a caption corrected on its way into the
    // record has to be corrected back on its way out.
    ReadHintAnd("Caption", true);
}

void TButtonLangSupport::WriteLanguage() {
    WriteHintAnd("Caption", true);
}

bool TprmComboboxLangSupport::Support(const TObject* vInstance) {
    return ControlOf<TprmCustomComboBox>(vInstance) != nullptr;
}

void TprmComboboxLangSupport::ReadLanguage() {
    ReadHintAnd("LabelText", false);
}

void TprmComboboxLangSupport::WriteLanguage() {
    WriteHintAnd("LabelText", false);
}

bool TCheckboxLangSupport::Support(const TObject* vInstance) {
    return ControlOf<TCustomCheckBox>(vInstance) != nullptr;
}

void TCheckboxLangSupport::ReadLanguage() {
    ReadHintAnd("Caption", false);
}

void TCheckboxLangSupport::WriteLanguage() {
    WriteHintAnd("Caption", false);
}

bool TLabelLangSupport::Support(const TObject* vInstance) {
    return ControlOf<TLabel>(vInstance) != nullptr || ControlOf<TprmCustomLabel>(vInstance) != nullptr;
}

void TLabelLangSupport::ReadLanguage() {
    ReadHint();
    // A trailing underscore in the name protects the caption: a label named "Total_" keeps the
    // caption its code set, while its hint is still translated. Writing applies the same test.
    if (!Control()->Name().ends_with('_')) ReadProperty("Caption", true);
    // Only this class is asked for LabelText. This file registers no such text for a plain TLabel,
    // so asking there would make TextOf throw.
    if (ControlOf<TprmLabel>(Instance())) ReadProperty("LabelText", true);
}

void TLabelLangSupport::WriteLanguage() {
    WriteHint();
    if (!Control()->Name().ends_with('_')) WriteProperty("Caption", true);
    if (ControlOf<TprmLabel>(Instance())) WriteProperty("LabelText", true);
}

bool TprmControlLangSupport::Support(const TObject* vInstance) {
    // These three classes share one support because a hint and a caption are all it handles for
    // them.
    return ControlOf<TprmCustomTree>(vInstance) || ControlOf<TCustomTagsControl>(vInstance) ||
           ControlOf<TAgendaGrid>(vInstance);
}

void TprmControlLangSupport::ReadLanguage() {
    ReadHintAnd("Caption", false);
}

void TprmControlLangSupport::WriteLanguage() {
    WriteHintAnd("Caption", false);
}

// The toolkit edit has no placeholder text, so "TextHint" has nothing to translate.
bool TprmEditLangSupport::Support(const TObject* vInstance) {
    return ControlOf<TprmCustomEdit>(vInstance) != nullptr;
}

void TprmEditLangSupport::ReadLanguage() {
    ReadHintAnd("LabelText", false);
}

void TprmEditLangSupport::WriteLanguage() {
    WriteHintAnd("LabelText", false);
}

bool TprmTypeControlLangSupport::Support(const TObject* vInstance) {
    return ControlOf<TprmTypeControl>(vInstance) != nullptr;
}

void TprmTypeControlLangSupport::ReadLanguage() {
    ReadHintAnd("LabelText", false);
}

void TprmTypeControlLangSupport::WriteLanguage() {
    WriteHintAnd("LabelText", false);
}

bool TprmTimeGridLangSupport::Support(const TObject* vInstance) {
    return ControlOf<TprmTimeGrid>(vInstance) != nullptr;
}

void TprmTimeGridLangSupport::ReadLanguage() {
    // The hint is left out of both reading and writing, so a time grid keeps the hint it was
    // given.
    ReadProperty("Caption", false);
}

void TprmTimeGridLangSupport::WriteLanguage() {
    WriteProperty("Caption", false);
}

bool TprmListBoxLangSupport::Support(const TObject* vInstance) {
    return ControlOf<TprmCustomListBox>(vInstance) != nullptr;
}

void TprmListBoxLangSupport::ReadLanguage() {
    // As with the time grid, only the caption takes part and the hint stays untouched.
    ReadProperty("Caption", false);
}

void TprmListBoxLangSupport::WriteLanguage() {
    WriteProperty("Caption", false);
}

// --- toolbars ---------------------------------------------------------------------------------

void TTBLangSupport::ReadTBItem(TTBCustomItem& vItem) {
    // The name is tested for this item alone, and its subitems are walked in either case. Items
    // the main form builds from seeds have names starting with an underscore, so they are passed
    // over here; their texts come translated from RegisterSeedItem.
    if (!Hidden(vItem.Name())) {
        // The id is the item's name without toolbar or form, so items of the same name on
        // different toolbars share one translation.
        ReadText(vItem.Name(), "Caption", vItem.Caption(), [&](const std::string& V) { vItem.SetCaption(V); });
        ReadText(vItem.Name(), "Hint", vItem.Hint(), [&](const std::string& V) { vItem.SetHint(V); });
    }
    for (Integer i = 0; i < vItem.Count(); ++i)
        ReadTBItem(*vItem.Items(i));
}

void TTBLangSupport::WriteTBItem(TTBCustomItem& vItem) {
    // Separators are left out of the record even when they have a name, since they show no text.
    if (!Hidden(vItem.Name()) && !vItem.IsSeparator()) {
        WriteText(vItem.Name(), "Hint", vItem.Hint());
        WriteText(vItem.Name(), "Caption", vItem.Caption());
    }
    for (Integer i = 0; i < vItem.Count(); ++i)
        WriteTBItem(*vItem.Items(i));
}

bool TTBPopupMenuLangSupport::Support(const TObject* vInstance) {
    return dynamic_cast<const TTBXPopupMenu*>(vInstance) != nullptr;
}

void TTBPopupMenuLangSupport::ReadLanguage() {
    // A popup menu is not a control, so it arrives here itself rather than inside an adapter. The
    // cast relies on Support having accepted the instance.
    TTBRootItem& items = static_cast<TTBXPopupMenu*>(Instance())->Items();
    for (Integer i = 0; i < items.Count(); ++i)
        ReadTBItem(*items.Items(i));
}

void TTBPopupMenuLangSupport::WriteLanguage() {
    TTBRootItem& items = static_cast<TTBXPopupMenu*>(Instance())->Items();
    for (Integer i = 0; i < items.Count(); ++i)
        WriteTBItem(*items.Items(i));
}

bool TTBToolbarLangSupport::Support(const TObject* vInstance) {
    return ControlOf<TTBXToolbar>(vInstance) != nullptr;
}

void TTBToolbarLangSupport::ReadLanguage() {
    auto* toolbar = ControlOf<TTBXToolbar>(Instance());
    // Holds back the toolbar's updates until the items have their new texts, instead of one for
    // each caption.
    toolbar->BeginUpdate();
    for (Integer i = 0; i < toolbar->Items().Count(); ++i)
        ReadTBItem(*toolbar->Items().Items(i));
    toolbar->EndUpdate();
}

void TTBToolbarLangSupport::WriteLanguage() {
    auto* toolbar = ControlOf<TTBXToolbar>(Instance());
    for (Integer i = 0; i < toolbar->Items().Count(); ++i)
        WriteTBItem(*toolbar->Items().Items(i));
}

// --- pages and grids --------------------------------------------------------------------------

bool TprmPageControlLangSupport::Support(const TObject* vInstance) {
    return ControlOf<TprmPageControl>(vInstance) != nullptr;
}

void TprmPageControlLangSupport::ReadLanguage() {
    auto* pages = ControlOf<TprmPageControl>(Instance());
    ReadProperty("Caption", false);
    for (Integer i = 0; i < pages->Items().Count(); ++i) {
        TprmPageItem* page = pages->Items().Items(i);
        // A page is keyed below its control: page "General" of the control "Pages" has the id
        // "Pages.General.Caption". Pages with the same name in different page controls therefore
        // stay apart.
        if (!Hidden(page->Name()))
            ReadText(PropID(Instance()) + "." + page->Name(), "Caption", page->Caption(),
                     [page](const std::string& V) { page->SetCaption(V); });
    }
}

void TprmPageControlLangSupport::WriteLanguage() {
    auto* pages = ControlOf<TprmPageControl>(Instance());
    WriteProperty("Caption", false);
    for (Integer i = 0; i < pages->Items().Count(); ++i) {
        const TprmPageItem* page = pages->Items().Items(i);
        // Without an id for the page control the page's id would start with a dot, so nothing is
        // recorded.
        if (!Hidden(page->Name()) && !PropID(Instance()).empty())
            WriteText(PropID(Instance()) + "." + page->Name(), "Caption", page->Caption());
    }
}

bool TprmGridLangSupport::Support(const TObject* vInstance) {
    return ControlOf<TprmCustomGrid>(vInstance) != nullptr;
}

// Ids are built from the grid, even when vInstance is a column: column "Amount" of the grid
// "Orders" becomes "Orders.Amount". A hidden grid name gives an empty id for the grid and its
// columns alike, and a hidden column name for that column.
std::string TprmGridLangSupport::PropID(const TObject* vInstance) const {
    const auto* grid = ControlOf<TprmCustomGrid>(Instance());
    if (Hidden(grid->Name())) return {};
    // Only a TprmBasicGrid has an id of its own; any other grid answers an empty one, though its
    // columns are still keyed by its name.
    if (vInstance == Instance()) return dynamic_cast<const TprmBasicGrid*>(grid) ? grid->Name() : std::string();
    if (const auto* column = dynamic_cast<const TprmCustomColumn*>(vInstance))
        return Hidden(column->Name()) ? std::string() : grid->Name() + "." + column->Name();
    return {};
}

void TprmGridLangSupport::ReadLanguage() {
    auto* grid = ControlOf<TprmCustomGrid>(Instance());
    ReadProperty("Caption", false);
    for (Integer i = 0; i < grid->Columns()->Count(); ++i) {
        TprmCustomColumn* column = grid->Columns()->Column(i);
        // A column is no control, so it is passed explicitly and gets its id from the PropID
        // override above.
        ReadProperty(column, "Title", false);
        ReadProperty(column, "Hint", false);
    }
    grid->HitVisibleColumns();
}

void TprmGridLangSupport::WriteLanguage() {
    auto* grid = ControlOf<TprmCustomGrid>(Instance());
    WriteProperty("Caption", false);
    for (Integer i = 0; i < grid->Columns()->Count(); ++i) {
        TprmCustomColumn* column = grid->Columns()->Column(i);
        WriteProperty(column, "Title", false);
        WriteProperty(column, "Hint", false);
    }
}

// --- options and seeds ------------------------------------------------------------------------

bool TOptionsLangSupport::Support(const TObject* vInstance) {
    return dynamic_cast<const TprmOptionManager*>(vInstance) != nullptr;
}

void TOptionsLangSupport::ReadLanguage() {
    for (TprmCustomOption* option : *static_cast<TprmOptionManager*>(Instance())) {
        const std::string id = "Option." + option->Name();
        // An empty result keeps the option's present caption. An option named "Font" is looked up
        // as "Option.Font.Caption".
        if (std::string v = ReadIDOrText(id + ".Caption", option->Caption()); !v.empty()) option->SetCaption(v);
        if (std::string v = ReadIDOrText(id + ".Hint", option->Hint()); !v.empty()) option->SetHint(v);
    }
}

void TOptionsLangSupport::WriteLanguage() {
    auto* manager = static_cast<TprmOptionManager*>(Instance());
    for (Int64 i = 0; i < manager->Groups().Count(); ++i) {
        const TprmOptionsGroup* group = manager->Groups().Items(static_cast<Integer>(i));
        // The test looks at the caption, not the name: a group without a caption, or with one
        // starting with an underscore, leaves no record.
        if (!Hidden(group->Caption())) WriteIDValue("Group." + group->Name() + ".Caption", group->Caption());
    }
    for (TprmCustomOption* option : *manager) {
        const std::string id = "Option." + option->Name();
        if (!Hidden(option->Caption())) WriteIDValue(id + ".Caption", option->Caption());
        if (!Hidden(option->Hint())) WriteIDValue(id + ".Hint", option->Hint());
    }
}

bool TSeedsLangSupport::Support(const TObject* vInstance) {
    return dynamic_cast<const TSeedListItems*>(vInstance) != nullptr;
}

void TSeedsLangSupport::ReadLanguage() {
    for (TSeedItem* seed : *static_cast<TSeedListItems*>(Instance())) {
        // Clones and seeds with hidden names are skipped here and in WriteLanguage alike, so a
        // clone keeps the text its code gave it.
        if (seed->Options().Contains(doClone) || Hidden(seed->Name())) continue;
        const std::string id = "Seeds." + seed->Name();
        if (std::string v = ReadIDOrText(id + ".Caption", seed->Caption()); !v.empty()) seed->SetCaption(v);
        if (std::string v = ReadIDOrText(id + ".Hint", seed->Hint()); !v.empty()) seed->SetHint(v);
    }
}

void TSeedsLangSupport::WriteLanguage() {
    for (TSeedItem* seed : *static_cast<TSeedListItems*>(Instance())) {
        if (seed->Options().Contains(doClone) || Hidden(seed->Name())) continue;
        const std::string id = "Seeds." + seed->Name();
        if (!Hidden(seed->Caption())) WriteIDValue(id + ".Caption", seed->Caption());
        if (!Hidden(seed->Hint())) WriteIDValue(id + ".Hint", seed->Hint());
    }
}

// --- registration -----------------------------------------------------------------------------

namespace prmSupports {

// New entries go to the end of the list and TextOf takes the first match, so a later registration
// can add texts for further classes but cannot replace one that already applies.
void RegisterControlTexts(std::vector<TControlText> vTexts) {
    for (TControlText& text : vTexts)
        ControlTexts().push_back(std::move(text));
}

void ReadControlLanguage(TControl* vControl) {
    if (!vControl) return;
    // The adapter lives only for this call, so a support must not keep the pointer it receives.
    TprmLangControl adapter(vControl);
    prmLangs::LanguageSupports()->ReadLanguage(&adapter);
}

void WriteControlLanguage(TControl* vControl, const std::string& vSource) {
    if (!vControl) return;
    TprmLangControl adapter(vControl);
    prmLangs::LanguageSupports()->WriteLanguage(&adapter, vSource);
}

// Called by the static initialiser at the end of the file, after the texts are registered. A new
// support class has to be listed here, or registered separately, to take part.
void RegisterLangSupports() {
    prmLangs::RegisterLangSupports(
        {TprmLangSupportClass::Of<TFormLangSupport>(), TprmLangSupportClass::Of<TFrameLangSupport>(),
         TprmLangSupportClass::Of<TButtonLangSupport>(), TprmLangSupportClass::Of<TprmEditLangSupport>(),
         TprmLangSupportClass::Of<TTBPopupMenuLangSupport>(), TprmLangSupportClass::Of<TTBToolbarLangSupport>(),
         TprmLangSupportClass::Of<TprmPageControlLangSupport>(), TprmLangSupportClass::Of<TprmGridLangSupport>(),
         TprmLangSupportClass::Of<TprmTimeGridLangSupport>(), TprmLangSupportClass::Of<TCheckboxLangSupport>(),
         TprmLangSupportClass::Of<TprmComboboxLangSupport>(), TprmLangSupportClass::Of<TprmControlLangSupport>(),
         TprmLangSupportClass::Of<TLabelLangSupport>(), TprmLangSupportClass::Of<TprmTypeControlLangSupport>(),
         TprmLangSupportClass::Of<TOptionsLangSupport>(), TprmLangSupportClass::Of<TSeedsLangSupport>(),
         TprmLangSupportClass::Of<TprmListBoxLangSupport>()});
}

} // namespace prmSupports

namespace {

// The texts the adapter reaches, by class: the hint of every control, the
// captions and label texts of the classes that have them.
const bool gTextsRegistered = (prmSupports::RegisterControlTexts({
                                   Text<TControl>(
                                       "Hint", [](const TControl& C) { return C.Hint(); },
                                       [](TControl& C, const std::string& V) { C.SetHint(V); }),
                                   CaptionOf<TCustomForm>(),
                                   CaptionOf<TFrame>(),
                                   CaptionOf<TButton>(),
                                   CaptionOf<TButtonControl>(),
                                   CaptionOf<TLabel>(),
                                   CaptionOf<TGraphicControl>(),
                                   CaptionOf<TprmCustomControl>(),
                                   LabelTextOf<TprmCustomEdit>(),
                                   LabelTextOf<TprmCustomLabel>(),
                                   LabelTextOf<TprmCustomControl>(),
                               }),
                               prmSupports::RegisterLangSupports(), true);

// Framework forms translate themselves on a language change and record their
// texts for "Save All Language terms" through the supports.
const bool gFormHooksInstalled =
    (prmCtrls::SetFormLanguageHooks(
         {[](TControl* vForm) { prmSupports::ReadControlLanguage(vForm); },
          [](TControl* vForm, const std::string& vSource) { prmSupports::WriteControlLanguage(vForm, vSource); }}),
     true);

} // namespace
