#include "modules/documents/vqrUtils.h"

#include "framework/objects/prmClassesLogger.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkFileTypes.h"

#include <QPainter>
#include <QPixmap>

#include <filesystem>
#include <map>

namespace {

// The desktop's type icons at one size, shared by every system list of that
// size: 0 the generic file, 1 the folder, then one per MIME type asked for.
struct TShellImages {
    explicit TShellImages(Integer vSize) : Size(vSize) {
        Add("", tkFileTypes::GenericFileIcon());
        Add("inode/directory", tkFileTypes::FolderIcon());
    }
    Integer Add(const std::string& vType, const QIcon& vIcon) {
        Images.push_back(vIcon.pixmap(Size, Size).toImage().convertToFormat(QImage::Format_ARGB32));
        const Integer index = Integer(Images.size()) - 1;
        ByType[vType] = index;
        return index;
    }
    // The type's image; the generic file's when the theme has no icon for it.
    Integer IndexOf(const std::string& vType) {
        if (const auto found = ByType.find(vType); found != ByType.end()) return found->second;
        const QIcon icon = tkFileTypes::TypeIcon(vType);
        if (icon.isNull()) return ByType[vType] = 0;
        return Add(vType, icon);
    }

    Integer Size;
    std::vector<QImage> Images;
    std::map<std::string, Integer> ByType;
};

Integer ShellIconSize(TSysIconType vType) {
    return vType == itLargeIcon ? 32 : 16;
}

TShellImages& ShellImages(TSysIconType vType) {
    static TShellImages small(ShellIconSize(itSmallIcon));
    static TShellImages large(ShellIconSize(itLargeIcon));
    return vType == itLargeIcon ? large : small;
}

// The unit's process-wide objects; freed in the order cache, system list,
// cached images.
struct TIconObjects {
    ~TIconObjects() {
        Cache.reset();
        System.reset();
        Images.reset();
    }
    std::unique_ptr<TImageList> Images;
    std::unique_ptr<TSystemImageList> System;
    std::unique_ptr<TExtHashItems> Cache;
};

TIconObjects& IconObjects() {
    static TIconObjects objects;
    return objects;
}

// The icon with the link emblem over its lower corner on the reading start.
QIcon WithLinkEmblem(const QIcon& vIcon, Integer vSize) {
    const QIcon emblem = tkFileTypes::LinkEmblem();
    if (emblem.isNull()) return vIcon;
    QPixmap pixmap = vIcon.pixmap(vSize, vSize);
    QPainter painter(&pixmap);
    const Integer half = vSize / 2;
    painter.drawPixmap(0, vSize - half, emblem.pixmap(half, half));
    painter.end();
    return QIcon(pixmap);
}

} // namespace

// ---------------------------------------------------------------- TSystemImageList

TSystemImageList::TSystemImageList(TSysIconType vIconType) : FIconType(vIconType) {
    Bind();
}

void TSystemImageList::SetIconType(TSysIconType Value) {
    FIconType = Value;
    Bind();
}

void TSystemImageList::Bind() {
    SetSize(ShellIconSize(FIconType), ShellIconSize(FIconType));
    Sync();
}

void TSystemImageList::Sync() {
    const TShellImages& shared = ShellImages(FIconType);
    for (auto i = size_t(Count()); i < shared.Images.size(); ++i)
        (void)Add(shared.Images[i]);
}

Integer TSystemImageList::GetImageIndex(const std::string& vFile) {
    const std::string type = tkFileTypes::MimeTypeOfFile(vFile);
    if (type.empty()) return 0;
    const Integer index = ShellImages(FIconType).IndexOf(type);
    Sync();
    return index;
}

bool TSystemImageList::GetFileIcon(const std::string& vFile, bool vAddLinkOverlay, TSysIconType vIconType,
                                   std::unique_ptr<QIcon>& vIcon) {
    vIcon = std::make_unique<QIcon>();
    const std::string type = tkFileTypes::MimeTypeOfFile(vFile);
    if (type.empty()) return false;
    TShellImages& shared = ShellImages(vIconType);
    const Integer index = shared.IndexOf(type);
    QIcon icon(QPixmap::fromImage(shared.Images[size_t(index)]));
    std::error_code error;
    if (vAddLinkOverlay && std::filesystem::is_symlink(vFile, error))
        icon = WithLinkEmblem(icon, ShellIconSize(vIconType));
    *vIcon = icon;
    return true;
}

// ---------------------------------------------------------------- the cache

TExtHashItem::TExtHashItem(std::string vExt, Integer vIconIndex)
    : FExt(std::move(vExt)), FKey(rtl::LowerCase(FExt)), FIconIndex(vIconIndex) {}

TExtHashItem* TExtHashItem::Create(const std::string& vExt, Integer vIconIndex) {
    return static_cast<TExtHashItem*>(vqrUtils::ExtHashItems().Add(std::make_unique<TExtHashItem>(vExt, vIconIndex)));
}

Cardinal TExtHashItems::DoHashOf(const Variant& Key) const {
    return prmClasses::HashKeyText(rtl::LowerCase(Key.AsString()));
}

TExtHashItem* TExtHashItems::Find(std::string_view vKey) {
    return static_cast<TExtHashItem*>(TprmHashList::Find(Variant(rtl::LowerCase(vKey))));
}

Integer TExtHashItems::GetExtIconIndex(std::string_view vExt) {
    if (vExt.empty()) return -1;
    const TExtHashItem* item = Find(vExt);
    return item != nullptr ? item->IconIndex() : -1;
}

Integer TExtHashItems::GetFileIconIndex(std::string_view vFile) {
    return GetExtIconIndex(vqrUtils::FileExt(vFile));
}

std::unique_ptr<QIcon> TExtHashItems::GetExtIcon(std::string_view vExt) {
    const Integer index = GetExtIconIndex(vExt);
    if (index == -1) return nullptr;
    const QImage image = vqrUtils::CacheSysImages().GetImage(index);
    return std::make_unique<QIcon>(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

std::unique_ptr<QIcon> TExtHashItems::GetFileIcon(std::string_view vFile) {
    return GetExtIcon(vqrUtils::FileExt(vFile));
}

void TExtHashItems::RegisterDefaultIcons() {
    TSystemImageList& system = vqrUtils::SystemImageList();
    const QImage folder = system.GetImage(1);
    (void)TExtHashItem::Create("folder", vqrUtils::CacheSysImages().Add(folder));
}

// ---------------------------------------------------------------- the unit's routines

namespace vqrUtils {

TSystemImageList& SystemImageList() {
    TIconObjects& objects = IconObjects();
    if (!objects.System) objects.System = std::make_unique<TSystemImageList>();
    objects.System->Sync();
    return *objects.System;
}

TImageList& CacheSysImages() {
    TIconObjects& objects = IconObjects();
    if (!objects.Images) objects.Images = std::make_unique<TImageList>(16, 16);
    return *objects.Images;
}

TExtHashItems& ExtHashItems() {
    TIconObjects& objects = IconObjects();
    if (!objects.Cache) objects.Cache = rtl::New<TExtHashItems>();
    return *objects.Cache;
}

std::string FileExt(std::string_view vFile) {
    const size_t dot = vFile.find_last_of(".\\/:");
    if (dot == std::string_view::npos || vFile[dot] != '.') return {};
    return std::string(vFile.substr(dot));
}

std::vector<TprmIconInfo> EnumSystemIcons(const std::function<bool()>& vStopped) {
    const TStopwatch watch = TStopwatch::StartNew();
    struct TTyped {
        std::string Ext;
        std::string Type;
    };
    std::vector<TTyped> types;
    for (const std::string& suffix : tkFileTypes::Suffixes())
        types.push_back({suffix, tkFileTypes::MimeTypeOfSuffix(suffix)});
    prmClasses::LogWriteln("Caching %d System Images ....", {Integer(types.size())});
    std::vector<TprmIconInfo> icons;
    icons.reserve(types.size());
    // Icons are the GUI's: made on the main thread, each type's once.
    TThread::Synchronize([&] {
        if (vStopped && vStopped()) return;
        const Integer size = ShellIconSize(itSmallIcon);
        const QImage generic = tkFileTypes::GenericFileIcon().pixmap(size, size).toImage();
        std::map<std::string, QImage> byType;
        for (const TTyped& typed : types) {
            auto found = byType.find(typed.Type);
            if (found == byType.end()) {
                const QIcon icon = tkFileTypes::TypeIcon(typed.Type);
                found = byType.emplace(typed.Type, icon.isNull() ? generic : icon.pixmap(size, size).toImage()).first;
            }
            if (!found->second.isNull()) icons.emplace_back(typed.Ext, found->second);
        }
    });
    prmClasses::Log()->TickMessage(watch.Elapsed(), rtl::Format("Loading System Images[%d]", {Integer(icons.size())}));
    return icons;
}

void CacheSystemIcons(const std::vector<TprmIconInfo>& vIcons) {
    TSystemImageList& system = SystemImageList();
    TImageList& cache = CacheSysImages();
    for (Integer i = 0; i < 2; ++i)
        (void)cache.Add(system.GetImage(i));
    for (const TprmIconInfo& info : vIcons)
        (void)TExtHashItem::Create(info.Ext, cache.Add(info.Handle));
}

std::string GetAssociation(const std::string& vText) {
    const std::string ext = !vText.empty() && vText.front() == '.' ? vText : FileExt(vText);
    if (ext.size() < 2) return {};
    const std::string entry =
        tkFileTypes::DesktopEntryFile(tkFileTypes::DefaultApplication(tkFileTypes::MimeTypeOfSuffix(ext)));
    return entry.empty() ? std::string() : tkFileTypes::DesktopEntryExec(entry);
}

} // namespace vqrUtils
