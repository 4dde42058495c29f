/*
 * Keeps short-lived cache entries and the application's named icons. A cache entry stamps itself
 * with a millisecond tick when it is built, and the cache list drops entries by group or by their
 * age on that clock. The icon side walks a folder tree, gives each new file name the next position
 * and offers the file to every registered size list, so one number found by name serves them all.
 * AppRes runs that load when it makes the resource object.
 */
#include "framework/engines/prmEngines.h"

#include "base/commons/kvUtils.h"
#include "framework/objects/prmUtils.h"
#include "platform/rtl/rtlUnicode.h"

#include <QImageReader>

#include <chrono>
#include <filesystem>

// The stamp is taken at construction, so time a descendant spends filling itself afterwards
// already counts against ValidMS, unless it calls SetTick.
TprmCacheItem::TprmCacheItem() : FTick(CurrentTick()) {}

TprmCacheItem::~TprmCacheItem() {
    DoFinish();
}

Cardinal TprmCacheItem::CurrentTick() {
    // A steady clock is not moved by changes of the system time. The cast keeps the low 32 bits,
    // and IsValidAt subtracts in the same width: an entry stamped 4294967290 and checked at 4 is
    // 10 ms old.
    const auto elapsed = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<Cardinal>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void TprmCaches::DeleteGroup(const std::string& vGroup) {
    RemoveItems([&](TprmCacheItem* Item, bool& Remove) { Remove = Item->Group() == vGroup; });
}

void TprmCaches::DeleteInvalid() {
    // One reading serves the whole sweep, so all entries are judged at the same moment.
    const Cardinal now = TprmCacheItem::CurrentTick();
    RemoveItems([&](TprmCacheItem* Item, bool& Remove) { Remove = !Item->IsValidAt(now); });
}

// ---------------------------------------------------------------- TprmAppResources

namespace {

// The first icon of the file at exactly that size; a null image when there is
// none or the file cannot be read.
QImage IconOfSize(const std::string& File, Integer Width, Integer Height) {
    QImageReader reader(QString::fromStdString(File), "ico");
    // With detection by content off, a file holding another picture type fails to read instead of
    // being decoded.
    reader.setDecideFormatFromContent(false);
    const int count = reader.imageCount();
    for (int i = 0; i < count; ++i) {
        if (!reader.jumpToImage(i)) break;
        // An image that does not decode is passed over and the next one tried; a failed jump ends
        // the search.
        QImage image = reader.read();
        if (!image.isNull() && image.width() == Width && image.height() == Height) return image;
    }
    return {};
}

} // namespace

TprmAppResources::TprmAppResources() : FAliases(std::make_unique<TStringList>()) {
    FIconNames.reserve(2048);
    FIcons16 = RegisterIcons("Icons16", 16, 16);
    FIcons24 = RegisterIcons("Icons24", 24, 24);
}

TprmAppResources::~TprmAppResources() {
    FAliases.reset();
    FIconNames.clear();
    Clear();
}

TprmAppIcons* TprmAppResources::GetIcons() const {
    // Either measure is enough: 96 dots per inch with a scale of 125 picks 24 pixels, while
    // exactly 110 for both stays with 16.
    const Integer scale = prmEngines::Core()->Scale();
    return tkGraphics::ScreenPixelsPerInch() > 110 || scale > 110 ? FIcons24 : FIcons16;
}

TprmAppIcons* TprmAppResources::RegisterIcons(const std::string& vName, Integer vWidth, Integer vHeight) {
    auto icons = std::make_unique<TprmAppIcons>(vName, this);
    icons->SetSize(vWidth, vHeight);
    // Taken before the move, which leaves the smart pointer empty.
    TprmAppIcons* result = icons.get();
    Add(std::move(icons));
    return result;
}

void TprmAppResources::LoadResource(const std::string& ResPath) {
    FResPath = kvUtils::IncludePathDelimiter(ResPath);
    if (std::filesystem::is_regular_file(FResPath + "icons.conf")) FAliases->LoadFromFile(FResPath + "icons.conf");
    LoadIcons(FResPath);
}

void TprmAppResources::LoadIcons(const std::string& vPath) {
    if (!std::filesystem::is_directory(vPath)) return;
    TStringList files;
    prmUtils::EnumFilesTree(vPath, "*.ico", &files, true);
    for (int32_t i = 0; i < files.Count(); ++i) LoadIconFile(files[i]);
}

void TprmAppResources::LoadIconFile(const std::string& vFile) {
    const std::string key = rtl::LowerCase(std::filesystem::path(vFile).stem().string());
    // The key is the lower-cased stem without its folder: "a/Open.ico" and "b/open.ico" compete
    // for "open", and the second returns here without using up a position.
    if (FIconNames.contains(key)) return;
    FIconNames[key] = FIconCount;
    for (Int64 i = 0; i < Count(); ++i) {
        TprmAppIcons* icons = Items(i);
        const QImage image = IconOfSize(vFile, icons->Width(), icons->Height());
        if (image.isNull()) continue;
        // The lists must stay aligned: a list left short by an earlier file stops the load.
        const Integer position = icons->Add(image);
        // With FIconCount at 5, a list that already holds 5 images returns 5 and passes; one
        // holding 4 returns 4 and raises.
        if (position != FIconCount)
            throw EprmException(icons->Name() + " Images is not empty" + std::to_string(position) + "<>" +
                                std::to_string(FIconCount));
    }
    // Counted once per file, so a file that fitted no list still uses up its position.
    ++FIconCount;
}

Integer TprmAppResources::GetIconIndex(const std::string& vName) const {
    std::string name = vName;
    // Aliases are followed one step only: a value that is itself an alias is looked up as an icon
    // name.
    if (const int32_t alias = FAliases->IndexOfName(vName); alias >= 0) name = FAliases->ValueFromIndex(alias);
    if (name.empty()) return -1;
    const auto found = FIconNames.find(rtl::LowerCase(name));
    return found == FIconNames.end() ? -1 : found->second;
}

Integer TprmAppResources::FindIconIndex(const std::string& vName, const std::string& vFallback) const {
    // An unknown name and an empty one both give -1, so both go on to the fallback.
    Integer index = vName.empty() ? -1 : GetIconIndex(vName);
    if (index == -1 && !vFallback.empty()) index = GetIconIndex(vFallback);
    return index;
}

namespace prmEngines {

TprmCaches* prmCaches() {
    return RegistryObject<TprmCaches>(TEngineRegistry::prmCaches);
}

TprmAppResources* AppRes() {
    // RegistryObject would not tell a new object from an old one; peeking first makes the load run
    // only for a new one.
    TObject* existing = PeekRegistry(TEngineRegistry::AppRes);
    if (existing) return static_cast<TprmAppResources*>(existing);
    // The slot is filled before the load starts, so a call of AppRes during the load gets this
    // object and starts no second load.
    auto* resources = RegistryObject<TprmAppResources>(TEngineRegistry::AppRes);
    resources->LoadResource(Core()->AppPath() + "Images");
    return resources;
}

} // namespace prmEngines
