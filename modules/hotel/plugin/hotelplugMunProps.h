#pragma once

// The settings page of the hotel's reception kinds, shown by the kind
// properties dialog (TvqeMunPropsForm) beside the bill kinds' pages: the
// sale kind of the bills a booking's sales are written on ("مستند البيع").
// ReadData sets the edit from the kind, WriteData stores it back, and the
// dialog saves the kind. Main thread only.

#include "modules/hotel/controls/htlClassesKinds.h"

#include "modules/stock/controls/stcDBCtrls.h"

#include "core/users/vqClasses.h"

#include <string>

// "الاستقبال" of a reception kind.
class ThotelplugReceptionMunPropsForm : public TMunForm<ThtlReceptionMuniment> {
public:
    ThotelplugReceptionMunPropsForm();
    ~ThotelplugReceptionMunPropsForm() override;
    std::string ClassName() const override { return "ThotelplugReceptionMunPropsForm"; }
    void ReadData() override;
    void WriteData() override;

    TstcSaleMunimentsEdit SaleMunimentEdit;
};

namespace hotelplugMunProps {
// The page listed for the reception kinds' GUID (once per process).
void Register();
} // namespace hotelplugMunProps
