// The order screens' small controls on the order writer's firm: which
// orders the order look-up offers, the order kinds' list, the production
// models' material look-up, an order's header descriptors, the day limits
// table and the filters of the order reports' seed.

#include "modules/orders/controls/ordDBCtrlsLookups.h"
#include "modules/orders/controls/ordGrids.h"

#include "modules/orders/tests/ordWriterFirm.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesEvents.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using ordtest::kindQuotation;
using ordtest::kindRequest;

constexpr Integer ogsPayKind = 58;

// The material look-up with its information hook opened.
class TogsElementsEdit : public TordExBtmElementsEdit {
public:
    using TordExBtmElementsEdit::DoShowInfo;
};

// The information panel's events as the listening windows receive them.
class TogsEventsListener : public IEventer {
public:
    void ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params,
                      bool& /*Handled*/) override {
        if (EventName != "evntShowInfo") return;
        Events.push_back(EventName + " " + (Params != nullptr ? Params->GetText() : std::string()));
    }
    std::vector<std::string> Events;
};

// The material column with its editor's maker opened.
class TogsElementCol : public TordBtmElementCol {
public:
    std::unique_ptr<TprmCustomEdit> MakeEdit() { return CreateDataEdit(); }
};

class TordGridsSideTest : public ordtest::TordWriterFirmTest {
public:
    void BeforeLogIn() override {
        ordtest::TordWriterFirmTest::BeforeLogIn();
        std::unique_ptr<TOrdersPayMuniment> pay = rtl::New<TOrdersPayMuniment>();
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (" +
            std::to_string(ogsPayKind) + ", 'دفعة طلبية', 'OrderPay', false, 0, '', " +
            prmSQL::SQLStr(pay->VQLString()).str() + ")");
    }
    // The ids a look-up's statement gives, in its order.
    std::vector<std::string> Rows(TprmLookupEdit& vEdit, const char* vField) {
        TSQLGather gather;
        vEdit.GatherSQL(gather);
        std::unique_ptr<TkvcSQLCommand> command = Transaction().CreateCommand(gather.MakeSelectSQL().str());
        std::vector<std::string> rows;
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
            rows.push_back(kvFields::ReadAsString(command->Field(vField)));
        return rows;
    }
    Int64 Order(Integer vKind) {
        std::unique_ptr<TOrdWriter> writer = OrdWriter(vKind);
        (void)OrdLine(*writer, 3, "1", 10, "0");
        return SaveOrder(*writer, false);
    }
};

TEST_F(TordGridsSideTest, TheOrderLookupOffersTheOrdersOfItsLeachAndDirection) {
    const std::string request = std::to_string(Order(kindRequest));
    const std::string quotation = std::to_string(Order(kindQuotation));
    struct TCase {
        TOrdLeach Leach;
        Integer Direction;
        const char* Guid;
    };
    const TCase cases[] = {{olAll, -1, ""},
                           {olDictates, 0, "ordBuyDictate"},
                           {olProdDictates, 1, "ordProdDictate"},
                           {olQuotations, -1, "ordSaleQuotation"},
                           {olQuotations, 1, "ordBuyQuotation"},
                           {olQuotations, 0, ""},
                           {olTrans, -1, "ordTransDeliver"},
                           {olOrders, -1, "ordSaleRequest"},
                           {olOrders, 1, "ordBuyRequest"},
                           {olOrders, 0, ""}};
    for (const TCase& check : cases) {
        SCOPED_TRACE(std::to_string(check.Leach) + " " + std::to_string(check.Direction));
        EXPECT_EQ(ordDBCtrls::OrdLeachGuid(check.Leach, check.Direction), check.Guid);
    }

    TOrdersEdit edit;
    edit.SetOrdLeach(olQuotations);
    edit.SetDirection(0);
    std::vector<std::string> rows = Rows(edit, "OrdID");
    EXPECT_NE(std::find(rows.begin(), rows.end(), request), rows.end()) << "direction 0 adds no kind condition";
    EXPECT_NE(std::find(rows.begin(), rows.end(), quotation), rows.end());
    edit.SetOrdLeach(olOrders);
    edit.SetDirection(-1);
    rows = Rows(edit, "OrdID");
    EXPECT_NE(std::find(rows.begin(), rows.end(), request), rows.end());
    EXPECT_EQ(std::find(rows.begin(), rows.end(), quotation), rows.end()) << "a sale request look-up";
    TordQuotationsEdit quotations;
    quotations.SetDirection(-1);
    rows = Rows(quotations, "OrdID");
    EXPECT_EQ(rows, std::vector<std::string>{quotation});

    // An administrator's look-up joins no departments.
    TSQLGather gather;
    edit.GatherSQL(gather);
    EXPECT_EQ(gather.MakeSelectSQL().str().find("ElmGroups"), std::string::npos);
}

TEST_F(TordGridsSideTest, AnOrderIsFoundByTheNumberTypedIntoItsLookup) {
    const Int64 request = Order(kindRequest);
    const std::string number = Read("select j.\"JurMunNumber\" from \"Orders\" o join \"Journals\" j on j.\"JurID\" = "
                                    "o.\"OrdJournal\" where o.\"OrdID\" = " +
                                    std::to_string(request));
    ASSERT_FALSE(number.empty());
    TOrdersEdit edit;
    edit.SetOrdLeach(olOrders);
    edit.SetDirection(-1);
    // The completion's statement of the typed number (the number is an
    // integer in the journal: the look-up matches its text).
    std::unique_ptr<TkvcSQLCommand> command =
        Transaction().CreateCommand(edit.GetFindSQL(edit.CodeField).str());
    kvFields::WriteAsString(command->Param("Value"), number + "%");
    ASSERT_TRUE(command->Execute(true));
    ASSERT_FALSE(command->Done());
    EXPECT_EQ(kvFields::ReadAsInt64(command->Field("OrdID")), request);
}

TEST_F(TordGridsSideTest, AUserOfDepartmentsSeesTheOrdersOfAccountsInThem) {
    Run("insert into \"Departments\" (\"ElmID\", \"ElmName\", \"ElmParent\") values (1001, 'الإدارة', 0)");
    Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") values (21, 'أقسام "
        "الإدارة', 'Departments', '{1001}')");
    const std::string outside = std::to_string(Order(kindRequest));
    Run("update \"Elements\" set \"ElmDepartment\" = 1001 where \"ElmID\" = 502");
    std::unique_ptr<TOrdWriter> writer = OrdWriter(kindRequest);
    writer->SetAccount(stctest::accSupplier);
    (void)OrdLine(*writer, 3, "1", 10, "0");
    const std::string inside = std::to_string(SaveOrder(*writer, false));
    AddUser("clerk", "[]");
    Run("update \"Users\" set \"UsrDepartments\" = 21 where \"UsrLoginName\" = 'clerk'");
    LogInAlone("clerk");
    TOrdersEdit edit;
    EXPECT_EQ(Rows(edit, "OrdID"), std::vector<std::string>{inside}) << "not " << outside;
}

// The order column's editor takes its leach and direction.
class TogsOrdersCol : public TOrdersCol {
public:
    std::unique_ptr<TprmCustomEdit> MakeEdit() { return CreateDataEdit(); }
};

TEST_F(TordGridsSideTest, TheOrderColumnEditsThroughAnOrderLookupOfItsLeach) {
    const std::string request = std::to_string(Order(kindRequest));
    const std::string quotation = std::to_string(Order(kindQuotation));
    TogsOrdersCol column;
    column.SetOrdLeach(olOrders);
    column.SetDirection(-1);
    std::unique_ptr<TprmCustomEdit> made = column.MakeEdit();
    auto* edit = dynamic_cast<TOrdersEdit*>(made.get());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->OrdLeach(), olOrders);
    EXPECT_EQ(edit->Direction(), -1);
    std::vector<std::string> rows = Rows(*edit, "OrdID");
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> requests{std::to_string(ordtest::cFarOrder), request};
    std::sort(requests.begin(), requests.end());
    EXPECT_EQ(rows, requests)
        << "the firm's two sale requests, not the quotation " << quotation;
}

TEST_F(TordGridsSideTest, TheReminderTemplatesLookupOffersClass41Only) {
    Run("insert into \"HTMLTemplates\" (\"HtplID\", \"HtplName\", \"HtplClass\") values (1, 'تذكير بموعد التسليم', "
        "41), (2, 'رسالة ترحيب', 17)");
    TordRemindTEXTTemplatesEdit edit;
    EXPECT_EQ(Rows(edit, "HtplID"), std::vector<std::string>{"1"});
}

TEST_F(TordGridsSideTest, TheKindListShowsTheOrderKindsButNotTheOrderPaymentKind) {
    auto list = rtl::New<TOrdersMunListBox>();
    list->LoadItems();
    std::vector<Int64> tags;
    for (Integer i = 0; i < list->Count(); ++i)
        tags.push_back(list->Items()->Items(i)->Tag());
    EXPECT_NE(std::find(tags.begin(), tags.end(), kindRequest), tags.end());
    EXPECT_NE(std::find(tags.begin(), tags.end(), kindQuotation), tags.end());
    EXPECT_EQ(std::find(tags.begin(), tags.end(), ogsPayKind), tags.end()) << "OrderPay is no order kind";
    EXPECT_EQ(std::find(tags.begin(), tags.end(), stctest::kindSale), tags.end()) << "nor a sale bill";
}

TEST_F(TordGridsSideTest, WithProdDictateTheMaterialLookupOffersOnlyMaterialsOfProductionModels) {
    Run("insert into \"Models\" (\"MdlID\", \"MdlName\") values (5, 'نموذج السكر')");
    Run("insert into \"OrdMatModels\" (\"OmmElement\", \"OmmModel\") values (3, 5)");
    TogsElementCol column;
    column.SetProdDictate(true);
    std::unique_ptr<TprmCustomEdit> made = column.MakeEdit();
    auto* edit = dynamic_cast<TordExBtmElementsEdit*>(made.get());
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->ProdDictate());
    EXPECT_EQ(Rows(*edit, "ElmID"), std::vector<std::string>{"3"});
    edit->SetProdDictate(false);
    const std::vector<std::string> all = Rows(*edit, "ElmID");
    EXPECT_GE(all.size(), 3u) << "every material, each once";
    EXPECT_EQ(std::count(all.begin(), all.end(), "3"), 1);
}

TEST_F(TordGridsSideTest, TheMaterialLookupShowsTheMaterialThroughTheOrdersAgent) {
    // What an earlier test left queued is broadcast before the listener hears anything.
    while (rtl::ProcessPending()) {
    }
    auto listener = std::make_shared<TogsEventsListener>();
    prmEngines::Eventer()->Add(listener);
    TogsElementsEdit edit;
    edit.DoShowInfo(3);
    // The panel's events are delivered from the main thread's queue.
    while (rtl::ProcessPending()) {
    }
    prmEngines::Eventer()->Remove(listener.get());
    EXPECT_EQ(listener->Events, std::vector<std::string>{"evntShowInfo Name=Orders\r\nUID=3\r\n"});
}

TEST_F(TordGridsSideTest, AnOrdersDescriptorGroupShowsEveryDescriptorInTheGroupsOrder) {
    Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", \"DscSubTypeName\", "
        "\"DscGuids\", \"DscIndex\") values (71, 'رقم العقد', 0, 'Text', '', '{Orders}', 1), (72, 'المشروع', 0, "
        "'Text', '', '{Orders}', 2), (73, 'الموقع', 0, 'Text', '', '{Orders}', 3)");
    Run("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgGuid\", \"DcgItems\") values (6, 'بيانات الطلبية', "
        "'Orders', '{73,71,72}')");
    const Int64 order = Order(kindRequest);
    Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\") "
        "values ('Orders', " +
        std::to_string(order) + ", 0, 71, 'C-2027/15')");
    auto grid = rtl::New<TordDescriptorsGrid>();
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("DscGroup", TValue::From(Integer{6}));
    Transaction().Start();
    grid->ReadGrid(order, params);
    Transaction().Commit();
    ASSERT_GE(grid->RowCount(), 3);
    const Integer descriptors[] = {73, 71, 72};
    const char* values[] = {"", "C-2027/15", ""};
    for (Integer row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        grid->SetActiveRow(row);
        EXPECT_EQ(grid->DescriptorCol()->AsData(), descriptors[row]);
        EXPECT_EQ(grid->ValueCol()->AsString(), values[row]);
    }
}

TEST_F(TordGridsSideTest, DayLimitsTakeTheirKeysFromTheirSequenceAndShowCodeAndName) {
    Run("update \"Materials\" set \"ElmCode\" = '03' where \"ElmID\" = 3");
    Run("insert into \"OrdDayLimits\" (\"OdlID\", \"OdlElement\", \"OdlQnt\") values (nextval('SeqOdlID'), 3, "
        "12)");
    auto table = rtl::New<TordDayLimitTable>();
    table->ReadGrid();
    ASSERT_GE(table->RowCount(), 1);
    table->SetActiveRow(0);
    EXPECT_EQ(table->ElementCol->AsData(), 3);
    EXPECT_EQ(table->ElementCol->AsString(), "03 \xE2\x80\x93 سكر");
    const Int64 next = table->NewID();
    EXPECT_EQ(std::to_string(next), Sql("select last_value from SeqOdlID"));
}

TEST_F(TordGridsSideTest, TheOrderReportsSeedOffersItsThirtyOneFiltersInOrder) {
    std::unique_ptr<TordFiltersReportSeed> seed(rtl::New<TordFiltersReportSeed>("repStuffProdDictates"));
    const TprmIntegerList* filters = seed->FilterIDs();
    ASSERT_NE(filters, nullptr);
    const std::vector<Integer> expected{40, 10, 11, 12, 13, 14, 15, 16, 1,  2,  3,  90, 91, 92, 93, 97,
                                        98, 30, 31, 32, 33, 39, 60, 61, 62, 63, 95, 96, 80, 81, 82};
    std::vector<Integer> ids;
    for (Integer i = 0; i < filters->Count(); ++i)
        ids.push_back((*filters)[i]);
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(ids.size(), 31u);
}

} // namespace
