/*
 * Each table's column list is written once as a macro that applies whatever macro it is given to
 * every column, and the arrays at the end are one such application, turning the lists into
 * compile-time arrays of column names. Code that includes the header can apply the same lists to
 * its own macro to build record fields, reads or writes, so a column added to a list reaches each
 * of these together. The order within a list is the index order of its array, so moving a column
 * shifts the indexes after it. The list and key macros stay defined for includers, while the
 * helper that makes the names is removed at the end.
 */
#pragma once

// The salaries tables (unit salConsts; schema: resource/salaries.psq): one
// column table per table and the column names of each as a constant array
// s<Table>Fields, in column order.
//
// A table SAL_<TABLE>_COLUMNS(C) calls C(Column, Field, Type, Kind) once per
// column, in column order, as the hotel's and the stock's tables do: the
// column's full name, the record field it fills (the name without the
// table's prefix; AnxType and AnxClass fill TypeFld and ClassFld), the
// field's type (Integer, Int64, Money, Double, DateTime, Time, Text, Boolean)
// and its kind: Ref for an id naming another row (null in the database, 0 in
// the record), Val for any other value. SAL_<TABLE>_KEYED says whether the
// table is keyed by its first column (a master table) or by its master and
// number columns (an item table). Time is a date-time of which only the time
// of day counts (the shift items' two times).

#include <array>
#include <string_view>

// The flag expands to the plain token true or false, so it works as a constant in code and also in
// a preprocessor condition, where C++ reads true as 1.
#define SAL_ANXTYPES_KEYED true
// Applied to SAL_COLUMN_NAME this gives "AntID", "AntName", "AntDirection" at indexes 0 to 2.
// Direction is a Val because 0 is a real answer there (neither addition nor deduction, as in
// TSalAnnexItem); as a Ref, that 0 would be stored as null.
#define SAL_ANXTYPES_COLUMNS(C)                                                                                        \
    C(AntID, ID, Integer, Val)                                                                                         \
    C(AntName, Name, Text, Val)                                                                                        \
    C(AntDirection, Direction, Integer, Val)

#define SAL_ANNEXES_KEYED true
// The Type argument describes how the value is held and Kind how 0 is stored: AnxAccount and
// AnxType are both Integer ids for which 0 becomes null, while AnxClass is an Integer whose 0 is
// kept. The record fields are TypeFld and ClassFld, so code built from this list must use those
// names and not the Type and Class left after cutting the prefix.
#define SAL_ANNEXES_COLUMNS(C)                                                                                         \
    C(AnxID, ID, Integer, Val)                                                                                         \
    C(AnxName, Name, Text, Val)                                                                                        \
    C(AnxAccount, Account, Integer, Ref)                                                                               \
    C(AnxFormula, Formula, Text, Val)                                                                                  \
    C(AnxType, TypeFld, Integer, Ref)                                                                                  \
    C(AnxIsManual, IsManual, Boolean, Val)                                                                             \
    C(AnxClass, ClassFld, Integer, Val)

#define SAL_CALCWAYS_KEYED true
// The order here differs from the member order of TSalCalcWay (Days is fourth here and fifth
// there), so values have to be matched by field name and not by position. AccruedVacation and
// AccAccruedVacation are separate columns: the first is a plain number, the second an account
// reference. Zeros in the Val columns carry meaning: no Days gives a day charge of 0, a Round of 0
// keeps the gross as it is, and a StartDate of 0 means none.
#define SAL_CALCWAYS_COLUMNS(C)                                                                                        \
    C(CcwID, ID, Integer, Val)                                                                                         \
    C(CcwName, Name, Text, Val)                                                                                        \
    C(CcwAccount, Account, Integer, Ref)                                                                               \
    C(CcwDays, Days, Integer, Val)                                                                                     \
    C(CcwHours, Hours, Integer, Val)                                                                                   \
    C(CcwRound, Round, Money, Val)                                                                                     \
    C(CcwAccruedVacation, AccruedVacation, Integer, Val)                                                               \
    C(CcwAccSalary, AccSalary, Integer, Ref)                                                                           \
    C(CcwAccCash, AccCash, Integer, Ref)                                                                               \
    C(CcwAccImprest, AccImprest, Integer, Ref)                                                                         \
    C(CcwAccTax, AccTax, Integer, Ref)                                                                                 \
    C(CcwAccBonus, AccBonus, Integer, Ref)                                                                             \
    C(CcwAccPenal, AccPenal, Integer, Ref)                                                                             \
    C(CcwAccAccruedVacation, AccAccruedVacation, Integer, Ref)                                                         \
    C(CcwAccRound, AccRound, Integer, Ref)                                                                             \
    C(CcwPeriod, Period, Integer, Val)                                                                                 \
    C(CcwIsMonthly, IsMonthly, Boolean, Val)                                                                           \
    C(CcwStartDate, StartDate, DateTime, Val)

// The key is the pair of master and number, so way 3 with two annex values has rows (3, 1) and (3,
// 2), and number 1 can occur again under way 4. A number alone does not identify a row.
#define SAL_CCWANNEXES_KEYED false
// Annex is outside the key, so the key by itself does not stop one way from holding the same annex
// twice. TSalCalcAnnexes loads by way and number and returns the first match, which makes the
// lower number win in that case. Master is a Val although it points at a way: as a key part it is
// written as it is, not turned into null.
#define SAL_CCWANNEXES_COLUMNS(C)                                                                                      \
    C(CwaMaster, Master, Integer, Val)                                                                                 \
    C(CwaNumber, Number, Integer, Val)                                                                                 \
    C(CwaAnnex, Annex, Integer, Ref)                                                                                   \
    C(CwaValue, Value, Money, Val)

#define SAL_EMPLOYEES_KEYED true
// TestData is an Integer and not a Boolean, so values other than 0 and 1 pass through. The prefix
// here is Emp, which is also the start of the contracts' Empc: a prefix has to be cut per table,
// since cutting Emp from EmpcID would leave cID.
#define SAL_EMPLOYEES_COLUMNS(C)                                                                                       \
    C(EmpID, ID, Integer, Val)                                                                                         \
    C(EmpTestData, TestData, Integer, Val)

#define SAL_EMPCONTRACTS_KEYED true
// The contract id is Int64, the width used by TsalAnxFormulaItem and by the payroll lines'
// Contract; narrowing it to Integer would break matching for large ids. ToDate and EndDate are
// separate columns, the second standing beside EndCause. Both are Val, so an unset date is a
// stored 0 and a query for it has to compare with 0, not with null.
#define SAL_EMPCONTRACTS_COLUMNS(C)                                                                                    \
    C(EmpcID, ID, Int64, Val)                                                                                          \
    C(EmpcEmployee, Employee, Integer, Ref)                                                                            \
    C(EmpcBranch, Branch, Integer, Ref)                                                                                \
    C(EmpcCalcWay, CalcWay, Integer, Ref)                                                                              \
    C(EmpcSalary, Salary, Money, Val)                                                                                  \
    C(EmpcCur, Cur, Integer, Ref)                                                                                      \
    C(EmpcDate, Date, DateTime, Val)                                                                                   \
    C(EmpcToDate, ToDate, DateTime, Val)                                                                               \
    C(EmpcNote, Note, Text, Val)                                                                                       \
    C(EmpcEndDate, EndDate, DateTime, Val)                                                                             \
    C(EmpcEndCause, EndCause, Text, Val)

#define SAL_SHIFTS_KEYED true
// The shift row holds no times of its own; those are in the item rows, which carry this ID as
// their Master. The ID is Integer, and so is ShtmMaster, as the two have to be of one width.
#define SAL_SHIFTS_COLUMNS(C)                                                                                          \
    C(ShfID, ID, Integer, Val)                                                                                         \
    C(ShfName, Name, Text, Val)                                                                                        \
    C(ShfUsePeriod, UsePeriod, Boolean, Val)

#define SAL_SHFITEMS_KEYED false
// This is the one list that uses the type Time, so a macro that picks its action by Type needs a
// Time case for these two columns alone. The field called Kind does not clash with the macro
// parameter Kind: arguments are put in all at once, so the field stays Kind while the parameter
// takes Val. Kind is a plain value in this table, whereas in the furlough items the column of that
// name is a reference.
#define SAL_SHFITEMS_COLUMNS(C)                                                                                        \
    C(ShtmMaster, Master, Integer, Val)                                                                                \
    C(ShtmNumber, Number, Integer, Val)                                                                                \
    C(ShtmKind, Kind, Integer, Val)                                                                                    \
    C(ShtmDay, Day, Integer, Val)                                                                                      \
    C(ShtmFromTime, FromTime, Time, Val)                                                                               \
    C(ShtmToTime, ToTime, Time, Val)                                                                                   \
    C(ShtmAnnex, Annex, Integer, Ref)

#define SAL_EMPSHIFTS_KEYED true
// Unlike the time and furlough documents, this one has no Journal, Muniment or Session columns, so
// code shared by the document tables cannot count on them here. Date and CreateDate are two
// independent values.
#define SAL_EMPSHIFTS_COLUMNS(C)                                                                                       \
    C(EshfID, ID, Integer, Val)                                                                                        \
    C(EshfDate, Date, DateTime, Val)                                                                                   \
    C(EshfNote, Note, Text, Val)                                                                                       \
    C(EshfCreateDate, CreateDate, DateTime, Val)

#define SAL_ESHFITEMS_KEYED false
// Both Employee and Shift are references, so a row may hold null for either and reads back as 0;
// code that looks up the employee or the shift has to handle id 0.
#define SAL_ESHFITEMS_COLUMNS(C)                                                                                       \
    C(EshtmMaster, Master, Integer, Val)                                                                               \
    C(EshtmNumber, Number, Integer, Val)                                                                               \
    C(EshtmEmployee, Employee, Integer, Ref)                                                                           \
    C(EshtmShift, Shift, Integer, Ref)

#define SAL_EMPTIMES_KEYED true
// Reference widths differ within the row: Journal and Session are Int64, Muniment is Integer.
// MunNumber is Text, so a number such as 0012 keeps its leading zeros, and sorting by it follows
// text order, with "10" before "9". Note is at index 6 and CreateDate at 7, the reverse of the
// incidents and the payrolls, so an index from one document table is not valid for another.
#define SAL_EMPTIMES_COLUMNS(C)                                                                                        \
    C(EptID, ID, Integer, Val)                                                                                         \
    C(EptDate, Date, DateTime, Val)                                                                                    \
    C(EptJournal, Journal, Int64, Ref)                                                                                 \
    C(EptMuniment, Muniment, Integer, Ref)                                                                             \
    C(EptMunNumber, MunNumber, Text, Val)                                                                              \
    C(EptSession, Session, Int64, Ref)                                                                                 \
    C(EptNote, Note, Text, Val)                                                                                        \
    C(EptCreateDate, CreateDate, DateTime, Val)

#define SAL_EPTITEMS_KEYED false
// Each side of the pair has a date and an id, and they show absence differently: an InID or OutID
// of 0 is stored as null, while an InDate or OutDate of 0 is stored as 0. A query for rows without
// an out side therefore tests OutID for null but OutDate for 0.
#define SAL_EPTITEMS_COLUMNS(C)                                                                                        \
    C(EptmMaster, Master, Integer, Val)                                                                                \
    C(EptmNumber, Number, Integer, Val)                                                                                \
    C(EptmEmployee, Employee, Integer, Ref)                                                                            \
    C(EptmInDate, InDate, DateTime, Val)                                                                               \
    C(EptmOutDate, OutDate, DateTime, Val)                                                                             \
    C(EptmInID, InID, Int64, Ref)                                                                                      \
    C(EptmOutID, OutID, Int64, Ref)

#define SAL_FURKINDS_KEYED true
// The id is Int64 even though the table is a short list of names, so the record's type has to come
// from this list and not from the size of the table.
#define SAL_FURKINDS_COLUMNS(C)                                                                                        \
    C(FurkID, ID, Int64, Val)                                                                                          \
    C(FurkName, Name, Text, Val)

#define SAL_EMPFURLOUGHS_KEYED true
// The columns match those of the time documents one for one in field, type and order; only the
// prefix differs. A change meant for both has to be made in both lists, as neither is built from
// the other.
#define SAL_EMPFURLOUGHS_COLUMNS(C)                                                                                    \
    C(EpfID, ID, Integer, Val)                                                                                         \
    C(EpfDate, Date, DateTime, Val)                                                                                    \
    C(EpfJournal, Journal, Int64, Ref)                                                                                 \
    C(EpfMuniment, Muniment, Integer, Ref)                                                                             \
    C(EpfMunNumber, MunNumber, Text, Val)                                                                              \
    C(EpfSession, Session, Int64, Ref)                                                                                 \
    C(EpfNote, Note, Text, Val)                                                                                        \
    C(EpfCreateDate, CreateDate, DateTime, Val)

#define SAL_EPFITEMS_KEYED false
// The prefix is Eftm, not the table's own Epf with tm added; the near-identical Eptm belongs to
// the time items. The period is held per row, so employees in one document can have different
// dates.
#define SAL_EPFITEMS_COLUMNS(C)                                                                                        \
    C(EftmMaster, Master, Integer, Val)                                                                                \
    C(EftmNumber, Number, Integer, Val)                                                                                \
    C(EftmEmployee, Employee, Integer, Ref)                                                                            \
    C(EftmAnnex, Annex, Integer, Ref)                                                                                  \
    C(EftmKind, Kind, Integer, Ref)                                                                                    \
    C(EftmFromDate, FromDate, DateTime, Val)                                                                           \
    C(EftmToDate, ToDate, DateTime, Val)                                                                               \
    C(EftmNote, Note, Text, Val)

#define SAL_ATTENDCLOCKS_KEYED true
// Port and Baud are Text, not numbers, so the value is stored as typed and converting it,
// including the case of empty text, is left to the code that uses it. The two flags are Boolean
// Val columns, so false is stored as a value and not as null.
#define SAL_ATTENDCLOCKS_COLUMNS(C)                                                                                    \
    C(AttcID, ID, Integer, Val)                                                                                        \
    C(AttcName, Name, Text, Val)                                                                                       \
    C(AttcGuid, Guid, Text, Val)                                                                                       \
    C(AttcHost, Host, Text, Val)                                                                                       \
    C(AttcPort, Port, Text, Val)                                                                                       \
    C(AttcBaud, Baud, Text, Val)                                                                                       \
    C(AttcKey, Key, Text, Val)                                                                                         \
    C(AttcSuspend, Suspend, Boolean, Val)                                                                              \
    C(AttcAutoClearLog, AutoClearLog, Boolean, Val)

// In spite of its name this is keyed as a master table: a row has its own id and no Master or
// Number. It is the only list with Items in its name for which the flag is true, so code has to go
// by the flag and not by the name.
#define SAL_ATTCITEMS_KEYED true
// Clock is a nullable reference and no part of the key, so a row can exist without a clock.
// Employee can be null in the same way, while Code is still kept as text. IsManual and IsIgnored
// are stored on the row, so code that reads entries has to test IsIgnored itself if it wants them
// left out.
#define SAL_ATTCITEMS_COLUMNS(C)                                                                                       \
    C(AtctmID, ID, Int64, Val)                                                                                         \
    C(AtctmSession, Session, Int64, Ref)                                                                               \
    C(AtctmClock, Clock, Integer, Ref)                                                                                 \
    C(AtctmDate, Date, DateTime, Val)                                                                                  \
    C(AtctmEmployee, Employee, Integer, Ref)                                                                           \
    C(AtctmMode, Mode, Integer, Val)                                                                                   \
    C(AtctmCode, Code, Text, Val)                                                                                      \
    C(AtctmIsManual, IsManual, Boolean, Val)                                                                           \
    C(AtctmIsIgnored, IsIgnored, Boolean, Val)                                                                         \
    C(AtctmData, Data, Text, Val)                                                                                      \
    C(AtctmNote, Note, Text, Val)

#define SAL_INCIDENTS_KEYED true
// CreateDate comes before Note here, at indexes 6 and 7. RefID is an Int64 reference, so 0 in the
// record means that it names no row, and null is what the database holds.
#define SAL_INCIDENTS_COLUMNS(C)                                                                                       \
    C(IncdID, ID, Int64, Val)                                                                                          \
    C(IncdDate, Date, DateTime, Val)                                                                                   \
    C(IncdJournal, Journal, Int64, Ref)                                                                                \
    C(IncdMuniment, Muniment, Integer, Ref)                                                                            \
    C(IncdMunNumber, MunNumber, Text, Val)                                                                             \
    C(IncdSession, Session, Int64, Ref)                                                                                \
    C(IncdCreateDate, CreateDate, DateTime, Val)                                                                       \
    C(IncdNote, Note, Text, Val)                                                                                       \
    C(IncdRefID, RefID, Int64, Ref)

#define SAL_INCDITEMS_KEYED false
// Master is Int64 because IncdID is; the masters of the shift, time and furlough items are
// Integer, so a common item record needs the wider type. Multiple is Money and not Integer, so it
// can hold a fraction such as 1.5 in exact decimals. Value, Multiple and DueValue are three stored
// columns: changing one does not change the others unless the code writes them too.
#define SAL_INCDITEMS_COLUMNS(C)                                                                                       \
    C(IdtmMaster, Master, Int64, Val)                                                                                  \
    C(IdtmNumber, Number, Integer, Val)                                                                                \
    C(IdtmDate, Date, DateTime, Val)                                                                                   \
    C(IdtmEmployee, Employee, Integer, Ref)                                                                            \
    C(IdtmAnnex, Annex, Integer, Ref)                                                                                  \
    C(IdtmValue, Value, Money, Val)                                                                                    \
    C(IdtmMultiple, Multiple, Money, Val)                                                                              \
    C(IdtmDueValue, DueValue, Money, Val)                                                                              \
    C(IdtmNote, Note, Text, Val)                                                                                       \
    C(IdtmFromDate, FromDate, DateTime, Val)                                                                           \
    C(IdtmToDate, ToDate, DateTime, Val)

#define SAL_PAYROLLS_KEYED true
// The amounts appear twice, as CurDebit and CurCredit and as Debit and Credit, all in exact Money,
// while Equ between them is a Double. Arithmetic that uses Equ therefore leaves exact decimals and
// has to be rounded before it is compared with a stored amount. Cutting the prefix Prol turns
// ProlCur into Cur and ProlCurDebit into CurDebit, so the fields stay distinct.
#define SAL_PAYROLLS_COLUMNS(C)                                                                                        \
    C(ProlID, ID, Int64, Val)                                                                                          \
    C(ProlDate, Date, DateTime, Val)                                                                                   \
    C(ProlJournal, Journal, Int64, Ref)                                                                                \
    C(ProlMuniment, Muniment, Integer, Ref)                                                                            \
    C(ProlMunNumber, MunNumber, Text, Val)                                                                             \
    C(ProlSession, Session, Int64, Ref)                                                                                \
    C(ProlCreateDate, CreateDate, DateTime, Val)                                                                       \
    C(ProlNote, Note, Text, Val)                                                                                       \
    C(ProlCurDebit, CurDebit, Money, Val)                                                                              \
    C(ProlCurCredit, CurCredit, Money, Val)                                                                            \
    C(ProlCur, Cur, Integer, Ref)                                                                                      \
    C(ProlEqu, Equ, Double, Val)                                                                                       \
    C(ProlDebit, Debit, Money, Val)                                                                                    \
    C(ProlCredit, Credit, Money, Val)                                                                                  \
    C(ProlAccount, Account, Integer, Ref)                                                                              \
    C(ProlEmployee, Employee, Integer, Ref)                                                                            \
    C(ProlCalcWay, CalcWay, Integer, Ref)                                                                              \
    C(ProlBranch, Branch, Integer, Ref)

// The payroll's id is the first half of the key and the line number the second, so updating or
// deleting by PltmNumber alone would touch lines of other payrolls.
#define SAL_PROLITEMS_KEYED false
// The columns follow the pay calculation in salClasses. With a salary of 3000 and a day charge of
// 100 in a 30-day period, a contract covering 10 days gets 10 x 100 = 1000, and one covering 25
// days gets 3000 - 5 x 100 = 2500. With a step of 5, a gross of 1003 becomes 1005 and the rounding
// part is 2. Hours and Days are whole numbers, but the columns starting with H after DueSalary are
// Double, while DFurlough is Integer.
#define SAL_PROLITEMS_COLUMNS(C)                                                                                       \
    C(PltmMaster, Master, Int64, Val)                                                                                  \
    C(PltmNumber, Number, Integer, Val)                                                                                \
    C(PltmFromDate, FromDate, DateTime, Val)                                                                           \
    C(PltmToDate, ToDate, DateTime, Val)                                                                               \
    C(PltmCalcFromDate, CalcFromDate, DateTime, Val)                                                                   \
    C(PltmCalcToDate, CalcToDate, DateTime, Val)                                                                       \
    C(PltmEmployee, Employee, Integer, Ref)                                                                            \
    C(PltmBranch, Branch, Integer, Ref)                                                                                \
    C(PltmContract, Contract, Int64, Ref)                                                                              \
    C(PltmCur, Cur, Integer, Ref)                                                                                      \
    C(PltmSalary, Salary, Money, Val)                                                                                  \
    C(PltmNote, Note, Text, Val)                                                                                       \
    C(PltmHours, Hours, Integer, Val)                                                                                  \
    C(PltmDays, Days, Integer, Val)                                                                                    \
    C(PltmHourCharge, HourCharge, Money, Val)                                                                          \
    C(PltmDayCharge, DayCharge, Money, Val)                                                                            \
    C(PltmCalcDays, CalcDays, Integer, Val)                                                                            \
    C(PltmCalcSalary, CalcSalary, Money, Val)                                                                          \
    C(PltmRound, Round, Money, Val)                                                                                    \
    C(PltmDueSalary, DueSalary, Money, Val)                                                                            \
    C(PltmHShift, HShift, Double, Val)                                                                                 \
    C(PltmHPresence, HPresence, Double, Val)                                                                           \
    C(PltmHAbsence, HAbsence, Double, Val)                                                                             \
    C(PltmHFurlough, HFurlough, Double, Val)                                                                           \
    C(PltmDFurlough, DFurlough, Integer, Val)                                                                          \
    C(PltmHOverTime, HOverTime, Double, Val)

#define SAL_PROLANNEXES_KEYED false
// Annex is a Val here, although the other item tables that have an Annex column mark it Ref. An
// annex of 0 is therefore written as 0 and not as null, and a join or filter on this table has to
// allow for that.
#define SAL_PROLANNEXES_COLUMNS(C)                                                                                     \
    C(PlaxMaster, Master, Int64, Val)                                                                                  \
    C(PlaxNumber, Number, Integer, Val)                                                                                \
    C(PlaxAnnex, Annex, Integer, Val)                                                                                  \
    C(PlaxValue, Value, Money, Val)
// The # operator takes the column name as written, without expanding it first. The string_view
// matters for the arrays below: bare literals would make them arrays of const char*, where ==
// compares addresses and not text. The views point at literals, which live as long as the program.
// The comma after each entry also leaves one after the last, which a braced list allows.
#define SAL_COLUMN_NAME(Column, Field, Type, Kind) std::string_view(#Column),

// Element type and length are deduced from the list, here three string_views, so no count has to
// be kept in step when a column is added. Deduction needs at least one element, so a list may not
// be empty. As inline constexpr, the array is one object shared by all units that include the
// header, and its size can be used in constant expressions.
inline constexpr std::array sAnxTypesFields{SAL_ANXTYPES_COLUMNS(SAL_COLUMN_NAME)};
inline constexpr std::array sAnnexesFields{SAL_ANNEXES_COLUMNS(SAL_COLUMN_NAME)};
// Holds 18 names, from CcwID at index 0 to CcwStartDate at 17. As these are full column names,
// they can go into SQL directly but do not match the record's field names.
inline constexpr std::array sCalcWaysFields{SAL_CALCWAYS_COLUMNS(SAL_COLUMN_NAME)};
// For the item tables the first two names together are the key, so code that builds a key
// condition from the array needs indexes 0 and 1 here, against index 0 alone for a keyed table.
inline constexpr std::array sCcwAnnexesFields{SAL_CCWANNEXES_COLUMNS(SAL_COLUMN_NAME)};
inline constexpr std::array sEmployeesFields{SAL_EMPLOYEES_COLUMNS(SAL_COLUMN_NAME)};
inline constexpr std::array sEmpContractsFields{SAL_EMPCONTRACTS_COLUMNS(SAL_COLUMN_NAME)};
inline constexpr std::array sShiftsFields{SAL_SHIFTS_COLUMNS(SAL_COLUMN_NAME)};
inline constexpr std::array sShfItemsFields{SAL_SHFITEMS_COLUMNS(SAL_COLUMN_NAME)};
inline constexpr std::array sEmpShiftsFields{SAL_EMPSHIFTS_COLUMNS(SAL_COLUMN_NAME)};
inline constexpr std::array sEshfItemsFields{SAL_ESHFITEMS_COLUMNS(SAL_COLUMN_NAME)};
inline constexpr std::array sEmpTimesFields{SAL_EMPTIMES_COLUMNS(SAL_COLUMN_NAME)};
inline constexpr std::array sEptItemsFields{SAL_EPTITEMS_COLUMNS(SAL_COLUMN_NAME)};
inline constexpr std::array sFurKindsFields{SAL_FURKINDS_COLUMNS(SAL_COLUMN_NAME)};
inline constexpr std::array sEmpFurloughsFields{SAL_EMPFURLOUGHS_COLUMNS(SAL_COLUMN_NAME)};
inline constexpr std::array sEpfItemsFields{SAL_EPFITEMS_COLUMNS(SAL_COLUMN_NAME)};
inline constexpr std::array sAttendClocksFields{SAL_ATTENDCLOCKS_COLUMNS(SAL_COLUMN_NAME)};
// Follows the keyed pattern: index 0, AtctmID, is the whole key, and index 1 is already a data
// column, AtctmSession.
inline constexpr std::array sAttcItemsFields{SAL_ATTCITEMS_COLUMNS(SAL_COLUMN_NAME)};
inline constexpr std::array sIncidentsFields{SAL_INCIDENTS_COLUMNS(SAL_COLUMN_NAME)};
inline constexpr std::array sIncdItemsFields{SAL_INCDITEMS_COLUMNS(SAL_COLUMN_NAME)};
inline constexpr std::array sPayrollsFields{SAL_PAYROLLS_COLUMNS(SAL_COLUMN_NAME)};
// The longest of the arrays, with 26 names. A statement built from it needs the same number of
// parameters in the same order, which applying the column list to a second macro gives without
// counting by hand.
inline constexpr std::array sProlItemsFields{SAL_PROLITEMS_COLUMNS(SAL_COLUMN_NAME)};
// The last use of the naming macro, which is undefined right after. The arrays are already built
// and are not affected, but an includer that wants names or fields in another form has to pass a
// macro of its own to the column lists.
inline constexpr std::array sProlAnnexesFields{SAL_PROLANNEXES_COLUMNS(SAL_COLUMN_NAME)};

#undef SAL_COLUMN_NAME
