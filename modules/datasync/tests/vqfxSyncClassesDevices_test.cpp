// The mobile devices' kinds and columns, the device profile and its
// privileges, a device document's lines with their arithmetic and JSON text,
// and the registered devices of a kind read from a firm database of the
// test PostgreSQL.

#include "modules/datasync/syncers/vqfxSyncClassesDevices.h"
#include "modules/datasync/records/vqfxSyncConsts.h"
#include "modules/datasync/tests/dasFirmDatabase.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace vqfxSyncConsts;

// Goes through text rather than a floating literal, so amounts such as 99999999.9999 start out
// exact to the fourth decimal.
Currency Money(const char* vText) {
    return rtl::StrToCurr(vText);
}

// Kind names are matched without regard to case. An unknown name gives number 0, and 0 has the
// placeholder title, so a lookup by unknown name ends at the same title as a lookup by 0.
TEST(vqfxSyncConsts, KindsAndColumnsByNumberAndName) {
    EXPECT_EQ(vqfxMunID("sale"), 1);
    EXPECT_EQ(vqfxMunID("SALE"), 1);
    EXPECT_EQ(vqfxMunID("RetBuy"), 7);
    EXPECT_EQ(vqfxMunID("Receipt"), 0);
    EXPECT_EQ(vqfxMunTitle(5), "قبض");
    EXPECT_EQ(vqfxMunTitle("quotation"), "عرض سعر");
    EXPECT_EQ(vqfxMunTitle(0), "غير محدد");
    EXPECT_EQ(vqfxMunTitle("Receipt"), "غير محدد");
    EXPECT_EQ(vqfxColName(12), "Column.12");
    // Titles are not unique: columns 10 and 2 share one, so a title cannot identify a column.
    // Column 11 gives empty text, not a placeholder as the kinds do.
    EXPECT_EQ(vqfxColTitle(10), vqfxColTitle(2));
    EXPECT_EQ(vqfxColTitle(11), "");
}

TEST(vqfxDeviceData, ANewProfileAndItsPrivilegesByWholeWordInTheirCase) {
    auto profile = rtl::New<TvqfxDeviceData>();
    // The starting values differ by field: -1 for these two, 0 for MunSale. A check for an
    // untouched field has to know which one applies.
    EXPECT_EQ(profile->Departments(), -1);
    EXPECT_EQ(profile->AccParent(), -1);
    EXPECT_EQ(profile->MunSale(), 0);
    EXPECT_FALSE(profile->PrintAfterPost());
    EXPECT_EQ(profile->PrivilegeList().Count(), 13);
    // A plain substring search would fail the second case, as UseCashier begins with UseCash.
    // Blank and comma both separate words. Reports is refused although the rules contain it,
    // because the word must also be a known privilege.
    const struct {
        const char* Rules;
        const char* Asked;
        bool Allowed;
    } cases[] = {{"Sale UseCash", "UseCash", true},
                 {"Sale UseCashier", "UseCash", false},
                 {"sale usecash", "UseCash", false},
                 {"UseCash,Sale", "Sale", true},
                 {"Sale", "sale", false},
                 {"Reports", "Reports", false}}; // no such privilege
    for (const auto& c : cases) {
        // One profile serves all the cases, so each call has to replace the earlier rules:
        // UseCash, granted by the first case, must be gone in the second.
        profile->SetRules(c.Rules);
        EXPECT_EQ(profile->IsAllow(c.Asked), c.Allowed) << c.Rules << " / " << c.Asked;
    }
}

TEST(vqfxDeviceData, TheProfileTextKeepsItsValuesButNotTheDevicesIdAndName) {
    auto profile = rtl::New<TvqfxDeviceData>();
    profile->SetID(9);
    profile->SetName("مندوب جدة");
    profile->SetRules("Sale UseCash");
    profile->SetDiscountRate(Money("2.5"));
    profile->SetMunBankPayment(42);
    profile->SetDepartments(3);
    profile->SetMaterialsEx(true);
    const std::string text = profile->GetAsString();
    EXPECT_EQ(text.find("مندوب"), std::string::npos) << text;
    // A fresh profile, so whatever it holds after reading came from the text. Its ID therefore
    // stays 0 instead of 9.
    auto back = rtl::New<TvqfxDeviceData>();
    back->SetAsString(text);
    EXPECT_EQ(back->Rules(), "Sale UseCash");
    EXPECT_EQ(back->DiscountRate(), Money("2.5"));
    EXPECT_EQ(back->MunBankPayment(), 42);
    EXPECT_EQ(back->Departments(), 3);
    EXPECT_EQ(back->AccParent(), -1);
    EXPECT_TRUE(back->MaterialsEx());
    EXPECT_EQ(back->ID(), 0);
}

TEST(vqeBilItem, TheLinesArithmetic) {
    TvqeBilItem line;
    line.SetQnt(Money("2"));
    line.SetPrice(Money("10"));
    line.SetTaxRate(Money("15"));
    EXPECT_EQ(line.PreTotal(), Money("20"));
    EXPECT_EQ(line.Tax(), Money("3"));
    EXPECT_EQ(line.Total(), Money("23"));
    EXPECT_EQ(line.BaseValue(), Money("23"));
    EXPECT_EQ(line.DiscountStr(), "");
    EXPECT_EQ(line.QntStr(), "2 x 10");
    EXPECT_EQ(line.TaxStr(), "[15 %] 3");
    // Setting a total works backwards to the discount, which is taken before tax. 23 is already
    // the computed total, so nothing is discounted. 11.5 / 1.15 leaves 10 of the 20, so the
    // discount is 10, or 50 percent.
    line.SetTotal(Money("23"));
    EXPECT_DOUBLE_EQ(line.Discount(), 0);
    line.SetTotal(Money("11.5"));
    EXPECT_DOUBLE_EQ(line.Discount(), 10);
    EXPECT_EQ(line.Total(), Money("11.5"));
    EXPECT_DOUBLE_EQ(line.DiscountRate(), 50);
    EXPECT_EQ(line.DiscountStr(), "(10)");
    line.SetAccDiscountRate(Money("10"));
    // A new quantity derives the discount again from the account's rate: 3 x 10 = 30, and 10
    // percent of that is 3. The discount of 10 set through the total is not carried over.
    line.UpdateQnt(Money("3"));
    EXPECT_DOUBLE_EQ(line.Discount(), 3);
    // With no quantity or price the amount before discount is zero, so the rate must come back as
    // 0 without dividing by it.
    TvqeBilItem free;
    free.SetDiscount(5);
    EXPECT_DOUBLE_EQ(free.DiscountRate(), 0) << "a discount on nothing asks nothing of the rate";
}

TEST(vqeBilItems, TaxesByRateAndTheJsonText) {
    TvqeBilItems lines;
    const char* rates[] = {"15", "0", "15"};
    for (const char* rate : rates) {
        auto line = std::make_unique<TvqeBilItem>();
        line->SetQnt(Money("1"));
        line->SetPrice(Money("99999999.9999"));
        line->SetTaxRate(Money(rate));
        line->SetBarcode(std::string("B-") + rate);
        // Count is read before the line is added, so the serial's number equals the index the line
        // will get.
        line->SetSerial("SN-" + std::to_string(lines.Count()));
        line->SetNote("ملاحظة \"مقتبسة\"");
        lines.Add(std::move(line));
    }
    const TBalanceArr taxes = lines.EnumTaxes();
    ASSERT_EQ(taxes.size(), 2u);
    EXPECT_EQ(taxes[0].Debit, Money("15"));
    EXPECT_EQ(taxes[0].Credit, Money("30000000"));
    EXPECT_EQ(taxes[1].Debit, Money("0"));
    EXPECT_EQ(lines.BarcodeIndex("B-15"), 0);
    EXPECT_EQ(lines.SerialIndex("SN-2"), 2);
    EXPECT_EQ(lines.BarcodeIndex("b-15"), -1);
    EXPECT_EQ(lines.Total(), Money("329999999.9997"));

    const std::string text = lines.GetAsString();
    TvqeBilItems back;
    back.SetAsString(text);
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back.Items(1)->Price(), Money("99999999.9999"));
    EXPECT_EQ(back.Items(2)->Note(), "ملاحظة \"مقتبسة\"");
    back.SetAsString("");
    EXPECT_EQ(back.Count(), 3) << "an empty text keeps the lines";

    TvqeBilItems empty;
    const std::string none = empty.GetAsString();
    EXPECT_EQ(none.find("Items"), std::string::npos) << none;
    // An empty list writes no Items key, yet reading that text clears the lines. Only a wholly
    // empty text leaves them as they were.
    back.SetAsString(none);
    EXPECT_EQ(back.Count(), 0);
}

TEST(vqfxDeviceList, TheBillDevicesOfTheFirmInTheirOrderEachWithItsProfile) {
    KV_REQUIRE_PG();
    dastest::TSyncFirm firm(false);
    ASSERT_TRUE(firm.Made);
    auto profile = rtl::New<TvqfxDeviceData>();
    profile->SetRules("Sale");
    profile->SetMunSale(32);
    // Device 5 is inserted ahead of device 3, so the checks below fail if rows come back in
    // insertion order. Device 3 has an empty profile text, which loading must accept.
    firm.Run("insert into \"MobileDevices\" (\"MbdvID\", \"MbdvGuid\", \"MbdvName\", \"MbdvSuspend\", \"MbdvData\") "
             "values (5, 'BillDevice', 'مندوب مكة', true, '" +
             profile->GetAsString() + "'), (3, 'BillDevice', 'مندوب جدة', false, ''), (4, 'QueryDevice', 'استعلام', "
                                     "false, '')");
    std::unique_ptr<TkvcSQLTransaction> transaction = firm.Connection->CreateTransaction();
    TvqfxDeviceList devices;
    devices.Load(*transaction, "BillDevice");
    ASSERT_EQ(devices.Count(), 2);
    EXPECT_EQ(devices.Items(0)->ID(), 3);
    EXPECT_EQ(devices.Items(1)->Name(), "مندوب مكة") << "suspended devices too";
    EXPECT_EQ(devices.Find(5)->Data().MunSale(), 32);
    EXPECT_TRUE(devices.Find(5)->Data().IsAllow("Sale"));
    EXPECT_EQ(devices.Find(4), nullptr);
    // Load appends to what the list already holds, so 2 devices become 4. Reloading into the same
    // list needs it emptied first.
    devices.Load(*transaction, "BillDevice");
    EXPECT_EQ(devices.Count(), 4) << "loading twice holds every device twice";
}

} // namespace
