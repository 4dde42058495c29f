// A sale sent to its customer's phones as the client prints it, in this
// process: the firm database the client's first start makes, the reference
// data typed into the stock menu's cards, and what the sending needs set up
// through the client's screens as a user does it: two phone descriptors of
// accounts typed into the descriptors card, the customer on the accounts card
// (a contact, a number typed into each phone descriptor's row of its
// descriptors page), the second descriptor's numbers moved to the first by
// the descriptors card's move link, so that the customer holds two values of
// the one phone descriptor; the SMS template typed into the accounting cards'
// templates manager; the sale kind's price list, tax account, design sent,
// message, sending by itself and locking set on its properties dialog. The
// firm's gateway is the loopback peer ../tests/stcFilerPeer.py. The sale kind
// sends itself ("AutoSend") in a design the firm has not stored ("A4"), so
// the bill print the stock plug-in registers prints the design shipped for
// the client's direction. The bill is typed and saved on its screen and
// locked by the screen's lock command, which sends it: the peer receives one
// PDF per phone, named by the number the kind's counter gave the bill
// (pdftotext reads its material, total and customer back), and psql reads the
// uploads and that number. Arabic (right to left) and English (left to
// right); each language starts the client again in this process.
#include "modules/stock/plugin/tests/stockplugDescriptorsTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugSaleTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/forms/stcDBForms.h"

#include "modules/agenda/agnManageHTMLTemplates.h"
#include "modules/agenda/agnTEXTTemplates.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/screens/vqeDscCards.h"
#include "core/screens/vqeDscDataGrid.h"
#include "core/screens/vqeManageMuniments.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMuniments.h"
#include "core/screens/vqeDBCtrls.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/controls/prmCtrlsPages.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/tests/prmWebPeer.h"

#include "base/commons/kvDON.h"

#include "testing/kvRunTool.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// One key pressed and let go on the control that has the focus once vControl takes it.
void SndPress(TWinControl& vControl, int vKey, const QString& vText = {}) {
    vControl.SetFocus();
    vqetest::WalkSettle();
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : vControl.Widget();
    QKeyEvent press(QEvent::KeyPress, vKey, Qt::NoModifier, vText);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, vKey, Qt::NoModifier, vText);
    QApplication::sendEvent(target, &release);
    vqetest::WalkSettle();
}

// Runs vAct on the shown dialog of class TForm once a modal call shows it
// (looked for every 20 ms, so a dialog its opener shows only after some
// events is found too); vAct closes it. After 20 seconds without one the test
// fails, naming the class, and stops looking.
template <class TForm> void SndOnDialog(const std::string& vWhat, std::function<void(TForm&)> vAct) {
    auto* timer = new QTimer(QCoreApplication::instance());
    auto waiting = std::make_shared<QElapsedTimer>();
    waiting->start();
    QObject::connect(timer, &QTimer::timeout, [timer, waiting, vWhat, vAct] {
        auto* form = dynamic_cast<TForm*>(TCustomForm::FormOfWidget(QApplication::activeModalWidget()));
        if (form == nullptr) {
            if (waiting->elapsed() > 20000) {
                ADD_FAILURE() << vWhat << " never showed";
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        vAct(*form);
    });
    timer->start(20);
}

TWinControl* SndControl(const TWinControl& vParent, const std::string& vName) {
    auto* control = dynamic_cast<TWinControl*>(stpwtest::Named(vParent, vName));
    EXPECT_NE(control, nullptr) << vName;
    return control;
}

// A customer typed into the accounting cards' accounts card: name and code,
// the contact check of the options page ticked by the space bar, and on the
// descriptors page each value typed into the row of its descriptor; saved.
// Its id, 0 when it was not saved.
Int64 TypeCustomer(TvqeMainForm& vMain, const std::string& vName, const std::string& vCode,
                   const std::vector<std::pair<Int64, std::string>>& vValues) {
    TprmDBForm* card = stpwtest::OpenCard(vMain, "AccountsCard", "TAccountsCardForm");
    if (card == nullptr) return 0;
    stpwtest::NewCard(*card, vName);
    stpwtest::TypeInto(*card, "AccCodeEdit", vCode);
    auto* pages = dynamic_cast<TprmPageControl*>(stpwtest::Named(*card, "PageControl"));
    EXPECT_NE(pages, nullptr) << "the accounts card's pages";
    if (pages == nullptr) return 0;
    pages->SetPageIndex(1);
    vqetest::WalkSettle();
    if (TWinControl* contact = SndControl(*card, "IsContactChk")) SndPress(*contact, Qt::Key_Space, " ");
    pages->SetPageIndex(2);
    vqetest::WalkSettle();
    auto* grid = dynamic_cast<TvqeDscDataGrid*>(stpwtest::Named(*card, "AccDescriptorsGrid"));
    EXPECT_TRUE(grid != nullptr && grid->ValueCol() != nullptr) << "the descriptors page's grid";
    if (grid == nullptr || grid->ValueCol() == nullptr) return 0;
    for (const auto& [descriptor, value] : vValues) {
        Integer row = -1;
        for (Integer i = 0; i < grid->RowCount() && row < 0; ++i)
            if (grid->ValueRow(i).Descriptor == descriptor) row = i;
        EXPECT_GE(row, 0) << "the descriptors page lists the descriptor " << descriptor;
        if (row >= 0) stpwtest::TypeCell(*grid, row, *grid->ValueCol(), value);
    }
    const bool saved = stpwtest::SaveCard(*card);
    EXPECT_TRUE(saved) << vName;
    const Int64 id = saved ? card->ID() : 0;
    stpwtest::CloseCard(*card);
    return id;
}

// The values of the descriptor vFrom moved to vTo by the descriptors card's
// link "نقل بيانات واصفه": both picked by name in its dialog, OK, and the
// question answered Yes (vBoxer, the walk's own, answers again afterwards).
void MoveDescriptorValues(TvqeMainForm& vMain, const std::string& vFrom, const std::string& vTo,
                          const std::shared_ptr<IMsgBoxer>& vBoxer) {
    TprmDBForm* card = stpwtest::OpenCard(vMain, "DescriptorsCard", "TDescriptorsCardForm");
    if (card == nullptr) return;
    TToolLink* move = stpwtest::ShownLink(*card, std::string(vqeDscCards::MoveDataLinkCaption));
    EXPECT_NE(move, nullptr) << "the descriptors card shows its administrator the move link";
    bool picked = false;
    if (move != nullptr) {
        SndOnDialog<TvqeDscFromToForm>("the move's dialog", [&](TvqeDscFromToForm& Dialog) {
            stpwtest::ChooseIn(Dialog.FromEdit, vFrom);
            stpwtest::ChooseIn(Dialog.ToEdit, vTo);
            picked = Dialog.FromEdit.Data() != 0 && Dialog.ToEdit.Data() != 0;
            EXPECT_TRUE(picked) << vFrom << " -> " << vTo;
            if (Dialog.OKBtn() != nullptr)
                Dialog.OKBtn()->Click();
            else
                Dialog.SetModalResult(mrOk);
        });
        const auto yes = std::make_shared<prmdbformtest::TAnsweringBoxer>();
        prmClasses::MsgBox()->SetMsgBoxer(yes);
        move->Click();
        vqetest::WalkSettle();
        prmClasses::MsgBox()->SetMsgBoxer(vBoxer);
        EXPECT_EQ(yes->Messages, std::vector<std::string>{prmLangs::_(std::string(vqeDscCards::MoveDataQuestion))})
            << "the move asked once";
    }
    EXPECT_TRUE(picked) << "the move link showed its dialog";
    stpwtest::CloseCard(*card);
}

// A text message template vName of body vBody typed into the accounting
// cards' "ادارة نماذج الرسائل": its new item's editor, name and message,
// OK; whether its editor showed and took it.
bool TypeSMSTemplate(TvqeMainForm& vMain, const std::string& vName, const std::string& vBody) {
    TTBCustomItem* entry = vqetest::WalkEntry(vMain.MenuBar()->Items(), "vqaManageSMSTemplates");
    EXPECT_NE(entry, nullptr) << "the accounting cards' SMS templates are on the menu";
    if (entry == nullptr) return false;
    bool typed = false;
    std::vector<std::string> listed;
    SndOnDialog<TagnManageHTMLTemplatesForm>("the templates manager", [&](TagnManageHTMLTemplatesForm& Manager) {
        SndOnDialog<TagnTEXTTemplatesForm>("the template's editor", [&](TagnTEXTTemplatesForm& Editor) {
            stpwtest::TypeKeys(Editor.NameEdit, vName);
            stpwtest::TypeKeys(Editor.MessageEdit, vBody);
            typed = true;
            Editor.OKBtn.Click();
        });
        EXPECT_NE(Manager.NewItemMnu, nullptr) << "the manager's new item";
        if (Manager.NewItemMnu != nullptr) Manager.NewItemMnu->Click();
        vqetest::WalkSettle();
        for (Integer row = 0; row < Manager.Grid.RowCount(); ++row)
            listed.push_back(Manager.NameCol->ReadRowValue<std::string>(row));
        Manager.Close();
    });
    entry->Click();
    vqetest::WalkSettle();
    EXPECT_TRUE(typed) << "the new template's editor showed";
    EXPECT_EQ(listed, std::vector<std::string>{vName}) << "the manager lists the new template";
    return typed;
}

// The sale kind vKind's sending set on its properties dialog, opened from
// the stock kinds screen ("StcKinds"): on the bill's page the retail price
// kind picked in its look-up, the design vReport typed, the message vMessage
// picked in its box by its name vMessageName, "ارسال تلقائي" ticked; on the accounts page
// the output tax's account picked; on the print page "يدعم قفل المستند"
// ticked; OK.
void SetUpSaleKindSending(TvqeMainForm& vMain, Integer vKind, const std::string& vReport, Integer vMessage,
                          const std::string& vMessageName) {
    TTBCustomItem* entry = vqetest::WalkEntry(vMain.MenuBar()->Items(), "StcKinds");
    ASSERT_NE(entry, nullptr) << "the stock kinds screen is on the menu";
    entry->Click();
    vqetest::WalkSettle();
    const auto shownKinds = [] {
        for (int i = Application()->FormCount() - 1; i >= 0; --i)
            if (auto* form = dynamic_cast<TvqeKindsForm*>(Application()->Forms(i));
                form != nullptr && form->Visible() && form->GetSeedItem() != nullptr &&
                form->GetSeedItem()->Name() == "StcKinds")
                return form;
        return static_cast<TvqeKindsForm*>(nullptr);
    };
    TvqeKindsForm* kinds = shownKinds();
    ASSERT_NE(kinds, nullptr) << "StcKinds opened the kinds screen";
    kinds->KindsList.SetSelectedTag(vKind);
    std::vector<std::string> worked;
    SndOnDialog<TvqeMunPropsForm>("the kind's properties dialog", [&](TvqeMunPropsForm& Dialog) {
        for (size_t i = 0; i < Dialog.Pages().size(); ++i) {
            TCustomMunForm& page = *Dialog.Pages()[i];
            Dialog.PageControl()->SetPageIndex(static_cast<Integer>(i));
            vqetest::WalkSettle();
            if (page.ClassName() == "TBillsMunPropsForm") {
                if (TWinControl* price = SndControl(page, "PriceEdit")) stpwtest::ChooseIn(*price, "سعر التجزئة");
                if (TWinControl* report = SndControl(page, "SendReportEdit")) stpwtest::TypeKeys(*report, vReport);
                auto* message = dynamic_cast<TprmComboBox*>(SndControl(page, "SendSMSTemplateBox"));
                if (message != nullptr) {
                    // The box offers "none" and the firm's templates by name; the one of that name is picked.
                    Integer index = -1;
                    for (Integer i = 0; i < message->Items()->Count() && index < 0; ++i)
                        if (message->Items()->Items(i)->Text() == vMessageName) index = i;
                    EXPECT_GE(index, 0) << "the message box lists " << vMessageName;
                    message->SetItemIndex(index);
                    EXPECT_EQ(message->SelectedName(), std::to_string(vMessage)) << "the message picked";
                }
                if (TWinControl* send = SndControl(page, "AutoSendChk")) SndPress(*send, Qt::Key_Space, " ");
            } else if (page.ClassName() == "TBillAccountsMunPropsForm") {
                if (TWinControl* tax = SndControl(page, "AccTaxEdit"))
                    stpwtest::ChooseIn(*tax, "ضريبة القيمة المضافة المستحقة");
            } else if (page.ClassName() == "TvqePrintMunPropsForm") {
                if (TWinControl* lock = SndControl(page, "SupportLockChk")) SndPress(*lock, Qt::Key_Space, " ");
            } else {
                continue;
            }
            worked.push_back(page.ClassName());
        }
        Dialog.SetModalResult(mrOk);
    });
    kinds->PropsBtn.Click();
    vqetest::WalkSettle();
    EXPECT_EQ(worked, (std::vector<std::string>{"TBillsMunPropsForm", "TBillAccountsMunPropsForm", "TvqePrintMunPropsForm"}))
        << "the sale kind's dialog showed its pages";
    if (TvqeKindsForm* shown = shownKinds()) shown->Close();
    vqetest::WalkSettle();
}

struct TSndCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    const char* Suffix;
};

class TstockplugSendWalkTest : public ::testing::TestWithParam<TSndCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        for (const char* tool : {"python3", "pdftotext"})
            if (!kvtest::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
        StartStockplugWalk();
        if (HasFatalFailure()) return;
        Saved = std::make_unique<kvtest::ScopedEnvironment>("STC_FILER_SAVE", Dir.Path().string());
        Peer = std::make_unique<prmwebtest::TWebPeer>("../tests/stcFilerPeer.py");
        ASSERT_TRUE(Peer->Started());
    }
    void TearDown() override {
        EndStockplugWalk();
        Peer.reset();
        Saved.reset();
    }
    // The next vCount uploads the peer received, as their JSON bodies (the
    // peer's record is read in order; fewer when it ends).
    std::vector<std::unique_ptr<TDON_Value>> Posts(size_t vCount) {
        std::vector<std::unique_ptr<TDON_Value>> posts;
        while (posts.size() < vCount) {
            std::unique_ptr<TDON_Value> request = Peer->NextRequest();
            if (request == nullptr) break;
            if (request->FindItem("method")->ToString() == "POST")
                posts.push_back(kvDON::JsonParseValueString(request->FindItem("body")->ToString(), {}));
        }
        return posts;
    }

    kvtest::TempDir Dir;
    std::unique_ptr<kvtest::ScopedEnvironment> Saved;
    std::unique_ptr<prmwebtest::TWebPeer> Peer;
};

TEST_P(TstockplugSendWalkTest, ALockedSaleGoesToTheCustomersPhonesAsTheBillTheClientPrints) {
    const TSndCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    Integer customer = 0;
    Int64 bill = 0;
    std::vector<std::string> shownTexts;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        const stpwtest::TFirstSaleData data = stpwtest::TypeFirstSaleData(main);
        ASSERT_TRUE(data.Complete());
        // The customer's phones: two phone descriptors of accounts typed into
        // the descriptors card, a number of each typed on the customer's
        // accounts card, then the second's numbers moved to the first by the
        // descriptors card's "move a descriptor's data", so that the customer
        // holds two values of the one phone descriptor.
        const Int64 phones = stpwtest::TypeDescriptor(main, "الجوال", "Text.Phone", {"Accounts"});
        const Int64 office = stpwtest::TypeDescriptor(main, "هاتف العمل", "Text.Phone", {"Accounts"});
        ASSERT_TRUE(phones != 0 && office != 0);
        customer = static_cast<Integer>(
            TypeCustomer(main, "مؤسسة الندى", "1202", {{phones, "0551234567"}, {office, "0557654321"}}));
        ASSERT_NE(customer, 0);
        EXPECT_EQ(Sql("select \"AccIsContact\" from \"Accounts\" where \"ElmID\" = " + std::to_string(customer)), "t")
            << "the options page's contact check was ticked";
        MoveDescriptorValues(main, "هاتف العمل", "الجوال", Boxer.Boxer);
        EXPECT_EQ(Psql("select \"DscdValue\" from \"DscData\" where \"DscdGuid\" = 'Elements' and \"DscdID\" = " +
                       std::to_string(customer) + " and \"DscdDescriptor\" = " + std::to_string(phones) +
                       " order by \"DscdNumber\""),
                  "0551234567\n0557654321\n")
            << "the customer holds both numbers under the one phone descriptor";
        // The text sent with the bill, typed into the accounting cards' SMS templates.
        ASSERT_TRUE(TypeSMSTemplate(main, "فاتورة", "فاتورتكم %MunNumber% على %Number%"));
        const Integer message = std::stoi(
            Sql("select coalesce(max(\"HtplID\"), 0) from \"HTMLTemplates\" where \"HtplName\" = 'فاتورة'"));
        ASSERT_NE(message, 0);
        EXPECT_EQ(Psql("select \"HtplClass\", \"HtplBody\" from \"HTMLTemplates\" where \"HtplID\" = " +
                       std::to_string(message)),
                  "21|فاتورتكم %MunNumber% على %Number%\n")
            << "the SMS templates' manager stored the typed text as a message template";

        TvqeSession* session = vqeSession();
        ASSERT_NE(session, nullptr);
        TvqFilerClient gateway;
        gateway.Host = "http://127.0.0.1:" + Peer->Port();
        gateway.User = "firm";
        gateway.Pass = "gw-sécret";
        gateway.LocalCode = "966";
        session->GetTransaction()->Start();
        gateway.Save(*session->GetTransaction());
        session->GetTransaction()->Commit();

        // The sale kind's settings on its properties dialog: the retail prices,
        // the output tax's account, the design sent ("A4", which the firm has
        // not stored), the message, sending by itself, and locking.
        const Integer saleID = std::stoi(Sql("select \"MunID\" from \"Muniments\" where \"MunGuid\" = 'SaleBill'"));
        SetUpSaleKindSending(main, saleID, "A4", message, "فاتورة");
        auto* kind = dynamic_cast<TstcBaseBillMuniment*>(session->Muniments().GetMunItem(saleID));
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->Price(), static_cast<Integer>(data.Retail));
        EXPECT_EQ(kind->AccTax(), static_cast<Integer>(data.TaxAccount));
        EXPECT_EQ(kind->SendReport(), "A4");
        EXPECT_EQ(kind->SendSMSTemplate(), message);
        ASSERT_TRUE(kind->AutoSend() && kind->UseLock());

        TstcBilMunimentForm* form = stpwtest::TypeSale(main, customer, "101", "2", data.Warehouse);
        ASSERT_NE(form, nullptr) << ::testing::PrintToString(Boxer.Boxer->Messages);
        bill = form->ID();
        EXPECT_EQ(Sql("select count(*) from \"Uploads\""), "0") << "an unlocked bill is not sent";
        // The screen's lock command sends the locked bill.
        const size_t asked = Boxer.Boxer->Messages.size();
        form->LockJournalClick();
        vqetest::WalkSettle();
        shownTexts.assign(Boxer.Boxer->Messages.begin() + static_cast<std::ptrdiff_t>(asked),
                          Boxer.Boxer->Messages.end());
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(shownTexts, std::vector<std::string>{prmLangs::_(vqeDBCtrls::LockConfirmText)})
        << "the lock's question alone was asked";
    ASSERT_NE(bill, 0);
    const std::string id = std::to_string(bill);
    const std::string number = Sql("select \"BilMunNumber\" from \"Bills\" where \"BilID\" = " + id);
    EXPECT_EQ(number, "1") << "the first sale of the new firm is its kind's first";

    EXPECT_EQ(Psql("select \"UpsCode\", \"UpsIsError\", \"UpsKey\", \"UpsGuid\", \"UpsID\" = " + id +
                   " from \"Uploads\" order by \"UpsCode\""),
              "0551234567|f|k-1|Bills|t\n0557654321|f|k-2|Bills|t\n");
    // The peer's record is read only when it holds the two uploads (it waits for more otherwise).
    ASSERT_EQ(Sql("select count(*) from \"Uploads\" where not \"UpsIsError\""), "2");
    const std::vector<std::unique_ptr<TDON_Value>> posts = Posts(2);
    ASSERT_EQ(posts.size(), 2u) << "one upload for each phone";
    for (const auto& post : posts) {
        EXPECT_EQ(post->FindItem("name")->ToString(), "bill_" + number + ".pdf");
        const std::string file = post->FindItem("file")->ToString();
        int status = 0;
        const std::string text = QString::fromStdString(kvtest::RunTool({"pdftotext", "-layout", file, "-"}, status))
                                     .normalized(QString::NormalizationForm_KC)
                                     .toStdString();
        EXPECT_EQ(status, 0) << text;
        for (const std::string& word : {std::string("أرز بسمتي"), std::string("264.5"), std::string("مؤسسة الندى")})
            EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TstockplugSendWalkTest,
                         ::testing::Values(TSndCase{"", "rtl"}, TSndCase{"English", "ltr"}),
                         [](const ::testing::TestParamInfo<TSndCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
