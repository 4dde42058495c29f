// The scanners over SANE: the library's devices, their options, and pages
// read frame by frame into an image that Qt encodes.

#include "modules/documents/plugin/ScannerImportWizardSane.h"

#include "framework/objects/prmClassesRoot.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <QBuffer>
#include <QImage>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <limits>

namespace vqrScanners {

namespace {

// Drives scanners through the SANE C library, from listing devices to writing an encoded page. A
// TScanLibrary starts SANE and must outlive each TScanner opened under it, since ending the
// library invalidates open handles. The option setters find a device option by name, pick a value
// its constraint allows and send it, so they belong before ScanPage. ScanPage gathers raw frames,
// FramesImage turns them into an 8-bit grey or RGB image, and Qt encodes that in memory before the
// stream is touched. The handle's Scanning flag tells whether a batch still has to be cancelled.
std::string SaneReason(SANE_Status vStatus) {
    const char* text = sane_strstatus(vStatus);
    return text != nullptr ? text : "status " + std::to_string(static_cast<int>(vStatus));
}

// Joins the action, the quoted device name and SANE's reason, as in: Cannot open scanner "test:0":
// Device busy.
[[noreturn]] void RaiseScanner(const std::string& vWhat, const std::string& vName, SANE_Status vStatus) {
    throw EprmException("Cannot " + vWhat + " \"" + vName + "\": " + SaneReason(vStatus));
}

// Both sides are lowered first, so "ADF Front" contains "adf".
bool HasText(std::string_view vText, std::string_view vPart) {
    return rtl::LowerCase(vText).find(rtl::LowerCase(vPart)) != std::string::npos;
}

// The source values that name a feeder.
bool IsFeederSource(std::string_view vSource) {
    // Backends name their sources freely, so parts of words are matched: "Automatic Document
    // Feeder" and "ADF Duplex" both count, "Flatbed" does not.
    return HasText(vSource, "feeder") || HasText(vSource, "adf") || HasText(vSource, "duplex");
}

// The mode values of each intent, in the order they are tried.
std::initializer_list<const char*> IntentModes(TScanIntent vIntent) {
    // The lists must be static: a returned initializer_list refers to its array without owning it,
    // and a local array would be gone by the time SetText reads it.
    static const std::initializer_list<const char*> color = {SANE_VALUE_SCAN_MODE_COLOR, "Colour", "24bit Color"};
    static const std::initializer_list<const char*> gray = {SANE_VALUE_SCAN_MODE_GRAY, "Grey", "Grayscale", "8bit Gray"};
    // Black and white, else the nearest a device without it offers: grey.
    static const std::initializer_list<const char*> text = {SANE_VALUE_SCAN_MODE_LINEART, "Binary", "Black & White",
                                                            SANE_VALUE_SCAN_MODE_HALFTONE, SANE_VALUE_SCAN_MODE_GRAY};
    static const std::initializer_list<const char*> none = {};
    switch (vIntent) {
    case siColor:
        return color;
    case siGray:
        return gray;
    case siText:
        return text;
    // siDefault and unlisted numbers such as 3 get the empty list, for which SetText finds nothing
    // and leaves the mode alone.
    default:
        return none;
    }
}

} // namespace

std::string TScanDevice::Caption() const {
    // Trimming removes the joining space when the vendor or model is missing; with both missing
    // the key stands alone, without brackets. "Noname", "frontend-tester", "test:0" and "Flatbed"
    // give "Noname frontend-tester (test:0) – Flatbed".
    std::string caption = rtl::Trim(Vendor + " " + Model);
    caption = caption.empty() ? Name : caption + " (" + Name + ")";
    return Source.empty() ? caption : caption + " – " + Source;
}

std::pair<std::string, std::string> TScanDevice::Split(const std::string& vKey) {
    // The last bar separates, so a bar inside a device name survives when a source follows:
    // "a|b|Flatbed" gives "a|b" and "Flatbed". A key without a bar is all name.
    const size_t bar = vKey.rfind('|');
    if (bar == std::string::npos) return {vKey, {}};
    return {vKey.substr(0, bar), vKey.substr(bar + 1)};
}

bool TScanDevice::Feeder() const { return IsFeederSource(Source); }

// ---------------------------------------------------------------- the library

TScanLibrary::TScanLibrary() {
    // A failed start does not throw. The reason is kept, so Devices answers an empty list and the
    // TScanner constructor raises with it.
    SANE_Int version = 0;
    const SANE_Status status = sane_init(&version, nullptr);
    FReady = status == SANE_STATUS_GOOD;
    if (!FReady) FFailure = SaneReason(status);
}

TScanLibrary::~TScanLibrary() {
    // sane_exit pairs only with a successful sane_init.
    if (FReady) sane_exit();
}

std::vector<TScanDevice> TScanLibrary::Devices() const {
    std::vector<TScanDevice> devices;
    if (!FReady) return devices;
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for network devices as well as local ones. A failed listing looks the same
    // to the caller as no devices.
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || list == nullptr) return devices;
    const auto text = [](const char* vText) { return std::string(vText != nullptr ? vText : ""); };
    // The array ends with a null pointer. Its strings belong to SANE and last only until the next
    // listing or sane_exit, so they are copied; a null string becomes "".
    for (const SANE_Device** device = list; *device != nullptr; ++device)
        devices.push_back(
            {text((*device)->name), text((*device)->vendor), text((*device)->model), text((*device)->type), {}});
    return devices;
}

std::vector<TScanDevice> TScanLibrary::Sources() const {
    std::vector<TScanDevice> sources;
    for (const TScanDevice& device : Devices()) {
        std::vector<std::string> names;
        try {
            // The scanner lives only inside the try block, so each device is closed again before
            // the next one is opened.
            const TScanner scanner(*this, device.Name);
            names = scanner.SourceNames();
        } catch (const std::exception&) {
            // Listed as it is: opening it for the scan tells why it fails.
        }
        const bool feeder = std::any_of(names.begin(), names.end(), [](const std::string& vName) {
            return IsFeederSource(vName);
        });
        // Without a feeder there is nothing to choose between, so the device stays one entry with
        // no source. "Flatbed" and "ADF" give two entries, "Flatbed" alone gives one, and a device
        // that failed to open also gives one.
        if (!feeder) names.clear();
        if (names.empty()) sources.push_back(device);
        for (const std::string& name : names) {
            TScanDevice source = device;
            source.Source = name;
            sources.push_back(std::move(source));
        }
    }
    return sources;
}

// ---------------------------------------------------------------- one device

struct TScanner::THandle {
    // Stays null until sane_open succeeds; the TScanner destructor closes only a handle that is
    // set.
    SANE_Handle Device = nullptr;
    // A batch was started and not ended yet.
    bool Scanning = false;

    // The index of the named option that is active, 0 when there is none.
    SANE_Int Find(const char* vName, const SANE_Option_Descriptor** vDescriptor) const {
        // Option 0 holds the number of options, itself included, so real options run from 1 to
        // count - 1 and 0 is free to mean "not found".
        SANE_Int count = 0;
        if (sane_control_option(Device, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) return 0;
        for (SANE_Int i = 1; i < count; ++i) {
            const SANE_Option_Descriptor* descriptor = sane_get_option_descriptor(Device, i);
            if (descriptor == nullptr || descriptor->name == nullptr || std::strcmp(descriptor->name, vName) != 0)
                continue;
            // An inactive option has no usable value in the device's present state, so it counts
            // as absent. Setting another option can change that, which is why each call searches
            // afresh instead of keeping an index.
            if (!SANE_OPTION_IS_ACTIVE(descriptor->cap)) return 0;
            *vDescriptor = descriptor;
            return i;
        }
        return 0;
    }

    // Sends vValue in the option's own number type after fitting it to the constraint. The true
    // answer means the device accepted the set call, not that it took exactly vValue.
    bool SetNumber(const char* vName, double vValue) {
        const SANE_Option_Descriptor* descriptor = nullptr;
        const SANE_Int option = Find(vName, &descriptor);
        // The size check admits only single-word options: a vector option would make SANE read
        // past the one word passed below.
        if (option == 0 || !SANE_OPTION_IS_SETTABLE(descriptor->cap) || descriptor->size != sizeof(SANE_Word) ||
            (descriptor->type != SANE_TYPE_INT && descriptor->type != SANE_TYPE_FIXED))
            return false;
        const bool fixed = descriptor->type == SANE_TYPE_FIXED;
        // Fixed-point options carry 16 fraction bits, so 300 is sent as 300 * 65536; integer
        // options are rounded to the nearest whole number.
        const auto word = [fixed](double vNumber) {
            return fixed ? SANE_FIX(vNumber) : static_cast<SANE_Word>(std::lround(vNumber));
        };
        const auto number = [fixed](SANE_Word vWord) { return fixed ? SANE_UNFIX(vWord) : double(vWord); };
        double value = vValue;
        if (descriptor->constraint_type == SANE_CONSTRAINT_RANGE && descriptor->constraint.range != nullptr) {
            // The limits are converted from the option's units before comparing: 1200 asked of a
            // range of 50 to 600 becomes 600.
            value = std::clamp(value, number(descriptor->constraint.range->min), number(descriptor->constraint.range->max));
        } else if (descriptor->constraint_type == SANE_CONSTRAINT_WORD_LIST && descriptor->constraint.word_list) {
            const SANE_Word* words = descriptor->constraint.word_list;
            double best = std::numeric_limits<double>::max();
            // The first word is the length of the list, so values start at index 1. With 100, 200
            // and 300 listed, 240 chooses 200; a tie such as 250 keeps the earlier entry, 200.
            for (SANE_Int i = 1; i <= words[0]; ++i)
                if (std::abs(number(words[i]) - vValue) < best) {
                    best = std::abs(number(words[i]) - vValue);
                    value = number(words[i]);
                }
        }
        SANE_Word set = word(value);
        SANE_Int info = 0;
        return sane_control_option(Device, option, SANE_ACTION_SET_VALUE, &set, &info) == SANE_STATUS_GOOD;
    }

    // The first of the values the option's list holds, set; false when it holds none.
    bool SetText(const char* vName, std::initializer_list<const char*> vValues,
                 bool (*vAccept)(std::string_view) = nullptr) {
        const SANE_Option_Descriptor* descriptor = nullptr;
        const SANE_Int option = Find(vName, &descriptor);
        if (option == 0 || !SANE_OPTION_IS_SETTABLE(descriptor->cap) || descriptor->type != SANE_TYPE_STRING ||
            descriptor->constraint_type != SANE_CONSTRAINT_STRING_LIST || descriptor->constraint.string_list == nullptr)
            return false;
        const SANE_String_Const* listed = descriptor->constraint.string_list;
        const char* chosen = nullptr;
        // The wanted values lead and the device's list follows, so the caller's preference decides
        // whatever the list order. The test on chosen stops both loops at the first match, and the
        // device's own spelling is what gets sent.
        for (const char* wanted : vValues)
            for (const SANE_String_Const* value = listed; chosen == nullptr && *value != nullptr; ++value)
                if (rtl::SameText(*value, wanted)) chosen = *value;
        for (const SANE_String_Const* value = listed; chosen == nullptr && vAccept && *value != nullptr; ++value)
            if (vAccept(*value)) chosen = *value;
        if (chosen == nullptr) return false;
        // The buffer has the option's full declared size, since a backend may use all of it, and
        // is never shorter than the value with its closing zero.
        std::string buffer(std::max<size_t>(descriptor->size, std::strlen(chosen) + 1), '\0');
        std::memcpy(buffer.data(), chosen, std::strlen(chosen));
        SANE_Int info = 0;
        return sane_control_option(Device, option, SANE_ACTION_SET_VALUE, buffer.data(), &info) == SANE_STATUS_GOOD;
    }

    std::string Text(const char* vName) const {
        const SANE_Option_Descriptor* descriptor = nullptr;
        const SANE_Int option = Find(vName, &descriptor);
        if (option == 0 || descriptor->size <= 0) return {};
        // The extra zero byte guarantees an end for string values, even if the device fills the
        // whole declared size.
        std::vector<unsigned char> value(static_cast<size_t>(descriptor->size) + 1, 0);
        if (sane_control_option(Device, option, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
            return {};
        SANE_Word word = 0;
        // Copied because a byte buffer need not be aligned for a word. For an option of several
        // words only the first is reported.
        std::memcpy(&word, value.data(), std::min<size_t>(sizeof(word), value.size()));
        switch (descriptor->type) {
        case SANE_TYPE_STRING:
            return std::string(reinterpret_cast<const char*>(value.data()));
        case SANE_TYPE_INT:
        case SANE_TYPE_BOOL:
            return std::to_string(word);
        case SANE_TYPE_FIXED:
            return rtl::FloatToStr(SANE_UNFIX(word));
        default:
            return {};
        }
    }

    // Cancels only a started batch and may be called repeatedly, since the flag is cleared.
    void End() {
        if (Scanning) sane_cancel(Device);
        Scanning = false;
    }
};

TScanner::TScanner(const TScanLibrary& vLibrary, const std::string& vName)
    : FName(vName), FHandle(std::make_unique<THandle>()) {
    // A throw from this constructor skips the TScanner destructor; the unique_ptr still frees the
    // handle structure.
    if (!vLibrary.Ready()) throw EprmException("Cannot open scanner \"" + vName + "\": " + vLibrary.Failure());
    const SANE_Status status = sane_open(vName.c_str(), &FHandle->Device);
    if (status != SANE_STATUS_GOOD || FHandle->Device == nullptr) RaiseScanner("open scanner", vName, status);
}

TScanner::~TScanner() {
    if (FHandle->Device == nullptr) return;
    // The batch is ended before the close, while the handle is still valid.
    FHandle->End();
    sane_close(FHandle->Device);
}

bool TScanner::SetIntent(TScanIntent vIntent) {
    if (vIntent == siDefault) return false;
    return FHandle->SetText(SANE_NAME_SCAN_MODE, IntentModes(vIntent));
}

bool TScanner::SetResolution(Integer vDPI) {
    // Devices differ in having one resolution or separate X and Y ones, so all three are tried.
    // The call stands left of || on purpose: with set first, a success would skip the remaining
    // options.
    bool set = FHandle->SetNumber(SANE_NAME_SCAN_RESOLUTION, vDPI);
    set = FHandle->SetNumber(SANE_NAME_SCAN_X_RESOLUTION, vDPI) || set;
    set = FHandle->SetNumber(SANE_NAME_SCAN_Y_RESOLUTION, vDPI) || set;
    return set;
}

bool TScanner::SetBrightness(Integer vBrightness) { return FHandle->SetNumber(SANE_NAME_BRIGHTNESS, vBrightness); }

bool TScanner::SelectSource(const std::string& vSource) {
    return FHandle->SetText(SANE_NAME_SCAN_SOURCE, {vSource.c_str()});
}

std::vector<std::string> TScanner::SourceNames() const {
    std::vector<std::string> names;
    const SANE_Option_Descriptor* descriptor = nullptr;
    if (FHandle->Find(SANE_NAME_SCAN_SOURCE, &descriptor) == 0 || descriptor->type != SANE_TYPE_STRING ||
        descriptor->constraint_type != SANE_CONSTRAINT_STRING_LIST || descriptor->constraint.string_list == nullptr)
        return names;
    // The names are copied, as the list belongs to the backend.
    for (const SANE_String_Const* value = descriptor->constraint.string_list; *value != nullptr; ++value)
        names.emplace_back(*value);
    return names;
}

// With no readable source option the text is empty, which matches no feeder word.
bool TScanner::FeederSelected() const { return IsFeederSource(FHandle->Text(SANE_NAME_SCAN_SOURCE)); }

std::string TScanner::OptionText(const std::string& vOption) const { return FHandle->Text(vOption.c_str()); }

namespace {

// One frame's bytes and how to read them.
struct TScanFrame {
    SANE_Parameters Parameters{};
    std::vector<unsigned char> Bytes;
    Integer Lines() const {
        if (Parameters.bytes_per_line <= 0) return 0;
        // Whole lines only: 2500 bytes at 1000 a line count as 2. Counting received bytes also
        // covers devices that cannot announce their line count.
        return static_cast<Integer>(Bytes.size() / static_cast<size_t>(Parameters.bytes_per_line));
    }
};

// A sample of the frame as 8 bits.
unsigned char Sample8(const TScanFrame& vFrame, Integer vLine, Integer vIndex) {
    // Lines are found by bytes_per_line, not by width, because a device may pad them. Callers keep
    // vLine below Lines().
    const unsigned char* line = vFrame.Bytes.data() + size_t(vLine) * size_t(vFrame.Parameters.bytes_per_line);
    switch (vFrame.Parameters.depth) {
    case 1:
        // Lineart: a set bit is black.
        return (line[vIndex / 8] & (0x80 >> (vIndex % 8))) != 0 ? 0 : 255;
    case 16: {
        uint16_t sample = 0;
        std::memcpy(&sample, line + size_t(vIndex) * 2, 2);
        // Samples of 16 bits arrive in the machine's byte order, so the shift keeps the high byte:
        // 0xABCD becomes 0xAB.
        return static_cast<unsigned char>(sample >> 8);
    }
    default:
        return line[vIndex];
    }
}

QImage FramesImage(const std::vector<TScanFrame>& vFrames) {
    // Needs at least one frame, which ScanPage ensures; the first one sets the width and the
    // format.
    const TScanFrame& first = vFrames.front();
    const Integer width = first.Parameters.pixels_per_line;
    Integer height = first.Lines();
    // The shortest frame sets the height, so no colour is read beyond its data: 100, 100 and 98
    // lines give 98.
    for (const TScanFrame& frame : vFrames)
        height = std::min(height, frame.Lines());
    if (width <= 0 || height <= 0) return {};
    if (first.Parameters.format == SANE_FRAME_GRAY) {
        QImage image(width, height, QImage::Format_Grayscale8);
        for (Integer y = 0; y < height; ++y) {
            // Rows are fetched one by one because QImage pads each to a multiple of four bytes.
            uchar* row = image.scanLine(y);
            for (Integer x = 0; x < width; ++x)
                row[x] = Sample8(first, y, x);
        }
        return image;
    }
    QImage image(width, height, QImage::Format_RGB888);
    for (Integer y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (Integer x = 0; x < width; ++x)
            for (Integer c = 0; c < 3; ++c) {
                if (first.Parameters.format == SANE_FRAME_RGB) {
                    // Colours lie interleaved: green of pixel 2 is sample 7, stored at row[7].
                    row[x * 3 + c] = Sample8(first, y, x * 3 + c);
                    continue;
                }
                // One frame a colour, in any order.
                const SANE_Frame wanted = c == 0 ? SANE_FRAME_RED : c == 1 ? SANE_FRAME_GREEN : SANE_FRAME_BLUE;
                for (const TScanFrame& frame : vFrames)
                    if (frame.Parameters.format == wanted) row[x * 3 + c] = Sample8(frame, y, x);
            }
    }
    return image;
}

} // namespace

// Each call takes one page. After a success the batch stays open, so the next call's sane_start
// can feed the next sheet.
bool TScanner::ScanPage(TStream& vStream, TScanFormat vFormat) {
    SANE_Handle device = FHandle->Device;
    std::vector<TScanFrame> frames;
    for (;;) {
        const SANE_Status started = sane_start(device);
        if (started == SANE_STATUS_NO_DOCS || started == SANE_STATUS_CANCELLED) {
            // Called directly, not through End, which would do nothing when the very first start
            // fails and Scanning is still false.
            sane_cancel(device);
            FHandle->Scanning = false;
            return false;
        }
        if (started != SANE_STATUS_GOOD) {
            sane_cancel(device);
            FHandle->Scanning = false;
            RaiseScanner("scan from", FName, started);
        }
        FHandle->Scanning = true;
        TScanFrame& frame = frames.emplace_back();
        SANE_Status status = sane_get_parameters(device, &frame.Parameters);
        // Scanning is already true here, so the destructor still cancels the batch after this
        // throw.
        if (status != SANE_STATUS_GOOD) RaiseScanner("scan from", FName, status);
        if (frame.Parameters.lines > 0 && frame.Parameters.bytes_per_line > 0)
            frame.Bytes.reserve(size_t(frame.Parameters.lines) * size_t(frame.Parameters.bytes_per_line));
        unsigned char buffer[64 * 1024];
        for (;;) {
            SANE_Int length = 0;
            status = sane_read(device, buffer, sizeof buffer, &length);
            // EOF ends one frame, not the page; last_frame below decides whether another is
            // needed, as when red, green and blue come in separate passes.
            if (status == SANE_STATUS_EOF) break;
            if (status == SANE_STATUS_CANCELLED) {
                FHandle->End();
                return false;
            }
            if (status != SANE_STATUS_GOOD) {
                FHandle->End();
                RaiseScanner("scan from", FName, status);
            }
            // A read may return fewer bytes than the buffer holds, so only length bytes are
            // appended.
            frame.Bytes.insert(frame.Bytes.end(), buffer, buffer + length);
        }
        if (frame.Parameters.last_frame) break;
    }
    const QImage image = FramesImage(frames);
    // A null image means there was no complete line or no width.
    if (image.isNull()) throw EprmException("Cannot scan from \"" + FName + "\": the device sent an empty page");
    QByteArray bytes;
    // Encoding goes to memory first, so a failed encoding leaves vStream untouched.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, vFormat == sfJPEG ? "JPG" : "PNG"))
        throw EprmException("Cannot scan from \"" + FName + "\": the page could not be encoded");
    vStream.WriteBuffer(bytes.constData(), bytes.size());
    return true;
}

} // namespace vqrScanners
