// Orders paid as the bills are, in the client as a new firm's administrator
// meets it, in Arabic right to left and English left to right. The firm's
// first sale data is typed through the cards; a sale request of 2 of "101"
// at 115 is typed and saved from the orders menu. The order payment kind
// the first log-in made has its entry in the orders menu, which opens the
// order payments screen: choosing the customer lists the request, still
// unpaid, with its number, account and amount; an id of no order typed into
// the next row is refused. The screen is pictured and shows no message key,
// every column's title whole; Escape closes it, and so does its close button.
#include "modules/orders/plugin/tests/orderplugWalkTesting.h"

#include "modules/orders/controls/ordGridsPayments.h"
#include "modules/stock/grids/stcGridsUploads.h"

#include "modules/documents/vqrDBCtrls.h"

#include "platform/toolkit/tkCheckBoxes.h"

#include "core/session/tests/vqeStartLanguage.h"

#include "framework/engines/prmLangs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <string>
#include <vector>

namespace {

class TorderplugPaymentsWalkTest : public orderplugtest::TOrdersWalk {};

struct TopwSeen {
    bool Opened = false, RightToLeft = false, ClosedByEscape = false, ClosedByButton = false;
    std::string CloseCaption;
    std::vector<std::string> CutTitles;
    Integer Rows = 0;
    Int64 Listed = 0, ListedAccount = 0, Refused = -1;
    std::string Value, Caption;
    std::vector<std::string> Keys;
    bool UploadsRightToLeft = false, UploadsSent = false;
    Integer UploadsRows = -1;
    std::vector<std::string> UploadsKeys;
};

// The order payments screen shown, nullptr when none is.
TCustomForm* ShownPayments() {
    for (int i = Application()->FormCount() - 1; i >= 0; --i)
        if (TCustomForm* shown = Application()->Forms(i);
            shown->Visible() && shown->ClassName() == "TorderplugOrdersPayForm")
            return shown;
    return nullptr;
}

// The titles of vGrid's columns that do not fit their columns, in the
// grid's font with the cell's margins.
std::vector<std::string> CutTitles(TprmCustomGrid& vGrid) {
    std::vector<std::string> cut;
    const QFontMetrics metrics(vGrid.Widget()->font());
    for (Integer i = 0; i < vGrid.Columns()->Count(); ++i) {
        TprmCustomColumn* column = vGrid.Columns()->Column(i);
        if (column == nullptr || !column->Visible()) continue;
        const std::string title = column->Caption();
        if (metrics.horizontalAdvance(QString::fromStdString(title)) + 8 > column->Width()) cut.push_back(title);
    }
    return cut;
}

// A click on the box's middle, as the mouse gives it.
void ClickBox(TCustomCheckBox& vBox) {
    QWidget* target = vBox.Widget();
    ASSERT_NE(target, nullptr);
    const QPointF at(target->rect().center());
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    vqetest::WalkSettle();
}

TEST_P(TorderplugPaymentsWalkTest, AnAccountsUnpaidOrdersAreListedToPayAndAnUnknownIdIsRefused) {
    const orderplugtest::TWalkCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    stpwtest::TFirstSaleData data;
    Integer customer = 0;
    Int64 request = 0;
    std::vector<std::string> requestMessages;
    TopwSeen seen;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        data = orderplugtest::TypeSaleData(main, &customer);
        ASSERT_TRUE(data.Complete());
        {
            TCustomOrdersForm* order = orderplugtest::TypeNewOrder(main, "ordSaleRequest", "TorderplugRequestsForm",
                                                                   data.Warehouse, {{"101", "2", "115"}});
            ASSERT_NE(order, nullptr);
            requestMessages = stpwtest::SaveDocument(*order, *Boxer.Boxer);
            request = order->DBState() == dbsBrowse ? order->ID() : 0;
            if (order->DBState() != dbsBrowse) stpwtest::DropDocument(*order);
            order->Close();
            vqetest::WalkSettle();
        }
        ASSERT_NE(request, 0) << "the request was saved";
        TTBCustomItem* entry = stpwtest::KindEntry(main, "OrderPay");
        ASSERT_NE(entry, nullptr) << "the order payment kind's entry in the orders menu";
        entry->Click();
        vqetest::WalkSettle();
        TCustomForm* form = ShownPayments();
        ASSERT_NE(form, nullptr) << "the entry opened the order payments screen";
        auto* account = dynamic_cast<TWinControl*>(stpwtest::Named(*form, "AccEdit"));
        auto* payments = dynamic_cast<TOrdersPayGrid*>(stpwtest::Named(*form, "OrdersGrid"));
        ASSERT_TRUE(account != nullptr && payments != nullptr) << "the account look-up and the orders grid";
        seen.Opened = true;
        seen.RightToLeft = form->UseRightToLeftAlignment();
        seen.Caption = form->Caption();
        stpwtest::ChooseIn(*account, orderplugtest::cCustomer);
        vqetest::WalkSettle();
        TOrdersPayGrid& grid = *payments;
        for (Integer row = 0; row < grid.RowCount(); ++row)
            if (grid.RowRecordID(row) != 0) ++seen.Rows;
        if (seen.Rows > 0) {
            grid.SetActiveRow(0);
            seen.Listed = grid.IDCol->AsInt64();
            seen.ListedAccount = grid.AccountCol->AsData64();
            if (const TBilPayItem* item = grid.RowItem(0))
                seen.Value = rtl::CurrToStr(item->Value(), rtl::InvariantFormatSettings());
        }
        seen.Keys = orderplugtest::KeysShown(*form);
        seen.CutTitles = CutTitles(grid);
        if (auto* close = dynamic_cast<TButton*>(stpwtest::Named(*form, "CloseBtn"))) seen.CloseCaption = close->Caption();
        (void)stpwtest::Picture(*form, std::string("orderplug-orders-pay-") + GetParam().Suffix);
        // An id of no order, typed into the next row.
        const Integer next = grid.RowCount();
        grid.SetActiveRow(next);
        grid.IDCol->SetAsInt64(987654321987);
        grid.SetActiveRow(next);
        seen.Refused = grid.IDCol->AsInt64();
        // Escape closes the screen; opened again, so does its close button.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(form->Widget(), &escape);
        vqetest::WalkSettle();
        seen.ClosedByEscape = ShownPayments() == nullptr;
        if (!seen.ClosedByEscape) form->Close();
        vqetest::WalkSettle();
        entry->Click();
        vqetest::WalkSettle();
        if (TCustomForm* again = ShownPayments()) {
            if (auto* close = dynamic_cast<TButton*>(stpwtest::Named(*again, "CloseBtn"))) close->Click();
            vqetest::WalkSettle();
            seen.ClosedByButton = ShownPayments() == nullptr;
            if (!seen.ClosedByButton) again->Close();
            vqetest::WalkSettle();
        }
        // The orders sent to customers' phones, from the orders menu: none is
        // locked yet, so none is listed, sent or not.
        TTBCustomItem* uploads = vqetest::WalkEntry(main.MenuBar()->Items(), "OrdUploads");
        ASSERT_NE(uploads, nullptr) << "the orders sent to phones are on the menu";
        // The screen is a dialog: it is looked at from a timer once its modal loop runs.
        bool uploadsShown = false;
        QElapsedTimer waiting;
        waiting.start();
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<TvqrForm*>(TCustomForm::FormOfWidget(QApplication::activeModalWidget()));
            if (dialog == nullptr || dialog->ClassName() != "TorderplugUploadsForm") {
                if (waiting.elapsed() > 20000) look.stop();
                return;
            }
            look.stop();
            uploadsShown = true;
            TvqrForm& Dialog = *dialog;
            auto* sent = dynamic_cast<TCustomCheckBox*>(stpwtest::Named(Dialog, "ShowSentChk"));
            auto* list = dynamic_cast<TstcUploaderGrid*>(stpwtest::Named(Dialog, "UploadsGrid"));
            if (sent != nullptr && list != nullptr) {
                seen.UploadsRightToLeft = Dialog.UseRightToLeftAlignment();
                ClickBox(*sent);
                seen.UploadsSent = sent->Checked();
                seen.UploadsRows = list->RowCount();
                seen.UploadsKeys = orderplugtest::KeysShown(Dialog);
                (void)stpwtest::Picture(Dialog, std::string("orderplug-orders-uploads-") + GetParam().Suffix);
            } else {
                ADD_FAILURE() << "the screen has its box of the sent ones and its list";
            }
            Dialog.SetModalResult(mrCancel);
        });
        look.start(20);
        uploads->Click();
        while (look.isActive())
            vqetest::WalkSettle();
        EXPECT_TRUE(uploadsShown) << "the entry opened the orders sent to phones";
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(requestMessages, std::vector<std::string>{});
    EXPECT_TRUE(seen.Opened);
    EXPECT_EQ(seen.RightToLeft, c.RightToLeft);
    EXPECT_EQ(seen.Caption, prmLangs::_("msgMuniment.OrderPay")) << "the screen bears its kind's name";
    if (!c.RightToLeft) {
        EXPECT_EQ(seen.Caption, "Orders payment");
    }
    EXPECT_EQ(seen.Rows, 1) << "the customer's one unpaid order";
    EXPECT_EQ(seen.Listed, request);
    EXPECT_EQ(seen.ListedAccount, customer);
    EXPECT_EQ(seen.Value, "230") << "2 x 115, as the request's side reads it";
    EXPECT_EQ(seen.Refused, 0) << "an id of no order is refused";
    EXPECT_EQ(seen.Keys, std::vector<std::string>{});
    EXPECT_EQ(seen.CutTitles, std::vector<std::string>{}) << "every column's title whole";
    EXPECT_EQ(seen.CloseCaption, c.RightToLeft ? "اغلاق" : "Close");
    EXPECT_TRUE(seen.ClosedByEscape) << "Escape closes the screen";
    EXPECT_TRUE(seen.ClosedByButton) << "the close button closes the screen";
    EXPECT_EQ(seen.UploadsRightToLeft, c.RightToLeft);
    EXPECT_TRUE(seen.UploadsSent) << "the click ticked the sent ones' box";
    EXPECT_EQ(seen.UploadsRows, 0) << "no locked order of a sending kind";
    EXPECT_EQ(seen.UploadsKeys, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Languages, TorderplugPaymentsWalkTest,
                         ::testing::Values(orderplugtest::cArabic, orderplugtest::cEnglish),
                         orderplugtest::WalkCaseName);

} // namespace
