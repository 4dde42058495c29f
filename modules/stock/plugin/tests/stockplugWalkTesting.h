#pragma once

// What the stock plug-in's client tests share: the client started in the
// test's process on the firm database its first start makes (the client walk
// of the session's tests: its own user folders, the recent connection of the
// firm's first administrator "admin", the start-up's seeds and languages
// taken back afterwards, so that the client starts again in the same process),
// the main window's menu
// entries, pictures kept under $KV_PNG_DIR, and psql run on the firm database.

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/screens/vqeManageMuniments.h"
#include "core/session/tests/vqeClientWalk.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeMain.h"
#include "core/users/vqClasses.h"

#include "framework/controls/tests/prmCtrlsTestKeys.h"
#include "framework/engines/prmEngines.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkToolbars.h"

#include "testing/kvRunTool.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace stpwtest {

inline constexpr const char* cAdministrator = "admin";

// The picture of vForm as <$KV_PNG_DIR, else the system's temporary folder>/<vName>.png
// (tests run in their source folder, which is no place for what they make).
inline std::string Picture(TCustomForm& vForm, const std::string& vName) {
    const char* folder = std::getenv("KV_PNG_DIR");
    const std::string path = (folder != nullptr && *folder != '\0' ? std::string(folder)
                                                                    : std::filesystem::temp_directory_path().string()) +
                             "/" + vName + ".png";
    EXPECT_TRUE(vForm.Grab().save(QString::fromStdString(path))) << path;
    return path;
}

// vAct on the modal dialog of class TForm once it is the active modal widget
// (its loop may start late, as a kind's properties dialog's does, and such a
// dialog is not among the application's forms that vqetest::ShownDialog
// reads). After 20 seconds without it the walk fails and any modal form is
// cancelled; an exception of vAct fails the walk and cancels the dialog, so
// that it never leaves through the toolkit's event loop.
template <class TForm> void OnModal(const std::string& vWhat, std::function<void(TForm&)> vAct) {
    auto* timer = new QTimer(QCoreApplication::instance());
    auto waiting = std::make_shared<QElapsedTimer>();
    waiting->start();
    auto shown = std::make_shared<QElapsedTimer>();
    QObject::connect(timer, &QTimer::timeout, [timer, waiting, shown, vWhat, vAct] {
        auto* form = dynamic_cast<TForm*>(TCustomForm::FormOfWidget(QApplication::activeModalWidget()));
        // A dialog is acted on once its window holds the keyboard (or after a
        // while without): before, the focus given to one of its controls is
        // taken by its activation, and a Return typed there reaches a button.
        if (form != nullptr && QApplication::activeWindow() != form->Widget()->window()) {
            if (!shown->isValid()) shown->start();
            if (shown->elapsed() < 2000) return;
        }
        if (form == nullptr) {
            if (waiting->elapsed() > 20000) {
                ADD_FAILURE() << vWhat << " never showed";
                timer->stop();
                timer->deleteLater();
                if (auto* shown = TCustomForm::FormOfWidget(QApplication::activeModalWidget()))
                    shown->SetModalResult(mrCancel);
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        try {
            vAct(*form);
        } catch (const std::exception& e) {
            ADD_FAILURE() << vWhat << " raised: " << e.what();
            form->SetModalResult(mrCancel);
        }
    });
    timer->start(20);
}

// The menu's entries under vItem that run a seed, in the menu's order.
inline void Entries(TTBCustomItem& vItem, std::vector<TTBCustomItem*>& vEntries) {
    for (Integer i = 0; i < vItem.Count(); ++i) {
        TTBCustomItem* item = vItem.Items(i);
        auto* seed = dynamic_cast<TSeedItem*>(item->TagObject());
        if (item->Count() > 0 || (seed != nullptr && seed->SubMenu()))
            Entries(*item, vEntries);
        else if (seed != nullptr)
            vEntries.push_back(item);
    }
}

// The entry of the document kind vGuid on the main window's menu, or nullptr.
inline TTBCustomItem* KindEntry(TvqeMainForm& vMain, const std::string& vGuid) {
    return vqetest::WalkEntry(vMain.MenuBar()->Items(), [&vGuid](const TSeedItem& Seed) {
        const auto* kind = dynamic_cast<const TvqMunimentSeed*>(&Seed);
        return kind != nullptr && kind->MunData.Guid == vGuid;
    });
}

// A client walk of the stock plug-in's tests: StartWalk from SetUp (the firm
// and its first administrator), EndWalk from TearDown; each RunClient starts
// the whole client, with the plug-ins' agents while the test holds a
// vqetest::TPluginAgents (the seeds the start-ups add live as long). A test's
// fixture derives from it beside gtest's class.
// A kind added on the kinds screen as a user adds one: New, its class picked
// in the dialog, its name and number typed, OK; a dialog its checks keep open
// is cancelled, so that the walk goes on. vLook, when given, looks at the
// dialog before its OK. Answers whether the dialog showed.
inline bool AddKindInDialog(TvqeKindsForm& vKinds, const std::string& vGuid, const std::string& vName,
                            const std::string& vNumber, const std::function<void(TvqeKindEditForm&)>& vLook = {}) {
    bool shown = false;
    vqetest::OnDialog<TvqeKindEditForm>([&](TvqeKindEditForm& Dialog) {
        shown = true;
        Dialog.ClassBox.SetSelectedName(vGuid);
        EXPECT_EQ(Dialog.Guid(), vGuid) << "the class is offered";
        prmCtrlsTest::TypeText(Dialog.NameEdit, QString::fromStdString(vName));
        prmCtrlsTest::TypeText(Dialog.NumberEdit, QString::fromStdString(vNumber));
        vqetest::WalkSettle();
        if (vLook) vLook(Dialog);
        Dialog.OKBtn.Click();
        if (Dialog.Visible() && Dialog.ModalResult() != mrOk) {
            ADD_FAILURE() << "the new kind's dialog refused its OK";
            Dialog.SetModalResult(mrCancel);
        }
    });
    vKinds.NewBtn.Click();
    vqetest::WalkSettle();
    return shown;
}

class TStockplugWalk : protected vqetest::TClientWalk {
protected:
    void StartStockplugWalk() { StartWalk(cAdministrator); }
    void EndStockplugWalk() { EndWalk(); }

    // What psql prints for the statement, rows on lines, columns split by "|".
    std::string Psql(const std::string& vSQL) {
        int status = 0;
        const std::string out =
            kvtest::RunTool({"psql", "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-h", Firm.Db.Host(), "-p",
                             std::to_string(Firm.Db.Port()), "-U", Firm.Db.User(), "-d", Firm.Name, "-c", vSQL},
                            status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }
};

} // namespace stpwtest
