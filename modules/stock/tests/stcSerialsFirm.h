#pragma once

// The firm of the serial dialogs' tests: the bill-lines fixture's firm with
// the serial-numbered materials 10 "هاتف ذكي" and 12 "ساعة يد" (Piece),
// bill 900 of March 2024 whose line of material 10 carried "IMEI-356938035643809",
// and the sale kind keeping serials.

#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "platform/toolkit/tkForms.h"

#include <string>

namespace stcserialstest {

class TstcSerialsTest : public stctest::TstcBgFirmTest {
public:
    void BeforeLogIn() override {
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"MatClass\", \"MatIsSerial\") values "
            "(10, 'هاتف ذكي', '10', 4, true), (12, 'ساعة يد', '12', 4, true)");
        Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (10, 0, "
            "50, 1), (12, 0, 50, 1)");
        Run("insert into \"Bills\" (\"BilID\", \"BilDate\") values (900, '2024-03-01')");
        Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
            "\"BtmDebit\", \"BtmCredit\") values (900, 0, '2024-03-01', 101, 10, 5, 0)");
        Run("insert into \"BtmSerials\" (\"BtsMaster\", \"BtsNumber\", \"BtsIndex\", \"BtsSerial\") values (900, 0, "
            "0, 'IMEI-356938035643809')");
    }
    void SetUp() override {
        stctest::TstcBgFirmTest::SetUp();
        if (HasFatalFailure()) return;
        Kind(stctest::bgSale)->SetIsSerials(true);
    }
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        Application()->SetBiDiMode(bdLeftToRight);
        stctest::TstcBgFirmTest::TearDown();
    }
    // A line of vMaterial in pieces of quantity vQnt with those serials.
    void Line(stctest::TstcBgGrid& vGrid, Integer vRow, Integer vMaterial, const char* vQnt,
              std::initializer_list<const char*> vSerials = {}) {
        Pick(vGrid, vGrid.BtmElementCol, vRow, vMaterial);
        Pick(vGrid, vGrid.UnityCol, vRow, 50, "Piece");
        Type(vGrid, vGrid.QntCol, vRow, vQnt);
        for (const char* serial : vSerials)
            vGrid.RowMatData(vRow)->RegisterSerial(serial);
    }
    static std::string Serials(const TMatData* vData) {
        std::string text;
        if (vData == nullptr) return text;
        for (Int64 i = 0; i < vData->Serials().Count(); ++i)
            text += (i ? "," : "") + vData->Serials().Items(i)->Serial;
        return text;
    }
};

} // namespace stcserialstest
