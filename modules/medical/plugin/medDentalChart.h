#pragma once

// The dental chart of a patient's visit: the teeth with the patient's billed
// dental treatments, the visit's patient, age, doctor and clinic, a menu of
// the clinic's medical services, and the treatments (service bill ids) of
// the tooth selected. Opened for a visit with its parameters "Patient",
// "Doctor", "Clinic", "msrvBills", "ReceiptMuniment", "Journal" and the texts
// "PntName", "DrName", "ClncName"; without a patient it shows an empty
// chart. Choosing a service opens the bill card for the selected tooth's
// organ; a double click on a treatment opens its bill; a bill saved reads
// the chart again. Main thread only; statements run on the session's
// transaction.

#include "modules/medical/dentures/Dentures.h"
#include "modules/medical/medCharts.h"
#include "modules/medical/medDBCtrls.h"
#include "modules/medical/medGrids.h"

#include "core/screens/vqeDialogControls.h"

#include "framework/controls/prmLabelControl.h"
#include "framework/grids/prmColumns.h"
#include "platform/toolkit/tkToolbars.h"

#include <memory>
#include <string>

// The treatments of one tooth: the service bill id and the service's name.
class TmedToothBillsGrid : public TmedGrid {
public:
    TmedToothBillsGrid();
    std::string ClassName() const override { return "TmedToothBillsGrid"; }

    TprmIntegerColumn* IDColCol = nullptr;
    TprmStringColumn* NameCol = nullptr;

protected:
    void CreateColumns() override;
};

class TmedDentalChartForm : public TmedForm {
    std::unique_ptr<TmedDBDenture> FChart;
    std::unique_ptr<TvqeDblClickable<TmedToothBillsGrid>> FGrid;

public:
    TmedDentalChartForm();
    ~TmedDentalChartForm() override;
    std::string ClassName() const override { return "TmedDentalChartForm"; }

    TmedDBDenture& medDBDenture;
    TvqeDblClickable<TmedToothBillsGrid>& mdsvGrid;
    TTBXToolbar Toolbar;
    TprmLabelControl InfoControl;

    // The clinic's services as the menu: groups as submenus ("_Item" + id).
    void BuildMenu();
    // The patient's dental bills read again; the selected tooth's list follows.
    void Reload();
    // The organ the selected tooth maps to; 0 when it maps to none.
    Integer CurrentOrgan() const;
    // A service chosen from the menu, for the selected tooth's organ.
    void MdsvClick(TTBCustomItem* Sender);
    // The bill of the treatment at the grid's cursor, for editing.
    void mdsvGridDblClick();

    Integer Patient() const { return FPatient; }
    Integer Doctor() const { return FDoctor; }
    Integer Clinic() const { return FClinic; }

protected:
    void DoParamsUpdated() override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }

private:
    void ToothChanged(TTooth& vTooth);

    Integer FPatient = 0;
    Integer FDoctor = 0;
    Integer FClinic = 0;
    Integer FmsrvBills = 0;
    Integer FReceiptMuniment = 0;
    Integer FJournal = 0;
    Integer FSrvGroup = 0;
    TTeethArray FMapArr;
};

namespace medDentalChart {
// The chart of the visit vParams names, shown modally; always true.
bool DoViewtDentalChart(const std::shared_ptr<IMiscParams>& vParams);
} // namespace medDentalChart

// The dental chart among the medical charts (registered once when the
// plug-in loads, taken off the registry when it unloads): executing it shows
// the chart of a visit, calibrating it the dental maps.
class TDentalChart : public TmedCustomChart {
public:
    std::string ClassName() const override { return "TDentalChart"; }

protected:
    void DoCalibrate(bool& vAccepted) override;
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vAccepted) override;
};
