// The order kinds of a new firm in the client, in this process, as its first
// administrator meets them: the firm database the client's first start
// makes, the client's whole start-up with every plug-in beside the program,
// and the main window in the language of the local option (Arabic right to
// left, English left to right). The orders agent opens after the log-in,
// which made a sale quotation, a sale request, a sale delivery, a
// production dictate and an order payment kind, named in the client's
// language. The order kinds' screen opens from the orders menu; the sale
// request kind's settings dialog shows the bills, bill-accounts,
// bill-payments and orders pages, then the print page; the sale quotation kind is deleted there. The next
// log-in makes no kind again. psql reads the kinds and the firm's registry.
#include "modules/orders/plugin/tests/orderplugWalkTesting.h"

#include "modules/orders/records/ordClasses.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"

#include "core/screens/vqeManageMuniments.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMuniments.h"
#include "core/shell/tests/vqmShownTexts.h"

#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <memory>
#include <set>
#include <string>
#include <vector>

// Qt's font database keeps fontconfig patterns for the process's life.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

constexpr const char* cFirstOrderKinds =
    "('ordSaleQuotation', 'ordSaleRequest', 'ordSaleDeliver', 'ordProdDictate', 'OrderPay')";

// Whether a picture holds more than a plain background.
bool OkwNotBlank(const std::string& vFile) {
    const QImage image(QString::fromStdString(vFile));
    if (image.isNull()) return false;
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    return colours.size() > 8;
}

// What the kinds screen and the settings dialog showed.
struct TOkwSeen {
    bool AgentOpen = false;
    bool ScreenRightToLeft = false;
    std::string ScreenCaption;
    std::vector<std::string> Kinds, ScreenKeys;
    bool DialogShown = false;
    bool DialogRightToLeft = false;
    std::vector<std::string> Pages, Tabs, DialogKeys;
    std::vector<std::string> Pictures;
    std::vector<std::string> Asked;
};

class TorderplugKindsWalkTest : public orderplugtest::TOrdersWalk {
protected:
    // The picture alone: the kinds' screen and dialog are no documents.
    std::string Picture(TCustomForm& vForm, const std::string& vName) {
        return stpwtest::Picture(vForm, std::string("orderplug-") + vName + "-" + GetParam().Suffix);
    }

    // The order kinds' screen, opened by its entry's click.
    TvqeKindsForm* OpenOrderKinds(TvqeMainForm& vMain) {
        TTBCustomItem* entry = vqetest::WalkEntry(vMain.MenuBar()->Items(), "OrdKinds");
        EXPECT_NE(entry, nullptr) << "the order kinds' screen is on the menu";
        if (entry == nullptr) return nullptr;
        entry->Click();
        vqetest::WalkSettle();
        for (int i = Application()->FormCount() - 1; i >= 0; --i)
            if (auto* form = dynamic_cast<TvqeKindsForm*>(Application()->Forms(i));
                form != nullptr && form->Visible() && form->GetSeedItem() != nullptr &&
                form->GetSeedItem()->Name() == "OrdKinds")
                return form;
        ADD_FAILURE() << "the entry opened no kinds screen";
        return nullptr;
    }

    // The settings dialog of the chosen kind, opened by its button: its pages
    // and tabs read, each tab pictured, then cancelled.
    void LookAtProperties(TvqeKindsForm& vKinds, TOkwSeen& vSeen) {
        QElapsedTimer waiting;
        waiting.start();
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog =
                dynamic_cast<TvqeMunPropsForm*>(TCustomForm::FormOfWidget(QApplication::activeModalWidget()));
            if (dialog == nullptr) {
                if (waiting.elapsed() > 20000) answer.stop();
                return;
            }
            answer.stop();
            vSeen.DialogShown = true;
            vSeen.DialogRightToLeft = dialog->UseRightToLeftAlignment();
            for (TCustomMunForm* page : dialog->Pages())
                vSeen.Pages.push_back(page->ClassName());
            TprmPageControl* pages = dialog->PageControl();
            for (Integer i = 0; i < pages->Items().Count(); ++i) {
                vSeen.Tabs.push_back(pages->Items().Items(i)->Caption());
                pages->SetPageIndex(i);
                vqetest::WalkSettle();
                vSeen.Pictures.push_back(Picture(*dialog, "sale-request-page" + std::to_string(i)));
                for (const std::string& key : orderplugtest::KeysShown(*dialog))
                    vSeen.DialogKeys.push_back(key);
            }
            dialog->SetModalResult(mrCancel);
        });
        answer.start(20);
        vKinds.PropsBtn.Click();
        while (answer.isActive())
            vqetest::WalkSettle();
        vqetest::WalkSettle();
    }

    // The kind of class vGuid the walk's firm has, by psql.
    std::string KindID(const std::string& vGuid) {
        std::string id = Psql("select min(\"MunID\") from \"Muniments\" where \"MunGuid\" = '" + vGuid + "'");
        if (!id.empty() && id.back() == '\n') id.pop_back();
        return id;
    }

    // The first kinds the firm has, "guid|name" a line, in the list's order.
    std::string FirstKinds() {
        return Psql(std::string("select \"MunGuid\" || '|' || \"MunName\" from \"Muniments\" where \"MunGuid\" in ") +
                    cFirstOrderKinds + " order by \"MunID\"");
    }
};

TEST_P(TorderplugKindsWalkTest, TheFirstLogInMakesItsFiveKindsOnceAndTheSaleRequestKindShowsItsPages) {
    const orderplugtest::TWalkCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    EXPECT_EQ(ordClasses::ordAgent(), nullptr) << "before log-in";
    TOkwSeen seen;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        seen.AgentOpen = ordClasses::ordAgent() != nullptr;
        TvqeKindsForm* kinds = OpenOrderKinds(main);
        ASSERT_NE(kinds, nullptr);
        seen.ScreenRightToLeft = kinds->UseRightToLeftAlignment();
        seen.ScreenCaption = kinds->Caption();
        for (Integer i = 0; i < kinds->KindsList.Items()->Count(); ++i)
            seen.Kinds.push_back(kinds->KindsList.Items()->Items(i)->Text());
        seen.ScreenKeys = orderplugtest::KeysShown(*kinds);
        seen.Pictures.push_back(Picture(*kinds, "kinds"));

        const std::string request = KindID("ordSaleRequest");
        ASSERT_FALSE(request.empty()) << "the first log-in made the sale request kind";
        kinds->KindsList.SetSelectedTag(std::stoi(request));
        LookAtProperties(*kinds, seen);

        // The sale quotation kind has no documents: asked, and deleted.
        const std::string quotation = KindID("ordSaleQuotation");
        ASSERT_FALSE(quotation.empty());
        {
            orderplugtest::TAnsweringScope yes(Boxer.Boxer);
            kinds->KindsList.SetSelectedTag(std::stoi(quotation));
            kinds->DeleteBtn.Click();
            vqetest::WalkSettle();
            seen.Asked = yes.Boxer->Messages;
        }
        kinds->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_TRUE(seen.AgentOpen) << "the orders agent opens after log-in";
    EXPECT_EQ(ordClasses::ordAgent(), nullptr) << "after log-out";

    // The screen, in the language's direction and words.
    EXPECT_EQ(seen.ScreenRightToLeft, c.RightToLeft);
    EXPECT_EQ(seen.ScreenCaption, prmLangs::_("انواع مستندات الطلبيات"));
    if (!c.RightToLeft) {
        EXPECT_EQ(seen.ScreenCaption, "Order document kinds");
    }
    // The kinds of group "Orders" the firm was given; the production dictate
    // kind stands in the stock kinds' screen.
    std::set<std::string> listed;
    for (const char* guid : {"ordSaleQuotation", "ordSaleRequest", "ordSaleDeliver", "OrderPay"}) {
        const std::string title = prmLangs::_(std::string("msgMuniment.") + guid);
        listed.insert(title + " (0) - " + title);
    }
    EXPECT_EQ(std::set<std::string>(seen.Kinds.begin(), seen.Kinds.end()), listed);
    for (const std::string& kind : seen.Kinds)
        EXPECT_FALSE(orderplugtest::IsKey(kind)) << kind;
    EXPECT_EQ(seen.ScreenKeys, std::vector<std::string>{});

    // The sale request kind's pages, in the dialog's direction, with translated tabs.
    EXPECT_TRUE(seen.DialogShown);
    EXPECT_EQ(seen.DialogRightToLeft, c.RightToLeft);
    EXPECT_EQ(seen.Pages, (std::vector<std::string>{"TBillsMunPropsForm", "TBillAccountsMunPropsForm",
                                                    "TBillPaymentsMunPropsForm", "TorderplugMunPropsForm",
                                                    "TvqePrintMunPropsForm"}));
    EXPECT_EQ(seen.Tabs.size(), 5u);
    for (const std::string& tab : seen.Tabs)
        EXPECT_FALSE(tab.empty() || orderplugtest::IsKey(tab)) << tab;
    EXPECT_EQ(seen.DialogKeys, std::vector<std::string>{});
    for (const std::string& picture : seen.Pictures)
        EXPECT_TRUE(OkwNotBlank(picture)) << picture;

    // Made once by the first log-in, named in the client's language; the
    // quotation kind deleted after it was asked.
    EXPECT_EQ(seen.Asked.size(), 1u) << "the deletion was asked once";
    const std::string given = "ordSaleRequest|" + prmLangs::_("msgMuniment.ordSaleRequest") + "\n" + "ordSaleDeliver|" +
                              prmLangs::_("msgMuniment.ordSaleDeliver") + "\n" + "ordProdDictate|" +
                              prmLangs::_("msgMuniment.ordProdDictate") + "\n" + "OrderPay|" +
                              prmLangs::_("msgMuniment.OrderPay") + "\n";
    EXPECT_EQ(FirstKinds(), given);
    EXPECT_EQ(Psql("select \"RegValue\" from \"Registry\" where \"RegGuid\" = 'Orders' and \"RegData\" = 0 and "
                   "\"RegName\" = 'FirstKinds'"),
              "2\n");

    // The next log-in makes none: the deleted kind stays deleted.
    const bool again = RunClient([](TvqeMainForm&) {});
    ASSERT_TRUE(again);
    EXPECT_EQ(FirstKinds(), given);
    EXPECT_EQ(Psql(std::string("select count(*) from \"Muniments\" where \"MunGuid\" in ") + cFirstOrderKinds), "4\n");
}

INSTANTIATE_TEST_SUITE_P(Languages, TorderplugKindsWalkTest,
                         ::testing::Values(orderplugtest::cArabic, orderplugtest::cEnglish),
                         orderplugtest::WalkCaseName);

} // namespace
