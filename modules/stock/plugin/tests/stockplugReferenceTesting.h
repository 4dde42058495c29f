#pragma once

// What the stock walks that enter a firm's reference data share: the client
// on the firm database its first start makes, in the language of the case,
// and the reference data entered through the stock menu's cards by keys and
// clicks: a 15 % output tax, a material class that carries it, the units
// piece and box, the retail and wholesale price kinds.

#include "modules/stock/plugin/tests/stockplugCardsTesting.h"

#include "modules/stock/stcGridsLimits.h"

#include "framework/controls/prmCtrlsCombo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <string>

namespace stpwtest {

struct TSwmCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

class TReferenceWalk : public ::testing::TestWithParam<TSwmCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }

    // The card's save, as its save button gives it; whether it was saved.
    static bool Save(TprmDBForm& vCard) {
        vCard.PostDBMessage(TprmDBForm::CM_DBPOST);
        vqetest::WalkSettle();
        return vCard.DBState() == dbsBrowse && vCard.ID() != 0;
    }
    // The card's new record, vName typed into its name edit.
    static void NewNamed(TprmDBForm& vCard, const std::string& vName) {
        vCard.PostDBMessage(TprmDBForm::CM_DBNEW);
        vqetest::WalkSettle();
        ASSERT_EQ(vCard.DBState(), dbsNew);
        Type(vCard, "NameEdit", vName);
    }
    // vText typed into the card's control vName.
    static void Type(TprmDBForm& vCard, const std::string& vName, const std::string& vText) {
        auto* control = dynamic_cast<TWinControl*>(stpwtest::Named(vCard, vName));
        ASSERT_NE(control, nullptr) << vName;
        stpwtest::TypeKeys(*control, vText);
    }
    // vText typed into the look-up and chosen with Return.
    static void Choose(TWinControl& vControl, const std::string& vText) {
        stpwtest::TypeKeys(vControl, vText);
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : vControl.Widget();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
        vqetest::WalkSettle();
    }
    static void Choose(TprmDBForm& vCard, const std::string& vName, const std::string& vText) {
        auto* control = dynamic_cast<TWinControl*>(stpwtest::Named(vCard, vName));
        ASSERT_NE(control, nullptr) << vName;
        Choose(*control, vText);
    }
    template <class TGrid> static TGrid* Grid(TprmDBForm& vCard, const std::string& vName) {
        auto* grid = dynamic_cast<TGrid*>(stpwtest::Named(vCard, vName));
        EXPECT_NE(grid, nullptr) << vName;
        return grid;
    }
    void Keep(TprmDBForm& vCard, const std::string& vName) {
        EXPECT_TRUE(stpwtest::ShowsSomething(vCard.Grab())) << vName;
        (void)stpwtest::Picture(vCard, "stockplug-" + vName + "-" + GetParam().Suffix);
    }
    // The firm's reference data through the cards: a 15 % output tax, a
    // class carrying it, the units piece and box, the retail and wholesale
    // price kinds.
    struct TSwmReference {
        Int64 Tax = 0, Class = 0, Piece = 0, Box = 0, Retail = 0, Wholesale = 0;
    };
    TSwmReference MakeReference(TvqeMainForm& main, bool& vDirections) {
        TSwmReference made;
        const TSwmCase& c = GetParam();
        if (TprmDBForm* card = stpwtest::OpenCard(main, "MatTaxesCard", "TMatTaxesCardForm")) {
            vDirections = vDirections && card->UseRightToLeftAlignment() == c.RightToLeft;
            NewNamed(*card, "ضريبة القيمة المضافة 15%");
            Type(*card, "CodeEdit", "VAT15");
            Type(*card, "RateEdit", "15");
            auto* direction = dynamic_cast<TprmCustomComboBox*>(stpwtest::Named(*card, "DirectionBox"));
            EXPECT_NE(direction, nullptr);
            if (direction != nullptr) {
                EXPECT_EQ(direction->Count(), 2);
                direction->ChangeItemIndex(1, true); // picked: the output tax of sales
            }
            vqetest::WalkSettle();
            Keep(*card, "tax");
            EXPECT_TRUE(Save(*card)) << ::testing::PrintToString(Boxer.Boxer->Messages);
            made.Tax = card->ID();
            card->Close();
            vqetest::WalkSettle();
        }
        if (TprmDBForm* card = stpwtest::OpenCard(main, "MatClassesCard", "TMatClassesCardForm")) {
            NewNamed(*card, "مواد غذائية خاضعة للضريبة");
            if (TstcMtcsTaxesGrid* taxes = Grid<TstcMtcsTaxesGrid>(*card, "TaxesGrid")) {
                EXPECT_EQ(taxes->RowCount(), 1) << "every tax is listed";
                taxes->SetCurCell(0, taxes->CheckedCol->VisibleIndex(), false, false);
                stpwtest::Key(*taxes, Qt::Key_Space, QStringLiteral(" "));
                stpwtest::TypeCell(*taxes, 0, *taxes->RateCol, "15");
            }
            Keep(*card, "class");
            EXPECT_TRUE(Save(*card)) << ::testing::PrintToString(Boxer.Boxer->Messages);
            made.Class = card->ID();
            card->Close();
            vqetest::WalkSettle();
        }
        if (TprmDBForm* card = stpwtest::OpenCard(main, "UnitsCard", "TUnitsCardForm")) {
            NewNamed(*card, "حبة");
            EXPECT_TRUE(Save(*card));
            made.Piece = card->ID();
            NewNamed(*card, "كرتون");
            EXPECT_TRUE(Save(*card));
            made.Box = card->ID();
            card->Close();
            vqetest::WalkSettle();
        }
        if (TprmDBForm* card = stpwtest::OpenCard(main, "PricesCard", "TPricesCardForm")) {
            NewNamed(*card, "سعر التجزئة");
            EXPECT_TRUE(Save(*card));
            made.Retail = card->ID();
            NewNamed(*card, "سعر الجملة");
            EXPECT_TRUE(Save(*card));
            made.Wholesale = card->ID();
            card->Close();
            vqetest::WalkSettle();
        }
        EXPECT_TRUE(made.Tax != 0 && made.Class != 0 && made.Piece != 0 && made.Box != 0 && made.Retail != 0 &&
                    made.Wholesale != 0);
        return made;
    }
};

} // namespace stpwtest
