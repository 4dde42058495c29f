#pragma once

// The own points' offers ("العروض", seed "VqposOffers"): the list of
// VqposOffers with a find text over id, name and code; the offer editor,
// whose item changes stay in the offer object until the list stores it on
// OK (a cancelled editor discards them); and the item editor, whose three
// condition amounts and three discount controls each exclude the others.

#include "modules/datasync/controls/dasCtrls.h"
#include "modules/datasync/controls/dasDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <functional>
#include <memory>
#include <string>

class TvqposOffer;
class TvqposOfferItem;

namespace VqposOffers {
inline constexpr const char* NoNameMsg = "يجب ادخال اسم";
inline constexpr const char* NoValueMsg = "لم يتم تحديد اي قيمه";
inline constexpr const char* CancelMsg = "الغاء التعديلات";
// "العرض", the editors' caption and the discount's heading, with a trailing
// blank: the store's plain "العرض" is a width.
inline constexpr const char* OfferCaption = "العرض ";
// The offer editor on vOffer, modally; true on OK (the offer then holds
// the header's values).
bool DoEditOffer(TvqposOffer& vOffer);
// The item editor on vItem, modally; true on OK (the item then holds the
// controls' values).
bool DoEditOfrItem(TvqposOfferItem& vItem);
} // namespace VqposOffers

// A double click runs OnDoubleClick.
class TVqposOffersGrid : public TdasGrid {
public:
    std::string ClassName() const override { return "TVqposOffersGrid"; }
    std::function<void()> OnDoubleClick;
    void DblClick() override {
        TdasGrid::DblClick();
        if (OnDoubleClick) OnDoubleClick();
    }
};

class TVqposOffersForm : public TvqeForm {
public:
    TVqposOffersForm();
    ~TVqposOffersForm() override;
    std::string ClassName() const override { return "TVqposOffersForm"; }

    std::unique_ptr<TVqposOffersGrid> OffersGridOwned;
    TVqposOffersGrid& OffersGrid;
    TprmCustomColumn *NameCol = nullptr, *CodeCol = nullptr, *FromDateCol = nullptr, *ToDateCol = nullptr,
                     *NoteCol = nullptr, *InActiveCol = nullptr;
    TPanel FindPanel;
    TprmEdit FindEdit;

    void Reload();
    // The current row's offer.
    void EditOffer();
    // The offer of vID (0: a new one) in the editor; stored and listed on OK.
    void EditOffer(Int64 vID);
    void DeleteClick();

protected:
    // The links again with the form's parameters.
    void DoParamsChanged() override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoBuildLinks() override;
};

class TEditVqposOfferForm : public TvqeForm {
public:
    TEditVqposOfferForm();
    ~TEditVqposOfferForm() override;
    std::string ClassName() const override { return "TEditVqposOfferForm"; }

    TvqposOffer* FOffer = nullptr; // the opener's
    TprmEdit NameEdit, CodeEdit;
    TprmDateEdit FromDateEdit, ToDateEdit;
    TprmCheckBox InActiveChk;
    TLabel ItemsLbl;
    std::unique_ptr<TVqposOffersGrid> OfrItemsGridOwned;
    TVqposOffersGrid& OfrItemsGrid;
    TprmCustomColumn *NameCol = nullptr, *InActiveCol = nullptr;

    void Load();
    void Save();
    void Reload();
    void NewItemClick();
    // The current row's item.
    void EditShofItem();
    void EditShofItem(TvqposOfferItem* vItem);
    // After "accounts->msgDeleteOffer", the current item taken out of the offer.
    void DeleteItemClick();
    void UpdateBarcodesClick();

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    void DoBuildLinks() override;
    void DoInitCloseValidators(Integer vCloseMode) override;
};

class TEditVqposOfrItemForm : public TvqeForm {
public:
    TEditVqposOfrItemForm();
    ~TEditVqposOfrItemForm() override;
    std::string ClassName() const override { return "TEditVqposOfrItemForm"; }

    TprmEdit NameEdit;
    TLabel ConditionsLbl, DiscountLbl;
    TDasBarcodesEdit MaterialEdit;
    TVqposMatGroupsEdit GroupEdit;
    TprmEdit WhenTotalEdit, WhenMatQntEdit, WhenMatTotalEdit;
    TprmCheckBox IsSingleChk, IsByQntTotalChk;
    TprmEdit DiscountRateEdit, DiscountEdit;
    TprmCheckBox DiscountTaxChk;
    TprmCheckBox InActiveChk;
    TButton OKBtn, CancelBtn;

    void Load(const TvqposOfferItem& vItem);
    void Save(TvqposOfferItem& vItem) const;

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }

private:
    // The rules of exclusion, under the form's change lock.
    void ConditionChanged(TprmEdit* vSender);
    void DiscountChanged(TControl* vSender);
};
