// The e-mail compose form on a firm database with an e-mail account of the
// administrator's: what an answer, a forward and a draft bring into the form,
// the checks of sending (an address must be valid, an empty subject or body
// only warns), the page's script that carries a body as text, and what is
// stored: a draft rewritten and sent, a new e-mail or draft, an answer linked
// to its e-mail. The form in the running browser is the browser program's.
#include "modules/agenda/agnEditEmail.h"
#include "modules/agenda/agnGrids.h"
#include "modules/agenda/tests/agnFormsTesting.h"

#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlStreams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Adds e-mail account 7 to the firm database, links it to the session's user and logs the agent in
// before each test. The helpers then store a received e-mail with two attachments, open the form
// on it for a given action and flatten its attachment list to strings. Tests either question the
// form without showing it or call StoreEmail and read the rows back with SQL.
class TagnEditEmailTest : public agnformstest::TagnFormsTest {
protected:
    void SetUp() override {
        agnformstest::TagnFormsTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that call, so it has to be
        // asked for here before the inserts use the session.
        if (IsSkipped() || HasFatalFailure()) return;
        Run("insert into \"EmailAccounts\" (\"ElaID\", \"ElaName\", \"ElaEmail\") values (7, 'مكتب الرياض', "
            "'riyadh@example.org')");
        // The link row names account 7, so it follows the account's own insert.
        Run("insert into \"UserEmails\" (\"UemlUser\", \"UemlAccount\", \"UemlNumber\") values (" +
            std::to_string(Session->UserID()) + ", 7, 0)");
        Agent = &LogIn();
    }
    // A received e-mail with a body that closes a script element, a PDF and an inline image.
    Int64 Received() {
        const std::string kind = std::to_string(Agent->LookupEmailMuniment());
        // The returning clause hands back the new document's key as text, which stoll turns into
        // the id that the attachments and the form use.
        const Int64 id = std::stoll(
            Sql("insert into \"viewEmails\" (\"DocName\", \"DocMuniment\", \"EmlAccount\", \"EmlAddress\", "
                "\"EmlSubject\", \"EmlDate\", \"EmlDirection\", \"EmlBody\") values ('عرض سعر', " +
                kind +
                ", 7, 'client@example.com', 'عرض سعر', now(), 1, '<p>مرحبا</p></script><script>x()</script>') "
                "returning \"DocID\""));
        // The order counts: the forward test expects the PDF first. The image has a name in angle
        // brackets and no extension, and it is the one an answer keeps.
        Attach(id, "تقرير", ".pdf");
        Attach(id, "<image001.png@01DA>", "");
        return id;
    }
    void Attach(Int64 vEmail, const std::string& vName, const std::string& vExtension) {
        TAttachmentsRec rec;
        rec.Guid = "Documents";
        // RefMuniment and RefID together tie the attachment to its e-mail, so the muniment must be
        // the one Received stored the document under.
        rec.RefMuniment = Agent->LookupEmailMuniment();
        rec.RefID = vEmail;
        rec.Name = vName;
        rec.Caption = vName;
        rec.Extension = vExtension;
        TStringStream content;
        content.WriteString("محتوى");
        // Writing leaves the position at the end of the stream; it is rewound so that the content
        // can be read from its first byte.
        content.SetPosition(0);
        rec.Size = content.Size();
        (void)Session->InsertAttachemnt(rec, content);
    }
    static std::vector<std::string> Values(const TagnAttathemtsList& vList) {
        std::vector<std::string> values;
        for (Integer i = 0; i < vList.Count(); ++i)
            values.push_back(TagnAttathemtsList::AttValue(*vList.Items()->Items(i)));
        return values;
    }
    // The form gets its e-mail and action first and its parameters after that. A vID of 0 with
    // eeaEdit stands for a new e-mail.
    TagnEditEmailForm* Form(Int64 vID, TEmailEditAction vAction) {
        auto* form = TprmForm::CreateModal<TagnEditEmailForm>();
        form->Init(vID, vAction);
        form->UpdateParams(prmClasses::MakeParams());
        return form;
    }

    // Borrowed from LogIn and not deleted here; Received and Attach need it set.
    TagnAgent* Agent = nullptr;
};

TEST_F(TagnEditEmailTest, AnAnswerTakesTheInlineImagesAForwardEveryAttachmentAndNoAddress) {
    const Int64 id = Received();
    TagnEditEmailForm* reply = Form(id, eeaReply);
    EXPECT_EQ(reply->AddressEdit.Text(), "client@example.com");
    EXPECT_EQ(reply->SubjectEdit.Text(), prmLangs::_(agnEditEmail::ReplyMsg) + ": عرض سعر");
    // One of the two attachments comes along: the PDF stays behind in an answer.
    EXPECT_EQ(Values(reply->AttList), std::vector<std::string>{"<image001.png@01DA>"});

    TagnEditEmailForm* forward = Form(id, eeaForward);
    EXPECT_EQ(forward->AddressEdit.Text(), "");
    EXPECT_EQ(forward->SubjectEdit.Text(), prmLangs::_(agnEditEmail::ForwardMsg) + ": عرض سعر");
    // AttValue joins name and extension, "تقرير" and ".pdf". The outer parentheses keep the macro
    // from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(Values(forward->AttList), (std::vector<std::string>{"تقرير.pdf", "<image001.png@01DA>"}));
    // Messages gather across calls, so they are emptied before each check that compares them.
    ClearMessages();
    EXPECT_FALSE(forward->ValidateClose(mrOk)) << "sent without an address";
    EXPECT_EQ(Errors, std::vector<std::string>{prmLangs::_(agnEditEmail::InvalidAddressMsg)});
    ClearMessages();
    EXPECT_FALSE(forward->ValidateClose(mrYes)) << "nor saved as a draft";
    ClearMessages();
    EXPECT_TRUE(forward->ValidateClose(mrCancel));
    EXPECT_TRUE(Errors.empty() && Warnings.empty());
}

TEST_F(TagnEditEmailTest, TheBodyReachesThePageAsTextWithTheSeparatorAndTheUsersTemplates) {
    // Both templates have class 10 and differ in their user: the first is the session user's, the
    // second has null and must stay out of the page.
    Run("insert into \"HTMLTemplates\" (\"HtplName\", \"HtplBody\", \"HtplClass\", \"HtplUser\") values ('تحية', "
        "'<p>مع التحية</p>', 10, " +
        std::to_string(Session->UserID()) + "), ('لغيره', 'x', 10, null)");
    TagnEditEmailForm* reply = Form(Received(), eeaReply);
    const std::string script = reply->PageScript();
    // An HTML parser ends a script element at the first closing tag, even inside a string literal,
    // so the body must not carry one literally.
    EXPECT_EQ(script.find("</script"), std::string::npos) << "no text of the body ends the page's script";
    EXPECT_EQ(script.find("<script>x()"), std::string::npos);
    EXPECT_NE(script.find("\\u003c/script\\u003e"), std::string::npos);
    EXPECT_NE(script.find("\"word\":\"send\""), std::string::npos);
    EXPECT_NE(script.find("\"word\":\"draft\""), std::string::npos);
    EXPECT_NE(script.find("\"title\":\"تحية\""), std::string::npos) << "the user's own template";
    EXPECT_EQ(script.find("لغيره"), std::string::npos) << "not another's";
    EXPECT_EQ(agnEditEmail::OriginSeparator("النص الأصلي"), "<br><br><p>" + std::string(53, '-') + "النص الأصلي</p>");
}

TEST_F(TagnEditEmailTest, ADraftWithoutSubjectWarnsAndIsSavedAndAnAnswerIsLinked) {
    TagnEditEmailForm* form = Form(0, eeaEdit);
    form->AddressEdit.SetText("client@example.com");
    ClearMessages();
    EXPECT_TRUE(form->ValidateClose(mrYes)) << "warnings do not block";
    EXPECT_TRUE(Errors.empty());
    // The empty subject and the empty body are reported in one message, so the count is 1 and both
    // texts are looked for inside it.
    EXPECT_EQ(Warnings.size(), 1u);
    // A failed EXPECT lets the test run on, and reading element 0 of an empty vector would be
    // undefined.
    if (!Warnings.empty()) {
        EXPECT_NE(Warnings[0].find(prmLangs::_(agnEditEmail::EmptySubjectMsg)), std::string::npos);
        EXPECT_NE(Warnings[0].find(prmLangs::_(agnEditEmail::EmptyEmailMsg)), std::string::npos);
    }
    const Int64 draft = agnEditEmail::StoreEmail(0, eeaEdit, false, "client@example.com", "", "<p>مسودة</p>", "");
    ASSERT_NE(draft, 0);
    // concat_ws leaves out nulls, so a null column would shorten the joined text and fail the
    // comparison. A draft has direction 0 and is not sent.
    EXPECT_EQ(Sql("select concat_ws('|', \"EmlDirection\", \"EmlIsSent\", \"EmlBody\") from \"Emails\" where "
                  "\"EmlDocID\" = " +
                  std::to_string(draft)),
              "0|f|<p>مسودة</p>");
    // Sending returns the draft's own id: the same row is rewritten, and its direction goes from 0
    // to -1.
    EXPECT_EQ(agnEditEmail::StoreEmail(draft, eeaEdit, true, "client@example.com", "عنوان", "<p>نهائي</p>", ""), draft);
    EXPECT_EQ(Sql("select concat_ws('|', \"EmlDirection\", \"EmlSubject\", \"EmlBody\") from \"Emails\" where "
                  "\"EmlDocID\" = " +
                  std::to_string(draft)),
              "-1|عنوان|<p>نهائي</p>");
    EXPECT_THROW((void)agnEditEmail::StoreEmail(draft, eeaEdit, false, "client@example.com", "x", "y", ""), Exception)
        << "a sent e-mail is no draft any more";
    // The refused call carried the subject "x"; finding the old one shows that it wrote nothing
    // there.
    EXPECT_EQ(Sql("select \"EmlSubject\" from \"Emails\" where \"EmlDocID\" = " + std::to_string(draft)), "عنوان");

    const Int64 received = Received();
    const Int64 answer =
        agnEditEmail::StoreEmail(received, eeaReply, true, "client@example.com", "رد", "<p>شكرا</p>", "");
    // The link row is keyed by the e-mail answered and points to the answer, with action 1 for
    // this reply.
    EXPECT_EQ(Sql("select concat_ws('|', \"ElksLink\", \"ElksAction\") from \"EmlLinks\" where \"ElksEmail\" = " +
                  std::to_string(received)),
              std::to_string(answer) + "|1");
    EXPECT_TRUE(static_cast<bool>(agnGrids::EditEmailEntry())) << "the mail grid reaches the form";
}

} // namespace
