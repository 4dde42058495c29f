// The accounting reports' and statements' parameter forms in the client as a
// new user meets them, in this process: the firm database made as the
// client's first start makes it, a chart of accounts, two branches, three
// currencies and vouchers in riyals and dollars; the client's whole start-up
// with the plug-ins beside the program, the log-in dialog and the main
// window, in Arabic (right to left) and in English (left to right). Each
// entry under "محاسبة" > "تقارير" and "القوائم المالية" that these forms serve
// opens its form from the menu; the form is pictured, filled as a user fills
// it (the ids a breakdown or a split runs by ticked in their dialog, the
// statement or final account chosen) and browsed. A statement form asked to
// run before its statement is chosen says so, or, by branches and by dates,
// does nothing. The pictures go to $KV_PNG_DIR when it is set.
#include "modules/accounting/plugin/AccParamForms.h"
#include "modules/accounting/plugin/AccSheetForms.h"
#include "modules/accounting/plugin/tests/ledgerplugWalkTesting.h"

#include "modules/accounting/forms/SheetsParams.h"
#include "modules/accounting/statements/vqaSheetClasses.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/screens/vqeFilterIDsForms.h"
#include "core/session/tests/vqeClientWalk.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"

#include "framework/designers/pmrBrowser.h"
#include "framework/engines/prmLangs.h"
#include "framework/reports/pmrForms.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkMenus.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <cctype>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

struct TRfwCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

class TlgpReportFormsWalkTest : public lgwtest::TLedgerWalkTest<TRfwCase> {
protected:
    TlgpReportFormsWalkTest() { PicturePrefix = "accforms-"; }

    // The newest browser window; nullptr when none shows.
    static TpmrBrowserForm* ShownBrowser() {
        for (int i = Application()->FormCount() - 1; i >= 0; --i)
            if (auto* form = dynamic_cast<TpmrBrowserForm*>(Application()->Forms(i)); form && form->Visible())
                return form;
        return nullptr;
    }
    // The newest report form shown; nullptr when none shows.
    static TvqReportForm* ShownReportForm() {
        for (int i = Application()->FormCount() - 1; i >= 0; --i)
            if (auto* form = dynamic_cast<TvqReportForm*>(Application()->Forms(i)); form && form->Visible())
                return form;
        return nullptr;
    }
    // Browses the form's report as its first button does; the browser's rows
    // less its title row (0 for a report that has none, not even the title),
    // -1 when no browser opened. Pictured.
    Integer Browse(TpmrReportForm& vForm, const std::string& vName) {
        vForm.BrowseBtn()->Click();
        vqetest::WalkSettle();
        TpmrBrowserForm* browser = ShownBrowser();
        if (browser == nullptr || browser->Report() == nullptr) return -1;
        browser->SetBounds(0, 0, 900, 420);
        vqetest::WalkSettle();
        Keep(browser->Grab(), vName + "-browse");
        const Integer rows = std::max<Integer>(browser->Report()->Items()->Count() - 1, 0);
        browser->Close();
        vqetest::WalkSettle();
        return rows;
    }
    // A two-line voucher of the firm's general kind in the currency vCur at vEqu.
    void Voucher(Integer vNumber, const std::string& vDate, Integer vDebit, Integer vCredit, Integer vCur,
                 const char* vEqu, const char* vAmount, const char* vBase, Integer vBranch) {
        const std::string id = std::to_string(9500000000LL + vNumber);
        const std::string journal = std::to_string(7500000000LL + vNumber);
        const std::string kind = "(select \"MunID\" from \"Muniments\" where \"MunGuid\" = 'Vouchers')";
        vqetest::Exec(*Admin, "insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", "
                              "\"JurMunNumber\") values (" +
                                  journal + ", " + kind + ", " + id + ", '" + vDate + "', " + std::to_string(vNumber) +
                                  ")");
        vqetest::Exec(*Admin, "insert into \"Vouchers\" (\"VouID\", \"VouJournal\", \"VouMuniment\", \"VouDate\", "
                              "\"VouNote\") values (" +
                                  id + ", " + journal + ", " + kind + ", '" + vDate + "', 'قيد تحويل بين الحسابات')");
        // Both lines in one statement: the voucher balances when it is stored.
        std::string values;
        for (Integer n = 0; n < 2; ++n) {
            const std::string curDebit = n == 0 ? vAmount : "0";
            const std::string curCredit = n == 1 ? vAmount : "0";
            const std::string debit = n == 0 ? vBase : "0";
            const std::string credit = n == 1 ? vBase : "0";
            values += std::string(n == 0 ? "" : ", ") + "(" + id + ", " + std::to_string(n) + ", " + kind + ", " +
                      std::to_string(n == 0 ? vDebit : vCredit) + ", " + journal + ", '" + vDate + "', " +
                      std::to_string(vCur) + ", " + vEqu + ", " + curDebit + ", " + curCredit + ", " + debit + ", " +
                      credit + ", " + std::to_string(vBranch) + ", false)";
        }
        vqetest::Exec(*Admin,
                      "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", "
                      "\"ItmJournal\", \"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", "
                      "\"ItmDebit\", \"ItmCredit\", \"ItmBranch\", \"ItmIsAuto\") values " +
                          values);
    }
};

TEST_P(TlgpReportFormsWalkTest, EachReportFormOpensFromItsMenuEntryAndItsReportBrowses) {
    const TRfwCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    const auto exec = [this](const std::string& vSQL) { vqetest::Exec(*Admin, vSQL); };
    exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", \"CurEqu\") values "
         "(1, 'ريال سعودي', 'SAR', 2, 1), (2, 'دولار أمريكي', 'USD', 2, 3.75), (3, 'يورو', 'EUR', 2, 4.05)");
    exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\", "
         "\"AccIsFinal\") values (10, 'الأصول', '1', true, null, false), "
         "(11, 'الصندوق الرئيسي', '11', false, 10, false), "
         "(12, 'مصرف الراجحي - الحساب الجاري بالدولار الأمريكي', '12', false, 10, false), "
         "(20, 'الخصوم', '2', true, null, false), (21, 'رأس المال', '21', false, 20, false), "
         "(90, 'الأرباح والخسائر', '9', false, null, true)");
    exec("insert into \"Branches\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (41, 'الرياض', 'R'), "
         "(42, 'جدة', 'J')");

    // What each entry's form is filled with before it browses; nullptr leaves the defaults.
    struct TEntry {
        const char* Seed;
        std::function<void(TvqReportForm&)> Fill;
        bool Ids = false; // its Browse asks for the ids it runs by
    };
    Integer sheet = 0;
    // Ticks every item of the ids dialog the form opens next, pictured, and confirms it.
    const auto tickAll = [this](const std::string& vName) {
        vqetest::OnDialog<TvqeEditFilterIDsGroupForm>(
            [this, vName](TvqeEditFilterIDsGroupForm& Form) {
                Form.CheckAllClick();
                vqetest::WalkSettle();
                Keep(Form.Grab(), vName);
                Form.SetModalResult(mrOk);
            },
            200);
    };
    const std::vector<TEntry> entries = {
        {"repAccTree", nullptr},
        {"repPayments", nullptr},
        {"repCurExchanges", nullptr},
        {"repAccBalanceCompare", nullptr, true},
        {"repAccBalanceSplit", nullptr, true},
        {"repAccProcs", nullptr},
        {"repAccPoints", nullptr},
        {"repItmMovement", nullptr},
        {"repItmMovementHorizontal", nullptr},
        {"repAccSheets",
         [&sheet](TvqReportForm& vForm) { dynamic_cast<TrepAccSheetsForm&>(vForm).SheetsEdit.SetData(sheet); }},
        {"repAccBudgetSheets", nullptr},
        {"repAccFinalSheets",
         [](TvqReportForm& vForm) { dynamic_cast<TrepAccSheetsForm&>(vForm).AccFinalEdit.SetData(90); }},
        {"repBrnSheets",
         [&sheet](TvqReportForm& vForm) { dynamic_cast<TrepBrnSheetsForm&>(vForm).SheetsEdit.SetData(sheet); }},
        {"repDateSheets",
         [&sheet](TvqReportForm& vForm) {
             auto& form = dynamic_cast<TrepDateSheetsForm&>(vForm);
             form.SheetsEdit.SetData(sheet);
             form.FromDateEdit.SetAsDate(rtl::EncodeDate(2025, 1, 1));
             form.ToDateEdit.SetAsDate(rtl::EncodeDate(2025, 3, 31));
         }},
    };
    // Asked to run before a statement or final account is chosen.
    const std::map<std::string, std::string> refusals = {
        {"repAccSheets", SheetsParams::NoSheetMsg},
        {"repAccFinalSheets", SheetsParams::NoFinalMsg},
        {"repBrnSheets", ""},
        {"repDateSheets", ""},
    };
    std::map<std::string, std::string> opened;  // seed: the form's class
    std::map<std::string, Integer> browsed;     // seed: the rows browsed
    std::map<std::string, std::string> refused; // seed: what it said
    std::map<std::string, bool> rightToLeft;    // seed: the form's direction
    std::vector<std::string> shownTexts;

    const bool ran = RunClient([&](TvqeMainForm& main) {
        Voucher(1, "2025-01-15", 11, 21, 1, "1", "250000", "250000", 41);
        Voucher(2, "2025-02-10", 12, 11, 2, "3.75", "26666.6667", "100000", 42);
        SheetsEngine().PostSheet(TSheetsEngine::CreateSheetBudget().get());
        sheet = static_cast<Integer>(std::stoll(Sql("select max(\"AcshID\") from \"AccSheets\"")));
        for (const TEntry& e : entries) {
            SCOPED_TRACE(e.Seed);
            TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), e.Seed);
            ASSERT_NE(entry, nullptr) << "the entry on the main window's menu";
            entry->Click();
            vqetest::WalkSettle();
            TvqReportForm* form = ShownReportForm();
            ASSERT_NE(form, nullptr) << "the entry opened its form";
            opened[e.Seed] = form->ClassName();
            rightToLeft[e.Seed] = form->UseRightToLeftAlignment();
            std::string name = e.Seed;
            for (char& ch : name)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (const auto refusal = refusals.find(e.Seed); refusal != refusals.end()) {
                const size_t before = Boxer.Boxer->Messages.size();
                form->BrowseBtn()->Click();
                vqetest::WalkSettle();
                std::string said;
                for (size_t i = before; i < Boxer.Boxer->Messages.size(); ++i)
                    said += Boxer.Boxer->Messages[i];
                Boxer.Boxer->Messages.resize(before);
                refused[e.Seed] = ShownBrowser() != nullptr ? "it ran" : said;
            }
            if (e.Fill) e.Fill(*form);
            vqetest::WalkSettle();
            Keep(form->Grab(), name);
            if (e.Ids) tickAll(name + "-ids");
            browsed[e.Seed] = Browse(*form, name);
            form->Close();
            vqetest::WalkSettle();
        }
        for (const std::string& text : Boxer.Boxer->Messages)
            shownTexts.push_back(text);
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    const std::map<std::string, std::string> classes = {
        {"repAccTree", "TrepAccTreeForm"},
        {"repPayments", "TrepPaymentsForm"},
        {"repCurExchanges", "TrepCurExchangesForm"},
        {"repAccBalanceCompare", "TrepAccBalanceCompareForm"},
        {"repAccBalanceSplit", "TrepAccBalanceSplitForm"},
        {"repAccProcs", "TrepAccProcsForm"},
        {"repAccPoints", "TrepAccPointsForm"},
        {"repItmMovement", "TrepItmMovementForm"},
        {"repItmMovementHorizontal", "TrepItmMovementForm"},
        {"repAccSheets", "TrepAccSheetsForm"},
        {"repAccBudgetSheets", "TrepAccBudgetSheetsForm"},
        {"repAccFinalSheets", "TrepAccFinalSheetsForm"},
        {"repBrnSheets", "TrepBrnSheetsForm"},
        {"repDateSheets", "TrepDateSheetsForm"},
    };
    EXPECT_EQ(opened, classes);
    for (const auto& [seed, rows] : browsed) {
        SCOPED_TRACE(seed);
        EXPECT_GE(rows, 0) << "the browser showed the report";
        EXPECT_EQ(rightToLeft[seed], c.RightToLeft);
    }
    EXPECT_GE(browsed["repAccTree"], 6) << "every account of the chart";
    EXPECT_GT(browsed["repAccBalanceSplit"], 0);
    EXPECT_GT(browsed["repAccSheets"], 0);
    const std::map<std::string, std::string> said = {
        {"repAccSheets", prmLangs::_(SheetsParams::NoSheetMsg)},
        {"repAccFinalSheets", prmLangs::_(SheetsParams::NoFinalMsg)},
        {"repBrnSheets", ""},
        {"repDateSheets", ""},
    };
    EXPECT_EQ(refused, said) << "refused before the choice, with the message or without a word";
    EXPECT_EQ(shownTexts, std::vector<std::string>{}) << "no other message was shown";
}

INSTANTIATE_TEST_SUITE_P(Languages, TlgpReportFormsWalkTest,
                         ::testing::Values(TRfwCase{"", true, "rtl"}, TRfwCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TRfwCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
