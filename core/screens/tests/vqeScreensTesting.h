#pragma once

// What the screens' tests share: a firm database with its administrator, users
// with rules, and the process's ERP session logged in as one of them (the
// controls find it through vqeSession()).

#include "core/model/vqeClasses.h"
#include "core/screens/vqeDBCtrls.h"
#include "core/session/tests/vqeSessionTesting.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesSession.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/engines/tests/prmTestLanguages.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvPictureChecks.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include "base/commons/kvFields.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace vqetest {

class TScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Admin = MakeFirmWithAdministrator(Firm);
    }
    void TearDown() override { LogOut(); }

    // A user who is no category, with the rules' JSON (none when empty) and
    // extra columns; his id.
    Integer AddUser(const std::string& vLogin, const std::string& vRules = {}, const std::string& vColumns = {},
                    const std::string& vValues = {}) {
        Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\"" +
                         vColumns + ") values ('" + vLogin + "', '" + vLogin + "', false, '" +
                         vqeSessions::HashPassword("pw") + "'" + vValues + ")");
        const Integer id = std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = '" + vLogin + "'"));
        if (!vRules.empty())
            prmDB::TRExecute(*Admin, [&](TkvcSQLCommand& Command) {
                Command.SetSQLText("update \"Users\" set \"UsrRules\" = ?Rules where \"ElmID\" = ?ID");
                kvFields::WriteAsString(Command.Param("Rules"), vRules);
                kvFields::WriteAsInteger(Command.Param("ID"), id);
                (void)Command.Execute(false);
            });
        return id;
    }
    // The process's session, connected as that user.
    TvqeSession* LogIn(const std::string& vUser, const std::string& vPassword = "pw") {
        LogOut();
        TprmSessions* sessions = prmEngines::Core()->Sessions();
        sessions->Add(prmEngines::SessionClass<TvqeSession>());
        TvqeSession* session = vqeSession();
        EXPECT_NE(session, nullptr);
        std::shared_ptr<IMiscParams> params = AdministratorParams(Firm);
        params->GetParam("UserName")->SetAsString(vUser);
        params->GetParam("Password")->SetAsString(vPassword);
        EXPECT_TRUE(session->Connect(params));
        return session;
    }
    TvqeSession* LogInManager() { return LogIn(sAdminName, sAdminPassword); }
    void LogOut() {
        TprmSessions* sessions = prmEngines::Core()->Sessions();
        if (sessions != nullptr) sessions->Clear();
    }
    std::string Sql(const std::string& vSQL) { return Scalar(*Admin, vSQL); }
    void Run(const std::string& vSQL) { Exec(*Admin, vSQL); }

    TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
};

// The keys of the statement's rows on the session's transaction, in order.
inline std::vector<Int64> Keys(TkvcSQLTransaction& vTransaction, const TprmLookupStatement& vStatement,
                               const std::string& vKey) {
    std::vector<Int64> keys;
    prmDBSQLHelper::Reading(vTransaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = vStatement.Open(vTransaction);
        for (bool row = command->Execute(true); row && !command->Done(); row = command->Next())
            keys.push_back(kvFields::ReadAsInt64(command->Field(vKey)));
    });
    return keys;
}

// Answers OK/Yes with Answer and the input box with Note (OK when NoteOk);
// keeps the messages and the prompts.
class TScriptedBoxer : public IMsgBoxer {
public:
    Integer OutMsg(const std::string& Msg, TMsgChoices Choices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override {
        Messages.push_back(Msg);
        if (!Answer) return mrCancel;
        return Choices.Contains(mcOK) ? mrOk : mrYes;
    }
    Integer InputMsg(std::string& vResult, const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice,
                     TMsgKind) override {
        Prompts.push_back(Msg);
        vResult = Note;
        return NoteOk ? mrOk : mrCancel;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
    bool Answer = true;
    std::string Note;
    bool NoteOk = false;
    std::vector<std::string> Messages, Prompts;
};

using kvtest::PictureColours;

// Saves the picture in the test's folder, and under KV_PNG_DIR when set; a
// blank one (a flat colour, or a frame with nothing in it) fails the test.
inline void SavePicture(const QImage& vImage, const kvtest::TempDir& vDir, const std::string& vName) {
    kvtest::ExpectNotBlank(vImage, vName);
    EXPECT_TRUE(vImage.save(QString::fromStdString(vDir.File(vName))));
    if (const char* keep = std::getenv("KV_PNG_DIR")) vImage.save(QString::fromStdString(std::string(keep) + "/" + vName));
}

// The number of log lines written so far, and those written since line vFrom.
inline size_t LogSize() {
    return prmClasses::Log()->PendingLines().size();
}
inline std::string LogFrom(size_t vFrom) {
    std::string text;
    const std::vector<std::string> lines = prmClasses::Log()->PendingLines();
    for (size_t i = vFrom; i < lines.size(); ++i)
        text += lines[i] + "\n";
    return text;
}

// Registers the descriptor classes the process does not know yet, as element classes.
inline void EnsureDscGuids(std::initializer_list<const char*> vGuids) {
    for (const char* guid : vGuids)
        if (vqeDscGuids().Find(guid) == nullptr) vqeClasses::RegisterDscGuid(0, guid, dckElement);
}

// The shown form of that class a modal call opened, the last made first.
template <class TForm> TForm* ShownDialog() {
    for (int i = Application()->FormCount() - 1; i >= 0; --i)
        if (auto* form = dynamic_cast<TForm*>(Application()->Forms(i)); form && form->Visible()) return form;
    return nullptr;
}

// A dialog's test: a firm database and the process's session connected as
// its administrator; every form freed at the end, the direction left to right.
class TScreensDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Admin = MakeFirmWithAdministrator(Firm);
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(Session->Connect(AdministratorParams(Firm)));
    }
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        if (Session != nullptr && Session->Connected()) (void)Session->Disconnect();
        prmEngines::Core()->Sessions()->Clear();
        Application()->SetBiDiMode(bdLeftToRight);
    }
    // The form made as the application makes it, through its start-up.
    template <class TForm> TForm* Create() {
        auto* form = TprmForm::CreateAs<TForm>();
        form->UpdateParams(prmClasses::MakeParams());
        prmdbformtest::Drain();
        tkAppEvents::Idle(); // the start-up
        prmdbformtest::Drain();
        return form;
    }
    // The side column lies on the reading side: right when right to left.
    static void ExpectSideOnReadingSide(TprmForm& vForm, bool vRTL) {
        ASSERT_NE(vForm.SideControlsPanel(), nullptr);
        EXPECT_EQ(vForm.UseRightToLeftAlignment(), vRTL);
        EXPECT_EQ(vForm.SideControlsPanel()->Left() > vForm.ClientWidth() / 2, vRTL)
            << "side column at " << vForm.SideControlsPanel()->Left() << " of " << vForm.ClientWidth();
    }

    TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    TvqeSession* Session = nullptr;
    kvtest::TempDir Dir;
};

// ---- Element tree and element groups ----

// Departments: the book "الإدارة العامة والشؤون المالية والإدارية للفروع" (2147483001,
// code "01") over "المحاسبة" (2147483002) and "Purchasing" (2147483003), and
// "المستودعات" (2147483004) at the top.
inline void AddDepartments(TkvcSQLConnection& vAdmin) {
    Exec(vAdmin, "insert into \"Departments\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmIsBook\", \"ElmParent\") "
                 "values (2147483001, '01', 'الإدارة العامة والشؤون المالية والإدارية للفروع', true, 0), "
                 "(2147483002, '0101', 'المحاسبة', false, 2147483001), "
                 "(2147483003, '0102', 'Purchasing', false, 2147483001), "
                 "(2147483004, '02', 'المستودعات', false, 0)");
}
// An element group of vTable holding vItems ("{1,2}"); its id.
inline Integer AddElmGroup(TkvcSQLConnection& vAdmin, const std::string& vName, const std::string& vTable,
                           const std::string& vItems) {
    Exec(vAdmin, "insert into \"ElmGroups\" (\"EmgName\", \"EmgTable\", \"EmgItems\") values ('" + vName + "', '" +
                     vTable + "', '" + vItems + "')");
    return std::stoi(Scalar(vAdmin, "select max(\"EmgID\") from \"ElmGroups\""));
}
inline std::string GroupItems(TkvcSQLConnection& vAdmin, Integer vGroup) {
    return Scalar(vAdmin, "select \"EmgItems\" from \"ElmGroups\" where \"EmgID\" = " + std::to_string(vGroup));
}

// A seed vName of the process's seed list that records the "ID" of each run;
// it leaves the list with the scope.
struct TCardSeedProbe {
    explicit TCardSeedProbe(const std::string& vName)
        : Seed(TSeedItem::Create<TProcSeed>(prmEngines::SeedList(), vName,
                                            [this](TSeedItem*, const std::shared_ptr<IMiscParams>& P) {
                                                Opened.push_back(prmClasses::ParamAsInt64(P->ItemOfName("ID")));
                                            })) {}
    ~TCardSeedProbe() { prmEngines::SeedList()->Remove(Seed); }
    TCardSeedProbe(const TCardSeedProbe&) = delete;
    TCardSeedProbe& operator=(const TCardSeedProbe&) = delete;
    TSeedItem* Seed;
    std::vector<Int64> Opened;
};

// ---- end of element tree and element groups ----
// ---- the record buttons' captions in Arabic and English ----

// Arabic and English, with the record buttons' captions.
class TRecordButtonsLangProvider : public TCustomLangProvider {
public:
    std::string ClassName() const override { return "TRecordButtonsLangProvider"; }

protected:
    void DoEnumLanguages(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans) override {
        AddArabicAndEnglish(vLangs);
        struct TRow {
            const char *Key, *Arabic, *English;
        };
        const TRow rows[] = {{"msgDBNew", "جديد", "New"},         {"msgDBEdit", "تعديل", "Edit"},
                             {"msgDBPost", "حفظ", "Save"},        {"msgDBDelete", "حذف", "Delete"},
                             {"msgClose", "اغلاق", "Close"},      {"msgDBCancel", "الغاء", "Cancel"}};
        for (const TRow& row : rows) {
            vTrans.AddTrans(vLangs.Find(1025u), "prim", row.Key, row.Arabic, 0);
            vTrans.AddTrans(vLangs.Find(1033u), "prim", row.Key, row.English, 0);
        }
    }
    void DoWriteTranslateItems(TprmLanguageItems&, TprmTranslateItems&) override {}
    void DoMakeLanguage(TprmLanguage&, TprmLanguage&) override {}
};

inline TClassRegistrar<TCustomLangProvider, TRecordButtonsLangProvider>
    gRecordButtonsLangProvider("TRecordButtonsLangProvider");

// The language of a direction while it lives: Arabic right to left, English left to right.
struct TRecordButtonsLanguage {
    explicit TRecordButtonsLanguage(bool vRTL) {
        prmLangs::InitprmLanguages("TRecordButtonsLangProvider", prmClasses::MakeParams());
        prmLangs::Langs()->SetLanguage(vRTL ? "Arabic" : "English");
    }
    ~TRecordButtonsLanguage() { prmLangs::FinalizeLanguages(); }
};

// ---- opening forms as the application does ----

// The form made, given its params and run through its start-up.
template <class TForm> TForm* OpenForm(const std::shared_ptr<IMiscParams>& vParams) {
    TForm* form = TprmForm::CreateAs<TForm>();
    form->UpdateParams(vParams);
    prmdbformtest::Drain();
    tkAppEvents::Idle(); // the start-up
    prmdbformtest::Drain();
    return form;
}

// Runs vAct on the dialog of that class once a modal call shows it; vAct closes it.
template <class TForm> void OnShownDialog(std::function<void(TForm&)> vAct) {
    TThread::Queue([vAct] {
        TForm* form = ShownDialog<TForm>();
        ASSERT_NE(form, nullptr);
        vAct(*form);
    });
}

} // namespace vqetest

// ---- Fingerprint, model and parser dialogs ----

#include "platform/rtl/rtlThreads.h"

#include <QCoreApplication>
#include <QTimer>

#include <functional>

namespace vqetest {

// Runs vAct on the shown dialog of class TForm once the modal call that
// opens it runs its loop; vAct closes it (or queues the next dialog's step
// before opening that one). A missing dialog or a fatal failure fails the
// test, and the modal forms shown are then cancelled so that it goes on.
// With vAfterMs the step runs that long after, from a timer: a step queued
// by a step that asked to close runs after the dialog answered the close.
template <class TForm> void OnDialog(std::function<void(TForm&)> vAct, int vAfterMs = 0) {
    auto step = [vAct] {
        if (TForm* form = ShownDialog<TForm>()) {
            vAct(*form);
            if (!::testing::Test::HasFatalFailure()) return;
        } else {
            ADD_FAILURE() << "no dialog of the class expected was shown";
        }
        for (int i = Application()->FormCount() - 1; i >= 0; --i)
            if (TCustomForm* shown = Application()->Forms(i); shown->Visible() && shown->Modal())
                shown->SetModalResult(mrCancel);
    };
    if (vAfterMs > 0)
        QTimer::singleShot(vAfterMs, QCoreApplication::instance(), step);
    else
        TThread::Queue(step);
}

// Shows the form, saves its picture as vName (SavePicture) and hides it again.
inline void SaveShownPicture(TCustomForm& vForm, const kvtest::TempDir& vDir, const std::string& vName) {
    vForm.Show();
    prmdbformtest::Drain();
    SavePicture(vForm.Widget()->grab().toImage(), vDir, vName);
    vForm.Hide();
}

} // namespace vqetest

// ---- end of fingerprint, model and parser dialogs ----
