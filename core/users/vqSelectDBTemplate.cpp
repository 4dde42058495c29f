#include "core/users/vqSelectDBTemplate.h"

#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmUtilsFiles.h"
#include "framework/objects/prmUtilsRegistry.h"

#include "base/commons/kvUtils.h"
#include "base/net/kvHttpClient.h"
#include "base/net/kvOpenSSL.h"

#include "platform/rtl/rtlIniFiles.h"
#include "platform/toolkit/tkFrames.h"
#include "platform/toolkit/tkKeys.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

namespace fs = std::filesystem;
using namespace tkKeys;

namespace {

constexpr const char* SettingsKey = "Software\\Velqor\\Templates";
constexpr const char* EmptyCaption = "فارغ";
constexpr const char* DownloadFailed = "لا يمكن تنزيل التحديث";

std::mutex gStoreLock;
std::string gStoreURL;
bool gStoreSet = false;

bool IsLoopbackHost(std::string_view Host) {
    return Host == "localhost" || Host == "::1" || Host.starts_with("127.");
}

// The picture of a template not on disk yet: a blue arrow down onto a tray.
QImage MissingPicture() {
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 110, 200));
    painter.drawRect(10, 3, 4, 9);
    painter.drawPolygon(QPolygon({QPoint(5, 11), QPoint(19, 11), QPoint(12, 18)}));
    painter.drawRect(4, 19, 16, 2);
    return image;
}

} // namespace

namespace vqSelectDBTemplate {

std::string StoreURL() {
    {
        std::lock_guard lock(gStoreLock);
        if (gStoreSet) return gStoreURL;
    }
    try {
        std::string url = prmUtils::RegReadStringDef(HKEY_CURRENT_USER, SettingsKey, "StoreURL", "");
        if (url.empty()) url = prmUtils::RegReadStringDef(HKEY_LOCAL_MACHINE, SettingsKey, "StoreURL", "");
        return url;
    } catch (const std::exception& E) {
        prmClasses::LogWriteln(std::string("Cannot read the template store's address: ") + E.what());
        return {};
    }
}

void SetStoreURL(const std::string& Value) {
    std::lock_guard lock(gStoreLock);
    gStoreURL = Value;
    gStoreSet = true;
}

void ResetStoreURL() {
    std::lock_guard lock(gStoreLock);
    gStoreURL.clear();
    gStoreSet = false;
}

bool IsAllowedStore(const std::string& URL) {
    if (URL.empty()) return false;
    const THttpURLParts parts = kvHttpClient::SplitURL(URL);
    if (rtl::SameText(parts.Protocol, "https")) return true;
    return rtl::SameText(parts.Protocol, "http") && IsLoopbackHost(parts.Host);
}

bool IsSafeKey(std::string_view Key) {
    if (Key.empty() || Key.find("..") != std::string_view::npos) return false;
    for (const char c : Key)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

std::string FileSHA256(const std::string& FileName) {
    std::ifstream file(FileName, std::ios::binary);
    if (!file) return {};
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return {};
    return rtl::LowerCase(kvUtils::BytesToHex(kvOpenSSL::HashSHA256(bytes.data(), bytes.size())));
}

bool Download(const std::string& Remote, const std::string& Local) {
    const std::string store = StoreURL();
    if (!IsAllowedStore(store)) {
        prmClasses::LogWriteln("Cannot download \"" + Remote + "\": the template store \"" + store +
                               "\" is neither https nor on this host");
        return false;
    }
    prmEngines::ShowStatus("Downloading [%s]", {Remote}, nullptr);
    bool done = false;
    try {
        done = prmUtils::prmInternetDownloadFile(store, kvUtils::URLEncodeComponent(Remote),
                                                 TvqSelectDBTemplateForm::TemplatesPath() +
                                                     (Local.empty() ? Remote : Local));
    } catch (const std::exception& E) {
        prmClasses::LogWriteln("Cannot download \"" + Remote + "\": " + E.what());
    }
    prmEngines::HideStatus();
    return done;
}

} // namespace vqSelectDBTemplate

// ============================================================================
// The form
// ============================================================================

void TvqTemplateListBox::DblClick() {
    TprmListBox::DblClick();
    if (OnDblClick) OnDblClick();
}

TvqSelectDBTemplateForm::TvqSelectDBTemplateForm(std::string AppGuid)
    : ImageList1(24, 24), FAppGuid(std::move(AppGuid)) {
    SetName("vqSelectDBTemplateForm");
    SetCaption("تحديد النموذج");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetClientSize(420, 460);
    ImageList1.Add(MissingPicture());

    BottomPanel.SetParent(this);
    BottomPanel.SetName("BottomPanel");
    BottomPanel.SetAlign(alBottom);
    BottomPanel.SetBounds(0, 0, 420, 48);
    BottomPanel.SetBevelOuter(bvNone);
    for (TButton* button : {&OKBtn, &CancelBtn, &DownloadBtn})
        button->SetParent(&BottomPanel);
    OKBtn.SetName("OKBtn");
    OKBtn.SetCaption("موافق");
    OKBtn.SetDefault(true);
    OKBtn.SetModalResult(mrOk);
    CancelBtn.SetName("CancelBtn");
    CancelBtn.SetCaption("إلغاء");
    CancelBtn.SetCancel(true);
    CancelBtn.SetModalResult(mrCancel);
    DownloadBtn.SetName("DownloadBtn");
    DownloadBtn.SetCaption("تحديث الملفات");
    DownloadBtn.OnClick = [this] { DownloadBtnClick(); };

    FindLabel.SetParent(this);
    FindLabel.SetName("FindLabel");
    FindLabel.SetCaption("بحث");
    FindEdit.SetParent(this);
    FindEdit.SetName("FindEdit");
    FindEdit.OnChange = [this] { FindEditChange(); };

    FListBox = rtl::New<TvqTemplateListBox>();
    FListBox->SetParent(this);
    FListBox->SetName("ListBox");
    FListBox->SetAnchors({akLeft, akTop, akRight, akBottom});
    FListBox->Font().SetStyle({fsBold});
    FListBox->SetImages(&ImageList1);
    FListBox->SetItemHeight(28);
    FListBox->OnDblClick = [this] { ListBoxDblClick(); };
    PlaceControls();
}

TvqSelectDBTemplateForm::~TvqSelectDBTemplateForm() {
    FindEdit.OnChange = nullptr;
    DownloadBtn.OnClick = nullptr;
    if (FListBox) FListBox->OnDblClick = nullptr;
}

void TvqSelectDBTemplateForm::PlaceControls() {
    const bool rtl = UseRightToLeftReading();
    const Integer width = ClientWidth();
    constexpr Integer margin = 10, labelWidth = 40, buttonWidth = 96;
    const Integer editLeft = rtl ? margin : margin + labelWidth + 6;
    FindEdit.SetBounds(editLeft, margin, width - 2 * margin - labelWidth - 6, 24);
    FindLabel.SetBounds(rtl ? width - margin - labelWidth : margin, margin + 4, labelWidth, 18);
    FListBox->SetBounds(margin, margin + 32, width - 2 * margin, ClientHeight() - BottomPanel.Height() - margin - 42);
    // OK, Cancel and the refresh button from the reading side.
    Integer x = margin;
    for (TButton* button : {&OKBtn, &CancelBtn, &DownloadBtn}) {
        const Integer w = button == &DownloadBtn ? buttonWidth + 24 : buttonWidth;
        button->SetBounds(rtl ? width - x - w : x, 10, w, 28);
        x += w + 8;
    }
}

void TvqSelectDBTemplateForm::BiDiModeChanged() {
    TvqForm::BiDiModeChanged();
    if (!FListBox) return;
    for (TControl* control : std::initializer_list<TControl*>{FListBox.get(), &FindEdit, &FindLabel})
        control->SetBiDiMode(BiDiMode());
    PlaceControls();
}

void TvqSelectDBTemplateForm::DoShow() {
    TvqForm::DoShow();
    FindEdit.SetFocus();
}

std::string TvqSelectDBTemplateForm::TemplatesPath() {
    TFrameheart* core = prmEngines::Core();
    const std::string path = core ? core->TemplatesPath() : prmUtils::GetVQRoamingFolder() + "templates/";
    std::error_code ignored;
    fs::create_directories(path, ignored);
    return path;
}

std::string TvqSelectDBTemplateForm::IndexHash(const std::string& Key) {
    TMemIniFile ini(IndexFile());
    return rtl::LowerCase(rtl::Trim(ini.ReadString("sha256", Key, "")));
}

void TvqSelectDBTemplateForm::FormCreate() {
    if (!fs::exists(IndexFile())) DownloadINI();
    Reload();
}

void TvqSelectDBTemplateForm::DownloadINI() {
    TemplatesPath();
    if (!vqSelectDBTemplate::Download(FAppGuid, "templates.ini"))
        prmClasses::LogWriteln("Cannot download the template index of \"" + FAppGuid + "\"");
    Reload();
}

void TvqSelectDBTemplateForm::Reload() {
    TStringList keys;
    std::unique_ptr<TMemIniFile> ini;
    try {
        if (fs::exists(IndexFile())) {
            ini = std::make_unique<TMemIniFile>(IndexFile());
            ini->ReadSection("files", keys);
        }
    } catch (const std::exception& E) {
        prmClasses::LogWriteln("Cannot read the template index: " + std::string(E.what()));
        ini.reset();
        keys.Clear();
    }
    TprmListItems& items = *FListBox->Items();
    FListBox->Clear();
    TemplatesPath();
    items.Add(EmptyCaption, "", 0, nullptr, -1);
    const std::string find = FindEdit.Text();
    for (Integer i = 0; i < keys.Count(); ++i) {
        const std::string key = keys[i];
        if (!vqSelectDBTemplate::IsSafeKey(key)) {
            prmClasses::LogWriteln("The template key \"" + key + "\" is no plain file name: left out");
            continue;
        }
        if (!find.empty() && key.find(find) == std::string::npos) continue;
        std::string caption = ini->ReadString("files", key, "");
        if (caption.empty()) caption = key;
        items.Add(caption, key, 0, nullptr, fs::exists(LocalFile(key)) ? -1 : 0);
    }
    FListBox->SetItemIndex(0);
}

bool TvqSelectDBTemplateForm::DownloadTemplate(const std::string& Key) {
    if (!vqSelectDBTemplate::IsSafeKey(Key)) return false;
    const std::string expected = IndexHash(Key);
    if (expected.empty()) {
        prmClasses::LogWriteln("The template index gives no SHA-256 for \"" + Key + "\": not downloaded");
        return false;
    }
    const std::string part = Key + ".download";
    const std::string partFile = TemplatesPath() + part;
    std::error_code ignored;
    if (!vqSelectDBTemplate::Download(Key + ".backup", part)) {
        fs::remove(partFile, ignored);
        return false;
    }
    if (vqSelectDBTemplate::FileSHA256(partFile) != expected) {
        prmClasses::LogWriteln("The downloaded template \"" + Key +
                               "\" differs from its SHA-256 in the index: deleted");
        fs::remove(partFile, ignored);
        return false;
    }
    std::error_code error;
    fs::rename(partFile, LocalFile(Key), error);
    if (error) {
        prmClasses::LogWriteln("Cannot rename \"" + partFile + "\": " + error.message());
        fs::remove(partFile, ignored);
        return false;
    }
    return true;
}

bool TvqSelectDBTemplateForm::Choose(std::string& FileName) {
    FileName.clear();
    TprmListItem* item = FListBox->Selected();
    if (item == nullptr) return false;
    const std::string key = item->Name();
    if (key.empty()) return true;
    if (!vqSelectDBTemplate::IsSafeKey(key)) return false;
    if (item->ImageIndex() != 0) {
        // On disk when the list was built: offered again when the index knows
        // another digest.
        const std::string expected = IndexHash(key);
        const std::string local = vqSelectDBTemplate::FileSHA256(LocalFile(key));
        if (!expected.empty() && !local.empty() && local != expected &&
            prmEngines::MsgYes("يوجد نسخة حديثة من النموذج هل تريد تنزيلها من الانترنت؟")) {
            if (!DownloadTemplate(key)) {
                prmEngines::MsgError(DownloadFailed);
                return false;
            }
        }
    } else {
        if (!prmEngines::MsgYes("ملف النموذج غير موجود هل تريد تنزيله من الانترنت؟")) return false;
        if (!DownloadTemplate(key)) {
            prmEngines::MsgError(DownloadFailed);
            return false;
        }
    }
    FileName = LocalFile(key);
    return true;
}

void TvqSelectDBTemplateForm::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == VkReturn) {
        SetModalResult(mrOk);
        Key = 0;
    } else if (Key == VkEscape) {
        SetModalResult(mrCancel);
        Key = 0;
    } else {
        FListBox->ProcessKey(Key, Shift);
    }
}

bool DoSelectDBTemplate(const std::string& AppGuid, bool Download, std::string& FileName) {
    FileName.clear();
    auto form = std::make_unique<TvqSelectDBTemplateForm>(AppGuid);
    form->FormCreate();
    if (Download) form->DownloadINI();
    if (form->ShowModal() != mrOk) return false;
    return form->Choose(FileName);
}

bool DoSelectDBTemplate(std::string& FileName) {
    TFrameheart* core = prmEngines::Core();
    return DoSelectDBTemplate(core ? core->AppGuid() : std::string(), false, FileName);
}
