/*
 * Builds the static description of each data-sync record from its column list: a table object
 * pairing column names with member pointers, and the names of the columns of kind Ref. One
 * DAS_TABLE call per record defines both functions; the column list is a macro that applies
 * another macro to each column, so names and fields come from the same entry and cannot drift
 * apart. Both objects are made at the first call and then shared by all users of the record.
 */
#include "modules/datasync/records/dasElements.h"

// --- the column tables -------------------------------------------------------------------------

#define DAS_TABLE_COLUMN(Column, Field, Type, Kind) {#Column, &R::Field},
// Ref gives the quoted name with its comma and Val gives nothing: columns A (Ref), B (Val) and C
// (Ref) expand to "A", "C", and the trailing comma is allowed in a braced list.
#define DAS_REFERENCE_Ref(Column) #Column,
#define DAS_REFERENCE_Val(Column)
// Pasting Kind onto the name picks one of the two macros above, so a kind other than Ref or Val
// does not compile.
#define DAS_REFERENCE(Column, Field, Type, Kind) DAS_REFERENCE_##Kind(Column)

// R must be declared before the list expands, since each entry is written as &R::Field. Name also
// becomes the table's name in text, while NAME selects the column list.
#define DAS_TABLE(Name, NAME)                                                                                          \
    const vqeElements::TRecordTable<T##Name##Rec>& T##Name##Rec::Table() {                                             \
        using R = T##Name##Rec;                                                                                        \
        static const vqeElements::TRecordTable<R> table{#Name, R::IsKeyed, {DAS_##NAME##_COLUMNS(DAS_TABLE_COLUMN)}};  \
        return table;                                                                                                  \
    }                                                                                                                  \
    const std::vector<std::string>& T##Name##Rec::References() {                                                       \
        static const std::vector<std::string> names{DAS_##NAME##_COLUMNS(DAS_REFERENCE)};                              \
        return names;                                                                                                  \
    }

DAS_TABLE(DasSessions, DASSESSIONS)
DAS_TABLE(DasBarcodes, DASBARCODES)
DAS_TABLE(TrvPoses, TRVPOSES)
DAS_TABLE(TrvPoints, TRVPOINTS)
DAS_TABLE(TrvSessions, TRVSESSIONS)
DAS_TABLE(TrvBills, TRVBILLS)
DAS_TABLE(ShbItems, SHBITEMS)
DAS_TABLE(ShbPayments, SHBPAYMENTS)
DAS_TABLE(VqePoses, VQEPOSES)
DAS_TABLE(VqposRules, VQPOSRULES)
DAS_TABLE(VqposUsers, VQPOSUSERS)
DAS_TABLE(VqposSessions, VQPOSSESSIONS)
DAS_TABLE(VqposTables, VQPOSTABLES)
DAS_TABLE(CtblGroups, CTBLGROUPS)
DAS_TABLE(VqposPayMuniments, VQPOSPAYMUNIMENTS)
DAS_TABLE(CpmnGroups, CPMNGROUPS)
DAS_TABLE(VqposBills, VQPOSBILLS)
DAS_TABLE(CpblItems, CPBLITEMS)
DAS_TABLE(VqposPayments, VQPOSPAYMENTS)
DAS_TABLE(VqposAccDelivers, VQPOSACCDELIVERS)
DAS_TABLE(VqposBookings, VQPOSBOOKINGS)
DAS_TABLE(CbokResources, CBOKRESOURCES)
DAS_TABLE(AldPoses, ALDPOSES)
DAS_TABLE(AldBills, ALDBILLS)
DAS_TABLE(AdbItems, ADBITEMS)
DAS_TABLE(AldCashiers, ALDCASHIERS)
DAS_TABLE(CasPoses, CASPOSES)
DAS_TABLE(CspPayments, CSPPAYMENTS)
DAS_TABLE(CasFiles, CASFILES)
DAS_TABLE(CasBills, CASBILLS)
DAS_TABLE(CasPayments, CASPAYMENTS)
DAS_TABLE(VqposAccInfo, VQPOSACCINFO)
DAS_TABLE(VqposAccMatPrices, VQPOSACCMATPRICES)
DAS_TABLE(VqposOffers, VQPOSOFFERS)
DAS_TABLE(CmatGroups, CMATGROUPS)
DAS_TABLE(VqposMatPrinters, VQPOSMATPRINTERS)
DAS_TABLE(VqposModifiers, VQPOSMODIFIERS)
DAS_TABLE(TrvSubMaterials, TRVSUBMATERIALS)
DAS_TABLE(TrvGroupsColors, TRVGROUPSCOLORS)
DAS_TABLE(TrvUsers, TRVUSERS)
DAS_TABLE(TrvBanks, TRVBANKS)
DAS_TABLE(TrvOffers, TRVOFFERS)
DAS_TABLE(ShofItems, SHOFITEMS)
DAS_TABLE(TrvAccounts, TRVACCOUNTS)
DAS_TABLE(MobileDevices, MOBILEDEVICES)
DAS_TABLE(MobileData, MOBILEDATA)

#undef DAS_TABLE
#undef DAS_REFERENCE
#undef DAS_REFERENCE_Val
#undef DAS_REFERENCE_Ref
#undef DAS_TABLE_COLUMN
