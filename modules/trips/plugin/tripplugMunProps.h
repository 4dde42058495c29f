#pragma once

// The settings pages of the trips kinds, shown by the kind properties dialog
// (TvqeMunPropsForm): the trip order kind's accounts (revenue and expense,
// which the activation needs; cash and tax), tax rate and currency, and the
// trips payment kind's cash account and currency. ReadData sets the controls
// from the kind, WriteData stores them back, and the dialog saves the kind;
// a look-up edit holds the id of the chosen row (0 for none). Main thread
// only.

#include "modules/trips/trsClasses.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsEdit.h"

#include <string>

// "الحسابات" of a trip order kind.
class TtripplugOrderMunPropsForm : public TMunForm<TTripOrderMuniment> {
public:
    TtripplugOrderMunPropsForm();
    ~TtripplugOrderMunPropsForm() override;
    std::string ClassName() const override { return "TtripplugOrderMunPropsForm"; }
    void ReadData() override;
    void WriteData() override;

    TvqaAccountsEdit AccRevenueEdit;
    TvqaAccountsEdit AccExpenseEdit;
    TvqaAccountsEdit AccCashEdit;
    TvqaAccountsEdit AccTaxEdit;
    TprmEdit TaxRateEdit;
    TvqaCurrenciesEdit DefCurEdit;
};

// "الحسابات" of a trips payment kind.
class TtripplugPayMunPropsForm : public TMunForm<TTripsPayMuniment> {
public:
    TtripplugPayMunPropsForm();
    ~TtripplugPayMunPropsForm() override;
    std::string ClassName() const override { return "TtripplugPayMunPropsForm"; }
    void ReadData() override;
    void WriteData() override;

    TvqaAccountsEdit AccCashEdit;
    TvqaCurrenciesEdit DefCurEdit;
};

namespace tripplugMunProps {
// The pages listed for the trips kinds' GUIDs (once per process).
void Register();
} // namespace tripplugMunProps
