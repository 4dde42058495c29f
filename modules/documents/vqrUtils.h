#pragma once

// The documents module's file-type icons and open commands.
//
// Document trees and attachment lists show each file with the icon the
// desktop shows for its type. TSystemImageList is the desktop's own list of
// type icons (shared by every list of one icon size, as the shell shares its
// image list): index 0 the generic file, 1 the folder, then one icon per type
// asked for. CacheSysImages is a plain image list of copies, and ExtHashItems
// the cache from a file extension to its icon's index in it; the archives
// screens fill both at start-up (CacheSystemIcons) from EnumSystemIcons, one
// icon per suffix the desktop's MIME database knows. GetAssociation gives a
// file type's open command: the Exec line of the type's default desktop entry.
// The desktop's side is platform/toolkit/tkFileTypes.
//
// The image lists and the cache are touched on the main thread only;
// EnumSystemIcons may run on a worker thread (it makes its icons on the main
// thread, through its call queue).

#include "framework/objects/prmClassesHash.h"

#include "platform/toolkit/tkImgList.h"

#include <QIcon>
#include <QImage>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum TSysIconType : int { itSmallIcon, itLargeIcon };

// The desktop's type icons at the size of IconType: 16 pixels for
// itSmallIcon, 32 for itLargeIcon. Every list of one size shows the same
// images; a list takes the icons another added when it is next asked for an
// index (Sync).
class TSystemImageList : public TCustomImageList {
public:
    explicit TSystemImageList(TSysIconType vIconType = itSmallIcon);

    TSysIconType IconType() const { return FIconType; }
    // Binds the list again to the shared images of that size.
    void SetIconType(TSysIconType Value);
    // Takes the shared images this list does not hold yet.
    void Sync();

    // The index of the file's icon (the file is looked at: its type by its
    // name and content); 0 when there is no such file.
    Integer GetImageIndex(const std::string& vFile);
    // Always hands back a new icon; it holds the file's icon (with the link
    // emblem on a symbolic link when vAddLinkOverlay) when the file exists,
    // which the answer tells.
    bool GetFileIcon(const std::string& vFile, bool vAddLinkOverlay, TSysIconType vIconType,
                     std::unique_ptr<QIcon>& vIcon);
    bool GetFileIcon(const std::string& vFile, bool vAddLinkOverlay, std::unique_ptr<QIcon>& vIcon) {
        return GetFileIcon(vFile, vAddLinkOverlay, FIconType, vIcon);
    }
    bool GetFileIcon(const std::string& vFile, std::unique_ptr<QIcon>& vIcon) {
        return GetFileIcon(vFile, false, FIconType, vIcon);
    }

private:
    void Bind();

    TSysIconType FIconType = itSmallIcon;
};

// One file type with its icon, as EnumSystemIcons lists them.
struct TprmIconInfo {
    TprmIconInfo(std::string vExt, QImage vHandle) : Handle(std::move(vHandle)), Ext(std::move(vExt)) {}
    QImage Handle;   // the small icon, owned by the holder
    std::string Ext; // with its dot, lower case
};

// An entry of the cache: an extension and its icon's index in CacheSysImages.
class TExtHashItem : public TprmHashItem {
public:
    TExtHashItem(std::string vExt, Integer vIconIndex);
    std::string ClassName() const override { return "TExtHashItem"; }
    // Makes an entry and adds it to ExtHashItems.
    static TExtHashItem* Create(const std::string& vExt, Integer vIconIndex);

    // The extension lower-cased in A-Z.
    Variant Key() const override { return Variant(FKey); }
    const std::string& Ext() const { return FExt; }
    Integer IconIndex() const { return FIconIndex; }

private:
    std::string FExt;
    std::string FKey;
    Integer FIconIndex;
};

// The cache from extension (with its dot) to icon index, case ignored.
class TExtHashItems : public TprmHashList {
public:
    using TprmHashList::TprmHashList;
    std::string ClassName() const override { return "TExtHashItems"; }

    // The entry of the extension (the one added last); nullptr when none.
    TExtHashItem* Find(std::string_view vKey);
    // -1 for "" and for an extension not cached.
    Integer GetExtIconIndex(std::string_view vExt);
    // Of the file name's extension.
    Integer GetFileIconIndex(std::string_view vFile);
    // A new icon copied from CacheSysImages; nullptr when the extension is not cached.
    std::unique_ptr<QIcon> GetExtIcon(std::string_view vExt);
    std::unique_ptr<QIcon> GetFileIcon(std::string_view vFile);
    // Appends the system list's folder icon to CacheSysImages under "folder".
    void RegisterDefaultIcons();

protected:
    Cardinal DoHashOf(const Variant& Key) const override;
};

namespace vqrUtils {

// The process-wide objects, made on first use; freed at exit in the order
// cache, system list, cached images.
TSystemImageList& SystemImageList();
TImageList& CacheSysImages();
TExtHashItems& ExtHashItems();

// The extension of a file name with its dot ("a/b.tar.GZ" gives ".GZ"); ""
// for a name without one.
std::string FileExt(std::string_view vFile);

// One entry per suffix of the desktop's MIME database, each with its type's
// icon (the generic file icon where the theme has none). Logs
// "Caching %d System Images ...." with the number of suffixes and
// "Loading System Images[%d]" with the number listed and the time taken.
std::vector<TprmIconInfo> EnumSystemIcons();
// What the archives screens do at start-up, on the main thread: the first two
// icons of the system list, then each icon of vIcons, appended to
// CacheSysImages, and each extension entered in ExtHashItems with its icon's
// index.
void CacheSystemIcons(const std::vector<TprmIconInfo>& vIcons);

// The open command of a file type: vText when it begins with ".", else the
// file name's extension; the Exec line of that type's default desktop entry.
// "" for a name without extension, a type the desktop does not know, or one
// without a default program.
std::string GetAssociation(const std::string& vText);

} // namespace vqrUtils
