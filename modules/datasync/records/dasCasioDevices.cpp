#include "modules/datasync/records/dasCasioDevices.h"

#include "modules/datasync/records/dasClasses.h"

#include "modules/stock/agent/stcClasses.h"

#include "framework/database/prmDBProcessed.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmStrings.h"
#include "framework/objects/prmmd5.h"
#include "framework/params/pmpClassesContainers.h"

#include "base/commons/kvFields.h"
#include "base/commons/kvUtils.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

#include <freexl.h>

#include <charconv>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void RaiseIndex(Integer vIndex) {
    throw EListError(rtl::Format("List index out of bounds (%d)", {vIndex}));
}

// A legacy Excel workbook read through FreeXL: sheets, rows and columns
// numbered from 1, every cell as text.
class TcasWorkbook {
public:
    explicit TcasWorkbook(const std::string& vFileName) {
        const int error = freexl_open(vFileName.c_str(), &FHandle);
        if (error != FREEXL_OK) {
            FHandle = nullptr;
            throw Exception(rtl::Format("Cannot read the workbook \"%s\": FreeXL error %d", {vFileName, error}));
        }
        unsigned int sheets = 0;
        if (freexl_get_info(FHandle, FREEXL_BIFF_SHEET_COUNT, &sheets) == FREEXL_OK) FSheets = sheets;
    }
    ~TcasWorkbook() {
        if (FHandle != nullptr) freexl_close(FHandle);
    }
    TcasWorkbook(const TcasWorkbook&) = delete;
    TcasWorkbook& operator=(const TcasWorkbook&) = delete;

    // Selects the sheet; false (no rows) for a sheet the workbook lacks.
    bool Select(unsigned int vSheet) {
        FRows = 0;
        if (vSheet < 1 || vSheet > FSheets) return false;
        if (freexl_select_active_worksheet(FHandle, static_cast<unsigned short>(vSheet - 1)) != FREEXL_OK)
            return false;
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(FHandle, &rows, &columns) != FREEXL_OK) return false;
        FRows = rows;
        return true;
    }
    // The last used row of the selected sheet.
    unsigned int LastRow() const { return FRows; }
    // The cell's value as text; empty for an empty cell or one out of the sheet.
    std::string Cell(unsigned int vRow, unsigned short vColumn) const {
        FreeXL_CellValue cell{};
        if (vRow < 1 || vColumn < 1 || freexl_get_cell_value(FHandle, vRow - 1, vColumn - 1, &cell) != FREEXL_OK)
            return {};
        switch (cell.type) {
        case FREEXL_CELL_INT:
            return std::to_string(cell.value.int_value);
        case FREEXL_CELL_DOUBLE: {
            // The shortest decimal that reads back as the number: 20240131, -12.5.
            char text[32];
            const std::to_chars_result result = std::to_chars(text, text + sizeof text, cell.value.double_value);
            return std::string(text, result.ptr);
        }
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            return cell.value.text_value != nullptr ? std::string(cell.value.text_value) : std::string();
        default:
            return {};
        }
    }

private:
    const void* FHandle = nullptr;
    unsigned int FSheets = 0;
    unsigned int FRows = 0;
};

void casForeign(TkvcSQLCommand& vCommand, std::string_view vName, Int64 vValue) {
    kvFields::WriteAsForeign(vCommand.Param(vName), vValue);
}

// Runs the insert; the values its caller set once (the point, the file)
// stay for the next row.
void casRun(TkvcSQLCommand& vCommand) {
    std::vector<std::pair<std::string, Variant>> values;
    for (Integer i = 0; i < vCommand.Params().Count(); ++i)
        values.emplace_back(vCommand.Params().Items(i)->Name(), vCommand.Params().Items(i)->GetValue());
    (void)vCommand.Execute(false);
    vCommand.Close();
    for (const auto& [name, value] : values)
        vCommand.Param(name)->SetValue(value);
}

} // namespace

std::string TCasioDevice::ClassGuid() const {
    const std::string name = ClassName();
    return name.empty() ? name : name.substr(1);
}

std::string TCasioDevice::Title() const {
    return prmLangs::_(ClassGuid());
}

bool TCasioDevice::DoProcessFile(TkvcSQLCommand& /*vBills*/, TkvcSQLCommand& /*vPayments*/,
                                 const std::string& /*vFileName*/) const {
    return false;
}

void TCasioDevice::Log(const std::string& vText) const {
    prmClasses::LogWriteln("[%s]: %s", {ClassGuid(), vText});
}

bool TCasioDevice::LoadFiles(TkvcSQLCommand& vBills, TkvcSQLCommand& vPayments, Integer vPos,
                             const std::string& vFolder) const {
    TdasAgent* agent = dasClasses::dasAgent();
    if (agent == nullptr) throw Exception("The data-sync agent is not open");
    TStringList files;
    (void)kvUtils::EnumFiles(files, vFolder, FileExt(), {efFile, efFullPath});
    bool stored = false;
    for (Integer i = 0; i < files.Count(); ++i) {
        const std::string file = files.Strings(i);
        // A link (or a name) that leads out of the point's folder is not the point's file.
        if (!kvUtils::IsPathInside(file, vFolder)) {
            Log(rtl::Format("Refused [%s]: it lies outside the point's folder", {file}));
            continue;
        }
        // A file is known by its bytes, whatever its name.
        const std::string digest = rtl::LowerCase(prmmd5::MD5File(file));
        if (agent->LookupCasFile(digest) != 0) {
            Log(rtl::Format("Already Imported [%s]", {file}));
            continue;
        }
        const Integer id = agent->ImportCasFile(vPos, ClassGuid(), digest, file);
        if (id == 0) {
            Log(rtl::Format("Importe Error [%s]", {file}));
            continue;
        }
        casForeign(vPayments, "CspyPosID", vPos);
        casForeign(vPayments, "CspyFileID", id);
        casForeign(vBills, "CsblPosID", vPos);
        casForeign(vBills, "CsblFileID", id);
        try {
            if (DoProcessFile(vBills, vPayments, file)) stored = true;
        } catch (...) {
            prmDB::LogQuery(vBills);
            prmDB::LogQuery(vPayments);
            throw;
        }
    }
    return stored;
}

TDateTime TCasioVR7000::CasioDate(const std::string& vText) {
    if (vText.empty()) return TDateTime();
    const auto part = [&](size_t vFrom, size_t vCount) {
        return rtl::StrToIntDef(vText.size() > vFrom ? vText.substr(vFrom, vCount) : std::string(), 0);
    };
    const Integer year = part(0, 4);
    const Integer month = part(4, 2);
    const Integer day = part(6, 2);
    TDateTime date;
    if (year < 1 || month < 1 || day < 1 ||
        !rtl::TryEncodeDate(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(day), date))
        throw EConvertError(rtl::Format("Invalid argument to date encode: \"%s\"", {vText}));
    return date;
}

bool TCasioVR7000::DoProcessFile(TkvcSQLCommand& vBills, TkvcSQLCommand& vPayments,
                                 const std::string& vFileName) const {
    TstcAgent* stock = stcClasses::stcAgent();
    if (stock == nullptr) throw Exception("The register files need the stock agent");
    TcasWorkbook book(vFileName);
    bool stored = false;
    // The file's total discount: the first "000025" row of an amount.
    if (book.Select(2))
        for (unsigned int row = 2; row <= book.LastRow(); ++row) {
            const Currency amount = prmStrings::StrToCurrNumber(book.Cell(row, 11));
            if (book.Cell(row, 8) != "000025" || amount == Currency()) continue;
            kvFields::WriteAsString(vPayments.Param("CspyName"), "Total Discount");
            kvFields::WriteAsString(vPayments.Param("CspyCode"), "-1");
            kvFields::WriteAsDateTime(vPayments.Param("CspyDate"), rtl::Date());
            kvFields::WriteAsInteger(vPayments.Param("CspyCount"), 1);
            kvFields::WriteAsCurrency(vPayments.Param("CspyValue"), amount.Abs());
            kvFields::WriteAsString(vPayments.Param("CspyCounter"), "");
            kvFields::WriteAsString(vPayments.Param("CspyTerminal"), "");
            casRun(vPayments);
            break;
        }
    if (book.Select(3))
        for (unsigned int row = 2; row <= book.LastRow(); ++row) {
            const TDateTime date = CasioDate(book.Cell(row, 6));
            const std::string code = book.Cell(row, 8);
            const Currency value = prmStrings::StrToCurrEx(book.Cell(row, 13));
            if (code.empty() || value == Currency()) continue;
            kvFields::WriteAsString(vPayments.Param("CspyName"), book.Cell(row, 9));
            kvFields::WriteAsString(vPayments.Param("CspyCode"), code);
            kvFields::WriteAsDateTime(vPayments.Param("CspyDate"), date);
            kvFields::WriteAsInteger(vPayments.Param("CspyCount"), rtl::StrToIntDef(rtl::Trim(book.Cell(row, 12)), 0));
            kvFields::WriteAsCurrency(vPayments.Param("CspyValue"), value);
            kvFields::WriteAsString(vPayments.Param("CspyCounter"), book.Cell(row, 7));
            kvFields::WriteAsString(vPayments.Param("CspyTerminal"), book.Cell(row, 5));
            casRun(vPayments);
            stored = true;
        }
    if (book.Select(4))
        for (unsigned int row = 2; row <= book.LastRow(); ++row) {
            const TDateTime date = CasioDate(book.Cell(row, 6));
            const std::string barcode = book.Cell(row, 8);
            const Currency qnt = prmStrings::StrToCurrEx(book.Cell(row, 25));
            const Currency total = prmStrings::StrToCurrEx(book.Cell(row, 26));
            if (barcode.empty() || qnt == Currency()) continue;
            // A barcode that names no material is passed over.
            const std::unique_ptr<TMatData> material = TMatData::Create(*stock, barcode, 0);
            if (material == nullptr || material->ID() == 0) continue;
            kvFields::WriteAsDateTime(vBills.Param("CsblDate"), date);
            kvFields::WriteAsString(vBills.Param("CsblBarcode"), barcode);
            casForeign(vBills, "CsblElement", material->ID());
            casForeign(vBills, "CsblUnity", material->UntID());
            casForeign(vBills, "CsblCategory", material->CatID());
            casForeign(vBills, "CsblVariety", material->VarID());
            kvFields::WriteAsCurrency(vBills.Param("CsblQnt"), qnt);
            kvFields::WriteAsDouble(vBills.Param("CsblSize"), material->UntSize());
            kvFields::WriteAsCurrency(vBills.Param("CsblPrice"),
                                      Currency::FromDouble(total.ToDouble() / qnt.ToDouble()));
            kvFields::WriteAsCurrency(vBills.Param("CsblTotal"), total);
            kvFields::WriteAsString(vBills.Param("CsblCounter"), book.Cell(row, 7));
            kvFields::WriteAsString(vBills.Param("CsblTerminal"), book.Cell(row, 5));
            casRun(vBills);
            stored = true;
        }
    return stored;
}

TCasioDeviceClass TCasioDevices::Items(Integer vIndex) const {
    if (vIndex < 0 || vIndex >= Count()) RaiseIndex(vIndex);
    return FItems[static_cast<size_t>(vIndex)].get();
}

void TCasioDevices::SetItems(Integer vIndex, std::unique_ptr<TCasioDevice> vDevice) {
    if (vIndex < 0 || vIndex >= Count() || !vDevice) RaiseIndex(vIndex);
    FItems[static_cast<size_t>(vIndex)] = std::move(vDevice);
}

TCasioDeviceClass TCasioDevices::Add(std::unique_ptr<TCasioDevice> vDevice) {
    if (!vDevice) RaiseIndex(Count());
    if (Find(vDevice->ClassGuid()) != nullptr) pmpClasses::RaiseDuplicateKey();
    FItems.push_back(std::move(vDevice));
    return FItems.back().get();
}

TCasioDeviceClass TCasioDevices::Find(const std::string& vGuid) const {
    if (vGuid.empty()) return nullptr;
    for (const std::unique_ptr<TCasioDevice>& device : FItems)
        if (device->ClassGuid() == vGuid) return device.get();
    return nullptr;
}

TCasioDevices& CasioDevices() {
    static TCasioDevices devices = [] {
        TCasioDevices registry;
        (void)registry.Add(std::make_unique<TCasioVR7000>());
        return registry;
    }();
    return devices;
}
