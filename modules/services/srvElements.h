#pragma once

// Records of the services tables (unit srvElements; schema:
// resource/services.psq): one plain struct per table, one field per column in
// column order, made from the column tables below on the core records' base
// TvqeRecord (core/session/vqeElements.h), so every record is made the same
// ways and reads every type exactly as the core's, the accounting's and the
// stock's records do:
//
//   TSrvBillsRec a = TSrvBillsRec::Create(transaction, id); // by "SbilID"; cleared for 0 (no query) or no row
//   TSrvBillsRec b = TSrvBillsRec::Create(command);         // the columns present in the command's current row
//   TSrvBillsRec c = TSrvBillsRec::Create(params);          // LoadData: the bag's values by column name
//   TSrvBillsRec d = TSrvBillsRec::Create(json);            // the object's members by column name
//
// Only Services and SrvBills have a key of their own (their first column)
// and with it UID() and Create(transaction, id); the detail tables have
// neither, which the compiler enforces. A missing or null value reads as 0,
// empty text or False; every load leaves _Hit, _Tag and _Data 0 and nil.
//
// A column table SRV_<TABLE>_COLUMNS(C) calls C(Column, Field, Type, Kind)
// once per column: the column's name, the record field it fills (ClassFld
// for "SrvClass"), the field's type (Integer, Int64, Money, Double, DateTime,
// Text, Boolean) and its kind: Ref for an id naming another row (none is
// held as null and reads as 0; writers store 0 as null), Val for any other
// value. Services inherits the core's Elements: its record opens with the
// element columns, and its array sServicesFields holds only its own.
//
// Bill ids are 64-bit wherever they are held: SbilID, SbilJournal and the
// master of a bill's expense lines, SlaeMaster.

#include "core/session/vqeElements.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

// --- the column tables ---------------------------------------------------------------------------

#define SRV_ELEMENT_COLUMNS(C)                                                                                         \
    C(ElmID, ID, Integer, Val)                                                                                         \
    C(ElmClassName, ClassName, Text, Val)                                                                              \
    C(ElmCode, Code, Text, Val)                                                                                        \
    C(ElmName, Name, Text, Val)                                                                                        \
    C(ElmIsBook, IsBook, Boolean, Val)                                                                                 \
    C(ElmParent, Parent, Integer, Val)                                                                                 \
    C(ElmBarcode, Barcode, Text, Val)                                                                                  \
    C(ElmRefID, RefID, Integer, Val)                                                                                   \
    C(ElmLevel, Level, Integer, Val)                                                                                   \
    C(ElmInactive, Inactive, Boolean, Val)                                                                             \
    C(ElmDepartment, Department, Integer, Ref)                                                                         \
    C(ElmInfo, Info, Text, Val)                                                                                        \
    C(ElmImage, Image, Int64, Ref)                                                                                     \
    C(ElmLocation, Location, Text, Val)                                                                                \
    C(ElmCreateDate, CreateDate, DateTime, Val)

#define SRV_SERVICES_COLUMNS(C)                                                                                        \
    C(SrvAccount, Account, Integer, Ref)                                                                               \
    C(SrvDirection, Direction, Integer, Val)                                                                           \
    C(SrvQntFormula, QntFormula, Text, Val)                                                                            \
    C(SrvTotalFormula, TotalFormula, Text, Val)                                                                        \
    C(SrvDiscountRate, DiscountRate, Money, Val)                                                                       \
    C(SrvAccTax, AccTax, Integer, Ref)                                                                                 \
    C(SrvTaxRate, TaxRate, Money, Val)                                                                                 \
    C(SrvPrice, Price, Money, Val)                                                                                     \
    C(SrvIsQntPrices, IsQntPrices, Boolean, Val)                                                                       \
    C(SrvClass, ClassFld, Integer, Val)                                                                                \
    C(SrvxxxDepartment, xxxDepartment, Int64, Val)

#define SRV_SRVDESCRIPTORS_COLUMNS(C)                                                                                  \
    C(SdscMaster, Master, Integer, Ref)                                                                                \
    C(SdscNumber, Number, Integer, Val)                                                                                \
    C(SdscDescriptor, Descriptor, Integer, Ref)

#define SRV_SRVACCEXPENSE_COLUMNS(C)                                                                                   \
    C(SaceMaster, Master, Integer, Ref)                                                                                \
    C(SaceNumber, Number, Integer, Val)                                                                                \
    C(SaceAccount, Account, Integer, Ref)                                                                              \
    C(SaceAccBenefit, AccBenefit, Integer, Ref)                                                                        \
    C(SaceRate, Rate, Money, Val)                                                                                      \
    C(SaceValue, Value, Money, Val)                                                                                    \
    C(SacePrice, Price, Money, Val)

#define SRV_SRVBILLS_COLUMNS(C)                                                                                        \
    C(SbilID, ID, Int64, Val)                                                                                          \
    C(SbilJournal, Journal, Int64, Ref)                                                                                \
    C(SbilMuniment, Muniment, Integer, Ref)                                                                            \
    C(SbilMunNumber, MunNumber, Text, Val)                                                                             \
    C(SbilAccount, Account, Integer, Ref)                                                                              \
    C(SbilService, Service, Integer, Ref)                                                                              \
    C(SbilSrvAccount, SrvAccount, Integer, Ref)                                                                        \
    C(SbilBranch, Branch, Integer, Ref)                                                                                \
    C(SbilSubAccount, SubAccount, Integer, Ref)                                                                        \
    C(SbilAccDealer, AccDealer, Integer, Ref)                                                                          \
    C(SbilDate, Date, DateTime, Val)                                                                                   \
    C(SbilSession, Session, Int64, Val)                                                                                \
    C(SbilCurDebit, CurDebit, Money, Val)                                                                              \
    C(SbilCurCredit, CurCredit, Money, Val)                                                                            \
    C(SbilCur, Cur, Integer, Ref)                                                                                      \
    C(SbilEqu, Equ, Double, Val)                                                                                       \
    C(SbilDebit, Debit, Money, Val)                                                                                    \
    C(SbilCredit, Credit, Money, Val)                                                                                  \
    C(SbilRefID, RefID, Int64, Val)                                                                                    \
    C(SbilCreateDate, CreateDate, DateTime, Val)                                                                       \
    C(SbilQnt, Qnt, Money, Val)                                                                                        \
    C(SbilPrice, Price, Money, Val)                                                                                    \
    C(SbilDiscountRate, DiscountRate, Money, Val)                                                                      \
    C(SbilDiscount, Discount, Money, Val)                                                                              \
    C(SbilAccTax, AccTax, Integer, Ref)                                                                                \
    C(SbilTaxRate, TaxRate, Money, Val)                                                                                \
    C(SbilTax, Tax, Money, Val)                                                                                        \
    C(SbilPreTotal, PreTotal, Money, Val)                                                                              \
    C(SbilTotal, Total, Money, Val)                                                                                    \
    C(SbilDoc, Doc, Text, Val)                                                                                         \
    C(SbilNote, Note, Text, Val)                                                                                       \
    C(SbilTag, Tag, Int64, Val)

#define SRV_SBILACCEXPENSE_COLUMNS(C)                                                                                  \
    C(SlaeMaster, Master, Int64, Ref)                                                                                  \
    C(SlaeNumber, Number, Integer, Val)                                                                                \
    C(SlaeAccount, Account, Integer, Ref)                                                                              \
    C(SlaeAccBenefit, AccBenefit, Integer, Ref)                                                                        \
    C(SlaeRate, Rate, Money, Val)                                                                                      \
    C(SlaeValue, Value, Money, Val)                                                                                    \
    C(SlaePrice, Price, Money, Val)                                                                                    \
    C(SlaeTotal, Total, Money, Val)                                                                                    \
    C(SlaeNote, Note, Text, Val)

#define SRV_COLUMN_NAME(Column, Field, Type, Kind) std::string_view(#Column),

// The columns each table adds (Services: those after the element columns).
inline constexpr std::array sServicesFields{SRV_SERVICES_COLUMNS(SRV_COLUMN_NAME)};
inline constexpr std::array sSrvDescriptorsFields{SRV_SRVDESCRIPTORS_COLUMNS(SRV_COLUMN_NAME)};
inline constexpr std::array sSrvAccExpenseFields{SRV_SRVACCEXPENSE_COLUMNS(SRV_COLUMN_NAME)};
inline constexpr std::array sSrvBillsFields{SRV_SRVBILLS_COLUMNS(SRV_COLUMN_NAME)};
inline constexpr std::array sSbilAccExpenseFields{SRV_SBILACCEXPENSE_COLUMNS(SRV_COLUMN_NAME)};

namespace srvElements {

// The field types the column tables name.
namespace types {
using Integer = ::Integer;
using Int64 = ::Int64;
using Money = Currency;
using Double = double;
using DateTime = TDateTime;
using Text = std::string;
using Boolean = bool;
} // namespace types

// Whether Column (ASCII case ignored) is one of References.
bool IsReference(const std::vector<std::string>& References, std::string_view Column);

} // namespace srvElements

// The base of every services record: the core records' base, with the keyed
// operations only where the table has a key of its own.
template <typename TRec, bool Keyed> struct TsrvRecord : TvqeRecord<TRec> {
    using TBase = TvqeRecord<TRec>;
    static constexpr bool IsKeyed = Keyed;

    // The key as decimal text ("0" for an empty record).
    std::string UID() const requires Keyed { return TBase::UID(); }

    static TRec Create() { return TRec(); }
    // A cleared record (the constructor from a Boolean).
    static TRec Create(bool /*vClear*/) { return TRec(); }
    static TRec Create(TManagedParams& Params) { return TBase::Create(Params); }
    static TRec Create(const TkvcSQLCommand& Command) { return TBase::Create(Command); }
    static TRec Create(const TJSONValue* Json) { return TBase::Create(Json); }
    // The row of that key on the caller's transaction: cleared for 0, which
    // sends no statement, and when there is no row. Database errors propagate.
    static TRec Create(TkvcSQLTransaction& Transaction, Int64 ID) requires Keyed {
        return TBase::Create(Transaction, ID);
    }

    static bool IsReference(std::string_view Column) { return srvElements::IsReference(TRec::References(), Column); }
};

// --- the records ---------------------------------------------------------------------------------

#define SRV_NO_COLUMNS(C)
#define SRV_RECORD_FIELD(Column, Field, Type, Kind) srvElements::types::Type Field{};

#define SRV_RECORD(Name, Keyed, Lead, Own)                                                                             \
    struct T##Name##Rec : TsrvRecord<T##Name##Rec, Keyed> {                                                            \
        Lead(SRV_RECORD_FIELD) Own(SRV_RECORD_FIELD) static const vqeElements::TRecordTable<T##Name##Rec>& Table();    \
        static const std::vector<std::string>& References();                                                           \
    };                                                                                                                 \
    using P##Name##Rec = T##Name##Rec*

// A service: an element of its own kind.
SRV_RECORD(Services, true, SRV_ELEMENT_COLUMNS, SRV_SERVICES_COLUMNS);
// The descriptors a bill of the service asks for, numbered from 1.
SRV_RECORD(SrvDescriptors, false, SRV_NO_COLUMNS, SRV_SRVDESCRIPTORS_COLUMNS);
// The service's expense split, numbered from 1.
SRV_RECORD(SrvAccExpense, false, SRV_NO_COLUMNS, SRV_SRVACCEXPENSE_COLUMNS);
// A service bill.
SRV_RECORD(SrvBills, true, SRV_NO_COLUMNS, SRV_SRVBILLS_COLUMNS);
// The expense lines of a bill, numbered from 0.
SRV_RECORD(SbilAccExpense, false, SRV_NO_COLUMNS, SRV_SBILACCEXPENSE_COLUMNS);

#undef SRV_RECORD
#undef SRV_RECORD_FIELD
