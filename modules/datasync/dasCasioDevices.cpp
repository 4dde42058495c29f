/*
 * Holds the device kinds in a list that owns them and hands out plain pointers to them. Title,
 * Log, Add and Find all work from the identifier that ClassGuid derives from the virtual
 * ClassName, so renaming a class changes its title key, its log prefix and its look-up.
 */
#include "modules/datasync/dasCasioDevices.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClasses.h"
#include "framework/params/pmpClassesContainers.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

namespace {

[[noreturn]] void RaiseIndex(Integer vIndex) {
    throw EListError(rtl::Format("List index out of bounds (%d)", {vIndex}));
}

} // namespace

std::string TCasioDevice::ClassGuid() const {
    const std::string name = ClassName();
    // substr(1) throws on an empty string, hence the test.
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

TCasioDeviceClass TCasioDevices::Items(Integer vIndex) const {
    if (vIndex < 0 || vIndex >= Count()) RaiseIndex(vIndex);
    return FItems[static_cast<size_t>(vIndex)].get();
}

void TCasioDevices::SetItems(Integer vIndex, std::unique_ptr<TCasioDevice> vDevice) {
    if (vIndex < 0 || vIndex >= Count() || !vDevice) RaiseIndex(vIndex);
    // Destroys the kind held there before, so pointers given out for it become invalid.
    FItems[static_cast<size_t>(vIndex)] = std::move(vDevice);
}

TCasioDeviceClass TCasioDevices::Add(std::unique_ptr<TCasioDevice> vDevice) {
    // A missing device is reported as an index error at the next free position, such as 3 when
    // three kinds are held.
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
    static TCasioDevices devices;
    return devices;
}
