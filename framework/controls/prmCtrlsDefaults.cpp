// Remembered values and the form menu's commands of the framework form (unit prmCtrls).

#include "framework/controls/prmCtrls.h"

#include "framework/engines/prmLangsSupports.h"
#include "framework/objects/prmUtilsDesktop.h"

#include "platform/toolkit/tkDialogs.h"

#include <QImage>
#include <QWidget>

#include <fstream>

// ---------------------------------------------------------------- defaults

std::string TprmForm::DefaultsProfileName() {
    return ClassName() + ".Defaults";
}

bool TprmForm::UseDefaults() {
    return !DefaultsProfileName().empty() && DoUseDefaults();
}

bool TprmForm::IsFromFavorite() {
    return !FParams->IsEmpty("Favorite.Guid");
}

TprmFavoriteItems* TprmForm::CurrentFavorites() {
    TprmSession* session = GetSession();
    if (!session) session = prmEngines::prmSession();
    return session ? session->GetFavorites() : nullptr;
}

void TprmForm::SupportDefaults(TprmDefaultItems& vItems, bool vWrite, bool vAll) {
    TprmDefaultSupports* supports = prmEngines::DefaultSupports();
    prmCtrls::WalkControlsPostOrder(this, [&](TControl* control) {
        if (vWrite)
            supports->WriteDefaults(&vItems, control, vAll);
        else
            supports->ReadDefaults(&vItems, control, vAll);
    });
}

void TprmForm::LoadDefaults(bool vAll) {
    UpdateScale();
    if (!UseDefaults()) return;
    TprmDefaultItems items;
    DoLoadDefaults(items);
    SupportDefaults(items, false, vAll);
    DoReadCustomDefaults(vAll, items);
    DoDefaultsLoaded();
}

void TprmForm::DoLoadDefaults(TprmDefaultItems& vItems) {
    if (IsFromFavorite()) {
        if (TprmFavoriteItems* favorites = CurrentFavorites())
            if (TprmFavoriteItem* favorite = favorites->FindByGuid(FParams->GetParam("Favorite.Guid")->GetAsString()))
                vItems.SetAsString(favorite->Data());
        return;
    }
    (void)prmEngines::LoadDefaults(DefaultsProfileName(), vItems);
}

std::unique_ptr<TprmDefaultItems> TprmForm::EnumDefaults(bool vAll) {
    if (!UseDefaults()) return nullptr;
    auto items = std::make_unique<TprmDefaultItems>();
    // A control that cannot give its value leaves nothing to save.
    try {
        SupportDefaults(*items, true, vAll);
        DoWriteCustomDefaults(vAll, *items);
    } catch (const std::exception&) {
        return nullptr;
    }
    return items;
}

void TprmForm::SaveDefaults(bool vAll) {
    if (std::unique_ptr<TprmDefaultItems> items = EnumDefaults(vAll)) DoSaveDefaults(*items);
}

void TprmForm::DoSaveDefaults(TprmDefaultItems& vItems) {
    if (IsFromFavorite()) {
        if (TprmFavoriteItems* favorites = CurrentFavorites())
            if (TprmFavoriteItem* favorite = favorites->FindByGuid(FParams->GetParam("Favorite.Guid")->GetAsString()))
                favorite->SetData(vItems.GetAsString());
        return;
    }
    (void)prmEngines::SaveDefaults(DefaultsProfileName(), vItems);
}

std::string TprmForm::EnumFavoritesStr() {
    std::unique_ptr<TprmDefaultItems> items = EnumDefaults(true);
    return items ? items->GetAsString() : std::string();
}

void TprmForm::DeleteDefaults() {
    DoDeleteDefaults();
    if (!UseDefaults() || !prmEngines::DefaultsFilerClass()) return;
    (void)prmEngines::DeleteDefaults(DefaultsProfileName());
    FDisableSaveDefault = true;
    Close();
}

// ---------------------------------------------------------------- the form menu

void TprmForm::RegisterSysMenu() {
    if (TCustomControlHelper(*this).DesigningState()) return;
    const auto make = [](std::unique_ptr<TMenuItem>& Item, const std::string& Caption, std::function<void()> Click) {
        if (Item) return;
        Item = std::make_unique<TMenuItem>();
        Item->SetCaption(Caption);
        Item->SetTag(tkFormMenu::NewCommand());
        Item->OnClick = [Click](TMenuItem*) { Click(); };
    };
    make(FAboutFormMnu, "About Form", [this] { AboutFormClick(); });
    make(FCaptureFormMnu, "Capture Form", [this] { CaptureFormClick(); });
    make(FSaveLanguageMnu, "Save All Language terms", [this] { SaveLanguageClick(); });
    make(FSaveDefaultsMnu, "Save Values", [this] { SaveDefaultsClick(); });
    make(FDeleteDefaultsMnu, "Delete Values and Close", [this] { DeleteDefaultsClick(); });
    FFormMenu.Clear();
    FFormMenu.AppendSeparator();
    for (TMenuItem* item : {FAboutFormMnu.get(), FCaptureFormMnu.get(), FSaveLanguageMnu.get()})
        FFormMenu.Append(Cardinal(item->Tag()), item->Caption());
    FFormMenu.AppendSeparator();
    for (TMenuItem* item : {FSaveDefaultsMnu.get(), FDeleteDefaultsMnu.get()})
        FFormMenu.Append(Cardinal(item->Tag()), item->Caption());
    FFormMenu.OnCommand = [this](Cardinal Command) { return SysCommand(Command); };
    DoRegisterSysMenu();
}

bool TprmForm::SysCommand(Cardinal vCommand) {
    if (TCustomControlHelper(*this).DesigningState()) return false;
    for (TMenuItem* item : {FSaveLanguageMnu.get(), FAboutFormMnu.get(), FCaptureFormMnu.get(), FSaveDefaultsMnu.get(),
                            FDeleteDefaultsMnu.get()})
        if (item && Cardinal(item->Tag()) == vCommand) {
            item->Click();
            return true;
        }
    return false;
}

void TprmForm::AboutFormClick() {
    prmEngines::MsgInformation(ClassName() + ": " + Name() + "{$t-}");
}

void TprmForm::CaptureFormClick() {
    // The window as it shows, in 24 bits, at the form's size.
    QImage image = Grab().convertToFormat(QImage::Format_RGB888);
    if (image.width() != Width() || image.height() != Height())
        image = image.scaled(Width(), Height()).convertToFormat(QImage::Format_RGB888);
    const TBytes jpeg = tkGraphics::SaveJpegToBytes(image, 75, false); // libjpeg's default quality
    osDesktop::Desktop().SetClipboardData(osDesktop::RegisterClipboardFormat("image/jpeg"), jpeg);
    TSaveDialog dialog;
    const std::string name = ClassName();
    dialog.SetFileName(name.empty() ? name : name.substr(1));
    dialog.SetDefaultExt("jpg");
    dialog.SetFilter("JPEG|*.jpg");
    if (!dialog.Execute()) return;
    std::ofstream file(dialog.FileName(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    if (!file) throw EprmException("Cannot write file \"" + dialog.FileName() + "\": the write failed");
}

void TprmForm::SaveLanguageClick() {
    prmEngines::ShowStatus("msgTranslating", nullptr);
    struct THide {
        ~THide() { prmEngines::HideStatus(nullptr); }
    } hide;
    TprmLangs* langs = prmLangs::Langs();
    if (!langs) return;
    langs->WriteEnums();
    if (const auto& write = prmCtrls::FormLanguageHooks().Write)
        if (TApplication* app = Application())
            for (int i = 0; i < app->FormCount(); ++i) {
                TCustomForm* form = app->Forms(i);
                auto* framework = dynamic_cast<TprmForm*>(form);
                const std::string source = framework ? framework->SupportLangSource() : std::string();
                write(form, source.empty() ? "default" : source);
            }
    langs->Save();
}

void TprmForm::SaveDefaultsClick() {
    SaveDefaults(IsFromFavorite());
    if (TprmSession* session = prmEngines::prmSession())
        if (TprmFavoriteItems* favorites = session->GetFavorites()) favorites->Save();
    if (IsFromFavorite() && !prmEngines::prmSession())
        if (TprmFavoriteItems* favorites = CurrentFavorites()) favorites->Save();
}

void TprmForm::DeleteDefaultsClick() {
    if (!dynamic_cast<TprmMainForm*>(this)) {
        DeleteDefaults();
        return;
    }
    TApplication* app = Application();
    if (!app) return;
    std::vector<TprmForm*> forms;
    for (int i = 0; i < app->FormCount(); ++i)
        if (auto* form = dynamic_cast<TprmForm*>(app->Forms(i))) forms.push_back(form);
    for (TprmForm* form : forms)
        form->DeleteDefaults();
}
