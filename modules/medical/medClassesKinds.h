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

#include "core/users/vqClasses.h"

#include <string>

// A published setting of a medical kind: its field, getter and setter.
#define MED_KIND_SETTING(Type, Name, Default)                                                                          \
public:                                                                                                                \
    Type Name() const {                                                                                                \
        return F##Name;                                                                                                \
    }                                                                                                                  \
    void Set##Name(Type Value) {                                                                                       \
        F##Name = Value;                                                                                               \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    Type F##Name = Default;                                                                                            \
                                                                                                                       \
public:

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

    MED_KIND_SETTING(Integer, PntParent, 0)
    MED_KIND_SETTING(Integer, PayMuniment, 0)
    MED_KIND_SETTING(Integer, ReceiptMuniment, 0)
    MED_KIND_SETTING(Integer, InDscGroup, 0)
    MED_KIND_SETTING(Integer, OutDscGroup, 0)
    MED_KIND_SETTING(Integer, TransDscGroup, 0)
    MED_KIND_SETTING(Integer, msrvBills, 0)
    MED_KIND_SETTING(Integer, msrvPayBills, 0)
    MED_KIND_SETTING(Integer, msrvGroup, 0)
    MED_KIND_SETTING(Integer, NewPatientService, 0)
    // The size of a room on the clinic rooms board.
    MED_KIND_SETTING(Integer, RoomSize, 64)
    MED_KIND_SETTING(Integer, PrscMun, 0)
    // Queue tickets are printed only with a terminal.
    MED_KIND_SETTING(Integer, QueTerminal, 0)
    MED_KIND_SETTING(std::string, QueRepExt, {})
    MED_KIND_SETTING(Integer, PntLoginSMSTemplate, 0)
    MED_KIND_SETTING(Integer, PntLogoutSMSTemplate, 0)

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

    MED_KIND_SETTING(Integer, Doctor, 0)
    MED_KIND_SETTING(Integer, Clinic, 0)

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

#undef MED_KIND_SETTING

namespace medClasses {

inline constexpr Integer DscIDMedicals = 70;
inline constexpr Integer DscIDDoctors = 71;
inline constexpr Integer DscIDPatients = 72;

// Once per process: the descriptor classes, the four kinds and the payment
// kind's property form.
void RegisterMedicals();

} // namespace medClasses
