#pragma once

// What the benchmarks of the stock bill's and the sale request's screens
// share (header only): the firm the form and grid benchmarks fill, a message
// boxer that answers every question, a form of the header edits and a line
// grid, the typing and picking of a grid's cells, and a line grid bound as
// the forms bind it. The bill's and the order's grids and forms are both
// stock line grids (TstcBaseGrid) on a document kind of their own; each
// benchmark keeps its kind, its tables and what it compares.

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/grids/stcGridsCols.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"

#include "bench/benchBoxer.h"
#include "bench/benchPostgre.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>

namespace benchLineForms {

// Money as the forms' cells and the scripts write it: four decimals, invariant.
inline std::string Money(Currency vValue) {
    return rtl::CurrToStrF(vValue, ffFixed, 4, rtl::InvariantFormatSettings());
}

// ---- the forms' firm and typing ----

// The firm of the form benchmarks, through psql on vFirm: the customer 501,
// the sales 510, stock 511, output-tax 520 and discount 530 accounts, the
// warehouse 101, the riyal, the unit 50 (a piece), 15 % VAT (tax 8) on the
// food class 4, and its materials 1000 to 1049 with Arabic names, codes and
// the unit.
inline void InsertFormFirm(const std::string& vFirm) {
    for (const char* sql :
         {"insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (501, 'شركة النور للتجارة'), (510, "
          "'المبيعات'), (511, 'المخزون'), (520, 'ضريبة المخرجات'), (530, 'الخصم')",
          "insert into \"Warehouses\" (\"ElmID\", \"ElmName\") values (101, 'المستودع الرئيسي')",
          "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1)",
          "insert into \"Units\" (\"SelmID\", \"SelmName\") values (50, 'حبة')",
          "insert into \"MatTaxes\" (\"MtxID\", \"MtxDirection\", \"MtxCode\", \"MtxName\", \"MtxRate\", "
          "\"MtxAccount\") values (8, -1, 'VAT', 'ضريبة القيمة المضافة', 15, 520)",
          "insert into \"MatClasses\" (\"MtcsID\", \"MtcsName\", \"MtcsAccBuy\", \"MtcsAccSale\") values (4, "
          "'مواد غذائية', 511, 510)",
          "insert into \"MtcsTaxes\" (\"MstxMaster\", \"MstxTax\", \"MstxRate\") values (4, 8, 0)",
          "insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"MatClass\") select 1000 + n, (array["
          "'حليب طازج كامل الدسم', 'أرز بسمتي هندي طويل الحبة', 'زيت زيتون بكر ممتاز', 'سكر أبيض ناعم', 'شاي أسود "
          "فاخر'])[n % 5 + 1] || ' ' || n, lpad((1000 + n)::text, 6, '0'), 4 from generate_series(0, 49) n",
          "insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") select "
          "\"ElmID\", 0, 50, 1 from \"Materials\" where \"ElmID\" >= 1000"})
        benchPostgre::Psql(vFirm, {"-c", sql});
}

// Line i of a typed document: material 1000 + i % 50, quantity 1 to 5, a
// price of 10.25 upwards.
struct TFormLine {
    Integer Material;
    Integer Qnt;
    Currency Price;
};

inline TFormLine FormLine(Integer i) {
    return {1000 + i % 50, 1 + i % 5, Currency::FromRaw(102500 + 2500 * i)};
}

using benchBoxer::Boxer;

inline void Drain() {
    for (int i = 0; i < 100 && rtl::ProcessPending(); ++i) {
    }
}

// A document screen of base TBase: the header edits of the fields
// <vPrefix>Account, <vPrefix>Warehouse and <vPrefix>Date, and the line grid
// TGrid named vGridName.
template <typename TBase, typename TGrid> class TLinesForm : public TBase {
public:
    TLinesForm(const std::string& vClassName, const std::string& vPrefix, const std::string& vGridName)
        : FClassName(vClassName) {
        for (auto [edit, name, field] : {std::tuple{&AccEdit, "AccEdit", vPrefix + "Account"},
                                         std::tuple{&WarehouseEdit, "WarehouseEdit", vPrefix + "Warehouse"}}) {
            edit->SetName(name);
            edit->SetParent(this);
            edit->SetFieldText(field);
        }
        DateEdit.SetName("DateEdit");
        DateEdit.SetParent(this);
        DateEdit.SetFieldText(vPrefix + "Date");
        Grid = rtl::New<TGrid>();
        Grid->SetName(vGridName);
        Grid->SetParent(this);
        this->SetItemsGrid(Grid.get());
    }
    ~TLinesForm() override {
        this->BeforeDestruction();
        Grid->SetParent(nullptr);
        AccEdit.SetParent(nullptr);
        WarehouseEdit.SetParent(nullptr);
        DateEdit.SetParent(nullptr);
    }
    std::string ClassName() const override { return FClassName; }
    TvqeDBNumberEdit AccEdit;
    TvqeDBNumberEdit WarehouseEdit;
    TvqeDBDateEdit DateEdit;
    std::unique_ptr<TGrid> Grid;

private:
    std::string FClassName;
};

// The form TForm made as the menus make it, on vSession and the kind vKind,
// its first events run.
template <typename TForm> TForm* OpenForm(TvqeSession& vSession, Integer vKind) {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("Session")->SetAsObject(&vSession);
    params->AddValue("Muniment", TValue::From(vKind));
    auto* made = TprmForm::CreateAs<TForm>();
    made->UpdateParams(params);
    Drain();
    tkAppEvents::Idle();
    Drain();
    return made;
}

// A look-up's pick (id and text together), then the grid's engine.
inline void Pick(TstcBaseGrid& vGrid, TprmCustomColumn* vColumn, Integer vRow, Integer vID,
                 const std::string& vText) {
    vGrid.SetActiveRow(vRow);
    vGrid.BeginUpdate();
    vColumn->SetDataInfo(vID, vText);
    TprmGridCell* cell = vColumn->ActiveCell();
    vGrid.EndUpdate();
    vGrid.SetActiveRow(vRow);
    vGrid.CellChanged(vColumn, cell);
}

inline void Type(TstcBaseGrid& vGrid, TprmCustomColumn* vColumn, Integer vRow, const std::string& vText) {
    vGrid.SetActiveRow(vRow);
    vGrid.BeginUpdate();
    vColumn->SetAsString(vText);
    TprmGridCell* cell = vColumn->ActiveCell();
    vGrid.EndUpdate();
    vGrid.SetActiveRow(vRow);
    vGrid.CellChanged(vColumn, cell);
}

// A new document of customer 501 in warehouse 101 on 5 March 2024 with
// vLines lines typed in (FormLine), not yet posted; vWhat ("order", "bill")
// names it in the error.
template <typename TForm> void TypeNewDocument(TForm& vForm, Integer vLines, const std::string& vWhat) {
    vForm.New();
    Drain();
    if (vForm.DBState() != dbsNew)
        throw std::runtime_error("the form did not start a new " + vWhat + ": " + Boxer()->Shown);
    vForm.AccEdit.SetText("501");
    vForm.WarehouseEdit.SetText("101");
    vForm.DateEdit.SetAsDate(rtl::EncodeDate(2024, 3, 5));
    auto& grid = *vForm.Grid;
    grid.SetBilWarehouse(101);
    grid.SetBilDate(rtl::EncodeDate(2024, 3, 5));
    for (Integer i = 0; i < vLines; ++i) {
        const TFormLine line = FormLine(i);
        Pick(grid, grid.BtmElementCol, i, line.Material, {});
        Pick(grid, grid.UnityCol, i, 50, "حبة");
        Type(grid, grid.QntCol, i, std::to_string(line.Qnt));
        Type(grid, grid.PriceCol, i, Money(line.Price));
    }
}

// The typed document posted; answers its id.
template <typename TForm> Int64 PostDocument(TForm& vForm, const std::string& vWhat) {
    vForm.Post();
    Drain();
    if (vForm.DBState() != dbsBrowse)
        throw std::runtime_error("the form did not post the " + vWhat + ": " + Boxer()->Shown);
    return vForm.ID();
}

// ---- the grids' firm and read ----

// The firm of the grid benchmarks, through psql on vFirm: the customer 501
// and the sales, stock, four taxes' and discount accounts, the warehouse 101,
// the riyal, the units 50 and 51, four taxes (VAT 15 %, municipal 2.5 %,
// stamp 1 %, service 0.5 %) on the food class 4 and the devices class 5;
// groceries 1000..1199: twenty products in five packings; devices
// 1200..1219, sold with their serial numbers.
inline void InsertGridFirm(const std::string& vFirm) {
    for (const char* sql :
         {"insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (501, 'شركة النور للتجارة'), (510, "
          "'المبيعات'), (511, 'المخزون'), (520, 'ضريبة المخرجات'), (521, 'الرسوم البلدية'), (522, 'رسم الدمغة'), "
          "(523, 'رسم الخدمات'), (530, 'الخصم')",
          "insert into \"Warehouses\" (\"ElmID\", \"ElmName\") values (101, 'المستودع الرئيسي')",
          "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1)",
          "insert into \"Units\" (\"SelmID\", \"SelmName\") values (50, 'حبة'), (51, 'كرتون')",
          "insert into \"MatTaxes\" (\"MtxID\", \"MtxDirection\", \"MtxCode\", \"MtxName\", \"MtxRate\", "
          "\"MtxAccount\") values (8, -1, 'VAT', 'ضريبة القيمة المضافة', 15, 520), (11, -1, 'MUN', 'الرسوم "
          "البلدية', 2.5, 521), (12, -1, 'STM', 'رسم الدمغة', 1, 522), (13, -1, 'SRV', 'رسم الخدمات', 0.5, 523)",
          "insert into \"MatClasses\" (\"MtcsID\", \"MtcsName\", \"MtcsAccBuy\", \"MtcsAccSale\") values (4, "
          "'مواد غذائية', 511, 510), (5, 'أجهزة', 511, 510)",
          "insert into \"MtcsTaxes\" (\"MstxMaster\", \"MstxTax\", \"MstxRate\") select c, t, 0 from (values (4), "
          "(5)) cc(c) cross join (values (8), (11), (12), (13)) tt(t)",
          "insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"MatClass\") select 1000 + n, (array["
          "'حليب طازج كامل الدسم', 'أرز بسمتي هندي طويل الحبة', 'زيت زيتون بكر ممتاز', 'سكر أبيض ناعم', 'شاي أسود "
          "فاخر', 'قهوة عربية محمصة بالهيل', 'معجون طماطم مركز', 'تمر سكري القصيم', 'دقيق أبيض متعدد الاستعمالات', "
          "'عسل سدر جبلي', 'جبنة بيضاء مالحة', 'لبنة طازجة', 'عدس أحمر مجروش', 'حمص حب', 'معكرونة قمح قاسي', 'ملح "
          "طعام مكرر', 'زعتر بلدي مطحون', 'زبدة حيوانية', 'فول مدمس معلب', 'ماء معدني'])[n % 20 + 1] || ' ' || "
          "(array['250 غ', '500 غ', '1 كغ', '2 كغ', '5 كغ'])[n / 40 + 1], lpad((1000 + n)::text, 6, '0'), 4 from "
          "generate_series(0, 199) n",
          "insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"MatClass\", \"MatIsSerial\") select "
          "1200 + n, (array['هاتف ذكي', 'سماعة لاسلكية', 'شاحن سريع', 'جهاز لوحي', 'ساعة ذكية'])[n % 5 + 1] || ' "
          "طراز ' || (2024 + n / 5), lpad((1200 + n)::text, 6, '0'), 5, true from generate_series(0, 19) n",
          "insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") select "
          "\"ElmID\", 0, 50, 1 from \"Materials\" where \"ElmID\" >= 1000"})
        benchPostgre::Psql(vFirm, {"-c", sql});
}

// The temporary table "lines" (i, m, q, p, pre) of vLines lines: line i sells
// material m (a device on every tenth line) at quantity q and price p, as a
// grocer's and a phone shop's; pre is q * p. Ends with ";\n".
inline std::string GridLinesTable(Integer vLines) {
    return "create temporary table lines as select i, m, q, p, round(q * p, 4) as pre from (select i, m, case when m "
           ">= 1200 then 1 + i % 2 when i % 5 = 0 then 2.5 else 1 + i % 24 end as q, case when m >= 1200 then 149 + "
           "(m - 1200) * 175 else round(3.25 + ((m * 7) % 37) * 2.35, 2) end as p from (select i, case when i % 10 = "
           "9 then 1200 + (i / 10) % 20 else 1000 + (i * 7) % 200 end as m from generate_series(0, " +
           std::to_string(vLines - 1) + ") i) a) b;\n";
}

// The four taxes of every line of "lines" and two serial numbers of every
// device line, of document vID, into the line tables with the column prefixes
// given (the bills' BtmTaxes/Btx and BtmSerials/Bts, the orders' Otm/Otx/Ots).
// The serials' insert ends without ";".
inline std::string GridTaxesAndSerials(Int64 vID, const std::string& vTaxes, const std::string& vTax,
                                       const std::string& vSerials, const std::string& vSerial) {
    const std::string id = std::to_string(vID);
    return "insert into \"" + vTaxes + "\" (\"" + vTax + "Master\", \"" + vTax + "Number\", \"" + vTax + "Tax\", \"" +
           vTax + "TaxRate\", \"" + vTax + "TaxValue\") select " + id +
           ", i, t, r, -round(pre * r / 100, 4) from lines cross join (values (8, 15), (11, 2.5), (12, 1), (13, "
           "0.5)) tt(t, r);\n"
           "insert into \"" +
           vSerials + "\" (\"" + vSerial + "Master\", \"" + vSerial + "Number\", \"" + vSerial + "Index\", \"" +
           vSerial + "Serial\") select " + id +
           ", i, s, 'IMEI-35693803' || lpad((i * 2 + s)::text, 7, '0') from lines cross join generate_series(0, 1) "
           "s where m >= 1200 and s < q";
}

// A new line grid TGrid of a sale of kind vKind in the base currency, in
// warehouse 101 on 29 March 2024, bound as the forms bind it; throws when it
// has no column of one of the four taxes.
template <typename TGrid> std::unique_ptr<TGrid> BoundGrid(Integer vKind) {
    tkForms::EnsureApplication();
    std::unique_ptr<TGrid> made = rtl::New<TGrid>();
    TCurrencyInfo currency;
    currency.ID = 1;
    currency.Name = "ريال";
    currency.Equ = 1;
    made->SetFCurInfo(currency);
    made->SetBilWarehouse(101);
    made->SetBilDate(rtl::EncodeDate(2024, 3, 29));
    made->SetMuniment(vKind);
    for (Integer tax : {8, 11, 12, 13})
        if (made->TaxRateColOf(tax) == nullptr)
            throw std::runtime_error("the grid has no column of tax " + std::to_string(tax));
    return made;
}

// The document vID read into vGrid in one level of vTransaction.
template <typename TGrid> void ReadGrid(TGrid& vGrid, TkvcSQLTransaction& vTransaction, Int64 vID) {
    vTransaction.Start();
    try {
        vGrid.ReadGrid(vID, prmClasses::MakeParams());
    } catch (...) {
        vTransaction.Rollback();
        throw;
    }
    vTransaction.Commit();
}

} // namespace benchLineForms
