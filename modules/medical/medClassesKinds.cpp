/*
 * Describes the medical document kinds to the core and registers them when the library loads. Each
 * kind has a property table linked to its parent's table, and overrides that first let the parent
 * fill in its data or options and then add the medical ones. A static object at the end runs the
 * registration, which enters the property tables before the kinds that need them.
 */
#include "modules/medical/medClassesKinds.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeMuniments.h"

#include "platform/rtl/rtlRtti.h"

// The property's name gives its text, its getter and its setter: RoomSize becomes "RoomSize",
// &T::RoomSize and &T::SetRoomSize. Renaming a getter therefore also renames the property.
#define MED_PROP(T, Name) rtl::MakeProp(#Name, &T::Name, &T::Set##Name)

// No settings of its own; it is the link through which the medical kinds reach the core's
// properties. Only the parent's address is taken, so the parent table need not be initialised yet.
const TPropTable TmedMuniment::Props{"TmedMuniment", &TvqeMunimentItem::Props, {}, {}};

// PntLogin reads two of these: msrvBills, where 0 means a log-in writes no check-up bill, and
// ReceiptMuniment, the kind of its payment. RoomSize has a default of 64 while the other integers
// have 0, and QueRepExt is given none.
const TPropTable TmedPatientEntryMuniment::Props{
    "TmedPatientEntryMuniment",
    &TmedMuniment::Props,
    {MED_PROP(TmedPatientEntryMuniment, PntParent).WithDefault(Integer{0}),
     MED_PROP(TmedPatientEntryMuniment, PayMuniment).WithDefault(Integer{0}),
     MED_PROP(TmedPatientEntryMuniment, ReceiptMuniment).WithDefault(Integer{0}),
     MED_PROP(TmedPatientEntryMuniment, InDscGroup).WithDefault(Integer{0}),
     MED_PROP(TmedPatientEntryMuniment, OutDscGroup).WithDefault(Integer{0}),
     MED_PROP(TmedPatientEntryMuniment, TransDscGroup).WithDefault(Integer{0}),
     MED_PROP(TmedPatientEntryMuniment, msrvBills).WithDefault(Integer{0}),
     MED_PROP(TmedPatientEntryMuniment, msrvPayBills).WithDefault(Integer{0}),
     MED_PROP(TmedPatientEntryMuniment, msrvGroup).WithDefault(Integer{0}),
     MED_PROP(TmedPatientEntryMuniment, NewPatientService).WithDefault(Integer{0}),
     MED_PROP(TmedPatientEntryMuniment, RoomSize).WithDefault(Integer{64}),
     MED_PROP(TmedPatientEntryMuniment, PrscMun).WithDefault(Integer{0}),
     MED_PROP(TmedPatientEntryMuniment, QueTerminal).WithDefault(Integer{0}),
     MED_PROP(TmedPatientEntryMuniment, QueRepExt),
     MED_PROP(TmedPatientEntryMuniment, PntLoginSMSTemplate).WithDefault(Integer{0}),
     MED_PROP(TmedPatientEntryMuniment, PntLogoutSMSTemplate).WithDefault(Integer{0})},
    {}};

const TPropTable TmedPrescriptionsMuniment::Props{
    "TmedPrescriptionsMuniment",
    &TmedMuniment::Props,
    {MED_PROP(TmedPrescriptionsMuniment, Doctor).WithDefault(Integer{0}),
     MED_PROP(TmedPrescriptionsMuniment, Clinic).WithDefault(Integer{0})},
    {}};

// This table and the next hang from the services' kinds and not from TmedMuniment, so they inherit
// the settings of service bills and payments.
const TPropTable TmedSrvBillsMuniment::Props{"TmedSrvBillsMuniment", &TSrvBillMuniment::Props, {}, {}};
const TPropTable TMedSrvPayMuniment::Props{"TMedSrvPayMuniment", &TSrvPayMuniment::Props, {}, {}};

#undef MED_PROP

void TmedMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TvqeMunimentItem::DoEnumOptions(vOptions);
    new TMunOption(vOptions, "MnoIsMedical", true);
}

void TmedPatientEntryMuniment::DoFillMunData(TMunData& vData) const {
    // The parent goes first; called last, it could overwrite the values set below.
    TmedMuniment::DoFillMunData(vData);
    vData.Guid = "PatientEntry";
    vData.Group = "Medical";
    vData.Table = "PntEntry";
    vData.BrowserGuid = "PatientEntries";
}

void TmedPatientEntryMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TmedMuniment::DoEnumOptions(vOptions);
    // Comes on top of MnoIsMedical, which the parent's call has already added.
    new TMunOption(vOptions, "MnoIsVoucher", true);
}

void TmedPrescriptionsMuniment::DoFillMunData(TMunData& vData) const {
    TmedMuniment::DoFillMunData(vData);
    vData.Guid = "medPrescription";
    vData.Group = "Medical";
    vData.Table = "Prescriptions";
    vData.BrowserGuid = "medPrescriptions";
    vData.ReportName = "repPrescriptions";
}

void TmedSrvBillsMuniment::DoFillMunData(TMunData& vData) const {
    // Table is not set below, so it stays as the services' bill kind leaves it.
    TSrvBillMuniment::DoFillMunData(vData);
    vData.Guid = "msrvBill";
    vData.Group = "Medical";
    vData.BrowserGuid = "msrvBills";
    vData.ReportName = "repmedServices";
}

void TmedSrvBillsMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TSrvBillMuniment::DoEnumOptions(vOptions);
    // Added here because this class does not descend from TmedMuniment, whose DoEnumOptions gives
    // the option to the other kinds.
    new TMunOption(vOptions, "MnoIsMedical", true);
}

void TMedSrvPayMuniment::DoFillMunData(TMunData& vData) const {
    TSrvPayMuniment::DoFillMunData(vData);
    // RegisterMedicals names this same Guid when it ties the kind to the services' payment page;
    // change both together.
    vData.Guid = "MsrvPay";
    vData.Group = "Medical";
    vData.BrowserGuid = "MsrvPays";
}

namespace medClasses {

void RegisterMedicals() {
    // The initialiser of a local static runs once, even with several threads, so further calls of
    // RegisterMedicals do nothing.
    static const bool registered = [] {
        vqeClasses::RegisterDscGuid(DscIDMedicals, "Medicals", dckElement, 151);
        vqeClasses::RegisterDscGuid(DscIDDoctors, "Doctors", dckElement, 151);
        vqeClasses::RegisterDscGuid(DscIDPatients, "Patients", dckElement, 151);
        // The tables first, so that the core finds each kind's own settings.
        for (const TPropTable* table : {&TmedMuniment::Props, &TmedPatientEntryMuniment::Props,
                                        &TmedPrescriptionsMuniment::Props, &TmedSrvBillsMuniment::Props,
                                        &TMedSrvPayMuniment::Props})
            rtl::RegisterPropTable(table);
        using vqeMuniments::RegisterMuniment;
        // Four kinds for five tables: TmedMuniment is only a base, so it has a table but is not
        // registered as a kind.
        RegisterMuniment<TmedSrvBillsMuniment>();
        RegisterMuniment<TmedPatientEntryMuniment>();
        RegisterMuniment<TMedSrvPayMuniment>();
        RegisterMuniment<TmedPrescriptionsMuniment>();
        // Medical payment kinds are edited on the services' payment page.
        vqClasses::RegisterMunFormSupports("TServicesPayMunPropsForm", {"MsrvPay"});
        return true;
    }();
    (void)registered;
}

} // namespace medClasses

namespace {

// The kinds join the core's registries when the library loads.
struct TmedKindsRegistrar {
    // This object must stay below the Props definitions: statics of one source file are
    // initialised in the order they are written, and the registration uses those tables.
    TmedKindsRegistrar() { medClasses::RegisterMedicals(); }
} medKindsRegistrar;

} // namespace
