#pragma once

// What the currency exchange tests share: a firm database with the riyal as
// the base currency (1), the dollar (2) at 3.75 bought at 3.74 and sold at
// 3.76, the euro (3) at 4.1 without prices; the exchange desk's cash account
// 60, the broker 61 and a customer 41; the exchange kind 85 on account 60
// with broker 61 and the exchange voucher kind 86; the administrator logged
// in. Every form is freed and the message boxer given back at the end.

#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/sql/prmSQL.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vqatest {

inline constexpr Integer cCxKind = 85;
inline constexpr Integer cCxVouKind = 86;

class TExchangesTest : public TAccSessionTest {
protected:
    void SetUp() override {
        TAccSessionTest::SetUp();
        if (IsSkipped()) return;
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", \"CurEqu\", "
             "\"CurBuy\", \"CurSale\") values (1, 'ريال سعودي', 'SAR', 2, 1, 0, 0), "
             "(2, 'دولار أمريكي', 'USD', 2, 3.75, 3.74, 3.76), (3, 'يورو', 'EUR', 2, 4.1, 0, 0)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
             "(60, 'صندوق الصرافة الرئيسي في فرع الرياض للعملات الأجنبية', '1101', false), "
             "(61, 'حساب الوسيط', '1102', false), (41, 'شركة الخليج للتجارة', '1201', false)");
        auto desk = rtl::New<TCurExchangeMuniment>();
        desk->SetAccount(60);
        desk->SetAccBroker(61);
        AddKind(cCxKind, "صرافة", "CurExchanges", desk->VQLString());
        auto voucher = rtl::New<TVouCurExchangeMuniment>();
        AddKind(cCxVouKind, "سند صرف العملات", "VouCurExchanges", voucher->VQLString());
        Agent = LogIn();
        ASSERT_NE(Agent, nullptr);
        prmEngines::Validator()->Clear();
        Boxer = std::make_shared<vqetest::TScriptedBoxer>();
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        prmEngines::Validator()->SetOnValidateMesssage(
            [this](TObject*, TprmValidateKind, const std::string& Text, bool& Response) {
                Refusals.push_back(Text);
                Response = false;
            });
    }
    void TearDown() override {
        prmEngines::Validator()->SetOnValidateMesssage(nullptr);
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        prmEngines::Validator()->Clear();
        TAccSessionTest::TearDown();
    }
    void AddKind(Integer vID, const std::string& vName, const std::string& vGuid, const std::string& vOptions) {
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
             "\"MunCategory\", \"MunOptions\") values (" +
             std::to_string(vID) + ", '" + vName + "', '" + vGuid + "', false, 0, '', " +
             prmSQL::SQLStr(vOptions).str() + ")");
    }
    // vCount exchanges of the kind, the n-th buying n dollars at 3.75 for riyals.
    void AddExchanges(Integer vCount) {
        Exec("insert into \"CurExchanges\" (\"CexgMuniment\", \"CexgDirection\", \"CexgDate\", \"CexgAccount\", "
             "\"CexgBuyCur\", \"CexgBuyEqu\", \"CexgBuyValue\", \"CexgSaleCur\", \"CexgSaleEqu\", \"CexgSaleValue\", "
             "\"CexgNote\") select " +
             std::to_string(cCxKind) +
             ", 1, '2026-04-01', 60, 2, 3.75, n, 1, 1, n * 3.75, 'دفعة ' || n from generate_series(1, " +
             std::to_string(vCount) + ") n");
    }
    // The exchanges stored: "direction:buy cur/rate/value:sale cur/rate/value", by id.
    std::string Exchanges() {
        return Sql("select coalesce(string_agg(concat_ws(':', \"CexgDirection\", \"CexgBuyCur\" || '/' || "
                   "\"CexgBuyEqu\" || '/' || \"CexgBuyValue\", \"CexgSaleCur\" || '/' || \"CexgSaleEqu\" || '/' || "
                   "\"CexgSaleValue\"), ' ' order by \"CexgID\"), '') from \"CurExchanges\"");
    }
    // The lines of the vouchers of the exchange's UID: "account:cur debit/credit:debit/credit".
    std::string VoucherLines(const std::string& vUID) {
        return Sql(
            "select coalesce(string_agg(\"ItmAccount\" || ':' || \"ItmCurDebit\" || '/' || "
            "\"ItmCurCredit\" || ':' || round(\"ItmDebit\"::numeric, 4) || '/' || "
            "round(\"ItmCredit\"::numeric, 4), ' ' order by \"ItmFace\", \"ItmNumber\"), '') from \"VouItems\" i "
            "join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouRefUID\" = " +
            prmSQL::SQLStr(vUID).str());
    }
    TAccAgent* Agent = nullptr;
    std::shared_ptr<vqetest::TScriptedBoxer> Boxer;
    std::vector<std::string> Refusals;
};

} // namespace vqatest
