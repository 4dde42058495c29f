#pragma once

// Records of the data-sync tables (unit dasElements; schema:
// resource/datasync.psq), made from the column tables of dasConsts.h on the
// stock records' base TstcRecord (modules/stock/records/stcElements.h), so every
// record is made the same ways and reads every type exactly as the core and
// stock records do:
//
//   TVqposBillsRec a = TVqposBillsRec::Create(transaction, id); // select by "CpblID"; cleared for 0 (no query) or no
//   row TVqposBillsRec b = TVqposBillsRec::Create(command);         // the columns present in the command's current row
//   TVqposBillsRec c = TVqposBillsRec::Create(params);          // LoadData: the bag's values by column name
//   TVqposBillsRec d = TVqposBillsRec::Create(json);            // the object's members by column name
//
// Only a table with a key of its own (its first column) gives its record
// UID() and Create(transaction, id); the detail tables and the delivery
// customers have neither, which the compiler enforces. A missing or null
// value reads as 0, empty text or False; every load leaves _Hit, _Tag and
// _Data 0 and nil. References() lists the columns of kind Ref.

#include "modules/datasync/records/dasConsts.h"

#include "modules/stock/records/stcElements.h"

#include "framework/params/pmpClassesContainers.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#define DAS_RECORD_FIELD(Column, Field, Type, Kind) stcElements::types::Type Field{};

// The record T<Name>Rec of a table and its pointer type P<Name>Rec.
#define DAS_RECORD(Name, NAME)                                                                                         \
    struct T##Name##Rec : TstcRecord<T##Name##Rec, DAS_##NAME##_KEYED> {                                               \
        DAS_##NAME##_COLUMNS(DAS_RECORD_FIELD) static const vqeElements::TRecordTable<T##Name##Rec>& Table();          \
        static const std::vector<std::string>& References();                                                           \
    };                                                                                                                 \
    using P##Name##Rec = T##Name##Rec*

// The module's own tables.
DAS_RECORD(DasSessions, DASSESSIONS);
DAS_RECORD(DasBarcodes, DASBARCODES);
// The outside Firebird POS points, sessions and bills.
DAS_RECORD(TrvPoses, TRVPOSES);
DAS_RECORD(TrvPoints, TRVPOINTS);
DAS_RECORD(TrvSessions, TRVSESSIONS);
DAS_RECORD(TrvBills, TRVBILLS);
DAS_RECORD(ShbItems, SHBITEMS);
DAS_RECORD(ShbPayments, SHBPAYMENTS);
// The own POS points, rules, users, sessions, tables and payment kinds.
DAS_RECORD(VqePoses, VQEPOSES);
DAS_RECORD(VqposRules, VQPOSRULES);
DAS_RECORD(VqposUsers, VQPOSUSERS);
DAS_RECORD(VqposSessions, VQPOSSESSIONS);
DAS_RECORD(VqposTables, VQPOSTABLES);
DAS_RECORD(CtblGroups, CTBLGROUPS);
DAS_RECORD(VqposPayMuniments, VQPOSPAYMUNIMENTS);
DAS_RECORD(CpmnGroups, CPMNGROUPS);
// The own POS bills, lines, payments, delivery customers and bookings.
DAS_RECORD(VqposBills, VQPOSBILLS);
DAS_RECORD(CpblItems, CPBLITEMS);
DAS_RECORD(VqposPayments, VQPOSPAYMENTS);
DAS_RECORD(VqposAccDelivers, VQPOSACCDELIVERS);
DAS_RECORD(VqposBookings, VQPOSBOOKINGS);
DAS_RECORD(CbokResources, CBOKRESOURCES);
// Aldelo points, orders, lines and cashier sessions.
DAS_RECORD(AldPoses, ALDPOSES);
DAS_RECORD(AldBills, ALDBILLS);
DAS_RECORD(AdbItems, ADBITEMS);
DAS_RECORD(AldCashiers, ALDCASHIERS);
// Casio register points, payment codes, files, item rows and payments.
DAS_RECORD(CasPoses, CASPOSES);
DAS_RECORD(CspPayments, CSPPAYMENTS);
DAS_RECORD(CasFiles, CASFILES);
DAS_RECORD(CasBills, CASBILLS);
DAS_RECORD(CasPayments, CASPAYMENTS);
// The own POS points' master data.
DAS_RECORD(VqposAccInfo, VQPOSACCINFO);
DAS_RECORD(VqposAccMatPrices, VQPOSACCMATPRICES);
DAS_RECORD(VqposOffers, VQPOSOFFERS);
DAS_RECORD(CmatGroups, CMATGROUPS);
DAS_RECORD(VqposMatPrinters, VQPOSMATPRINTERS);
DAS_RECORD(VqposModifiers, VQPOSMODIFIERS);
// The outside Firebird points' master data.
DAS_RECORD(TrvSubMaterials, TRVSUBMATERIALS);
DAS_RECORD(TrvGroupsColors, TRVGROUPSCOLORS);
DAS_RECORD(TrvUsers, TRVUSERS);
DAS_RECORD(TrvBanks, TRVBANKS);
DAS_RECORD(TrvOffers, TRVOFFERS);
DAS_RECORD(ShofItems, SHOFITEMS);
DAS_RECORD(TrvAccounts, TRVACCOUNTS);
// The registered mobile devices.
DAS_RECORD(MobileDevices, MOBILEDEVICES);
DAS_RECORD(MobileData, MOBILEDATA);

#undef DAS_RECORD
#undef DAS_RECORD_FIELD

// --- the barcode dictionary ------------------------------------------------------------------------

// The synchronised barcodes by DbarID: element i holds the row of id i (an
// id without a row, 0 among them, leaves its element empty).
using TdasBarcodesArr = std::vector<TDasBarcodesRec>;
// The synchronised barcodes by DbarID, owned by the caller.
using TdasBarcodesDic = TDictionaryEx<Integer, TDasBarcodesRec>;

// One synchronised barcode as the grids and editors show it.
class TdasBarcodeKeyItem : public TObject {
public:
    TdasBarcodeKeyItem(Integer vID, Integer vElement, std::string vElmCode, std::string vElmName)
        : FID(vID), FElement(vElement), FElmCode(std::move(vElmCode)), FElmName(std::move(vElmName)) {}
    std::string ClassName() const override { return "TdasBarcodeKeyItem"; }

    Integer ID() const { return FID; }                      // DbarID
    Integer Element() const { return FElement; }            // the material
    const std::string& ElmCode() const { return FElmCode; } // the barcode
    const std::string& ElmName() const { return FElmName; } // the material's name

private:
    Integer FID;
    Integer FElement;
    std::string FElmCode;
    std::string FElmName;
};

// The synchronised barcodes by id, owning its items, with the ids in
// ascending order. Made by its user, reloaded once, then read.
class TdasBarcodeKeyDic : public TObject {
public:
    TdasBarcodeKeyDic();
    std::string ClassName() const override { return "TdasBarcodeKeyDic"; }

    // Every barcode of viewDasBarcodes, or with vActive only those of an
    // active material (viewActiveBarcodes). An id already held raises
    // EListError "Duplicates not allowed"; database errors propagate.
    void Reload(TkvcSQLTransaction& vTR, bool vActive);

    Integer KeyCount() const { return static_cast<Integer>(FKeys.size()); }
    // The id at a position of Keys (0-based); raises EListError out of range.
    Integer GetKeyID(Integer vIndex) const;
    Integer MaxID() const { return FMaxID; }
    const std::vector<Integer>& Keys() const { return FKeys; }
    Int64 Count() const { return static_cast<Int64>(FItems.size()); }
    // The item of the id, nullptr when there is none.
    TdasBarcodeKeyItem* Find(Integer vID) const;
    bool ContainsKey(Integer vID) const { return FItems.count(vID) != 0; }

private:
    std::unordered_map<Integer, std::unique_ptr<TdasBarcodeKeyItem>> FItems;
    std::vector<Integer> FKeys;
    Integer FMaxID = 0;
};

// The barcode operations of the data-sync agent, on the session's main
// transaction; database errors propagate from each.
namespace dasElements {

// Runs procUpdateDasBarcodes(), which brings DasBarcodes up to date with the
// materials' barcodes; logs the time it took as "UpdateDasBarcodes", also
// when it fails.
void UpdateDasBarcodes(TkvcSQLTransaction& vTR);
// Every DasBarcodes row at its id, the array sized to the largest id + 1
// (one empty element for an empty table). A row added past that size after
// the first query is logged and left out, never written outside the array.
TdasBarcodesArr BuildDasBarcodes(TkvcSQLTransaction& vTR);
// Every DasBarcodes row by its id.
std::unique_ptr<TdasBarcodesDic> BuildDasBarcodesEx(TkvcSQLTransaction& vTR);
// Gives every material (no group rows) that has no barcode one equal to its
// code, number 0, in the unit of exchange 1; in one statement, so a failure
// adds none. A material without a code gets none. Answers the rows added.
Integer FixMatCodeBarcodes(TkvcSQLTransaction& vTR);

} // namespace dasElements
