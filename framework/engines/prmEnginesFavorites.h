#pragma once

// Favourites: part of the unit prmEngines; include "framework/engines/prmEngines.h".
//
// The user's bookmarks of seeds, grouped in folders and shown as a menu of
// their own. A favourite may carry data for its target (a form's default
// values); the target runs with the favourite's identity as "Favorite.Guid".
// Each session owns one list; a descendant loads and saves it. Main thread only.

#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmVQL.h"

class TprmSession;

// A favourite, or a folder (IsBook).
class TprmFavoriteItem : public TVQLItem {
public:
    // With a new braced GUID.
    TprmFavoriteItem();
    std::string ClassName() const override { return "TprmFavoriteItem"; }
    static const TPropTable Table;

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value) { FCaption = Value; }
    // Data kept for the target; empty for folders.
    const std::string& Data() const { return FData; }
    void SetData(const std::string& Value) { FData = Value; }
    bool IsBook() const { return FIsBook; }
    void SetIsBook(bool Value) { FIsBook = Value; }
    // A favourite: the target seed's name; a folder: its own key.
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    // The Name of the folder that holds it; empty at the top level.
    const std::string& Parent() const { return FParent; }
    void SetParent(const std::string& Value) { FParent = Value; }
    // The item's identity; not in the text form, so a list that stores its
    // items keeps it beside each text and sets it again on loading.
    const std::string& Guid() const { return FGuid; }
    void SetGuid(const std::string& Value) { FGuid = Value; }
    // "_Fav_" and the GUID without braces and hyphens.
    std::string SeedName() const;

private:
    std::string FCaption;
    std::string FData;
    bool FIsBook = false;
    std::string FName;
    std::string FParent;
    std::string FGuid;
};

class TprmFavoriteItems : public TVQLItems {
public:
    explicit TprmFavoriteItems(TprmSession* vSession = nullptr) : TVQLItems(true), FSession(vSession) {}
    std::string ClassName() const override { return "TprmFavoriteItems"; }

    TprmSession* Session() const { return FSession; }
    TprmFavoriteItem* Items(Integer Index) const { return static_cast<TprmFavoriteItem*>(GetItem(Index)); }

    // A favourite of that target, caption and data at the top level.
    TprmFavoriteItem* RegisterItem(const std::string& vName, const std::string& vCaption, const std::string& vData);
    // A folder named "Fav_" + yymmddhhnnss of now (two within a second share it).
    TprmFavoriteItem* RegisterBookItem(const std::string& vCaption);
    // Changes the favourite Find(vName) finds; nothing when none.
    void ReplaceItem(const std::string& vName, const std::string& vCaption, const std::string& vData);
    // The first item of that Name, letter case ignored; nullptr when none.
    TprmFavoriteItem* Find(const std::string& vName) const;
    // The first item of that Guid, letter case ignored; nullptr when none.
    TprmFavoriteItem* FindByGuid(const std::string& vGuid) const;
    void Load() { DoLoad(); }
    void Save() { DoSave(); }
    // The menu: a folder seed per folder under vParent, then a favourite seed
    // per favourite under its folder (or vParent); then DoCreateSeeds.
    void CreateSeeds(TSeedItems* vList, const std::string& vParent);

protected:
    std::unique_ptr<TVQLItem> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;
    virtual void DoCreateSeeds(TSeedItems* /*vList*/) {}
    virtual void DoLoad() {}
    virtual void DoSave() {}

private:
    TprmSession* FSession;
};

// The menu entry of one favourite: runs the seed of the favourite's Name.
class TprmFavoriteSeed : public TSeedItem {
public:
    // In vItems: named vItem's SeedName, its caption, under its folder (or
    // vParent), option doClone, the target the seed of vItems named vItem.Name.
    TprmFavoriteSeed(TSeedItems* vItems, TprmFavoriteItem* vItem, const std::string& vParent);
    explicit TprmFavoriteSeed(std::string vName) : TSeedItem(std::move(vName)) {}
    std::string ClassName() const override { return "TprmFavoriteSeed"; }

    TprmFavoriteItem* Item() const { return FItem; }
    // nullptr when the list had no seed of the favourite's name.
    TSeedItem* SeedItem() const { return FSeedItem; }
    void Assign(const TSeedItem& Source) override;

protected:
    // Runs the target with only "Favorite.Guid"; nothing without a target.
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override;
    std::string DoGetIconName() const override;
    std::string DoGetFallbackIconName() const override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TprmFavoriteSeed>(Name()); }

private:
    TSeedItem* FSeedItem = nullptr;    // not owned
    TprmFavoriteItem* FItem = nullptr; // not owned
};

// The submenu of one folder.
class TFavoriteFolderSeed : public TSubMenuSeed {
public:
    using TSubMenuSeed::TSubMenuSeed;
    std::string ClassName() const override { return "TFavoriteFolderSeed"; }

protected:
    std::string DoGetIconName() const override { return "FavoriteFolder"; }
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TFavoriteFolderSeed>(Name()); }
};
