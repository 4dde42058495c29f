#pragma once

// The medical document kinds (part of the unit medClasses): patient entries
// ("PatientEntry"), prescriptions ("medPrescription"), medical service bills
// ("msrvBill", on the services' bill kind) and medical service payments
// ("MsrvPay", on the services' payment kind), all of the group "Medical".
// medClasses::RegisterMedicals registers them (in that order: bills,
// entries, payments, prescriptions) with the descriptor classes 70
// "Medicals", 71 "Doctors" and 72 "Patients"; the library does it when it
// loads.

#include "modules/services/srvClasses.h"

#include "core/session/vqeMuniments.h"
#include "core/users/vqClasses.h"

#include <string>

// The base of the entry and prescription kinds: option "MnoIsMedical".
class TmedMuniment : public TvqeMunimentItem {
public:
    std::string ClassName() const override { return "TmedMuniment"; }
    static const TPropTable Props;

protected:
    void DoEnumOptions(TMunOptions& vOptions) override;
};

class TmedPatientEntryMuniment : public TmedMuniment {
public:
    std::string ClassName() const override { return "TmedPatientEntryMuniment"; }
    static const TPropTable Props;

    VQE_KIND_SETTING(Integer, PntParent)
    VQE_KIND_SETTING(Integer, PayMuniment)
    VQE_KIND_SETTING(Integer, ReceiptMuniment)
    VQE_KIND_SETTING(Integer, InDscGroup)
    VQE_KIND_SETTING(Integer, OutDscGroup)
    VQE_KIND_SETTING(Integer, TransDscGroup)
    VQE_KIND_SETTING(Integer, msrvBills)
    VQE_KIND_SETTING(Integer, msrvPayBills)
    VQE_KIND_SETTING(Integer, msrvGroup)
    VQE_KIND_SETTING(Integer, NewPatientService)
    // The size of a room on the clinic rooms board.
    VQE_KIND_SETTING_DEFAULT(Integer, RoomSize, 64)
    VQE_KIND_SETTING(Integer, PrscMun)
    // Queue tickets are printed only with a terminal.
    VQE_KIND_SETTING(Integer, QueTerminal)
    VQE_KIND_SETTING(std::string, QueRepExt)
    VQE_KIND_SETTING(Integer, PntLoginSMSTemplate)
    VQE_KIND_SETTING(Integer, PntLogoutSMSTemplate)

protected:
    // The base's, then "PatientEntry", "Medical", table "PntEntry", browser "PatientEntries".
    void DoFillMunData(TMunData& vData) const override;
    // The base's, then "MnoIsVoucher".
    void DoEnumOptions(TMunOptions& vOptions) override;
};

class TmedPrescriptionsMuniment : public TmedMuniment {
public:
    std::string ClassName() const override { return "TmedPrescriptionsMuniment"; }
    static const TPropTable Props;

    VQE_KIND_SETTING(Integer, Doctor)
    VQE_KIND_SETTING(Integer, Clinic)

protected:
    void DoFillMunData(TMunData& vData) const override;
};

class TmedSrvBillsMuniment : public TSrvBillMuniment {
public:
    std::string ClassName() const override { return "TmedSrvBillsMuniment"; }
    static const TPropTable Props;

protected:
    void DoFillMunData(TMunData& vData) const override;
    // The service bills' options, then "MnoIsMedical".
    void DoEnumOptions(TMunOptions& vOptions) override;
};

class TMedSrvPayMuniment : public TSrvPayMuniment {
public:
    std::string ClassName() const override { return "TMedSrvPayMuniment"; }
    static const TPropTable Props;

protected:
    void DoFillMunData(TMunData& vData) const override;
};


namespace medClasses {

inline constexpr Integer DscIDMedicals = 70;
inline constexpr Integer DscIDDoctors = 71;
inline constexpr Integer DscIDPatients = 72;

// Once per process: the descriptor classes, the four kinds and the payment
// kind's property form.
void RegisterMedicals();

} // namespace medClasses
