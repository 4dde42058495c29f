#pragma once

// "الطلبيات": the settings page of the order kinds' own options, shown by
// the kind properties dialog (TvqeMunPropsForm) beside the bills' pages. A
// kind shows the options it publishes only, in one order: the kinds of the
// documents made from it (the sale bill of a bill quotation, the request of
// a quotation, the delivery, repeal and production dictate of a request),
// the debit and credit accounts its voucher books, its day counts, the
// reminder message and its switches. ReadData sets the controls from the
// kind, WriteData stores them back, and the dialog saves the kind. Main
// thread only.

#include "modules/orders/records/ordClassesKinds.h"

#include "core/users/vqClasses.h"

#include <memory>
#include <string>
#include <vector>

class TControl;

class TorderplugMunPropsForm : public TMunForm<TCustomOrderMuniment> {
public:
    TorderplugMunPropsForm();
    ~TorderplugMunPropsForm() override;
    std::string ClassName() const override { return "TorderplugMunPropsForm"; }
    void ReadData() override;
    void WriteData() override;

    // The control of option vName ("SaleMunimentEdit" ... by the option's
    // name and its kind of control); nullptr for an option the page has not.
    TControl* OptionControl(const std::string& vName) const;

    struct TOption;

private:
    // Shows the options the kind publishes, two columns, once.
    void PlaceOptions();
    std::vector<std::unique_ptr<TOption>> FOptions;
    bool FPlaced = false;
};

namespace orderplugMunProps {

// The page listed for every order kind's guid; once per process.
void Register();

} // namespace orderplugMunProps
