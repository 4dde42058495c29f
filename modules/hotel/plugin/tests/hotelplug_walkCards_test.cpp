// A stay in the hotel on a new firm in the client, as its first
// administrator lives it, in Arabic right to left and English left to
// right. The firm's reference data first, typed into the cards: the guests'
// account, the stay's revenue, the output VAT and the cash box by the
// look-ups' quick account writer, a 15 % VAT and a class carrying it, the
// service "مبيت" of that class on the hotel menu's services card, a state
// "جاهزة", a class "مزدوجة" at 345.00, a booking class "إقامة" billed as
// "مبيت", the hotel "فندق الواحة" with its rooms 101-103 of that class and
// the guest "محمد العتيبي"; the firm's currency typed on the currencies
// card before all of it (Arabic), or the local currency the firm was made
// with, renamed on the card once the guest is checked in (English); the
// hotel kinds' screen takes a reception kind
// and a hotel bill kind, the hotel options the bill kind as the due bills'
// kind and the guests' account. Then "تسجيل حجز" registers three nights of
// the guest in room 101 and checks him in at once with the dialog's
// check-in button; "تسجيل خروج" picks the booking, bills the three nights in
// the dues dialog, pays them in full through the payment dialogs and checks
// the guest out on the third day. psql reads every step back, each voucher
// line with its account, currency and amounts in both; the booking
// states report, printed from its form to a PDF, lists the stay.
#include "modules/hotel/forms/htlBokAccPayments.h"
#include "modules/hotel/forms/htlBokActions.h"
#include "modules/hotel/records/htlClassesAgent.h"
#include "modules/hotel/forms/htlEditRomState.h"
#include "modules/hotel/forms/htlGuestDues.h"
#include "modules/hotel/forms/htlPayments.h"
#include "modules/hotel/reports/htlReports.h"
#include "modules/hotel/controls/htlSelectBookings.h"
#include "modules/hotel/plugin/hotelplugCards.h"
#include "modules/hotel/plugin/hotelplugOptions.h"
#include "modules/hotel/plugin/hotelplugReception.h"
#include "modules/stock/plugin/tests/stockplugCardsTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkChecks.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"
#include "modules/stock/reports/stcReportsPrints.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/dialogs/vqaAddNewBase.h"
#include "modules/accounting/kinds/vqaClassesActions.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/screens/vqeManageMuniments.h"
#include "core/screens/vqeReportForm.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMuniments.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/dbcontrols/prmLookupEdit.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmTags.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkKeys.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>

#include <cmath>
#include <functional>
#include <typeinfo>
#include <memory>
#include <string>
#include <vector>

// Qt's font database keeps fontconfig patterns for the process's life.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

struct THcwCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
    // Where the firm's own currency comes from: typed on the currencies card
    // before the first booking, or the local currency the firm was made with,
    // renamed on the card between the check-in and the check-out.
    stpwtest::TOwnCurrency Currency;
};

struct THcwCard {
    std::string Caption, Picture;
    bool RightToLeft = false, Saved = false;
    std::vector<std::string> Keys;
};

// Once a dialog of class TForm shows (looked for every 20 ms, for 20 s at
// most), vAct acts on it; a dialog that is still shown after vAct is
// cancelled, so that the walk goes on.
template <class TForm> struct THcwWaiter {
    std::function<void(TForm&)> Act;
    bool* Seen = nullptr;
    QElapsedTimer Waited;

    static void Poll(const std::shared_ptr<THcwWaiter>& vWaiter) {
        // A seed's own modal window is not among the application's forms: the active modal window first.
        TForm* form = dynamic_cast<TForm*>(TCustomForm::FormOfWidget(QApplication::activeModalWidget()));
        if (form == nullptr) form = vqetest::ShownDialog<TForm>();
        if (form == nullptr) {
            if (vWaiter->Waited.elapsed() < 20000)
                QTimer::singleShot(20, QCoreApplication::instance(), [vWaiter] { Poll(vWaiter); });
            else
                ADD_FAILURE() << "no dialog of the class expected was shown: " << typeid(TForm).name();
            return;
        }
        if (vWaiter->Seen != nullptr) *vWaiter->Seen = true;
        vWaiter->Act(*form);
        if (form->Visible() && form->Modal() && form->ModalResult() == mrNone) {
            ADD_FAILURE() << form->ClassName() << " stayed open";
            form->SetModalResult(mrCancel);
        }
    }
};

template <class TForm> void HcwWhenShown(std::function<void(TForm&)> vAct, bool* vSeen = nullptr) {
    auto waiter = std::make_shared<THcwWaiter<TForm>>();
    waiter->Act = std::move(vAct);
    waiter->Seen = vSeen;
    waiter->Waited.start();
    QTimer::singleShot(20, QCoreApplication::instance(), [waiter] { THcwWaiter<TForm>::Poll(waiter); });
}

// vDays after today, as the date edits take it typed.
std::string HcwDay(Integer vDays) {
    return prmDateText::DateText(TDateTime(std::floor(rtl::Now().Value) + vDays));
}

std::string HcwIsoDay(Integer vDays) {
    return rtl::FormatDateTime("yyyy-mm-dd", TDateTime(std::floor(rtl::Now().Value) + vDays));
}

// A date edit emptied, then the day typed into it.
void HcwTypeDay(TprmCustomDateEdit& vEdit, Integer vDays) {
    vEdit.SetText(std::string());
    stpwtest::TypeKeys(vEdit, HcwDay(vDays));
}

class ThotelplugCardsWalkTest : public ::testing::TestWithParam<THcwCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }
};

// What the check-out saw on its way.
struct THcwStay {
    bool Picked = false, DuesShown = false, PaysShown = false, PayShown = false, OutShown = false;
    std::vector<std::string> DueRows, PayKinds;
    std::string DuesTotal, PayRef, PayCaption, OutBalance, OutGuestBalance;
    // The reception's plan: its bars before and after the finished bookings were asked for, the
    // room the register link preselected, the picture.
    std::string PlanBars, PlanDoneBars, RegisterRoom, PlanDays;
    bool RegisterShown = false;
    THcwCard Reception;
    std::vector<THcwCard> Dialogs;
};

TEST_P(ThotelplugCardsWalkTest, AGuestsStayIsRegisteredBilledPaidAndCheckedOutFromTheHotelMenu) {
    const THcwCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    THcwCard services, states, classes, bokClasses, rooms, guests, kinds, options, booking;
    THcwStay stay;
    THcwCard newGuest;
    bool newGuestShown = false;
    std::string newGuestChosen, newGuestProposed;
    bool agentOpen = false;
    std::string menuCaption;
    Integer agentDueKind = 0;
    EXPECT_EQ(htlClasses::htlAgent(), nullptr) << "before log-in";
    const kvtest::TempDir folder;
    const std::string statesPdf = folder.File("states.pdf");
    bool statesPrinted = false;
    Int64 currency = 0;
    bool renamed = false;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        agentOpen = htlClasses::htlAgent() != nullptr;
        if (TTBCustomItem* menu = vqetest::WalkEntry(main.MenuBar()->Items(), "htlMenu")) menuCaption = menu->Caption();
        const auto look = [&](TCustomForm& vForm, THcwCard& vSeen, const std::string& vName) {
            vSeen.Caption = vForm.Caption();
            vSeen.RightToLeft = vForm.UseRightToLeftAlignment();
            vSeen.Keys = stpwtest::KeysShown(vForm);
            vSeen.Picture = stpwtest::Picture(vForm, "hotelplug-" + vName + "-" + c.Suffix);
        };
        // The accounts as the look-ups' add-new writes them.
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        // The guests' account in the book of the accounts a stay is charged to, on the accounts card.
        if (TprmDBForm* card = stpwtest::OpenCard(main, "AccountsCard", "TAccountsCardForm")) {
            stpwtest::NewCard(*card, "الذمم المدينة");
            stpwtest::TypeInto(*card, "AccCodeEdit", "12");
            if (auto* isBook = dynamic_cast<TprmCustomCheckBox*>(stpwtest::Named(*card, "IsBookChk"))) isBook->Toggle();
            vqetest::WalkSettle();
            EXPECT_TRUE(stpwtest::SaveCard(*card));
            stpwtest::NewCard(*card, "النزلاء");
            stpwtest::TypeInto(*card, "AccCodeEdit", "1201");
            stpwtest::ChooseIn(*card, "AccParentEdit", "الذمم المدينة");
            EXPECT_TRUE(stpwtest::SaveCard(*card));
            stpwtest::CloseCard(*card);
        }
        for (const auto& [name, code] : std::vector<std::pair<const char*, const char*>>{
                 {"الصندوق", "1101"}, {"إيرادات الإقامة", "4101"},
                 {"ضريبة القيمة المضافة المستحقة", "2201"}})
            ASSERT_NE(vqaClasses::SpeedInsertAccount(*accounts, name, code, 0, 0, false), 0) << name;
        // The riyal, the firm's currency, or the local currency the firm was made with.
        currency = c.Currency == stpwtest::TOwnCurrency::TypedFirst
                       ? stpwtest::TypeOwnCurrency(main, "ريال سعودي", "SAR")
                       : accounts->BaseCur().ID;
        ASSERT_NE(currency, 0) << "the firm's own currency";
        // The payment kind that settles what a guest owes ("سند دفع", as the
        // payment writer's convention names it) takes the cash into the cash
        // box: its movement account picked on its properties, which its entry
        // chosen with Shift held gives the administrator.
        TTBCustomItem* payKind = stpwtest::KindEntry(main, "CreditPayments");
        ASSERT_NE(payKind, nullptr) << "the payment kind a new firm starts with";
        {
            bool propsShown = false;
            const vqetest::THeldKey shift(0x10);
            HcwWhenShown<TvqeMunPropsForm>(
                [&](TvqeMunPropsForm& vDialog) {
                    auto* move = dynamic_cast<TWinControl*>(stpwtest::Named(vDialog, "AccMoveEdit"));
                    ASSERT_NE(move, nullptr) << "the payment kind's accounts page";
                    stpwtest::ChooseIn(*move, "الصندوق");
                    ASSERT_NE(vDialog.OkBtn(), nullptr);
                    vDialog.OkBtn()->Click();
                },
                &propsShown);
            payKind->Click();
            QElapsedTimer waiting;
            waiting.start();
            while (!propsShown && waiting.elapsed() < 20000)
                vqetest::WalkSettle();
            vqetest::WalkSettle();
            EXPECT_TRUE(propsShown) << "the kind's properties";
        }
        // A 15 % output VAT and the class of the stays that carries it.
        if (TprmDBForm* card = stpwtest::OpenCard(main, "MatTaxesCard", "TMatTaxesCardForm")) {
            stpwtest::NewCard(*card, "ضريبة القيمة المضافة");
            stpwtest::TypeInto(*card, "RateEdit", "15");
            if (auto* direction = dynamic_cast<TprmCustomComboBox*>(stpwtest::Named(*card, "DirectionBox")))
                direction->ChangeItemIndex(1, true); // the output tax of sales
            stpwtest::ChooseIn(*card, "AccountEdit", "ضريبة القيمة المضافة المستحقة");
            EXPECT_TRUE(stpwtest::SaveCard(*card));
            stpwtest::CloseCard(*card);
        }
        if (TprmDBForm* card = stpwtest::OpenCard(main, "MatClassesCard", "TMatClassesCardForm")) {
            stpwtest::NewCard(*card, "خدمات الإقامة");
            stpwtest::ChooseIn(*card, "AccSaleEdit", "إيرادات الإقامة");
            if (auto* taxes = dynamic_cast<TstcMtcsTaxesGrid*>(stpwtest::Named(*card, "TaxesGrid"))) {
                taxes->SetCurCell(0, taxes->CheckedCol->VisibleIndex(), false, false);
                stpwtest::Key(*taxes, Qt::Key_Space, QStringLiteral(" "));
                stpwtest::TypeCell(*taxes, 0, *taxes->RateCol, "15");
            }
            EXPECT_TRUE(stpwtest::SaveCard(*card));
            stpwtest::CloseCard(*card);
        }
        TprmDBForm* card = stpwtest::OpenCard(main, hotelplugCards::ServicesSeed, "ThotelplugServicesCardForm");
        ASSERT_NE(card, nullptr);
        ASSERT_NO_FATAL_FAILURE(stpwtest::NewCard(*card, "مبيت"));
        ASSERT_NO_FATAL_FAILURE(stpwtest::TypeInto(*card, "CodeEdit", "N1"));
        ASSERT_NO_FATAL_FAILURE(stpwtest::ChooseIn(*card, "SrvAccEdit", "إيرادات الإقامة"));
        if (auto* direction = dynamic_cast<TprmCustomComboBox*>(stpwtest::Named(*card, "DirectionBox")))
            direction->ChangeItemIndex(0, true); // income
        ASSERT_NO_FATAL_FAILURE(stpwtest::TypeInto(*card, "PriceEdit", "345.00"));
        ASSERT_NO_FATAL_FAILURE(stpwtest::ChooseIn(*card, "ClassEdit", "خدمات الإقامة"));
        services.Saved = stpwtest::SaveCard(*card);
        look(*card, services, "services");
        stpwtest::CloseCard(*card);

        card = stpwtest::OpenCard(main, hotelplugCards::RomStatesSeed, "ThotelplugRomStatesCardForm");
        ASSERT_NE(card, nullptr);
        ASSERT_NO_FATAL_FAILURE(stpwtest::NewCard(*card, "جاهزة"));
        ASSERT_NO_FATAL_FAILURE(stpwtest::TypeInto(*card, "NoteEdit", "نظيفة ومرتبة"));
        states.Saved = stpwtest::SaveCard(*card);
        ASSERT_NO_FATAL_FAILURE(stpwtest::NewCard(*card, "خارج الخدمة"));
        states.Saved = states.Saved && stpwtest::SaveCard(*card);
        look(*card, states, "romstates");
        stpwtest::CloseCard(*card);

        card = stpwtest::OpenCard(main, hotelplugCards::RomClassesSeed, "ThotelplugRomClassesCardForm");
        ASSERT_NE(card, nullptr);
        ASSERT_NO_FATAL_FAILURE(stpwtest::NewCard(*card, "مزدوجة"));
        ASSERT_NO_FATAL_FAILURE(stpwtest::TypeInto(*card, "CodeEdit", "D2"));
        ASSERT_NO_FATAL_FAILURE(stpwtest::TypeInto(*card, "PriceEdit", "345.00"));
        classes.Saved = stpwtest::SaveCard(*card);
        look(*card, classes, "romclasses");
        stpwtest::CloseCard(*card);

        card = stpwtest::OpenCard(main, hotelplugCards::BokClassesSeed, "ThotelplugBokClassesCardForm");
        ASSERT_NE(card, nullptr);
        ASSERT_NO_FATAL_FAILURE(stpwtest::NewCard(*card, "إقامة"));
        ASSERT_NO_FATAL_FAILURE(stpwtest::ChooseIn(*card, "ServiceEdit", "مبيت"));
        bokClasses.Saved = stpwtest::SaveCard(*card);
        look(*card, bokClasses, "bokclasses");
        stpwtest::CloseCard(*card);

        card = stpwtest::OpenCard(main, hotelplugCards::RoomsSeed, "ThotelplugRoomsCardForm");
        ASSERT_NE(card, nullptr);
        ASSERT_NO_FATAL_FAILURE(stpwtest::NewCard(*card, "فندق الواحة"));
        auto* book = dynamic_cast<TprmCustomCheckBox*>(stpwtest::Named(*card, "IsBookChk"));
        ASSERT_NE(book, nullptr);
        book->Toggle();
        vqetest::WalkSettle();
        rooms.Saved = stpwtest::SaveCard(*card);
        for (const char* room : {"101", "102", "103"}) {
            ASSERT_NO_FATAL_FAILURE(stpwtest::NewCard(*card, room));
            ASSERT_NO_FATAL_FAILURE(stpwtest::ChooseIn(*card, "ParentEdit", "فندق الواحة"));
            ASSERT_NO_FATAL_FAILURE(stpwtest::ChooseIn(*card, "RomClassesEdit", "مزدوجة"));
            rooms.Saved = rooms.Saved && stpwtest::SaveCard(*card);
        }
        look(*card, rooms, "rooms");
        stpwtest::CloseCard(*card);

        card = stpwtest::OpenCard(main, hotelplugCards::GuestsSeed, "ThotelplugGuestsCardForm");
        ASSERT_NE(card, nullptr);
        ASSERT_NO_FATAL_FAILURE(stpwtest::NewCard(*card, "محمد العتيبي"));
        guests.Saved = stpwtest::SaveCard(*card);
        look(*card, guests, "guests");
        stpwtest::CloseCard(*card);

        // The hotel kinds: a reception kind and the kind of the dues' bills.
        TTBCustomItem* kindsEntry = vqetest::WalkEntry(main.MenuBar()->Items(), "htlKinds");
        ASSERT_NE(kindsEntry, nullptr);
        kindsEntry->Click();
        vqetest::WalkSettle();
        auto* kindsForm = vqetest::WalkShown<TvqeKindsForm>();
        ASSERT_NE(kindsForm, nullptr);
        kinds.Saved = stpwtest::AddKindInDialog(*kindsForm, "htlReception", "استقبال الواحة", "1") &&
                      stpwtest::AddKindInDialog(*kindsForm, "htlBill", "فاتورة فندق الواحة", "2");
        look(*kindsForm, kinds, "kinds");
        kindsForm->Close();
        vqetest::WalkSettle();

        // The hotel options: the dues' bill kind and the guests' account, picked by typing.
        TTBCustomItem* optionsEntry = vqetest::WalkEntry(main.MenuBar()->Items(), hotelplugOptions::SeedName);
        ASSERT_NE(optionsEntry, nullptr);
        optionsEntry->Click();
        vqetest::WalkSettle();
        TprmForm* optionsForm = nullptr;
        for (int i = Application()->FormCount() - 1; i >= 0 && optionsForm == nullptr; --i)
            if (auto* form = dynamic_cast<TprmForm*>(Application()->Forms(i));
                form != nullptr && form->Visible() && form->GetSeedItem() != nullptr &&
                form->GetSeedItem()->Name() == hotelplugOptions::SeedName)
                optionsForm = form;
        ASSERT_NE(optionsForm, nullptr);
        auto* dueKind = dynamic_cast<TprmLookupEdit*>(stpwtest::Named(*optionsForm, "DueMunimentEdit"));
        auto* guestAccount = dynamic_cast<TprmLookupEdit*>(stpwtest::Named(*optionsForm, "GuestAccountEdit"));
        auto* businessBook = dynamic_cast<TprmLookupEdit*>(stpwtest::Named(*optionsForm, "BusinessBookEdit"));
        auto* saveBtn = dynamic_cast<TButton*>(stpwtest::Named(*optionsForm, "SaveBtn"));
        auto* closeBtn = dynamic_cast<TButton*>(stpwtest::Named(*optionsForm, "CloseBtn"));
        ASSERT_TRUE(dueKind != nullptr && guestAccount != nullptr && businessBook != nullptr && saveBtn != nullptr &&
                    closeBtn != nullptr);
        stpwtest::ChooseIn(*dueKind, "فاتورة فندق الواحة");
        stpwtest::ChooseIn(*guestAccount, "النزلاء");
        stpwtest::ChooseIn(*businessBook, "الذمم المدينة");
        saveBtn->Click();
        vqetest::WalkSettle();
        options.Saved = dueKind->Data() != 0 && guestAccount->Data() != 0 && businessBook->Data() != 0;
        look(*optionsForm, options, "options");
        if (ThtlAgent* agent = htlClasses::htlAgent()) agentDueKind = agent->Options()->DueMuniment;
        closeBtn->Click();
        vqetest::WalkSettle();

        // The registration of three nights, confirmed as the user confirms it, checked in at once.
        auto answers = std::make_shared<vqetest::TScriptedBoxer>();
        prmClasses::MsgBox()->SetMsgBoxer(answers);
        HcwWhenShown<ThtlBokActionsForm>([&](ThtlBokActionsForm& vForm) {
            // A guest the look-up does not know is added from it: the quick guest dialog takes the typed name.
            HcwWhenShown<TAddNewElementForm>(
                [&](TAddNewElementForm& vAdd) {
                    newGuestProposed = vAdd.NameEdit.Text();
                    newGuest.Saved = vAdd.CanInsert();
                    look(vAdd, newGuest, "addnewguest");
                    vAdd.OKBtn.Click();
                },
                &newGuestShown);
            // Ctrl+F12 on the typed name asks the look-up's add-new.
            stpwtest::TypeKeys(vForm.GuestsEdit, "سارة القحطاني");
            {
                QWidget* target =
                    QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : vForm.GuestsEdit.Widget();
                QKeyEvent press(QEvent::KeyPress, Qt::Key_F12, Qt::ControlModifier);
                QApplication::sendEvent(target, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_F12, Qt::ControlModifier);
                QApplication::sendEvent(target, &release);
                vqetest::WalkSettle();
            }
            newGuestChosen = vForm.GuestsEdit.Text();
            // The stay is the first guest's: his name typed over the new one's.
            vForm.GuestsEdit.SetText(std::string());
            stpwtest::ChooseIn(vForm.GuestsEdit, "محمد العتيبي");
            stpwtest::ChooseIn(vForm.RoomsEdit, "101");
            stpwtest::ChooseIn(vForm.BokClassesEdit, "إقامة");
            if (vForm.CurEdit.Data() == 0) stpwtest::ChooseIn(vForm.CurEdit, "ريال سعودي");
            HcwTypeDay(vForm.CheckOutDateEdit, 3);
            look(vForm, booking, "bokactions");
            booking.Saved = vForm.CheckInBtn() != nullptr && vForm.CheckInBtn()->Enabled();
            if (booking.Saved) vForm.CheckInBtn()->Click();
            else vForm.SetModalResult(mrCancel);
        });
        TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), htlBokActions::SeedName("Register"));
        ASSERT_NE(entry, nullptr) << "the registration's entry";
        entry->Click();
        vqetest::WalkSettle();
        // The local currency renamed while the guest is in, with no new log-in before his bills.
        if (c.Currency == stpwtest::TOwnCurrency::Seeded)
            renamed = stpwtest::RenameLocalCurrency(main, currency, "ريال سعودي", "SAR");

        // The check-out on the third day: the booking picked, its nights billed, paid, and the guest out.
        HcwWhenShown<ThtlSelectBookingsForm>([&](ThtlSelectBookingsForm& vForm) {
            stay.Picked = vForm.BookingsGrid.RowCount() == 1;
            vForm.BookingsGrid.SetCurRow(0);
            Word key = tkKeys::VkReturn;
            (void)vForm.PreviewKeyDown(key, {});
        });
        HcwWhenShown<ThtlGuestDuesForm>(
            [&](ThtlGuestDuesForm& vForm) {
                for (Integer row = 0; row < vForm.DueItemsGrid.RowCount(); ++row) {
                    vForm.DueItemsGrid.SetActiveRow(row);
                    stay.DueRows.push_back(vForm.DueItemsGrid.DateCol->AsString() + "|" +
                                           vForm.DueItemsGrid.ServiceCol->AsString() + "|" +
                                           rtl::CurrToStr(vForm.DueItemsGrid.PriceCol->AsCurrency()) + "|" +
                                           (vForm.DueItemsGrid.CheckedCol->AsBoolean() ? "ticked" : "-"));
                }
                stay.DuesTotal = rtl::CurrToStr(vForm.DueItemsGrid.Total());
                look(vForm, stay.Dialogs.emplace_back(), "dues");
                vForm.SetModalResult(mrOk);
            },
            &stay.DuesShown);
        HcwWhenShown<ThtlBokAccPaymentsForm>(
            [&](ThtlBokAccPaymentsForm& vForm) {
                for (Integer i = 0; i < vForm.MunimentsTagControl.Items()->Count(); ++i)
                    stay.PayKinds.push_back(std::to_string(vForm.MunimentsTagControl.Items()->Items(i)->ID()));
                look(vForm, stay.Dialogs.emplace_back(), "bokaccpayments");
                HcwWhenShown<ThtlPaymentsForm>(
                    [&](ThtlPaymentsForm& vPay) {
                        // A currency typed after the log-in is the session's base one only from the next.
                        if (vPay.CurEdit.Data() == 0) stpwtest::ChooseIn(vPay.CurEdit, "ريال سعودي");
                        stay.PayRef = rtl::CurrToStr(vPay.RefValueEdit.AsCurrency());
                        stay.PayCaption = vPay.Caption();
                        look(vPay, stay.Dialogs.emplace_back(), "payments");
                        vPay.PayFullBtnClick();
                    },
                    &stay.PayShown);
                vForm.MunimentsTagControl.SelectFirst();
                vForm.MunimentsTagControlTagClick();
            },
            &stay.PaysShown);
        HcwWhenShown<ThtlBokActionsForm>(
            [&](ThtlBokActionsForm& vForm) {
                HcwTypeDay(vForm.DateEdit, 3);
                stay.OutBalance = rtl::CurrToStr(vForm.BokBalanceEdit.AsCurrency());
                stay.OutGuestBalance = rtl::CurrToStr(vForm.GuestBalanceEdit.AsCurrency());
                look(vForm, stay.Dialogs.emplace_back(), "checkout");
                vForm.SetModalResult(mrOk);
            },
            &stay.OutShown);
        entry = vqetest::WalkEntry(main.MenuBar()->Items(), htlBokActions::SeedName("CheckOut"));
        ASSERT_NE(entry, nullptr) << "the check-out's entry";
        entry->Click();
        vqetest::WalkSettle();

        // The booking states report of the stay, asked through its form, printed to a PDF.
        TTBCustomItem* statesEntry = vqetest::WalkEntry(main.MenuBar()->Items(), "repBokStates");
        ASSERT_NE(statesEntry, nullptr);
        statesEntry->Click();
        vqetest::WalkSettle();
        auto* statesForm = vqetest::WalkShown<TvqeReportForm>();
        ASSERT_NE(statesForm, nullptr);
        std::shared_ptr<IMiscParams> params = statesForm->GatherReportParams();
        ASSERT_NE(params, nullptr);
        params->GetParam("Viewer")->SetAsString("PMRPDFPRINTVIEWER");
        params->GetParam("PDFExportFileName")->SetAsString(statesPdf);
        params->GetParam(TstcPrintDesignProfiler::UseShippedParam)->SetAsBoolean(true);
        auto report = rtl::New<TrepBokStates>(params);
        report->Prepare();
        statesPrinted = report->Show();
        statesForm->Close();
        vqetest::WalkSettle();

        // The reception's plan from its menu entry: the finished stay shows once asked for; the
        // register link on room 102 clicked in the plan preselects it; the room's state menu
        // puts room 103 out of order.
        TTBCustomItem* receptionEntry = vqetest::WalkEntry(main.MenuBar()->Items(), hotelplugReception::SeedName);
        ASSERT_NE(receptionEntry, nullptr) << "the reception's entry";
        receptionEntry->Click();
        vqetest::WalkSettle();
        // The screen is the plug-in's: found by its name, its plan by class.
        TCustomForm* reception = nullptr;
        for (int i = Application()->FormCount() - 1; i >= 0 && reception == nullptr; --i)
            if (auto* form = dynamic_cast<TCustomForm*>(Application()->Forms(i));
                form != nullptr && form->Visible() && form->Name() == "hotelplugReceptionForm")
                reception = form;
        ASSERT_NE(reception, nullptr);
        TvqeReceptionManager* shownPlan = nullptr;
        prmCtrls::WalkControlsPostOrder(reception, [&](TControl* vControl) {
            if (auto* found = dynamic_cast<TvqeReceptionManager*>(vControl)) shownPlan = found;
        });
        ASSERT_NE(shownPlan, nullptr);
        TvqeReceptionManager& plan = *shownPlan;
        const auto bars = [&plan] {
            std::string text;
            for (const auto& item : plan.Items())
                text += (text.empty() ? "" : ",") + item->Name + "@" + (item->PartItem() ? item->PartItem()->Name : "-");
            return text;
        };
        stay.PlanBars = bars();
        for (Integer i = 0; i < 7; ++i) stay.PlanDays += plan.PeriodCaption(i).substr(3) + ",";
        TToolLink* done = stpwtest::ShownLink(*reception, "الحجوزات المنتهية");
        ASSERT_NE(done, nullptr);
        done->Click();
        vqetest::WalkSettle();
        stay.PlanDoneBars = bars();
        const auto clickRoom = [&plan](const std::string& vName) {
            plan.SetVirtualRect(plan.ClientRect());
            for (const auto& [part, R] : plan.PartRows())
                if (part->Name == vName) plan.ClickAt((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
        };
        clickRoom("102");
        HcwWhenShown<ThtlBokActionsForm>(
            [&](ThtlBokActionsForm& vForm) {
                stay.RegisterRoom = vForm.RoomsEdit.Text();
                vForm.SetModalResult(mrCancel);
            },
            &stay.RegisterShown);
        TToolLink* registerLink = stpwtest::ShownLink(*reception, "تسجيل حجز");
        ASSERT_NE(registerLink, nullptr);
        registerLink->Click();
        vqetest::WalkSettle();
        clickRoom("103");
        HcwWhenShown<ThtlEditRomStateForm>([&](ThtlEditRomStateForm& vForm) {
            vForm.NoteEdit.SetText("تسرب ماء");
            vForm.SetModalResult(mrOk);
        });
        if (TTBXPopupMenu* menu = plan.RomStatePopupMenu())
            for (Integer i = 0; i < menu->Items().Count(); ++i)
                if (menu->Items().Items(i)->Caption() == "خارج الخدمة") menu->Items().Items(i)->Click();
        vqetest::WalkSettle();
        look(*reception, stay.Reception, "reception");
        reception->Close();
        vqetest::WalkSettle();
        prmClasses::MsgBox()->SetMsgBoxer(Boxer.Boxer);
        for (const std::string& message : answers->Messages) Boxer.Boxer->Messages.push_back(message);
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_TRUE(agentOpen) << "the hotel agent opens after log-in";
    EXPECT_EQ(htlClasses::htlAgent(), nullptr) << "after log-out";
    EXPECT_EQ(menuCaption, prmLangs::_("الفنادق"));
    EXPECT_EQ(kinds.Caption, prmLangs::_("انواع مستندات الفنادق"));
    EXPECT_EQ(options.Caption, prmLangs::_("خيارات الفنادق"));
    if (!c.RightToLeft) {
        EXPECT_EQ(menuCaption, "Hotels");
        EXPECT_EQ(kinds.Caption, "Hotel document kinds");
        EXPECT_EQ(options.Caption, "Hotel options");
    }
    EXPECT_EQ(Psql("select \"MunID\" from \"Muniments\" where \"MunGuid\" = 'htlBill'"),
              std::to_string(agentDueKind) + "\n")
        << "the agent follows the options saved";
    std::vector<const THcwCard*> seen{&services, &states, &classes, &bokClasses, &rooms, &guests, &kinds, &options,
                                      &booking};
    for (const THcwCard& dialog : stay.Dialogs) seen.push_back(&dialog);
    for (const THcwCard* card : seen) {
        SCOPED_TRACE(card->Picture);
        EXPECT_TRUE(card->Saved || card->Picture.find("-dues-") != std::string::npos ||
                    card->Picture.find("payments") != std::string::npos ||
                    card->Picture.find("checkout") != std::string::npos);
        EXPECT_FALSE(card->Caption.empty());
        EXPECT_EQ(card->RightToLeft, c.RightToLeft);
        EXPECT_EQ(card->Keys, std::vector<std::string>{});
        EXPECT_TRUE(stpwtest::PictureNotBlank(card->Picture)) << card->Picture;
    }
    EXPECT_EQ(states.Caption, prmLangs::_("حالات الغرف"));
    EXPECT_EQ(Psql("select s.\"ElmName\" || '|' || s.\"ElmCode\" || '|' || \"SrvDirection\" || '|' || \"SrvPrice\" || '|' "
                   "|| a.\"ElmName\" || '|' || c.\"MtcsName\" from \"viewMatServices\" s join \"Accounts\" a on "
                   "a.\"ElmID\" = s.\"SrvAccount\" join \"MatClasses\" c on c.\"MtcsID\" = s.\"MtsClass\""),
              "مبيت|N1|1|345.0000|إيرادات الإقامة|خدمات الإقامة\n");
    EXPECT_EQ(Psql("select string_agg(\"RmstName\" || '|' || coalesce(\"RmstNote\", ''), ',' order by \"RmstID\") from "
                   "\"RomStates\""),
              "جاهزة|نظيفة ومرتبة,خارج الخدمة|\n");
    EXPECT_EQ(Psql("select \"RmcsName\" || '|' || \"RmcsCode\" || '|' || \"RmcsPrice\" from \"RomClasses\""),
              "مزدوجة|D2|345\n");
    EXPECT_EQ(Psql("select b.\"BkcsName\" || '|' || s.\"ElmName\" from \"BokClasses\" b join \"Services\" s on "
                   "s.\"ElmID\" = b.\"BkcsElement\""),
              "إقامة|مبيت\n");
    EXPECT_EQ(Psql("select string_agg(r.\"ElmName\" || '|' || h.\"ElmName\" || '|' || h.\"ElmIsBook\" || '|' || "
                   "c.\"RmcsName\", ',' order by r.\"ElmName\") from \"Hotels\" r join \"Hotels\" h on h.\"ElmID\" = "
                   "r.\"ElmParent\" join \"RomClasses\" c on c.\"RmcsID\" = r.\"HtlClass\""),
              "101|فندق الواحة|true|مزدوجة,102|فندق الواحة|true|مزدوجة,103|فندق الواحة|true|مزدوجة\n");
    EXPECT_TRUE(newGuestShown) << "the guests look-up's add-new";
    EXPECT_EQ(newGuestProposed, "سارة القحطاني") << "the typed name proposed";
    EXPECT_EQ(newGuest.RightToLeft, c.RightToLeft);
    EXPECT_TRUE(newGuest.Saved) << "the administrator may add guests";
    EXPECT_EQ(newGuest.Keys, std::vector<std::string>{});
    EXPECT_TRUE(stpwtest::PictureNotBlank(newGuest.Picture)) << newGuest.Picture;
    EXPECT_EQ(newGuestChosen, "سارة القحطاني") << "the new guest is the look-up's";
    EXPECT_EQ(Psql("select string_agg(g.\"ElmName\" || '|' || coalesce(a.\"ElmCode\", '-'), ',' order by g.\"ElmID\") "
                   "from \"Guests\" g left join \"Accounts\" a on a.\"ElmID\" = g.\"SbaAccount\""),
              "محمد العتيبي|-,سارة القحطاني|1201\n")
        << "the quick guest takes the guests' account of the options";
    EXPECT_EQ(Psql("select \"MunGuid\" || '|' || \"MunName\" from \"Muniments\" where \"MunGuid\" like 'htl%' order by "
                   "\"MunID\""),
              "htlReception|استقبال الواحة\nhtlBill|فاتورة فندق الواحة\n");
    EXPECT_EQ(Psql("select (\"RegValue\"::jsonb ->> 'DueMuniment') = (select \"MunID\" from \"Muniments\" where "
                   "\"MunGuid\" = 'htlBill')::text and (\"RegValue\"::jsonb ->> 'GuestAccount') = (select "
                   "\"ElmID\" from \"Accounts\" where \"ElmCode\" = '1201')::text and (\"RegValue\"::jsonb ->> "
                   "'BusinessBook') = (select \"ElmID\" from \"Accounts\" where \"ElmCode\" = '12')::text from "
                   "\"Registry\" where "
                   "\"RegGuid\" = 'Hotels' and \"RegData\" = 0 and \"RegName\" = 'Options'"),
              "t\n");
    EXPECT_EQ(Psql("select string_agg(\"BkactGuid\", ',' order by \"BkactCreateDate\", \"BkactGuid\" desc) from "
                   "\"BokActions\""),
              "Register,CheckIn,CheckOut\n");
    EXPECT_EQ(Psql("select s.\"BkstState\" || '|' || r.\"ElmName\" || '|' || g.\"ElmName\" || '|' || "
                   "s.\"BkstFromDate\"::date || '|' || s.\"BkstCheckOutDate\"::date || '|' || s.\"BkstPrice\" from "
                   "\"BokStates\" s join \"Hotels\" r on r.\"ElmID\" = s.\"BkstRoom\" join \"Guests\" g on "
                   "g.\"ElmID\" = s.\"BkstGuest\""),
              "400|101|محمد العتيبي|" + HcwIsoDay(0) + "|" + HcwIsoDay(3) + "|345.0000\n");
    EXPECT_TRUE(stay.Picked) << "the booking in the house was offered";
    EXPECT_TRUE(stay.DuesShown && stay.PaysShown && stay.PayShown && stay.OutShown);
    std::string payKind = Psql("select \"MunID\" from \"Muniments\" where \"MunGuid\" = 'CreditPayments'");
    if (!payKind.empty()) payKind.pop_back();
    EXPECT_EQ(stay.PayKinds, std::vector<std::string>{payKind})
        << "a debit balance: the kinds of direction -1, the new firm's payment kind";
    ASSERT_EQ(stay.DueRows.size(), 3u) << ::testing::PrintToString(stay.DueRows);
    for (const std::string& row : stay.DueRows) EXPECT_TRUE(row.ends_with("|مبيت|345|ticked")) << row;
    EXPECT_EQ(stay.DuesTotal, rtl::CurrToStr(Currency(1035)));
    EXPECT_EQ(stay.PayRef, rtl::CurrToStr(Currency(1035)));
    EXPECT_EQ(stay.OutBalance, rtl::CurrToStr(Currency())) << "billed and paid: the booking is settled";
    EXPECT_EQ(stay.OutGuestBalance, rtl::CurrToStr(Currency())) << "billed and paid: the guest owes nothing";
    EXPECT_EQ(Psql("select \"BkduDebit\" || '|' || \"BkduCredit\" from \"BokDues\""), "1035.0000|0.0000\n");
    // Each night's bill line by line, the guest its sub-account as the
    // statements by sub-account read it (through the sub-accounts' table).
    EXPECT_EQ(Psql("select string_agg(b.\"BilDate\"::date || '|' || i.\"BtmPrice\" || '|' || i.\"BtmTax\" || '|' || "
                   "b.\"BilNote\" || '|' || s.\"ElmName\", ',' order by b.\"BilDate\") from \"Bills\" b join "
                   "\"BilItems\" i on i.\"BtmMaster\" = b.\"BilID\" join \"Muniments\" m on m.\"MunID\" = "
                   "b.\"BilMuniment\" join \"SubAccounts\" s on s.\"ElmID\" = b.\"BilSubAccount\" where "
                   "m.\"MunGuid\" = 'htlBill'"),
              HcwIsoDay(0) + "|300|-45.0000|[101]|محمد العتيبي," + HcwIsoDay(1) + "|300|-45.0000|[101]|محمد العتيبي," +
                  HcwIsoDay(2) + "|300|-45.0000|[101]|محمد العتيبي\n");
    EXPECT_EQ(Psql("select \"PayValue\" from \"Payments\""), "1035.0000\n");
    EXPECT_EQ(Psql("select a.\"ElmCode\" || '|' || round(sum(i.\"ItmDebit\")::numeric, 4) || '|' || "
                   "round(sum(i.\"ItmCredit\")::numeric, 4) from "
                   "\"VouItems\" i join \"Accounts\" a on a.\"ElmID\" = i.\"ItmAccount\" group by a.\"ElmCode\" "
                   "order by a.\"ElmCode\""),
              "1101|1035.0000|0.0000\n1201|1035.0000|1035.0000\n2201|0.0000|135.0000\n4101|0.0000|900.0000\n")
        << "the guest's three nights paid into the cash box, the revenue and the output VAT take them";
    EXPECT_EQ(Psql("select g.\"ElmName\" || '|' || round(sum(i.\"ItmDebit\")::numeric, 4) || '|' || "
                   "round(sum(i.\"ItmCredit\")::numeric, 4) from \"VouItems\" i join \"Accounts\" a on a.\"ElmID\" = "
                   "i.\"ItmAccount\" join \"Guests\" g on g.\"ElmID\" = i.\"ItmSubAccount\" where a.\"ElmCode\" = '1201' "
                   "group by g.\"ElmName\""),
              "محمد العتيبي|1035.0000|1035.0000\n")
        << "the guest's nights and his payment, both under him on the guests' account: he is at 0";
    // The firm's one currency, whichever side of the first booking it was typed.
    EXPECT_EQ(renamed, c.Currency == stpwtest::TOwnCurrency::Seeded) << "the local currency renamed on its card";
    EXPECT_EQ(Psql("select concat_ws('|', \"CurID\", \"CurName\", \"CurCode\", \"CurEqu\") from \"Currencies\""),
              std::to_string(currency) + "|ريال سعودي|SAR|1\n");
    // Every voucher line, line by line, each under the guest: each night's
    // bill (the guest debited the night and its VAT, the revenue and the
    // output VAT credited), then the payment into the cash box; each in the
    // firm's currency, its local amounts the same as its currency amounts.
    const std::string guest = "محمد العتيبي";
    const auto voucherLine = [&](const char* vCode, const char* vDebit, const char* vCredit) {
        return std::string(vCode) + "|" + std::to_string(currency) + "|" + vDebit + "|" + vCredit + "|" + vDebit +
               "|" + vCredit + "|" + guest;
    };
    const std::string night = voucherLine("1201", "45.0000", "0.0000") + "," +
                              voucherLine("1201", "300.0000", "0.0000") + "," +
                              voucherLine("2201", "0.0000", "45.0000") + "," +
                              voucherLine("4101", "0.0000", "300.0000") + ",";
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', a.\"ElmCode\", i.\"ItmCur\", i.\"ItmCurDebit\", "
                   "i.\"ItmCurCredit\", i.\"ItmDebit\"::numeric(19, 4), i.\"ItmCredit\"::numeric(19, 4), "
                   "coalesce(g.\"ElmName\", '-')), ',' order by i.\"ItmMaster\", a.\"ElmCode\", i.\"ItmDebit\", "
                   "i.\"ItmCredit\") from \"VouItems\" i join \"Accounts\" a on a.\"ElmID\" = i.\"ItmAccount\" "
                   "left join \"Guests\" g on g.\"ElmID\" = i.\"ItmSubAccount\""),
              night + night + night + voucherLine("1101", "1035.0000", "0.0000") + "," +
                  voucherLine("1201", "0.0000", "1035.0000") + "\n");
    EXPECT_EQ(stay.PlanBars, "") << "the finished stay is not on the plan";
    // A week of the plan's days, named in the user's language.
    for (const char* day : {"أحد", "اثنين", "ثلاثاء", "أربعاء", "خميس", "جمعة", "سبت"})
        EXPECT_NE(stay.PlanDays.find(prmLangs::_(day) + ","), std::string::npos) << stay.PlanDays;
    if (!c.RightToLeft) {
        EXPECT_NE(stay.PlanDays.find("Sat,"), std::string::npos) << stay.PlanDays;
    }
    EXPECT_EQ(stay.PlanDoneBars, "محمد العتيبي@101") << "until the finished bookings are asked for";
    EXPECT_TRUE(stay.RegisterShown);
    EXPECT_NE(stay.RegisterRoom.find("102"), std::string::npos) << "the room clicked, preselected: " << stay.RegisterRoom;
    EXPECT_EQ(Psql("select r.\"RmdtGuid\" || '|' || h.\"ElmName\" || '|' || s.\"RmstName\" || '|' || r.\"RmdtNote\" || '|' || "
                   "(h.\"HtlState\" = s.\"RmstID\") from \"RomData\" r join \"Hotels\" h on h.\"ElmID\" = r.\"RmdtRoom\" join "
                   "\"RomStates\" s on s.\"RmstID\" = r.\"RmdtID\""),
              "RomStates|103|خارج الخدمة|تسرب ماء|true\n")
        << "room 103 out of order, as its state";
    EXPECT_EQ(stay.Reception.RightToLeft, c.RightToLeft);
    EXPECT_TRUE(stay.Reception.Keys.empty()) << ::testing::PrintToString(stay.Reception.Keys);
    ASSERT_TRUE(statesPrinted);
    if (!kvtest::HaveTool("pdftotext")) return;
    int status = 0;
    const std::string statesText = kvtest::RunTool({"pdftotext", "-layout", statesPdf, "-"}, status);
    EXPECT_EQ(status, 0);
    // The text as pdftotext reads it, less its direction marks (U+202A to U+202E), line by line.
    std::vector<std::string> stayLines;
    std::string line;
    for (size_t i = 0; i <= statesText.size(); ++i) {
        if (i == statesText.size() || statesText[i] == '\n') {
            if (line.find(HcwIsoDay(0)) != std::string::npos) stayLines.push_back(line);
            line.clear();
        } else if (i + 2 < statesText.size() && static_cast<unsigned char>(statesText[i]) == 0xE2 &&
                   static_cast<unsigned char>(statesText[i + 1]) == 0x80 &&
                   static_cast<unsigned char>(statesText[i + 2]) >= 0xAA &&
                   static_cast<unsigned char>(statesText[i + 2]) <= 0xAE) {
            i += 2;
        } else {
            line += statesText[i];
        }
    }
    ASSERT_EQ(stayLines.size(), 1u) << statesText;
    EXPECT_NE(stayLines[0].find(HcwIsoDay(3)), std::string::npos) << stayLines[0];
    EXPECT_NE(stayLines[0].find(" 101 "), std::string::npos) << "the room: " << stayLines[0];
}

INSTANTIATE_TEST_SUITE_P(Languages, ThotelplugCardsWalkTest,
                         ::testing::Values(THcwCase{"", true, "rtl", stpwtest::TOwnCurrency::TypedFirst},
                                           THcwCase{"English", false, "ltr", stpwtest::TOwnCurrency::Seeded}),
                         [](const ::testing::TestParamInfo<THcwCase>& Info) { return std::string(Info.param.Suffix); });

} // namespace
