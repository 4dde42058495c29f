// The history row editor of the memberships on a firm database of the test
// PostgreSQL: a row of another account is refused and logged, a row of the
// account is written back in place.
#include "modules/accounting/dialogs/vqaEditMembership.h"

#include "modules/accounting/tests/vqaMembershipsTesting.h"

#include "framework/objects/prmClassesLogger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using vqatest::cMsNewest;
using vqatest::cMsOldest;
using vqatest::Money;
using vqatest::TMembershipsTest;

// The lines the log holds while no sink is installed; the sink comes back after.
class TEmLog {
public:
    TEmLog() : FSink(prmClasses::Log()->Logger()) {
        prmClasses::Log()->SetLogger(nullptr);
        FBefore = prmClasses::Log()->PendingLines().size();
    }
    ~TEmLog() { prmClasses::Log()->SetLogger(FSink); }
    std::string Text() const {
        const std::vector<std::string> pending = prmClasses::Log()->PendingLines();
        std::string text;
        for (size_t i = std::min(FBefore, pending.size()); i < pending.size(); ++i)
            text += pending[i] + "\n";
        return text;
    }

private:
    std::shared_ptr<ILogger> FSink;
    size_t FBefore = 0;
};

class vqaEditMembershipTest : public TMembershipsTest {};

TEST_F(vqaEditMembershipTest, ARowOfAnotherAccountIsRefusedAndOnlyLogged) {
    const TEmLog log;
    const std::string before = History(42);
    EXPECT_FALSE(vqaEditMembership::DoEditMembership(cMsNewest, 41));
    EXPECT_FALSE(vqaEditMembership::DoEditMembership(123456789, 42)) << "no such row";
    EXPECT_EQ(Application()->FormCount(), 0) << "no dialog";
    EXPECT_NE(log.Text().find("Error Account[41]"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("Error Account[42]"), std::string::npos) << log.Text();
    EXPECT_EQ(History(42), before);
}

TEST_F(vqaEditMembershipTest, TheRowIsShownAndWrittenBackInPlace) {
    vqetest::OnDialog<TvqaEditMembershipForm>([](TvqaEditMembershipForm& Form) {
        EXPECT_EQ(Form.AccEdit.Data(), 42);
        EXPECT_EQ(Form.MembershipsEdit.Data(), 1);
        EXPECT_EQ(Form.PntCreditEdit.AsCurrency(), Money("300")) << "loading clears neither";
        EXPECT_EQ(Form.PntDebitEdit.AsCurrency(), Currency());
        EXPECT_EQ(Form.NoteEdit.Text(), "انضمام");
        Form.MembershipsEdit.SetData(7);
        Form.PntDebitEdit.SetText("40");
        EXPECT_EQ(Form.PntCreditEdit.AsCurrency(), Currency()) << "spent clears earned";
        Form.NoteEdit.SetText("تصحيح");
        Form.SetModalResult(mrOk);
    });
    EXPECT_TRUE(vqaEditMembership::DoEditMembership(cMsOldest, 42));
    EXPECT_EQ(History(42), "3:0.00/250.00:ترقية 7:40.00/0.00:تصحيح") << "the same row, no new one";
}

} // namespace
