#pragma once

// The dental chart's calibration: the dialog of its two maps, each tooth to
// the organ it bills and each kind of dental treatment to a medical service
// class. On OK the class map is written, then the teeth map, each in a
// transaction of its own: when the teeth map fails the class map stays
// written. Cancel writes nothing. Main thread only.

#include "modules/medical/medDBCtrls.h"
#include "modules/medical/medGrids.h"

#include "framework/designers/pmrStatusBar.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

class TmedEditDentalChartForm : public TmedForm {
    std::unique_ptr<TdntTeethMapsGrid> FTeethGrid;
    std::unique_ptr<TdntClassesMapsGrid> FClassesGrid;

public:
    TmedEditDentalChartForm();
    ~TmedEditDentalChartForm() override;
    std::string ClassName() const override { return "TmedEditDentalChartForm"; }

    TdntTeethMapsGrid& dntTeethMapsGrid;
    TdntClassesMapsGrid& dntClassesMapsGrid;
    TButton OKBtn;
    TButton CancelBtn;
    TpmrStatusBar StatusBar;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNone; }
};

namespace medEditDentalChart {
// Both maps read, edited in the dialog and, on OK, written; whether OK was chosen.
bool DoEditDentalChart();
} // namespace medEditDentalChart
