// Activities on a firm database of the test PostgreSQL: which rows the grid
// lists, the typed name filter, the edit dialog's new, edit, cancel, show and
// delete, and pictures of the list dialog in both directions.
#include "core/screens/vqeActivities.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/session/tests/vqeSessionTesting.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesSession.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using prmdbformtest::Drain;
using prmdbformtest::TAnsweringBoxer;
using vqetest::Exec;
using vqetest::Scalar;

// Both ids need 64 bits and differ by one, so an id narrowed or rounded on its way to the database
// breaks the row and text checks below.
constexpr Int64 sCustomer = 9000000000000123;
constexpr Int64 sOtherCustomer = 9000000000000124;
// The top of the column's numeric(18,4).
constexpr Currency sTopValue = Currency::FromRaw(999999999999999999);

// GoogleTest builds a new fixture object for each test, so the firm, the session and the Shown
// count start anew. The hook, the message boxer, the form list and the reading direction are
// global and have to be put back in TearDown.
class TvqeActivitiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        // The raw pointer is taken before the move, because the engine's session list owns the
        // session from the next line on.
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
    }
    // Runs even when SetUp stopped early, which is why Session may still be null. The hook goes
    // first since its closure holds this fixture; forms are freed while the session they were
    // given still exists, and Clear then ends the session's life.
    void TearDown() override {
        vqeActivities::ShowDialogHook() = nullptr;
        // Index 0 is freed until the count reaches zero, because the list shrinks with each call.
        // This also takes forms that a test created itself and left open.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        Drain();
        if (Session != nullptr && Session->Connected()) (void)Session->Disconnect();
        prmEngines::Core()->Sessions()->Clear();
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        // The direction belongs to the whole application, so a right-to-left picture test would
        // otherwise carry over into the next test.
        Application()->SetBiDiMode(bdLeftToRight);
    }

    // An activity row written as the session writes it; its ActvUID.
    std::string AddActivity(const std::string& vGuid, Int64 vRefID, const std::string& vRefUID, Integer vNumber,
                            const std::string& vName, TDateTime vDate = rtl::EncodeDate(2026, 3, 1),
                            Currency vValue = sTopValue) {
        TActivitiesRec rec;
        rec.Guid = vGuid;
        rec.RefID = vRefID;
        rec.RefUID = vRefUID;
        rec.RefNumber = vNumber;
        rec.Name = vName;
        rec.Date = vDate;
        rec.Note = "ملاحظة " + vName;
        rec.Value = vValue;
        Session->WriteActivity(rec);
        // UID is not set above: the caller relies on WriteActivity having stored the new row's key
        // in the record.
        return rec.UID;
    }
    // Number stays at its default. Passing 0 as the id together with a UID gives data that names
    // the record by its UID alone.
    static TvqeActivityData Customer(Int64 vID = sCustomer, const std::string& vUID = {}) {
        TvqeActivityData data;
        data.Guid = "Customers";
        data.ID = vID;
        data.UID = vUID;
        data.Text = "مؤسسة النور للتجارة والمقاولات";
        return data;
    }
    // The grid's names, in row order.
    static std::vector<std::string> Names(TvqeActivitiesGrid& vGrid) {
        std::vector<std::string> names;
        for (Integer row = 0; row < vGrid.RowCount(); ++row) {
            // The columns read from the active row, so it has to move before each AsString.
            // Afterwards the last row is left active, and a caller reading columns must set its
            // own row again.
            vGrid.SetActiveRow(row);
            names.push_back(vGrid.NameCol->AsString());
        }
        return names;
    }
    // Each shown dialog runs vDrive instead of a modal loop and answers its result.
    void Drive(std::function<Integer(TvqeForm&)> vDrive) {
        // A later Drive replaces the earlier hook, but Shown goes on counting over both. Callbacks
        // may capture test locals by reference, as dialogs run only while the test body does.
        vqeActivities::ShowDialogHook() = [this, vDrive](TvqeForm& Form) {
            ++Shown;
            return vDrive(Form);
        };
    }
    // Asks through the administrator's connection instead of the grid or the session, so the
    // checks see what really reached the tables.
    std::string Sql(const std::string& vSQL) { return Scalar(*Admin, vSQL); }

    // Declared before Admin so that it is destroyed after it: the connection closes while the firm
    // database object is still alive.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    TvqeSession* Session = nullptr;
    std::shared_ptr<TAnsweringBoxer> Boxer = std::make_shared<TAnsweringBoxer>();
    Integer Shown = 0;
    kvtest::TempDir Dir;
};

} // namespace

// Data is usable when it has a kind and at least one of id and UID. For example, a kind with id 0
// and UID {B1C2} opens the dialog, while the same UID without a kind does not.
TEST_F(TvqeActivitiesTest, DataWithoutAKindOrARecordOpensNothing) {
    struct TCase {
        const char* Guid;
        Int64 ID;
        const char* UID;
        bool Opens;
    };
    const TCase cases[] = {{"", sCustomer, "", false},
                           {"", 0, "{B1C2}", false},
                           {"Customers", 0, "", false},
                           {"Customers", sCustomer, "", true},
                           {"Customers", 0, "{B1C2}", true}};
    Drive([](TvqeForm&) { return mrCancel; });
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Guid) + "/" + std::to_string(c.ID) + "/" + c.UID);
        TvqeActivityData data;
        data.Guid = c.Guid;
        data.ID = c.ID;
        data.UID = c.UID;
        const Integer before = Shown;
        // The driven dialog answers mrCancel and true is still expected, so the result tells that
        // the list was opened, not that it was confirmed.
        EXPECT_EQ(vqeActivities::DoManageActivities(data, Session), c.Opens);
        // The edit dialog has to refuse the same data by itself, before any form is shown; the
        // count below would catch one.
        if (!c.Opens) {
            EXPECT_FALSE(vqeActivities::DoEditActivity(data, {}, Session));
        }
        EXPECT_EQ(Shown - before, c.Opens ? 1 : 0);
    }
    EXPECT_EQ(Application()->FormCount(), 0) << "every dialog is freed";
}

TEST_F(TvqeActivitiesTest, TheGridListsOnlyTheRecordsActivitiesInTheOrderTheyWereMade) {
    AddActivity("Customers", sCustomer, "", 0, "زيارة");
    AddActivity("Customers", sOtherCustomer, "", 0, "غير هذا العميل");
    AddActivity("Suppliers", sCustomer, "", 0, "مورد");
    AddActivity("Customers", sCustomer, "{A-77}", 4, "مكالمة");
    AddActivity("Customers", 0, "{A-77}", 0, "بالرقم الفريد");
    // This row was inserted fourth. Giving it an earlier creation date must bring it to the top,
    // which proves that the order follows ActvCreateDate and not insertion or name.
    Exec(*Admin, "update \"Activities\" set \"ActvCreateDate\" = '2026-01-01' where \"ActvName\" = 'مكالمة'");

    std::unique_ptr<TvqeActivitiesGrid> owned = rtl::New<TvqeActivitiesGrid>();
    TvqeActivitiesGrid& grid = *owned;
    grid.SetSession(Session);
    grid.InitFilter(Customer());
    // The filter holds only kind and id, so a row carrying UID {A-77} and number 4 is still
    // listed. The other customer, the supplier with the same id and the row with id 0 drop out.
    EXPECT_EQ(Names(grid), (std::vector<std::string>{"مكالمة", "زيارة"})) << "no UID and no number: left out";
    grid.SetActiveRow(1);
    EXPECT_EQ(grid.ValueCol->AsCurrency(), sTopValue);
    EXPECT_EQ(grid.NoteCol->AsString(), "ملاحظة زيارة");
    EXPECT_DOUBLE_EQ(grid.DateCol->AsDateTime().Value, rtl::EncodeDate(2026, 3, 1).Value);
    // The current row is separate from the active row set above: SelectedUID and CurrGridRow
    // follow the current one, the column reads follow the active one.
    grid.SetCurRow(1);
    EXPECT_EQ(grid.SelectedUID(), Sql("select \"ActvUID\" from \"Activities\" where \"ActvName\" = 'زيارة'"));
    // The row's tag holds the activity date as whole days; the cast cuts off any time of day.
    EXPECT_EQ(grid.CurrGridRow()->Tag(), static_cast<Int64>(grid.DateCol->AsDateTime().Value));
    EXPECT_EQ(grid.UserCol->AsString(), vqetest::sAdminName);

    // With id 0 the id takes no part in the match, so the row stored under sCustomer and the one
    // stored under 0 both come back through their shared UID.
    TvqeActivityData byUID = Customer(0, "{A-77}");
    grid.InitFilter(byUID);
    EXPECT_EQ(Names(grid), (std::vector<std::string>{"مكالمة", "بالرقم الفريد"}));
    // A number other than zero narrows the match further: of the two rows with this UID only the
    // one written with number 4 remains.
    byUID.Number = 4;
    grid.InitFilter(byUID);
    EXPECT_EQ(Names(grid), (std::vector<std::string>{"مكالمة"}));
    // Data without kind and record must empty the grid, neither keeping the former rows nor
    // listing the whole table.
    grid.InitFilter(TvqeActivityData());
    EXPECT_EQ(grid.RowCount(), 0) << "invalid data: empty";
}

// The text is matched anywhere in the name and by case: "her" finds "other", "VISIT" does not find
// "O'Brien visit".
TEST_F(TvqeActivitiesTest, TheNameFilterMatchesTheTypedTextLiterally) {
    AddActivity("Customers", sCustomer, "", 0, "O'Brien visit");
    AddActivity("Customers", sCustomer, "", 0, "خصم 50% نقدا");
    AddActivity("Customers", sCustomer, "", 0, "اتصال_هاتفي");
    AddActivity("Customers", sCustomer, "", 0, "other");
    std::unique_ptr<TvqeActivitiesGrid> owned = rtl::New<TvqeActivitiesGrid>();
    TvqeActivitiesGrid& grid = *owned;
    grid.SetSession(Session);
    grid.InitFilter(Customer());
    struct TCase {
        const char* Filter;
        std::vector<std::string> Names;
    };
    // Quotes and the LIKE wildcards have to count as plain characters. As a wildcard "%" would
    // return all four rows instead of the one with 50%, and the second case would do so if its
    // quotes ended the SQL literal.
    const TCase cases[] = {{"'", {"O'Brien visit"}},
                           {"' or ''='", {}},
                           {"%", {"خصم 50% نقدا"}},
                           {"_", {"اتصال_هاتفي"}},
                           {"VISIT", {}},
                           {"her", {"other"}},
                           {"", {"O'Brien visit", "خصم 50% نقدا", "اتصال_هاتفي", "other"}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Filter);
        // Setting the filter rereads the grid at once; no ReadData call is needed. The empty
        // filter at the end lifts the restriction again.
        grid.SetFilterName(c.Filter);
        EXPECT_EQ(Names(grid), c.Names);
    }
    EXPECT_EQ(Sql("select count(*) from \"Activities\""), "4");
}

TEST_F(TvqeActivitiesTest, ANewActivityDatesTodayAndIsWrittenOnOKOnly) {
    std::unique_ptr<TvqeActivitiesGrid> owned = rtl::New<TvqeActivitiesGrid>();
    TvqeActivitiesGrid& grid = *owned;
    grid.SetSession(Session);
    grid.InitFilter(Customer());
    std::string seenDate;
    // Fills in valid values before cancelling, so an empty table afterwards is due to the cancel
    // and not to missing input.
    Drive([&](TvqeForm& Form) {
        auto& edit = dynamic_cast<TvqeEditActivityForm&>(Form);
        seenDate = edit.DateEdit.Text();
        EXPECT_TRUE(edit.NameEdit.Enabled());
        edit.NameEdit.SetText("زيارة ميدانية");
        edit.ValueEdit.SetText("-98765432109876.5");
        return mrCancel;
    });
    grid.NewActivity();
    {
        // Today's date goes through a second date edit, so the comparison holds whatever display
        // format the control uses.
        TprmDateEdit today;
        today.SetAsDate(rtl::Date());
        EXPECT_EQ(seenDate, today.Text());
    }
    EXPECT_EQ(Sql("select count(*) from \"Activities\""), "0") << "cancel saves nothing";
    EXPECT_EQ(grid.RowCount(), 0);

    Drive([](TvqeForm& Form) {
        auto& edit = dynamic_cast<TvqeEditActivityForm&>(Form);
        edit.NameEdit.SetText("زيارة ميدانية");
        edit.ValueEdit.SetText("-98765432109876.5");
        edit.NoteEdit.SetText("مع المدير");
        return mrOk;
    });
    grid.NewActivity();
    ASSERT_EQ(grid.RowCount(), 1);
    // After OK the grid has reread itself and stands on the new row.
    EXPECT_EQ(grid.CurRow(), 0);
    // An empty UID is stored as null, and coalesce is needed because one null would turn the whole
    // joined text into null. The value comes back with four decimals from the column's scale, so
    // -98765432109876.5 reads as -98765432109876.5000.
    EXPECT_EQ(Sql("select \"ActvGuid\" || '/' || \"ActvRefID\" || '/' || coalesce(\"ActvRefUID\", '-') || '/' || "
                  "\"ActvName\" || '/' || \"ActvValue\" || '/' || \"ActvNote\" || '/' || "
                  "(\"ActvDate\"::date = current_date) from \"Activities\""),
              "Customers/9000000000000123/-/زيارة ميدانية/-98765432109876.5000/مع المدير/true");
}

TEST_F(TvqeActivitiesTest, AnExistingActivityKeepsItsDateAndAnEmptyNameCannotBeConfirmed) {
    const std::string uid = AddActivity("Customers", sCustomer, "", 0, "زيارة", rtl::EncodeDate(2025, 12, 31), Currency(1250));
    std::unique_ptr<TvqeActivitiesGrid> owned = rtl::New<TvqeActivitiesGrid>();
    TvqeActivitiesGrid& grid = *owned;
    grid.SetSession(Session);
    grid.InitFilter(Customer());
    grid.SetCurRow(0);
    bool refused = false;
    Drive([&](TvqeForm& Form) {
        auto& edit = dynamic_cast<TvqeEditActivityForm&>(Form);
        EXPECT_EQ(edit.UID(), uid);
        EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd", edit.DateEdit.AsDate()), "2025-12-31");
        edit.NameEdit.SetText("");
        // The hook replaces the modal loop, so the test itself asks whether the form may close. An
        // empty name blocks mrOk with a message but must never block mrCancel.
        refused = !edit.ValidateClose(mrOk);
        EXPECT_TRUE(edit.ValidateClose(mrCancel));
        edit.NameEdit.SetText("زيارة ثانية");
        EXPECT_TRUE(edit.ValidateClose(mrOk));
        return mrOk;
    });
    EXPECT_TRUE(grid.EditSelected());
    EXPECT_TRUE(refused);
    ASSERT_FALSE(Boxer->Messages.empty());
    EXPECT_NE(Boxer->Messages.front().find(vqeActivities::NameNeededText), std::string::npos);
    // A count of one shows that the edit updated the row instead of adding another. With a single
    // row max simply returns its value.
    EXPECT_EQ(Sql("select count(*) || '/' || max(\"ActvName\") || '/' || max(\"ActvDate\")::date from \"Activities\""),
              "1/زيارة ثانية/2025-12-31");
    EXPECT_EQ(Names(grid), (std::vector<std::string>{"زيارة ثانية"}));
}

TEST_F(TvqeActivitiesTest, ShowingAnActivityDisablesTheEditsAndSavesNothing) {
    const std::string uid = AddActivity("Customers", sCustomer, "", 0, "زيارة");
    // An unknown UID is answered with false before a form is shown, so Shown stays at 0.
    EXPECT_FALSE(vqeActivities::DoShowActivity("{00000000-0000-0000-0000-000000000000}", Session));
    EXPECT_EQ(Shown, 0);
    Drive([](TvqeForm& Form) {
        auto& edit = dynamic_cast<TvqeEditActivityForm&>(Form);
        EXPECT_EQ(edit.NameEdit.Text(), "زيارة");
        for (TprmCustomEdit* control : std::initializer_list<TprmCustomEdit*>{&edit.NameEdit, &edit.DateEdit,
                                                                               &edit.ValueEdit, &edit.NoteEdit}) {
            EXPECT_FALSE(control->Enabled());
            EXPECT_EQ(control->Color(), clBtnFace);
        }
        // Changes the text in code and answers mrOk, the strongest case for a save; the stored
        // name must still be the old one.
        edit.NameEdit.SetText("changed");
        return mrOk;
    });
    EXPECT_TRUE(vqeActivities::DoShowActivity(uid, Session));
    EXPECT_EQ(Shown, 1);
    EXPECT_EQ(Sql("select \"ActvName\" from \"Activities\""), "زيارة");
}

TEST_F(TvqeActivitiesTest, DeleteAsksFirstAndDoesNothingOnAnEmptyGrid) {
    // Created directly and not through the hook, so Shown does not count it and no one here frees
    // it; TearDown does.
    TvqeManageActivitiesForm* form = TprmForm::CreateAs<TvqeManageActivitiesForm>();
    form->InitData(Customer(), Session);
    form->DeleteClick();
    EXPECT_TRUE(Boxer->Messages.empty()) << "nothing to delete: no question";
    EXPECT_FALSE(form->ActivitiesGrid.DeleteSelected());

    AddActivity("Customers", sCustomer, "", 0, "زيارة");
    AddActivity("Customers", sCustomer, "", 0, "مكالمة");
    // The rows were written through the session without the grid's knowledge, so it has to reread
    // before a row can be selected.
    form->ActivitiesGrid.ReadData();
    form->ActivitiesGrid.SetCurRow(0);
    Boxer->Answer = false;
    form->DeleteClick();
    // Exactly one message also proves that the click on the empty grid asked nothing.
    EXPECT_EQ(Boxer->Messages.size(), 1u);
    EXPECT_EQ(form->ActivitiesGrid.RowCount(), 2) << "declined";
    Boxer->Answer = true;
    // Declining left both the rows and the selection alone, so the second click removes the first
    // row without selecting it again.
    form->DeleteClick();
    EXPECT_EQ(Names(form->ActivitiesGrid), (std::vector<std::string>{"مكالمة"}));
    EXPECT_EQ(Sql("select string_agg(\"ActvName\", ',') from \"Activities\""), "مكالمة");
}

TEST_F(TvqeActivitiesTest, TheFormsActivitiesEntryOpensTheListOfTheRecord) {
    // Fills the ManageActivitiesProc hook that is called below, through which forms reach this
    // dialog without calling it directly.
    vqeActivities::Register();
    AddActivity("Customers", sCustomer, "", 0, "زيارة");
    std::string title;
    std::vector<std::string> names;
    Drive([&](TvqeForm& Form) {
        auto& list = dynamic_cast<TvqeManageActivitiesForm&>(Form);
        // Title and names are copied into locals here because the dialog is freed once it closes.
        // The names are read before the filter below empties the grid.
        title = list.TextLbl->Caption();
        names = Names(list.ActivitiesGrid);
        // Setting the edit's text must pass the filter on to the grid and reread it, without a
        // button or a further call.
        list.FilterEdit.SetText("لا شيء");
        EXPECT_EQ(list.ActivitiesGrid.FilterName(), "لا شيء");
        EXPECT_EQ(list.ActivitiesGrid.RowCount(), 0);
        return mrCancel;
    });
    ASSERT_TRUE(vqeDBCtrls::ManageActivitiesProc());
    vqeDBCtrls::ManageActivitiesProc()(*Session, Customer());
    EXPECT_EQ(Shown, 1);
    EXPECT_EQ(title, "[9000000000000123] مؤسسة النور للتجارة والمقاولات");
    EXPECT_EQ(names, (std::vector<std::string>{"زيارة"}));
}

// Takes over the whole fixture and adds the direction as parameter, so each direction runs with
// its own firm and session.
class TvqeActivitiesPictureTest : public TvqeActivitiesTest, public ::testing::WithParamInterface<TBiDiMode> {};

TEST_P(TvqeActivitiesPictureTest, TheListAndEditDialogs) {
    const bool rtl = GetParam() == bdRightToLeft;
    // Set before a dialog is created, as the list is expected to take its direction from the
    // application.
    Application()->SetBiDiMode(GetParam());
    AddActivity("Customers", sCustomer, "", 0, "زيارة ميدانية للفرع الرئيسي");
    AddActivity("Customers", sCustomer, "", 0, "مكالمة متابعة");
    // Drain lets pending events finish after Show, so that the grab gets a laid-out form. The
    // ASSERT leaves only this lambda, not the test.
    const auto save = [this](TvqeForm& Form, const std::string& vName) {
        Form.Show();
        Drain();
        const QImage image = Form.Widget()->grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(QString::fromStdString(Dir.File(vName))));
        // The temporary directory always gets the picture; a second copy is kept only when the
        // variable names a directory.
        if (const char* keep = std::getenv("KV_PNG_DIR"))
            image.save(QString::fromStdString(std::string(keep) + "/" + vName));
        Form.Hide();
    };
    Drive([&](TvqeForm& Form) {
        // One hook serves both dialogs. The list comes first, and its EditSelected call below
        // opens the edit dialog through the same hook while the list's callback is still running.
        if (auto* edit = dynamic_cast<TvqeEditActivityForm*>(&Form)) {
            EXPECT_EQ(edit->Caption(), "تعديل");
            save(Form, rtl ? "erp-activity-rtl.png" : "erp-activity-ltr.png");
            return mrCancel;
        }
        auto& list = dynamic_cast<TvqeManageActivitiesForm&>(Form);
        EXPECT_EQ(list.BiDiMode(), GetParam());
        EXPECT_EQ(list.Caption(), "الفعاليات");
        EXPECT_EQ(list.ClientWidth(), 937);
        // The button row must be mirrored: with a width of 937 the half is 468, and the New button
        // starts beyond it only in right-to-left mode.
        EXPECT_EQ(list.NewBtn.Left() > list.ClientWidth() / 2, rtl);
        save(Form, rtl ? "erp-activities-rtl.png" : "erp-activities-ltr.png");
        list.ActivitiesGrid.SetCurRow(0);
        (void)list.ActivitiesGrid.EditSelected();
        return mrCancel;
    });
    EXPECT_TRUE(vqeActivities::DoManageActivities(Customer(), Session));
}

INSTANTIATE_TEST_SUITE_P(Directions, TvqeActivitiesPictureTest, ::testing::Values(bdLeftToRight, bdRightToLeft));
