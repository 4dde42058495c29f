// The client in the test's process as a new user meets it: the firm database
// made as the client's first start makes it (the schema projects beside the
// program, then its first administrator with a generated password), the
// client's whole start-up, the log-in dialog answered with that password, and
// the main window with its menu. A walk's fixture derives from TClientWalk
// beside gtest's class, calls StartWalk from SetUp and EndWalk from TearDown,
// and runs its steps inside RunClient.
#pragma once

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/users/tests/vqUserPassTesting.h"

#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesRecent.h"
#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkToolbars.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vqetest {

// Lets the loop run: posted events, queued calls and the idle step (the forms' start-up).
inline void WalkSettle() {
    for (int i = 0; i < 5; ++i) {
        Application()->ProcessMessages();
        tkAppEvents::Idle();
    }
}

// The menu entry under vItem whose seed satisfies vWanted.
inline TTBCustomItem* WalkEntry(TTBCustomItem& vItem, const std::function<bool(const TSeedItem&)>& vWanted) {
    for (Integer i = 0; i < vItem.Count(); ++i) {
        TTBCustomItem* item = vItem.Items(i);
        if (auto* seed = dynamic_cast<TSeedItem*>(item->TagObject()); seed != nullptr && vWanted(*seed)) return item;
        if (TTBCustomItem* found = WalkEntry(*item, vWanted)) return found;
    }
    return nullptr;
}

// The menu entry under vItem that runs the seed named vSeed.
inline TTBCustomItem* WalkEntry(TTBCustomItem& vItem, const std::string& vSeed) {
    return WalkEntry(vItem, [&vSeed](const TSeedItem& Seed) { return Seed.Name() == vSeed; });
}

// The last shown form of the class TForm, or nullptr.
template <class TForm> TForm* WalkShown() {
    for (int i = Application()->FormCount() - 1; i >= 0; --i)
        if (auto* form = dynamic_cast<TForm*>(Application()->Forms(i)); form != nullptr && form->Visible()) return form;
    return nullptr;
}

class TClientWalk {
protected:
    // Makes the firm database and its first administrator vAdministrator,
    // whose connection heads the recent list the log-in dialog offers.
    void StartWalk(const char* vAdministrator) {
        Administrator = vAdministrator;
        tkForms::EnsureApplication();
        ASSERT_TRUE(Firm.Create());
        Admin = Firm.Connect();
        std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
        Password = vqeSessions::CreateFirstAdministrator(*transaction, Administrator);
        transaction.reset();
        ASSERT_FALSE(Password.empty()) << "the first start's generated password";
        // An earlier test's log-in leaves its connection at the head of the recent list.
        prmEngines::RecentItems()->Clear();
        TprmRecentItem::Create(Firm.Name, Firm.Db.Host(), std::to_string(Firm.Db.Port()), Firm.Db.User(), "",
                               Administrator, "", false, false, false, false);
        // The start-up turns the process's seeds to its language in place;
        // the next run starts from the texts the code gave them.
        SeedTexts = std::make_unique<TSeedTextsKept>();
    }

    // Gives the seeds their texts back and closes what the client left open;
    // then the firm's books must hold what the walk wrote.
    void EndWalk() {
        ExpectBooksHold();
        SeedTexts.reset();
        // A test skipped before its walk started has no application.
        if (Application() == nullptr) return;
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmEngines::Core()->Sessions()->Clear();
        prmEngines::RecentItems()->Clear();
        if (TprmLangs* langs = prmLangs::Langs()) langs->SetCurrent(nullptr);
        Application()->SetBiDiMode(bdLeftToRight);
    }

    // Runs the client; vBody runs inside its loop once the main window shows
    // its menu, and the window is closed after it by CloseMainWindow. False
    // when it never showed.
    bool RunClient(const std::function<void(TvqeMainForm& Main)>& vBody) {
        vqusertest::TDialogDriver driver({vqusertest::TypeAndOK(Administrator, Password)});
        bool ran = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* main = dynamic_cast<TvqeMainForm*>(Application()->MainForm());
            if (main == nullptr || !main->Visible() || main->MenuBar()->Items().Count() == 0) return;
            timer.stop();
            ran = true;
            WalkSettle();
            vBody(*main);
            CloseMainWindow(*main);
        });
        timer.start(20);
        // An earlier start-up of this process ended the application's loop,
        // which this one would take as asked again: one empty turn clears it.
        if (Application()->Terminated()) {
            QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
            Application()->Run();
        }
        TvqeAppInfo info;
        info.Title = "Velqor";
        info.AppGuid = "{3E6B1C2A-8F4D-4B7E-9A51-6D0C2F8B4E17}";
        info.AppID = 1;
        info.LogoName = "logo.png";
        info.LanguagesFolder = vqetest::LanguagesFolder(User.Dir);
        EXPECT_EQ(RunVQE(info), 0);
        EXPECT_EQ(driver.Played(), 1u) << "the log-in dialog was shown once";
        Application()->ProcessMessages();
        return ran;
    }

    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }

    // Whatever the walk posted, the books hold themselves: the firm's books
    // check (where its projects have one) lists no voucher that does not
    // balance or differs from its summary, and no journal whose sums differ
    // from its lines.
    void ExpectBooksHold() {
        if (!Admin) return;
        try {
            if (Sql("select count(*) from pg_proc where proname = 'fnaccbooksfaults'") == "0") return;
            EXPECT_EQ(Sql("select coalesce(string_agg(concat_ws(' ', f.\"Fault\", f.\"Voucher\", f.\"Journal\", "
                          "f.\"Debit\", f.\"Credit\"), '; '), '') from fnAccBooksFaults() f"),
                      "")
                << "the books check after the walk";
        } catch (const std::exception& Error) {
            ADD_FAILURE() << "Cannot run the books check: " << Error.what();
        }
    }

    // Closes the main window as its close command does. A screen left with an
    // unsaved record (a save the client refused, a body stopped by a failed
    // assertion) may refuse that close, and the client's loop would then wait
    // for ever: the refusal fails the test instead, naming each such screen
    // and the texts the client showed, and the window closes without them.
    void CloseMainWindow(TvqeMainForm& vMain) {
        vMain.Close();
        // A close agreed to hides the window at once; the loop frees it later.
        if (!vMain.Visible()) return;
        std::string unsaved;
        for (int i = 0; i < Application()->FormCount(); ++i)
            if (auto* form = dynamic_cast<TprmDBForm*>(Application()->Forms(i));
                form != nullptr && TprmDBStateHelper::IsEditing(form->DBState())) {
                unsaved += " " + form->ClassName() + " \"" + form->Caption() + "\";";
                form->SetDBState(dbsBrowse);
            }
        ADD_FAILURE() << "the main window refused to close; left unsaved:" << (unsaved.empty() ? " nothing" : unsaved)
                      << " the client showed: " << ::testing::PrintToString(Boxer.Boxer->Messages);
        vMain.ForceClose = true;
        vMain.Close();
        if (vMain.Visible()) Application()->Terminate();
    }

    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    std::string Administrator;
    std::string Password;
    // The user's folders (the local options, the recent connections), the
    // messages shown and what the start-up registers are the test's own.
    kvtest::ScopedUserFolders User;
    vqusertest::TBoxerScope Boxer;
    vqetest::TRegisteredTakenBack Registered;
    kvtest::TempDir Pictures;

private:
    std::unique_ptr<TSeedTextsKept> SeedTexts;
};

} // namespace vqetest
