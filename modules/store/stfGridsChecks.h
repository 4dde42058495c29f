#pragma once

// The web screens' check lists: the countries of a country group, the web
// users of a user group (both stored in the record's integer array), the
// currencies a site sells in (a JSON array of ids, or of objects with each
// currency's code and rounding), the countries a site sells to (objects
// with each country's settings) and the shippers of a site. Rows come in
// ascending id order, unchecked; the JSON forms are compact, a 0 or empty
// member left out. Main thread only.

#include "modules/store/stfClassesLists.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/objects/prmClassesLists.h"

#include <memory>
#include <string>

// The candidates of a key array read from one table, one row each.
class TstfKeyArrayGrid : public TvqeArrayDBGrid {
public:
    std::string ClassName() const override { return "TstfKeyArrayGrid"; }

protected:
    void DoInitDBInfo() override;
    void DoInitGridData() override;
    // Reads the candidates into vKeys.
    virtual void DoFillKeys(TKeyArray& /*vKeys*/) {}
    bool IsChecked(Integer vRow) const;
    void SetRowChecked(Integer vRow, bool vValue);
    // The first row of that id; -1 when none.
    Integer RowOfID(Int64 vID) const;

private:
    TKeyArray FKeys;
};

// A country group's countries ("WcgpItems").
class TwebCountriesGrid : public TstfKeyArrayGrid {
public:
    std::string ClassName() const override { return "TwebCountriesGrid"; }

protected:
    void DoInitDBInfo() override;
    void DoFillKeys(TKeyArray& vKeys) override;
};

// A user group's web users ("WugpItems"), the e-mail as the code.
class TwebUsersGrid : public TstfKeyArrayGrid {
public:
    std::string ClassName() const override { return "TwebUsersGrid"; }

protected:
    void DoInitDBInfo() override;
    void DoFillKeys(TKeyArray& vKeys) override;
};

// The currencies, read again at each InitGridData; as JSON the checked
// rows' ids in row order ("[1,3]"); reading one takes its integers only.
class TstfWCurrencyGrid : public TstfKeyArrayGrid {
public:
    std::string ClassName() const override { return "TstfWCurrencyGrid"; }
    virtual std::string AsJsonArray();
    // Text that is no JSON array leaves every row unchecked.
    virtual void SetAsJsonArray(const std::string& vText);

protected:
    void DoFillKeys(TKeyArray& vKeys) override;
};

// The currencies with each one's code and rounding on the site:
// [{"CurID":1,"CurCode":"SAR","CurRound":"0.05"}] for the checked rows.
class TstfWcurgpGrid : public TstfWCurrencyGrid {
public:
    std::string ClassName() const override { return "TstfWcurgpGrid"; }
    std::string AsJsonArray() override;
    void SetAsJsonArray(const std::string& vText) override;
    TprmCustomColumn* CurCodeCol() const { return FCurCodeCol; }
    TprmCustomColumn* CurRoundCol() const { return FCurRoundCol; }

protected:
    void DoInitDBInfo() override;

private:
    TprmCustomColumn* FCurCodeCol = nullptr;
    TprmCustomColumn* FCurRoundCol = nullptr;
};

// The countries a site sells to, every one a row, with its region, sale
// kind, page address, currency lock, largest order and note; as JSON every
// row (also the unchecked ones, "CntActive" false):
// [{"CntActive":true,"CntID":1,"CntRegion":2,"CntMuniment":32,"CntUrl":"...",
//   "CntLockCurrency":false,"CntMaxOrder":1500,"CntNote":"..."}], a 0 or
// empty member left out, the two flags always written.
class TstfWebCountriesGrid : public TstfKeyArrayGrid {
public:
    std::string ClassName() const override { return "TstfWebCountriesGrid"; }
    std::string AsJsonArray();
    // Unchecks every row and clears its region; then each object's row
    // (by "CntID") takes its members. A region not among the loaded ones
    // shows no name. Text that is no JSON array leaves every row unchecked.
    void SetAsJsonArray(const std::string& vText);
    TprmCustomColumn* RegionCol() const { return FRegionCol; }
    TprmCustomColumn* SaleMunCol() const { return FSaleMunCol; }
    TprmCustomColumn* UrlCol() const { return FUrlCol; }
    TprmCustomColumn* LockCurrencyCol() const { return FLockCurrencyCol; }
    TprmCustomColumn* MaxOrderCol() const { return FMaxOrderCol; }
    TprmCustomColumn* NoteCol() const { return FNoteCol; }

protected:
    void DoInitDBInfo() override;
    void DoInitGridData() override;
    void DoFillKeys(TKeyArray& vKeys) override;

private:
    TKeyArray FRegions;
    TprmCustomColumn* FRegionCol = nullptr;
    TprmCustomColumn* FSaleMunCol = nullptr;
    TprmCustomColumn* FUrlCol = nullptr;
    TprmCustomColumn* FLockCurrencyCol = nullptr;
    TprmCustomColumn* FMaxOrderCol = nullptr;
    TprmCustomColumn* FNoteCol = nullptr;
};

// The shippers of one site, each row named by the shipper's UUID (its code,
// hidden). A new site rebuilds the rows, all unchecked.
class TstfWsitShippersGrid : public TvqeArrayDBGrid {
public:
    ~TstfWsitShippersGrid() override;
    std::string ClassName() const override { return "TstfWsitShippersGrid"; }
    Integer WebSite() const { return FWebSite; }
    void SetWebSite(Integer vSite);
    // The checked shippers' UUIDs in row order as "{a,b}"; "" with none.
    std::string AsUUIDArray();
    // Checks exactly the shippers whose UUIDs the array holds.
    void SetAsUUIDArray(const std::string& vValue);

protected:
    void DoInitDBInfo() override;
    void DoInitGridData() override;

private:
    Integer FWebSite = 0;
    std::unique_ptr<TWsitShippers> FShippers;
};
