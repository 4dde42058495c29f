// The barcode dictionary of the synchronisation and the agent's barcode
// operations (unit dasElements).
#include "modules/datasync/records/dasElements.h"

#include "framework/objects/prmClasses.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <algorithm>

namespace {

// The command of the statement, executed with its first row loaded.
std::unique_ptr<TkvcSQLCommand> Opened(TkvcSQLTransaction& vTR, const std::string& vSQL, bool& vHasRow) {
    // The caller must keep the returned command for as long as it reads rows from it.
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(vSQL);
    vHasRow = command->Execute(true) && !command->Done();
    return command;
}

// Calls Visit with the command at each row of the select.
template <typename TVisit> void EachRow(TkvcSQLTransaction& vTR, const std::string& vSQL, TVisit&& Visit) {
    bool more = false;
    const std::unique_ptr<TkvcSQLCommand> command = Opened(vTR, vSQL, more);
    // The first row is already loaded here, so Next runs after each visit; calling it earlier
    // would lose row one.
    for (; more && !command->Done(); more = command->Next())
        Visit(*command);
}

std::string AllBarcodesSelect() {
    std::string columns;
    // The comma goes before each column but the first, so A and B give "A", "B". The quotes are
    // needed because PostgreSQL folds unquoted names to lower case.
    for (std::string_view column : sDasBarcodesFields)
        columns += (columns.empty() ? "\"" : ", \"") + std::string(column) + "\"";
    return "select " + columns + " from \"DasBarcodes\"";
}

} // namespace

// --- TdasBarcodeKeyDic --------------------------------------------------------------------------

TdasBarcodeKeyDic::TdasBarcodeKeyDic() {
    FItems.reserve(2048);
}

// Fills the map row by row and derives the sorted keys from it at the end, so FKeys stays empty
// when a row raises.
void TdasBarcodeKeyDic::Reload(TkvcSQLTransaction& vTR, bool vActive) {
    FKeys.clear();
    FMaxID = 0;
    std::string sql = "select \"DbarID\", \"DbarBarcode\", \"DbarElement\", \"ElmName\" from \"viewDasBarcodes\"";
    if (vActive) sql += " inner join \"viewActiveBarcodes\" on \"Barcode\" = \"DbarBarcode\" and \"Active\"";
    EachRow(vTR, sql, [&](TkvcSQLCommand& Row) {
        const TkvcFields& fields = *Row.Fields();
        const Integer id = kvFields::ReadAsInteger(fields.Items(0));
        // Tested first because emplace would silently keep the earlier item of the same id.
        if (ContainsKey(id)) pmpClasses::RaiseDuplicateKey();
        FItems.emplace(id, std::make_unique<TdasBarcodeKeyItem>(id, kvFields::ReadAsInteger(fields.Items(2)),
                                                                kvFields::ReadAsString(fields.Items(1)),
                                                                kvFields::ReadAsString(fields.Items(3))));
        FMaxID = std::max(FMaxID, id);
    });
    // The hash map has no defined order; the sort below is what makes the positions of GetKeyID
    // ascend by id.
    FKeys.reserve(FItems.size());
    for (const auto& item : FItems)
        FKeys.push_back(item.first);
    std::sort(FKeys.begin(), FKeys.end());
}

Integer TdasBarcodeKeyDic::GetKeyID(Integer vIndex) const {
    // With three keys, 0 to 2 pass. The negative test must come before the cast, which would turn
    // -1 into a huge index.
    if (vIndex < 0 || vIndex >= KeyCount()) throw EListError(rtl::Format("List index out of bounds (%d)", {vIndex}));
    return FKeys[static_cast<size_t>(vIndex)];
}

// The item stays owned by the dictionary, so the caller must not delete it or use it after the
// dictionary is gone.
TdasBarcodeKeyItem* TdasBarcodeKeyDic::Find(Integer vID) const {
    const auto it = FItems.find(vID);
    return it == FItems.end() ? nullptr : it->second.get();
}

// --- the agent's barcode operations -----------------------------------------------------------------

namespace dasElements {

void UpdateDasBarcodes(TkvcSQLTransaction& vTR) {
    prmClasses::Log()->BeginTick();
    try {
        vTR.CreateCommand("select * from procUpdateDasBarcodes()")->Execute(false);
    } catch (...) {
        // An exception would skip the EndTick below, so the tick is closed here too before the
        // error goes on unchanged to the caller.
        prmClasses::Log()->EndTick("UpdateDasBarcodes");
        throw;
    }
    prmClasses::Log()->EndTick("UpdateDasBarcodes");
}

TdasBarcodesArr BuildDasBarcodes(TkvcSQLTransaction& vTR) {
    bool hasRow = false;
    const std::unique_ptr<TkvcSQLCommand> top =
        Opened(vTR, "select coalesce(max(\"DbarID\"), 0) from \"DasBarcodes\"", hasRow);
    // Never below 0, so the size is at least 1: a largest id of 7 gives 8 elements, 0 to 7, and
    // each id is its own index.
    const Integer maxID = hasRow ? std::max(0, kvFields::ReadAsInteger(top->Fields()->Items(0))) : 0;
    TdasBarcodesArr barcodes(static_cast<size_t>(maxID) + 1);
    EachRow(vTR, AllBarcodesSelect(), [&](TkvcSQLCommand& Row) {
        TDasBarcodesRec barcode = TDasBarcodesRec::Create(Row);
        if (barcode.ID < 0 || static_cast<size_t>(barcode.ID) >= barcodes.size()) {
            prmClasses::LogWriteln("BuildDasBarcodes: barcode id %d past the array of %d, left out",
                                   {barcode.ID, static_cast<Integer>(barcodes.size())});
            // Leaves only the visit of this row; EachRow goes on with the next one.
            return;
        }
        // The index is still valid here, because std::move is only a cast and the record is
        // emptied by the assignment itself.
        barcodes[static_cast<size_t>(barcode.ID)] = std::move(barcode);
    });
    return barcodes;
}

std::unique_ptr<TdasBarcodesDic> BuildDasBarcodesEx(TkvcSQLTransaction& vTR) {
    auto barcodes = std::make_unique<TdasBarcodesDic>(131072);
    EachRow(vTR, AllBarcodesSelect(), [&](TkvcSQLCommand& Row) {
        const TDasBarcodesRec barcode = TDasBarcodesRec::Create(Row);
        // No array bound applies here, so one query is enough and a row with any id is kept.
        barcodes->AddOrSetValue(barcode.ID, barcode);
    });
    return barcodes;
}

// The null test on "Number" keeps the materials without a barcode, for which coalesce gives -1 + 1
// = 0. The left join keeps a material that has no unit of exchange 1, with a null unit. distinct
// on takes the first row per material, so the order by must begin with "ElmID" and then decides
// which unit wins.
Integer FixMatCodeBarcodes(TkvcSQLTransaction& vTR) {
    // One unit per material (the base unit first when two have exchange 1),
    // so that a material never gets two rows of one number.
    static const std::string sql =
        "with \"BarcodeCTE\" as (select \"MbrElement\" as \"Element\", max(\"MbrNumber\") as \"Number\" "
        "from \"MatBarcodes\" group by \"MbrElement\") "
        "insert into \"MatBarcodes\" (\"MbrElement\", \"MbrUnity\", \"MbrNumber\", \"MbrBarcode\") "
        "select distinct on (m.\"ElmID\") m.\"ElmID\", u.\"MtuUnity\", coalesce(c.\"Number\", -1) + 1, m.\"ElmCode\" "
        "from \"Materials\" m "
        "left join \"MatUnits\" u on u.\"MtuElement\" = m.\"ElmID\" and u.\"MtuExchange\" = 1 "
        "left join \"BarcodeCTE\" c on c.\"Element\" = m.\"ElmID\" "
        "where not coalesce(m.\"ElmIsBook\", false) and c.\"Number\" is null and coalesce(m.\"ElmCode\", '') <> '' "
        "order by m.\"ElmID\", coalesce(u.\"MtuIsBase\", false) desc, u.\"MtuNumber\"";
    const std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(sql);
    command->Execute(false);
    return command->GetRowsChanged();
}

} // namespace dasElements
