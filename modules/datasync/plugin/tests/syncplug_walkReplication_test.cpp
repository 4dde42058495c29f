// The replication actions of the data-sync menu on the firm database the
// client's first start makes: each asks first and does nothing on a No; a
// database that is no master makes no slave; the master proposes
// "<name>_Slave" in the connection dialog, keeps its own five values under
// "DB…" and makes the slave on the cluster; a user without the
// administrator's flag gets neither.

#include "modules/datasync/plugin/dasSeedsTable.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/vqeMain.h"
#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

#include <memory>
#include <string>

namespace {

struct TsrpBoxerScope {
    explicit TsrpBoxerScope(std::shared_ptr<IMsgBoxer> vBoxer) : Boxer(std::move(vBoxer)) {
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
    }
    ~TsrpBoxerScope() { prmClasses::MsgBox()->SetMsgBoxer(nullptr); }
    std::shared_ptr<IMsgBoxer> Boxer;
};

// Runs vAct on the connection dialog once its modal loop shows it (a window
// of its own, not one of the application's forms).
void OnConnectionDialog(std::function<void(TvqeConnectionParamsForm&)> vAct, int vTries = 100) {
    QTimer::singleShot(20, QCoreApplication::instance(), [vAct, vTries] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* form = dynamic_cast<TvqeConnectionParamsForm*>(TCustomForm::FormOfWidget(widget));
                form != nullptr && widget->isVisible()) {
                vAct(*form);
                return;
            }
        if (vTries > 0)
            OnConnectionDialog(vAct, vTries - 1);
        else
            ADD_FAILURE() << "the connection dialog never showed";
    });
}

class TsyncplugReplicationTest : public vqetest::TScreensDialogTest {
protected:
    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }
    std::string SlaveExists() {
        return Sql("select count(*) from pg_database where datname = '" + Session->DatabaseName() + "_Slave'");
    }
};

} // namespace

TEST_F(TsyncplugReplicationTest, EachActionAsksFirstAndTheMasterMakesItsSlave) {
    auto boxer = std::make_shared<vqetest::TScriptedBoxer>();
    const TsrpBoxerScope boxing(boxer);
    const std::string name = Session->DatabaseName();
    {
        SCOPED_TRACE("no master: no slave, nothing asked");
        dasSeedsTable::CreateSaleDB(nullptr, nullptr);
        EXPECT_TRUE(boxer->Messages.empty());
        EXPECT_EQ(SlaveExists(), "0");
    }
    {
        SCOPED_TRACE("a No leaves the database as it is");
        boxer->Answer = false;
        dasSeedsTable::MakeMasterDB(nullptr, nullptr);
        EXPECT_EQ(boxer->Messages.size(), 1u);
        EXPECT_TRUE(Session->Connected()) << "nothing done";
    }
    {
        SCOPED_TRACE("a Yes makes it a master, the session disconnected");
        boxer->Answer = true;
        // The change takes a database no one else is connected to.
        Admin.reset();
        dasSeedsTable::MakeMasterDB(nullptr, nullptr);
        EXPECT_FALSE(Session->Connected());
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        Admin = Firm.Connect();
    }
    {
        SCOPED_TRACE("the master proposes <name>_Slave; a cancelled dialog makes nothing");
        OnConnectionDialog([&](TvqeConnectionParamsForm& vForm) {
            EXPECT_EQ(vForm.Edit("DBName")->Text(), name + "_Slave");
            vForm.CancelButton()->Click();
        });
        dasSeedsTable::CreateSaleDB(nullptr, nullptr);
        EXPECT_EQ(SlaveExists(), "0");
        OnConnectionDialog([&](TvqeConnectionParamsForm& vForm) {
            EXPECT_EQ(vForm.Edit("DBPassword")->PasswordChar() != '\0', true) << "the password masked";
            vForm.OKButton()->Click();
        });
        dasSeedsTable::CreateSaleDB(nullptr, nullptr);
        EXPECT_EQ(SlaveExists(), "1");
        EXPECT_EQ(Session->DatabaseName(), name) << "the session stays on the master";
    }
    {
        SCOPED_TRACE("a user without the administrator's flag gets neither");
        (void)Session->Disconnect();
        const Integer clerk = [&] {
            vqetest::Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", "
                                  "\"UsrPassword\") values ('clerk', 'clerk', false, '" +
                                      vqeSessions::HashPassword("pw") + "')");
            return std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'clerk'"));
        }();
        ASSERT_GT(clerk, 0);
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        params->GetParam("UserName")->SetAsString("clerk");
        params->GetParam("Password")->SetAsString("pw");
        ASSERT_TRUE(Session->Connect(params));
        boxer->Messages.clear();
        dasSeedsTable::MakeMasterDB(nullptr, nullptr);
        dasSeedsTable::CreateSaleDB(nullptr, nullptr);
        EXPECT_TRUE(boxer->Messages.empty()) << "nothing asked";
        EXPECT_TRUE(Session->Connected());
    }
}
