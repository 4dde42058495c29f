#pragma once

// The main program's controls (unit vqmCtrls).
//
// TvqeBookFavoritesBox is a combo box of the favourite folders of the ERP
// session's user: an empty first item, then one item per folder of the
// session's favourites, in list order, with the folder's caption as text and
// its name as name. Without a session only the empty item is listed. The
// items are made when the box is loaded, or again with CreateRuntimeItems.
// Main thread only.

#include "framework/controls/prmCtrlsCombo.h"

#include <string>

class TvqeBookFavoritesBox : public TprmComboBox {
public:
    std::string ClassName() const override { return "TvqeBookFavoritesBox"; }

protected:
    void DoCreateRuntimeItems() override;
};
