// The sub-materials screen on the production firm (modules/store/tests/
// stfProdFirm.h) with four barcodes of sugar, the fridge and rice: the
// stored sub-items ticked at the top, saving when the barcode changes (an
// upsert on the barcode, a delete when nothing is ticked), the filter
// saving first, copy and paste through a private clipboard; pictured in
// Arabic and English.
#include "modules/store/plugin/webSubMaterials.h"
#include "modules/store/tests/stfProdFirm.h"

#include "core/screens/tests/vqePictureChecks.h"

#include "framework/engines/prmLangs.h"
#include "framework/engines/tests/prmShippedLanguage.h"
#include "framework/grids/prmGrids.h"

#include "platform/os/osDesktop.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class TwebSubMaterialsTest : public stftest::TstfProdFirmTest {
protected:
    void BeforeLogIn() override {
        stftest::TstfProdFirmTest::BeforeLogIn();
        Run("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\") values (3, 0, '6281000011'), "
            "(4, 0, '6281000028'), (6, 0, '6281000035'), (3, 1, '6281000042')");
        Run("insert into \"WsubMaterials\" (\"WsmatBarcode\", \"WsmatItems\") values ('6281000011', "
            "'[{\"Barcode\":\"6281000028\",\"Price\":12.5},{\"Barcode\":\"6281000042\",\"Price\":"
            "922337203685477.5807,\"Require\":true},{\"Barcode\":\"لا يوجد\"}]'), ('6281000035', 'ليس JSON')");
    }
    void SetUp() override {
        stftest::TstfProdFirmTest::SetUp();
        Before = osDesktop::SetDesktop(std::make_shared<osDesktop::TDefaultDesktop>());
    }
    void TearDown() override {
        (void)osDesktop::SetDesktop(Before);
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        stftest::TstfProdFirmTest::TearDown();
    }
    TwebSubMaterialsForm* Open() {
        auto* form = TprmForm::CreateAs<TwebSubMaterialsForm>();
        form->UpdateParams(prmClasses::MakeParams());
        form->LoadMaterials();
        return form;
    }
    // The data grid's rows as "code:ticked:price:required".
    static std::vector<std::string> Rows(TwebSubMaterialsForm& vForm) {
        std::vector<std::string> rows;
        for (Integer row = 0; row < vForm._DataGrid.RowCount(); ++row) {
            vForm._DataGrid.SetActiveRow(row);
            rows.push_back(vForm.CodeCol->AsString() + ":" + (vForm.SelectCol->AsBoolean() ? "1" : "0") + ":" +
                           rtl::CurrToStr(vForm.PriceCol->AsCurrency()) + ":" +
                           (vForm.RequireCol->AsBoolean() ? "1" : "0"));
        }
        return rows;
    }
    static void Tick(TwebSubMaterialsForm& vForm, Integer vRow, bool vTicked) {
        vForm._DataGrid.SetActiveRow(vRow);
        vForm.SelectCol->SetAsBoolean(vTicked);
    }
    std::string Stored(const std::string& vBarcode) {
        return Read("select coalesce(\"WsmatItems\", '<null>') from \"WsubMaterials\" where \"WsmatBarcode\" = '" +
                    vBarcode + "'");
    }

    std::shared_ptr<osDesktop::IDesktop> Before;
};

} // namespace

TEST_F(TwebSubMaterialsTest, TheStoredSubItemsAreTickedAtTheTopAndSavedWhenTheBarcodeChanges) {
    TwebSubMaterialsForm* form = Open();
    TstfGrid& list = form->MaterialsGrid;
    ASSERT_EQ(list.RowCount(), 4);
    EXPECT_EQ(form->MatCol->ReadRowValue<std::string>(0), "6281000011 – سكر");
    EXPECT_EQ(list.Columns()->GetRowsFontColor(0), 255) << "a stored list is marked red";
    EXPECT_EQ(list.Columns()->GetRowsFontColor(1), clNone);
    EXPECT_EQ(form->Barcode(), "6281000011") << "the first row loaded";
    // The two stored ones at the top, the lower one first; the unknown code skipped.
    EXPECT_EQ(Rows(*form), (std::vector<std::string>{"6281000042:1:922337203685477.5807:1", "6281000028:1:12.5:0",
                                                     "6281000011:0:0:0", "6281000035:0:0:0"}));

    // A stored text that is no array ticks nothing.
    form->SwitchBarcode("6281000035");
    EXPECT_EQ(Rows(*form), (std::vector<std::string>{"6281000011:0:0:0", "6281000028:0:0:0", "6281000035:0:0:0",
                                                     "6281000042:0:0:0"}));

    // Ticked and priced, then another barcode: an upsert on the barcode.
    Tick(*form, 0, true);
    form->PriceCol->SetAsCurrency(rtl::StrToCurr("-0.0001"));
    form->SwitchBarcode("6281000028");
    EXPECT_EQ(Stored("6281000035"), "[{\"Barcode\":\"6281000011\",\"Price\":-0.0001,\"Require\":false}]");
    form->SwitchBarcode("6281000035");
    Tick(*form, 1, true);
    form->SwitchBarcode("6281000028");
    EXPECT_EQ(Read("select count(*) from \"WsubMaterials\" where \"WsmatBarcode\" = '6281000035'"), "1");
    EXPECT_EQ(Stored("6281000035"), "[{\"Barcode\":\"6281000011\",\"Price\":-0.0001,\"Require\":false},{\"Barcode\":"
                                    "\"6281000028\",\"Price\":0,\"Require\":false}]");

    // Every row unticked, then another barcode: its row is deleted.
    form->SwitchBarcode("6281000011");
    Tick(*form, 0, false);
    Tick(*form, 1, false);
    form->SwitchBarcode("6281000028");
    EXPECT_EQ(Read("select count(*) from \"WsubMaterials\" where \"WsmatBarcode\" = '6281000011'"), "0");

    // A filter change saves the one on screen before the list is rebuilt.
    Tick(*form, 3, true);
    form->FilterEdit.SetText("أرز");
    form->LoadMaterials();
    EXPECT_EQ(Stored("6281000028"), "[{\"Barcode\":\"6281000042\",\"Price\":0,\"Require\":false}]");
    ASSERT_EQ(list.RowCount(), 1);
    EXPECT_EQ(form->Barcode(), "6281000035");
    form->FilterEdit.SetText("ارز");
    form->LoadMaterials();
    EXPECT_EQ(list.RowCount(), 0) << "the text as typed";
    EXPECT_EQ(form->Barcode(), "");
    EXPECT_EQ(form->_DataGrid.RowCount(), 0);

    // Closing saves the one on screen.
    form->FilterEdit.SetText("");
    form->LoadMaterials();
    form->SwitchBarcode("6281000042");
    Tick(*form, 2, true);
    form->Close();
    Application()->ProcessMessages();
    EXPECT_EQ(Stored("6281000042"), "[{\"Barcode\":\"6281000035\",\"Price\":0,\"Require\":false}]");
}

TEST_F(TwebSubMaterialsTest, CopiedCodesPasteAsTicksWithoutPrices) {
    TwebSubMaterialsForm* form = Open();
    form->CopySelected();
    EXPECT_EQ(osDesktop::Desktop().ClipboardText(), "[\"6281000042\",\"6281000028\"]");
    form->SwitchBarcode("6281000028");
    form->PasteSelected();
    EXPECT_EQ(Rows(*form), (std::vector<std::string>{"6281000011:0:0:0", "6281000028:1:0:0", "6281000035:0:0:0",
                                                     "6281000042:1:0:0"}));
    // Nothing ticked copies nothing; text that is no array pastes nothing.
    form->SwitchBarcode("6281000035");
    form->CopySelected();
    EXPECT_EQ(osDesktop::Desktop().ClipboardText(), "[\"6281000042\",\"6281000028\"]");
    osDesktop::Desktop().EmptyClipboard();
    form->PasteSelected();
    EXPECT_EQ(Rows(*form)[0], "6281000011:0:0:0");

    kvtest::TempDir dir;
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        prmlangtest::TShippedLanguage shipped(language);
        const bool rtl = prmLangs::LangIsRTL();
        Application()->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        TwebSubMaterialsForm* shown = Open();
        vqetest::SaveShownPicture(*shown, dir, std::string("webSubMaterials") + (rtl ? "-ar.png" : "-en.png"),
                                  Application()->BiDiMode(), prmLangs::_("المواد الفرعيه"));
        Application()->FreeForm(shown);
    }
    Application()->SetBiDiMode(bdRightToLeft);
}
