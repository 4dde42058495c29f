#pragma once

// The bases of the accounting controls (unit vqaDBCtrls) that the modules
// above it make their own of too: the balance column of the look-ups'
// drop-downs and browse windows, and the filter templates (a data field
// against the element chosen in an edit, a like condition on a text field,
// a date field against the date chosen, and the descriptor filters of the
// elements of one descriptor group). A named filter kind is one line:
// VQA_FILTER_CLASS(TvqaVouDocFilter, TvqaTextFilter<vqaDBCtrls::sVouDoc,
// vqaDBCtrls::VouDocFilterID>) declares the class, whose class name (under
// which it is registered and stored) is its own.

#include "core/model/vqeFilters.h"

#include "framework/dbcontrols/prmDateFilters.h"
#include "framework/grids/prmColumns.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlObjects.h"

#include <memory>
#include <string>
#include <vector>

// A balance: its magnitude, on the side opposite to ordinary text (the left
// in right-to-left layout), vertically centred on one line with Latin
// digits; maroon for 0 or less, green above.
class TvqaBalanceColumn : public TprmCurrencyColumn {
public:
    std::string ClassName() const override { return "TvqaBalanceColumn"; }
    // The active row's cell takes the balance's magnitude and its colour.
    void SetBalance(Currency vBalance);
    // Row vRow's cell shows the balance with its sign, as money, in its
    // colour (the browse windows' rows).
    void ShowSignedBalance(Integer vRow, Currency vBalance);

protected:
    TTextFlags DoGetTextFlags() override;
};

// The data filters: the field against the element chosen in an edit of
// class EditName.
template <const char* KindName, Integer KindID, const char* EditName>
class TvqaDataFilter : public TSQLCustomDataFilter {
protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override {
        TSQLCustomDataFilter::DoInitSQLFilterData(Data);
        Data.Name = KindName;
        Data.FilterID = KindID;
        Data.EditClass = EditName;
    }
};

// The text filters: a like condition on the field.
template <const char* KindName, Integer KindID> class TvqaTextFilter : public TSQLCustomTextFilter {
protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override {
        TSQLCustomTextFilter::DoInitSQLFilterData(Data);
        Data.Name = KindName;
        Data.FilterID = KindID;
        Data.EditClass = "TprmEdit";
    }
};

// The date filters: the field's date against the date chosen.
template <const char* KindName, Integer KindID> class TvqaDateFilter : public TSQLCustomDateFilter {
protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override {
        TSQLCustomDateFilter::DoInitSQLFilterData(Data);
        Data.Name = KindName;
        Data.FilterID = KindID;
        Data.EditClass = "TprmDateEdit";
    }
};

// The descriptor filters of the elements of descriptor group Guid (also the
// filter's name); each new item is a Self.
template <class Self, const char* Guid, Integer KindID> class TvqaGroupDscFilter : public TvqeCustomDscFilter {
protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override {
        TvqeCustomDscFilter::DoInitSQLFilterData(Data);
        Data.FilterID = KindID;
        Data.FilterName = Guid;
    }
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override {
        TvqeCustomDscFilter::DoEnumDscGuids(Guids);
        Guids.emplace_back(Guid);
    }
    std::unique_ptr<TvqeCustomDscFilter> NewItem() const override { return rtl::New<Self>(); }
};

// A filter kind of one of the templates above under its own class name (a
// kind that adds to its template declares its class itself).
#define VQA_FILTER_CLASS(Class, ...)                                                                                   \
    class Class : public __VA_ARGS__ {                                                                                 \
    public:                                                                                                            \
        std::string ClassName() const override { return #Class; }                                                      \
    }
