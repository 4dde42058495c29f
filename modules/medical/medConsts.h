/*
 * Keeps each medical table's columns in one list macro, so that code needing them, such as the
 * name arrays at the end, is generated from the same source. A list does nothing until another
 * macro is passed to it as C, which is then applied to the columns in turn. MED_TABLES does the
 * same one level up, pairing a table's name with the upper-case part of its macro names. The order
 * of a list is the order of the array made from it, so moving a column moves its index. Inside a
 * list, a line ending in a backslash must not carry a double-slash comment, as it would swallow
 * the columns after it.
 */
#pragma once

// The medical tables (unit medConsts; schema: resource/medical.psq): one
// column table per table, the column names of each as a constant array
// s<Table>Fields, and the entry actions' display texts.
//
// A table MED_<TABLE>_COLUMNS(C) calls C(Column, Field, Type, Kind) once per
// column, in column order, as the stock tables do (modules/stock/records/stcConsts.h):
// the column's full name, the record field it fills (the name without the
// table's prefix; the class columns MdstClass and MdsvClass fill ClassFld),
// the field's type (Integer, Int64, Money, Double, DateTime, Text, Boolean)
// and its kind: Ref for an id naming another row (null in the database, 0 in
// the record), Val for any other value. MED_<TABLE>_KEYED says whether the
// first column is the table's own key (UID and the read by id).
//
// Organs holds elements of the core: its record has the element columns
// (STC_ELEMENT_COLUMNS) and no array of its own.

#include "modules/stock/records/stcConsts.h"

#include "platform/rtl/rtlTypes.h"

#include <array>
#include <string>
#include <string_view>

// --- clinics, doctors, patients, medicines and services ------------------------------------------

#define MED_CLINICS_KEYED true
// A clinic without a queue or an HTML template has null in those columns and 0 in the record, and
// 0 is what QueNext and ClncCall test before they go on. The list gives sClinicsFields ten names,
// with "ClncQueItem" at index 8.
#define MED_CLINICS_COLUMNS(C)                                                                                         \
    C(ClncID, ID, Integer, Val)                                                                                        \
    C(ClncIndex, Index, Integer, Val)                                                                                  \
    C(ClncColor, Color, Integer, Val)                                                                                  \
    C(ClncSrvParent, SrvParent, Integer, Ref)                                                                          \
    C(ClncSrvGroup, SrvGroup, Integer, Ref)                                                                            \
    C(ClncSrvCheckup, SrvCheckup, Integer, Ref)                                                                        \
    C(ClncDrGroup, DrGroup, Integer, Ref)                                                                              \
    C(ClncChart, Chart, Text, Val)                                                                                     \
    C(ClncQueItem, QueItem, Integer, Ref)                                                                              \
    C(ClncHTMLTemplate, HTMLTemplate, Integer, Ref)

// The key words are plain true or false tokens, so they can be used in constant expressions or
// pasted into generated code.
#define MED_DOCTORS_KEYED true
// Branch and PteGroup are both optional links: a doctor with neither has two nulls in the row and
// two zeros in the record. DrID is Val although it is an id, because it identifies this row and
// does not name another.
#define MED_DOCTORS_COLUMNS(C)                                                                                         \
    C(DrID, ID, Integer, Val)                                                                                          \
    C(DrBranch, Branch, Integer, Ref)                                                                                  \
    C(DrPteGroup, PteGroup, Integer, Ref)

#define MED_PATIENTS_KEYED true
// DiscountRate is typed Money, not Double, as are the tax rates of MdblTaxes. Code generated from
// this list takes its type from the third argument, so changing that word changes the field
// wherever the list is used.
#define MED_PATIENTS_COLUMNS(C)                                                                                        \
    C(PntID, ID, Integer, Val)                                                                                         \
    C(PntBirthday, Birthday, DateTime, Val)                                                                            \
    C(PntMtsClass, MtsClass, Integer, Ref)                                                                             \
    C(PntDiscountRate, DiscountRate, Money, Val)

#define MED_MEDICINES_KEYED true
// Prescription lines have a Using text of their own (PctmUsing), so the text on a line can differ
// from the one kept here for the medicine.
#define MED_MEDICINES_COLUMNS(C)                                                                                       \
    C(MedcID, ID, Integer, Val)                                                                                        \
    C(MedcUsing, Using, Text, Val)

#define MED_MEDSERVICES_KEYED true
// MdsvClass and MdstClass fill a field of the same name but differ in kind. Here the class is a
// Ref, so a service without one has null; in MedStates it is a plain number, and 0 stays 0.
#define MED_MEDSERVICES_COLUMNS(C)                                                                                     \
    C(MdsvID, ID, Integer, Val)                                                                                        \
    C(MdsvClass, ClassFld, Integer, Ref)                                                                               \
    C(MdsvColor, Color, Integer, Val)                                                                                  \
    C(MdsvHideExpenses, HideExpenses, Boolean, Val)

#define MED_MDSVCLASSES_KEYED true
// The prefix here is Mvc, not the Mdsv that the table's name suggests; Mdsv belongs to the columns
// of MedServices. The array is named after the table all the same: sMdsvClassesFields, starting
// with "MvcID".
#define MED_MDSVCLASSES_COLUMNS(C)                                                                                     \
    C(MvcID, ID, Integer, Val)                                                                                         \
    C(MvcName, Name, Text, Val)                                                                                        \
    C(MvcIndex, Index, Integer, Val)                                                                                   \
    C(MvcColor, Color, Integer, Val)

#define MED_ORGANS_KEYED true
// Passes C straight on to the stock list, so a column added to the elements there appears here
// too. Code that walks MED_TABLES does not reach Organs and has to name this list itself.
#define MED_ORGANS_COLUMNS(C) STC_ELEMENT_COLUMNS(C)

#define MED_MEDSTATES_KEYED true
// ClassFld is Val, so the rule that turns 0 into null does not apply to it.
#define MED_MEDSTATES_COLUMNS(C)                                                                                       \
    C(MdstID, ID, Integer, Val)                                                                                        \
    C(MdstName, Name, Text, Val)                                                                                       \
    C(MdstClass, ClassFld, Integer, Val)

// --- a patient's visits --------------------------------------------------------------------------

#define MED_PNTINFO_KEYED false
// The row starts with the patient it belongs to and has no id of its own, hence the false above.
// PtiRefID leads to the patient's entry (sMedCalledPatientSQL joins it to PteID) and PtiQueData to
// his present ticket. Both are Int64, and both read 0 when there is no such row, so 0 must be
// taken as "none" and not looked up.
#define MED_PNTINFO_COLUMNS(C)                                                                                         \
    C(PtiPatient, Patient, Integer, Ref)                                                                               \
    C(PtiDoctor, Doctor, Integer, Ref)                                                                                 \
    C(PtiClinic, Clinic, Integer, Ref)                                                                                 \
    C(PtiDebit, Debit, Money, Val)                                                                                     \
    C(PtiCredit, Credit, Money, Val)                                                                                   \
    C(PtiRefID, RefID, Int64, Ref)                                                                                     \
    C(PtiQueData, QueData, Int64, Ref)

// PteID is the id that the notices take as vEntry, and they treat 0 as no entry.
#define MED_PNTENTRY_KEYED true
// PteMuniment holds the entry's kind, from which PrintQueNumber learns whether tickets are
// printed. PteAccount holds the patient's element id, as the join for the SMS phone numbers shows,
// yet it is Val, like the accounts of treatments, previews and prescriptions, so a 0 there is not
// turned into null. PteQueData is the entry's own ticket and is separate from PtiQueData, which
// holds the patient's present one.
#define MED_PNTENTRY_COLUMNS(C)                                                                                        \
    C(PteID, ID, Int64, Val)                                                                                           \
    C(PteJournal, Journal, Int64, Ref)                                                                                 \
    C(PteMuniment, Muniment, Integer, Ref)                                                                             \
    C(PteSession, Session, Int64, Val)                                                                                 \
    C(PteDate, Date, DateTime, Val)                                                                                    \
    C(PteAccount, Account, Integer, Val)                                                                               \
    C(PteDoctor, Doctor, Integer, Ref)                                                                                 \
    C(PteClinic, Clinic, Integer, Ref)                                                                                 \
    C(PteDebit, Debit, Money, Val)                                                                                     \
    C(PteCredit, Credit, Money, Val)                                                                                   \
    C(PteDoc, Doc, Text, Val)                                                                                          \
    C(PteNote, Note, Text, Val)                                                                                        \
    C(PteCreateDate, CreateDate, DateTime, Val)                                                                        \
    C(PteAction, Action, Integer, Val)                                                                                 \
    C(PteLink, Link, Int64, Ref)                                                                                       \
    C(PteTreatment, Treatment, Int64, Ref)                                                                             \
    C(PteQueData, QueData, Int64, Ref)

// TrtID is Int64, and so are the columns named Treatment in PntEntry and MedBills; widths of an id
// and of its references have to change together.
#define MED_TREATMENTS_KEYED true
// A treatment has room for two entries, TrtEntry and TrtCloseEntry. The second is a Ref, so it
// reads 0 as long as no closing entry is set, while CloseDate and CloseNote are plain values. An
// entry can in turn name a treatment through PteTreatment: where the two rows point at each other,
// one link can be filled only once the other row has its id.
#define MED_TREATMENTS_COLUMNS(C)                                                                                      \
    C(TrtID, ID, Int64, Val)                                                                                           \
    C(TrtEntry, Entry, Int64, Ref)                                                                                     \
    C(TrtName, Name, Text, Val)                                                                                        \
    C(TrtDate, Date, DateTime, Val)                                                                                    \
    C(TrtAccount, Account, Integer, Val)                                                                               \
    C(TrtDoctor, Doctor, Integer, Ref)                                                                                 \
    C(TrtClinic, Clinic, Integer, Ref)                                                                                 \
    C(TrtDoc, Doc, Text, Val)                                                                                          \
    C(TrtNote, Note, Text, Val)                                                                                        \
    C(TrtCreateDate, CreateDate, DateTime, Val)                                                                        \
    C(TrtCloseEntry, CloseEntry, Int64, Ref)                                                                           \
    C(TrtCloseDate, CloseDate, DateTime, Val)                                                                          \
    C(TrtCloseNote, CloseNote, Text, Val)

#define MED_MEDPREVIEWS_KEYED true
// In the MprvText line the first Text is the record's field and the second its type. The same
// holds for fields such as Date, whose type is DateTime: the position of an argument decides its
// meaning, not the word.
#define MED_MEDPREVIEWS_COLUMNS(C)                                                                                     \
    C(MprvID, ID, Int64, Val)                                                                                          \
    C(MprvDate, Date, DateTime, Val)                                                                                   \
    C(MprvEntry, Entry, Int64, Ref)                                                                                    \
    C(MprvSession, Session, Int64, Val)                                                                                \
    C(MprvAccount, Account, Integer, Val)                                                                              \
    C(MprvDoctor, Doctor, Integer, Ref)                                                                                \
    C(MprvClinic, Clinic, Integer, Ref)                                                                                \
    C(MprvName, Name, Text, Val)                                                                                       \
    C(MprvText, Text, Text, Val)                                                                                       \
    C(MprvCreateDate, CreateDate, DateTime, Val)

// The prescription has its own key because its lines in PrscItems refer back to it through
// PctmMaster.
#define MED_PRESCRIPTIONS_KEYED true
// Many columns match those of PntEntry in name and type, but the order differs: here Date comes
// second and Journal third, there Journal is second and Date fifth. An index taken from one array
// must not be used on the other.
#define MED_PRESCRIPTIONS_COLUMNS(C)                                                                                   \
    C(PrscID, ID, Int64, Val)                                                                                          \
    C(PrscDate, Date, DateTime, Val)                                                                                   \
    C(PrscJournal, Journal, Int64, Ref)                                                                                \
    C(PrscMuniment, Muniment, Integer, Ref)                                                                            \
    C(PrscEntry, Entry, Int64, Ref)                                                                                    \
    C(PrscSession, Session, Int64, Val)                                                                                \
    C(PrscAccount, Account, Integer, Val)                                                                              \
    C(PrscDoctor, Doctor, Integer, Ref)                                                                                \
    C(PrscClinic, Clinic, Integer, Ref)                                                                                \
    C(PrscDebit, Debit, Money, Val)                                                                                    \
    C(PrscCredit, Credit, Money, Val)                                                                                  \
    C(PrscDoc, Doc, Text, Val)                                                                                         \
    C(PrscNote, Note, Text, Val)                                                                                       \
    C(PrscCreateDate, CreateDate, DateTime, Val)

// The first column is the master's id, which the lines of one prescription share, so it can't
// single out a row. A prescription 12 with three lines gives three rows that begin with 12.
#define MED_PRSCITEMS_KEYED false
// Number is a plain Integer beside the master's id, and together the two can tell the lines of one
// prescription apart. Element is a Ref, so a line can exist without one and then reads 0.
#define MED_PRSCITEMS_COLUMNS(C)                                                                                       \
    C(PctmMaster, Master, Int64, Ref)                                                                                  \
    C(PctmNumber, Number, Integer, Val)                                                                                \
    C(PctmElement, Element, Integer, Ref)                                                                              \
    C(PctmUsing, Using, Text, Val)                                                                                     \
    C(PctmNote, Note, Text, Val)

#define MED_CLNCDOCTORS_KEYED true
// Links a clinic with a doctor, but under an id of its own. The pair is not the key here, so code
// looking for a doctor's clinic should be ready for more than one row.
#define MED_CLNCDOCTORS_COLUMNS(C)                                                                                     \
    C(CcdrID, ID, Int64, Val)                                                                                          \
    C(CcdrSession, Session, Int64, Val)                                                                                \
    C(CcdrClinic, Clinic, Integer, Ref)                                                                                \
    C(CcdrDoctor, Doctor, Integer, Ref)                                                                                \
    C(CcdrCreateDate, CreateDate, DateTime, Val)

// --- medical bills, options, limits and maps -----------------------------------------------------

#define MED_MEDBILLS_KEYED true
// Holds only the medical links of a bill: there is no amount, date or kind in this list, so those
// have to be read elsewhere. MdblEntry ties the bill to a visit and is what CountPteBills counts
// by; a bill with null there belongs to no entry's count. MtsClass stands on the bill as well as
// on the patient, so the two can differ.
#define MED_MEDBILLS_COLUMNS(C)                                                                                        \
    C(MdblID, ID, Int64, Val)                                                                                          \
    C(MdblPatient, Patient, Integer, Ref)                                                                              \
    C(MdblMtsClass, MtsClass, Integer, Ref)                                                                            \
    C(MdblOrgan, Organ, Integer, Ref)                                                                                  \
    C(MdblTreatment, Treatment, Int64, Ref)                                                                            \
    C(MdblEntry, Entry, Int64, Ref)

// The row's key is its own MbstID, not the bill's id, which leaves room for several states of one
// bill.
#define MED_MDBLSTATES_KEYED true
// Each row carries the session and the creation date next to the state, so successive states of a
// bill can be told apart and put in order.
#define MED_MDBLSTATES_COLUMNS(C)                                                                                      \
    C(MbstID, ID, Int64, Val)                                                                                          \
    C(MbstBill, Bill, Int64, Ref)                                                                                      \
    C(MbstSession, Session, Int64, Val)                                                                                \
    C(MbstState, State, Integer, Ref)                                                                                  \
    C(MbstCreateDate, CreateDate, DateTime, Val)

// As with the prescription lines, the first column is the master's id, and a bill with two taxes
// has two rows beginning with the same number.
#define MED_MDBLTAXES_KEYED false
// Rate and value are both stored, so a reader can take the value as it stands instead of working
// it out from the rate. Tax is Val, so a 0 in it is kept as a number and does not become null.
#define MED_MDBLTAXES_COLUMNS(C)                                                                                       \
    C(MbtxMaster, Master, Int64, Ref)                                                                                  \
    C(MbtxTax, Tax, Integer, Val)                                                                                      \
    C(MbtxTaxRate, TaxRate, Money, Val)                                                                                \
    C(MbtxTaxValue, TaxValue, Money, Val)

// The first column names the user whose options these are; the row has no id of its own.
#define MED_USRMEDOPTIONS_KEYED false
// Doctor, Clinic and AccCash are Refs, so an option that is not set reads 0 in the record. Code
// using them compares with 0, in the way PrintMedBills does with the agent's doctor when it
// chooses its report.
#define MED_USRMEDOPTIONS_COLUMNS(C)                                                                                   \
    C(UmoUser, User, Integer, Ref)                                                                                     \
    C(UmoDoctor, Doctor, Integer, Ref)                                                                                 \
    C(UmoClinic, Clinic, Integer, Ref)                                                                                 \
    C(UmoAccCash, AccCash, Integer, Ref)

// A doctor may have limits for several services, so his id alone does not identify a row.
#define MED_DRSRVLIMITS_KEYED false
// A limit belongs to the pair of doctor and service. Number is an Integer, while Min and Max are
// Money. All three are Val, so 0 is kept as a number in them and is not stored as null.
#define MED_DRSRVLIMITS_COLUMNS(C)                                                                                     \
    C(DslDoctor, Doctor, Integer, Ref)                                                                                 \
    C(DslService, Service, Integer, Ref)                                                                               \
    C(DslNumber, Number, Integer, Val)                                                                                 \
    C(DslMin, Min, Money, Val)                                                                                         \
    C(DslMax, Max, Money, Val)

// The flag speaks of the first column alone. That is a text here, so it stays false although the
// list has a column MmsID.
#define MED_MEDICALMAPS_KEYED false
// ID and MapID are Val even though their names look like references: neither is turned into null
// when it is 0. The same ID may stand under different names, so a lookup needs MmsName too.
#define MED_MEDICALMAPS_COLUMNS(C)                                                                                     \
    C(MmsName, Name, Text, Val)                                                                                        \
    C(MmsID, ID, Integer, Val)                                                                                         \
    C(MmsMapID, MapID, Integer, Val)

// Every table but Organs, for the lists below and the records.
#define MED_TABLES(T)                                                                                                  \
    T(Clinics, CLINICS)                                                                                                \
    T(Doctors, DOCTORS)                                                                                                \
    T(Patients, PATIENTS)                                                                                              \
    T(Medicines, MEDICINES)                                                                                            \
    T(MedServices, MEDSERVICES)                                                                                        \
    T(MdsvClasses, MDSVCLASSES)                                                                                        \
    T(MedStates, MEDSTATES)                                                                                            \
    T(PntInfo, PNTINFO)                                                                                                \
    T(PntEntry, PNTENTRY)                                                                                              \
    T(Treatments, TREATMENTS)                                                                                          \
    T(MedPreviews, MEDPREVIEWS)                                                                                        \
    T(Prescriptions, PRESCRIPTIONS)                                                                                    \
    T(PrscItems, PRSCITEMS)                                                                                            \
    T(ClncDoctors, CLNCDOCTORS)                                                                                        \
    T(MedBills, MEDBILLS)                                                                                              \
    T(MdblStates, MDBLSTATES)                                                                                          \
    T(MdblTaxes, MDBLTAXES)                                                                                            \
    T(UsrMedOptions, USRMEDOPTIONS)                                                                                    \
    T(DrSrvLimits, DRSRVLIMITS)                                                                                        \
    T(MedicalMaps, MEDICALMAPS)

// --- the column names ----------------------------------------------------------------------------

#define MED_COLUMN_NAME(Column, Field, Type, Kind) std::string_view(#Column),
// Makes one array from one list: Clinics and CLINICS give sClinicsFields, holding "ClncID",
// "ClncIndex" and so on. The element type and the size are deduced from the initializer, so a new
// column needs no count changed, and the comma after the last name is allowed in a braced list.
// The views point at string literals, which live as long as the program, and inline lets the
// header be included in many source files with one array among them.
#define MED_FIELDS_ARRAY(Name, NAME) inline constexpr std::array s##Name##Fields{MED_##NAME##_COLUMNS(MED_COLUMN_NAME)};
// Each array definition ends in its own semicolon, so none follows here. A table missing from
// MED_TABLES gets no array, and one listed there without a matching MED_..._COLUMNS macro fails to
// compile. The two helper macros are removed right after this use.
MED_TABLES(MED_FIELDS_ARRAY)
#undef MED_FIELDS_ARRAY
#undef MED_COLUMN_NAME

// --- entry actions -------------------------------------------------------------------------------

namespace medConsts {

// The numbers share their name with the column PteAction: renumbering one would change the meaning
// of rows that already hold it.
inline constexpr Integer PteActionLogin = 1;
// The negative of the login's number. 0 lies between the two and is no action, so pteActionStr(0)
// is empty.
inline constexpr Integer PteActionLogout = -1;
// Neither the login nor its opposite, so a test for "greater than 0" would take in transfers as
// well as logins; compare with the constant itself.
inline constexpr Integer PteActionTransfer = 2;

} // namespace medConsts

// The translated display text of an entry action; empty for any other value.
std::string pteActionStr(Integer Action);
