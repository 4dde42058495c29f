// The accounting document form bases on a firm database of the test
// PostgreSQL: the kind's default currency, the hold state a new voucher is
// born with, the header's totals, the side links a user's rights give, the
// access-level restriction of navigation and the refusals of hidden lines.
#include "modules/accounting/forms/vqaDBForms.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/prmExtend.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// A voucher form with the header's date, document and note, no lines grid.
class TDbfVoucherForm : public TvqaVouchersForm {
public:
    // The edits are members, not made on the heap, and each is tied to its voucher column by the
    // field text. SetParent puts them under the form, which is how a document form comes to have
    // them; the destructor has to undo that.
    TDbfVoucherForm() {
        DocEdit.SetName("DocEdit");
        DocEdit.SetParent(this);
        DocEdit.SetFieldText("VouDoc");
        NoteEdit.SetName("NoteEdit");
        NoteEdit.SetParent(this);
        NoteEdit.SetFieldText("VouNote");
        DateEdit.SetName("DateEdit");
        DateEdit.SetParent(this);
        DateEdit.SetFieldText("VouDate");
    }
    ~TDbfVoucherForm() override {
        // Called here, while the edits and the derived class still exist. By the time the base
        // destructor runs, both are gone.
        BeforeDestruction();
        // The edits are destroyed after this body and before the base class. Taking them off the
        // form first keeps it from holding pointers to dead controls, or from dealing with
        // children it didn't allocate.
        for (TControl* control :
             {static_cast<TControl*>(&DateEdit), static_cast<TControl*>(&DocEdit), static_cast<TControl*>(&NoteEdit)})
            control->SetParent(nullptr);
    }
    std::string ClassName() const override { return "TDbfVoucherForm"; }
    TvqeDBDateEdit DateEdit;
    TvqeDBEdit DocEdit;
    TvqeDBEdit NoteEdit;
    using TvqaVouchersForm::EnumPrivileges;
    // The captions of the side links and labels, in order.
    std::vector<std::string> LinkCaptions() {
        // Links and labels are told apart by cast, and any other control among the links is passed
        // over. The order is the order on the form.
        std::vector<std::string> captions;
        for (TControl* control : Links()) {
            if (auto* link = dynamic_cast<TToolLink*>(control)) captions.push_back(link->Caption());
            if (auto* label = dynamic_cast<TTBXLabel*>(control)) captions.push_back(label->Caption());
        }
        return captions;
    }
};

// A document form whose account field switches the level restriction on.
class TDbfAccountForm : public TDbfVoucherForm {
public:
    std::string ClassName() const override { return "TDbfAccountForm"; }
    // The only difference from the plain voucher form. Naming the column lets navigation look at
    // the level of the document's account; the plain form names none and is limited by kind alone.
    std::string AccountField() override { return "VouAccount"; }
};

// Messages shown, in order.
struct TDbfBoxer : IMsgBoxer {
    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override {
        Shown.push_back(Msg);
        return mrOk;
    }
    Integer InputMsg(std::string&, const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        Shown.push_back(Msg);
        return mrCancel;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
    std::vector<std::string> Shown;
};

// Currencies 1 base, 2 (USD at 3.75), 3 (EUR at 4.1); kinds 12 (no default
// currency, not held), 13 (default currency 3, held: hold state 2), 14
// (hold state 1); accounts 41 and 42 (42 at the secret level 103).
class TvqaDBFormsTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        TAccSessionTest::SetUp();
        // Ids run from 1 without a gap, and 1 has the rate 1. The tests index the form's currency
        // array by id, so a changed id here changes which entry they read.
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartName\", \"CurPartValue\", "
             "\"CurEqu\") values (1, 'ريال', 'SAR', 'هللة', 2, 1), (2, 'دولار', 'USD', 'سنت', 2, 3.75), "
             "(3, 'يورو', 'EUR', 'سنت', 2, 4.1)");
        AddKind(12, "قيد يومية", 0, 0);
        AddKind(13, "قيد معلّق", 3, 2);
        AddKind(14, "قيد متاح", 0, 1);
        // The number, not the id, gives the rank: the clerk's level 101 has number 1, and account
        // 42 sits at level 103 with number 3. Account 41 has no level at all and stays visible to
        // him.
        Exec("insert into \"Levels\" (\"LvlID\", \"LvlName\", \"LvlNumber\") values (101, 'عام', 1), "
             "(103, 'سري للغاية', 3)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmLevel\") values "
             "(41, 'الصندوق', '101', false, null), (42, 'حساب الإدارة', '102', false, 103)");
        Exec("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", "
             "\"UsrRules\", \"ElmLevel\") values ('clerk', 'clerk', false, '" +
             vqeSessions::HashPassword("pw") + "', '[]', 101)");
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
    }
    void TearDown() override {
        // Always frees the first form, since the list gets shorter with each one. The forms go
        // before the events are drained, the message box after that and the base's session last,
        // so nothing is still in use when it is taken down.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        prmClasses::FinalizeMsgBox();
        TAccSessionTest::TearDown();
    }
    // A general voucher kind with its settings stored as the session reads them.
    void AddKind(Integer vID, const std::string& vName, Integer vDefCur, Integer vHoldState) {
        // The settings are written by the kind class itself and not as hand-made text, so they are
        // stored in the form the class defines. SQLStr quotes the result, as it may hold quotes of
        // its own.
        std::unique_ptr<TVoucherMuniment> kind = rtl::New<TVoucherMuniment>();
        kind->SetDefCur(vDefCur);
        kind->SetHoldState(vHoldState);
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
             "\"MunCategory\", \"MunOptions\") values (" +
             std::to_string(vID) + ", '" + vName + "', 'Vouchers', false, 0, '', " +
             prmSQL::SQLStr(kind->VQLString()).str() + ")");
    }
    TAccAgent* LogInAs(const std::string& vLogin) {
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        if (vLogin != vqetest::sAdminName) {
            params->GetParam("UserName")->SetAsString(vLogin);
            params->GetParam("Password")->SetAsString("pw");
        }
        // Adds a session beside those already there and doesn't clear them, so forms opened under
        // an earlier login still have theirs. Session then means the newest login, and Params
        // hands that one to each form opened afterwards.
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        EXPECT_TRUE(Session->Connect(params));
        return Session->Agents().Find<TAccAgent>();
    }
    std::shared_ptr<IMiscParams> Params(Integer vKind, Int64 vID = 0) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        params->AddValue("Muniment", TValue::From(vKind));
        // An id of 0 means that no document is asked for, and the parameter is left out
        // altogether.
        if (vID != 0) params->AddValue("ID", TValue::From(vID));
        return params;
    }
    template <class TForm = TDbfVoucherForm> TForm* Open(Integer vKind, Int64 vID = 0) {
        return vqetest::OpenForm<TForm>(Params(vKind, vID));
    }
    // A new voucher of the form's kind dated 2026-03-01, posted; its id.
    Int64 PostNew(TDbfVoucherForm& vForm, const std::string& vNote) {
        // The steps have to come in this order. New leaves work pending that must be drained
        // before the fields are filled, and the post is drained as well before its state is read.
        // A refused post shows up as a state other than browse, with the messages shown beside it.
        vForm.New();
        prmdbformtest::Drain();
        EXPECT_EQ(vForm.DBState(), dbsNew);
        vForm.DateEdit.SetAsDate(rtl::EncodeDate(2026, 3, 1));
        vForm.NoteEdit.SetText(vNote);
        vForm.Post();
        prmdbformtest::Drain();
        EXPECT_EQ(vForm.DBState(), dbsBrowse) << ::testing::PrintToString(Boxer->Shown);
        // Read only after the post, when the form has the id of the stored voucher.
        return vForm.ID();
    }
    std::shared_ptr<TDbfBoxer> Boxer = std::make_shared<TDbfBoxer>();
};

TEST_F(TvqaDBFormsTest, TheDefaultCurrencyIsTheKindsElseTheUsersElseTheBaseAndStaysAtALaterKind) {
    ASSERT_NE(LogInAs(vqetest::sAdminName), nullptr);
    // Three sources of the default currency are tried from the weakest up: kind 12 names none and
    // falls to the base, kind 13 names 3, and the user's option 2 is added last. With it, kind 12
    // gives 2 while kind 13 still gives 3.
    TDbfVoucherForm* form = Open(12);
    EXPECT_EQ(form->DefCur().ID, 1) << "no kind or user currency: the base currency";
    EXPECT_EQ(form->DefCur().Name, "ريال");
    EXPECT_EQ(form->DefCur().Equ, 1.0);
    // Fatal and at least 4, because ids up to 3 are used as indexes and entry 0 belongs to no
    // currency here.
    ASSERT_GE(form->CurArr.size(), 4u) << "indexed by currency id";
    EXPECT_EQ(form->CurArr[2].Code, "USD");

    TDbfVoucherForm* euro = Open(13);
    EXPECT_EQ(euro->DefCur().ID, 3);
    EXPECT_EQ(euro->DefCur().Code, "EUR");
    EXPECT_DOUBLE_EQ(euro->DefCur().Equ, 4.1);
    // The lines grid takes them from the form's parameters.
    std::shared_ptr<IMiscParams> gathered = prmClasses::MakeParams();
    euro->GatherParams(gathered);
    EXPECT_EQ(prmClasses::ParamAsInteger(gathered->ItemOfName("CurID")), 3);
    EXPECT_EQ(prmClasses::ParamAsString(gathered->ItemOfName("CurName")), "يورو");
    EXPECT_DOUBLE_EQ(prmClasses::ParamAsDouble(gathered->ItemOfName("CurEqu")), 4.1);

    // A later kind on the same form keeps the first default.
    form->UpdateParams(Params(13));
    prmdbformtest::Drain();
    EXPECT_EQ(form->Muniment(), 13);
    // The new kind 13 has currency 3, yet the form keeps 1: the default is settled once for a form
    // and is not worked out again when the kind changes.
    EXPECT_EQ(form->DefCur().ID, 1);

    // The user's own currency comes before the base one.
    Session->WriteRegistry("UserOption", Session->UserID(), "User.Currency", std::string("2"));
    // The option was written to the registry after login, so the agent's copy has to be loaded
    // again before new forms can see it.
    vqaClasses::AccAgent()->UserOptions.Load(*Session);
    EXPECT_EQ(Open(12)->DefCur().ID, 2);
    EXPECT_EQ(Open(13)->DefCur().ID, 3) << "the kind's currency comes first";
}

TEST_F(TvqaDBFormsTest, ANewVoucherIsBornHeldOnlyUnderHoldStateTwo) {
    ASSERT_NE(LogInAs(vqetest::sAdminName), nullptr);
    // Hold state 1 is the telling case: it is set, yet the voucher is not born held. A test for
    // "not zero" instead of "equals 2" would fail on kind 14.
    const struct {
        Integer Kind;
        Integer HoldState;
        const char* Held;
    } cases[] = {{12, 0, "f"}, {14, 1, "f"}, {13, 2, "t"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        TDbfVoucherForm* form = Open(c.Kind);
        EXPECT_EQ(form->VouHoldState(), c.HoldState);
        const Int64 id = PostNew(*form, "قيد رقم " + std::to_string(c.Kind));
        ASSERT_NE(id, 0);
        // The database is asked directly, and PostgreSQL writes a boolean as "t" or "f". The
        // form's own flag is compared separately at the end, so the stored row and the form can't
        // disagree unnoticed.
        EXPECT_EQ(Sql("select \"VouIsHold\" from \"Vouchers\" where \"VouID\" = " + std::to_string(id)), c.Held);
        EXPECT_EQ(Sql("select \"VouMuniment\" from \"Vouchers\" where \"VouID\" = " + std::to_string(id)),
                  std::to_string(c.Kind));
        EXPECT_NE(Sql("select \"VouJournal\" from \"Vouchers\" where \"VouID\" = " + std::to_string(id)), "")
            << "the database gives the new voucher its journal";
        EXPECT_NE(form->Journal(), 0) << "and the form reads it back";
        EXPECT_EQ(form->VouIsHold(), std::string(c.Held) == "t");
    }
}

TEST_F(TvqaDBFormsTest, TheLinksFollowTheStateAndTheUsersRights) {
    ASSERT_NE(LogInAs(vqetest::sAdminName), nullptr);
    TDbfVoucherForm* form = Open(12);
    // The administrator's list is copied before the second login, so it doesn't depend on the form
    // any more.
    const std::vector<std::string> all = form->LinkCaptions();
    for (const char* caption : {"تصميم", "معاينة", "طباعة", "المرفقات", "نموذج", "السند", "سجل العمليات"})
        EXPECT_NE(std::find(all.begin(), all.end(), caption), all.end()) << caption;
    LogInAs("clerk");
    TDbfVoucherForm* clerk = Open(12);
    const std::vector<std::string> some = clerk->LinkCaptions();
    EXPECT_EQ(std::find(some.begin(), some.end(), std::string("سجل العمليات")), some.end()) << "no Supervisor";
    // Shows that the clerk's side panel isn't just empty: one link is missing for want of a right
    // while another is still there.
    EXPECT_NE(std::find(some.begin(), some.end(), std::string("السند")), some.end());
}

TEST_F(TvqaDBFormsTest, NavigationSkipsDocumentsWhoseAccountTheUsersLevelHides) {
    ASSERT_NE(LogInAs(vqetest::sAdminName), nullptr);
    Exec("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\", \"VouAccount\", \"VouNote\") values "
         "(5000000001, 12, '2026-03-01', 41, 'الصندوق'), (5000000002, 12, '2026-03-02', 42, 'سري'), "
         "(5000000003, 12, '2026-03-03', 41, 'الصندوق ٢')");
    // The statement itself is examined before any document is opened. For the administrator the
    // level table must not appear in it at all, even though this form names an account field.
    const std::string admin = Open<TDbfAccountForm>(12)->GetSelectIDSQL(iwNext).str();
    EXPECT_EQ(admin.find("ElmLevels"), std::string::npos) << "an administrator sees every level";
    LogInAs("clerk");
    // The voucher ids are above 5000000000, more than 32 bits can hold, so a narrowing anywhere
    // between the parameter and the form would open nothing or the wrong document.
    TDbfAccountForm* form = Open<TDbfAccountForm>(12, 5000000001);
    ASSERT_EQ(form->ID(), 5000000001);
    EXPECT_NE(form->GetSelectIDSQL(iwNext).str().find("ElmLevels"), std::string::npos);
    // The restriction belongs to moving among stored documents; the same form and user get a
    // statement without it for a new one.
    EXPECT_EQ(form->GetSelectIDSQL(iwNew).str().find("ElmLevels"), std::string::npos) << "not for new";
    form->Next();
    prmdbformtest::Drain();
    // From 5000000001 the next in line is 5000000002, but its account 42 has level number 3
    // against the clerk's 1, so the move ends on 5000000003.
    EXPECT_EQ(form->ID(), 5000000003) << "the secret account's voucher is skipped";
    // The same clerk and the same starting voucher, so the stop at 5000000002 comes only from the
    // missing account field.
    TDbfVoucherForm* plain = Open(12, 5000000001);
    plain->Next();
    prmdbformtest::Drain();
    EXPECT_EQ(plain->ID(), 5000000002) << "without an account field only the kind limits";
}

TEST_F(TvqaDBFormsTest, ThePrivilegesOfVoucherScreensFollowTheDocumentFormsInTheirOrder) {
    ASSERT_NE(LogInAs(vqetest::sAdminName), nullptr);
    TDbfVoucherForm* form = Open(12);
    TCustomPrivileges privileges;
    form->EnumPrivileges(nullptr, &privileges);
    std::vector<std::string> names;
    for (const TPrivilege* privilege : privileges)
        names.push_back(privilege->Name());
    // Gives the position of a name, or the size of the list if it isn't there. A position below
    // the size therefore means "found", which is what the fatal checks test.
    const auto at = [&names](const std::string& vName) {
        return std::find(names.begin(), names.end(), vName) - names.begin();
    };
    ASSERT_LT(at("LockJournal"), static_cast<long>(names.size()));
    // The voucher privileges must all come after this one. If it were missing, last would be the
    // size of the list and every comparison below would fail, so its presence is checked as well.
    long last = at("UnlockJournal");
    for (const char* name : vqaDBForms::VoucherFieldPrivileges) {
        SCOPED_TRACE(name);
        const long index = at(name);
        ASSERT_LT(index, static_cast<long>(names.size()));
        // Each name has to lie after the one before it, though others may stand between them; what
        // is fixed is the order, not the neighbours.
        EXPECT_GT(index, last);
        last = index;
    }
}

} // namespace
