#pragma once

// The firm of the chip and sale-materials tests: the bill-lines fixture's
// firm with category 60 "فاخر" and variety 70 "أحمر" on the box barcode,
// barcode "6281100000034" of material 5 at no price in no group, and the
// barcode groups 1 "مشروبات ساخنة" (index 0: the box barcode, then the piece
// barcode of material 4) and 2 "حلويات" (index 1: the piece barcode only).

#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "platform/toolkit/tkForms.h"

namespace stcsaletagstest {

inline constexpr const char* BoxBarcode = "6281100000010";
inline constexpr const char* PieceBarcode = "6281100000027";
inline constexpr const char* LooseBarcode = "6281100000034";

class TstcSaleTagsTest : public stctest::TstcBgFirmTest {
public:
    void BeforeLogIn() override {
        Run("insert into \"Categories\" (\"ElmID\", \"ElmName\") values (60, 'فاخر')");
        Run("insert into \"Varieties\" (\"SelmID\", \"SelmName\") values (70, 'أحمر')");
        Run("update \"MatBarcodes\" set \"MbrCategory\" = 60, \"MbrVariety\" = 70 where \"MbrBarcode\" = "
            "'6281100000010'");
        Run("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\", \"MbrUnity\", \"MbrPrice\") "
            "values (5, 0, '6281100000034', 50, 0)");
        if (!EmptyGroups) {
            Run("insert into \"MbrGroups\" (\"MrgID\", \"MrgName\", \"MrgIndex\", \"MrgColor\") values (2, 'حلويات', 1, "
                "12632256), (1, 'مشروبات ساخنة', 0, 15128749)");
            Run("insert into \"MrgLists\" (\"MglGroup\", \"MglNumber\", \"MglBarcode\") values (1, 0, '6281100000010'), "
                "(1, 1, '6281100000027'), (2, 0, '6281100000027')");
        }
    }
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        Application()->SetBiDiMode(bdLeftToRight);
        stctest::TstcBgFirmTest::TearDown();
    }
    bool EmptyGroups = false;
};

} // namespace stcsaletagstest
