#pragma once

// The cash-register device kinds (unit dasCasioDevices): one class per
// register model, all descending from TCasioDevice and kept in one registry,
// CasioDevices(). A kind is never made per file or per point: its one
// instance, held by the registry, stands for the class, and every operation
// is the class's. A point names its kind in CasPoses.CspDevice by the kind's
// identifier, the class name without its first letter ("CasioVR7000" for
// TCasioVR7000), which CasFiles.CsflDevice also stores.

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

protected:
    virtual std::string DoGetFileExt() const { return "*.*"; }
};

using TCasioDeviceClass = const TCasioDevice*;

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

// The process's registry, made on first use and freed at exit.
TCasioDevices& CasioDevices();
