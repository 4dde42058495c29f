#pragma once

// A web site's pictures and offers (unit EditWsitPosters), each dialog for
// the site card's current site:
//   - TEditWsitPostersForm ("العرض"): the site's posters (WsitImages kind
//     100) by name, the selected one pictured; add, edit and delete (asking
//     first) through TWsitEditPosterForm (a name, which is required, a link
//     and a picture, stored as Base64 of its own format, empty without one);
//   - TEditWsitImagesForm ("العرض"): the icon, the logo and the default
//     material picture (kinds 1, 2, 3), one row a kind: a chosen file
//     replaces the kind's rows with its bytes, "مسح" deletes them; every
//     change is written at once;
//   - TWsitMbrDiscountsForm ("حسومات الباركود"): the site's barcode offers
//     in TWmbrdGrid, written on OK; Close after a change asks
//     "msgIgnoreChanges" first.
// The Do… routines do nothing for site 0. Main thread only.

#include "modules/store/stfDBCtrls.h"
#include "modules/store/stfGrids.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeDialogControls.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsList.h"

#include "platform/toolkit/tkExtCtrls.h"

#include <functional>
#include <memory>
#include <string>

namespace EditWsitPosters {

inline constexpr Integer KindIcon = 1;
inline constexpr Integer KindLogo = 2;
inline constexpr Integer KindDefMaterial = 3;
inline constexpr Integer KindPoster = 100;
// The open-picture dialog's filter.
inline constexpr const char* PictureFilter = "All|*.png;*.jpg";

// The posters of site vSite; true only when closed with OK (it has only Close).
bool DoEditWsitPosters(Integer vSite);
// Poster vUUID of the site; false for site 0 or an empty UUID; true when saved.
bool DoEditWsitPoster(Integer vSite, const std::string& vUUID);
// A new poster of the site; true when saved.
bool DoAddWsitPoster(Integer vSite);
bool DoEditWsitImages(Integer vSite);
void DoEditWsitMbrDiscounts(Integer vSite);
// The file the open-picture dialog chose; "" when cancelled.
std::string PickPicture();

} // namespace EditWsitPosters

// A picture that fills its place, centred, in proportion.
class TstfPicture : public TImage {
public:
    TstfPicture() {
        SetCenter(true);
        SetStretch(true);
    }
    std::string ClassName() const override { return "TstfPicture"; }
    // The Base64 text's picture; none for empty text or text that is no picture.
    void ShowBase64(const std::string& vText);
    bool Empty() const { return Picture().Empty(); }
};

class TEditWsitPostersForm : public TvqeForm {
public:
    TEditWsitPostersForm();
    ~TEditWsitPostersForm() override;
    std::string ClassName() const override { return "TEditWsitPostersForm"; }

    void Load(Integer vSite);
    void Reload();
    void ShowImage();
    void AddBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();

    TvqeDblClickable<TprmListBox> ImagesListBox;
    TstfPicture Image;
    TprmButton AddBtn;
    TprmButton EditBtn;
    TprmButton DeleteBtn;
    TprmButton CloseBtn;

protected:
    std::string DefaultsProfileName() override { return {}; }

private:
    Integer FID = 0;
};

class TWsitEditPosterForm : public TvqeForm {
public:
    TWsitEditPosterForm();
    ~TWsitEditPosterForm() override;
    std::string ClassName() const override { return "TWsitEditPosterForm"; }

    // Poster vUUID of site vSite into the controls (an empty UUID: a new one).
    void LoadData(Integer vSite, const std::string& vUUID);
    void SaveData();
    void ImageBtnClick();

    TprmEdit NameEdit;
    TprmEdit LinkEdit;
    TstfPicture Image;
    TprmButton ImageBtn;
    TprmButton OkBtn;
    TprmButton CancelBtn;

protected:
    std::string DefaultsProfileName() override { return {}; }
    void DoInitCloseValidators(Integer vCloseMode) override;

private:
    Integer FID = 0;
    std::string FUUID;
};

class TEditWsitImagesForm : public TvqeForm {
public:
    TEditWsitImagesForm();
    ~TEditWsitImagesForm() override;
    std::string ClassName() const override { return "TEditWsitImagesForm"; }

    void Load(Integer vSite);
    void ShowImage();
    // The file's picture for the selected kind (the kind's rows replaced).
    void SetImageFile(const std::string& vFileName);
    void EditBtnClick();
    void ClearBtnClick();
    Integer SelectedKind() const;

    TWebSitesEdit WebSitesEdit;
    TprmListBox ImagesListBox;
    TstfPicture Image;
    TprmButton EditBtn;
    TprmButton ClearBtn;
    TprmButton CloseBtn;

protected:
    std::string DefaultsProfileName() override { return {}; }

private:
    Integer FID = 0;
};

// The find box: F3 goes on to the grid.
class TWmbrdFindEdit : public TprmEdit {
public:
    std::string ClassName() const override { return "TWmbrdFindEdit"; }
    std::function<void(Word&, TShiftState)> OnFindNext;
    void KeyDown(Word& Key, TShiftState Shift) override;
};

class TWsitMbrDiscountsForm : public TstfForm {
    std::unique_ptr<TWmbrdGrid> FWmbrdGrid;

public:
    TWsitMbrDiscountsForm();
    ~TWsitMbrDiscountsForm() override;
    std::string ClassName() const override { return "TWsitMbrDiscountsForm"; }

    void SetWebSite(Integer vSite) { FWebSite = vSite; }
    void LoadData();
    void SaveData();
    bool ValidateClose(Integer vCloseMode) override;

    TWebSitesEdit WebSitesEdit;
    TWmbrdFindEdit FindEdit;
    TWmbrdGrid& WmbrdGrid;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string DefaultsProfileName() override { return {}; }

private:
    Integer FWebSite = 0;
};
