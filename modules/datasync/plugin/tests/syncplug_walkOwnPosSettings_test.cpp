// The own points' setting screens on a firm database with its administrator
// logged in and the data-sync agent open: a daily booking makes one booking
// a day and a save that overlaps a booking of its resource, or a day that
// ends before it starts, writes none; the finished bookings wait for "show
// finished"; the accounts' prices keep one row per account and go with the
// last price; the bills viewer reads a bill without names and writes its
// time with en dashes; the cards refuse a table without code, start a
// group's colours black and gather the picked materials at the top; the
// users form opens on its user's last group; the offer editors exclude
// their amounts and store an offer only on OK; the report forms send empty
// look-ups as 0.

#include "modules/datasync/plugin/CbokResourcesCard.h"
#include "modules/datasync/plugin/ViewVqposBills.h"
#include "modules/datasync/plugin/VqposBookings.h"
#include "modules/datasync/plugin/VqposOffers.h"
#include "modules/datasync/plugin/VqposSettingCards.h"
#include "modules/datasync/plugin/dasReportForms.h"
#include "modules/datasync/plugin/vqposAccMatPrices.h"
#include "modules/datasync/plugin/vqposUsers.h"

#include "modules/datasync/records/dasClasses.h"
#include "modules/datasync/records/dasElements.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/pos/vqposSyncClasses.h"
#include "modules/stock/agent/stcClasses.h"

#include "modules/stock/plugin/tests/stockplugWalkTesting.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/database/prmDB.h"
#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmControls.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Adds nothing to the agent but its class name. That name is the same string SetUp passes to
// RegisterAgents, so the two have to change together.
class TOwnPosDasAgent : public TdasAgent {
public:
    using TdasAgent::TdasAgent;
    std::string ClassName() const override { return "TOwnPosDasAgent"; }
};

// The scripted answers, and Ignore where a warning offers it (a discard agreed).
class TsopBoxer : public vqetest::TScriptedBoxer {
public:
    // The scripted boxer is asked first for every message, and its answer stands unless two things
    // hold: the inherited Answer is set and the box offers Ignore. A warning with Ignore then
    // returns mrIgnore; a plain question returns whatever the script says.
    Integer OutMsg(const std::string& Msg, TMsgChoices Choices, TMsgChoice vDefault, TMsgChoice vCancel, TMsgKind vKind,
                   Integer vHelp) override {
        const Integer answer = vqetest::TScriptedBoxer::OutMsg(Msg, Choices, vDefault, vCancel, vKind, vHelp);
        return Answer && Choices.Contains(mcIgnore) ? Integer(mrIgnore) : answer;
    }
};

// Installs the boxer for the scope's lifetime in the MsgBox() that the forms share. The end of the
// scope leaves no boxer set, not the one from before, so scopes must not be nested.
struct TsopBoxerScope {
    explicit TsopBoxerScope(std::shared_ptr<IMsgBoxer> vBoxer) { prmClasses::MsgBox()->SetMsgBoxer(std::move(vBoxer)); }
    ~TsopBoxerScope() { prmClasses::MsgBox()->SetMsgBoxer(nullptr); }
};

// The tags come in row order, so a caller can check the sort order as well as membership. An empty
// grid gives an empty vector.
std::vector<Int64> SopTags(TprmCustomGrid& vGrid) {
    std::vector<Int64> tags;
    for (Integer row = 0; row < vGrid.RowCount(); ++row)
        tags.push_back(vGrid.Columns()->GetRowsTag(row));
    return tags;
}

// Matches a part of a message, so text added around the expected words does no harm. With no
// messages the result is false; an empty vText would match the first message there is, so pass a
// real text.
bool SopShown(const std::vector<std::string>& vMessages, const std::string& vText) {
    return std::any_of(vMessages.begin(), vMessages.end(),
                       [&](const std::string& m) { return m.find(vText) != std::string::npos; });
}

// Gives each test the same start: three agents, the scripted boxer and two materials with four
// barcodes between them. Several tests assert a grid of exactly 4 rows, so a barcode added in
// SetUp changes their expected counts and lists too.
class TsyncplugOwnPosTest : public vqetest::TScreensDialogTest {
protected:
    void SetUp() override {
        // The agents are registered before the base SetUp runs, and the check after it already
        // expects the data-sync agent to be there.
        RegisterAgents<TOwnPosDasAgent>("TOwnPosDasAgent");
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TstcAgent>("TstcAgent");
        TScreensDialogTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone. Without
        // this check the lines below would go on with an agent and a session that may not have
        // come up.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NE(dasClasses::dasAgent(), nullptr);
        Boxer = std::make_shared<TsopBoxer>();
        Boxing = std::make_unique<TsopBoxerScope>(Boxer);
        // Two materials: the coffee with three barcodes, the tea with one.
        Exec("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (2147480001, 'قهوة عربية', "
             "'M1'), (2147480002, 'شاي O''Neil', 'M2')");
        // MbrNumber runs from 0 within each material: 0, 1 and 2 for the coffee, 0 again for the
        // tea.
        Exec("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrBarcode\", \"MbrNumber\") values (2147480001, "
             "'6281000000017', 0), (2147480001, '6281000000024', 1), (2147480001, '6281000000031', 2), "
             "(2147480002, '6281000000048', 0)");
        // The insert above goes to MatBarcodes, while Barcode() looks in DasBarcodes. This update
        // stands between the two and has to run after the barcodes are in.
        prmDB::TRExecute(*Session->Transaction(), [this] { dasElements::UpdateDasBarcodes(*Session->Transaction()); });
    }
    void TearDown() override {
        // The boxer is taken out before the base TearDown, so what that shows no longer reaches
        // it. The object itself lives on in Boxer until the fixture goes.
        Boxing.reset();
        TScreensDialogTest::TearDown();
    }
    void Exec(const std::string& vSQL) { vqetest::Exec(*Admin, vSQL); }
    // Returns a single value as text. Queries over several rows therefore fold them into one with
    // string_agg or count, and use coalesce where a null is to read as an empty text. A boolean
    // arrives as PostgreSQL writes it, "t" or "f".
    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }
    // Gives the barcode's own DbarID, not the ElmID of its material. The booking editor's material
    // field and the rows of the price grid go by this number, while the re-mapping and the
    // material groups go by the ElmID. The code stands between quotes in the SQL, so pass plain
    // digits; std::stoi throws when the answer is no number.
    Integer Barcode(const std::string& vCode) {
        return std::stoi(Sql("select \"DbarID\" from \"DasBarcodes\" where \"DbarBarcode\" = '" + vCode + "'"));
    }
    std::shared_ptr<IMiscParams> Params() { return prmClasses::MakeParams(); }
    // Bill 2147460002 of point 3, its one line of a material the firm does
    // not know, set aside by the posting.
    void StageSetAsideBill() {
        // The session goes in first because the bill names it in CpblSession; the line and the
        // set-aside then name the bill.
        Exec("insert into \"VqposSessions\" (\"CpssID\", \"CpssCreateDate\") values (1, '2031-03-01 09:00')");
        Exec("insert into \"VqposBills\" (\"CpblID\", \"CpblPos\", \"CpblRefID\", \"CpblPoint\", \"CpblMuniment\", "
             "\"CpblDate\", \"CpblNumber\", \"CpblTotal\", \"CpblCash\", \"CpblPaid\", \"CpblSession\") values "
             "(2147460002, 3, 2, 3, 1, '2031-03-01 08:30:05', 18, 11.5, 11.5, 11.5, 1)");
        // 999999 is the ElmID of neither material from SetUp, which is what makes this line
        // unknown to the firm.
        Exec("insert into \"CpblItems\" (\"CbltmMaster\", \"CbltmNumber\", \"CbltmElement\", \"CbltmBarcode\", "
             "\"CbltmQnt\", \"CbltmTotal\") values (2147460002, 0, 999999, 'NONE-1', 1, 11.5)");
        // The row is tied to the bill by DsaStaged, the bill's CpblID, and by DsaPos, its CpblPos
        // 3. The viewer tests compare DsaReason word for word.
        Exec("insert into \"DasSetAsides\" (\"DsaKind\", \"DsaPos\", \"DsaStaged\", \"DsaReason\") values ('vqpos', 3, "
             "2147460002, 'Pos-3: the material 999999 is unknown')");
    }
    // Shared with the message box, so a test can still read and clear Messages here while the
    // forms write to them. It is declared before Boxing and so outlives it.
    std::shared_ptr<TsopBoxer> Boxer;
    std::unique_ptr<TsopBoxerScope> Boxing;
    vqetest::TRegisteredTakenBack TakenBack;
};

// A moment in March 2031, with seconds and milliseconds 0: SopAt(5, 9, 30) is the 5th at 09:30.
// The bookings made with it must lie ahead of the database's now(), because the list test expects
// them to count as not finished.
TDateTime SopAt(int vDay, int vHour, int vMinute = 0) {
    return rtl::EncodeDateTime(2031, 3, vDay, vHour, vMinute, 0, 0);
}

// The editor made as its opener makes it, loaded for vID.
std::unique_ptr<TEditVqposBookingForm> SopBookingEditor(Int64 vID) {
    // The caller owns the form and it is never shown, so a test calls CloseQuery and Save itself.
    // A vID of 0 stands for a new booking. The parameters are handed over before Load, which gets
    // the same object again.
    auto form = std::make_unique<TEditVqposBookingForm>();
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("CbokID")->SetAsInt64(vID);
    form->UpdateParams(params);
    form->Load(params);
    return form;
}

// Splits each moment over its date field and its time field, as a user would fill them: SopAt(2,
// 11) puts 2 March in FromDateEdit and 11:00 in FromTimeEdit. The repeat box is set either way, so
// its state never depends on the form's default.
void SopType(TEditVqposBookingForm& vForm, TDateTime vFrom, TDateTime vTo, bool vRepeat) {
    vForm.FromDateEdit.SetAsDate(rtl::DateOf(vFrom));
    vForm.FromTimeEdit.SetValue(rtl::TimeOf(vFrom));
    vForm.ToDateEdit.SetAsDate(rtl::DateOf(vTo));
    vForm.ToTimeEdit.SetValue(rtl::TimeOf(vTo));
    vForm.DayRepeatsChk.SetChecked(vRepeat);
}

// Every label and value of the bills viewer's panel, and the set-aside
// reason's line under it, whole in the language shown: each text as wide as the
// font draws it, beside the margins of its box.
void ExpectPanelWhole(TViewVqposBillsForm& vViewer) {
    // Added to every measured width, so a text that fills its box to the last pixel already fails.
    constexpr Integer cMargins = 8;
    TprmLabelControl& panel = vViewer.LabelControl;
    EXPECT_GE(panel.Width(), 4 * panel.ItemWidth() + 2) << "four whole columns";
    EXPECT_LE(panel.Left() + panel.Width(), vViewer.ClientWidth()) << "the panel inside the form";
    for (Integer i = 0; i < panel.Items().Count(); ++i) {
        const TLabelItem& item = *panel.Items().Items(i);
        SCOPED_TRACE(item.LabelText() + " / " + item.Caption());
        // An item without a label gives its caption the whole item width. With an ItemWidth of 200
        // and a LabelWidth of 80, a label may measure up to 72 (72 + 8 = 80) and its caption up to
        // 112 (112 + 8 = 120); without a label the caption may take 192.
        const Integer label = item.LabelText().empty() ? 0 : panel.LabelWidth();
        if (!item.LabelText().empty()) {
            EXPECT_LE(prmControls::GetTextExtent(item.LabelText(), panel.Font()).cx + cMargins, label);
        }
        EXPECT_LE(prmControls::GetTextExtent(item.Caption(), panel.Font()).cx + cMargins, panel.ItemWidth() - label);
    }
    TprmLabel& reason = vViewer.ReasonLabel;
    // The helper is only for a bill that is set aside, as other bills have no reason. A failure
    // here leaves the helper but not the test that called it, so the test goes on to its picture.
    ASSERT_FALSE(reason.Caption().empty());
    EXPECT_LE(prmControls::GetTextExtent(reason.LabelText(), reason.Font()).cx + cMargins, reason.LabelWidth());
    EXPECT_LE(prmControls::GetTextExtent(reason.Caption(), reason.Font()).cx + cMargins,
              reason.Width() - reason.LabelWidth());
    EXPECT_LE(reason.Left() + reason.Width(), vViewer.ClientWidth());
}

} // namespace

TEST_F(TsyncplugOwnPosTest, BookingsRepeatDailyRefuseOverlapsAndWaitForShowFinished) {
    // The quote in the second name is wanted: the filter at the end of this test searches for it.
    Exec("insert into \"CbokResources\" (\"CkrsID\", \"CkrsName\", \"CkrsCode\") values (7, 'ملعب 1', 'R1'), "
         "(8, 'ملعب O''Neil', 'R2')");
    const Integer coffee = Barcode("6281000000017");
    // Folds resource 7's bookings into one text ordered by start, such as "01 10:00-01 12:00 02
    // 10:00-02 12:00". One comparison then covers the count, the order and both ends of each
    // booking.
    const std::string spans = "select string_agg(to_char(\"CbokFromDate\", 'DD HH24:MI') || '-' || "
                              "to_char(\"CbokToDate\", 'DD HH24:MI'), ' ' order by \"CbokFromDate\") from "
                              "\"VqposBookings\" where \"CbokResource\" = 7";
    {
        SCOPED_TRACE("the days a save writes");
        struct TCase {
            const char* Name;
            TDateTime From, To;
            bool Repeat;
            size_t Count;
            TDateTime LastFrom, LastTo;
        };
        // From the 1st at 10:00 to the 3rd at 12:00, the repeat gives three spans of 10:00 to
        // 12:00, the last on the 3rd. Without it the same input stays one span of more than two
        // days. A repeat within one day gives one span equal to its input.
        const TCase cases[] = {
            {"daily, 1st to 3rd", SopAt(1, 10), SopAt(3, 12), true, 3, SopAt(3, 10), SopAt(3, 12)},
            {"one span", SopAt(1, 10), SopAt(3, 12), false, 1, SopAt(1, 10), SopAt(3, 12)},
            {"daily, one day", SopAt(5, 8), SopAt(5, 9, 30), true, 1, SopAt(5, 8), SopAt(5, 9, 30)},
        };
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Name);
            // Called directly, with no form or database, so a mistake in splitting the days shows
            // here before the editor comes into it.
            const std::vector<VqposBookings::TSpan> got = VqposBookings::Spans(c.From, c.To, c.Repeat);
            ASSERT_EQ(got.size(), c.Count);
            // The moments are held as doubles, and a time of day is a fraction that may differ in
            // its last bits after arithmetic. Hence the comparison with a tolerance of a few units
            // in the last place.
            EXPECT_DOUBLE_EQ(got.back().first.Value, c.LastFrom.Value);
            EXPECT_DOUBLE_EQ(got.back().second.Value, c.LastTo.Value);
        }
    }
    {
        SCOPED_TRACE("a new daily booking: three bookings, each 10:00 to 12:00 of its day");
        auto form = SopBookingEditor(0);
        EXPECT_TRUE(form->DayRepeatsChk.Visible()) << "a new booking";
        // A new editor starts with the repeat ticked. A test that wants one long booking has to
        // untick it, which SopType does when given false.
        EXPECT_TRUE(form->DayRepeatsChk.Checked());
        form->NameEdit.SetText("حجز الصباح");
        form->CbokResourcesEdit.Lookup(7);
        form->MaterialEdit.Lookup(coffee);
        SopType(*form, SopAt(1, 10), SopAt(3, 12), true);
        EXPECT_EQ(form->Days(), 3);
        EXPECT_TRUE(form->CountLbl.Visible());
        EXPECT_EQ(form->CountLbl.Caption(), "3");
        // CloseQuery is asked with the result OK already set, as when the user confirms. It only
        // decides whether the form may close here; the booking is written by the Save after it.
        form->SetModalResult(mrOk);
        ASSERT_TRUE(form->CloseQuery()) << ::testing::PrintToString(Boxer->Messages);
        ASSERT_TRUE(form->Save());
        EXPECT_EQ(Sql(spans), "01 10:00-01 12:00 02 10:00-02 12:00 03 10:00-03 12:00");
    }
    {
        SCOPED_TRACE("the next new booking offers the material of the last save");
        auto form = SopBookingEditor(0);
        // This is a fresh form object, so the material can't come from the old editor's fields. It
        // has to be remembered outside the form.
        EXPECT_EQ(form->MaterialEdit.Data(), coffee);
    }
    struct TRefusal {
        const char* Name;
        TDateTime From, To;
        bool Repeat;
        std::string Message;
    };
    // The first meets the booking of the 2nd, 10:00 to 12:00. The second runs over 27 and 28
    // February and 1 March, 11:00 to 11:30 each, and only the last of these days meets a booking.
    // The third spans two days in the right order, but each day would run from 12:00 back to
    // 10:00, so it is refused as an invalid date.
    const TRefusal refusals[] = {
        {"overlapping the 2nd", SopAt(2, 11), SopAt(2, 13), false, prmLangs::_(VqposBookings::OverlapMsg)},
        {"a daily repeat whose third day overlaps", rtl::EncodeDateTime(2031, 2, 27, 11, 0, 0, 0), SopAt(1, 11, 30), true,
         prmLangs::_(VqposBookings::OverlapMsg)},
        {"a daily repeat ending before it starts", SopAt(10, 12), SopAt(12, 10), true, prmLangs::_("msgInvalidDate")},
    };
    for (const TRefusal& r : refusals) {
        SCOPED_TRACE(r.Name);
        auto form = SopBookingEditor(0);
        form->NameEdit.SetText("حجز مرفوض");
        form->CbokResourcesEdit.Lookup(7);
        SopType(*form, r.From, r.To, r.Repeat);
        // Two cases expect the same message. Without the clearing, the second would pass on the
        // message left by the first.
        Boxer->Messages.clear();
        form->SetModalResult(mrOk);
        EXPECT_FALSE(form->CloseQuery());
        EXPECT_TRUE(SopShown(Boxer->Messages, r.Message)) << ::testing::PrintToString(Boxer->Messages);
        // Save is called although CloseQuery said no, to show that it checks for itself and does
        // not rely on the form having asked.
        EXPECT_THROW((void)form->Save(), Exception) << "the save refuses too";
        // The three are those of the first save. In the second case the two February days are
        // free, so a save that wrote day by day until the clash would leave 5 here.
        EXPECT_EQ(Sql("select count(*) from \"VqposBookings\""), "3") << "none of the days written";
    }
    {
        SCOPED_TRACE("the other resource is free then; an edit never repeats");
        auto form = SopBookingEditor(0);
        form->NameEdit.SetText("حجز المساء");
        // The same hours were just refused for resource 7. They pass for 8 because an overlap
        // counts only within one resource.
        form->CbokResourcesEdit.Lookup(8);
        SopType(*form, SopAt(2, 11), SopAt(2, 13), false);
        form->SetModalResult(mrOk);
        ASSERT_TRUE(form->CloseQuery()) << ::testing::PrintToString(Boxer->Messages);
        ASSERT_TRUE(form->Save());
        // Resource 8 has this one booking so far, so the query finds its id without ambiguity.
        const Int64 id = std::stoll(Sql("select \"CbokID\" from \"VqposBookings\" where \"CbokResource\" = 8"));
        auto edit = SopBookingEditor(id);
        EXPECT_FALSE(edit->DayRepeatsChk.Visible());
        EXPECT_EQ(edit->NameEdit.Text(), "حجز المساء");
        // The box is hidden but ticked all the same, and the end moves from the 2nd to the 4th.
        // Taken as a repeat this would write three bookings. Expected is the one booking stretched
        // to the 4th, still ending at 13:00 because the time field was left as loaded.
        edit->DayRepeatsChk.SetChecked(true);
        edit->ToDateEdit.SetAsDate(rtl::DateOf(SopAt(4, 0)));
        ASSERT_TRUE(edit->Save());
        EXPECT_EQ(Sql("select count(*) || '|' || max(to_char(\"CbokToDate\", 'DD HH24:MI')) from \"VqposBookings\" "
                      "where \"CbokResource\" = 8"),
                  "1|04 13:00");
    }
    {
        SCOPED_TRACE("the list: finished bookings only with the box ticked, grey");
        // This booking began a minute ago and has an hour to run, yet the checks below expect it
        // hidden and grey. A booking thus counts as finished from its start, not from its end.
        Exec("insert into \"VqposBookings\" (\"CbokID\", \"CbokName\", \"CbokResource\", \"CbokFromDate\", "
             "\"CbokToDate\") values (900, 'بدأ قبل دقيقة', 8, now()::timestamp - interval '1 minute', "
             "now()::timestamp + interval '1 hour')");
        auto list = std::make_unique<TVqposBookingsForm>();
        list->UpdateParams(Params());
        const std::vector<Int64> shown = SopTags(list->CbokGrid);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), 900), 0);
        // Three bookings of resource 7 and one of resource 8; booking 900 is left out.
        EXPECT_EQ(shown.size(), 4u);
        // The tick refills the grid by itself. A new filter text further down is followed by an
        // explicit Reload.
        list->ShowFinishedChk.SetChecked(true);
        const std::vector<Int64> all = SopTags(list->CbokGrid);
        const auto at = std::find(all.begin(), all.end(), 900);
        ASSERT_NE(at, all.end());
        // Booking 900 starts now and the others in March 2031, so the order by start puts it in
        // row 0. The checks below rely on this: row 1 is then the first booking of resource 7.
        ASSERT_EQ(at, all.begin()) << "by start";
        EXPECT_EQ(list->CbokGrid.Columns()->GetRows(0)->Color(), VqposBookings::FinishedColor);
        EXPECT_EQ(list->CbokGrid.Columns()->GetRows(1)->Color(), clNone) << "one yet to come";
        EXPECT_EQ(list->ResourceCol->GetText(1), "ملعب 1");
        EXPECT_EQ(list->FromDateCol->GetText(1), "31-03-01 10:00");
        list->FilterEdit.SetText("O'Neil");
        // The box for finished bookings is still ticked, so resource 8 shows both its evening
        // booking and booking 900. Unticked, the count would be 1.
        list->Reload();
        EXPECT_EQ(list->CbokGrid.RowCount(), 2) << "the resource's name, searched literally";
        // Read as a condition this text would list every booking. Read as plain text it matches
        // none, hence 0 rows.
        list->FilterEdit.SetText("x' or '1'='1");
        list->Reload();
        EXPECT_EQ(list->CbokGrid.RowCount(), 0);
    }
}

TEST_F(TsyncplugOwnPosTest, AccountPricesKeepOneRowPerAccountAndGoWithTheLastPrice) {
    Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (2147470001, 'مؤسسة النخيل', "
         "'A1'), (2147470002, 'Al Waha', 'A2')");
    const Integer first = Barcode("6281000000017"), tea = Barcode("6281000000048");
    // The callers append the account's ID. Without a row string_agg gives null, which coalesce
    // turns into an empty text, so "" below means that no row is stored.
    const std::string stored = "select coalesce(string_agg(\"CampMaterials\", '|'), '') from \"VqposAccMatPrices\" "
                               "where \"CampAccount\" = ";
    auto form = std::make_unique<TvqposAccMatPricesForm>();
    form->UpdateParams(Params());
    EXPECT_EQ(form->DataGrid.RowCount(), 0) << "no account yet";
    form->AccEdit.SetData(2147470001);
    ASSERT_EQ(form->Account(), 2147470001);
    ASSERT_EQ(form->DataGrid.RowCount(), 4) << "one row per active barcode";
    // The price column writes to the active row, so the row has to be found by its barcode's ID
    // and made active first. If the barcode isn't listed, the assertion leaves only this lambda
    // and the test carries on without the price.
    const auto setPrice = [&](Integer vBarcode, Currency vPrice) {
        TprmRow* row = form->DataGrid.Columns()->FindNumberRow(vBarcode);
        ASSERT_NE(row, nullptr);
        form->DataGrid.SetActiveRow(static_cast<Integer>(row->RowIndex()));
        form->PriceCol->SetAsCurrency(vPrice);
    };
    // The raw value counts ten-thousandths: 125000 is 12.5, and 9999999999999 is 999999999.9999,
    // which uses all four decimals.
    setPrice(first, Currency::FromRaw(125000));
    setPrice(tea, Currency::FromRaw(9999999999999));
    // Changing the account is what saves the one being left. The stored text holds just the two
    // barcodes with a price; the two rows still at 0 are not written.
    form->AccEdit.SetData(2147470002);
    EXPECT_EQ(Sql(stored + "2147470001"), "[{\"ID\":" + std::to_string(first) + ",\"Price\":12.5},{\"ID\":" +
                                              std::to_string(tea) + ",\"Price\":999999999.9999}]");
    const Integer loads = form->LoadCount();
    form->SetAccount(2147470002);
    EXPECT_EQ(form->LoadCount(), loads) << "the same account again: no load, no save";
    EXPECT_EQ(Sql(stored + "2147470002"), "") << "no price, no row";
    form->SetAccount(2147470001);
    // The grid was filled anew with the account, so the tea's row has to be found and made active
    // again before the price is read.
    form->DataGrid.SetActiveRow(static_cast<Integer>(form->DataGrid.Columns()->FindNumberRow(tea)->RowIndex()));
    EXPECT_EQ(form->PriceCol->AsCurrency(), Currency::FromRaw(9999999999999)) << "read back exact";
    {
        SCOPED_TRACE("a price of a barcode no longer listed goes at the next save; one row per account");
        // Going to account 0 first leaves the real one, so that setting it again is a change and
        // reads the text written here. As long as the account stays the same, SetAccount loads
        // nothing.
        form->SetAccount(0);
        Exec("update \"VqposAccMatPrices\" set \"CampMaterials\" = '[{\"ID\":999999,\"Price\":3}," +
             std::string("{\"ID\":") + std::to_string(first) + ",\"Price\":4}]' where \"CampAccount\" = 2147470001");
        form->SetAccount(2147470001);
        // Loaded were 4 for the coffee and an unlisted 999999. The tea gets 1 (raw 10000). The
        // save on leaving writes the rows of the grid, so 999999 drops out and the coffee keeps
        // its 4.
        setPrice(tea, Currency::FromRaw(10000));
        form->SetAccount(0);
        EXPECT_EQ(Sql(stored + "2147470001"), "[{\"ID\":" + std::to_string(first) + ",\"Price\":4},{\"ID\":" +
                                                  std::to_string(tea) + ",\"Price\":1}]");
        // The second account has been opened and left without a price by now, so a total of 1 also
        // shows that leaving it stored nothing.
        EXPECT_EQ(Sql("select count(*) from \"VqposAccMatPrices\""), "1");
    }
    {
        SCOPED_TRACE("every price 0 and another account: the row goes");
        form->SetAccount(2147470001);
        // A zero is set in each row, not just the priced ones, so the case doesn't depend on which
        // barcodes had prices. The row is deleted on the change of account below.
        for (Integer row = 0; row < form->DataGrid.RowCount(); ++row) {
            form->DataGrid.SetActiveRow(row);
            form->PriceCol->SetAsCurrency(Currency());
        }
        form->SetAccount(2147470002);
        EXPECT_EQ(Sql("select count(*) from \"VqposAccMatPrices\""), "0");
    }
    {
        SCOPED_TRACE("a stored text that is not JSON: empty prices");
        Exec("insert into \"VqposAccMatPrices\" (\"CampAccount\", \"CampMaterials\") values (2147470001, 'not json')");
        // The load must not throw on such a text. It shows the account with every price at 0, and
        // the row stays in the table until a save replaces it.
        form->SetAccount(2147470001);
        for (Integer row = 0; row < form->DataGrid.RowCount(); ++row) {
            form->DataGrid.SetActiveRow(row);
            EXPECT_EQ(form->PriceCol->AsCurrency(), Currency());
        }
        EXPECT_TRUE(vqposAccMatPrices::ParsePrices("{\"ID\":1}").empty()) << "an object is no array";
    }
    {
        SCOPED_TRACE("closing the form saves");
        // The account still holds the text that is no JSON. The save on closing overwrites it with
        // a proper list of one price, raw 70000 being 7.
        setPrice(first, Currency::FromRaw(70000));
        // The save happens in CloseQuery, with no change of account before it. The form is
        // destroyed before the table is read.
        EXPECT_TRUE(form->CloseQuery());
        form.reset();
        EXPECT_EQ(Sql(stored + "2147470001"), "[{\"ID\":" + std::to_string(first) + ",\"Price\":7}]");
    }
}

TEST_F(TsyncplugOwnPosTest, TheBillsViewerShowsWhyABillIsSetAsideAndReMapsReleasesOrDropsIt) {
    StageSetAsideBill();
    std::shared_ptr<IMiscParams> params = Params();
    params->GetParam("ID")->SetAsInt64(2147460002);
    auto* viewer = vqetest::OpenForm<TViewVqposBillsForm>(params);
    ASSERT_EQ(viewer->ID(), 2147460002);
    EXPECT_EQ(viewer->Data().SetAside, "Pos-3: the material 999999 is unknown");
    // The same 24 as for an ordinary bill: the reason has a label of its own and adds no item to
    // the panel.
    ASSERT_EQ(viewer->LabelControl.Items().Count(), 24);
    EXPECT_EQ(viewer->ReasonLabel.LabelText(), prmLangs::_("موقوف عن الترحيل"));
    EXPECT_EQ(viewer->ReasonLabel.Caption(), "Pos-3: the material 999999 is unknown")
        << "the reason on its own line under the panel";
    EXPECT_TRUE(viewer->ReasonLabel.Visible());
    EXPECT_TRUE(viewer->ReleaseBtn.Enabled());
    EXPECT_TRUE(viewer->DropBtn.Enabled());
    (void)stpwtest::Picture(*viewer, "syncplug-ownpos-setaside");

    // Dropped: kept aside, marked.
    viewer->DropBtn.Click();
    // Dropping keeps the row in DasSetAsides and only sets its mark. Re-mapping and releasing,
    // further down, delete the row.
    EXPECT_EQ(Sql("select \"DsaDropped\" from \"DasSetAsides\""), "t");
    EXPECT_TRUE(viewer->Data().Dropped);
    EXPECT_EQ(viewer->ReasonLabel.LabelText(), prmLangs::_("سند مسقط"));
    EXPECT_FALSE(viewer->DropBtn.Enabled());
    // Re-mapped: the chosen line's material becomes the one picked, and the bill waits for the posting again.
    viewer->CbplItemsGrid.SetActiveRow(0);
    // Takes the ElmID of the coffee, not the ID of one of its barcodes. The line to change is the
    // grid's active row, so that is set before the click. The bill is marked as dropped at this
    // point, and re-mapping still works on it.
    viewer->RemapEdit.SetData(2147480001);
    viewer->RemapBtn.Click();
    EXPECT_EQ(Sql("select \"CbltmElement\" from \"CpblItems\" where \"CbltmMaster\" = 2147460002"), "2147480001");
    EXPECT_EQ(Sql("select count(*) from \"DasSetAsides\""), "0");
    EXPECT_EQ(viewer->Data().SetAside, "");
    EXPECT_FALSE(viewer->ReasonLabel.Visible()) << "no reason line for a bill not set aside";
    EXPECT_FALSE(viewer->ReleaseBtn.Enabled());

    // Set aside again and released.
    Exec("insert into \"DasSetAsides\" (\"DsaKind\", \"DsaPos\", \"DsaStaged\", \"DsaReason\") values ('vqpos', 3, "
         "2147460002, 'again')");
    // The row was inserted behind the open viewer, whose release button was just seen disabled.
    // Loading the bill again makes it notice the new set-aside.
    ASSERT_TRUE(viewer->LoadID(2147460002));
    viewer->ReleaseBtn.Click();
    EXPECT_EQ(Sql("select count(*) from \"DasSetAsides\""), "0");
}

// The set-aside bill's viewer in each language, from the build's store: its
// actions' captions are the language's own texts, it reads in the language's
// direction, and its pictures (syncplug-ownpos-setaside-rtl/ltr.png) show them.
TEST_F(TsyncplugOwnPosTest, TheSetAsideBillsActionsArePicturedInBothLanguages) {
    StageSetAsideBill();
    // The captions are written out instead of being fetched through prmLangs::_, so the check
    // doesn't lean on the look-up that it tests.
    const struct {
        const char* Language;
        bool RightToLeft;
        std::vector<std::string> Captions;
    } cases[] = {
        {"Arabic", true, {"اعادة ربط الصنف", "اعادة الترحيل", "اسقاط السند"}},
        {"English", false, {"Map the material again", "Post again", "Drop the bill"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        // The folder and the start language are in place before the languages are loaded, and the
        // languages before the form opens. Each round makes its own, and both are gone at its end.
        const kvtest::TempDir folder;
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(folder));
        std::shared_ptr<IMiscParams> params = Params();
        params->GetParam("ID")->SetAsInt64(2147460002);
        auto* viewer = vqetest::OpenForm<TViewVqposBillsForm>(params);
        ASSERT_EQ(viewer->ID(), 2147460002);
        // Direction, captions and widths are read only once the form has been shown and its
        // pending work drained.
        viewer->Show();
        prmdbformtest::Drain();
        EXPECT_EQ(viewer->UseRightToLeftAlignment(), c.RightToLeft);
        EXPECT_EQ(viewer->DateEdit.LabelText(), prmLangs::_("التاريخ")) << "its labels in the language";
        const std::vector<std::string> shown{viewer->RemapBtn.Caption(), viewer->ReleaseBtn.Caption(),
                                             viewer->DropBtn.Caption()};
        EXPECT_EQ(shown, c.Captions);
        for (const std::string& caption : shown)
            EXPECT_EQ(caption.find("{$"), std::string::npos) << caption;
        ExpectPanelWhole(*viewer);
        (void)stpwtest::Picture(*viewer, std::string("syncplug-ownpos-setaside-") + (c.RightToLeft ? "rtl" : "ltr"));
        // The viewer goes before its language is finalized, and both before the next round. The
        // next language therefore starts with a newly built form.
        Application()->FreeForm(viewer);
        prmLangs::FinalizeLanguages();
    }
}
TEST_F(TsyncplugOwnPosTest, TheBillsViewerReadsABillWithoutNamesAndTheReportFormsSendEmptyLookupsAsZero) {
    Exec("insert into \"VqposSessions\" (\"CpssID\", \"CpssCreateDate\") values (1, '2031-03-01 09:00')");
    // The bill names no account, dealer, branch or warehouse. Its total is raw 9223372036854775,
    // an odd number above 2^53 (9007199254740992), which a double can't hold exactly. Reading it
    // back equal shows that no digit was lost on the way.
    Exec("insert into \"VqposBills\" (\"CpblID\", \"CpblPos\", \"CpblRefID\", \"CpblPoint\", \"CpblMuniment\", "
         "\"CpblDate\", \"CpblNumber\", \"CpblTotal\", \"CpblCash\", \"CpblPaid\", \"CpblSession\") values "
         "(2147460001, 3, 1, 3, 1, '2031-03-01 08:30:05', 17, 922337203685.4775, 11.5, 11.5, 1)");
    std::shared_ptr<IMiscParams> params = Params();
    params->GetParam("ID")->SetAsInt64(2147460001);
    auto* viewer = vqetest::OpenForm<TViewVqposBillsForm>(params);
    ASSERT_EQ(viewer->ID(), 2147460001);
    EXPECT_TRUE(viewer->ReadOnly());
    const TViewVqposBillData& data = viewer->Data();
    // The five names are joined, so a single check fails if one of them is filled. An inner join
    // on any of these tables would have lost the whole bill.
    EXPECT_EQ(data.AccName + data.DlrName + data.BrnName + data.SbaName + data.WhrName, "") << "left joins";
    EXPECT_EQ(data.Total, Currency::FromRaw(9223372036854775));
    EXPECT_EQ(ViewVqposBills::PanelTime(data.Date), "2031\u201303\u201301 08:30:05");
    // A zero date gives an empty text instead of the calendar's first day.
    EXPECT_EQ(ViewVqposBills::PanelTime(TDateTime()), "");
    std::vector<std::string> labels, captions;
    for (Integer i = 0; i < viewer->LabelControl.Items().Count(); ++i) {
        labels.push_back(viewer->LabelControl.Items().Items(i)->LabelText());
        captions.push_back(viewer->LabelControl.Items().Items(i)->Caption());
    }
    // An item without a value keeps its place with an empty caption, as item 18 shows below. The
    // fixed positions 3 and 18 rely on that.
    ASSERT_EQ(labels.size(), 24u) << "four columns of six";
    EXPECT_EQ(captions[3], "2031\u201303\u201301 08:30:05");
    EXPECT_EQ(viewer->LabelControl.Items().Items(3)->LabelTextColor(), ViewVqposBills::CreateDateColor);
    EXPECT_EQ(captions[18], "") << "no e-invoice: empty";
    EXPECT_EQ(labels[18], prmLangs::_("EUUID"));
    // Language keys such as msgInvalidDate begin with "msg", so this finds a caption left as its
    // bare key.
    for (const std::string& caption : captions)
        EXPECT_EQ(caption.find("msg"), std::string::npos) << caption;

    dasReportForms::RegisterForms();
    // Called a second time on purpose: the count below must still be 1.
    dasReportForms::RegisterForms();
    Integer registered = 0;
    for (Integer i = 0; i < vqClasses::repForms()->Count(); ++i)
        registered += vqClasses::repForms()->Items(i)->Name() == "repvqposBills" ? 1 : 0;
    EXPECT_EQ(registered, 1) << "once however often the plug-in registers";
    ASSERT_NE(vqClasses::repForms()->FindForm("repvqposPrintBills"), nullptr);
    {
        SCOPED_TRACE("the bills' form: the seed's caption, every look-up 0");
        auto form = std::make_unique<TrepvqposBillsForm>();
        std::shared_ptr<IMiscParams> seed = Params();
        seed->GetParam("Seed.Caption")->SetAsString("مراجعه الفواتير");
        form->UpdateParams(seed);
        prmdbformtest::Drain();
        tkAppEvents::Idle();
        prmdbformtest::Drain();
        EXPECT_EQ(form->Caption(), prmLangs::_("مراجعه الفواتير"));
        const std::shared_ptr<IMiscParams> sent = form->GatherReportParams();
        ASSERT_NE(sent, nullptr);
        // Nothing was chosen in the form, yet each parameter has to be sent. The test asks first
        // that it exists and then that it is 0, so a look-up left out altogether fails as well.
        for (const char* name : {"Material", "MatGroup", "Account", "AccGroup", "AccRegion", "AccDealer", "Warehouse",
                                 "Category", "Variety", "Branch", "SubAccount", "Dealer", "User", "vqePos", "vqposMun"}) {
            SCOPED_TRACE(name);
            ASSERT_NE(sent->ItemOfName(name), nullptr);
            EXPECT_EQ(sent->ItemOfName(name)->GetAsInteger(), 0);
        }
        EXPECT_FALSE(sent->ItemOfName("HideCash")->GetAsBoolean());
    }
    {
        SCOPED_TRACE("the bookings' form: no material, no group, finished ones listed");
        auto form = std::make_unique<TrepvqposBookingsForm>();
        form->UpdateParams(Params());
        // Typed with a blank on either side; the report gets the text trimmed.
        form->TextEdit.SetText(" ملعب ");
        const std::shared_ptr<IMiscParams> sent = form->GatherReportParams();
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(sent->ItemOfName("Material")->GetAsInteger(), 0);
        EXPECT_EQ(sent->ItemOfName("MatGroup")->GetAsInteger(), 0);
        EXPECT_FALSE(sent->ItemOfName("HideFinished")->GetAsBoolean());
        ASSERT_NE(sent->ItemOfName("text"), nullptr) << "the report's \"text\"";
        EXPECT_EQ(sent->ItemOfName("text")->GetAsString(), "ملعب");
    }
}

TEST_F(TsyncplugOwnPosTest, TheCardsRefuseATableWithoutCodeAndGatherThePickedMaterialsAtTheTop) {
    {
        SCOPED_TRACE("a table without code is refused");
        auto* card = vqetest::OpenForm<TVqposTablesCardForm>(Params());
        card->New();
        prmdbformtest::Drain();
        card->NameEdit.SetText("طاولة 1");
        card->Post();
        prmdbformtest::Drain();
        // A refused post leaves the card in its new state with the name still typed in. Adding the
        // code and posting again on the same card is then enough.
        EXPECT_EQ(card->DBState(), dbsNew);
        EXPECT_TRUE(SopShown(Boxer->Messages, prmLangs::_(VqposSettingCards::NoCodeMsg)))
            << ::testing::PrintToString(Boxer->Messages);
        card->CodeEdit.SetText("T1");
        card->Post();
        prmdbformtest::Drain();
        EXPECT_EQ(card->DBState(), dbsBrowse);
        EXPECT_EQ(Sql("select \"CtblCode\" from \"VqposTables\" where \"CtblName\" = 'طاولة 1'"), "T1");
    }
    {
        SCOPED_TRACE("a material group: black colours, the picked materials ticked at the top");
        auto* card = vqetest::OpenForm<TVqposMatGroupsCardForm>(Params());
        card->New();
        prmdbformtest::Drain();
        EXPECT_EQ(card->ForeColorBox.SelectedColor(), clBlack);
        EXPECT_EQ(card->BackColorBox.SelectedColor(), clBlack);
        TdasCmtgGrid& grid = card->Items.Grid;
        ASSERT_EQ(grid.RowCount(), 4);
        // Starts from a known state, so that the flag checked after the empty pick can only come
        // from that call.
        grid.SetModified(false);
        EXPECT_FALSE(VqposSettingCards::InsertMaterials(grid, {}));
        EXPECT_FALSE(grid.Modified()) << "none picked: nothing changes";
        // Gives the material of each ticked row and 0 for an unticked one. The row number here is
        // the material's ElmID, so the coffee's three barcodes all read 2147480001. The tick is
        // read from the active row, so the lambda moves the grid's active row as it goes.
        const auto ticked = [&] {
            std::vector<Integer> materials;
            for (Integer row = 0; row < grid.RowCount(); ++row) {
                grid.SetActiveRow(row);
                materials.push_back(grid.CheckedCol()->AsBoolean() ? grid.Columns()->GetRowsNumber(row) : 0);
            }
            return materials;
        };
        // The tea ticked first: it moves to the top; then the coffee's three barcodes above it.
        ASSERT_TRUE(VqposSettingCards::InsertMaterials(grid, {2147480002}));
        EXPECT_EQ(ticked(), (std::vector<Integer>{2147480002, 0, 0, 0}));
        // Before this call the order is tea, coffee, coffee, coffee. The tea is found first and is
        // already on top. Each coffee row found after it then moves above the rest, which leaves
        // the tea last of the four.
        ASSERT_TRUE(VqposSettingCards::InsertMaterials(grid, {2147480001, 2147480002}));
        EXPECT_EQ(ticked(), (std::vector<Integer>{2147480001, 2147480001, 2147480001, 2147480002}))
            << "each found moves to the top, the one found last uppermost; the tea kept ticked";
        EXPECT_TRUE(grid.Modified());
        card->NameEdit.SetText("المشروبات");
        card->Post();
        prmdbformtest::Drain();
        EXPECT_EQ(card->DBState(), dbsBrowse) << ::testing::PrintToString(Boxer->Messages);
        // Four items are stored for two materials, one for each ticked row. The colour 0 is the
        // black the card started with, as the test never touched it.
        EXPECT_EQ(Sql("select cardinality(\"CmtgItems\") || '|' || \"CmtgForeColor\" from \"CmatGroups\""), "4|0");
    }
    {
        SCOPED_TRACE("the users form opens on its user's last group");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (2147470011, 'أمين الصندوق', "
             "'C1')");
        const Integer group = vqetest::AddElmGroup(*Admin, "الكاشيرية", "Accounts", "{2147470011}");
        // Stored before the form is opened, as the form picks its group while opening.
        Session->UserOptions().SetAsInteger(vqposUsers::LastAccGroupOption, group);
        auto* users = vqetest::OpenForm<TvqposUsersForm>(Params());
        EXPECT_EQ(users->AccGroupsEdit.Data(), group);
        EXPECT_EQ(SopTags(users->vqposUsersGrid), std::vector<Int64>{2147470011});
        // The choice goes through 0 and back, so the option checked after closing has to hold the
        // last group chosen and not the empty one in between.
        users->AccGroupsEdit.SetData(0);
        users->AccGroupsEdit.SetData(group);
        users->Close();
        prmdbformtest::Drain();
        EXPECT_EQ(Session->UserOptions().GetAsInteger(vqposUsers::LastAccGroupOption), group);
    }
    {
        SCOPED_TRACE("the accounts' settings closed unchanged rewrite the same rows");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (2147470021, 'Al Waha', 'A2')");
        Exec("insert into \"VqposAccInfo\" (\"CanfAccount\", \"CanfNumber\", \"CanfDiscount\", \"CanfLimit\") "
             "values (2147470021, 0, 2.5, 1000)");
        const std::string rows = "select string_agg(\"CanfAccount\" || ':' || \"CanfDiscount\" || ':' || "
                                 "\"CanfLimit\", ' ') from \"VqposAccInfo\"";
        // The account, discount and limit are compared as one text, so a value changed by a load
        // and save without edits shows.
        const std::string before = Sql(rows);
        auto form = std::make_unique<TVqposAccInfoForm>();
        form->UpdateParams(Params());
        EXPECT_EQ(form->AccInfoGrid.RowCount(), 1);
        EXPECT_TRUE(form->CloseQuery());
        form.reset();
        EXPECT_EQ(Sql(rows), before);
    }
    {
        SCOPED_TRACE("the grants editor writes nothing on cancel");
        Exec("insert into \"VqposRules\" (\"CprlID\", \"CprlName\") values (71, 'كاشير')");
        const std::string grants = "select coalesce(\"CprlGrants\", '') from \"VqposRules\" where \"CprlID\" = 71";
        Integer rows = 0;
        // The handler is set before EditGrants opens the dialog, and the second opening gets a
        // handler of its own. Both allow everything and differ only in the result, so it is the
        // cancel alone that keeps the grants unwritten.
        vqetest::OnDialog<TVqposEditGrantsForm>([&](TVqposEditGrantsForm& vForm) {
            rows = vForm.PrivilegesGrid.RowCount();
            vForm.PrivilegesGrid.UpdateAllowDeny(TCustomPermissionsGrid::urAllow);
            vForm.SetModalResult(mrCancel);
        });
        EXPECT_FALSE(VqposSettingCards::EditGrants(71));
        // The count starts at 0 and is filled by the handler. The check therefore also fails if
        // the dialog never opened, in which case the empty grants below would prove nothing.
        EXPECT_GT(rows, 0) << "the POS privileges listed";
        EXPECT_EQ(Sql(grants), "");
        vqetest::OnDialog<TVqposEditGrantsForm>([&](TVqposEditGrantsForm& vForm) {
            vForm.PrivilegesGrid.UpdateAllowDeny(TCustomPermissionsGrid::urAllow);
            vForm.SetModalResult(mrOk);
        });
        EXPECT_TRUE(VqposSettingCards::EditGrants(71));
        EXPECT_NE(Sql(grants), "");
    }
}

TEST_F(TsyncplugOwnPosTest, TheOfferEditorsExcludeTheirAmountsAndStoreAnOfferOnlyOnOK) {
    {
        SCOPED_TRACE("the item editor's rules of exclusion");
        auto form = std::make_unique<TEditVqposOfrItemForm>();
        form->UpdateParams(Params());
        TvqposOfferItem item;
        form->Load(item);
        // Each amount typed clears the one before it: the total of 40 empties the quantity 5, and
        // the bill total of 100 empties the 40. What remains is 100, raw 1000000.
        form->WhenMatQntEdit.SetText("5");
        form->WhenMatTotalEdit.SetText("40");
        EXPECT_EQ(form->WhenMatQntEdit.AsCurrency(), Currency()) << "a material total clears a quantity";
        form->WhenTotalEdit.SetText("100");
        EXPECT_EQ(form->WhenMatTotalEdit.AsCurrency(), Currency()) << "a bill total clears a material total";
        EXPECT_EQ(form->WhenTotalEdit.AsCurrency(), Currency::FromRaw(1000000));
        form->DiscountRateEdit.SetText("10");
        form->DiscountTaxChk.SetChecked(true);
        EXPECT_EQ(form->DiscountRateEdit.AsDouble(), 0.0) << "the tax clears the rate";
        form->DiscountEdit.SetText("5");
        EXPECT_FALSE(form->DiscountTaxChk.Checked()) << "an amount unticks the tax";
        // Unticking the tax doesn't bring the earlier rate of 10 back.
        EXPECT_EQ(form->DiscountRateEdit.AsDouble(), 0.0);
        struct TCase {
            const char* Name;
            const char* ItemName;
            const char* Rate;
            const char* Amount;
            bool Tax;
            bool Passes;
        };
        // An item passes with a name and at least one discount, and the tax box counts as one. The
        // first case has a rate of 10, so it can fail only for its missing name.
        const TCase cases[] = {
            {"no name", "", "10", "", false, false},
            {"no discount at all", "عرض", "", "", false, false},
            {"only the tax box", "عرض", "", "", true, true},
            {"a rate", "عرض", "12.5", "", false, true},
        };
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Name);
            form->NameEdit.SetText(c.ItemName);
            // The cases share one form, so the discounts of the last one are emptied first. Only
            // then is the case's own value set, since setting one discount may clear another.
            form->DiscountRateEdit.SetText("");
            form->DiscountEdit.SetText("");
            form->DiscountTaxChk.SetChecked(false);
            if (*c.Rate != '\0') form->DiscountRateEdit.SetText(c.Rate);
            if (c.Tax) form->DiscountTaxChk.SetChecked(true);
            form->SetModalResult(mrOk);
            EXPECT_EQ(form->CloseQuery(), c.Passes) << ::testing::PrintToString(Boxer->Messages);
        }
    }
    // An offer of two items, stored by the agent.
    TdasAgent& agent = *dasClasses::dasAgent();
    Int64 id = 0;
    {
        TvqposOffer offer;
        offer.Name = "عرض O'Neil";
        offer.Code = "OF1";
        for (const char* name : {"خصم القهوة", "خصم الفاتوره"}) {
            auto item = std::make_unique<TvqposOfferItem>();
            item->Name = name;
            item->DiscountRate = 10;
            offer.Add(std::move(item));
        }
        prmDB::TRExecute(*Session->Transaction(), [&] { id = agent.PostVqposOffer(offer); });
        // Builds a new offer from what was stored, owned by the caller. The second item's name
        // shows that the order of the items survives as well.
        const std::unique_ptr<TvqposOffer> back = agent.CreateVqposOffer(id);
        ASSERT_EQ(back->Count(), 2) << "CofrData reads back the items it wrote";
        EXPECT_EQ(back->Items(1)->Name, "خصم الفاتوره");
    }
    auto* list = vqetest::OpenForm<TVqposOffersForm>(Params());
    ASSERT_EQ(SopTags(list->OffersGrid), std::vector<Int64>{id});
    {
        SCOPED_TRACE("the find text: the id finds it, a quote is searched literally");
        struct TCase {
            std::string Text;
            size_t Found;
        };
        // The offer is found by its ID, a part of its name or its code, and an empty text lists it
        // again. The fourth and fifth cases also show that the search recovers after one without a
        // result. Here the new text filters at once, with no Reload.
        const TCase cases[] = {{std::to_string(id), 1}, {"O'Neil", 1}, {"x' or '1'='1", 0}, {"OF1", 1}, {"", 1}};
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Text);
            list->FindEdit.SetText(c.Text);
            EXPECT_EQ(static_cast<size_t>(list->OffersGrid.RowCount()), c.Found);
        }
    }
    const std::string data = "select \"CofrData\" from \"VqposOffers\" where \"CofrID\" = " + std::to_string(id);
    // The stored text itself is kept, so even a rewrite with the same items in another form would
    // be noticed after the cancel.
    const std::string before = Sql(data);
    {
        SCOPED_TRACE("an item deleted, then the offer cancelled: the stored offer stays");
        // EditOffer works on the current row, so it is set first. The deletion inside the dialog
        // takes the count from two to one, but only in the dialog's own data until OK is given.
        list->OffersGrid.SetCurRow(0);
        vqetest::OnDialog<TEditVqposOfferForm>([](TEditVqposOfferForm& vForm) {
            vForm.OfrItemsGrid.SetCurRow(0);
            vForm.DeleteItemClick();
            EXPECT_EQ(vForm.OfrItemsGrid.RowCount(), 1);
            vForm.SetModalResult(mrCancel);
        });
        list->EditOffer();
        EXPECT_EQ(Sql(data), before);
    }
    {
        SCOPED_TRACE("a change confirmed shows at once");
        vqetest::OnDialog<TEditVqposOfferForm>([](TEditVqposOfferForm& vForm) {
            vForm.NameEdit.SetText("عرض الصيف");
            vForm.SetModalResult(mrOk);
        });
        // A double click opens the same editor as EditOffer, so the handler is for the same form.
        list->OffersGrid.DblClick();
        EXPECT_EQ(list->NameCol->GetText(0), "عرض الصيف");
        // Two items after a change of name alone: the save carries the items over, and the
        // deletion cancelled before has left no trace.
        EXPECT_EQ(agent.CreateVqposOffer(id)->Count(), 2);
    }
}
