// The order-line grid as the user sees it: a saved sale request of Arabic
// materials read back from the firm database and drawn offscreen in Arabic
// (right to left) and in English (left to right). The language is chosen as
// the user chooses it and loaded by the client's start-up, which gives the
// application its direction.

#include "modules/orders/controls/ordGrids.h"

#include "modules/orders/tests/ordWriterFirm.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class TordGridsRenderTest : public ordtest::TordWriterFirmTest {
public:
    void BeforeLogIn() override {
        ordtest::TordWriterFirmTest::BeforeLogIn();
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"MatClass\") values (20, 'أرز بسمتي "
            "هندي طويل الحبة فاخر معبأ في أكياس', '020', 4)");
        Run("update \"Materials\" set \"ElmCode\" = '003' where \"ElmID\" = 3");
    }
    Int64 SaleRequest() {
        std::unique_ptr<TOrdWriter> writer = OrdWriter(ordtest::kindRequest);
        (void)OrdLine(*writer, 3, "12", 4.5, "8.1", 0, [](TBtmBand& vBand) { vBand.Note = "تسليم صباحي"; });
        (void)OrdLine(*writer, 20, "3", 62.25, "28.0125");
        (void)OrdLine(*writer, 4, "1", 2350, "352.5", 50);
        return SaveOrder(*writer);
    }
};

TEST_F(TordGridsRenderTest, ASaleRequestOfArabicMaterialsInBothReadingDirections) {
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    const Int64 order = SaleRequest();
    const struct {
        const char* Language;
        TBiDiMode Mode;
        const char* Picture;
        const char* Quantity;
    } cases[] = {
        {"Arabic", bdRightToLeft, "ord-lines-grid-rtl.png", "الكمية"},
        {"English", bdLeftToRight, "ord-lines-grid-ltr.png", "Quantity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        ASSERT_EQ(Application()->BiDiMode(), c.Mode) << "the language sets the reading direction";
        auto grid = OrdGrid<TordBaseGrid>(ordtest::kindRequest);
        Transaction().Start();
        grid->ReadGrid(order, prmClasses::MakeParams());
        Transaction().Commit();
        grid->SetBiDiMode(Application()->BiDiMode());
        ASSERT_GE(grid->RowCount(), 3);
        grid->TaxCol->SetVisible(true);
        grid->TotalCol->SetVisible(true);
        grid->BtmElementCol->SetWidth(320);
        grid->SetBounds(0, 0, 1100, 150);

        const QImage image = grid->Grab().convertToFormat(QImage::Format_RGB32);
        vqetest::SavePicture(image, pictures, c.Picture);
        // Not blank: the cells hold more than one colour.
        bool varied = false;
        for (int y = 0; y < image.height() && !varied; y += 3)
            for (int x = 0; x < image.width() && !varied; x += 3)
                varied = image.pixel(x, y) != image.pixel(0, 0);
        EXPECT_TRUE(varied) << "the picture is not blank";
        const TRect material = grid->GetCellRect(0, grid->BtmElementCol->VisibleIndex());
        const TRect note = grid->GetCellRect(0, grid->NoteCol->VisibleIndex());
        EXPECT_EQ(material.Left < note.Left, c.Mode == bdLeftToRight) << "the material comes first in reading order";
        EXPECT_EQ(grid->QntCol->DisplayText(), c.Quantity) << "a line column is titled by what the language calls it";
        grid->SetActiveRow(1);
        EXPECT_NE(grid->BtmElementCol->AsString().find("أرز بسمتي"), std::string::npos) << "the Arabic name is shown";
        for (Integer i = 0; i < grid->VisibleCount(); ++i) {
            const std::string title = grid->GetVisibleColumns().Column(i)->DisplayText();
            SCOPED_TRACE(title);
            EXPECT_FALSE(title.starts_with("Btm")) << "no field name in place of a title";
            EXPECT_EQ(title.find("->"), std::string::npos) << "no message key";
        }
    }
}

} // namespace
