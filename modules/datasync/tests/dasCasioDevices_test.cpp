// The registry of the cash-register device kinds: a kind is found by its
// identifier (the class name without its first letter) exactly, in
// registration order; positions out of range and a second kind of one
// identifier are refused; a kind's defaults read nothing.
#include "modules/datasync/records/dasCasioDevices.h"

#include "platform/rtl/rtlExceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class TCasioTestRegister : public TCasioDevice {
public:
    std::string ClassName() const override { return "TCasioTestRegister"; }

protected:
    std::string DoGetFileExt() const override { return "*.xls"; }
};

class TCasioOtherRegister : public TCasioDevice {
public:
    std::string ClassName() const override { return "TCasioOtherRegister"; }
};

} // namespace

TEST(dasCasioDevices, AKindIsFoundByItsIdentifierExactlyAndOnlyOnce) {
    TCasioDevices devices;
    EXPECT_EQ(devices.Count(), 0);
    const TCasioDeviceClass first = devices.Add(std::make_unique<TCasioTestRegister>());
    const TCasioDeviceClass second = devices.Add(std::make_unique<TCasioOtherRegister>());
    EXPECT_EQ(first->ClassGuid(), "CasioTestRegister");
    EXPECT_EQ(devices.Find("CasioTestRegister"), first);
    EXPECT_EQ(devices.Find("CasioOtherRegister"), second);
    EXPECT_EQ(devices.Find("casiotestregister"), nullptr) << "letter case counts";
    EXPECT_EQ(devices.Find(""), nullptr);
    EXPECT_EQ(devices.Find("TCasioTestRegister"), nullptr) << "the identifier, not the class name";
    EXPECT_EQ(devices.Items(0), first);
    EXPECT_EQ(devices.Items(1), second);
    EXPECT_THROW((void)devices.Items(2), EListError);
    EXPECT_THROW((void)devices.Items(-1), EListError);
    EXPECT_THROW(devices.Add(std::make_unique<TCasioTestRegister>()), EListError);
    EXPECT_EQ(devices.Count(), 2);

    devices.SetItems(1, std::make_unique<TCasioTestRegister>());
    EXPECT_EQ(devices.Items(1)->ClassGuid(), "CasioTestRegister");
    EXPECT_THROW(devices.SetItems(2, std::make_unique<TCasioOtherRegister>()), EListError);
}

TEST(dasCasioDevices, AKindsDefaultsReadNothing) {
    const TCasioOtherRegister other;
    EXPECT_EQ(other.FileExt(), "*.*");
    EXPECT_EQ(TCasioTestRegister().FileExt(), "*.xls");
    EXPECT_EQ(other.Title(), "CasioOtherRegister") << "no language store: the identifier";
    EXPECT_EQ(&CasioDevices(), &CasioDevices()) << "one registry per process";
}
