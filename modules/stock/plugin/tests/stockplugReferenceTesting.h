#pragma once

// What the stock walks that enter a firm's reference data share: the client
// on the firm database its first start makes, in the language of the case,
// and the reference data entered through the stock menu's cards by keys and
// clicks: a 15 % output tax, a material class that carries it, the units
// piece and box, the retail and wholesale price kinds; and for the walks of
// a first sale, TypeFirstSaleData: the data a firm keeps before its first
// bill, typed into the cards the same way; TypeCurrency: a currency typed
// into the currencies card and its rate into the rates dialog.

#include "modules/stock/plugin/tests/stockplugCardsTesting.h"

#include "modules/stock/grids/stcGridsLimits.h"

#include "modules/stock/grids/stcGridsMatUnits.h"
#include "modules/stock/grids/stcGridsBarcodes.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/dialogs/vqaEditCurExchanges.h"

#include "framework/dbcontrols/prmExtend.h"
#include "framework/engines/prmLangs.h"
#include "platform/rtl/rtlThreads.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsPages.h"

#include "core/users/vqClasses.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <string>
#include <vector>

namespace stpwtest {

// The card's save, as its save button gives it; whether it was saved.
inline bool SaveCard(TprmDBForm& vCard) {
    vCard.PostDBMessage(TprmDBForm::CM_DBPOST);
    vqetest::WalkSettle();
    return vCard.DBState() == dbsBrowse && vCard.ID() != 0;
}
// vText typed into the card's control vName.
inline void TypeInto(TprmDBForm& vCard, const std::string& vName, const std::string& vText) {
    auto* control = dynamic_cast<TWinControl*>(stpwtest::Named(vCard, vName));
    ASSERT_NE(control, nullptr) << vName;
    stpwtest::TypeKeys(*control, vText);
}
// The card's new record, vName typed into its name edit.
inline void NewCard(TprmDBForm& vCard, const std::string& vName) {
    vCard.PostDBMessage(TprmDBForm::CM_DBNEW);
    vqetest::WalkSettle();
    ASSERT_EQ(vCard.DBState(), dbsNew);
    TypeInto(vCard, "NameEdit", vName);
}
// vText typed into the look-up and chosen with Return. A text that names no
// single row makes Return open the look-up's browser, modally: the walk then
// fails, naming the text, and cancels the browser rather than wait on it.
inline void ChooseIn(TWinControl& vControl, const std::string& vText) {
    stpwtest::TypeKeys(vControl, vText);
    TThread::Queue([vText] {
        if (auto* browser = vqetest::ShownDialog<TvqBrowseForm>()) {
            ADD_FAILURE() << "Return on \"" << vText << "\" opened the look-up's browser: it names no single row";
            browser->SetModalResult(mrCancel);
        }
    });
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : vControl.Widget();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    vqetest::WalkSettle();
}
inline void ChooseIn(TprmDBForm& vCard, const std::string& vName, const std::string& vText) {
    auto* control = dynamic_cast<TWinControl*>(stpwtest::Named(vCard, vName));
    ASSERT_NE(control, nullptr) << vName;
    ChooseIn(*control, vText);
}

// What TypeFirstSaleData made: the ids the cards and the account writer gave.
struct TFirstSaleData {
    Integer SalesAccount = 0, StockAccount = 0, TaxAccount = 0;
    Int64 Currency = 0, Unit = 0, Tax = 0, Class = 0, Warehouse = 0, Retail = 0, Material = 0;
    bool Complete() const {
        return Currency != 0 && SalesAccount != 0 && StockAccount != 0 && TaxAccount != 0 && Unit != 0 && Tax != 0 &&
               Class != 0 && Warehouse != 0 && Retail != 0 && Material != 0;
    }
};

// Closes the card as its close button does.
inline void CloseCard(TprmDBForm& vCard) {
    vCard.Close();
    vqetest::WalkSettle();
}

// The tool link of vForm whose caption is vCaption in the language shown; nullptr when none shows.
inline TToolLink* ShownLink(TWinControl& vForm, const std::string& vCaption) {
    TToolLink* found = nullptr;
    const std::string shown = prmLangs::_(vCaption);
    prmCtrls::WalkControlsPostOrder(&vForm, [&](TControl* Control) {
        if (auto* link = dynamic_cast<TToolLink*>(Control); link && link->Visible() && link->Caption() == shown)
            found = link;
    });
    return found;
}

// A currency typed into the accounting menu's currencies card (name, code,
// decimals) and saved, then its rate vRate typed into its row of the rates
// dialog that the card's link "اسعار الصرف" opens, and taken with OK; the
// currency's id, 0 when it was not saved.
inline Int64 TypeCurrency(TvqeMainForm& vMain, const std::string& vName, const std::string& vCode,
                          const std::string& vParts, const std::string& vRate) {
    TprmDBForm* card = OpenCard(vMain, "CurrenciesCard", "TCurrenciesCardForm");
    if (card == nullptr) return 0;
    NewCard(*card, vName);
    TypeInto(*card, "CurCodeEdit", vCode);
    TypeInto(*card, "CurPartValueEdit", vParts);
    const bool saved = SaveCard(*card);
    EXPECT_TRUE(saved) << vName;
    const Int64 id = saved ? card->ID() : 0;
    TToolLink* rates = saved ? ShownLink(*card, "اسعار الصرف") : nullptr;
    EXPECT_TRUE(!saved || rates != nullptr) << "the currencies card shows its rates link";
    if (rates != nullptr) {
        bool typed = false;
        TThread::Queue([id, vRate, &typed] {
            auto* dialog = vqetest::ShownDialog<TvqaEditCurExchangesForm>();
            if (dialog == nullptr) return;
            TvqaCurExchangesEditGrid& grid = dialog->CurGrid;
            for (Integer row = 0; row < grid.RowCount(); ++row)
                if (grid.Columns()->GetRows(row)->Tag() == id) {
                    TypeCell(grid, row, *grid.EquCol, vRate);
                    typed = true;
                }
            if (dialog->OKBtn() != nullptr) dialog->OKBtn()->Click();
            else dialog->SetModalResult(mrCancel);
            vqetest::WalkSettle();
        });
        rates->Click();
        vqetest::WalkSettle();
        EXPECT_TRUE(typed) << "the rates dialog listed " << vName;
    }
    CloseCard(*card);
    return id;
}

// The firm's own currency typed on the accounting menu's currencies card
// before its first document: a new currency (name, code, two decimals, rate
// 1), which takes the place of the local currency the firm was made with;
// its id, 0 when it was not saved.
inline Int64 TypeOwnCurrency(TvqeMainForm& vMain, const std::string& vName, const std::string& vCode) {
    TprmDBForm* card = OpenCard(vMain, "CurrenciesCard", "TCurrenciesCardForm");
    if (card == nullptr) return 0;
    NewCard(*card, vName);
    TypeInto(*card, "CurCodeEdit", vCode);
    TypeInto(*card, "CurPartValueEdit", "2");
    TypeInto(*card, "CurEquEdit", "1");
    const bool saved = SaveCard(*card);
    EXPECT_TRUE(saved) << vName;
    const Int64 id = saved ? card->ID() : 0;
    CloseCard(*card);
    return id;
}

// The text of the card's edit vName typed over as the keyboard does it: all
// of it selected (Ctrl+A), then vText typed in its place.
inline void RetypeInto(TprmDBForm& vCard, const std::string& vName, const std::string& vText) {
    auto* control = dynamic_cast<TWinControl*>(stpwtest::Named(vCard, vName));
    ASSERT_NE(control, nullptr) << vName;
    control->SetFocus();
    vqetest::WalkSettle();
    QWidget* target = vqetest::KeyTarget(*control);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(target, &release);
    stpwtest::TypeKeys(*control, vText);
}

// The local currency a firm was made with (vID) given its name and code on
// the currencies card once documents are posted in it: the card turned to
// it, edited, the name and code typed over, saved. Whether it was saved.
inline bool RenameLocalCurrency(TvqeMainForm& vMain, Int64 vID, const std::string& vName, const std::string& vCode) {
    TprmDBForm* card = OpenCard(vMain, "CurrenciesCard", "TCurrenciesCardForm");
    if (card == nullptr) return false;
    card->SetID(vID);
    vqetest::WalkSettle();
    card->PostDBMessage(TprmDBForm::CM_DBEDIT);
    vqetest::WalkSettle();
    EXPECT_EQ(card->DBState(), dbsEdit) << "the local currency opens for editing";
    RetypeInto(*card, "NameEdit", vName);
    RetypeInto(*card, "CurCodeEdit", vCode);
    const bool saved = SaveCard(*card) && card->ID() == vID;
    EXPECT_TRUE(saved) << vName;
    CloseCard(*card);
    return saved;
}

// Where a first sale's data takes the firm's currency from: typed on the
// currencies card first, or the local currency the firm was made with.
enum class TOwnCurrency { TypedFirst, Seeded };

// A material of one unit as the material card takes it: name, code, class,
// unit, the price of a price kind and a barcode of the unit.
struct TMaterialTyped {
    const char *Name, *Code, *Class, *Unit, *PriceKind, *Price, *Barcode;
};

// A second unit of a material: its name, how many of the first unit it
// holds, its price of the material's price kind and its barcode.
struct TUnitTyped {
    const char *Unit, *Exchange, *Price, *Barcode;
};

// What a material may have beyond one unit: a second unit, and the largest
// discount rate a line of it may take ("نسبة الحسم").
struct TMaterialMore {
    const TUnitTyped* Second = nullptr;
    const char* DiscountRate = nullptr;
};

// The material typed into the material card and saved, with its second unit
// in the second row of the units, prices and barcodes when one is given; its
// id, 0 when it was not saved.
inline Int64 TypeMaterial(TvqeMainForm& vMain, const TMaterialTyped& vMaterial, const TMaterialMore& vMore = {}) {
    TprmDBForm* card = OpenCard(vMain, "MaterialsCard", "TMaterialsCardForm");
    if (card == nullptr) return 0;
    NewCard(*card, vMaterial.Name);
    TypeInto(*card, "CodeEdit", vMaterial.Code);
    ChooseIn(*card, "ClassEdit", vMaterial.Class);
    if (vMore.DiscountRate != nullptr) TypeInto(*card, "DiscountRateEdit", vMore.DiscountRate);
    auto* units = dynamic_cast<TMatUnityGrid*>(Named(*card, "UnitsGrid"));
    auto* prices = dynamic_cast<TMatPricesGrid*>(Named(*card, "PricesGrid"));
    auto* barcodes = dynamic_cast<TMatBarcodesGrid*>(Named(*card, "BarcodesGrid"));
    auto* pages = dynamic_cast<TprmPageControl*>(Named(*card, "PageControl"));
    EXPECT_TRUE(units != nullptr && prices != nullptr && barcodes != nullptr && pages != nullptr);
    if (units != nullptr && prices != nullptr && barcodes != nullptr && pages != nullptr) {
        pages->SetPageIndex(1);
        vqetest::WalkSettle();
        struct TRow {
            const char *Unit, *Exchange, *Price, *Barcode;
        };
        std::vector<TRow> rows = {{vMaterial.Unit, "1", vMaterial.Price, vMaterial.Barcode}};
        if (const TUnitTyped* second = vMore.Second)
            rows.push_back({second->Unit, second->Exchange, second->Price, second->Barcode});
        for (Integer row = 0; row < Integer(rows.size()); ++row) {
            TypeCell(*units, row, *units->UnityCol, rows[row].Unit);
            TypeCell(*units, row, *units->ExchangeCol, rows[row].Exchange);
            TypeCell(*prices, row, *prices->PriceCol, vMaterial.PriceKind);
            TypeCell(*prices, row, *prices->UnityCol, rows[row].Unit);
            TypeCell(*prices, row, *prices->ValueCol, rows[row].Price);
        }
        pages->SetPageIndex(3);
        vqetest::WalkSettle();
        for (Integer row = 0; row < Integer(rows.size()); ++row) {
            TypeCell(*barcodes, row, *barcodes->BarcodeCol, rows[row].Barcode);
            TypeCell(*barcodes, row, *barcodes->UnityCol, rows[row].Unit);
        }
    }
    const bool saved = SaveCard(*card);
    EXPECT_TRUE(saved) << vMaterial.Name;
    const Int64 id = saved ? card->ID() : 0;
    CloseCard(*card);
    return id;
}

// The reference data a firm keeps before its first sale, entered as a user
// enters it: the riyal through the accounting menu's currencies card (unless
// vCurrency keeps the firm's seeded local currency), the
// sales, stock and output-tax accounts by the accounting
// agent's quick account writer (what the look-ups' add-new calls), then
// through the stock menu's cards by keys and clicks: the unit "حبة", a 15 %
// output VAT on the tax account (with the authority's category codes "S"
// and "VAT" when vTaxCodes), the class "مواد غذائية" carrying it with the
// sales and stock accounts, the warehouse "المستودع الرئيسي", the price kind
// "سعر التجزئة" and material "101", a long-named rice, of one piece with its
// barcode at 115. Runs inside the client walk's body.
inline TFirstSaleData TypeFirstSaleData(TvqeMainForm& vMain, bool vTaxCodes = false,
                                        TOwnCurrency vCurrency = TOwnCurrency::TypedFirst) {
    TFirstSaleData made;
    TAccAgent* accounts = vqaClasses::AccAgent();
    EXPECT_NE(accounts, nullptr) << "the accounting agent opened with the session";
    if (accounts == nullptr) return made;
    made.Currency = vCurrency == TOwnCurrency::TypedFirst ? TypeOwnCurrency(vMain, "ريال سعودي", "SAR")
                                                          : accounts->BaseCur().ID;
    made.SalesAccount = vqaClasses::SpeedInsertAccount(*accounts, "إيرادات المبيعات", "4101", 0, 0, false);
    made.StockAccount = vqaClasses::SpeedInsertAccount(*accounts, "المخزون", "1301", 0, 0, false);
    made.TaxAccount = vqaClasses::SpeedInsertAccount(*accounts, "ضريبة القيمة المضافة المستحقة", "2201", 0, 0, false);
    if (TprmDBForm* card = OpenCard(vMain, "UnitsCard", "TUnitsCardForm")) {
        NewCard(*card, "حبة");
        EXPECT_TRUE(SaveCard(*card));
        made.Unit = card->ID();
        CloseCard(*card);
    }
    if (TprmDBForm* card = OpenCard(vMain, "MatTaxesCard", "TMatTaxesCardForm")) {
        NewCard(*card, "ضريبة القيمة المضافة");
        TypeInto(*card, "CodeEdit", "VAT-O");
        TypeInto(*card, "RateEdit", "15");
        if (auto* direction = dynamic_cast<TprmCustomComboBox*>(Named(*card, "DirectionBox")))
            direction->ChangeItemIndex(1, true); // picked: the output tax of sales
        ChooseIn(*card, "AccountEdit", "ضريبة القيمة المضافة المستحقة");
        if (vTaxCodes) {
            TypeInto(*card, "TaxCodeEdit", "S");
            TypeInto(*card, "TaxNameEdit", "VAT");
        }
        EXPECT_TRUE(SaveCard(*card));
        made.Tax = card->ID();
        CloseCard(*card);
    }
    if (TprmDBForm* card = OpenCard(vMain, "MatClassesCard", "TMatClassesCardForm")) {
        NewCard(*card, "مواد غذائية");
        ChooseIn(*card, "AccSaleEdit", "إيرادات المبيعات");
        ChooseIn(*card, "AccBuyEdit", "المخزون");
        if (auto* taxes = dynamic_cast<TstcMtcsTaxesGrid*>(Named(*card, "TaxesGrid"))) {
            taxes->SetCurCell(0, taxes->CheckedCol->VisibleIndex(), false, false);
            Key(*taxes, Qt::Key_Space, QStringLiteral(" "));
            TypeCell(*taxes, 0, *taxes->RateCol, "15");
        }
        EXPECT_TRUE(SaveCard(*card));
        made.Class = card->ID();
        CloseCard(*card);
    }
    if (TprmDBForm* card = OpenCard(vMain, "WarehousesCard", "TWarehousesCardForm")) {
        NewCard(*card, "المستودع الرئيسي");
        EXPECT_TRUE(SaveCard(*card));
        made.Warehouse = card->ID();
        CloseCard(*card);
    }
    if (TprmDBForm* card = OpenCard(vMain, "PricesCard", "TPricesCardForm")) {
        NewCard(*card, "سعر التجزئة");
        EXPECT_TRUE(SaveCard(*card));
        made.Retail = card->ID();
        CloseCard(*card);
    }
    made.Material = TypeMaterial(vMain, {"أرز بسمتي هندي طويل الحبة فاخر معبأ في أكياس", "101", "مواد غذائية", "حبة",
                                         "سعر التجزئة", "115", "6281000000019"});
    EXPECT_TRUE(made.Complete());
    return made;
}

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

    static bool Save(TprmDBForm& vCard) { return stpwtest::SaveCard(vCard); }
    static void NewNamed(TprmDBForm& vCard, const std::string& vName) { stpwtest::NewCard(vCard, vName); }
    static void Type(TprmDBForm& vCard, const std::string& vName, const std::string& vText) {
        stpwtest::TypeInto(vCard, vName, vText);
    }
    static void Choose(TWinControl& vControl, const std::string& vText) { stpwtest::ChooseIn(vControl, vText); }
    static void Choose(TprmDBForm& vCard, const std::string& vName, const std::string& vText) {
        stpwtest::ChooseIn(vCard, vName, vText);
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
