// The stock count dialogs over a firm database with the administrator
// logged in: a new count from its kind's defaults, a warehouse bringing its
// branch, the checks of OK, the simple count written with its one sheet and
// lines in one transaction (twice without a second sheet), cancel writing
// nothing, the import reporting a missing file or layout and appending after
// the rows present, and the simple dialog pictured in both directions.
#include "modules/stock/forms/stcDlgCounts.h"

#include "modules/stock/agent/stcClassesCounts.h"
#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkFrames.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Two kinds share the same defaults but open different dialogs: 45 the simple count with its sheet
// and lines, 46 the header alone.
constexpr Integer cSdcKind = 45;
constexpr Integer cSdcHeaderKind = 46;

class TstcDlgCountsTest : public stctest::TstcBgFirmTest {
public:
    // Warehouse 102 belongs to branch 72, while both kinds default to warehouse 101 and branch 71.
    // The two pairs must stay different, or a test could not tell the warehouse's branch from the
    // kind's.
    void BeforeLogIn() override {
        Run("insert into \"Branches\" (\"ElmID\", \"ElmName\") values (71, 'الفرع الرئيسي'), (72, 'فرع جدة')");
        Run("insert into \"Warehouses\" (\"ElmID\", \"ElmName\", \"WhrBranch\") values (102, 'مستودع جدة', 72)");
        // The parameter is generic because AddKind passes this lambda two unrelated kind types,
        // which only need the same setters.
        const auto kind = [](auto& vKind) {
            vKind.SetWarehouse(101);
            vKind.SetAccount(511);
            vKind.SetBranch(71);
            vKind.SetUseBranch(true);
        };
        AddKind<TstcSimpleReconcilementMuniment>(cSdcKind, "جرد بسيط", "stcSimpleReconcilement", kind);
        AddKind<TstcReconcilementMuniment>(cSdcHeaderKind, "جرد", "stcReconcilement", kind);
    }
    // The dialog hooks, open forms, validator and text direction belong to the application rather
    // than to the fixture, so they are reset here before the base class tears down the rest.
    void TearDown() override {
        stcClasses::Dialogs() = TstcDialogs();
        // Index 0 is freed again and again because each release shortens the list; counting
        // upwards would skip forms.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmEngines::Validator()->Clear();
        Application()->SetBiDiMode(bdLeftToRight);
        stctest::TstcBgFirmTest::TearDown();
    }
    // Fills one line as a user would. GetForceCells lets a test write to a row beyond those in
    // use, so gaps between lines are possible. Passing 0 as the unit makes a line without one, and
    // the quantity comes as text such as "1.5". The grid is marked modified explicitly, after the
    // update ends.
    static void AddLine(TSrtmMatGrid& vGrid, Integer vRow, Integer vMat, Integer vUnit, const char* vQnt) {
        vGrid.BeginUpdate();
        vGrid.BtmElementCol->GetForceCells(vRow)->SetAsData64(vMat);
        vGrid.UnityCol->GetForceCells(vRow)->SetAsData64(vUnit);
        vGrid.SizeCol->GetForceCells(vRow)->SetAsCurrency(Currency(1));
        vGrid.QntCol->GetForceCells(vRow)->SetAsCurrency(stctest::WriterMoney(vQnt));
        vGrid.EndUpdate();
        vGrid.SetModified(true);
    }
    // Expects a form still laid out right to left. For the other direction it switches the mode
    // and flips the child controls, so call it once per form: a second left-to-right call would
    // flip them back.
    static void Picture(TprmForm& vForm, bool vRTL, const std::string& vName, const std::string& vCaption) {
        if (!vRTL) {
            vForm.SetBiDiMode(bdLeftToRight);
            tkFrames::FlipChildControls(vForm, true);
        }
        const QImage image = vForm.Widget()->grab().toImage();
        vqetest::ExpectPictured(vForm, image, vRTL ? bdRightToLeft : bdLeftToRight, vCaption);
        // Pictures are kept only when this variable names a folder, which must already exist,
        // since saving an image creates no folders. An unset or empty variable skips the file but
        // not the check above. A right-to-left name ends in "-rtl.png".
        const char* folder = std::getenv("KV_PNG_DIR");
        if (folder != nullptr && *folder != '\0')
            (void)image.save(QString::fromStdString(std::string(folder) + "/stock-" + vName + "-" +
                                                    (vRTL ? "rtl" : "ltr") + ".png"));
    }
    kvtest::TempDir Dir;
};

} // namespace

// OK is tried with one thing missing at a time: the name, then the branch, then a line's unit.
// Each gap is filled before the next is tried, so every refusal has a single cause.
TEST_F(TstcDlgCountsTest, ANewCountStartsFromItsKindAndAWarehouseBringsItsBranch) {
    auto* form = TprmForm::CreateModal<TEditStcSimpleReconcilementForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->SetMuniment(cSdcKind);
    // An ID of 0 means a new count, so the kind set just before supplies the values checked below.
    form->SetID(0);
    EXPECT_EQ(form->Caption(), prmLangs::_("مطابقة الجرد"));
    EXPECT_EQ(form->MunimentEdit.Data(), cSdcKind);
    EXPECT_EQ(form->WarehouseEdit.Data(), 101);
    EXPECT_EQ(form->AccEdit.Data(), 511);
    EXPECT_EQ(form->BranchEdit.Data(), 71);
    EXPECT_EQ(form->CurEdit.Data(), 1);
    EXPECT_EQ(form->EquEdit.AsDouble(), 1.0);
    // The casts drop the time of day, so only the dates are compared.
    EXPECT_EQ(static_cast<Int64>(form->DateEdit.AsDate().Value), static_cast<Int64>(Session->ServerDate().Value));
    form->WarehouseEdit.SetData(102);
    EXPECT_EQ(form->BranchEdit.Data(), 72) << "the warehouse's branch, over the kind's";

    EXPECT_FALSE(form->ValidateClose(mrOk)) << "no name";
    form->NameEdit.SetText("جرد الربع الأول 2024");
    form->BranchEdit.SetData(0);
    EXPECT_FALSE(form->ValidateClose(mrOk)) << "the kind uses branches";
    form->BranchEdit.SetData(72);
    AddLine(form->Grid(), 0, 3, 0, "2");
    EXPECT_FALSE(form->ValidateClose(mrOk)) << "a line without a unit";
    form->Grid().UnityCol->GetForceCells(0)->SetAsData64(50);
    EXPECT_TRUE(form->ValidateClose(mrOk));
    EXPECT_TRUE(form->ValidateClose(mrCancel));
}

TEST_F(TstcDlgCountsTest, TheSimpleCountWritesHeaderSheetAndLinesTogetherAndOnce) {
    stcDlgCounts::InstallCountDialogs();
    // The handler plays the user. It has to be registered before the dialog is run, because the
    // modal call returns only after the handler has set a result.
    vqetest::OnDialog<TEditStcSimpleReconcilementForm>([&](TEditStcSimpleReconcilementForm& Form) {
        // The double quotes and the apostrophe would break an SQL text built without proper
        // quoting; the name must come back unchanged.
        Form.NameEdit.SetText("جرد \"الرف\" O'Hara");
        Form.DealerEdit.SetData(502);
        AddLine(Form.Grid(), 0, 3, 50, "4");
        // Row 1 is left empty on purpose. Saving closes the gap, so this line is stored with index
        // 1, not 2.
        AddLine(Form.Grid(), 2, 4, 50, "1.5");
        Form.SetModalResult(mrOk);
    });
    ASSERT_TRUE(stcClasses::Dialogs().DoEditStcSimpleReconcilement(cSdcKind, 0));
    const std::string id = Sql("select max(\"ScrID\") from \"StcReconcilement\"");
    EXPECT_EQ(Sql("select concat_ws('|', \"ScrMuniment\", \"ScrName\", \"ScrWarehouse\", \"ScrBranch\", "
                  "\"ScrAccDealer\") from \"StcReconcilement\""),
              "45|جرد \"الرف\" O'Hara|101|71|502");
    // There is no filter on the count, so a second sheet would show up as an extra entry after the
    // semicolon.
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', \"SrtmNumber\", \"SrtmName\"), ';') from \"ScrItems\""),
              "0|جرد \"الرف\" O'Hara");
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', \"StmatIndex\", \"StmatElement\", \"StmatQnt\"), ';' order by "
                  "\"StmatIndex\") from \"SrtmMaterials\""),
              "0|3|4.0000;1|4|1.5000");

    // Opened again: the saved dealer and lines; saved again, still one sheet.
    vqetest::OnDialog<TEditStcSimpleReconcilementForm>([&](TEditStcSimpleReconcilementForm& Form) {
        EXPECT_EQ(Form.DealerEdit.Data(), 502);
        // The line typed in row 2 comes back in row 1, following its stored index.
        EXPECT_EQ(Form.Grid().BtmElementCol->GetData(1), 4);
        Form.NoteEdit.SetText("مراجعة");
        Form.SetModalResult(mrOk);
    });
    ASSERT_TRUE(stcClasses::Dialogs().DoEditStcSimpleReconcilement(cSdcKind, std::stoll(id)));
    // The note typed in the dialog lands on the existing sheet, and the count of 1 shows that the
    // sheet was updated rather than added again.
    EXPECT_EQ(Sql("select count(*) || '|' || max(\"SrtmNote\") from \"ScrItems\""), "1|مراجعة");
    EXPECT_EQ(Sql("select count(*) from \"SrtmMaterials\""), "2");

    // Cancel writes nothing.
    vqetest::OnDialog<TEditStcSimpleReconcilementForm>([&](TEditStcSimpleReconcilementForm& Form) {
        Form.NameEdit.SetText("لن يحفظ");
        Form.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(stcClasses::Dialogs().DoEditStcSimpleReconcilement(cSdcKind, 0));
    EXPECT_EQ(Sql("select count(*) from \"StcReconcilement\""), "1");
}

// The trigger refuses only the lines, so header and sheet could be written on their own. Counts
// are never negative, so a sum of 0 proves both tables empty.
TEST_F(TstcDlgCountsTest, AFailedSaveOfTheSheetKeepsTheHeaderOutToo) {
    Run("create function fnSdcRefuse() returns trigger as $$ begin raise exception 'refused line'; end $$ language "
        "plpgsql");
    Run("create trigger SdcRefuse before insert on \"SrtmMaterials\" for each row execute function fnSdcRefuse()");
    auto* form = TprmForm::CreateModal<TEditStcSimpleReconcilementForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->SetMuniment(cSdcKind);
    form->SetID(0);
    form->NameEdit.SetText("جرد");
    AddLine(form->Grid(), 0, 3, 50, "4");
    EXPECT_ANY_THROW((void)form->Write());
    EXPECT_EQ(Sql("select (select count(*) from \"StcReconcilement\") + (select count(*) from \"ScrItems\")"), "0");
}

TEST_F(TstcDlgCountsTest, TheHeaderDialogWritesTheHeader) {
    stcDlgCounts::InstallCountDialogs();
    vqetest::OnDialog<TEditStcReconcilementForm>([&](TEditStcReconcilementForm& Form) {
        EXPECT_EQ(Form.MunimentEdit.Data(), cSdcHeaderKind);
        Form.NameEdit.SetText("جرد شامل");
        Form.scrFullChk.SetChecked(true);
        Form.SetModalResult(mrOk);
    });
    ASSERT_TRUE(stcClasses::Dialogs().DoEditStcReconcilement(cSdcHeaderKind, 0));
    EXPECT_EQ(Sql("select concat_ws('|', \"ScrMuniment\", \"ScrName\", \"ScrIsFull\") from \"StcReconcilement\""),
              "46|جرد شامل|t");
    // Unlike the simple dialog, this one leaves the count without a sheet.
    EXPECT_EQ(Sql("select count(*) from \"ScrItems\""), "0");
}

TEST_F(TstcDlgCountsTest, TheImportReportsWhatIsMissingAndAppends) {
    auto grid = rtl::New<TSrtmMatGrid>();
    AddLine(*grid, 0, 5, 50, "9");
    const std::string path = Dir.File("count.csv");
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is imported.
    std::ofstream(path, std::ios::binary) << "03;2\n04;7\n";
    struct TFailure {
        std::string File;
        std::string Layout;
    };
    // The cases are a real file with no layout name, a file that does not exist, and a real file
    // with an unknown layout name.
    for (const TFailure& c : {TFailure{path, ""}, TFailure{Dir.File("none.csv"), "جرد بالرمز"},
                              TFailure{path, "لا يوجد"}}) {
        SCOPED_TRACE(c.File + " " + c.Layout);
        EXPECT_THROW(stcDlgCounts::ImportSrtmFile(*grid, c.File, c.Layout), EprmException);
    }
    // A saved layout of class 42 keyed by code.
    std::unique_ptr<TprmCustomParser> layout = prmEngines::ParserClasses()->CreateParser(42);
    layout->SetDelimiter(u';');
    // Items are registered in the order of the file's columns: "03;2" gives code 03 and quantity
    // 2. The layout must be saved before the import, which looks it up by name.
    layout->RegisterItem("ElmCode");
    layout->RegisterItem("Qnt");
    layout->SetName("جرد بالرمز");
    layout->Save();
    stcDlgCounts::ImportSrtmFile(*grid, path, "جرد بالرمز");
    // The line present before stays in row 0, and codes 03 and 04 follow as materials 3 and 4 in
    // rows 1 and 2.
    EXPECT_EQ(grid->BtmElementCol->GetData(0), 5);
    EXPECT_EQ(grid->BtmElementCol->GetData(1), 3);
    EXPECT_EQ(grid->BtmElementCol->GetData(2), 4);
    EXPECT_TRUE(grid->Modified());

    // The dialog stays open on a failure and tells the user.
    auto* form = TprmForm::CreateModal<TSrtmImportForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->SetInfo(grid.get());
    form->FileEdit.SetText(Dir.File("none.csv"));
    form->ParsersEdit.SetText("جرد بالرمز");
    // Comparing with the earlier count keeps messages already shown out of the check.
    const size_t shown = Messages->Shown.size();
    // Called directly, the import throws; through the button the failure becomes one message and
    // the result is not set to OK.
    form->ImportClick();
    EXPECT_EQ(Messages->Shown.size(), shown + 1);
    EXPECT_NE(form->ModalResult(), mrOk);
}

TEST_F(TstcDlgCountsTest, TheSimpleDialogIsPicturedInBothDirections) {
    // Each direction gets a fresh form, because Picture changes the layout of the one it is given.
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl);
        auto* form = TprmForm::CreateModal<TEditStcSimpleReconcilementForm>();
        form->UpdateParams(prmClasses::MakeParams());
        form->SetMuniment(cSdcKind);
        form->SetID(0);
        form->NameEdit.SetText("جرد المستودع الرئيسي - نهاية الربع الأول");
        AddLine(form->Grid(), 0, 3, 50, "12");
        AddLine(form->Grid(), 1, 4, 50, "3.5");
        // The name mixes digits, a dash and Arabic beside a Latin unit name, text that is
        // sensitive to direction.
        form->Grid().LoadMaterials({TSrtmDataRec{5, "05 \u2013 ملح", 50, "Piece", Currency(1), 0, "", 0, ""}});
        form->Show();
        // The grid's own direction is set here, before the picture is taken, as Picture sets the
        // mode on the form only.
        if (!rtl) form->Grid().SetBiDiMode(bdLeftToRight);
        Picture(*form, rtl, "stcsimplereconcilement", "مطابقة الجرد");
        Application()->FreeForm(form);
    }
}
