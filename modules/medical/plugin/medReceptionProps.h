#pragma once

// The settings page of a reception kind (unit medReceptionProps), shown by
// the kind properties dialog (TvqeMunPropsForm) as "عام": the patients'
// book, the payment and receipt kinds, the descriptor groups of log-in,
// log-out and transfer, the service bill kind, the file-opening service, the
// settling kind, the room size, the services group, the prescription kind,
// the queue terminal and ticket report, and the log-in and log-out message
// templates. ReadData sets the controls from the kind, WriteData stores them
// back and the dialog saves the kind; a look-up holds the chosen id (0 for
// none). Main thread only.

#include "modules/medical/medClassesKinds.h"
#include "modules/medical/medDBCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/agenda/agnDBCtrls.h"

#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsEdit.h"

#include <string>

class TPatientEntriesMunPropsForm : public TMunForm<TmedPatientEntryMuniment> {
public:
    TPatientEntriesMunPropsForm();
    ~TPatientEntriesMunPropsForm() override;
    std::string ClassName() const override { return "TPatientEntriesMunPropsForm"; }
    void ReadData() override;
    void WriteData() override;

    TvqaAccountsEdit PntParentEdit;
    TvqaPayMunimentsEdit PayMunimentEdit;
    TvqaPayMunimentsEdit ReceiptMunimentEdit;
    TmedDscGroupsEdit InDscGroupsEdit;
    TmedDscGroupsEdit OutDscGroupsEdit;
    TmedDscGroupsEdit TransDscGroupsEdit;
    TmsrvBillsMunimentsEdit msrvBillsMunimentsEdit;
    TmedServicesEdit NewPatientServiceEdit;
    TmsrvPayBillsMunimentsEdit msrvPayBillsMunimentsEdit;
    TprmSpinEdit RoomSizeEdit;
    TmedSrvGroupsEdit medSrvGroupsEdit;
    TPrescriptionsMunimentsEdit PrscMunimentsEdit;
    TqueTerminalsEdit QueTerminalsEdit;
    TprmEdit QueRepExtEdit;
    TmedEntryTEXTTemplatesEdit PntLoginSMSTemplatesEdit;
    TmedEntryTEXTTemplatesEdit PntLogoutSMSTemplatesEdit;
};

// The settings page of a services-payment kind ("حسابات"; the medical
// library names it by class for the kind "MsrvPay"): the currency, the
// broker and cash accounts, the payment kind of the expense services' bills
// and the receipt kind of the income services' bills, which the settling
// screen before a log-out starts on. Main thread only.
class TServicesPayMunPropsForm : public TMunForm<TSrvPayMuniment> {
public:
    TServicesPayMunPropsForm();
    ~TServicesPayMunPropsForm() override;
    std::string ClassName() const override { return "TServicesPayMunPropsForm"; }
    void ReadData() override;
    void WriteData() override;

    TvqaCurrenciesEdit CurrenciesEdit;
    TvqaAccountsEdit AccBrokerEdit;
    TvqaAccountsEdit AccCashEdit;
    TvqaPayMunimentsEdit PayMunimentEdit;
    TvqaPayMunimentsEdit ReceiptMunimentEdit;
};

// The settings page of a prescription kind ("عام"): the doctor and the
// clinic a new prescription of the kind starts with (none: the form's own).
// The switches to start a new one on opening and after saving are the
// printing page's of the same dialog, which every kind shows last: a second
// pair of boxes here would be overwritten by that page's write.
class TPrscMunPropsForm : public TMunForm<TmedPrescriptionsMuniment> {
public:
    TPrscMunPropsForm();
    ~TPrscMunPropsForm() override;
    std::string ClassName() const override { return "TPrscMunPropsForm"; }
    void ReadData() override;
    void WriteData() override;

    TmedDoctorsEdit DoctorsEdit;
    TmedClinicsEdit ClinicsEdit;
};

namespace medReceptionProps {

// Registers the pages for the kinds "PatientEntry" and "medPrescription" and
// the class of the services-payment page (its kind named by the library),
// once per process.
void Register();

} // namespace medReceptionProps
