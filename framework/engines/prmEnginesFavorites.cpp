/*
 * Keeps a list of favourites and folders and turns it into menu seeds that start other seeds.
 * CreateSeeds expects the target seeds to be in the list already, because each favourite seed
 * looks up its target by name once, while it is constructed. The seeds keep plain pointers to both
 * the target and the favourite, so those must outlive the menu built from them.
 */
#include "framework/engines/prmEngines.h"

#include "framework/objects/prmUtils.h"
#include "platform/rtl/rtlUnicode.h"

const TPropTable TprmFavoriteItem::Table{
    "TprmFavoriteItem",
    nullptr,
    {rtl::MakeProp("Caption", &TprmFavoriteItem::Caption, &TprmFavoriteItem::SetCaption),
     rtl::MakeProp("Data", &TprmFavoriteItem::Data, &TprmFavoriteItem::SetData),
     rtl::MakeProp("IsBook", &TprmFavoriteItem::IsBook, &TprmFavoriteItem::SetIsBook),
     rtl::MakeProp("Name", &TprmFavoriteItem::Name, &TprmFavoriteItem::SetName),
     rtl::MakeProp("Parent", &TprmFavoriteItem::Parent, &TprmFavoriteItem::SetParent)},
    {}};

namespace {
TPropTableRegistrar favoriteItemTable(&TprmFavoriteItem::Table);
} // namespace

// --- TprmFavoriteItem --------------------------------------------------------------------------

TprmFavoriteItem::TprmFavoriteItem() : FGuid(prmUtils::prmCreateGUID()) {}

// Built from the GUID rather than the Name, since two favourites of one target share a Name but
// still need distinct seeds. A GUID starting "{0A1B2C3D-4E5F-" gives "_Fav_0A1B2C3D4E5F" and so
// on.
std::string TprmFavoriteItem::SeedName() const {
    std::string digits;
    for (const char ch : FGuid)
        if (ch != '{' && ch != '}' && ch != '-') digits += ch;
    return "_Fav_" + digits;
}

// --- TprmFavoriteItems -------------------------------------------------------------------------

TprmFavoriteItem* TprmFavoriteItems::RegisterItem(const std::string& vName, const std::string& vCaption,
                                                  const std::string& vData) {
    auto item = rtl::New<TprmFavoriteItem>();
    item->SetName(vName);
    item->SetCaption(vCaption);
    item->SetData(vData);
    // The pointer is taken before the move, which leaves item empty; the list then holds the
    // object.
    TprmFavoriteItem* added = item.get();
    Add(std::move(item));
    return added;
}

TprmFavoriteItem* TprmFavoriteItems::RegisterBookItem(const std::string& vCaption) {
    auto item = rtl::New<TprmFavoriteItem>();
    // In this format nn stands for minutes: a folder made at 14:07:09 gets a name ending in
    // 140709.
    item->SetName("Fav_" + rtl::FormatDateTime("yymmddhhnnss", rtl::Now()));
    item->SetCaption(vCaption);
    item->SetIsBook(true);
    TprmFavoriteItem* added = item.get();
    Add(std::move(item));
    return added;
}

void TprmFavoriteItems::ReplaceItem(const std::string& vName, const std::string& vCaption, const std::string& vData) {
    TprmFavoriteItem* item = Find(vName);
    if (item == nullptr) return;
    // Find ignores letter case, so this can change the case of the stored name. Guid and Parent
    // stay, which keeps the seed name and the folder.
    item->SetName(vName);
    item->SetCaption(vCaption);
    item->SetData(vData);
}

TprmFavoriteItem* TprmFavoriteItems::Find(const std::string& vName) const {
    for (Integer i = 0; i < Count(); ++i)
        if (rtl::SameText(Items(i)->Name(), vName)) return Items(i);
    return nullptr;
}

TprmFavoriteItem* TprmFavoriteItems::FindByGuid(const std::string& vGuid) const {
    for (Integer i = 0; i < Count(); ++i)
        if (rtl::SameText(Items(i)->Guid(), vGuid)) return Items(i);
    return nullptr;
}

void TprmFavoriteItems::CreateSeeds(TSeedItems* vList, const std::string& vParent) {
    // Folders go first, wherever they stand in the list, so that their seeds exist before
    // favourites name them as parent. A folder's own Parent is not read: folders all land under
    // vParent.
    for (Integer i = 0; i < Count(); ++i) {
        const TprmFavoriteItem* folder = Items(i);
        if (folder->IsBook())
            TSeedItem::Create<TFavoriteFolderSeed>(vList, folder->Name(), folder->Caption(), vParent, TSeedOptions{});
    }
    for (Integer i = 0; i < Count(); ++i)
        if (!Items(i)->IsBook()) TSeedItem::Create<TprmFavoriteSeed>(vList, vList, Items(i), vParent);
    DoCreateSeeds(vList);
}

std::unique_ptr<TVQLItem> TprmFavoriteItems::DoCreateItem(const std::string& ItemClassName, const std::string&) {
    // An empty class name is accepted as the default kind; any other name must match exactly, case
    // included.
    if (!ItemClassName.empty() && ItemClassName != "TprmFavoriteItem") return nullptr;
    return rtl::New<TprmFavoriteItem>();
}

// --- TprmFavoriteSeed --------------------------------------------------------------------------

TprmFavoriteSeed::TprmFavoriteSeed(TSeedItems* vItems, TprmFavoriteItem* vItem, const std::string& vParent)
    : TSeedItem(vItem->SeedName()), FSeedItem(vItems->Find(vItem->Name())), FItem(vItem) {
    SetCaption(vItem->Caption());
    // A favourite whose Parent is empty goes directly under vParent; otherwise Parent must equal
    // the folder's Name, which is also its seed's name.
    SetParent(vItem->Parent().empty() ? vParent : vItem->Parent());
    SetOptions({doClone});
}

void TprmFavoriteSeed::Assign(const TSeedItem& Source) {
    TSeedItem::Assign(Source);
    if (const auto* favorite = dynamic_cast<const TprmFavoriteSeed*>(&Source)) FItem = favorite->FItem;
}

// The incoming bag is not passed on. The GUID is enough for the target to get the item back
// through FindByGuid and read its Data.
void TprmFavoriteSeed::DoExecute(const std::shared_ptr<IMiscParams>& /*vParams*/, bool& /*vResult*/) {
    if (FSeedItem == nullptr || FItem == nullptr) return;
    (void)FSeedItem->Execute(prmClasses::MakeParams({"Favorite.Guid"}, {TValue::From(FItem->Guid())}));
}

std::string TprmFavoriteSeed::DoGetIconName() const {
    // The entry shows its target's icon, and the base class's choice when no target was found.
    return FSeedItem ? FSeedItem->IconName() : TSeedItem::DoGetIconName();
}

std::string TprmFavoriteSeed::DoGetFallbackIconName() const {
    return FSeedItem ? FSeedItem->FallbackIconName() : TSeedItem::DoGetFallbackIconName();
}
