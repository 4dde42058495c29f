#pragma once

// The guarantees' tests: the stock bill writer's firm (its accounts, kinds
// and materials) with the guarantees' agent, a guarantee kind (41) and two
// bills of one line each, 5000000001 of the guarantee kind and 5000000002 an
// ordinary purchase.

#include "modules/guarantees/grntClasses.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "core/model/tests/vqeModuleFirm.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <string>

namespace grnttest {

inline const std::string& GuaranteesResourceFolder() {
    static const kvtest::TempDir folder;
    static const std::string path = vqetest::FillModuleResources(
        folder, {},
        {kvtest::SourcePath("../accounting/resource/accounting.psq"),
         kvtest::SourcePath("../services/resource/services.psq"), kvtest::SourcePath("../stock/resource/stock.psq")});
    return path;
}

// The plug-in's descendant, as the guarantees' screens register it.
class TTestGrntAgent : public TgrntAgent {
public:
    using TgrntAgent::TgrntAgent;
    std::string ClassName() const override { return "TTestGrntAgent"; }
};

enum : Integer { kindGrnt = 41 };
inline constexpr Int64 billGrnt = 5000000001LL;
inline constexpr Int64 billBuy = 5000000002LL;

class TgrntFirmTest : public stctest::TstcWriterFirmTest {
public:
    std::string FirmResources() const override { return GuaranteesResourceFolder(); }
    void SetUp() override {
        stctest::TstcWriterFirmTest::SetUp();
        // The kinds' stored data, as a kind saved on its screen writes it.
        if (Session != nullptr) Session->UpdateMunData();
    }
    void BeforeLogIn() override {
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TTestGrntAgent>("TTestGrntAgent");
        AddKind<TgrntBillMuniment>(kindGrnt, "ضمان مشتريات", "grntBill", {});
        for (const auto& [bill, kind] : {std::pair{billGrnt, Integer(kindGrnt)}, std::pair{billBuy, Integer(31)}}) {
            const std::string id = std::to_string(bill);
            Run("insert into \"Bills\" (\"BilID\", \"BilDate\", \"BilMuniment\") values (" + id + ", '2024-03-05', " +
                std::to_string(kind) + ")");
            Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
                "\"BtmMuniment\", \"BtmDebit\", \"BtmCredit\", \"BtmCurTotal\", \"BtmTax\", \"BtmEqu\") values (" +
                id + ", 0, '2024-03-05', 101, 4, " + std::to_string(kind) + ", 2, 0, 9000, 0, 1)");
        }
    }
    // "serial:reference:number:index" of each stored serial of bill vBill, in order.
    std::string Serials(Int64 vBill) {
        return vqetest::Scalar(*Admin, "select coalesce(string_agg(concat_ws(':', \"BtsSerial\", coalesce(\"BtsSerialID\"::"
                                       "text, 'null'), \"BtsNumber\", \"BtsIndex\"), ' ' order by \"BtsNumber\", "
                                       "\"BtsIndex\"), '') from \"BtmSerials\" where \"BtsMaster\" = " +
                                           std::to_string(vBill));
    }
};

} // namespace grnttest
