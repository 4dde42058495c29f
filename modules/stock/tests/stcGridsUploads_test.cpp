// The bill uploader grid, the gateway's log dialog and the inbound messages
// grid, offscreen, on the bill-sending firm (stcSendingFirm.h): bill A sent
// before, bill B never sent, bill C to a customer whose only phone the
// gateway refuses.
#include "modules/stock/grids/stcGridsUploads.h"
#include "modules/stock/forms/stcUploaderLogs.h"
#include "modules/stock/tests/stcSendingFirm.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/engines/prmLangs.h"
#include "framework/grids/prmAgenda.h"
#include "framework/grids/prmColumns.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <QImage>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class TstcUploadsGridTest : public stctest::TstcSendingFirmTest {
public:
    // The three bills are made in the order A, B, C, so their ids grow and "newest first" lists C,
    // B, A. Bill C goes to the account with the phone 0507777779, by which the filter test finds
    // it.
    void SetUp() override {
        TstcSendingFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Run("update \"Accounts\" set \"AccIsContact\" = true where \"ElmID\" = 502");
        Phones(502, {"0507777779"});
        BillA = Sale(stctest::kindSale, stctest::accCustomer, true, "1");
        BillB = Sale(stctest::kindSale, stctest::accCustomer, true, "2");
        BillC = Sale(stctest::kindSale, stctest::accSupplier, true, "3");
        // A counts as sent because of this log row alone; no upload is run for it. The tests that
        // count the whole table start from this one row.
        Run("insert into \"Uploads\" (\"UpsAgent\", \"UpsGuid\", \"UpsID\", \"UpsNumber\", \"UpsCode\", \"UpsKey\") "
            "values ('vqFiler', 'Bills', " +
            std::to_string(BillA) + ", 32, '0501234567', 'k-old')");
    }
    // Each call makes and loads a new grid, so ticks and colours from an earlier one are not
    // carried over.
    std::unique_ptr<TBilUploaderGrid> Grid(bool vShowSent) {
        std::unique_ptr<TBilUploaderGrid> grid = rtl::New<TBilUploaderGrid>();
        TManagedParams params;
        params.GetData("ShowSent").SetAsBoolean(vShowSent);
        params.GetData("Period").SetAsInteger(drFull);
        grid->Load(params);
        return grid;
    }
    // The ids are joined in row order, so a comparison checks the sorting as well as the content.
    // An empty grid gives an empty text.
    static std::string Ids(const TstcUploaderGrid& vGrid) {
        std::string ids;
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            ids += (ids.empty() ? "" : ",") + std::to_string(vGrid.IDCol->GetCells(row)->GetAsInt64());
        return ids;
    }
    // Gives -1 for a bill that is not listed. The tests look rows up by id because a row's
    // position depends on which bills are shown.
    static Integer RowOf(const TstcUploaderGrid& vGrid, Int64 vID) {
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            if (vGrid.IDCol->GetCells(row)->GetAsInt64() == vID) return row;
        return -1;
    }
    // The tick is written through the cell, as a change the grid can react to and take back.
    // GetForceCells is used because the cell may not exist yet.
    static void Tick(TstcUploaderGrid& vGrid, Integer vRow, bool vOn = true) {
        vGrid.CheckedCol->GetForceCells(vRow)->SetAsBoolean(vOn);
    }
    // A cell that does not exist counts as not ticked.
    static bool Ticked(const TstcUploaderGrid& vGrid, Integer vRow) {
        return vGrid.CheckedCol->GetCells(vRow) != nullptr && vGrid.CheckedCol->GetCells(vRow)->GetAsBoolean();
    }
    // Counts a bill's log rows whether or not the gateway took the message, so failed attempts
    // show here too.
    std::string UploadsOf(Int64 vID) {
        return Sql("select count(*) from \"Uploads\" where \"UpsID\" = " + std::to_string(vID));
    }

    Int64 BillA = 0, BillB = 0, BillC = 0;
};

TEST_F(TstcUploadsGridTest, UnsentBillsAloneUnlessTheSentAreAskedFor) {
    const std::unique_ptr<TBilUploaderGrid> unsent = Grid(false);
    EXPECT_EQ(Ids(*unsent), std::to_string(BillC) + "," + std::to_string(BillB)) << "newest first, A was sent";
    const std::unique_ptr<TBilUploaderGrid> all = Grid(true);
    ASSERT_EQ(Ids(*all), std::to_string(BillC) + "," + std::to_string(BillB) + "," + std::to_string(BillA));
    const Integer a = RowOf(*all, BillA);
    EXPECT_TRUE(all->SentCol->GetCells(a)->GetAsBoolean());
    EXPECT_EQ(all->Columns()->GetRows(a)->Color(), stcGridsUploads::SentColor);
    // The row's name carries the text of the upload log, which holds the key stored in SetUp.
    EXPECT_NE(all->Columns()->GetRows(a)->Name().find("k-old"), std::string::npos) << "the upload log";
    EXPECT_EQ(all->MunNumberCol->GetCells(a)->GetAsString(), "1");
    EXPECT_EQ(all->PhoneCol->GetCells(a)->GetAsString(), "0501234567,0501234569");
    EXPECT_EQ(all->MunimentCol->GetCells(a)->GetAsData64(), stctest::kindSale);
    // RefID is the id of the bill's voucher, not of the bill itself.
    EXPECT_EQ(all->Columns()->GetRows(a)->GetParams("RefID").AsInt64(),
              std::stoll(Sql("select \"VouID\" from \"Vouchers\" where \"VouRefID\" = " + std::to_string(BillA))));

    TManagedParams params;
    params.GetData("ShowSent").SetAsBoolean(true);
    params.GetData("Period").SetAsInteger(drFull);
    params.GetData("Filter").SetAsString("0507777779");
    all->Load(params);
    EXPECT_EQ(Ids(*all), std::to_string(BillC)) << "the filter reads the phones";
    // As a piece of SQL this text would end the literal, make the condition true and comment out
    // the rest, and all the bills would be listed. As a value it matches none.
    params.GetData("Filter").SetAsString("x' or true --");
    all->Load(params);
    EXPECT_EQ(Ids(*all), "") << "the filter is a value, not SQL";
}

TEST_F(TstcUploadsGridTest, TheTicksSendWhatMayBeSentAndFailuresStayTicked) {
    const std::unique_ptr<TBilUploaderGrid> grid = Grid(true);
    EXPECT_TRUE(grid->Resend()) << "the administrator holds every right";
    // With nothing ticked the call gives false and writes no log row.
    EXPECT_FALSE(grid->UploadSelected()) << "nothing ticked";
    EXPECT_EQ(Sql("select count(*) from \"Uploads\""), "1");

    const Integer b = RowOf(*grid, BillB), c = RowOf(*grid, BillC);
    Tick(*grid, b);
    Tick(*grid, c);
    // The result is true although C was refused; it says that there was something to send, not
    // that all of it arrived. The later call with C alone ticked gives true as well.
    ASSERT_TRUE(grid->UploadSelected());
    EXPECT_EQ(grid->Columns()->GetRows(b)->Color(), stcGridsUploads::SentColor);
    EXPECT_EQ(grid->Columns()->GetRows(b)->Name(), "k-1") << "the key of the phone the gateway took";
    EXPECT_FALSE(Ticked(*grid, b));
    EXPECT_TRUE(grid->SentCol->GetCells(b)->GetAsBoolean());
    EXPECT_EQ(grid->Columns()->GetRows(c)->Color(), stcGridsUploads::FailedColor);
    EXPECT_TRUE(Ticked(*grid, c)) << "a failed row stays ticked";
    EXPECT_EQ(UploadsOf(BillC), "1");
    // B lost its tick when it was sent, so C is the one row left for this round.
    ASSERT_TRUE(grid->UploadSelected());
    EXPECT_EQ(UploadsOf(BillC), "2") << "and is tried again";
    // B has two log rows after one round and C one, in line with the customer's two phones and C's
    // single one. The second round brings C to 2 and leaves B at 2.
    EXPECT_EQ(UploadsOf(BillB), "2") << "B is not sent twice: its tick went";
}

TEST_F(TstcUploadsGridTest, WithoutTheResendRightASentRowCannotBeTicked) {
    // The kind is built just to learn its seed name, which the user's rules must quote to grant a
    // right on it.
    std::unique_ptr<TSaleBillMuniment> kind = rtl::New<TSaleBillMuniment>();
    kind->SetID(stctest::kindSale);
    // The password is stored as a hash, as the login compares it. The rules name one kind, with a
    // level that lets the seller list the bills and tick unsent ones but not send one again.
    Run("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", \"UsrRules\") "
        "values ('seller', 'seller', false, '" +
        vqeSessions::HashPassword("pw") + "', '[{\"Name\":\"" + kind->SeedName() + "\",\"Security\":2}]')");
    LogInAs("seller");
    // A fatal failure inside LogInAs returns from that function alone. Going on would run the
    // checks under the administrator, who may resend.
    if (HasFatalFailure()) return;
    // The grid is made after the login, so its rights are the seller's.
    const std::unique_ptr<TBilUploaderGrid> grid = Grid(true);
    EXPECT_FALSE(grid->Resend());
    const Integer a = RowOf(*grid, BillA), b = RowOf(*grid, BillB);
    // A has to be listed, or the check that its tick springs back would say nothing about a sent
    // row.
    ASSERT_GE(a, 0);
    Tick(*grid, a);
    EXPECT_FALSE(Ticked(*grid, a)) << "the tick springs back on a sent row";
    Tick(*grid, b);
    EXPECT_TRUE(Ticked(*grid, b));
}

TEST_F(TstcUploadsGridTest, IncompleteSettingsSendNothing) {
    Gateway("");
    const std::unique_ptr<TBilUploaderGrid> grid = Grid(true);
    Tick(*grid, RowOf(*grid, BillB));
    EXPECT_FALSE(grid->UploadSelected());
    EXPECT_EQ(Log->CountOf("Invalid vqFilerClientOptions"), 1);
    const std::unique_ptr<TstcUploaderGrid> plain = rtl::New<TstcUploaderGrid>();
    // The gateway settings are complete again, so the next refusal has another cause: the grid has
    // no upload data.
    Gateway("firm");
    const std::unique_ptr<TstcUploaderGrid> noData = rtl::New<TstcUploaderGrid>();
    EXPECT_FALSE(noData->UploadSelected());
    EXPECT_EQ(Log->CountOf("Invalid upload data"), 1) << "the generic grid names no report";
    // Still the one row from SetUp, so neither refusal logged an upload.
    EXPECT_EQ(Sql("select count(*) from \"Uploads\""), "1");
}

TEST_F(TstcUploadsGridTest, TheLogDialogPagesRoundBothWays) {
    std::vector<std::string> seen;
    // The handler has to be in place before ShowUploaderLogs, which opens the dialog and waits for
    // it to close. The handler then pages through the entries and closes the dialog itself;
    // without its last line the call would not return.
    vqetest::OnDialog<TstcUploaderLogsForm>([&seen](TstcUploaderLogsForm& Form) {
        seen.push_back(Form.IDEdit.Text());
        EXPECT_EQ(Form.NameEdit.Text(), "bill_INV-7.pdf");
        EXPECT_EQ(Form.APINameEdit.Text(), "شركة النور");
        EXPECT_EQ(Form.CreateDateEdit.Text(), "2026-03-05 10:15:30");
        EXPECT_NE(Form.MsgMemo.Text().find("\"status\": \"sent\""), std::string::npos) << Form.MsgMemo.Text();
        // With two entries, Next goes from 1 to 2 and then round to 1, and Prior goes from 1 round
        // to 2. The collected texts record these four stops.
        Form.NextBtn.Click();
        seen.push_back(Form.IDEdit.Text());
        EXPECT_EQ(Form.MsgMemo.Text(), "\"queued\"");
        Form.NextBtn.Click();
        seen.push_back(Form.IDEdit.Text());
        Form.PriorBtn.Click();
        seen.push_back(Form.IDEdit.Text());
        Form.SetModalResult(mrCancel);
    });
    // True although the handler closed the dialog with cancel: the result tells that there were
    // entries to show.
    EXPECT_TRUE(ShowUploaderLogs());
    EXPECT_EQ(seen, (std::vector<std::string>{"L-1  [1/2]", "L-2  [2/2]", "L-1  [1/2]", "L-2  [2/2]"}));

    Gateway("one");
    // Both handlers write to the same vector, so the first dialog's texts are cleared before the
    // second one runs.
    seen.clear();
    vqetest::OnDialog<TstcUploaderLogsForm>([&seen](TstcUploaderLogsForm& Form) {
        // With a single entry, both buttons come round to the same one.
        Form.NextBtn.Click();
        seen.push_back(Form.IDEdit.Text());
        Form.PriorBtn.Click();
        seen.push_back(Form.IDEdit.Text());
        Form.SetModalResult(mrCancel);
    });
    EXPECT_TRUE(ShowUploaderLogs());
    EXPECT_EQ(seen, (std::vector<std::string>{"L-1  [1/1]", "L-1  [1/1]"}));

    Gateway("nobody");
    EXPECT_FALSE(ShowUploaderLogs()) << "no entries: no dialog";
}

TEST_F(TstcUploadsGridTest, TheUploaderGridInBothReadingDirections) {
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    const struct {
        const char* Language;
        TBiDiMode Mode;
        const char* Picture;
        const char* SentTitle;
    } cases[] = {
        {"Arabic", bdRightToLeft, "stc-bill-uploader-rtl.png", "مرسل"},
        {"English", bdLeftToRight, "stc-bill-uploader-ltr.png", "Sent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        // The language is set and loaded before the grid is made, so that the column titles are in
        // it. The object lives for one pass of the loop, and the next pass starts with its own.
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        // The grid takes its direction from the application, so a wrong one here would make the
        // picture and the column check below meaningless.
        ASSERT_EQ(Application()->BiDiMode(), c.Mode);
        const std::unique_ptr<TBilUploaderGrid> grid = Grid(true);
        grid->SetBiDiMode(Application()->BiDiMode());
        // C is refused in both passes, so it can be ticked and sent each time with the same
        // outcome. The picture then shows a failed, an unsent and a sent row together.
        Tick(*grid, RowOf(*grid, BillC));
        ASSERT_TRUE(grid->UploadSelected());
        EXPECT_EQ(grid->SentCol->DisplayText(), c.SentTitle);
        grid->PhoneCol->SetWidth(190); // two numbers
        grid->SetBounds(0, 0, 1600, 140);
        const QImage image = grid->Grab().convertToFormat(QImage::Format_RGB32);
        vqetest::SavePicture(image, pictures, c.Picture);
        // Cells are located by the column's visible position, not by its place in a fixed list.
        const TRect id = grid->GetCellRect(0, grid->IDCol->VisibleIndex());
        const TRect sent = grid->GetCellRect(0, grid->SentCol->VisibleIndex());
        // One check serves both directions: the id column lies left of the sent column when
        // reading from the left, and right of it when reading from the right.
        EXPECT_EQ(id.Left < sent.Left, c.Mode == bdLeftToRight);
    }
}

// --- inbound messages --------------------------------------------------------------------------

TEST_F(TstcUploadsGridTest, NewMessagesRingOnceAndReadOnesShowTheirFirstReader) {
    std::unique_ptr<TstcInbounderGrid> grid = rtl::New<TstcInbounderGrid>();
    // With no messages, the newest date stays 0. The next load relies on this: going from 0 to a
    // first date does not ring.
    grid->Load({});
    EXPECT_EQ(grid->InbDate(), 0.0);
    EXPECT_EQ(grid->RowCount(), 0);
    Run("insert into \"Inbounds\" (\"InbUUID\", \"InbAgent\", \"InbSID\", \"InbCode\", \"InbMessage\", \"InbDate\", "
        "\"InbCreateDate\") values ('u-1', 'vqFiler', 's-1', '0501234567', 'أول', '2026-03-05 10:00', "
        "'2026-03-05 10:01'), ('u-2', 'vqFiler', 's-2', '0501234568', 'ثان', '2026-03-05 11:00', '2026-03-05 11:01')");
    grid->Load({});
    EXPECT_EQ(grid->Rings(), 0) << "the first newest date is stored silently";
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->MessageCol->GetCells(0)->GetAsString(), "ثان") << "newest first";
    // The newest date is still 11:00, equal to the stored one, so the grid stays quiet.
    grid->Load({});
    EXPECT_EQ(grid->Rings(), 0) << "nothing new";
    Run("insert into \"Inbounds\" (\"InbUUID\", \"InbAgent\", \"InbSID\", \"InbCode\", \"InbMessage\", \"InbDate\", "
        "\"InbCreateDate\") values ('u-3', 'vqFiler', 's-3', '0501234569', 'ثالث', '2026-03-05 12:00', "
        "'2026-03-05 12:01')");
    // The new message is dated 12:00, later than the stored 11:00, which rings once.
    grid->Load({});
    EXPECT_EQ(grid->Rings(), 1);
    ASSERT_EQ(grid->RowCount(), 3);

    // Another user read "u-2" first: marking it here shows that user.
    Run("insert into \"Users\" (\"ElmID\", \"ElmName\", \"UsrLoginName\", \"UsrIsCategory\") values (77, 'سارة', "
        "'sara', false)");
    // The reader is written to the table behind the grid's back, so the loaded row still looks
    // unread when it is marked.
    Run("update \"Inbounds\" set \"InbUser\" = 77 where \"InbUUID\" = 'u-2'");
    // Newest first puts u-3 in row 0, u-2 in row 1 and u-1 in row 2.
    grid->SetCurCell(1, 0, false, false);
    ASSERT_EQ(grid->CurrGridRow()->Name(), "u-2");
    // Marking keeps a reader who is already stored and shows that name, so the cell gets the other
    // user and not the administrator.
    grid->MarkCurrentReaded();
    EXPECT_EQ(grid->UserCol->GetCells(1)->GetAsString(), "سارة");
    EXPECT_EQ(grid->Columns()->GetRows(1)->Color(), stcGridsUploads::ReadColor);
    // The stored reader is cleared while the grid still shows the row as read. Had the second call
    // reached the database, the administrator's id would stand there instead of null.
    Run("update \"Inbounds\" set \"InbUser\" = null where \"InbUUID\" = 'u-2'");
    grid->MarkCurrentReaded();
    EXPECT_EQ(Sql("select coalesce(\"InbUser\"::text, 'null') from \"Inbounds\" where \"InbUUID\" = 'u-2'"), "null")
        << "a row marked already calls nothing";

    grid->SetCurCell(0, 0, false, false);
    grid->MarkCurrentReaded();
    // No one has read u-3 yet, so marking it stores the user who is logged in. The comparison is
    // made in SQL, where PostgreSQL gives true as "t".
    EXPECT_EQ(Sql("select \"InbUser\" = (select \"ElmID\" from \"Users\" where \"UsrLoginName\" = '" +
                  std::string(vqetest::sAdminName) + "') from \"Inbounds\" where \"InbUUID\" = 'u-3'"),
              "t");
    // The list follows the table and not the earlier colours: u-2 had its reader cleared and so
    // stays listed with u-1, while u-3 is hidden.
    grid->SetShowReaded(false);
    EXPECT_EQ(grid->RowCount(), 2) << "read messages are hidden: u-3 read now, u-2 unread again";
    grid->SetShowReaded(true);
    EXPECT_EQ(grid->RowCount(), 3);
}

} // namespace
