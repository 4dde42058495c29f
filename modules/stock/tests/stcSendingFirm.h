#pragma once

// The firm of the bill-sending tests: the bill writer's firm (stcWriterFirm.h)
// with the accounting agent, the customer 501 a contact with two phones
// (the second one refused by the gateway), SMS template 1, the sale kind 32
// sending its "A4" print, the gateway the loopback peer tests/stcFilerPeer.py
// as user "firm", the print report the bills report registered as
// "repBilPrint", and bill ids past 32 bits. Temporary files go to a folder of
// the test's own (TMPDIR).

#include "modules/stock/reports/stcReports.h"
#include "modules/stock/reports/stcReportsBills.h"
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/tests/stcLogLines.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/users/vqClasses.h"

#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/tests/prmWebPeer.h"

#include "base/commons/kvDON.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace stctest {

class TstcSendingFirmTest : public stctest::TstcWriterFirmTest {
public:
    void SetUp() override {
        RegisterAgents<TAccAgent>("TAccAgent");
        TstcWriterFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Log = std::make_shared<stctest::TstcLogLines>();
        prmClasses::Log()->SetLogger(Log);
        // The PDFs are made under a temporary folder of the test's own.
        const char* old = std::getenv("TMPDIR");
        OldTmp = old != nullptr ? old : "";
        ::setenv("TMPDIR", Tmp.Path().c_str(), 1);
        ::setenv("STC_FILER_SAVE", Saved.Path().c_str(), 1);
        Peer = std::make_unique<prmwebtest::TWebPeer>("tests/stcFilerPeer.py");
        ASSERT_TRUE(Peer->Started());
        TSeedItem::Create<TvqReportSeed>(prmEngines::SeedList(), "repBilPrint", TvqReportClass::Of<TrepBills>());

        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", \"DscSubTypeName\", "
            "\"DscGuids\") values (31, 'الجوال', 0, 'Text', 'Phone', '{Accounts}')");
        Run("update \"Accounts\" set \"AccIsContact\" = true where \"ElmID\" = 501");
        Phones(501, {"0501234567", "0501234569"});
        Run("insert into \"HTMLTemplates\" (\"HtplID\", \"HtplName\", \"HtplBody\") values "
            "(1, 'فاتورة', 'فاتورتكم %MunNumber% على %Number%')");
        Run("select setval((regexp_match(column_default, 'nextval\\(''(.*)''::regclass\\)'))[1]::regclass, "
            "5000000000) from information_schema.columns where table_name = 'Bills' and column_name = 'BilID'");
        Gateway("firm");
        SendingKinds(*Agent);
    }
    void TearDown() override {
        if (TSeedItem* seed = prmEngines::SeedList()->Find("repBilPrint")) (void)prmEngines::SeedList()->Remove(seed);
        prmClasses::Log()->SetLogger(nullptr);
        if (OldTmp.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", OldTmp.c_str(), 1);
        TstcWriterFirmTest::TearDown();
    }

    void Phones(Integer vAccount, const std::vector<std::string>& vPhones) {
        Run("delete from \"DscData\" where \"DscdID\" = " + std::to_string(vAccount));
        for (size_t i = 0; i < vPhones.size(); ++i)
            Run("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", "
                "\"DscdDescriptor\", "
                "\"DscdValue\") values ('Elements', 0, " +
                std::to_string(vAccount) + ", " + std::to_string(i) + ", 31, '" + vPhones[i] + "')");
    }
    // The gateway settings of user vUser on the peer at vHost (the plain peer without it).
    void Gateway(const std::string& vUser, const std::string& vHost = "") {
        TvqFilerClient client;
        client.Host = vHost.empty() ? "http://127.0.0.1:" + Peer->Port() : vHost;
        client.User = vUser;
        client.Pass = "gw-sécret";
        client.LocalCode = "966";
        Transaction().Start();
        client.Save(Transaction());
        Transaction().Commit();
    }
    // The sale kind sends its "A4" print with template 1; the rounded sale kind sends nothing.
    static void SendingKinds(TstcAgent& vAgent) {
        TstcBaseBillMuniment* sale = vAgent.FindBilMuniment(stctest::kindSale);
        ASSERT_NE(sale, nullptr);
        sale->SetSendReport("A4");
        sale->SetSendSMSTemplate(1);
    }
    // A sale to vAccount saved with its voucher; its journal locked when vLocked, numbered vNumber.
    Int64 Sale(Integer vKind, Integer vAccount, bool vLocked, const std::string& vNumber = "7001") {
        std::unique_ptr<TBilWriter> writer = Writer(vKind, vAccount);
        (void)Line(*writer, 3, 4, "10", 12.5, "0", -1);
        const Int64 id = Save(*writer, true);
        Run("update \"Journals\" set \"JurIsLocked\" = " + std::string(vLocked ? "true" : "false") +
            ", \"JurMunNumber\" = " + vNumber +
            " where \"JurID\" = (select \"BilJournal\" from \"Bills\" where \"BilID\" = " + std::to_string(id) + ")");
        return id;
    }
    // The uploads as "code|error|key" in the order they were made.
    std::string Uploads() {
        return Sql("select coalesce(string_agg(concat_ws('|', \"UpsCode\", \"UpsIsError\"::text, coalesce(\"UpsKey\", "
                   "'')), ' ' order by \"UpsCreateDate\", \"UpsCode\"), '') from \"Uploads\"");
    }
    // No folder of a bill's PDF is left (other parts of the program may keep files there).
    bool TmpIsEmpty() const {
        for (const auto& entry : std::filesystem::directory_iterator(Tmp.Path()))
            if (entry.path().filename().string().starts_with("kvbill-")) return false;
        return true;
    }
    // The POST requests the peer recorded since the last call, as objects.
    std::vector<std::unique_ptr<TDON_Value>> Posts(size_t vCount) {
        std::vector<std::unique_ptr<TDON_Value>> posts;
        while (posts.size() < vCount) {
            std::unique_ptr<TDON_Value> request = Peer->NextRequest();
            if (request == nullptr) break;
            if (request->FindItem("method")->ToString() == "POST") posts.push_back(std::move(request));
        }
        return posts;
    }
    // A session logged in as vLogin (password "pw"), the only one of the core's list.
    void LogInAs(const std::string& vLogin) {
        Classes.reset();
        prmEngines::Core()->Sessions()->Clear();
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        params->GetParam("UserName")->SetAsString(vLogin);
        params->GetParam("Password")->SetAsString("pw");
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(Session->Connect(params));
        Agent = Session->Agents().Find<TstcAgent>();
        ASSERT_NE(Agent, nullptr);
        SendingKinds(*Agent);
    }

    kvtest::TempDir Tmp;
    kvtest::TempDir Saved; // the files the peer received
    std::string OldTmp;
    std::unique_ptr<prmwebtest::TWebPeer> Peer;
    std::shared_ptr<stctest::TstcLogLines> Log;
};

} // namespace stctest
