#pragma once

// The outside points' offers (seed "TrvOffers", "العروض"): the offers newest
// first, each edited in TEditTrvOfferForm (name, code, dates, active); an
// offer's items listed in TEditTrvOfferItemForm, each edited in
// TEditShofItemForm (the conditions under "الشروط", the offer under
// "العرض"). An empty number edit stores null and a null column shows an
// empty edit; a look-up left empty stores null. Deleting an offer deletes
// its items with it in one transaction. The synchroniser sends the offers
// to the points when it syncs their master data.

#include "modules/datasync/controls/dasDBCtrls.h"
#include "modules/datasync/controls/dasCtrls.h"

#include "core/screens/vqeDscEdits.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <functional>
#include <memory>
#include <string>

namespace TrvOffers {
inline constexpr const char* NoNameMsg = "يجب ادخال اسم";
// The offer editor on vID (0: a new offer); true when it closed with OK (and wrote).
bool DoEditTrvOffer(Int64 vID);
// The item editor on vID (0: a new item of offer vOffer); true when it closed with OK.
bool DoEditShofItem(Int64 vID, Int64 vOffer);
// The items of offer vOffer, modally; nothing (false) for 0.
bool DoEditTrvOfferItems(Int64 vOffer);
} // namespace TrvOffers

// A list whose double click runs OnDoubleClick.
class TtrvOffersGrid : public TdasGrid {
public:
    TtrvOffersGrid();
    std::string ClassName() const override { return "TtrvOffersGrid"; }
    std::function<void()> OnDoubleClick;
    void DblClick() override;
};

class TTrvOffersForm : public TdasForm {
public:
    TTrvOffersForm();
    ~TTrvOffersForm() override;
    std::string ClassName() const override { return "TTrvOffersForm"; }

    std::unique_ptr<TtrvOffersGrid> DataGridOwned;
    TtrvOffersGrid& DataGrid;
    TprmCustomColumn *NameCol = nullptr, *CodeCol = nullptr, *FromDateCol = nullptr, *ToDateCol = nullptr,
                     *IsActiveCol = nullptr, *NoteCol = nullptr;

    // Every offer newest first, the same row position current again.
    void Reload();
    // The offer editor on the current row (none: a new offer); the list again after OK.
    void EditOffer();
    void NewOffer();
    // After "accounts->msgDeleteSelected", the current offer and its items deleted.
    void DeleteOffer();
    void EditItems();

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoBuildLinks() override;
};

class TEditTrvOfferForm : public TdasForm {
public:
    TEditTrvOfferForm();
    ~TEditTrvOfferForm() override;
    std::string ClassName() const override { return "TEditTrvOfferForm"; }

    TprmEdit NameEdit, CodeEdit;
    TprmDateEdit FromDateEdit, ToDateEdit;
    TprmCheckBox IsActiveChk;

    void Load(Int64 vID);
    // Updates the loaded offer or inserts a new one; the new one's id is kept.
    void Write();
    Int64 ID() const { return FID; }
    bool CloseQuery() override;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }

private:
    Int64 FID = 0;
};

class TEditTrvOfferItemForm : public TdasForm {
public:
    TEditTrvOfferItemForm();
    ~TEditTrvOfferItemForm() override;
    std::string ClassName() const override { return "TEditTrvOfferItemForm"; }

    TprmEdit NameEdit;
    std::unique_ptr<TtrvOffersGrid> ItemsGridOwned;
    TtrvOffersGrid& ItemsGrid;
    TprmCustomColumn *NameCol = nullptr, *MaterialCol = nullptr, *IsActiveCol = nullptr;
    Int64 FOffer = 0;

    void Reload();
    // The item editor on the current row (vNew or none: a new item); the list again after OK.
    void EditShofItem(bool vNew = false);
    void DeleteShofItem();
    // The synchronised barcodes brought up to date, so that a new material can be chosen.
    void UpdateBarcodesClick();

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    void DoBuildLinks() override;
};

class TEditShofItemForm : public TdasForm {
public:
    TEditShofItemForm();
    ~TEditShofItemForm() override;
    std::string ClassName() const override { return "TEditShofItemForm"; }

    TprmEdit NameEdit;
    TprmCheckBox IsActiveChk;
    TLabel WhenLbl, OfferLbl;
    TvqeDscListEdit WhenGroupEdit;
    TDasBarcodesEdit WhenMaterialEdit;
    TprmEdit WhenMatBarcodeEdit;
    TprmNumberEdit WhenScoresEdit, WhenTotalEdit, WhenItemTotalEdit, WhenItemQntEdit;
    TprmCheckBox WhenForEachChk, WhenAnyMaterialChk, WhenShareValuesChk;
    TDasBarcodesEdit MaterialEdit;
    TprmEdit MatBarcodeEdit;
    TprmNumberEdit PriceEdit, QntEdit, DiscountEdit, LimitEdit;
    TprmCheckBox IsBonusChk;

    void Load(Int64 vID, Int64 vOffer);
    // Updates the loaded item's nineteen columns, or inserts them under the offer.
    void Write();
    Int64 ID() const { return FID; }
    bool CloseQuery() override;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }

private:
    Int64 FID = 0;
    Int64 FOffer = 0;
};
