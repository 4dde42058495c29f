/*
 * Checks how a lookup edit turns typed text into a record's key and a key into text, against test
 * databases whose keys do not fit 32 bits. TAccountsLookup supplies the transaction and answers
 * the browse window, so no window opens. Complete looks the text up, SetData goes the other way,
 * and ReadData and WriteData pass the key to and from database commands. A key of 0 means that no
 * record is chosen.
 */
#include "framework/dbcontrols/prmLookupEdit.h"

#include "framework/dbcontrols/tests/prmLookupTestEdit.h"

#include "framework/controls/tests/prmCtrlsTestKeys.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

using namespace prmlookuptest;

// GoogleTest makes a new fixture for each test, so Boxer starts with no messages and the message
// counts hold for one test alone.
class PrmLookupEdit : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
    }
    void TearDown() override {
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        // Runs after the test's edits and forms are destroyed and delivers the Qt events still
        // queued, so that they do not run during the next test.
        QCoreApplication::sendPostedEvents();
    }
    std::shared_ptr<TRecordingBoxer> Boxer = std::make_shared<TRecordingBoxer>();
};

TEST_F(PrmLookupEdit, AKeyShowsItsRecordAndAMissingKeyTwentyAsterisks) {
    TPGLookupDB db;
    TAccountsLookup edit(db);
    edit.SetData(Base + 11);
    EXPECT_EQ(edit.Text(), "11" + Dash + CashName);
    edit.SetData(Base + 999);
    EXPECT_EQ(edit.Text(), "[********************]");
    edit.SetData(0);
    EXPECT_EQ(edit.Text(), "");
    // Without a code field the text is the name alone, with no separator.
    edit.CodeField.clear();
    edit.SetData(Base + 112);
    EXPECT_EQ(edit.Text(), "cash box");
}

TEST_F(PrmLookupEdit, CompletionKeepsTheWholeKey) {
    TPGLookupDB db;
    TAccountsLookup edit(db);
    edit.SetText("111");
    edit.Complete(false);
    // 5000000111 does not fit 32 bits: the edit keeps it whole
    EXPECT_EQ(edit.Data(), Base + 111);
    // Dash.size() counts bytes, five for the two blanks and the dash, so the first eight bytes are
    // compared: the code and the separator, whatever the name is.
    EXPECT_EQ(edit.Text().substr(0, 3 + Dash.size()), "111" + Dash);
    // In SQL LIKE an underscore stands for one character, and 1_ would then fit 11 and 12. It must
    // not find a record, and the key from the first completion has to go.
    edit.SetText("1_");
    edit.Complete(false);
    EXPECT_EQ(edit.Data(), 0);
}

TEST_F(PrmLookupEdit, AnAmbiguousCompletionTakesTheBrowsersPick) {
    TSQLiteLookupDB db;
    TAccountsLookup edit(db);
    edit.BrowsePick = Base + 12;
    edit.BrowseText = "12" + Dash + "picked";
    // More than one record fits 1, so Complete opens the browser. The edit takes the text that the
    // browser hands back, "picked", and not the record's own name.
    edit.SetText("1");
    edit.Complete(false);
    EXPECT_EQ(edit.Browsed, 1);
    EXPECT_EQ(edit.Data(), Base + 12);
    EXPECT_EQ(edit.Text(), "12" + Dash + "picked");
}

TEST_F(PrmLookupEdit, ARequiredEditWithTextAndNoKeySaysNoData) {
    TPGLookupDB db;
    TprmForm form;
    form.SetBounds(0, 0, 400, 200);
    TAccountsLookup edit(db);
    edit.SetParent(&form);
    edit.SetRequire(true);
    form.Show();
    edit.SetFocus();
    edit.SetText("zzz");
    // The update first tries to complete the text; when no key is found it shows the message with
    // the text appended and aborts.
    EXPECT_THROW(edit.InternalUpdateData(), EAbort);
    ASSERT_EQ(Boxer->Messages.size(), 1u);
    EXPECT_EQ(Boxer->Messages[0], "No Datazzz");
    EXPECT_EQ(edit.Data(), 0);
    // with a key found nothing is said
    edit.SetText("12");
    EXPECT_NO_THROW(edit.InternalUpdateData());
    EXPECT_EQ(edit.Data(), Base + 12);
    EXPECT_EQ(Boxer->Messages.size(), 1u);
    // Both objects live on the test's stack, so the edit is taken off the form before either is
    // destroyed.
    edit.SetParent(nullptr);
}

TEST_F(PrmLookupEdit, TwoTrailingBlanksAskTheDropDownForNothing) {
    TPGLookupDB db;
    TAccountsLookup edit(db);
    edit.SetText("cash  ");
    const TprmLookupStatement nothing = edit.GetDroopySQL(0, 5);
    ASSERT_EQ(edit.DroopyTexts.size(), 1u);
    // The typed text is swapped for this one before it reaches DoUpdateSQL, so the drop-down
    // searches for something no account is expected to hold.
    EXPECT_EQ(edit.DroopyTexts[0], "x_o_x");
    edit.SetText("cash");
    edit.GetDroopySQL(0, 5);
    EXPECT_EQ(edit.DroopyTexts.back(), "cash");
}

// SelStart and SelLength count characters, not bytes: the merged text below has 12 of them but 21
// bytes in UTF-8 (2 + 5 + 14).
struct TLookupTextCase {
    std::string Text;
    Integer SelStart, SelLength;
    Int64 Data;
    std::string Smart;
};

TEST_F(PrmLookupEdit, LookupTextFollowsTheCaretAndTheSelection) {
    TPGLookupDB db;
    TprmForm form;
    const std::string merged = "11" + Dash + CashName; // 2 + 3 + 7 units
    const TLookupTextCase cases[] = {
        {merged, 1, 0, 0, "11"},             // caret before the separator: the code
        {merged, 8, 0, 0, CashName},         // after it: the name
        {merged, 0, 12, 0, "11   " + CashName}, // the whole text selected: the separator a blank
        {merged, 8, 0, Base + 11, ""},       // a key and no selection: nothing
        {merged, 0, 2, Base + 11, "11"},     // a key and a selection differing from the text
        {"o'brien", 7, 0, 0, "o'brien"},     // quotes stay: the text is bound
    };
    for (const TLookupTextCase& c : cases) {
        SCOPED_TRACE(c.Text + " " + std::to_string(c.SelStart));
        TAccountsLookup edit(db);
        edit.SetParent(&form);
        edit.SetInfo(c.Text, c.Data);
        edit.SetSelStart(c.SelStart);
        edit.SetSelLength(c.SelLength);
        EXPECT_EQ(edit.LookupText(true), c.Smart);
        // Without the smart mode the caret, the selection and the key play no part: the result is
        // the name part of the text.
        EXPECT_EQ(edit.LookupText(false), prmDBCtrls::ExtractNamePart(c.Text));
        edit.SetParent(nullptr);
    }
}

TEST_F(PrmLookupEdit, TheHelperKeepsTheSettingsOfItsFirstUse) {
    TPGLookupDB db;
    TAccountsLookup edit(db);
    edit.SetText("12");
    edit.Complete(false);
    EXPECT_EQ(edit.Data(), Base + 12);
    // The helper was built by the first Complete and still looks for AccID, so the wrong column
    // does no harm here. Fields have to be set before the first lookup to take effect.
    edit.KeyField = "NoSuchColumn";
    edit.SetText("111");
    edit.Complete(false);
    EXPECT_EQ(edit.Data(), Base + 111);
    EXPECT_EQ(edit.DBSQLHelper().KeyField, "AccID");
}

TEST_F(PrmLookupEdit, RootLeachOffersOnlyRecordsWithoutParent) {
    TPGLookupDB db;
    TAccountsLookup edit(db);
    edit.SetLeach(lchRoot);
    edit.SetText("11");
    edit.Complete(false);
    EXPECT_EQ(edit.Data(), 0); // 11 has a parent
    edit.SetText("2");
    edit.Complete(false);
    EXPECT_EQ(edit.Data(), Base + 2);
}

TEST_F(PrmLookupEdit, TheKeyIsReadAndWrittenAsA64BitValue) {
    TPGLookupDB db;
    TAccountsLookup edit(db);
    edit.SetFieldData("AccParent");
    EXPECT_EQ(edit.GetDBField(), "AccParent");
    // An ASSERT that fails inside the lambda leaves only the lambda; the checks after Reading
    // still run.
    prmDBSQLHelper::Reading(*db.Transaction, [&] {
        auto command = db.Transaction->CreateCommand(
            "select \"AccParent\", ?Name as \"AccText\" from " + prmSQL::GDBName(TSQLName(db.Table)).str() +
            " where \"AccID\" = " + std::to_string(Base + 111));
        // The text column is bound empty, so the text shown later has to come from the record of
        // the key. Row 111 has 11 as its parent, which is why the edit ends up with Base + 11.
        command->Param("Name")->SetAsString("");
        ASSERT_TRUE(command->Execute(true));
        edit.ReadData(0, command.get(), command->Field("AccParent"));
    });
    EXPECT_EQ(edit.Data(), Base + 11);
    EXPECT_EQ(edit.Text(), "11" + Dash + CashName);

    prmDBSQLHelper::Reading(*db.Transaction, [&] {
        auto command = db.Transaction->CreateCommand("select cast(?Key as bigint) as k");
        TkvcParam* key = command->Param("Key");
        edit.WriteData(0, command.get(), key, db.Transaction.get());
        ASSERT_TRUE(command->Execute(true));
        EXPECT_EQ(command->Field("k")->GetAsInt64(), Base + 11);
        edit.ClearData();
        // A cleared edit writes null and not 0, so that no row points to a record with key 0.
        edit.WriteData(0, command.get(), key, db.Transaction.get());
        // The command is closed before it runs again with the parameter's new value.
        command->Close();
        ASSERT_TRUE(command->Execute(true));
        EXPECT_TRUE(command->Field("k")->GetIsNull());
    });
}

} // namespace
