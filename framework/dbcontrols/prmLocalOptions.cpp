// The local options file and the option kinds of the options page.

#include "framework/dbcontrols/prmLocalOptions.h"

#include "framework/dbcontrols/prmReplaceFile.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmUtilsFiles.h"
#include "framework/objects/prmUtilsImages.h"

#include "platform/toolkit/tkDialogs.h"
#include "platform/toolkit/tkOpenDialog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Keeps the local options of the program in one file and supplies the controls that edit the
// various kinds of option. TprmLocalOptionsGroup registers its options, loads them over their
// defaults and writes them back, carrying the recent connections along as the text of one option.
// The option classes share a pattern: ControlClass gives a factory for the control,
// DoUpdateControlValue moves the stored text into it and GetControlValue turns its state back into
// text. GetControlValue copes with a control that does not exist yet, while DoUpdateControlValue
// needs it to be there.
const char* const cOptionsExtension = ".options";

// False also for a folder and for a path that cannot be examined; the error_code keeps the test
// from throwing.
bool FileExists(const std::string& vPath) {
    std::error_code error;
    return fs::is_regular_file(vPath, error);
}

// The picture of an image panel; a click on it loads, as the load button does.
class TClickImage : public TImage {
public:
    std::string ClassName() const override { return "TImage"; }
    TNotifyProc OnClick;
    // Acts when the left button is released, and does nothing until OnClick is set.
    void MouseUp(TMouseButton Button, TShiftState, Integer, Integer) override {
        if (Button == mbLeft && OnClick) OnClick();
    }
};

// The languages of the store: an empty item (the store's default language),
// then each language under its own name ("العربية", "English"), named by its
// language name.
class TprmLanguagesBox : public TprmComboBox {
public:
    std::string ClassName() const override { return "TprmLanguagesBox"; }

protected:
    void DoCreateRuntimeItems() override {
        TprmComboBox::DoCreateRuntimeItems();
        // Added before the null test, so the box has this item even when no languages are loaded.
        // Its name is empty, so choosing it stores an empty text.
        Items()->Add("", "", 0);
        const TprmLangs* langs = prmLangs::Langs();
        if (langs == nullptr) return;
        const TprmLanguageItems& languages = langs->LangItems();
        for (Integer i = 0; i < languages.Count(); ++i) {
            const TprmLanguage* language = languages.Items(i);
            // Without a local name the language name is shown, so that the item does not look like
            // the empty first one.
            const std::string& shown = language->LocalName().empty() ? language->LangName() : language->LocalName();
            Items()->Add(shown, language->LangName(), i + 1);
        }
    }
};

// The language the client starts in (the local option "LastLanguage"): the
// stored name or code selects its language; the choice is stored by the
// language's name and takes effect at the next start, whose start-up makes
// that language current before any window is made.
class TprmLanguageOption : public TprmEditOption {
public:
    using TprmEditOption::TprmEditOption;
    std::string ClassName() const override { return "TprmLanguageOption"; }

protected:
    TOptionControlClass ControlClass() const override {
        // The factory must make a TprmLanguagesBox, since the methods below cast to it without a
        // check.
        return [] { return std::unique_ptr<TWinControl>(std::make_unique<TprmLanguagesBox>()); };
    }
    void DoUpdateControlValue() override {
        TprmEditOption::DoUpdateControlValue();
        auto* box = static_cast<TprmLanguagesBox*>(Edit());
        // A code ("en") or a name in another case selects the language it names.
        std::string stored = Value();
        // With "en" stored for a language named "english", the text becomes "english", the name
        // under which the box holds it. Without a match the text is tried as it stands.
        if (const TprmLangs* langs = prmLangs::Langs())
            if (const TprmLanguage* language = langs->LangItems().Find(stored)) stored = language->LangName();
        // A name the box does not hold clears the selection instead of leaving an earlier one in
        // place.
        if (!box->SelectByName(stored, true)) box->ChangeItemIndex(-1, true);
    }
    std::string GetControlValue() const override {
        const auto* box = static_cast<const TprmLanguagesBox*>(ControlIfCreated());
        // Before the control exists the stored value is the answer, so an early call does not
        // report an empty language.
        return box ? box->SelectedName() : Value();
    }
};

} // namespace

// --- TprmLocalOptionsGroup --------------------------------------------------------------------

TprmLocalOptionsGroup::TprmLocalOptionsGroup() : TprmOptionsGroup(std::string(GroupName), "خيارات عامة", "") {}

void TprmLocalOptionsGroup::InitGroup() {
    TprmOptionsGroup::InitGroup();
    // The options are tied to the group by this name; DoLoad picks them out again by comparing
    // Group() with Name().
    const std::string group = Name();
    TprmCustomOption::Create<TprmDirEditOption>(
        group, "WorkPath", "مجلد العمل", std::vector<std::string>{"Default"},
        std::vector<TValue>{TValue::From<std::string>(prmEngines::Core()->GetAppWorkPath())});
    TprmCustomOption::Create<TprmLanguageOption>(group, "LastLanguage", "لغة البرنامج", std::vector<std::string>{"Hint"},
                                                 std::vector<TValue>{TValue::From<std::string>("تطبق عند التشغيل التالي للبرنامج")});
    TprmCustomOption::Create<TprmInternalOption>(group, "LastUser", "");
    TprmCustomOption::Create<TprmInternalOption>(group, "LastData", "");
    // This option alone asks for encryption: its text is the list of recent connections that
    // DoSaveItems puts in.
    TprmCustomOption::Create<TprmInternalOption>(group, std::string(RecentItemsOption), "",
                                                 std::vector<std::string>{"UseEncryption"},
                                                 std::vector<TValue>{TValue::From<bool>(true)});
}

// Prefers the file in the default work path. When that is missing and the documents folder holds
// one of the same name, it is copied over first and the source stays. With neither present the
// path is returned all the same, so callers test whether the file exists.
std::string TprmLocalOptionsGroup::FileName() const {
    const std::string name = prmEngines::Core()->AppPureName() + cOptionsExtension;
    const std::string path = prmEngines::Core()->AppDefaultWorkPath() + name;
    if (FileExists(path)) return path;
    const std::string folder = prmUtils::GetVQMyDocumentsFolder();
    std::error_code error;
    fs::create_directories(folder, error);
    if (FileExists(folder + name)) {
        // A file that appeared at the target since the test above is kept, and that is no error. A
        // real copy failure throws, so loading does not quietly fall back to the defaults.
        fs::copy_file(folder + name, path, fs::copy_options::skip_existing, error);
        if (error) throw EFCreateError(rtl::CannotText("copy file", folder + name, error.value()));
        // The copy can inherit wider permissions from its source, so it is narrowed to the owner,
        // as on saving.
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, error);
    }
    return path;
}

// Builds the state in order: defaults, then the items of the file, then the recent connections.
// LoadRecentItems comes last because it reads an option value that the file supplies. Without a
// file the defaults stand and the recent list is not touched.
void TprmLocalOptionsGroup::DoLoad() {
    // The group base emptied this group's values: each starts again from its
    // default, which an item of the file then replaces.
    for (TprmCustomOption* option : *prmEngines::OptionManager())
        if (option->Group() == Name()) option->SetValue(option->Default());
    const std::string path = FileName();
    if (!FileExists(path)) return;
    auto items = rtl::New<TVQLOptionsItems>();
    items->LoadFromFile(path);
    prmEngines::OptionManager()->LoadFromItems(*items);
    LoadRecentItems();
}

// The shared list is replaced in the last step, after the text has been read and filtered, so an
// empty, unreadable or wholly unusable text leaves it alone. A text that cannot be read is logged
// and not raised, so it does not make the loading of the options fail.
void TprmLocalOptionsGroup::LoadRecentItems() {
    const std::string text = prmEngines::OptionManager()->GetOption(std::string(RecentItemsOption))->Value();
    if (text.empty()) return;
    TprmRecentItems* recents = prmEngines::RecentItems();
    // Read into a list of its own first: a text that does not read leaves the list as it was.
    auto stored = rtl::New<TprmRecentItems>();
    try {
        stored->SetAsString(text);
    } catch (const std::exception& error) {
        prmClasses::LogErr(std::string("Cannot read the recent connections of the local options: ") + error.what());
        return;
    }
    // An entry without a database name opens nothing (a text changed by hand).
    std::vector<std::unique_ptr<TVQLItem>> entries;
    // Extracting shrinks the list, so item 0 is the next entry each time and the order is kept. Of
    // three entries whose second names no database, the first and third are kept and the second is
    // freed at the end of its turn.
    while (stored->Count() > 0) {
        std::unique_ptr<TVQLItem> entry = stored->Extract(stored->Items(0));
        if (!static_cast<TprmRecentItem*>(entry.get())->Data().empty()) entries.push_back(std::move(entry));
    }
    if (entries.empty()) {
        prmClasses::LogErr("Cannot read the recent connections of the local options: no entry names a database");
        return;
    }
    recents->Clear();
    for (std::unique_ptr<TVQLItem>& entry : entries)
        recents->Add(std::move(entry));
}

void TprmLocalOptionsGroup::SaveRecentItems() {
    // Saves the whole group, not the recent list alone. If no group of this class is registered
    // under the name, nothing happens.
    TprmOptionsGroup* group = prmEngines::OptionManager()->Groups().Find(std::string(GroupName));
    if (dynamic_cast<TprmLocalOptionsGroup*>(group) != nullptr) group->Save();
}

void TprmLocalOptionsGroup::DoSaveItems(TVQLOptionsItems&) {
    const std::string path = FileName();
    auto items = rtl::New<TVQLOptionsItems>();
    // The list passed in is not used. The items of the present file are loaded first, so
    // EnumOptions works on top of them and not on an empty list.
    if (FileExists(path)) items->LoadFromFile(path);
    TprmRecentItems* recents = prmEngines::RecentItems();
    // The option must be renewed before EnumOptions runs, or the previous list would be written.
    // An empty list becomes an empty text, which LoadRecentItems takes as nothing to load.
    prmEngines::OptionManager()
        ->GetOption(std::string(RecentItemsOption))
        ->SetValue(recents->Count() == 0 ? std::string() : recents->GetAsString());
    EnumOptions(*items);
    // Owner-only: the file holds enciphered secrets.
    prmReplaceFile::ReplaceFile(
        path, [&items](const std::string& vTemporary) { items->SaveToFile(vTemporary); }, true);
}

// --- TprmEditOption ---------------------------------------------------------------------------

TOptionControlClass TprmEditOption::ControlClass() const {
    return [] { return std::unique_ptr<TWinControl>(std::make_unique<TprmEdit>()); };
}

TprmCustomEdit* TprmEditOption::Edit() const {
    // Null until the control is made. The cast is unchecked, so a derived ControlClass has to
    // supply a descendant of TprmCustomEdit.
    return static_cast<TprmCustomEdit*>(ControlIfCreated());
}

// Derived options call this first and then replace single settings, such as the text or the
// LangID; the other way round their values would be overwritten here.
void TprmEditOption::DoUpdateControlValue() {
    TprmCustomEdit* edit = Edit();
    edit->SetLabelWidth(DefEditLabelWidth());
    edit->SetButtonWidth(ScaleValue(edit->ButtonWidth()));
    edit->SetLangID(static_cast<Word>(Params()->IsExist("LangID") ? Params()->GetParam("LangID")->GetAsInteger() : 0));
    edit->SetLabelText(Caption());
    edit->SetText(Value());
    const Integer alignment = Params()->IsExist("Alignment") ? Params()->GetParam("Alignment")->GetAsInteger() : 0;
    // 0 means that the option names no alignment, and the edit keeps its own.
    if (alignment != 0) edit->SetAlignment(static_cast<TEditAlignment>(alignment));
}

std::string TprmEditOption::GetControlValue() const {
    const TprmCustomEdit* edit = Edit();
    return edit ? edit->Text() : std::string();
}

// --- TprmPassEditOption -----------------------------------------------------------------------

void TprmPassEditOption::DoUpdateControlValue() {
    TprmEditOption::DoUpdateControlValue();
    // The base has just put the stored value into the edit. Mask takes its place, so the field
    // does not hold the real text, and IsChanged compares with exactly this mask.
    Edit()->SetText(std::string(Mask));
    Edit()->SetPasswordChar('*');
}

bool TprmPassEditOption::IsChanged() const {
    // Whatever differs from Mask counts as new, an emptied field included; typing the mask itself
    // counts as no change.
    return ControlCreated() && GetControlValue() != Mask;
}

void TprmPassEditOption::DoSave() {
    // Without the test, saving an untouched field would store the mask in place of the password.
    if (IsChanged()) SetValue(GetControlValue());
}

// --- TprmDirEditOption ------------------------------------------------------------------------

void TprmDirEditOption::DoUpdateControlValue() {
    TprmEditOption::DoUpdateControlValue();
    // Set after the base call, which assigns the value from the parameters, or 0.
    Edit()->SetLangID(0x409);
}

// --- TprmFileEditOption -----------------------------------------------------------------------

TprmFileOptionEdit::TprmFileOptionEdit() {
    SetButtonStyle(ebsEllipsis);
}

void TprmFileOptionEdit::DoButtonClick() {
    TOpenDialog dialog;
    dialog.SetTitle(LabelText());
    dialog.SetFilter(FFilter);
    dialog.SetFileName(Text());
    // Opens in the folder of the current text: "/data/logo.png" gives "/data", an empty text gives
    // no folder. Cancelling leaves the text as it is.
    dialog.SetInitialDir(fs::path(Text()).parent_path().string());
    if (dialog.Execute()) SetText(dialog.FileName());
}

TOptionControlClass TprmFileEditOption::ControlClass() const {
    return [] { return std::unique_ptr<TWinControl>(std::make_unique<TprmFileOptionEdit>()); };
}

void TprmFileEditOption::DoUpdateControlValue() {
    TprmEditOption::DoUpdateControlValue();
    auto* edit = static_cast<TprmFileOptionEdit*>(Edit());
    edit->SetLangID(0x409);
    // The button reads the filter when it is clicked, so the parameter has to be handed to the
    // control here.
    edit->SetFilter(Params()->IsExist("Filter") ? Params()->GetParam("Filter")->GetAsString() : std::string());
}

// --- the combo-box options ------------------------------------------------------------------------

namespace {

// Returns a factory, not a control: a new T is made each time the result is called. T must derive
// from TWinControl and be default constructible.
template <typename T> TOptionControlClass ControlOf() {
    return [] { return std::unique_ptr<TWinControl>(std::make_unique<T>()); };
}

} // namespace

TOptionControlClass TprmCurrFormatStrOption::ControlClass() const {
    return ControlOf<TprmCurrencyFormatStrComboBox>();
}

TOptionControlClass TprmFontNameOption::ControlClass() const {
    return ControlOf<TprmFontsCombobox>();
}

void TprmFontNameOption::DoUpdateControlValue() {
    // The base writes the font name as text before the selection is tried. The result of the
    // selection is dropped, so a name missing from the list is no error.
    TprmEditOption::DoUpdateControlValue();
    (void)static_cast<TprmCustomComboBox*>(Edit())->SelectByText(Value(), true);
}

TOptionControlClass TprmUIFontNameOption::ControlClass() const {
    return ControlOf<TprmUIFontsCombobox>();
}

void TprmScalesBox::DoCreateRuntimeItems() {
    TprmComboBox::DoCreateRuntimeItems();
    Items()->Add("", "", 0);
    // The scale is shown with a percent sign but named without it: "90%" has the name "90", and
    // the name is what gets stored.
    for (const Integer scale : {70, 80, 85, 90, 95, 100, 105, 110, 115, 120, 125, 130, 135, 140})
        Items()->Add(std::to_string(scale) + "%", std::to_string(scale), scale);
}

TOptionControlClass TprmScalesOption::ControlClass() const {
    return ControlOf<TprmScalesBox>();
}

void TprmScalesOption::DoUpdateControlValue() {
    TprmEditOption::DoUpdateControlValue();
    auto* box = static_cast<TprmScalesBox*>(Edit());
    // A stored value outside the list, such as "92", selects nothing.
    if (!box->SelectByName(Value(), true)) box->ChangeItemIndex(-1, true);
}

std::string TprmScalesOption::GetControlValue() const {
    const auto* box = static_cast<const TprmScalesBox*>(ControlIfCreated());
    // The name is returned, not the shown text: "90%" is no item name, and the next update could
    // not select it.
    return box ? box->SelectedName() : std::string();
}

void TprmDateSystemOption::DoUpdateControlValue() {
    TprmDateSystemsBox* box = Control();
    box->SetLabelWidth(DefEditLabelWidth());
    box->SetButtonWidth(ScaleValue(box->ButtonWidth()));
    box->SetLabelText(Caption());
    // The value is looked up as an item name, not written into the box as text; an unknown name
    // clears the selection.
    if (!box->SelectByName(Value(), true)) box->ChangeItemIndex(-1, true);
}

std::string TprmDateSystemOption::GetControlValue() const {
    const auto* box = static_cast<const TprmDateSystemsBox*>(ControlIfCreated());
    return box ? box->SelectedName() : std::string();
}

// --- TprmCheckOption ------------------------------------------------------------------------

void TprmCheckOption::DoUpdateControlValue() {
    Control()->SetCaption(Caption());
    Control()->SetChecked(AsBoolean());
}

std::string TprmCheckOption::GetControlValue() const {
    const auto* box = static_cast<const TprmCheckBox*>(ControlIfCreated());
    // Without a control this is "False" whatever the option holds, so the result has a meaning
    // only once the box exists.
    return box && box->Checked() ? "True" : "False";
}

// --- TprmDateOption ---------------------------------------------------------------------------

TOptionControlClass TprmDateOption::ControlClass() const {
    return [] { return std::unique_ptr<TWinControl>(std::make_unique<TprmDateEdit>()); };
}

// Repeats the layout steps of TprmEditOption instead of calling it, since that would write the
// stored value into the edit as plain text.
void TprmDateOption::DoUpdateControlValue() {
    TprmCustomEdit* edit = Edit();
    edit->SetLabelWidth(DefEditLabelWidth());
    edit->SetButtonWidth(ScaleValue(edit->ButtonWidth()));
    edit->SetLabelText(Caption());
    static_cast<TprmDateEdit*>(edit)->SetAsDate(AsDateTime());
}

std::string TprmDateOption::GetControlValue() const {
    const auto* edit = static_cast<const TprmDateEdit*>(ControlIfCreated());
    if (edit == nullptr) return {};
    // The date is stored as the decimal text of its number, so the saved form does not follow a
    // display format.
    return rtl::FloatToStr(edit->AsDate().Value);
}

// --- TImagePanel ------------------------------------------------------------------------------

TImagePanel::TImagePanel() {
    // Should one of these setters trigger Resize or BiDiModeChanged, ArrangeTop returns early
    // because the buttons do not exist yet; the call at the end of the constructor does the first
    // layout.
    SetCaption("");
    SetBounds(Left(), Top(), 64, 256);
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    SetBorderWidth(2);

    FTopPanel = std::make_unique<TprmPanel>();
    FTopPanel->SetParent(this);
    FTopPanel->SetBounds(0, 0, Width(), 38);
    FTopPanel->SetAlign(alTop);
    FTopPanel->SetBevelInner(bvNone);
    FTopPanel->SetBevelOuter(bvNone);

    // The member is passed by reference and filled in place. The click handlers capture this,
    // which holds because the panel owns the buttons.
    const auto button = [this](std::unique_ptr<TprmButton>& vButton, const char* vCaption, TNotifyProc vClick) {
        vButton = std::make_unique<TprmButton>();
        vButton->SetParent(FTopPanel.get());
        vButton->SetCaption(vCaption);
        vButton->OnClick = std::move(vClick);
    };
    button(FClearButton, "مسح", [this] { DoClear(); });
    button(FLoadButton, "تحميل", [this] { DoLoad(); });
    button(FSaveButton, "تخزين", [this] { DoSave(); });

    FLabel = std::make_unique<TprmLabel>();
    FLabel->SetParent(FTopPanel.get());
    FLabel->SetCaption("شعار الشركة");

    auto image = std::make_unique<TClickImage>();
    image->OnClick = [this] { DoLoad(); };
    FImage = std::move(image);
    FImage->SetParent(this);
    FImage->SetAlign(alClient);
    FImage->SetCenter(true);
    FImage->SetStretch(true);
    ArrangeTop();
}

void TImagePanel::Resize() {
    TprmPanel::Resize();
    ArrangeTop();
}

void TImagePanel::BiDiModeChanged() {
    TprmPanel::BiDiModeChanged();
    ArrangeTop();
}

// Clear, load and save from the reading side's edge, the label beside them.
void TImagePanel::ArrangeTop() {
    // The last button made is the sign that the row is there. The label is made right after it, so
    // no call that triggers a layout may come between the two.
    if (!FSaveButton) return;
    constexpr Integer cButtonWidth = 64;
    const Integer width = FTopPanel->ClientRect().Width();
    const Integer height = FTopPanel->ClientRect().Height() - 2;
    const bool rightToLeft = UseRightToLeftAlignment();
    Integer offset = 0;
    for (TprmButton* button : {FClearButton.get(), FLoadButton.get(), FSaveButton.get()}) {
        // In a row 300 wide the buttons start at 0, 64 and 128 and the label takes 192 to 300.
        // Right to left they start at 236, 172 and 108 and the label takes 0 to 108.
        const Integer left = rightToLeft ? width - offset - cButtonWidth : offset;
        button->SetBounds(left, 1, cButtonWidth, height);
        offset += cButtonWidth;
    }
    // A row narrower than the three buttons gives the label width 0 instead of a negative one.
    const Integer rest = std::max(0, width - offset);
    FLabel->SetBounds(rightToLeft ? 0 : offset, 1, rest, height);
}

TImagePanel::~TImagePanel() = default;

std::string TImagePanel::InitialDir() const {
    // Reads the caption as a file path and returns its folder; an empty caption gives an empty
    // result.
    return fs::path(Caption()).parent_path().string();
}

void TImagePanel::LoadFromFile(const std::string& vFileName) {
    // Loaded into a local first: if reading throws, the shown picture and its type stay as they
    // were.
    TPicture picture;
    picture.LoadFromFile(vFileName);
    FImage->SetPicture(picture);
    std::string extension = fs::path(vFileName).extension().string();
    // Drops the dot, so ".PNG" ends as "png". A file name without an extension leaves the type
    // empty, and the picture is still taken.
    if (!extension.empty()) extension.erase(0, 1);
    FImageType = rtl::LowerCase(extension);
    // Called last, when picture and type already belong together.
    DoFileChanged();
}

void TImagePanel::DoLoad() {
    TOpenDialog dialog;
    dialog.SetInitialDir(InitialDir());
    dialog.SetFilter(FFilter);
    if (dialog.Execute()) LoadFromFile(dialog.FileName());
}

void TImagePanel::DoSave() {
    TSaveDialog dialog;
    dialog.SetFileName(InitialDir());
    // When a filter is set, saving offers just the type of the current picture, for instance
    // "Image|*.png", and not the filter used for loading.
    dialog.SetFilter(FFilter.empty() ? std::string() : "Image|*." + FImageType);
    dialog.SetDefaultExt(FImageType);
    if (dialog.Execute()) FImage->Picture().SaveToFile(dialog.FileName());
}

void TImagePanel::DoClear() {
    // An empty picture is what makes GetControlValue return an empty text; the type is cleared
    // with it so that the two stay in step.
    FImage->SetPicture(TPicture());
    FImageType.clear();
    DoFileChanged();
}

// --- TprmImageOption --------------------------------------------------------------------------

void TprmImageOption::DoUpdateControlValue() {
    TImagePanel* panel = Control();
    panel->SetFilter(Params()->IsExist("Filter") ? Params()->GetParam("Filter")->GetAsString() : std::string());
    std::string extension;
    std::unique_ptr<TPicture> picture = prmUtils::TextToImage(Value(), extension);
    // A null picture empties the panel. The picture is set directly and not through LoadFromFile,
    // which would call DoFileChanged for a value that merely comes from the option.
    panel->Image()->SetPicture(picture ? *picture : TPicture());
    // A picture whose extension is unknown counts as "png", so ImageToText later gets a type;
    // without a picture the type is empty.
    panel->SetImageType(picture ? (extension.empty() ? std::string("png") : extension) : std::string());
    panel->SetCaption("");
}

std::string TprmImageOption::GetControlValue() const {
    const auto* panel = static_cast<const TImagePanel*>(ControlIfCreated());
    // A missing control and a cleared picture both give an empty text.
    if (panel == nullptr || panel->Image()->Picture().Empty()) return {};
    return prmUtils::ImageToText(&panel->Image()->Picture(), panel->ImageType());
}
