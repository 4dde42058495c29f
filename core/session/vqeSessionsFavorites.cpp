// Part of the unit vqeSessions: the user's shortcuts, favourites and the recent connections' menu.

#include "core/session/vqeSessions.h"

#include "framework/engines/prmVQL.h"
#include "framework/objects/prmClassesLogger.h"

namespace {

// These names are also storage keys: the profile entry and the Registry section are found by them,
// and the menu entries are looked up by the last two. Changing one leaves saved data unread.
constexpr const char* cShortCuts = "ShortCuts";
constexpr const char* cFavorites = "Favorites";
constexpr const char* cRecents = "Recents";

// The favourites of the logged-in user: one Registry row each in section
// "Favorites" with the user's id as data, named by the favourite's GUID and
// holding its object text.
class TvqeFavoriteItems : public TprmFavoriteItems {
public:
    explicit TvqeFavoriteItems(TvqeSession* vSession) : TprmFavoriteItems(vSession), FSession(vSession) {}
    std::string ClassName() const override { return "TvqeFavoriteItems"; }

protected:
    void DoLoad() override {
        // Clearing comes before the user test, so a session without a user ends with an empty list
        // rather than the previous user's.
        Clear();
        if (FSession->UserID() == 0) return;
        TvqeRegItems rows(*FSession);
        rows.EnumItems(cFavorites, FSession->UserID());
        for (Integer i = 0; i < rows.Count(); ++i) {
            auto item = rtl::New<TprmFavoriteItem>();
            try {
                // The try covers a single row: a favourite that cannot be read is logged and
                // skipped, and the rest still load.
                prmVQL::vqlReadObject(item.get(), rows.Items(i).Value);
            } catch (const std::exception& error) {
                prmClasses::LogErr(rtl::Format("Cannot read the favourite \"%s\": %s",
                                               {rows.Items(i).Name, std::string(error.what())}));
                continue;
            }
            // Set after the object text is read, so the row's name decides the GUID whatever the
            // text held.
            item->SetGuid(rows.Items(i).Name);
            Add(std::move(item));
        }
    }
    void DoSave() override {
        if (FSession->UserID() == 0) return;
        // All texts are made before the delete below, so a favourite that fails to write raises
        // while the stored rows are still intact.
        std::vector<std::pair<std::string, std::string>> rows;
        for (Integer i = 0; i < Count(); ++i)
            rows.emplace_back(Items(i)->Guid(), prmVQL::vqlWriteObject(Items(i)));
        // The user's section is replaced as a whole, which also drops rows of favourites removed
        // from the list; an empty list only deletes.
        FSession->DeleteRegistry(cFavorites, FSession->UserID());
        if (!rows.empty()) FSession->WriteRegistryItems(cFavorites, FSession->UserID(), rows);
    }

private:
    // Not owned; the session must outlive this list.
    TvqeSession* FSession;
};

} // namespace

std::unique_ptr<TprmFavoriteItems> TvqeSession::CreateFavorites() {
    return rtl::New<TvqeFavoriteItems>(this);
}

void TvqeSession::LoadUserSeeds() {
    FShortCuts->Clear();
    const std::string text = ReadProfile(cShortCuts);
    try {
        if (!text.empty()) FShortCuts->SetVQLString(text);
    } catch (const std::exception& error) {
        // Drops whatever was set before the failure, and the favourites still load afterwards.
        FShortCuts->Clear();
        prmClasses::LogErr(rtl::Format("Cannot read \"%s\": %s", {std::string(cShortCuts), std::string(error.what())}));
    }
    GetFavorites()->Load();
}

void TvqeSession::SaveUserSeeds() {
    // Without a user there is no profile to write to.
    if (FUserID == 0 || !DBConnected()) return;
    try {
        // Both saves share one try, so a failure here skips the favourites too; it is logged and
        // not passed on.
        WriteProfile(FUserID, cShortCuts, FShortCuts->VQLString());
        GetFavorites()->Save();
    } catch (const std::exception& error) {
        prmClasses::LogErr(rtl::Format("Cannot keep the shortcuts and favourites: %s", {std::string(error.what())}));
    }
}

void TvqeSession::DoLoadCapsules() {
    TprmPGSession::DoLoadCapsules();
    if (FLoginUser == nullptr) return;
    TSeedItems* capsules = Capsules();
    // Find keeps a repeated load from adding the submenu twice.
    if (capsules->Find(cRecents) == nullptr)
        TSeedItem::Create<TSubMenuSeed>(capsules, cRecents, "الاتصالات الأخيرة", "", TSeedOptions{doSubMenu});
    prmEngines::RecentItems()->RegisterSeeds(cRecents, capsules);
    if (capsules->Find(cFavorites) == nullptr)
        TSeedItem::Create<TSubMenuSeed>(capsules, cFavorites, "المفضلة", "", TSeedOptions{doSubMenu});
    GetFavorites()->CreateSeeds(capsules, cFavorites);
    // Last, so that the seeds registered above are already among the capsules when the shortcuts
    // are applied.
    capsules->ApplyShortCuts(*FShortCuts);
}
