// The dental chart of a visit on a firm of the test PostgreSQL: the visit's
// information, the clinic's services as the menu (an empty group gives an
// empty menu), the selected tooth's treatments by bill id under its name, a
// service chosen billed on the tooth's organ through the bill card, the
// dental maps and the charts' calibration, and the screen pictured in both
// reading directions with its teeth.
#include "modules/medical/plugin/medBillsCard.h"
#include "modules/medical/plugin/medChartsCalibrate.h"
#include "modules/medical/plugin/medDentalChart.h"
#include "modules/medical/plugin/medEditDentalChart.h"
#include "modules/medical/plugin/medReception.h"
#include "modules/medical/medClassesEntries.h"
#include "modules/medical/tests/medVisitTesting.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/shell/tests/vqmShownTexts.h"
#include "testing/kvPictureChecks.h"
#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include "framework/dbcontrols/prmExtend.h"
#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmLangs.h"
#include "platform/toolkit/tkForms.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace medtest;

// The language chosen by the local option, from the build's store; the
// direction follows.
struct TmdcLanguage {
    // The members are built before this body runs, so the temporary folder is there when the
    // languages are written to it. The result of the load is dropped: a load that fails is not
    // reported here but by the direction and message key checks of the test.
    explicit TmdcLanguage(const char* vLanguage) : Start(vLanguage) {
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(Dir));
    }
    // A destructor's body runs before its members go, so the languages are finalized while the
    // temporary folder still exists.
    ~TmdcLanguage() { prmLangs::FinalizeLanguages(); }
    // Members are built in the order they are declared here and destroyed in reverse, whatever the
    // initializer list names. The user folders and the temporary folder are therefore in place
    // before the start language is set, and outlive it.
    kvtest::ScopedUserFolders User;
    kvtest::TempDir Dir;
    vqetest::TStartLanguage Start;
};

// Adds a dental price list, two billed treatments and the dental maps to the firm of the visit
// tests. The tests name these rows by fixed ids: group 110 with services 101 and 102, bills
// 7000000001 and 7000000002, organs 636 and 604.
class TmedDentalChartTest : public TmedVisitTest {
protected:
    void SetUp() override {
        TmedVisitTest::SetUp();
        // A fatal failure in the base SetUp leaves that function alone, not this one, so it is
        // asked for here. Without the return the inserts would run against a firm that may not
        // have been made.
        if (HasFatalFailure() || IsSkipped()) return;
        // Tooth 36 (the primary molar at position 4) is organ 636, the permanent
        // tooth 4 there organ 604; crowns are
        // class 1 and fillings class 2. The dental clinic offers the group of
        // the dental services, the internal clinic an empty group.
        Firm->Run("update \"Patients\" set \"PntBirthday\" = '1990-06-01' where \"PntID\" = 31");
        Firm->Run("insert into \"Organs\" (\"ElmID\", \"ElmName\") values (636, 'الضرس اللبني 36'), (604, 'الضاحك 4')");
        Firm->Run("insert into \"MdsvClasses\" (\"MvcID\", \"MvcName\") values (1, 'تيجان'), (2, 'حشوات')");
        // Both teeth that position 4 can stand for are mapped, 36 to organ 636 and 4 to organ 604.
        // A chart that takes the wrong one of the two gives 604 and fails, where a single row
        // would give just 0.
        Firm->Run("insert into \"MedicalMaps\" (\"MmsName\", \"MmsID\", \"MmsMapID\") values ('Tooth', 36, 636), ('Tooth', 4, 604), "
                  "('dntClass', 0, 1), ('dntClass', 5, 2)");
        Firm->Run("insert into \"Services\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (110, 'الأسنان', true)");
        // Both services name 110 as their parent, which is what puts them under one group in the
        // menu. The group's own row goes in before them.
        Firm->Run("insert into \"Services\" (\"ElmID\", \"ElmName\", \"ElmParent\") values (101, 'تاج زيركون', 110), "
                  "(102, 'حشوة تجميلية', 110)");
        // The group 110 has no class of its own. Services 101 and 102 have classes 1 and 2, the
        // same ids that the "dntClass" rows 0 and 5 map to.
        Firm->Run("insert into \"MedServices\" (\"MdsvID\", \"MdsvClass\", \"MdsvColor\") values (110, null, 0), "
                  "(101, 1, 49152), (102, 2, 0)");
        Firm->Run("insert into \"SrvBills\" (\"SbilID\", \"SbilAccount\", \"SbilService\", \"SbilDate\", \"SbilQnt\", "
                  "\"SbilPrice\", \"SbilTotal\") values (7000000001, 31, 101, '2026-12-31', 1, 900, 900), "
                  "(7000000002, 31, 102, '2026-12-31', 1, 350, 350)");
        // These rows repeat the ids of the bills above: the billing row has the service and the
        // price, this one the organ. Both are on 636 and none on 604, so position 4 has treatments
        // under one of its two teeth.
        Firm->Run("insert into \"MedBills\" (\"MdblID\", \"MdblPatient\", \"MdblOrgan\") values (7000000001, 31, 636), "
                  "(7000000002, 31, 636)");
        // "overriding system value" lets PostgreSQL take the given ids 5 and 6 in an identity
        // column, so the clinics can be pointed at them by number. Group 5 lists the parent 110
        // besides its two services; '{}' is an empty array.
        Firm->Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") overriding system "
                  "value values (5, 'خدمات الأسنان', 'viewMedServices', '{110,101,102}'), (6, 'فارغة', "
                  "'viewMedServices', '{}')");
        // Clinic 11, the dental one, gets group 5. The other clinics fall to the else branch and
        // get the empty group 6.
        Firm->Run("update \"Clinics\" set \"ClncSrvGroup\" = case \"ClncID\" when 11 then 5 else 6 end");
    }
    void TearDown() override {
        // The list shrinks as forms are freed, so the first one is taken each time; an index
        // counting up would step over forms. This comes before the base TearDown, while the firm
        // the forms read from is still up.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        TmedVisitTest::TearDown();
    }
    // Builds the parameters a visit is opened with. The clinic's id is the one thing that varies:
    // "ClncName" stays the dental clinic's text for either clinic, so a check on the shown name
    // belongs with Visit(kDentalClinic).
    static std::shared_ptr<IMiscParams> Visit(Integer vClinic) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("Patient", TValue::From(kFatima));
        params->AddValue("Doctor", TValue::From(kDentist));
        params->AddValue("Clinic", TValue::From(vClinic));
        params->AddValue("msrvBills", TValue::From(kEntryBillKind));
        // Wrapped in std::string so that From is handed a string and not a pointer to characters.
        params->AddValue("PntName", TValue::From(std::string("فاطمة الزهراني")));
        params->AddValue("DrName", TValue::From(std::string("د. سامي الحربي")));
        params->AddValue("ClncName", TValue::From(std::string("عيادة الأسنان")));
        return params;
    }
    // The grid's rows as "id name".
    static std::vector<std::string> Rows(TmedDentalChartForm& vForm) {
        // The columns give the value of the active row, so the loop moves that row as it reads.
        // The grid is left on its last row: a test that needs a certain row must set it again
        // afterwards.
        std::vector<std::string> rows;
        for (Integer row = 0; row < vForm.mdsvGrid.RowCount(); ++row) {
            vForm.mdsvGrid.SetActiveRow(row);
            // A row with id 0 carries no bill. Skipping it makes a tooth without treatments give
            // an empty list even when the grid still counts a blank row.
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
    // These start at -1, a value no check expects. The organ of an unmapped tooth is expected to
    // be 0, so starting from 0 would pass even if the handler had never run.
    Integer organ = -1, unmapped = -1, firstTopLevel = -1;
    // The handler is set before the chart is opened and runs while the dialog is up. What it reads
    // is copied out to the variables above, since the form is not at hand once the call returns.
    vqetest::OnDialog<TmedDentalChartForm>([&](TmedDentalChartForm& vForm) {
        for (Integer i = 0; i < vForm.InfoControl.Items().Count(); ++i) {
            labels.push_back(vForm.InfoControl.Items().Items(i)->LabelText());
            texts.push_back(vForm.InfoControl.Items().Items(i)->Caption());
        }
        // Item 1 is the age. The four items are, in order, the patient, the age, the doctor and
        // the clinic, as the checks on texts[0] to texts[3] show.
        ageColor = vForm.InfoControl.Items().Items(1)->LabelTextColor();
        TTBRootItem& items = vForm.Toolbar.Items();
        // Holds the number of items at the root. It is 1 when both services hang under group 110,
        // and would be 3 if the menu were flat.
        firstTopLevel = items.Count();
        // Menu items are named "_Item" and the service's id. One that is not found leaves the list
        // shorter, so the comparison below fails with the captions that were found.
        for (const char* name : {"_Item110", "_Item101", "_Item102"})
            if (TTBCustomItem* item = items.Find(name)) menu.push_back(item->Caption());
        if (TTBCustomItem* group = items.Find("_Item110")) {
            EXPECT_EQ(group->Count(), 2) << "both under the group";
        }
        // Choosing the tooth is enough to bring in the grid's caption and rows: they are read
        // straight afterwards without a reload. The calls must stay in this order.
        vForm.medDBDenture.SetToothIndex(4);
        caption = vForm.mdsvGrid.Caption();
        rows = Rows(vForm);
        organ = vForm.CurrentOrgan();
        // Position 5 has no "Tooth" row in the maps, so its organ is 0 and no bill is listed. This
        // also shows that the rows of position 4 do not linger.
        vForm.medDBDenture.SetToothIndex(5);
        unmapped = vForm.CurrentOrgan();
        EXPECT_EQ(Rows(vForm), std::vector<std::string>{}) << "no treatment on the next tooth";
        vForm.SetModalResult(mrCancel);
    });
    // True although the handler closed the chart with mrCancel: the result does not tell how the
    // chart was closed. The maps dialog differs, giving false when cancelled.
    EXPECT_TRUE(medDentalChart::DoViewtDentalChart(Visit(kDentalClinic)));
    // Fatal, because texts[0] to texts[3] are read next and a shorter list would be read past its
    // end. Labels and texts grow together, so one size speaks for both.
    ASSERT_EQ(labels.size(), 4U);
    EXPECT_EQ(texts[0], "فاطمة الزهراني");
    // rfind from position 0 is a test of how the text starts, so whatever follows the years is
    // left open.
    EXPECT_EQ(texts[1].rfind("36 Y", 0), 0U) << texts[1];
    EXPECT_EQ(ageColor, clMaroon);
    EXPECT_EQ(texts[2], "د. سامي الحربي");
    EXPECT_EQ(texts[3], "عيادة الأسنان");
    EXPECT_EQ(firstTopLevel, 1) << "the group alone at the top";
    EXPECT_EQ(menu, (std::vector<std::string>{"الأسنان", "تاج زيركون", "حشوة تجميلية"}));
    EXPECT_EQ(caption, "رحى ثانية علوية يمنى مؤقته") << "tooth 36, the primary tooth of position 4";
    EXPECT_EQ(rows, (std::vector<std::string>{"7000000001 تاج زيركون", "7000000002 حشوة تجميلية"}));
    EXPECT_EQ(organ, 636) << "the position shows the primary tooth 36, its treatments' tooth";
    EXPECT_EQ(unmapped, 0);

    // The internal clinic's group is empty: so is the menu.
    Integer count = -1;
    // The handler is set anew for the second opening. The count starts at -1, so the 0 expected
    // below also proves that the handler ran.
    vqetest::OnDialog<TmedDentalChartForm>([&](TmedDentalChartForm& vForm) {
        count = vForm.Toolbar.Items().Count();
        vForm.SetModalResult(mrCancel);
    });
    (void)medDentalChart::DoViewtDentalChart(Visit(kInternalClinic));
    EXPECT_EQ(count, 0);
}

TEST_F(TmedDentalChartTest, TheChartIsPicturedInBothReadingDirections) {
    (void)LogIn();
    // One folder serves both passes; the "-rtl" and "-ltr" endings keep the second pass from
    // writing over the first one's pictures.
    const kvtest::TempDir pictures;
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        // Lives to the end of the pass. The forms below are opened and closed within it, so they
        // are built and destroyed while this language is loaded, and its destructor clears it
        // before the next one loads.
        const TmdcLanguage store(language);
        const bool arabic = std::string(language) == "Arabic";
        vqetest::OnDialog<TmedDentalChartForm>([&](TmedDentalChartForm& vForm) {
            // Position 4 is the one with treatments, so the picture has a caption and two rows in
            // the grid instead of an empty one.
            vForm.medDBDenture.SetToothIndex(4);
            EXPECT_EQ(vForm.UseRightToLeftAlignment(), arabic);
            kvtest::ExpectLaidOut(*vForm.Widget(), arabic);
            kvtest::ExpectShownCaption(*vForm.Widget());
            std::vector<std::string> keys;
            // A text that is still a message key means a missing translation. The keys are
            // gathered and compared with an empty list, so a failure prints which ones they are.
            for (const std::string& text : vqmtest::ShownTexts(vForm))
                if (vqmtest::IsMessageID(text) || text.rfind("ID_", 0) == 0) keys.push_back(text);
            EXPECT_EQ(keys, std::vector<std::string>{});
            // The services' menu on the bar: its group's button is laid out and shown.
            const QToolButton* group = vForm.Toolbar.ToolBar()->findChild<QToolButton*>("_Item110");
            ASSERT_NE(group, nullptr);
            EXPECT_TRUE(group->isVisible());
            // The same Arabic text is expected in the English pass: this is the service's name
            // from the database, which no language file translates.
            EXPECT_EQ(group->text().toStdString(), "الأسنان");
            const QImage picture = vForm.Widget()->grab().toImage();
            vqetest::SavePicture(picture, pictures,
                                 std::string("medicals-dentalchart") + (arabic ? "-rtl.png" : "-ltr.png"));
            // The teeth: the chart's crowns in its own ivory, a crown a position.
            const QPoint chart = vForm.medDBDenture.Widget()->mapTo(vForm.Widget(), QPoint(0, 0));
            // Samples one pixel for each of the 32 positions, 16 to a row and 45 pixels apart.
            // Position 4 is read at x 4 * 45 + 22 = 202 and y 178, position 20 at the same x and y
            // 224. The colour must match exactly, so these offsets have to follow a change in the
            // chart's drawing. Widget coordinates are used as picture pixels, which holds at a
            // device pixel ratio of 1.
            Integer crowns = 0;
            for (Integer position = 0; position < 32; ++position)
                crowns += QColor(picture.pixel(chart.x() + (position % 16) * 45 + 22,
                                               chart.y() + (position < 16 ? 178 : 224))) == QColor(255, 252, 240)
                              ? 1
                              : 0;
            EXPECT_EQ(crowns, 32);
            vForm.SetModalResult(mrCancel);
        });
        (void)medDentalChart::DoViewtDentalChart(Visit(kDentalClinic));
        prmdbformtest::Drain();
        // The maps dialog and the charts' calibration, in the same direction.
        const auto noKeys = [](TCustomForm& vForm) {
            // Stricter than the chart's own check above: a text starting with "dtc" counts as a
            // key too.
            std::vector<std::string> keys;
            for (const std::string& text : vqmtest::ShownTexts(vForm))
                if (vqmtest::IsMessageID(text) || text.rfind("ID_", 0) == 0 || text.rfind("dtc", 0) == 0)
                    keys.push_back(text);
            EXPECT_EQ(keys, std::vector<std::string>{});
        };
        vqetest::OnDialog<TmedEditDentalChartForm>([&](TmedEditDentalChartForm& vForm) {
            EXPECT_EQ(vForm.UseRightToLeftAlignment(), arabic);
            kvtest::ExpectShownCaption(*vForm.Widget());
            noKeys(vForm);
            vqetest::SavePicture(vForm.Widget()->grab().toImage(), pictures,
                                 std::string("medicals-dentalmaps") + (arabic ? "-rtl.png" : "-ltr.png"));
            vForm.SetModalResult(mrCancel);
        });
        (void)medEditDentalChart::DoEditDentalChart();
        prmdbformtest::Drain();
        // Built directly and not run as a dialog, so it needs no handler. It is declared after the
        // language store and is therefore destroyed before it. A new one is made in each pass, so
        // its texts are set up under that pass's language.
        auto calibration = std::make_unique<TmedChartsCalibrateForm>();
        noKeys(*calibration);
        vqetest::SaveShownPicture(*calibration, pictures,
                                  std::string("medicals-chartscalibrate") + (arabic ? "-rtl.png" : "-ltr.png"));
    }
}

// A service chosen from the menu opens the bill card on the selected
// tooth's organ; the bill saved, the chart reads again and lists it.
TEST_F(TmedDentalChartTest, AServiceChosenIsBilledOnTheToothsOrganAndTheChartReadsAgain) {
    (void)LogIn();
    // The fixture leaves these columns out because its other tests just show the service. Here a
    // bill is saved for it, so it is given an account, a direction, a price and a class.
    Firm->Run("update \"Services\" set \"SrvAccount\" = 40, \"SrvDirection\" = 1, \"SrvPrice\" = 900, "
              "\"SrvClass\" = 150 where \"ElmID\" = 101");
    Firm->Run("insert into \"MatServices\" (\"MtsID\", \"MtsClass\") values (101, 1)");
    Integer organ = -1;
    std::vector<std::string> rows;
    vqetest::OnDialog<TmedDentalChartForm>([&](TmedDentalChartForm& vForm) {
        vForm.medDBDenture.SetToothIndex(4);
        // Set inside the chart's handler, before the click that opens the card. The card's handler
        // runs nested within MdsvClick and reads the organ the card was opened with, before
        // accepting it unchanged.
        vqetest::OnDialog<TmedBillsCardForm>([&](TmedBillsCardForm& vCard) {
            organ = static_cast<Integer>(vCard.OrgansEdit.Data());
            vCard.SetModalResult(mrOk);
        });
        // The item passed as the sender is what tells the click which service was chosen. The call
        // returns after the card has closed, so the rows below are read after the save.
        vForm.MdsvClick(vForm.Toolbar.Items().Find("_Item101"));
        // The tooth is not chosen again: the new bill has to show up from the click alone, with
        // the same tooth still selected.
        rows = Rows(vForm);
        vForm.SetModalResult(mrCancel);
    });
    (void)medDentalChart::DoViewtDentalChart(Visit(kDentalClinic));
    EXPECT_EQ(organ, 636);
    ASSERT_EQ(rows.size(), 3u) << "the new bill under the tooth";
    // The new bill's id is not known beforehand, so only the names are compared. The text after
    // the first space is taken, as the names have spaces themselves. The two matches are bill
    // 7000000001 and the new one; the third row is service 102.
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                            [](const std::string& vRow) { return vRow.substr(vRow.find(' ') + 1) == "تاج زيركون"; }),
              2);
    EXPECT_EQ(Sql("select count(*) from \"MedBills\" where \"MdblOrgan\" = 636"), "3");
}

// The maps: 52 teeth, a stored row of no treatment kind ignored, cancel
// writes nothing, a save with no organ leaves no teeth rows, and when the
// teeth map fails the classes map stays written.
TEST_F(TmedDentalChartTest, TheDentalMapsAreEditedAndEachMapIsWrittenWholeOrNotAtAll) {
    (void)LogIn();
    // The grid has the treatment kinds 0 to 11, so ordinal 12 has no row to land on.
    Firm->Run("insert into \"MedicalMaps\" (\"MmsName\", \"MmsID\", \"MmsMapID\") values ('dntClass', 12, 2)");
    // Gives the whole table as one line to compare. The "C" collation sorts capitals first, so
    // "Tooth" comes before "dntClass" whatever the database's locale, and ids sort as numbers, 4
    // before 36. string_agg over no rows is null, which coalesce turns into an empty text.
    const auto maps = [this] {
        return Sql("select coalesce(string_agg(concat(\"MmsName\", ':', \"MmsID\", '>', \"MmsMapID\"), ' ' order by "
                   "\"MmsName\" collate \"C\", \"MmsID\"), '') from \"MedicalMaps\"");
    };
    const std::string stored = maps();
    Integer teeth = 0, classes = 0;
    std::string crown, filling, lastCode;
    vqetest::OnDialog<TmedEditDentalChartForm>([&](TmedEditDentalChartForm& vForm) {
        teeth = vForm.dntTeethMapsGrid.RowCount();
        classes = vForm.dntClassesMapsGrid.RowCount();
        // Row 51 is the last of the 52, counted from 0, so its code shows that the list of teeth
        // runs to its end.
        vForm.dntTeethMapsGrid.SetActiveRow(51);
        lastCode = vForm.dntTeethMapsGrid.CodeCol->AsString();
        vForm.dntClassesMapsGrid.SetActiveRow(0);
        crown = std::to_string(vForm.dntClassesMapsGrid.mdsvClassCol->AsData64());
        vForm.dntClassesMapsGrid.SetActiveRow(5);
        filling = std::to_string(vForm.dntClassesMapsGrid.mdsvClassCol->AsData64());
        vForm.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(medEditDentalChart::DoEditDentalChart());
    EXPECT_EQ(teeth, 52);
    EXPECT_EQ(classes, 12) << "the row of ordinal 12 is none of them";
    EXPECT_EQ(lastCode, "3-V");
    EXPECT_EQ(crown + "," + filling, "1,2");
    EXPECT_EQ(maps(), stored) << "cancel writes nothing";

    // The teeth map refused by the database: the classes map is written all the same.
    Firm->Run("create function fnRefuseTooth() returns trigger language plpgsql as $$ begin "
              "if new.\"MmsName\" = 'Tooth' then raise exception 'refused'; end if; return new; end $$");
    // Fires before each inserted row and raises an error for those named "Tooth". Inserts of
    // "dntClass" rows pass, so the save gets through one map and fails in the other.
    Firm->Run("create trigger trgRefuseTooth before insert on \"MedicalMaps\" for each row execute function "
              "fnRefuseTooth()");
    vqetest::OnDialog<TmedEditDentalChartForm>([&](TmedEditDentalChartForm& vForm) {
        vForm.dntClassesMapsGrid.SetActiveRow(5);
        // Kind 5 moves from class 2 to class 1, so the line read afterwards tells a written
        // classes map from the old one.
        vForm.dntClassesMapsGrid.mdsvClassCol->SetDataInfo(1, "تيجان");
        vForm.SetModalResult(mrOk);
    });
    EXPECT_ANY_THROW((void)medEditDentalChart::DoEditDentalChart());
    Commit();
    // The teeth are as they were, so the failed save took none of their rows away. The stray
    // "dntClass:12>2" is gone: that map is replaced whole by what the grid holds, and kinds
    // without a class get no row.
    EXPECT_EQ(maps(), "Tooth:4>604 Tooth:36>636 dntClass:0>1 dntClass:5>1") << "the old teeth, the new classes";

    // Without any organ: no teeth rows.
    Firm->Run("drop trigger trgRefuseTooth on \"MedicalMaps\"");
    vqetest::OnDialog<TmedEditDentalChartForm>([&](TmedEditDentalChartForm& vForm) {
        // Clears all 52 rows, though just 4 and 36 had an organ. An organ of 0 means none, and
        // such a tooth is not stored.
        for (Integer row = 0; row < vForm.dntTeethMapsGrid.RowCount(); ++row) {
            vForm.dntTeethMapsGrid.SetActiveRow(row);
            vForm.dntTeethMapsGrid.OrganCol->SetDataInfo(0, "");
        }
        vForm.SetModalResult(mrOk);
    });
    EXPECT_TRUE(medEditDentalChart::DoEditDentalChart());
    Commit();
    // The classes come out as the last save left them: this dialog read them in and wrote them
    // back untouched.
    EXPECT_EQ(maps(), "dntClass:0>1 dntClass:5>1");
}

// The dental chart is registered once; the calibration lists it by its
// caption and a double click opens its maps.
TEST_F(TmedDentalChartTest, TheCalibrationListsTheRegisteredChartsAndCalibratesTheChosenOne) {
    (void)LogIn();
    ASSERT_EQ(medClasses::medCharts().Count(), 1);
    TmedCustomChart* chart = medClasses::medCharts().Find("dentalchart");
    // A dynamic_cast of a null pointer is null, so this one check covers both a chart that is not
    // found and one of another type. The name is given in small letters here and as "DentalChart"
    // in the reception test, so the lookup does not depend on case.
    ASSERT_NE(dynamic_cast<TDentalChart*>(chart), nullptr);
    auto form = std::make_unique<TmedChartsCalibrateForm>();
    ASSERT_EQ(form->ChartsListBox.Count(), 1);
    // The list item's data is the registered chart itself, compared by address; the double click
    // needs it to know whose maps to open.
    EXPECT_EQ(form->ChartsListBox.Items()->Items(0)->Data(), chart);
    EXPECT_EQ(form->ChartsListBox.Items()->Items(0)->Text(), chart->Caption());
    form->ChartsListBox.SetItemIndex(-1);
    // No dialog handler is set yet, since without a selection no dialog is to open.
    EXPECT_FALSE(form->ChartsListBoxDblClick()) << "nothing selected";
    form->ChartsListBox.SetItemIndex(0);
    // The double click gives false both with nothing selected and with the dialog cancelled. This
    // flag is what tells the two apart.
    bool shown = false;
    vqetest::OnDialog<TmedEditDentalChartForm>([&](TmedEditDentalChartForm& vForm) {
        shown = true;
        vForm.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(form->ChartsListBoxDblClick()) << "the maps dialog cancelled";
    EXPECT_TRUE(shown);
}

// The reception offers the chart its patient's clinic keeps, and opens it
// for the visit of the row selected: patient, doctor, clinic and names.
TEST_F(TmedDentalChartTest, TheReceptionOpensTheClinicsChartForTheSelectedPatientsVisit) {
    TmedAgent& agent = LogIn();
    // The clinic names its chart by the name it is registered under; the reception's link is
    // looked for by that chart's caption.
    Firm->Run("update \"Clinics\" set \"ClncChart\" = 'DentalChart' where \"ClncID\" = " + Id(kDentalClinic));
    const Integer kind = BillingEntryKind();
    (void)medClasses::PntLogin(agent, kind, kFatima, kDentist, kDentalClinic, 0, Afternoon(), "", "", 0);
    Commit();
    auto* form = TprmForm::CreateAs<TPatientEntriesForm>();
    form->UpdateParams({"Muniment"}, {TValue::From<Integer>(kind)});
    form->Reload();
    ASSERT_EQ(form->PatientEntryGrid.RowCount(), 1);
    // The row is made active before the links are built, because the chart offered depends on the
    // clinic of the selected row's visit.
    form->PatientEntryGrid.SetActiveRow(0);
    form->BuildLinks();
    const std::string caption = medClasses::medCharts().Find("DentalChart")->Caption();
    TToolLink* chartLink = nullptr;
    // The form's links are held as plain controls, so each is cast and those that are not tool
    // links are passed over. The chart's link is known by its caption alone.
    for (TControl* control : form->Links())
        if (auto* link = dynamic_cast<TToolLink*>(control); link != nullptr && link->Caption() == caption)
            chartLink = link;
    ASSERT_NE(chartLink, nullptr) << "the dental clinic's chart";
    Integer patient = 0, doctor = 0, clinic = 0;
    std::string name;
    // Set before the click, which opens the chart. The visit is read from the form while it is
    // open, and the zeros above match none of the expected ids.
    vqetest::OnDialog<TmedDentalChartForm>([&](TmedDentalChartForm& vForm) {
        patient = vForm.Patient();
        doctor = vForm.Doctor();
        clinic = vForm.Clinic();
        name = vForm.InfoControl.Items().Items(0)->Caption();
        vForm.SetModalResult(mrCancel);
    });
    chartLink->Click();
    EXPECT_EQ(patient, kFatima);
    EXPECT_EQ(doctor, kDentist);
    EXPECT_EQ(clinic, kDentalClinic);
    EXPECT_EQ(name, "فاطمة الزهراني");
}

} // namespace
