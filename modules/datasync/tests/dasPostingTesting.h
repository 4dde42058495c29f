#pragma once

// The bill writer's firm (modules/stock/tests/stcWriterFirm.h) with the
// data-sync project, as the points' posting tests use it: payment kinds and
// automatic-production models added by SQL, the synchroniser's log lines
// kept, and what psql reads back.

#include "modules/datasync/tests/dasFirmDatabase.h"
#include "modules/datasync/tests/dasLogLines.h"

#include "modules/stock/agent/stcClassesBills.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "framework/objects/prmClassesLogger.h"
#include "framework/sql/prmSQL.h"

#include "testing/kvRunTool.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace dastest {

class TPostingFirmTest : public stctest::TstcWriterFirmTest {
public:
    std::string FirmResources() const override { return SyncResourceFolder(); }
    void SetUp() override {
        stctest::TstcWriterFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        prmClasses::Log()->SetLogger(Log);
    }
    void TearDown() override {
        prmClasses::Log()->SetLogger(nullptr);
        stctest::TstcWriterFirmTest::TearDown();
    }

    // A payment kind of class TKind moving through vAccMove.
    template <typename TKind>
    void AddPayKind(Integer vID, const std::string& vName, const std::string& vGuid, Integer vAccMove) {
        std::unique_ptr<TKind> kind = rtl::New<TKind>();
        kind->SetAccMove(vAccMove);
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (" +
            std::to_string(vID) + ", '" + vName + "', '" + vGuid + "', false, 0, '', " +
            prmSQL::SQLStr(kind->VQLString()).str() + ")");
    }

    struct TModelLine {
        Integer Element;
        const char* Qnt;
        const char* Price;
    };
    // The saved automatic-production model of material vMaterial.
    void AddModel(Integer vMaterial, std::initializer_list<TModelLine> vLines) {
        std::unique_ptr<TAutoProdModel> model = rtl::New<TAutoProdModel>();
        model->SetMaterial(vMaterial);
        for (const TModelLine& line : vLines) {
            std::unique_ptr<TBilItemModel> item = rtl::New<TBilItemModel>();
            item->SetElement(line.Element);
            item->SetQnt(stctest::WriterMoney(line.Qnt));
            item->SetSize(1);
            item->SetPrice(stctest::WriterMoney(line.Price));
            model->Add(std::move(item));
        }
        Run("insert into \"Models\" (\"MdlGuid\", \"MdlName\", \"MdlElement\", \"MdlData\") values ('AutoProd', "
            "'نموذج " + std::to_string(vMaterial) + "', " + std::to_string(vMaterial) + ", " +
            prmSQL::SQLStr(model->VQLString()).str() + ")");
    }

    // A value psql reads from the firm, without its line end.
    std::string Psql(const std::string& vSQL) {
        int status = 0;
        std::string out =
            kvtest::RunTool({"psql", "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-h", Firm.Db.Host(), "-p",
                             std::to_string(Firm.Db.Port()), "-U", Firm.Db.User(), "-d", Firm.Name, "-c", vSQL},
                            status);
        EXPECT_EQ(status, 0) << out;
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    // Every voucher of the firm balances, and how many there are.
    std::string VouchersBalance() {
        return Psql(
            "select count(*) || ' vouchers, ' || count(*) filter (where d <> c) || ' unbalanced' from (select "
            "\"ItmMaster\", sum(\"ItmDebit\") d, sum(\"ItmCredit\") c from \"VouItems\" group by \"ItmMaster\") v");
    }
    // The account's balance in the firm's currency, debit less credit.
    std::string Balance(Integer vAccount) {
        return Psql("select coalesce(sum(\"ItmDebit\") - sum(\"ItmCredit\"), 0) from \"VouItems\" where "
                    "\"ItmAccount\" = " + std::to_string(vAccount));
    }
    // The sides of each payment voucher of the document, in payment order:
    // "account+debit" and "account-credit" of each line, payments apart by " / ".
    std::string PaymentSides(const std::string& vRef) {
        return Psql("select string_agg(s, ' / ' order by \"PayID\") from (select p.\"PayID\", string_agg(case when "
                    "i.\"ItmDebit\" <> 0 then i.\"ItmAccount\" || '+' || i.\"ItmDebit\" else i.\"ItmAccount\" || '-' || "
                    "i.\"ItmCredit\" end, ' ' order by i.\"ItmDebit\" = 0, i.\"ItmAccount\") s from \"Payments\" p join "
                    "\"Vouchers\" v on v.\"VouMuniment\" = p.\"PayMuniment\" and v.\"VouRefID\" = p.\"PayID\" join "
                    "\"VouItems\" i on i.\"ItmMaster\" = v.\"VouID\" where p.\"PayRefID\" = " + vRef +
                    " group by p.\"PayID\") t");
    }
    // The bills posted (the writer's firm keeps bill 900).
    std::string Bills() { return Psql("select count(*) from \"Bills\" where \"BilID\" <> 900"); }
    // "kind:value:account:move[:note]" of the document's payments.
    std::string Payments(const std::string& vRef) {
        return Psql("select string_agg(concat_ws(':', \"PayMuniment\", \"PayValue\", \"PayAccount\", \"PayAccMove\", "
                    "nullif(\"PayNote\", '')), ' ' order by \"PayID\") from \"Payments\" where \"PayRefID\" = " +
                    vRef);
    }

    std::shared_ptr<TSyncerLogLines> Log = std::make_shared<TSyncerLogLines>();
};

} // namespace dastest
