// The accounting combo boxes and the operation tag strip; the strip reads
// the operation templates of a firm database of the test PostgreSQL.
#include "modules/accounting/controls/vqaCtrls.h"
#include "modules/accounting/controls/vqaDBCtrls.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

template <typename T> std::unique_ptr<T> CtlBox() {
    tkForms::EnsureApplication();
    auto box = std::make_unique<T>();
    box->RebuildItems();
    return box;
}

template <typename T> std::vector<std::string> CtlItems(const T& vBox) {
    std::vector<std::string> items;
    for (Integer i = 0; i < vBox.Items()->Count(); ++i) {
        const TprmListItem* item = vBox.Items()->Items(i);
        items.push_back(item->Name() + "|" + std::to_string(item->Tag()));
    }
    return items;
}

std::vector<std::string> CtlTags(const TCustomTagsControl& vControl) {
    std::vector<std::string> tags;
    for (Int64 i = 0; i < vControl.Items()->Count(); ++i)
        tags.push_back(std::to_string(vControl.Items()->Items(i)->ID()) + ":" + vControl.Items()->Items(i)->Name());
    return tags;
}

} // namespace

TEST(vqaCtrls, TheBoxesOfferTheirItemsAndOnlyTheDirectionStartsUnselected) {
    const vqatest::TClientLanguage english("English");
    auto period = CtlBox<TvqaPeriodBox>();
    EXPECT_EQ(CtlItems(*period), (std::vector<std::string>{"|0", "|1", "|2", "|3", "|4"}));
    EXPECT_EQ(period->ItemIndex(), 0);
    EXPECT_EQ(period->Items()->Items(0)->Text(), prmLangs::_(cpDay));
    auto hold = CtlBox<TvqaVouHoldBox>();
    EXPECT_EQ(CtlItems(*hold), (std::vector<std::string>{"|0", "|1", "|2"}));
    EXPECT_EQ(hold->ItemIndex(), 0);
    auto sort = CtlBox<TvqaAccSortBox>();
    EXPECT_EQ(sort->Items()->Count(), 3);
    EXPECT_EQ(sort->ItemIndex(), 0);
    auto operation = CtlBox<TvqaSheetOperationBox>();
    EXPECT_EQ(CtlItems(*operation), (std::vector<std::string>{"|2", "|3", "|4", "|5"}));
    EXPECT_EQ(operation->ItemIndex(), 0);

    auto type = CtlBox<TvqaAccTypeBox>();
    EXPECT_EQ(type->FieldText(), "AccType");
    EXPECT_EQ(CtlItems(*type), (std::vector<std::string>{"accTypeNone|0", "accTypeDebit|1", "accTypeCredit|2"}));
    EXPECT_EQ(type->ItemIndex(), 0);
    auto direction = CtlBox<TAcopDirectionBox>();
    EXPECT_EQ(CtlItems(*direction),
              (std::vector<std::string>{"acopDirectionNone|0", "acopDirectionDebit|1", "acopDirectionCredit|2"}));
    EXPECT_EQ(direction->ItemIndex(), -1) << "no direction is chosen for the user";
}

namespace {

class TvqaCtrlsTagsTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        vqatest::TAccSessionTest::SetUp();
        if (IsSkipped()) return;
        Exec("insert into \"AccOperations\" (\"AcopID\", \"AcopName\", \"AcopIsBook\", \"AcopParent\", \"AcopIndex\", "
             "\"AcopColor\") values (10, 'العمليات اليومية', true, 0, 1, 255), (11, 'عمليات البنك', true, 0, 0, null), "
             "(21, 'إيداع نقدي', false, 10, 2, 65280), (22, 'سحب نقدي', false, 10, 1, null), "
             "(23, 'تحويل بنكي دولي إلى حساب مراسل خارجي', false, 11, 0, null)");
    }
};

} // namespace

TEST_F(TvqaCtrlsTagsTest, TheStripShowsNothingUntilItsParentIsSetThenTheAcceptedOperations) {
    ASSERT_NE(LogIn(), nullptr);
    auto strip = rtl::New<TvqaOperationsTagControl>();
    EXPECT_EQ(strip->AcopParent(), -1);
    EXPECT_EQ(strip->Items()->Count(), 0);
    strip->SetAcopParent(0);
    EXPECT_EQ(CtlTags(*strip), (std::vector<std::string>{"23:تحويل بنكي دولي إلى حساب مراسل خارجي", "22:سحب نقدي",
                                                          "21:إيداع نقدي"}))
        << "every non-group operation, by index then id";
    strip->SetAcopParent(10);
    EXPECT_EQ(CtlTags(*strip), (std::vector<std::string>{"22:سحب نقدي", "21:إيداع نقدي"}));
    EXPECT_EQ(strip->Items()->Items(1)->Color(), TColor(65280));
    strip->OnAcceptOperation = [](TvqaOperationsTagControl*, Integer vID, const std::string&, bool& vAccept) {
        vAccept = vID != 22;
    };
    strip->Reload();
    EXPECT_EQ(CtlTags(*strip), (std::vector<std::string>{"21:إيداع نقدي"}));

    auto books = rtl::New<TvqaAcopBooksTagControl>();
    EXPECT_EQ(books->AcopParent(), 0);
    const std::vector<std::string> tags = CtlTags(*books);
    ASSERT_EQ(tags.size(), 3u) << "the groups at once, after the all tag";
    EXPECT_EQ(tags[0].substr(0, 2), "0:");
    EXPECT_EQ(books->Items()->Items(0)->Color(), TColor(13882323));
    EXPECT_EQ(tags[1], "11:عمليات البنك");
    EXPECT_EQ(tags[2], "10:العمليات اليومية");
}
