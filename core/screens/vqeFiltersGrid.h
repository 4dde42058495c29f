#pragma once

// The filters grid of a report form: each row picks a filter (a record
// property or a descriptor), its value and, for descriptors, a comparison.
// Its object text is a TvqlFilterDataList.

#include "core/model/vqeFilters.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/users/vqCtrls.h"

#include "framework/grids/prmTypedColumns.h"

#include <memory>
#include <string>

// The filter of the row: its choices are the filters of CreateFilters, the
// cell's tag the filter's index.
class TvqeFiltersCol : public TprmComboColumn {
public:
    std::string ClassName() const override { return "TvqeFiltersCol"; }
    TCustomSQLFilters* Filters() const { return FFilters.get(); }
    // The registry's filters of the ids, in order; the choices follow.
    void CreateFilters(const TprmIntegerList& vIDList);
    // The row's filter; nullptr when none is chosen.
    TCustomSQLFilter* RowFilter(Integer vRow) const;
    // The current row's filter; nullptr when none is chosen.
    TCustomSQLFilter* AsSQLFilter() const;

protected:
    void DoCreateRunTimeItems() override;

private:
    std::unique_ptr<TCustomSQLFilters> FFilters;
};

// The value: its kind and its editor follow the row filter's editor class
// (a descriptor filter's: its type's); a list editor gets the filter's
// descriptor and the cell's ids.
class TvqeFilterValueCol : public TprmTypedColumn {
public:
    std::string ClassName() const override { return "TvqeFilterValueCol"; }
    TprmColDataType ColDataType(Integer Row) const override;
    // The editor class the row's filter names; "" without one.
    std::string RowEditClass(Integer Row) const;

protected:
    TprmTypedEditClass DoGetEditClass(Integer Row) override;
    void DoTypedEditCreated(TWinControl* Edit, Integer Row) override;

private:
    const TCustomSQLFilter* RowFilter(Integer Row) const;
};

// The comparison codes 0 to 5.
class TvqeCompareColumn : public TprmComboColumn {
public:
    std::string ClassName() const override { return "TvqeCompareColumn"; }

protected:
    void DoCreateRunTimeItems() override;
};

// Flat (sknNone), without scroll bars or row indicator, its caption shown.
class TvqeFiltersGrid : public TvqeGrid {
public:
    TvqeFiltersGrid();
    std::string ClassName() const override { return "TvqeFiltersGrid"; }
    TvqeFiltersCol* FiltersCol() const { return FFiltersCol; }
    TvqeFilterValueCol* ValueCol() const { return FValueCol; }
    TvqeCompareColumn* CompareCol() const { return FCompareCol; }

    // The rows with a filter, each a new filter of its class.
    std::unique_ptr<TvqlFilterDataList> CreateVQLFilterDataList() const;
    std::string VQLString() const;
    // Rows from object text; a row whose filter is not offered stays empty.
    void SetVQLString(const std::string& Value);
    // The rows' filters without values (Text and DataString empty, Compare 0).
    std::string FiltersVQLString() const;

protected:
    void CreateColumns() override;

private:
    TvqeFiltersCol* FFiltersCol = nullptr;
    TvqeFilterValueCol* FValueCol = nullptr;
    TvqeCompareColumn* FCompareCol = nullptr;
};

// A pick list of filters: caption Caption, name Name, tag the index and
// object the filter, in list order. Filters are DoGetFilters's: the edit's
// own list here, which descendants fill or replace.
class TvqeCustomFiltersEdit : public TvqeListEdit {
public:
    std::string ClassName() const override { return "TvqeCustomFiltersEdit"; }
    TCustomSQLFilters* Filters() { return DoGetFilters(); }
    void SetFilterList(std::unique_ptr<TCustomSQLFilters> Value) { FFilters = std::move(Value); }

protected:
    virtual TCustomSQLFilters* DoGetFilters() { return FFilters.get(); }
    // The items cleared, then one per filter while the edit is locked.
    void DoCreateRuntimeItems() override;

private:
    std::unique_ptr<TCustomSQLFilters> FFilters;
};
