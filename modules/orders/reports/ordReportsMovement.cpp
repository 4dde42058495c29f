// The order-line movement report (part of the unit ordReports).

#include "modules/orders/reports/ordReports.h"

#include "modules/orders/records/ordClassesParams.h"

#include "modules/stock/reports/stcReportsStatement.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/agent/vqaClassesBalances.h"
#include "modules/accounting/reports/vqaReportsMovementsBase.h"

#include "core/users/vqClasses.h"

#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/db/kvcSQL.h"

#include <memory>
#include <string>
#include <utility>

namespace {

// Builds one grouped SQL statement over the order lines, whose key columns follow the filters the
// design uses. SetupMovements gives each filter kind a result column name, MakeOtmSQL selects the
// matching order column under that name, and the layout methods offer the kinds to the designer. A
// kind has to be known in all these places under the same name, so a new one is added to each. The
// key columns are registered before the sums, because the grouping is taken from the fields
// present at that moment.
const TpmrReportTable ordrmOtmMovementTable("TrepOtmMovement", &TpmrCustomReport::Table);

// The report's bag, borrowed for calls that take a shared one; it lives as
// long as the report.
std::shared_ptr<IMiscParams> ordrmParamsRef(const TpmrCustomReport& vReport) {
    // The aliasing constructor with an empty owner yields a pointer that owns nothing: dropping
    // its last copy deletes nothing, and a copy kept beyond the report would dangle.
    return std::shared_ptr<IMiscParams>(std::shared_ptr<IMiscParams>(), vReport.Params());
}

} // namespace

// ---- the filter set ------------------------------------------------------------------------------

void TrepOtmMovement::SetupMovements() {
    // The names are result aliases, not always source columns: the dealer is read from
    // "OrdAccDealer" but appears as "BilAccDealer", and the voucher is read from "OtmMaster" but
    // appears as "OrdID". MakeOtmSQL gets them back through GetFilterFieldName.
    FMovements.Setup(DescriptorsArr(), DetailCMD(), {{mvkDate, "OrdDate"},         {mvkAccount, "OrdAccount"},
                                                     {mvkAccGroup, "AccGroup"},    {mvkAccParent, "AccParent"},
                                                     {mvkDealer, "BilAccDealer"},  {mvkAccDealer, "AccDealer"},
                                                     {mvkRegion, "AccRegion"},     {mvkSubAccount, "OrdSubAccount"},
                                                     {mvkSbaParent, "SbaParent"},  {mvkUser, "OtmUser"},
                                                     {mvkVoucher, "OrdID"},        {mvkCurrency, "OtmCur"},
                                                     {smvCategory, "OtmCategory"}, {smvVariety, "OtmVariety"},
                                                     {smvBatch, "OtmBatch"},       {smvUnity, "OtmUnity"},
                                                     {smvMaterial, "OtmElement"},  {smvMatGroup, "MatGroup"},
                                                     {smvMatParent, "MatParent"},  {mvkMunKind, "MnoKind"}});
}

// ---- the statement -------------------------------------------------------------------------------

TvqaGather TrepOtmMovement::MakeOtmSQL() {
    TvqaGather gather("viewOrdItems");
    // A left join, so a line whose muniment has no row in the view still counts in the sums.
    gather.RegisterJoin(TSQLText("left join \"viewMuniments\" on \"MunID\" = \"OtmMuniment\""));
    static const TLineColumns columns{.Date = "OrdDate",
                                      .Account = "OrdAccount",
                                      .SubAccount = "OrdSubAccount",
                                      .Element = "OtmElement",
                                      .AccountTable = "viewAccElements",
                                      .Dealer = "OrdAccDealer",
                                      .Branch = "", // an order line has no branch
                                      .Warehouse = "", // nor warehouse
                                      .Currency = "OrdCur",
                                      .Category = "OtmCategory",
                                      .Variety = "OtmVariety",
                                      .Batch = "OtmBatch",
                                      .Unity = "OtmUnity",
                                      .MunKind = "MnoKind"};
    // Declared outside the loop because RegisterLineKind takes it on each turn: what one filter
    // records about the account join must still be known to the next.
    bool accountJoined = false;
    for (const TFilterData& data : FMovements.FiltersArr) {
        const Integer kind = data.ID;
        const std::string alias = FMovements.GetFilterFieldName(kind);
        // The shared helper gets the first try at a kind; the switch handles what it declines,
        // which is what belongs to orders alone.
        if (RegisterLineKind(gather, kind, alias, columns, accountJoined)) continue;
        switch (kind) {
        case mvkUser:
            gather.RegisterField("SesUser", false, alias);
            break;
        case mvkVoucher:
            // The order and its texts, under the names the stock movement reads.
            gather.RegisterField("OtmMaster", false, alias);
            // These columns belong to the order itself, so adding them to the grouping beside the
            // order's id does not split its rows.
            gather.RegisterField("OrdMuniment", false, "BilMuniment");
            gather.RegisterField(
                TSQLText("(select uj.\"JurMunNumber\" from \"Journals\" uj where uj.\"JurID\" = \"OrdJournal\")"), {},
                false, "JurMunNumber");
            gather.RegisterField("OrdDoc", false, "BilDoc");
            gather.RegisterField("OrdNote", false, "BilNote");
            break;
        default: {
            // A descriptor of the order's account or of the line's material,
            // as the caches keep them.
            if (kind <= mvkDescriptor) break;
            // A descriptor kind is mvkDescriptor plus the descriptor's id, so kind mvkDescriptor +
            // 7 joins descriptor 7. A guid other than these two adds no column.
            if (data.Guid == vqaClasses::DscGuidAccounts)
                stcReports::JoinDscColumn(gather, kind - mvkDescriptor, data.Guid, "Accounts", "\"OrdAccount\"");
            else if (data.Guid == "Materials")
                stcReports::JoinDscColumn(gather, kind - mvkDescriptor, data.Guid, "Elements", "\"OtmElement\"");
            break;
        }
        }
    }
    // Must stand between the key fields and the sums. Taken later, the lists would include the
    // aggregates, and SQL refuses an aggregate in "group by".
    gather.GroupBy = gather.FieldsAsNumbers();
    gather.OrderBy = gather.FieldsAsNumbers();
    const auto sum = [&](const char* vText) { gather.RegisterField(TSQLName(TSQLText::Trusted(vText))); };
    sum("sum(\"OtmDebit\") \"Debit\"");
    sum("sum(\"OtmCredit\") \"Credit\"");
    sum("sum(\"OtmBuyRequest\") \"BuyRequest\"");
    sum("sum(\"OtmBuyDeliver\") \"OtmBuyDeliver\"");
    sum("sum(\"OtmSaleRequest\") \"SaleRequest\"");
    sum("sum(\"OtmSaleDeliver\") \"OtmSaleDeliver\"");
    sum("sum(\"OtmTransDictate\") \"OtmTransDictate\"");
    sum("sum(\"OtmTransReceipt\") \"OtmTransReceipt\"");
    // A line of unit size 0 adds no unit quantity (and raises nothing).
    sum("sum(\"OtmDebit\"/nullif(\"OtmUntSize\", 0)) \"UntDebit\"");
    // The same guard against division by zero as for the debit: a credit of 24 with unit size 12
    // adds 2, while size 0 turns into null, which sum skips.
    sum("sum(\"OtmCredit\"/nullif(\"OtmUntSize\", 0)) \"UntCredit\"");
    sum("sum(\"OtmTotal\") \"Total\"");
    sum("count(*) \"Count\"");
    vqaReports::RegisterChosenSums(gather, "OrdDate", "OtmDebit", "OtmCredit", prmCmpDate, "");
    ordClasses::ApplyOrdItemsParams(gather, ordrmParamsRef(*this));
    // Runs last, so this hook sees the statement with its keys, sums and parameters already in
    // place.
    DoGatherSQL(gather);
    return gather;
}

// ---- layouts -------------------------------------------------------------------------------------

void TrepOtmMovement::DoInitFilterLayouts(TpmrGroups* AGroups) {
    RegisterAccLayout(AGroups, mvkAccount);
    RegisterMatLayout(AGroups, smvMaterial);
    RegisterBatLayout(AGroups, smvBatch);
    // The same two guids that MakeOtmSQL can join. A further one offered here would need a branch
    // there to get its column.
    RegisterDescriptorLayouts(AGroups, {vqaClasses::DscGuidAccounts, "Materials"});
    // An order has no operating account: that filter is not offered.
    RegisterFilterLayouts(AGroups, {{"cmfAccGroup", mvkAccGroup},     {"cmfAccParent", mvkAccParent},
                                    {"cmfDealer", mvkDealer},         {"cmfAccDealer", mvkAccDealer},
                                    {"cmfRegion", mvkRegion},         {"cmfSubAccount", mvkSubAccount},
                                    {"cmfSbaParent", mvkSbaParent},   {"cmfUser", mvkUser},
                                    {"cmfID", mvkVoucher},            {"cmfCurrency", mvkCurrency},
                                    {"cmfCategory", smvCategory},     {"cmfVariety", smvVariety},
                                    {"cmfUnity", smvUnity},           {"cmfMatGroup", smvMatGroup},
                                    {"cmfMatParent", smvMatParent}});
    // The "Bil" names agree with the aliases the voucher filter registers in MakeOtmSQL, which is
    // why order columns are renamed there.
    RegisterDocumentLayouts(AGroups, "Bil", &FBilMuniment, &FBilMunNumber, &FBilDoc, &FBilNote);
}

// The lambdas capture the report and read FTotal and FCount when a cell is requested, not when the
// layout is registered, so they show the figures of the row being printed.
void TrepOtmMovement::DoInitGeneralLayouts(TpmrGroups* AGroups) {
    FMunKinds = vqClasses::MunClasses()->CloneMunKinds("");
    RegisterMoveLayout(AGroups);
    RegisterDebitCreditLayouts(AGroups);
    GeneralMoneyLayout(AGroups, "Total", [this] { return FTotal; });
    GeneralMoneyLayout(AGroups, "Count", [this] { return Currency(static_cast<Int64>(FCount)); });
    RegisterBalanceLayouts(AGroups);
}
