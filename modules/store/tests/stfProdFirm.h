#pragma once

// The firm the production screens' tests share: the bill writer's firm
// (modules/stock/tests/stcWriterFirm.h: accounts, warehouses, the
// production kind 35, sugar 3 and rice 6) made with the store project, the
// accounting and store agents open beside the stock agent's, and a
// production side as a factory keeps it: the injection machine 7 and the
// mould 21 as assets under the groups 5 and 20, the up-time, down-time and
// scrap materials 70, 71 and 72, the model 801 making one sugar of two rice,
// a production dictate of 1,000 sugar of id past 2^31 with its journal, the
// production options naming the descriptors (cost 90.00 an hour up and
// down on the machine, 4 cavities and a standard cycle of 30 s on the
// mould, scrap material 72 on sugar), and one open activity of the machine
// from 08:00 with an hour of cycles: 100 shots, 1800 s up, 600 s down.

#include "modules/store/stfAgent.h"
#include "modules/store/tests/stfFirmDatabase.h"
#include "modules/store/tests/stfSessionTesting.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/stock/agent/stcClassesBills.h"
#include "modules/stock/tests/stcGridsBaseFixture.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "framework/objects/prmClassesMsgBox.h"

#include "platform/rtl/rtlThreads.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace stftest {

enum : Integer {
    devMachine = 7,
    mdlMould = 21,
    grpDevices = 5,
    grpMoulds = 20,
    matUpTime = 70,
    matDownTime = 71,
    matScrap = 72,
    prodModel = 801,
    kindDictate = 58
};
inline constexpr Int64 cDictate = 3000000001; // past 2^31
inline constexpr Int64 cDictateJournal = 3000000101;
inline constexpr Int64 cActivity = 1099511627781; // 2^40 + 5

class TstfProdFirmTest : public stctest::TstcWriterFirmTest {
public:
    std::string FirmResources() const override { return StoreResourceFolder(); }
    void BeforeLogIn() override {
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TTestStfAgent>("TstfAgent");
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\", \"ElmIsBook\") values (5, "
            "'الآلات', 5, true), (20, 'القوالب', 5, true)");
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\", \"ElmParent\", \"MatIsAsset\") values "
            "(7, 'ماكينة حقن 7', 5, 5, true), (8, 'ماكينة 8', 5, 5, true), (21, 'قالب غطاء', 5, 20, true)");
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\") values (70, 'تشغيل الآلة', 4), (71, "
            "'توقف الآلة', 4), (72, 'هالك السكر', 4)");
        // Seconds and pieces.
        Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (50, 'ثانية'), (51, 'قطعة')");
        Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (70, 0, 50, "
            "1), (71, 0, 50, 1), (72, 0, 51, 1)");
        // One sugar of two rice.
        std::unique_ptr<TProdBilModel> model = rtl::New<TProdBilModel>();
        for (const auto& [material, qnt] : {std::pair{3, "1"}, {6, "-2"}}) {
            std::unique_ptr<TBilItemModel> line = rtl::New<TBilItemModel>();
            line->SetElement(material);
            line->SetQnt(stctest::WriterMoney(qnt));
            line->SetSize(1);
            model->Add(std::move(line));
        }
        Run("insert into \"Models\" (\"MdlID\", \"MdlGuid\", \"MdlName\", \"MdlData\") values (801, 'ProdBill', "
            "'سكر من الأرز', " +
            prmSQL::SQLStr(model->VQLString()).str() + ")");
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (58, 'أمر إنتاج', 'ordProdDictate', false, 0, '', '')");
        Run("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurDate\") values (" +
            std::to_string(cDictateJournal) + ", 58, '2026-12-01')");
        Run("insert into \"Orders\" (\"OrdID\", \"OrdMuniment\", \"OrdDate\", \"OrdJournal\") values (" +
            std::to_string(cDictate) + ", 58, '2026-12-01', " + std::to_string(cDictateJournal) + ")");
        Run("insert into \"OrdItems\" (\"OtmMaster\", \"OtmNumber\", \"OtmElement\", \"OtmQnt\") values (" +
            std::to_string(cDictate) + ", 0, 3, 1000)");
        Run("insert into \"OrdMatModels\" (\"OmmElement\", \"OmmModel\", \"OmmMuniment\") values (3, 801, 35)");
        Run("insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values ('Profile', 0, "
            "'PactOptions', '{\"UpCostDsc\":43,\"DownCostDsc\":44,\"MdlCountDsc\":41,\"StandardTimeDsc\":42,"
            "\"DepreciationDsc\":45,\"UpTimeMat\":70,\"DownTimeMat\":71,\"DevParent\":5,\"MdlParent\":20}')");
        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", \"DscSubTypeName\", "
            "\"DscGuids\") values (41, 'عدد العيون', 0, 'Text', '', '{Elements}'), (42, 'الزمن القياسي', 0, 'Text', "
            "'', '{Elements}'), (43, 'كلفة التشغيل', 0, 'Text', '', '{Elements}'), (44, 'كلفة الايقاف', 0, 'Text', '', "
            "'{Elements}'), (45, 'مادة الهالك', 0, 'Text', '', '{Elements}')");
        Run("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
            "\"DscdValue\") values ('Elements', 0, 7, 0, 43, '90'), ('Elements', 0, 7, 0, 44, '90'), ('Elements', 0, "
            "21, 0, 41, '4'), ('Elements', 0, 21, 0, 42, '30'), ('Elements', 0, 3, 0, 45, '72')");
        Run("insert into \"ProdActivities\" (\"PactID\", \"PactDictate\", \"PactDevice\", \"PactModel\", "
            "\"PactMaterial\", \"PactFromDate\", \"PactOpenNote\") values (" +
            std::to_string(cActivity) + ", " + std::to_string(cDictate) + ", 7, 21, 3, '2026-12-01 08:00', "
            "'وردية الصباح')");
        Run("insert into \"ProdCycles\" (\"PcycDevice\", \"PcycDate\", \"PcycCount\", \"PcycUpTime\", "
            "\"PcycDownTime\") values (7, '2026-12-01 08:00', 60, 1000, 400), (7, '2026-12-01 09:00', 40, 800, "
            "200)");
    }
    void SetUp() override {
        stctest::TstcWriterFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        stcClasses::RegisterBilModels();
        prmClasses::MsgBox()->SetMsgBoxer(Messages);
    }
    void TearDown() override {
        while (rtl::ProcessPending()) {
        }
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        stctest::TstcWriterFirmTest::TearDown();
    }

    std::shared_ptr<stctest::TstcBgMessages> Messages = std::make_shared<stctest::TstcBgMessages>();
};

} // namespace stftest
