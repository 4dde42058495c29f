#pragma once

// The scanners the scanner import wizards scan from, over SANE: the devices
// the library lists, and one device opened to scan pages in the colour mode,
// resolution and brightness asked, from its flatbed or its feeder, each page
// encoded as PNG or JPEG.
//
// The library is started for each use (TScanLibrary) and ended after it, so
// that every use sees the devices plugged in (and the configuration folder
// SANE_CONFIG_DIR names) at its time, and nothing of SANE stays loaded in a
// client that never scans. Main thread only; no Qt in this header.

#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vqrScanners {

// One device the library lists, or one of its sources (flatbed, feeder).
struct TScanDevice {
    std::string Name; // the library's key of the device ("test:0")
    std::string Vendor;
    std::string Model;
    std::string Type;
    std::string Source; // "" for the device's own choice
    // What the scanner lists show: the vendor and model, the key in
    // brackets, then the source.
    std::string Caption() const;
    // The device and its source in one text ("test:0|Flatbed"), which Split reads.
    std::string Key() const { return Source.empty() ? Name : Name + "|" + Source; }
    // The device name and the source of a key.
    static std::pair<std::string, std::string> Split(const std::string& vKey);
    // Whether the source is a feeder.
    bool Feeder() const;
};

// The colour modes the import dialogs offer, numbered as the dialogs store
// them: the device's own mode, colour, grey levels, black and white.
enum TScanIntent : int { siDefault = 0, siColor = 1, siGray = 2, siText = 4 };

// How a page is encoded.
enum TScanFormat : int { sfPNG, sfJPEG };

// One use of the library: started by the constructor, ended by the destructor.
class TScanLibrary {
public:
    TScanLibrary();
    ~TScanLibrary();
    TScanLibrary(const TScanLibrary&) = delete;
    TScanLibrary& operator=(const TScanLibrary&) = delete;

    // Whether the library started.
    bool Ready() const { return FReady; }
    // Its reason when it did not ("" when it did).
    const std::string& Failure() const { return FFailure; }
    // The devices, in the library's order; none when it did not start.
    std::vector<TScanDevice> Devices() const;
    // The same, a device that offers a feeder once per source (each opened
    // to read them); a device that cannot be opened is listed once.
    std::vector<TScanDevice> Sources() const;

private:
    bool FReady = false;
    std::string FFailure;
};

// One device, opened for a run of pages. Raises EprmException with the
// library's reason when the device cannot be opened or fails while scanning.
class TScanner {
public:
    TScanner(const TScanLibrary& vLibrary, const std::string& vName);
    ~TScanner();
    TScanner(const TScanner&) = delete;
    TScanner& operator=(const TScanner&) = delete;

    const std::string& Name() const { return FName; }

    // Each sets the device's option when it has one that can be set now
    // (the nearest value its range or list allows) and answers whether it
    // did; a device without it is left as it is. siDefault keeps the mode.
    bool SetIntent(TScanIntent vIntent);
    bool SetResolution(Integer vDPI);
    bool SetBrightness(Integer vBrightness);
    // Chooses the source of that name (case ignored); false when the device has none such.
    bool SelectSource(const std::string& vSource);
    // The sources the device offers; none when it has no choice.
    std::vector<std::string> SourceNames() const;
    // Whether the device takes its pages from a feeder now.
    bool FeederSelected() const;
    // The current value of an option as text ("" when the device has none).
    std::string OptionText(const std::string& vOption) const;

    // Scans one page and writes it, encoded, to vStream from its current
    // position; false, with nothing written, when the feeder holds no more
    // paper or the scan was cancelled.
    bool ScanPage(TStream& vStream, TScanFormat vFormat);

private:
    struct THandle;
    std::string FName;
    std::unique_ptr<THandle> FHandle;
};

} // namespace vqrScanners
