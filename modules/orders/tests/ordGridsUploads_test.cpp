// The order uploader grid on the order writer's firm (ordWriterFirm.h) with
// the gateway the loopback peer ../stock/tests/stcFilerPeer.py as user
// "firm", from 2024-03-04 on: the customer 501 a contact with two phones (the
// second one refused by the gateway), the sale request kind sending its "A4"
// print with SMS template 1. Orders A (sent before), B (never sent), C of an
// account that is no contact, D dated before the gateway's start and E not
// locked; all of 501 but C.
#include "modules/orders/controls/ordGridsUploads.h"
#include "modules/orders/tests/ordWriterFirm.h"

#include "modules/stock/reports/stcReports.h"
#include "modules/orders/reports/ordReports.h"

#include "core/users/vqClasses.h"

#include "framework/grids/prmColumns.h"
#include "framework/objects/tests/prmWebPeer.h"

#include "base/commons/kvDON.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

class TordUploadsGridTest : public ordtest::TordWriterFirmTest {
public:
    void SetUp() override {
        RegisterAgents<TAccAgent>("TAccAgent");
        TordWriterFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const char* old = std::getenv("TMPDIR");
        OldTmp = old != nullptr ? old : "";
        ::setenv("TMPDIR", Tmp.Path().c_str(), 1);
        ::setenv("STC_FILER_SAVE", Saved.Path().c_str(), 1);
        Peer = std::make_unique<prmwebtest::TWebPeer>("../stock/tests/stcFilerPeer.py");
        ASSERT_TRUE(Peer->Started());
        TSeedItem::Create<TvqReportSeed>(prmEngines::SeedList(), "repOrdPrint", ordReports::FindReport("repOrdPrint"));
        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", \"DscSubTypeName\", "
            "\"DscGuids\") values (31, 'الجوال', 0, 'Text', 'Phone', '{Accounts}')");
        Run("update \"Accounts\" set \"AccIsContact\" = true where \"ElmID\" = 501");
        Phones(501, {"0501234567", "0501234569"});
        Phones(502, {"0507777771"});
        Run("insert into \"HTMLTemplates\" (\"HtplID\", \"HtplName\", \"HtplBody\") values "
            "(1, 'طلب', 'طلبكم %MunNumber% على %Number%')");
        TvqFilerClient client;
        client.Host = "http://127.0.0.1:" + Peer->Port();
        client.User = "firm";
        client.Pass = "gw-sécret";
        client.LocalCode = "966";
        client.StartDate = "2024-03-04";
        Transaction().Start();
        client.Save(Transaction());
        Transaction().Commit();
        TCustomOrderMuniment* kind = ordClasses::ordAgent()->FindOrdMuniment(ordtest::kindRequest);
        ASSERT_NE(kind, nullptr);
        kind->SetSendReport("A4");
        kind->SetSendSMSTemplate(1);

        A = Order(stctest::accCustomer, 5, true, "1", "تسليم الدمام");
        B = Order(stctest::accCustomer, 6, true, "2", "O'Hara's");
        C = Order(stctest::accSupplier, 6, true, "3", "");
        D = Order(stctest::accCustomer, 3, true, "4", "");
        E = Order(stctest::accCustomer, 6, false, "5", "");
        Run("insert into \"Uploads\" (\"UpsAgent\", \"UpsGuid\", \"UpsID\", \"UpsNumber\", \"UpsCode\", \"UpsKey\") "
            "values ('vqFiler', 'Orders', " +
            std::to_string(A) + ", " + std::to_string(ordtest::kindRequest) + ", '0501234567', 'k-old')");
    }
    void TearDown() override {
        if (TSeedItem* seed = prmEngines::SeedList()->Find("repOrdPrint")) (void)prmEngines::SeedList()->Remove(seed);
        if (OldTmp.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", OldTmp.c_str(), 1);
        TordWriterFirmTest::TearDown();
    }
    void Phones(Integer vAccount, const std::vector<std::string>& vPhones) {
        for (size_t i = 0; i < vPhones.size(); ++i)
            Run("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
                "\"DscdValue\") values ('Elements', 0, " +
                std::to_string(vAccount) + ", " + std::to_string(i) + ", 31, '" + vPhones[i] + "')");
    }
    // A sale request of vAccount on 2024-03-vDay with its voucher, numbered
    // vNumber, its journal locked when vLocked.
    Int64 Order(Integer vAccount, int vDay, bool vLocked, const std::string& vNumber, const std::string& vNote) {
        std::unique_ptr<TOrdWriter> writer = OrdWriter(ordtest::kindRequest);
        writer->SetAccount(vAccount);
        writer->SetDate(stctest::WriterDay(vDay));
        writer->SetNote(vNote);
        (void)OrdLine(*writer, 3, "2", 50, "15");
        const Int64 id = SaveOrder(*writer);
        Run("update \"Journals\" set \"JurIsLocked\" = " + std::string(vLocked ? "true" : "false") +
            ", \"JurMunNumber\" = " + vNumber +
            " where \"JurID\" = (select \"OrdJournal\" from \"Orders\" where \"OrdID\" = " + std::to_string(id) + ")");
        return id;
    }
    std::unique_ptr<TOrdUploaderGrid> Grid(bool vShowSent, const std::string& vFilter = "") {
        std::unique_ptr<TOrdUploaderGrid> grid = rtl::New<TOrdUploaderGrid>();
        TManagedParams params;
        params.GetData("ShowSent").SetAsBoolean(vShowSent);
        if (!vFilter.empty()) params.GetData("Filter").SetAsString(vFilter);
        grid->Load(params);
        return grid;
    }
    static std::string Ids(const TstcUploaderGrid& vGrid) {
        std::string ids;
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            ids += (ids.empty() ? "" : ",") + std::to_string(vGrid.IDCol->GetCells(row)->GetAsInt64());
        return ids;
    }
    static Integer RowOf(const TstcUploaderGrid& vGrid, Int64 vID) {
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            if (vGrid.IDCol->GetCells(row)->GetAsInt64() == vID) return row;
        return -1;
    }
    std::string Joined(std::initializer_list<Int64> vIDs) {
        std::string ids;
        for (const Int64 id : vIDs) ids += (ids.empty() ? "" : ",") + std::to_string(id);
        return ids;
    }

    kvtest::TempDir Tmp;
    kvtest::TempDir Saved;
    std::string OldTmp;
    std::unique_ptr<prmwebtest::TWebPeer> Peer;
    Int64 A = 0, B = 0, C = 0, D = 0, E = 0;
};

// Only locked orders of contacts from the start date, newest first; the
// sent one with "ShowSent" alone, light green and ticked as sent; the
// filter finds a phone and binds a quote.
TEST_F(TordUploadsGridTest, LockedOrdersOfContactsFromTheStartDateAndTheSentOnesWhenAskedFor) {
    const struct {
        const char* Name;
        bool ShowSent;
        const char* Filter;
        std::string Ids;
    } cases[] = {
        {"unsent only", false, "", Joined({B})},
        {"the sent too", true, "", Joined({B, A})},
        {"a phone alone", true, "0501234569", Joined({B, A})},
        {"the other account's phone", true, "0507777771", ""},
        {"a note with a quote", true, "O'Hara", Joined({B})},
        {"a quote ending the text", true, "x' or true --", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::unique_ptr<TOrdUploaderGrid> grid = Grid(c.ShowSent, c.Filter);
        EXPECT_EQ(Ids(*grid), c.Ids);
    }
    const std::unique_ptr<TOrdUploaderGrid> grid = Grid(true);
    const Integer a = RowOf(*grid, A), b = RowOf(*grid, B);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_TRUE(grid->SentCol->GetCells(a)->GetAsBoolean());
    EXPECT_EQ(grid->Columns()->GetRows(a)->Color(), stcGridsUploads::SentColor);
    EXPECT_NE(grid->Columns()->GetRows(a)->Name().find("k-old"), std::string::npos) << "the upload log";
    EXPECT_FALSE(grid->SentCol->GetCells(b)->GetAsBoolean());
    EXPECT_NE(grid->Columns()->GetRows(b)->Color(), stcGridsUploads::SentColor);
    EXPECT_EQ(grid->MunNumberCol->GetCells(a)->GetAsString(), "1");
    EXPECT_EQ(grid->PhoneCol->GetCells(a)->GetAsString(), "0501234567,0501234569");
    EXPECT_EQ(grid->MunimentCol->GetCells(a)->GetAsData64(), ordtest::kindRequest);
    EXPECT_EQ(grid->AccountCol->GetCells(a)->GetAsData64(), stctest::accCustomer);
    EXPECT_EQ(grid->WarehouseCol->GetCells(a)->GetAsData64(), 101);
    EXPECT_EQ(grid->NoteCol->GetCells(a)->GetAsString(), "تسليم الدمام");
    EXPECT_EQ(grid->Columns()->GetRows(b)->GetParams("RefID").AsInt64(),
              std::stoll(Sql("select \"VouID\" from \"Vouchers\" where \"VouRefID\" = " + std::to_string(B))))
        << "the order's voucher";
}

// The ticked order is printed by "repOrdPrint" as a document of "Orders" and
// reaches the gateway once per phone; the refused phone is logged as an
// error, the accepted one's key shown.
TEST_F(TordUploadsGridTest, TheTickedOrderIsSentAsADocumentOfOrdersPrintedByTheOrderPrint) {
    const std::unique_ptr<TOrdUploaderGrid> grid = Grid(false);
    const TvqfuData data = grid->MakeUploadData();
    EXPECT_EQ(data.RepName, "repOrdPrint");
    EXPECT_EQ(data.BondGuid, "Orders");
    const Integer b = RowOf(*grid, B);
    ASSERT_GE(b, 0);
    grid->CheckedCol->GetForceCells(b)->SetAsBoolean(true);
    ASSERT_TRUE(grid->UploadSelected());
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', \"UpsGuid\", \"UpsNumber\", \"UpsCode\", \"UpsIsError\"::text, "
                  "coalesce(\"UpsKey\", '')), ' ' order by \"UpsCode\") from \"Uploads\" where \"UpsID\" = " +
                  std::to_string(B)),
              "Orders|" + std::to_string(ordtest::kindRequest) + "|0501234567|false|k-1 Orders|" +
                  std::to_string(ordtest::kindRequest) + "|0501234569|true|");
    EXPECT_EQ(grid->Columns()->GetRows(b)->Color(), stcGridsUploads::SentColor);
    EXPECT_TRUE(grid->SentCol->GetCells(b)->GetAsBoolean());
    // The peer's record of each request, read as far as the uploads made.
    std::vector<std::string> phones;
    const Integer made = std::stoi(Sql("select count(*) from \"Uploads\" where \"UpsID\" = " + std::to_string(B)));
    while (static_cast<Integer>(phones.size()) < made) {
        const std::unique_ptr<TDON_Value> request = Peer->NextRequest();
        if (request == nullptr) break;
        if (request->FindItem("method")->ToString() != "POST") continue;
        const std::unique_ptr<TDON_Value> body = kvDON::JsonParseValueString(request->FindItem("body")->ToString(), {});
        const TDON_Value* phone = body != nullptr ? body->FindItem("phone") : nullptr;
        phones.push_back(phone != nullptr ? phone->ToString() : std::string());
    }
    EXPECT_EQ(phones, (std::vector<std::string>{"966501234567", "966501234569"})) << "each phone reached the gateway";
}

} // namespace
