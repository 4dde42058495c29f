#pragma once

// Cash drawers and customer displays: part of the unit prmEngines; include
// "framework/engines/prmEngines.h".
//
// A drawer opens through an outside program, a vendor driver library or a
// command written to a port; a display (pole display) shows short texts over
// a serial port. Vendor libraries and the drawer program are loaded only from
// the absolute paths the installation sets (SetDrawerDriver); a kind whose
// file is not set, not absolute or missing opens nothing. Every opening and
// every display write opens and closes its device.

#include "framework/objects/prmClasses.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TkvCommStream;

class TCustomCashdrawer : public TObject {
public:
    std::string ClassName() const override { return "TCustomCashdrawer"; }
    std::string Name() const { return GetName(); }
    // DoOpen, then the log line "Open [<name>]".
    void Open();
    // DoClose, then "Close [<name>]".
    void Close();

protected:
    virtual void DoClose() {}
    virtual void DoOpen() {}
    virtual std::string GetName() const { return ClassName().substr(1); }
};

class TEXECCashdrawer : public TCustomCashdrawer {
public:
    std::string ClassName() const override { return "TEXECCashdrawer"; }

protected:
    void DoOpen() override;
    std::string GetName() const override { return "Executable"; }
};

class TRJ1Cashdrawer : public TCustomCashdrawer {
public:
    std::string ClassName() const override { return "TRJ1Cashdrawer"; }

protected:
    void DoOpen() override;
    std::string GetName() const override { return "RJ1"; }
};

class TRJ2Cashdrawer : public TCustomCashdrawer {
public:
    std::string ClassName() const override { return "TRJ2Cashdrawer"; }

protected:
    void DoOpen() override;
    std::string GetName() const override { return "RJ2"; }
};

class TIO280Cashdrawer : public TCustomCashdrawer {
public:
    std::string ClassName() const override { return "TIO280Cashdrawer"; }

protected:
    void DoOpen() override;
    std::string GetName() const override { return "IO280"; }
};

class TUSBCRCashdrawer : public TCustomCashdrawer {
public:
    std::string ClassName() const override { return "TUSBCRCashdrawer"; }

protected:
    void DoOpen() override;
    std::string GetName() const override { return "USB CR"; }
};

class TUSBFIRIDCashdrawer : public TCustomCashdrawer {
public:
    std::string ClassName() const override { return "TUSBFIRIDCashdrawer"; }

protected:
    void DoOpen() override;
    std::string GetName() const override { return "USB FIRID"; }
};

// A drawer on a port: "LPT..." (or a Linux parallel port "lpN") gets the
// ESC/POS kick 1B 70 00 1C 1C, any other port 19 × "0". A port that has not
// taken and sent the command within PortTimeout (no carrier, no CTS, nobody
// reading) is given up, with a line in the log: the caller never hangs on it.
class TComCashdrawer : public TCustomCashdrawer {
public:
    static constexpr int PortTimeout = 2000; // ms
    explicit TComCashdrawer(std::string vComName = {}) : FComName(std::move(vComName)) {}
    std::string ClassName() const override { return "TComCashdrawer"; }
    const std::string& ComName() const { return FComName; }
    // The bytes written to that port.
    static std::string Command(const std::string& vComName);

protected:
    void DoOpen() override;
    std::string GetName() const override { return FComName; }

private:
    std::string FComName;
};

class TCashdrawers : public TkvObjectList<TCustomCashdrawer> {
public:
    std::string ClassName() const override { return "TCashdrawers"; }
    void Created() override { Reload(); }
    // The six drivers in order, then one port drawer per serial port, sorted.
    void Reload();
    // Name equal ignoring case; nullptr for an empty or unknown name.
    TCustomCashdrawer* Find(const std::string& vName) const;
    void Open(const std::string& vName);
};

class TCustomDisplay : public TObject {
public:
    std::string ClassName() const override { return "TCustomDisplay"; }
    const std::string& ComName() const { return FComName; }
    void SetComName(const std::string& Value) { FComName = Value; }
    void Clear() { DoClear(); }
    void Write(const std::string& vText) { DoWrite(vText); }

protected:
    virtual void DoClear() {}
    virtual void DoWrite(const std::string& vText) { DoSend(vText); }
    // Opens the port, writes the text in the ANSI code page in one write,
    // closes; logs "Com [<port>] Send [<text>]". A port that does not open is
    // reported in the log only.
    void DoSend(const std::string& vText);

private:
    std::unique_ptr<TkvCommStream> OpenPort();
    std::string FComName;
};

class TDSP420Display : public TCustomDisplay {
public:
    std::string ClassName() const override { return "TDSP420Display"; }
    static std::string Name() { return "DSP420Display"; }

protected:
    // EOT SOH "C1X" ETB.
    void DoClear() override;
    // The text padded with blanks to 20 characters; a longer one whole.
    void DoWrite(const std::string& vText) override;
};

// The registered display kinds.
class TCustomerDisplays : public TObject {
public:
    struct TDisplayClass {
        std::string Name;
        std::function<std::unique_ptr<TCustomDisplay>()> Create;
    };
    TCustomerDisplays();
    std::string ClassName() const override { return "TCustomerDisplays"; }
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TDisplayClass& Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)); }
    void Add(TDisplayClass Item) { FItems.push_back(std::move(Item)); }
    const TDisplayClass* Find(const std::string& vName) const;
    // A display of that kind on vPort, owned by the caller; nullptr for an unknown kind.
    std::unique_ptr<TCustomDisplay> CreateDisplay(const std::string& vName, const std::string& vPort) const;

private:
    std::vector<TDisplayClass> FItems;
};

namespace prmEngines {

TCashdrawers* Cashdrawers();
TCustomerDisplays* CustomerDisplays();

// The absolute path of a vendor file by the name the drivers use
// ("PS1VCash.dll", "INPOUT32.dll", "USBCR.dll", "CashDrawer.exe"), set at
// installation; empty when none is set. A path that is not absolute raises
// EprmException and changes nothing.
void SetDrawerDriver(const std::string& vName, const std::string& vPath);
std::string DrawerDriver(const std::string& vName);

} // namespace prmEngines
