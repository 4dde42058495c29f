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

#include "modules/accounting/vqaDBCtrls.h"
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

namespace medReceptionProps {

// Registers the page for the kind "PatientEntry", once per process.
void Register();

} // namespace medReceptionProps
