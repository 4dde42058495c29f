#pragma once

// The firm the bill writer's and the bill vouchers' tests share: a firm
// database of the stock project, logged in as its administrator with the
// stock agent open, holding accounts, two branches, two warehouses, a
// currency at 3.75, materials of an ordinary class (4) and of a class kept in
// perpetual inventory (5), an output and an input tax of 15 %, a service
// with an expense split of 10 %, and the bill kinds
//   31 purchase, 32 sale, 33 sale return, 34 transfer, 35 production and
//   36 a sale rounded to whole units,
// each with discount, rounding and commission accounts. Material 4 has 10
// units in warehouse 101 at 6 from bill 900.

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stccross.h"
#include "modules/stock/tests/stcFirmDatabase.h"

#include "core/session/tests/vqeSessionTesting.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace stctest {

inline Currency WriterMoney(const char* vText) {
    return rtl::StrToCurr(vText, rtl::InvariantFormatSettings());
}

inline TDateTime WriterDay(int vDay) {
    return rtl::EncodeDate(2024, 3, static_cast<Word>(vDay));
}

// The statement giving journal vJournal two attachments (and the element of
// the same number one) and journal vOther three: a document among others
// that hold attachments too.
inline std::string TwoJournalsAttachments(const std::string& vJournal, const std::string& vOther) {
    return "insert into \"Attachments\" (\"AttGuid\", \"AttRefID\", \"AttName\") values ('Journals', " + vJournal +
           ", 'عقد التوريد.pdf'), ('Journals', " + vJournal + ", 'b.png'), ('Elements', " + vJournal +
           ", 'صورة المادة.png'), ('Journals', " + vOther + ", 'c.pdf'), ('Journals', " + vOther + ", 'd.pdf'), "
           "('Journals', " + vOther + ", 'e.pdf')";
}

// The accounts.
enum : Integer {
    accCustomer = 501,
    accSupplier = 502,
    accSales = 510,
    accStock = 511,
    accSaleReturns = 512,
    accOutputTax = 520,
    accInputTax = 521,
    accDiscount = 530,
    accRound = 531,
    accCommission = 532,
    accDealer = 533,
    accSaleCost = 540,
    accExpense = 550,
    accBenefit = 551,
    accCurrent1 = 560,
    accCurrent2 = 561,
    accTransfer = 570,
    accRaw = 580,
    accProduct = 581,
    accServices = 590
};

// The kinds.
enum : Integer { kindBuy = 31, kindSale = 32, kindRetSale = 33, kindTrans = 34, kindProd = 35, kindRoundSale = 36 };

class TstcWriterFirmTest : public ::testing::Test {
public:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        ASSERT_TRUE(Firm.Create(FirmResources()));
        Admin = Firm.Connect();
        {
            std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
            (void)vqeSessions::CreateFirstAdministrator(*transaction, vqetest::sAdminName, vqetest::sAdminPassword);
        }
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (501, 'شركة النور للتجارة'), (502, 'O''Hara "
            "Trading'), (510, 'المبيعات'), (511, 'المخزون'), (512, 'مردودات المبيعات'), (520, 'ضريبة المخرجات'), "
            "(521, 'ضريبة المدخلات'), (530, 'الخصم'), (531, 'فروق التقريب'), (532, 'العمولات'), (533, 'الوسيط'), "
            "(540, 'تكلفة المبيعات'), (550, 'مصروف الصيانة'), (551, 'مستحقات الفنيين'), (560, 'جاري الفرع الأول'), "
            "(561, 'جاري الفرع الثاني'), (570, 'بضاعة بالطريق'), (580, 'المواد الخام'), (581, 'الإنتاج التام'), "
            "(590, 'إيرادات الخدمات')");
        Run("insert into \"Branches\" (\"ElmID\", \"ElmName\", \"BrnAccCurrent\") values (71, 'الفرع الأول', 560), "
            "(72, 'الفرع الثاني', 561)");
        Run("insert into \"Warehouses\" (\"ElmID\", \"ElmName\") values (101, 'المستودع الرئيسي'), (102, 'مستودع "
            "الفرع')");
        Run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1), (2, 'دولار', "
            "3.75)");
        Run("insert into \"MatTaxes\" (\"MtxID\", \"MtxDirection\", \"MtxCode\", \"MtxName\", \"MtxRate\", "
            "\"MtxAccount\") values (8, -1, 'VAT-O', 'ضريبة القيمة المضافة', 15, 520), (9, 1, 'VAT-I', 'ضريبة "
            "المشتريات', 15, 521)");
        Run("insert into \"MatClasses\" (\"MtcsID\", \"MtcsName\", \"MtcsAccBuy\", \"MtcsAccSale\", "
            "\"MtcsAccRejectSale\", \"MtcsAccSaleCost\", \"MtcsAccRawMaterial\", \"MtcsAccProductMaterial\") values "
            "(4, 'مواد غذائية', 511, 510, 512, null, 580, 581), (5, 'أجهزة', 511, 510, 512, 540, 580, 581)");
        Run("insert into \"MtcsTaxes\" (\"MstxMaster\", \"MstxTax\", \"MstxRate\") values (4, 8, 0), (4, 9, 0), (5, "
            "8, 0), (5, 9, 0)");
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\", \"MatCostWay\") values (3, 'سكر', 4, "
            "0), (4, 'ثلاجة', 5, 0), (6, 'أرز', 4, 1)");
        Run("insert into \"Services\" (\"ElmID\", \"ElmName\", \"SrvAccount\", \"SrvDirection\") values (60, "
            "'صيانة', 590, 1)");
        Run("insert into \"SrvAccExpense\" (\"SaceMaster\", \"SaceNumber\", \"SaceAccount\", \"SaceAccBenefit\", "
            "\"SaceRate\") values (60, 0, 550, 551, 10)");
        // Ten units of material 4 at 6 in warehouse 101.
        Run("insert into \"Bills\" (\"BilID\", \"BilDate\") values (900, '2024-03-01')");
        Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
            "\"BtmDebit\", \"BtmCredit\", \"BtmCurTotal\", \"BtmTax\", \"BtmEqu\") values (900, 0, '2024-03-01', 101, "
            "4, 10, 0, 60, 0, 1), (900, 1, '2024-03-01', 101, 3, 30, 0, 300, 0, 1)");

        AddKind<TBuyBillMuniment>(kindBuy, "فاتورة مشتريات", "BuyBill", {});
        AddKind<TSaleBillMuniment>(kindSale, "فاتورة مبيعات", "SaleBill", {});
        AddKind<TRetSaleBillMuniment>(kindRetSale, "مردود مبيعات", "RetSaleBill", {});
        AddKind<TTransBillMuniment>(kindTrans, "مناقلة", "TransBill",
                                    [](TTransBillMuniment& vKind) { vKind.SetAccMaterial(accStock); });
        AddKind<TProdBillMuniment>(kindProd, "إنتاج", "ProdBill", {});
        AddKind<TSaleBillMuniment>(kindRoundSale, "مبيعات مقربة", "SaleBill",
                                   [](TSaleBillMuniment& vKind) { vKind.SetRoundText("1"); });
        BeforeLogIn();

        RegisterAgents<TstcAgent>("TstcAgent");
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        Agent = Session->Agents().Find<TstcAgent>();
        ASSERT_NE(Agent, nullptr);
        Classes = std::make_unique<TMatClassesItems>(&Transaction());
        Expenses = Agent->BuildAccExpenses();
    }
    void TearDown() override {
        Classes.reset();
        prmEngines::Core()->Sessions()->Clear();
    }
    // What a test adds to the firm (rows, agents) before the log-in.
    virtual void BeforeLogIn() {}
    // The folder of the schema projects the firm is made from; a module
    // above the stock gives its own.
    virtual std::string FirmResources() const { return StockResourceFolder(); }

    // A kind row with the discount, rounding and commission accounts and what vSet adds.
    template <typename TKind>
    void AddKind(Integer vID, const std::string& vName, const std::string& vGuid,
                 const std::function<void(TKind&)>& vSet) {
        std::unique_ptr<TKind> kind = rtl::New<TKind>();
        kind->SetAccDiscount(accDiscount);
        kind->SetAccRound(accRound);
        kind->SetAccCommission(accCommission);
        if (vSet) vSet(*kind);
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (" +
            std::to_string(vID) + ", '" + vName + "', '" + vGuid + "', false, 0, '', " +
            prmSQL::SQLStr(kind->VQLString()).str() + ")");
    }

    void Run(const std::string& vSQL) { vqetest::Exec(*Admin, vSQL); }
    // A user of password "pw" with the rules' JSON text.
    void AddUser(const std::string& vLogin, const std::string& vRules) {
        Run("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", "
            "\"UsrRules\") values (" +
            prmSQL::SQLStr(vLogin).str() + ", " + prmSQL::SQLStr(vLogin).str() + ", false, '" +
            vqeSessions::HashPassword("pw") + "', " + prmSQL::SQLStr(vRules).str() + ")");
    }
    // Logs in vLogin as the only session of the core's list.
    void LogInAlone(const std::string& vLogin, const std::string& vPassword = "pw") {
        Classes.reset();
        prmEngines::Core()->Sessions()->Clear();
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        params->GetParam("UserName")->SetAsString(vLogin);
        params->GetParam("Password")->SetAsString(vPassword);
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(Session->Connect(params));
        Agent = Session->Agents().Find<TstcAgent>();
        ASSERT_NE(Agent, nullptr);
        Classes = std::make_unique<TMatClassesItems>(&Transaction());
    }
    // A value read by the administrator's own connection (committed data).
    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }
    TkvcSQLTransaction& Transaction() { return Agent->SessionTransaction(); }
    // A value read in the session's transaction (what it has not committed too).
    std::string Read(const std::string& vSQL) {
        std::unique_ptr<TkvcSQLCommand> command = Transaction().CreateCommand(vSQL);
        if (!command->Execute(true) || command->Done()) return {};
        return kvFields::ReadAsString(command->Fields()->Items(0));
    }

    // A writer of kind vKind on 2024-03-05 in warehouse 101 for account vAccount.
    std::unique_ptr<TBilWriter> Writer(Integer vKind, Integer vAccount, Int64 vID = 0) {
        auto writer = std::make_unique<TBilWriter>(vID);
        writer->SetMuniment(vKind);
        writer->SetAccount(vAccount);
        writer->SetDate(WriterDay(5));
        writer->SetCur(1);
        writer->SetEqu(1);
        writer->SetWarehouse(101);
        return writer;
    }
    // A line of vQnt of element vElement (class vClass) at vPrice with tax
    // vTax, fixed up for vDirection and registered; its Number.
    Integer Line(TBilWriter& vWriter, Integer vElement, Integer vClass, const char* vQnt, double vPrice,
                 const char* vTax, Integer vDirection, double vSize = 1) {
        TBtmBand band = TBtmBand::Create(vElement);
        band.Qnt = WriterMoney(vQnt);
        band.UntSize = vSize;
        band.Price = vPrice;
        band.Tax = WriterMoney(vTax);
        band.ElmClassID = vClass;
        band.ElmName = "مادة " + std::to_string(vElement);
        (void)band.Fixup(vDirection);
        vWriter.RegisterBand(band);
        return band.Number;
    }
    // Writes the bill and (vVoucher) its voucher in one level of the
    // session's transaction: committed, or rolled back when anything fails.
    Int64 Save(TBilWriter& vWriter, bool vVoucher = true) {
        TkvcSQLTransaction& transaction = Transaction();
        transaction.Start();
        try {
            const Int64 id = vWriter.Write(transaction);
            if (vVoucher) vWriter.WriteVoucher(transaction, id, *Classes, Expenses);
            transaction.Commit();
            return id;
        } catch (...) {
            transaction.Rollback();
            throw;
        }
    }
    // The voucher of kind vKind and bill vBill, read in the session's
    // transaction: "face:account[@branch]+debit" or "-credit" per line.
    std::string Voucher(Integer vKind, Int64 vBill) {
        return Read("select string_agg(concat(i.\"ItmFace\", ':', i.\"ItmAccount\", '@' || i.\"ItmBranch\", case "
                    "when i.\"ItmCurDebit\" <> 0 then '+' || trim_scale(i.\"ItmCurDebit\") else '-' || "
                    "trim_scale(i.\"ItmCurCredit\") end), ' ' order by i.\"ItmNumber\") from \"VouItems\" i join "
                    "\"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouMuniment\" = " +
                    std::to_string(vKind) + " and v.\"VouRefID\" = " + std::to_string(vBill));
    }

    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
    TvqeSession* Session = nullptr;
    TstcAgent* Agent = nullptr;
    std::unique_ptr<TMatClassesItems> Classes;
    TAccExpensesArr Expenses;
};

} // namespace stctest
