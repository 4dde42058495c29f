// The main program's controls.

#include "core/shell/vqmCtrls.h"

#include "core/session/vqeSessions.h"

// Adds to whatever items the base class makes. The blank item goes in before the session check,
// and favourites that are not books are skipped, so an item's position is not its favourite's
// index.
void TvqeBookFavoritesBox::DoCreateRuntimeItems() {
    TprmComboBox::DoCreateRuntimeItems();
    TprmListItems& items = *Items();
    items.Add({}, {}, 0, nullptr, -1);
    TvqeSession* session = vqeSession();
    if (session == nullptr) return;
    const TprmFavoriteItems& favorites = *session->GetFavorites();
    for (Integer i = 0; i < favorites.Count(); ++i)
        if (const TprmFavoriteItem* favorite = favorites.Items(i); favorite->IsBook())
            items.Add(favorite->Caption(), favorite->Name());
}
