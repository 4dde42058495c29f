#pragma once

// The cash-register device kinds (unit dasCasioDevices): one class per
// register model, all descending from TCasioDevice and kept in one registry,
// CasioDevices(). A kind is never made per file or per point: its one
// instance, held by the registry, stands for the class, and every operation
// is the class's. A point names its kind in CasPoses.CspDevice by the kind's
// identifier, the class name without its first letter ("CasioVR7000" for
// TCasioVR7000), which CasFiles.CsflDevice also stores.
//
// A kind imports every new export file of a point's folder exactly once
// (LoadFiles): a file is known by the MD5 of its bytes, recorded with a copy
// of them in CasFiles by the data-sync agent, then read into the two insert
// commands its caller prepared (CasBills and CasPayments), in the caller's
// transaction. The VR-7000's export is a legacy Excel workbook, read with
// FreeXL; its cells are read as text: a text cell as written ("000025"), a
// number as its shortest decimal (20240131). A sheet the workbook lacks
// reads as no rows.

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>
#include <vector>

class TkvcSQLCommand;

class TCasioDevice {
public:
    virtual ~TCasioDevice() = default;
    virtual std::string ClassName() const { return "TCasioDevice"; }

    // The kind's identifier: the class name without its first letter.
    std::string ClassGuid() const;
    // The display title: the translation of the identifier.
    virtual std::string Title() const;
    // The file mask of the kind's export files.
    std::string FileExt() const { return DoGetFileExt(); }
    // Reads one file into the bills and payments insert commands; true when
    // it stored a row. The base reads nothing.
    virtual bool DoProcessFile(TkvcSQLCommand& vBills, TkvcSQLCommand& vPayments, const std::string& vFileName) const;
    // Writes "[<identifier>]: <text>" to the application log.
    void Log(const std::string& vText) const;
    // Imports every new file of vFolder (only it) matching FileExt, in name
    // order: a file whose digest CasFiles holds is logged "Already Imported
    // [<path>]" and skipped, one gone before it was stored "Importe Error
    // [<path>]"; each new one is recorded for point vPos (the commands'
    // CsblPosID/CspyPosID and file parameters set) and read by
    // DoProcessFile. Whether a file stored a counting row. A file that
    // fails to be read logs both commands and raises; no later file is read.
    bool LoadFiles(TkvcSQLCommand& vBills, TkvcSQLCommand& vPayments, Integer vPos, const std::string& vFolder) const;

protected:
    virtual std::string DoGetFileExt() const { return "*.*"; }
};

using TCasioDeviceClass = const TCasioDevice*;

// The Casio VR-7000 register: its export workbook ("*.xls") gives the file's
// total discount (sheet 2), its payments (sheet 3) and its item rows (sheet
// 4), each sheet's first row a header.
class TCasioVR7000 : public TCasioDevice {
public:
    std::string ClassName() const override { return "TCasioVR7000"; }
    // The total discount as the payment "Total Discount" of code "-1" (it
    // does not count), each payment of a code and a value not 0, and each
    // item whose barcode names a material at total / quantity.
    bool DoProcessFile(TkvcSQLCommand& vBills, TkvcSQLCommand& vPayments, const std::string& vFileName) const override;
    // "yyyymmdd" as a date; 0 for an empty text. A text that is no date raises.
    static TDateTime CasioDate(const std::string& vText);

protected:
    std::string DoGetFileExt() const override { return "*.xls"; }
};

// The registry of the device kinds, in registration order; it owns the
// kinds' instances.
class TCasioDevices {
public:
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    // The kind at a position; raises EListError out of range.
    TCasioDeviceClass Items(Integer vIndex) const;
    // Puts a kind at a position; raises EListError out of range or for none.
    void SetItems(Integer vIndex, std::unique_ptr<TCasioDevice> vDevice);
    // Registers a kind (a kind of an identifier already held is refused with
    // EListError "Duplicates not allowed").
    TCasioDeviceClass Add(std::unique_ptr<TCasioDevice> vDevice);
    // The first kind whose identifier is vGuid exactly (letter case counts);
    // nullptr for an empty identifier or none.
    TCasioDeviceClass Find(const std::string& vGuid) const;

private:
    std::vector<std::unique_ptr<TCasioDevice>> FItems;
};

// The process's registry, made on first use (holding TCasioVR7000) and freed at exit.
TCasioDevices& CasioDevices();
