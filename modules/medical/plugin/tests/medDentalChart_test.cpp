// The dental chart of a visit on a firm of the test PostgreSQL: the visit's
// information, the clinic's services as the menu (an empty group gives an
// empty menu), the selected tooth's treatments by bill id under its name,
// and the screen pictured in both reading directions.
#include "modules/medical/plugin/medDentalChart.h"
#include "modules/medical/tests/medVisitTesting.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/shell/tests/vqmShownTexts.h"
#include "testing/kvPictureChecks.h"
#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmLangs.h"
#include "platform/toolkit/tkForms.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace medtest;

// The language chosen by the local option, from the build's store; the
// direction follows.
struct TmdcLanguage {
    explicit TmdcLanguage(const char* vLanguage) : Start(vLanguage) {
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(Dir));
    }
    ~TmdcLanguage() { prmLangs::FinalizeLanguages(); }
    kvtest::ScopedUserFolders User;
    kvtest::TempDir Dir;
    vqetest::TStartLanguage Start;
};

class TmedDentalChartTest : public TmedVisitTest {
protected:
    void SetUp() override {
        TmedVisitTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // Tooth 36 (the primary molar at position 4) is organ 636, the permanent
        // tooth 4 there organ 604; crowns are
        // class 1 and fillings class 2. The dental clinic offers the group of
        // the dental services, the internal clinic an empty group.
        Firm->Run("update \"Patients\" set \"PntBirthday\" = '1990-06-01' where \"PntID\" = 31");
        Firm->Run("insert into \"Organs\" (\"ElmID\", \"ElmName\") values (636, 'الضرس اللبني 36'), (604, 'الضاحك 4')");
        Firm->Run("insert into \"MdsvClasses\" (\"MvcID\", \"MvcName\") values (1, 'تيجان'), (2, 'حشوات')");
        Firm->Run("insert into \"MedicalMaps\" (\"MmsName\", \"MmsID\", \"MmsMapID\") values ('Tooth', 36, 636), ('Tooth', 4, 604), "
                  "('dntClass', 0, 1), ('dntClass', 5, 2)");
        Firm->Run("insert into \"Services\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (110, 'الأسنان', true)");
        Firm->Run("insert into \"Services\" (\"ElmID\", \"ElmName\", \"ElmParent\") values (101, 'تاج زيركون', 110), "
                  "(102, 'حشوة تجميلية', 110)");
        Firm->Run("insert into \"MedServices\" (\"MdsvID\", \"MdsvClass\", \"MdsvColor\") values (110, null, 0), "
                  "(101, 1, 49152), (102, 2, 0)");
        Firm->Run("insert into \"SrvBills\" (\"SbilID\", \"SbilAccount\", \"SbilService\", \"SbilDate\", \"SbilQnt\", "
                  "\"SbilPrice\", \"SbilTotal\") values (7000000001, 31, 101, '2026-12-31', 1, 900, 900), "
                  "(7000000002, 31, 102, '2026-12-31', 1, 350, 350)");
        Firm->Run("insert into \"MedBills\" (\"MdblID\", \"MdblPatient\", \"MdblOrgan\") values (7000000001, 31, 636), "
                  "(7000000002, 31, 636)");
        Firm->Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") overriding system "
                  "value values (5, 'خدمات الأسنان', 'viewMedServices', '{110,101,102}'), (6, 'فارغة', "
                  "'viewMedServices', '{}')");
        Firm->Run("update \"Clinics\" set \"ClncSrvGroup\" = case \"ClncID\" when 11 then 5 else 6 end");
    }
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        TmedVisitTest::TearDown();
    }
    static std::shared_ptr<IMiscParams> Visit(Integer vClinic) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("Patient", TValue::From(kFatima));
        params->AddValue("Doctor", TValue::From(kDentist));
        params->AddValue("Clinic", TValue::From(vClinic));
        params->AddValue("msrvBills", TValue::From(kEntryBillKind));
        params->AddValue("PntName", TValue::From(std::string("فاطمة الزهراني")));
        params->AddValue("DrName", TValue::From(std::string("د. سامي الحربي")));
        params->AddValue("ClncName", TValue::From(std::string("عيادة الأسنان")));
        return params;
    }
    // The grid's rows as "id name".
    static std::vector<std::string> Rows(TmedDentalChartForm& vForm) {
        std::vector<std::string> rows;
        for (Integer row = 0; row < vForm.mdsvGrid.RowCount(); ++row) {
            vForm.mdsvGrid.SetActiveRow(row);
            if (vForm.mdsvGrid.IDColCol->AsInt64() == 0) continue;
            rows.push_back(std::to_string(vForm.mdsvGrid.IDColCol->AsInt64()) + " " +
                           vForm.mdsvGrid.NameCol->AsString());
        }
        return rows;
    }
};

TEST_F(TmedDentalChartTest, TheChartShowsTheVisitTheClinicsServicesAndTheSelectedToothsBills) {
    (void)LogIn();
    std::vector<std::string> labels, texts, menu, rows;
    std::string caption, age;
    TColor ageColor = clNone;
    Integer organ = -1, unmapped = -1, firstTopLevel = -1;
    vqetest::OnDialog<TmedDentalChartForm>([&](TmedDentalChartForm& vForm) {
        for (Integer i = 0; i < vForm.InfoControl.Items().Count(); ++i) {
            labels.push_back(vForm.InfoControl.Items().Items(i)->LabelText());
            texts.push_back(vForm.InfoControl.Items().Items(i)->Caption());
        }
        ageColor = vForm.InfoControl.Items().Items(1)->LabelTextColor();
        TTBRootItem& items = vForm.Toolbar.Items();
        firstTopLevel = items.Count();
        for (const char* name : {"_Item110", "_Item101", "_Item102"})
            if (TTBCustomItem* item = items.Find(name)) menu.push_back(item->Caption());
        if (TTBCustomItem* group = items.Find("_Item110")) {
            EXPECT_EQ(group->Count(), 2) << "both under the group";
        }
        vForm.medDBDenture.SetToothIndex(4);
        caption = vForm.mdsvGrid.Caption();
        rows = Rows(vForm);
        organ = vForm.CurrentOrgan();
        vForm.medDBDenture.SetToothIndex(5);
        unmapped = vForm.CurrentOrgan();
        EXPECT_EQ(Rows(vForm), std::vector<std::string>{}) << "no treatment on the next tooth";
        vForm.SetModalResult(mrCancel);
    });
    EXPECT_TRUE(medDentalChart::DoViewtDentalChart(Visit(kDentalClinic)));
    ASSERT_EQ(labels.size(), 4U);
    EXPECT_EQ(texts[0], "فاطمة الزهراني");
    EXPECT_EQ(texts[1].rfind("36 Y", 0), 0U) << texts[1];
    EXPECT_EQ(ageColor, clMaroon);
    EXPECT_EQ(texts[2], "د. سامي الحربي");
    EXPECT_EQ(texts[3], "عيادة الأسنان");
    EXPECT_EQ(firstTopLevel, 1) << "the group alone at the top";
    EXPECT_EQ(menu, (std::vector<std::string>{"الأسنان{$t-}", "تاج زيركون{$t-}", "حشوة تجميلية{$t-}"}));
    EXPECT_FALSE(caption.empty());
    EXPECT_EQ(rows, (std::vector<std::string>{"7000000001 تاج زيركون", "7000000002 حشوة تجميلية"}));
    EXPECT_EQ(organ, 604) << "the position shows the permanent tooth 4";
    EXPECT_EQ(unmapped, 0);

    // The internal clinic's group is empty: so is the menu.
    Integer count = -1;
    vqetest::OnDialog<TmedDentalChartForm>([&](TmedDentalChartForm& vForm) {
        count = vForm.Toolbar.Items().Count();
        vForm.SetModalResult(mrCancel);
    });
    (void)medDentalChart::DoViewtDentalChart(Visit(kInternalClinic));
    EXPECT_EQ(count, 0);
}

TEST_F(TmedDentalChartTest, TheChartIsPicturedInBothReadingDirections) {
    (void)LogIn();
    const kvtest::TempDir pictures;
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        const TmdcLanguage store(language);
        const bool arabic = std::string(language) == "Arabic";
        vqetest::OnDialog<TmedDentalChartForm>([&](TmedDentalChartForm& vForm) {
            vForm.medDBDenture.SetToothIndex(4);
            EXPECT_EQ(vForm.UseRightToLeftAlignment(), arabic);
            kvtest::ExpectLaidOut(*vForm.Widget(), arabic);
            kvtest::ExpectShownCaption(*vForm.Widget());
            std::vector<std::string> keys;
            for (const std::string& text : vqmtest::ShownTexts(vForm))
                if (vqmtest::IsMessageID(text) || text.rfind("ID_", 0) == 0) keys.push_back(text);
            EXPECT_EQ(keys, std::vector<std::string>{});
            vqetest::SavePicture(vForm.Widget()->grab().toImage(), pictures,
                                 std::string("medicals-dentalchart") + (arabic ? "-rtl.png" : "-ltr.png"));
            vForm.SetModalResult(mrCancel);
        });
        (void)medDentalChart::DoViewtDentalChart(Visit(kDentalClinic));
        prmdbformtest::Drain();
    }
}

} // namespace
