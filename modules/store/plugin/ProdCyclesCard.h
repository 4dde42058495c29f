#pragma once

// The production cycles' card of the store plug-in ("دورات الانتاج", seed
// "ProdCycles"): the cycles newest first, 350 a page, each with the
// activity of its device whose run covers it; a last row "Load More >>>"
// reads the next page when the cursor reaches it. Filtered by a text (bound,
// over the activity's note, dictate, number, device and mould; then only
// cycles inside an activity), a device and an activity. Cycles entered by
// hand (in navy) are added per device, edited and deleted here; a machine's
// own are not. TProdPagedGrid is the paging grid this card and the scrap
// card share, TProdPagedCardForm the card around it with its filter boxes. Main thread only; everything runs on the session's
// transaction.

#include "modules/store/stfDBCtrls.h"

#include "modules/stock/controls/stcDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/grids/prmColumns.h"

#include <functional>
#include <memory>
#include <string>

namespace ProdCyclesCard {

inline constexpr const char* SeedName = "ProdCycles";
inline constexpr Integer PageSize = 350;
inline constexpr TColor LoadMoreColor = 16748574; // red 30, green 144, blue 255
inline constexpr TColor ManualColor = 8388608;    // navy

// A page of cycles: the statement with the filters given (?Activity,
// ?Device, ?Text bound; ?Offset, ?Limit).
std::string CyclesSQL(bool vActivity, bool vDevice, bool vText);

} // namespace ProdCyclesCard

// A read-only list read a page at a time: LoadPage fills the next page and
// answers how many rows it read; a full page ends in the "Load More >>>"
// row, which, reached, is removed and the next page read.
class TProdPagedGrid : public TstfGrid {
public:
    std::string ClassName() const override { return "TProdPagedGrid"; }
    // The page reader: offset (the rows in the grid), limit; the rows read.
    std::function<Integer(Integer Offset, Integer Limit)> LoadPage;
    TprmCustomColumn* MoreColumn = nullptr;
    std::function<void()> OnDblClick;

    void Reload();
    void LoadNext();
    void DblClick() override {
        TstfGrid::DblClick();
        if (OnDblClick) OnDblClick();
    }

protected:
    void DoRowChanged(Integer OldRow, Integer NewRow) override;
};

// A card of one paged list under a row of filter boxes, as the cycles' and
// the scrap cards are: each box reloads the list once the card has started,
// "ID" of the card's parameters is the activity it filters by, and the
// current row's id is the list's tag (0 on the load-more row).
class TProdPagedCardForm : public TstfForm {
public:
    TProdPagedCardForm(const std::string& vName, const std::string& vCaption, Integer vWidth,
                       const std::string& vGridName);
    ~TProdPagedCardForm() override;
    std::string ClassName() const override { return "TProdPagedCardForm"; }

    void ReloadClick();
    Int64 CurrentID() const;

    TvqeFilterEdit FilterEdit;
    TprmEdit ActivityEdit;

protected:
    TProdPagedGrid& PagedGrid() const { return *FGrid; }
    // A filter box of the row, in column vColumn (from the reading side).
    void PlaceFilter(TprmCustomEdit& vEdit, const char* vName, const char* vLabel, Integer vColumn);
    // The activity typed into its box; 0 when it is no number.
    Int64 ActivityFilter() const;
    // Reads the page at vOffset of vLimit rows into the list; the rows read.
    virtual Integer LoadPage(Integer vOffset, Integer vLimit) = 0;
    void DoStartUp() override;
    void DoParamsChanged() override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }

private:
    std::unique_ptr<TProdPagedGrid> FGrid;
    bool FStarted = false;
};

class TProdCyclesCardForm : public TProdPagedCardForm {
public:
    TProdCyclesCardForm();
    ~TProdCyclesCardForm() override;
    std::string ClassName() const override { return "TProdCyclesCardForm"; }

    void EditClick();
    void DeleteClick();
    void NewClick(Integer vDevice);
    void IndicatorClick(Integer vRow);

    TProdPagedGrid& PactGrid;
    TstcAssetsEdit DeviceEdit;

    TprmCustomColumn* IDCol = nullptr;
    TprmCustomColumn* NumberCol = nullptr;
    TprmCustomColumn* UpTimeCol = nullptr;
    TprmCustomColumn* DownTimeCol = nullptr;
    TprmCustomColumn* DateCol = nullptr;
    TprmCustomColumn* NameCol = nullptr;
    TprmCustomColumn* ElementCol = nullptr;
    TprmCustomColumn* ModelCol = nullptr;
    TprmCustomColumn* FromDateCol = nullptr;
    TprmCustomColumn* ToDateCol = nullptr;
    TprmCustomColumn* CreateDateCol = nullptr;
    TprmCustomColumn* MunNumberCol = nullptr;

protected:
    void DoBuildLinks() override;
    Integer LoadPage(Integer vOffset, Integer vLimit) override;
};
