#pragma once

// What the membership dialogs' tests share: three memberships, an account
// without one (41) and an account (42) with two history rows, the newest
// (cMsNewest, the silver to gold move) holding 250 points earned; the close
// refusals recorded and every form freed at the end.

#include "modules/accounting/tests/vqaTestSession.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEnginesValidator.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vqatest {

inline constexpr Int64 cMsOldest = 9000000000000000001;
inline constexpr Int64 cMsNewest = 9000000000000000002;

class TMembershipsTest : public TAccSessionTest {
protected:
    void SetUp() override {
        TAccSessionTest::SetUp();
        if (IsSkipped()) return;
        Exec("insert into \"Memberships\" (\"MshpID\", \"MshpName\", \"MshpCode\", \"MshpIndex\", \"MshpPoints\") "
             "values (3, 'العضوية الذهبية لكبار العملاء', 'G', 2, 500), (1, 'فضية', 'S', 1, 100), "
             "(7, 'ماسية', 'D', 3, 1000)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
             "(41, 'مؤسسة بلا عضوية', '1301', false), (42, 'عبد الرحمن بن ناصر آل سعود', '1302', false)");
        Exec("insert into \"AccMemberships\" (\"AcmpID\", \"AcmpAccount\", \"AcmpMembership\", \"AcmpPntDebit\", "
             "\"AcmpPntCredit\", \"AcmpNote\", \"AcmpCreateDate\") values "
             "(9000000000000000001, 42, 1, 0, 300, 'انضمام', '2026-01-05 10:00:00'), "
             "(9000000000000000002, 42, 3, 0, 250, 'ترقية', '2026-02-10 09:30:15')");
        ASSERT_NE(LogIn(), nullptr);
        prmEngines::Validator()->SetOnValidateMesssage(
            [this](TObject*, TprmValidateKind, const std::string& Text, bool& Response) {
                Refusals.push_back(Text);
                Response = false;
            });
    }
    void TearDown() override {
        prmEngines::Validator()->SetOnValidateMesssage(nullptr);
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        TAccSessionTest::TearDown();
    }
    // The account's history rows, the latest made first: "membership:debit/credit:note".
    std::string History(Integer vAccount) {
        return Sql("select string_agg(concat_ws(':', \"AcmpMembership\", \"AcmpPntDebit\"::numeric(19,2) || '/' || "
                   "\"AcmpPntCredit\"::numeric(19,2), \"AcmpNote\"), ' ' order by \"AcmpCreateDate\" desc nulls first, "
                   "\"AcmpID\" desc) from "
                   "\"AccMemberships\" where \"AcmpAccount\" = " +
                   std::to_string(vAccount));
    }
    std::vector<std::string> Refusals;
};

} // namespace vqatest
