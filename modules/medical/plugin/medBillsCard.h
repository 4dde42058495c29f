#pragma once

// The medical bill card: the dialog in which one medical service bill is
// made or changed (a service given to a patient by a doctor in a clinic,
// with its quantity, price, discount, tax, descriptors, expenses, organ and
// treatment). A new bill is prepared from the service's settings; the
// patient's or the service's discount rate, the larger, is fixed on the
// card. The amounts follow each other as medBillAmounts keeps them; a typed
// sum over a quantity gives the price and is written as typed. An existing
// bill of a locked journal shows no accept button and fixed amounts. On
// acceptance the bill is written (the medical writer: the bill, its medical
// row, taxes and voucher) with its descriptors in one level of the
// session's transaction; a failure rolls it back and reaches the caller. A
// new bill is then printed: always with auto-print, else only when its kind
// prints by itself. The side links of a written bill add a state at once
// and open its attachments. Main thread only.

#include "modules/medical/medClassesBills.h"
#include "modules/medical/medDBCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/services/srvDBCtrls.h"
#include "modules/services/srvGrids.h"
#include "modules/stock/controls/stcDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/designers/pmrStatusBar.h"
#include "framework/objects/prmInterfaces.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

class TmedBillsCardForm : public TmedForm {
    std::unique_ptr<TsrvBillDescriptorsGrid> FDescriptorsGrid;
    std::unique_ptr<TsrvBillAccExpenseGrid> FExpenseGrid;

public:
    TmedBillsCardForm();
    ~TmedBillsCardForm() override;
    std::string ClassName() const override { return "TmedBillsCardForm"; }

    // A new bill of vService for patient vAccount by vDoctor in vClinic on
    // organ vOrgan, of bill kind vKind under journal vJournal.
    void ReadData(Integer vKind, Integer vPayKind, Int64 vJournal, Integer vService, Integer vAccount, Integer vDoctor,
                  Integer vClinic, Integer vOrgan);
    // Bill vBill as stored.
    void ReadData(Int64 vBill, Integer vPayKind);
    // Writes the bill (see the top of the file).
    void WriteData(bool vAutoPrint);
    // The expenses shown unless the service hides them, the bill's state and the patient's balance.
    void UpdateInfo();
    // The quantity fixed by a quantity formula, price and sum by a total formula.
    void UpdateReadOnly();
    // The bill's class as the writer takes it (medClasses::BillClass).
    Integer ActiveMtsClass() const;
    // The larger of the patient's and the service's discount rates.
    Currency ActiveDiscountRate() const;
    // The amounts after a change of vSender (one of the seven amount edits).
    void QntEditChange(TControl* vSender);
    // A descriptor changed: the quantity and the sum from the service's formulas.
    void srvDescriptorsGridCellChanged();
    // A new state of the written bill, vState.
    void SrvStateClick(Integer vState);
    void AttachmentsClick();

    Int64 ID() const { return FID; }
    bool Locked() const { return !OKBtn.Visible(); }
    const TmsrvData& msrvData() const { return *FmsrvData; }

    TpmrStatusBar StatusBar;
    TLabel srvStateLbl;
    TServicesEdit ServicesEdit;
    TvqaAccountsEdit AccEdit;
    TprmDateEdit DateEdit;
    TvqaCurrenciesEdit CurEdit;
    TprmNumberEdit EquEdit;
    TprmNumberEdit QntEdit;
    TprmEdit MunNumberEdit;
    TprmNumberEdit PriceEdit;
    TprmNumberEdit PreTotalEdit;
    TvqaAccountsEdit srvAccEdit;
    TvqeMunimentsEdit MunimentsEdit;
    TmedClinicsEdit ClinicsEdit;
    TmedDoctorsEdit DoctorsEdit;
    TmedTreatmentsEdit TreatmentsEdit;
    TprmNumberEdit TaxRateEdit;
    TprmNumberEdit TaxEdit;
    TprmNumberEdit TotalEdit;
    TprmNumberEdit DiscountRateEdit;
    TprmNumberEdit DiscountEdit;
    TmedOrgansEdit OrgansEdit;
    TMatClassesEdit MatClassesEdit;
    TprmEdit NoteEdit;
    TsrvBillDescriptorsGrid& srvDescriptorsGrid;
    TsrvBillAccExpenseGrid& srvExpenseGrid;
    TButton OKBtn;
    TButton CancelBtn;

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;
    void DoBuildLinks() override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }

private:
    std::shared_ptr<IMiscParams> ServiceParams(Integer vService) const;
    void SetAmount(TprmNumberEdit& vEdit, Currency vValue);

    TPatientsRec FPntRec;
    std::unique_ptr<TmsrvData> FmsrvData;
    bool FLocked = false;
    Int64 FID = 0;
    Int64 FJournal = 0;
    TmedBillsInfo FmedBilInfo;
    TKeyArray FMedStates;
    Integer FPayMunItem = 0;
};

namespace medBillsCard {

// The seed name of a card of bill kind vKind: "_msrvBill" and the id.
std::string SeedName(Integer vKind);
// The card on a new bill (see TmedBillsCardForm::ReadData); whether it was accepted.
bool DoNewmedBill(Integer vKind, Integer vPayKind, Int64 vJournal, Integer vService, Integer vAccount, Integer vDoctor,
                  Integer vClinic, Integer vOrgan, bool vAutoPrint, const std::shared_ptr<IMiscParams>& vParams);
// The card on bill vBill; false at once, with nothing shown, for 0.
bool DoEditmedBill(Int64 vBill, Integer vKind, Integer vPayKind, const std::shared_ptr<IMiscParams>& vParams);

} // namespace medBillsCard
