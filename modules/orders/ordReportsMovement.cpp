// The order-line movement report (part of the unit ordReports).

#include "modules/orders/ordReports.h"

#include "modules/orders/ordClassesParams.h"

#include "modules/stock/reports/stcReportsStatement.h"
#include "modules/stock/stcClasses.h"

#include "modules/accounting/vqaClasses.h"
#include "modules/accounting/vqaClassesBalances.h"

#include "core/users/vqClasses.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

#include <memory>
#include <string>
#include <utility>

namespace {

const TpmrReportTable ordrmOtmMovementTable("TrepOtmMovement", &TpmrCustomReport::Table);

// The report's bag, borrowed for calls that take a shared one; it lives as
// long as the report.
std::shared_ptr<IMiscParams> ordrmParamsRef(const TpmrCustomReport& vReport) {
    // The aliasing constructor with an empty owner gives a pointer that counts no references and
    // deletes nothing. A callee that kept it past the report's life would hold a dangling pointer.
    return std::shared_ptr<IMiscParams>(std::shared_ptr<IMiscParams>(), vReport.Params());
}

// The recursive tree of the ancestors of the elements of vTable: each with
// its parent, depth (roots 0) and its ancestors from the top, beginning
// with 0. A root's parent is 0 or null.
std::string ordrmDepthTree(const std::string& vName, const std::string& vLetter, const char* vTable) {
    // The letter prefixes the tree's own columns, so the trees with letters A, S and M can stand
    // in one statement without their names clashing.
    const std::string id = vLetter + "ID";
    const std::string level = vLetter + "Level";
    const std::string parents = vLetter + "Parents";
    // Roots start the recursion with level 0 and the array {0}; every further step adds one level
    // and appends the parent. If 5 is a root, 8 its child and 9 a child of 8, their arrays are
    // {0}, {0,5} and {0,5,8}. The unqualified names in the join resolve because the tree's columns
    // carry the prefix and the table's do not.
    return "\r\"" + vName + "\"(\"" + id + "\", \"" + vLetter + "Parent\", \"" + level + "\", \"" + parents +
           "\") as\r(\rselect \"ElmID\", \"ElmParent\", 0::integer, array[0]\rfrom \"" + vTable +
           "\"\rwhere coalesce(\"ElmParent\", 0) = 0\runion all\rselect \"ElmID\", \"ElmParent\", \"" + level +
           "\"+1, \"" + parents + "\"||\"ElmParent\"\rfrom \"" + vTable + "\"\rjoin \"" + vName +
           "\"  on \"ElmParent\" = \"" + id + "\"\r)";
}

// The ancestor at depth vDepth of the line's column vColumn in the tree vName.
void ordrmDepthAncestor(TvqaGather& vGather, const std::string& vName, const std::string& vLetter, const char* vTable,
                        const char* vColumn, Integer vDepth, const std::string& vAlias) {
    // The statement, the field and the join belong together: the field reads the tree's columns,
    // which are reachable only through the join.
    vGather.RegisterWithStatement(TSQLText::Trusted(ordrmDepthTree(vName, vLetter, vTable)), true);
    // Appending the element's own id completes the path: 9 with ancestors {0,5,8} is passed as
    // {0,5,8,9}. The depth fills the %d slot.
    vGather.RegisterField(TSQLText::Trusted("fnDepthOF(\"" + vLetter + "Parents\"||\"" + vLetter + "ID\", %d)"),
                          {vDepth}, false, vAlias);
    // A left join keeps lines whose column is null or has no entry in the tree.
    vGather.RegisterJoin(
        TSQLText::Trusted("left join \"" + vName + "\" on \"" + vLetter + "ID\" = \"" + std::string(vColumn) + "\""));
}

} // namespace

// ---- the filter set ------------------------------------------------------------------------------

void TrepOtmMovement::InitCache() {
    // The stock movement's caches and filter set are of bill lines: the
    // bills base's caches, then the order lines' own.
    TCustomBillsReport::InitCache();
    TvqeReport::InitCacheArrays(TvqeCacheItems{cciMuniments, cciDescriptors});
    // Ties each filter kind to the name its column has in the result. MakeOtmSQL asks FMovements
    // for that name by kind and uses it as the column's alias, so a kind added here also needs its
    // case in that switch.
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
    FMovements.FillMovementFilters(*this);
    DoInitMovements();
    // Asked only after the filters have been filled and DoInitMovements has run, so the caches
    // below are loaded just for the kinds this run uses.
    const auto active = [this](Integer vKind) { return FMovements.GetIsFilter(vKind); };
    if (active(mvkAccGroup)) InitCacheArrays(TvqaCacheItems{ccaAccGroups});
    if (active(smvMatGroup)) InitCacheArrays(TstcCacheItems{ccsMatGroups});
    if (active(mvkRegion)) InitCacheArrays(TvqaCacheItems{ccaRegions});
    if (active(mvkUser)) TvqeReport::InitCacheArrays(TvqeCacheItems{cciUsers});
    if (active(mvkCurrency)) InitCacheArrays(TvqaCacheItems{ccaCurrencies});
    if (active(smvCategory)) InitCacheArrays(TstcCacheItems{ccsCategories});
    // A parent at some depth is itself a sub-account, so one cache serves both kinds.
    if (active(mvkSubAccount) || active(mvkSbaParent)) InitCacheArrays(TvqaCacheItems{ccaSubAccounts});
    // Parents and both sorts of dealer are looked up among the accounts, hence the single shared
    // cache.
    if (active(mvkAccParent) || active(mvkDealer) || active(mvkAccDealer)) InitCacheArrays(TvqaCacheItems{ccaAccounts});
    if (active(smvMatParent)) InitCacheArrays(TstcCacheItems{ccsMaterials});
}

// ---- the statement -------------------------------------------------------------------------------

TvqaGather TrepOtmMovement::MakeOtmSQL() {
    // Builds the grouped statement in two stages: first each filter adds its key columns, then the
    // totals follow. The grouping is taken between the stages, so a new key column belongs before
    // that point and a new total after it.
    TvqaGather gather("viewOrdItems");
    // The left join keeps order lines that have no matching muniment.
    gather.RegisterJoin(TSQLText("left join \"viewMuniments\" on \"MunID\" = \"OtmMuniment\""));
    bool accountJoined = false;
    // Both the account's dealer and its region need this join; the flag keeps the alias acc from
    // being introduced twice when both filters are active.
    const auto joinAccount = [&] {
        // The order's account, for its dealer and region.
        if (!accountJoined)
            gather.RegisterJoin(TSQLText("left join \"Accounts\" acc on acc.\"ElmID\" = \"OrdAccount\""));
        accountJoined = true;
    };
    // The order of the filters becomes the order of the columns, and through the numbered grouping
    // below also the sort order of the rows.
    for (const TFilterData& data : FMovements.FiltersArr) {
        const Integer kind = data.ID;
        const std::string alias = FMovements.GetFilterFieldName(kind);
        switch (kind) {
        case mvkDate:
            gather.RegisterField(TSQLText("fnSeasonOF(%d, \"OrdDate\")"), {prmPeriod}, false, alias);
            break;
        case mvkAccount:
            // The sort column is registered ahead of the account id because the rows are ordered
            // by column position. With prmAccSortID 1 and no earlier filter, column 1 is the code
            // and column 2 the id, so rows sort by code and equal codes stay apart by id. Any
            // value other than 1 or 2 sorts by id alone.
            if (prmAccSortID == 1 || prmAccSortID == 2) {
                gather.RegisterJoin(TSQLText("inner join \"Accounts\" aa on aa.\"ElmID\" = \"OrdAccount\""));
                if (prmAccSortID == 1)
                    gather.RegisterField(TSQLText("aa.\"ElmCode\""), {});
                else
                    gather.RegisterField(TSQLText("aa.\"ElmName\""), {});
            }
            gather.RegisterField("OrdAccount", false, alias);
            break;
        case mvkAccGroup:
            gather.RegisterField(TSQLText("ag.\"EmgID\""), {}, false, alias);
            // Membership is tested with any(), so an account in groups 3 and 7 yields its lines
            // once under each. A nonzero prmAccGroup of 7 keeps only the second set. Accounts in
            // no group drop out through the inner join.
            if (prmAccGroup != 0)
                gather.RegisterJoin(
                    TSQLText(
                        "inner join \"ElmGroups\" ag on \"OrdAccount\" = any(ag.\"EmgItems\") and ag.\"EmgID\" = %d"),
                    {prmAccGroup});
            else
                gather.RegisterJoin(TSQLText("inner join \"ElmGroups\" ag on \"OrdAccount\" = any(ag.\"EmgItems\")"));
            break;
        case mvkAccParent:
            // The order's own account ends its ancestors, so an account at
            // the depth stands for itself, as the other movements read it.
            ordrmDepthAncestor(gather, "AccDepthTree", "A", "viewAccElements", "OrdAccount", prmAccDepth, alias);
            break;
        case mvkDealer:
            // This is the dealer recorded on the order, whereas mvkAccDealer takes the one of the
            // order's account. Null becomes 0, so orders without a dealer form one group under 0.
            gather.RegisterField(TSQLText("coalesce(\"OrdAccDealer\", 0)"), {}, false, alias);
            break;
        case mvkAccDealer:
            joinAccount();
            gather.RegisterField(TSQLText("coalesce(acc.\"AccDealer\", 0)"), {}, false, alias);
            break;
        case mvkRegion:
            joinAccount();
            gather.RegisterField(TSQLText("coalesce(acc.\"AccRegion\", 0)"), {}, false, alias);
            break;
        case mvkSubAccount:
            gather.RegisterField("OrdSubAccount", false, alias);
            break;
        case mvkSbaParent:
            // Same method as for the account's parent, on the sub-account tree and with its own
            // depth parameter.
            ordrmDepthAncestor(gather, "SbaDepthTree", "S", "SubAccounts", "OrdSubAccount", prmSbaDepth, alias);
            break;
        case mvkUser:
            gather.RegisterField("SesUser", false, alias);
            break;
        case mvkVoucher:
            // The order and its texts, under the names the stock movement reads.
            gather.RegisterField("OtmMaster", false, alias);
            // The texts are registered as ordinary fields, so they enter the grouping with the
            // order. SQL requires that of any selected column that is neither aggregated nor
            // determined by the grouping.
            gather.RegisterField("OrdMuniment", false, "BilMuniment");
            // Reading the number in a subquery leaves the set of lines unchanged: an order without
            // a journal entry gets null and keeps its lines.
            gather.RegisterField(
                TSQLText("(select uj.\"JurMunNumber\" from \"Journals\" uj where uj.\"JurID\" = \"OrdJournal\")"), {},
                false, "JurMunNumber");
            gather.RegisterField("OrdDoc", false, "BilDoc");
            gather.RegisterField("OrdNote", false, "BilNote");
            break;
        case mvkCurrency:
            gather.RegisterField("OrdCur", false, alias);
            break;
        case smvCategory:
            gather.RegisterField("OtmCategory", false, alias);
            break;
        case smvVariety:
            gather.RegisterField("OtmVariety", false, alias);
            break;
        case smvBatch:
            gather.RegisterField("OtmBatch", false, alias);
            break;
        case smvUnity:
            gather.RegisterField("OtmUnity", false, alias);
            break;
        case smvMaterial:
            // As with accounts, the code or name must precede the id so that sorting by position
            // puts it first.
            if (prmMatSortID == 1 || prmMatSortID == 2) {
                gather.RegisterJoin(TSQLText("inner join \"viewMatElements\" mm on mm.\"ElmID\" = \"OtmElement\""));
                if (prmMatSortID == 1)
                    gather.RegisterField(TSQLText("mm.\"ElmCode\""), {});
                else
                    gather.RegisterField(TSQLText("mm.\"ElmName\""), {});
            }
            gather.RegisterField("OtmElement", false, alias);
            break;
        case smvMatGroup:
            gather.RegisterField(TSQLText("mg.\"EmgID\""), {}, false, alias);
            // Works like the account groups: without a chosen group a material's lines repeat
            // under each group that lists it.
            if (prmMatGroup != 0)
                gather.RegisterJoin(
                    TSQLText(
                        "inner join \"ElmGroups\" mg on \"OtmElement\" = any(mg.\"EmgItems\") and mg.\"EmgID\" = %d"),
                    {prmMatGroup});
            else
                gather.RegisterJoin(TSQLText("inner join \"ElmGroups\" mg on \"OtmElement\" = any(mg.\"EmgItems\")"));
            break;
        case smvMatParent:
            ordrmDepthAncestor(gather, "MatDepthTree", "M", "viewMatElements", "OtmElement", prmMatDepth, alias);
            break;
        case mvkMunKind:
            gather.RegisterField("MnoKind", false, alias);
            break;
        // Kinds above mvkDescriptor encode a descriptor number as an offset: mvkDescriptor + 3
        // passes 3 to JoinDscColumn. The guid decides whether the account or the material is
        // joined; any other guid adds no column.
        default: {
            // A descriptor of the order's account or of the line's material,
            // as the caches keep them.
            if (kind <= mvkDescriptor) break;
            if (data.Guid == vqaClasses::DscGuidAccounts)
                stcReports::JoinDscColumn(gather, kind - mvkDescriptor, data.Guid, "Accounts", "\"OrdAccount\"");
            else if (data.Guid == "Materials")
                stcReports::JoinDscColumn(gather, kind - mvkDescriptor, data.Guid, "Elements", "\"OtmElement\"");
            break;
        }
        }
    }
    // Must run before the sums are registered. At this point only key columns exist, so with two
    // of them the statement groups and orders by 1 and 2. Taken later, the list would include the
    // aggregates, which SQL does not accept in a group by.
    gather.GroupBy = gather.FieldsAsNumbers();
    gather.OrderBy = gather.FieldsAsNumbers();
    // The alias is written inside each text, which is why no separate alias argument is given.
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
    // A credit of 12 with unit size 4 adds 3. For size 0, nullif turns the divisor into null, and
    // sum skips the null quotient.
    sum("sum(\"OtmCredit\"/nullif(\"OtmUntSize\", 0)) \"UntCredit\"");
    sum("sum(\"OtmTotal\") \"Total\"");
    // Counts rows after the joins, so a line that appears under two groups is counted in both.
    sum("count(*) \"Count\"");
    // The comparison is strict: a line dated exactly at this value adds 0 to the chosen sums but
    // still counts in the full debit and credit.
    const TSQLText cmpDate = prmSQL::DateToSqlDate(prmCmpDate);
    gather.RegisterField(TSQLName(TSQLText("sum(case when \"OrdDate\" > ") + cmpDate +
                                  " then \"OtmDebit\" else 0 end) \"ChosenDebit\""));
    gather.RegisterField(TSQLName(TSQLText("sum(case when \"OrdDate\" > ") + cmpDate +
                                  " then \"OtmCredit\" else 0 end) \"ChosenCredit\""));
    // The borrowed reference is enough here because the report outlives this call.
    ordClasses::ApplyOrdItemsParams(gather, ordrmParamsRef(*this));
    // The hook comes last, so it receives the gather with its fields, grouping and parameters
    // already in place.
    DoGatherSQL(gather);
    return gather;
}

// ---- start ---------------------------------------------------------------------------------------

void TrepOtmMovement::Start() {
    // Runs the base start, then builds, binds and executes the statement on the detail command.
    // MakeOtmSQL reads the filters held by FMovements, so InitCache must have set them up by then.
    TCustomBillsReport::Start();
    TkvcSQLCommand* command = DetailCMD();
    // Without a command there is nothing to run the statement on, so the start stops with an
    // exception and the balances keep their earlier contents.
    if (command == nullptr) throw Exception("Cannot run the order movements: not connected");
    const TvqaGather gather = MakeOtmSQL();
    command->SetSQLText(gather.MakeSelectSQL().str());
    // Values are bound after the text is set, since the parameters are those the new text names.
    gather.Bind(*command);
    (void)command->Execute(true);
    // Both maps are emptied even when their filter is off, so a second start cannot show balances
    // left from an earlier one.
    FMatBalances.clear();
    FAccBalances.clear();
    // Balances are filled only when the material, or below the account, is a filter of the report.
    // They receive a bag from MakeParams and not the report's own, so the report's parameters are
    // not passed on to them.
    if (FMovements.GetIsFilter(smvMaterial)) stcClasses::FillMatBalances(FMatBalances, prmClasses::MakeParams());
    if (FMovements.GetIsFilter(mvkAccount)) vqaClasses::FillAccBalances(FAccBalances, prmClasses::MakeParams());
}

// ---- layouts -------------------------------------------------------------------------------------

void TrepOtmMovement::DoInitLayouts(TpmrGroups* AGroups) {
    // The base is called even with null groups; only this class's own layouts need them.
    TCustomBillsReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    DoInitFilterLayouts(AGroups);
    DoInitGeneralLayouts(AGroups);
}

// Registers the cells that show the value of each filter. Kinds with special layouts go through
// their own register calls, the date gets a date layout, and the rest share one loop.
void TrepOtmMovement::DoInitFilterLayouts(TpmrGroups* AGroups) {
    RegisterAccLayout(AGroups, mvkAccount);
    RegisterMatLayout(AGroups, smvMaterial);
    RegisterBatLayout(AGroups, smvBatch);
    // The same two guids are the ones MakeOtmSQL turns into descriptor columns; a third would need
    // a branch there as well.
    for (const char* guid : {vqaClasses::DscGuidAccounts, "Materials"})
        RegisterDescLayouts(AGroups, "Filter", guid, mvkDescriptor);
    using kvrClasses::LayoutClassOf;
    // One handler serves every filter cell created here; the kind passed to CreateLayout is what
    // differs between them.
    const TOnRequest filter = [this](TkvrCell* vCell) { RequestFilter(vCell); };
    AGroups->CreateLayout("Filter", LayoutClassOf<TpmrDateTimeLayout>(), "cmfDate", filter, 0, mvkDate, nullptr, {}, {},
                          "", "cmfDate");
    // An order has no operating account: that filter is not offered.
    const std::pair<const char*, Integer> kinds[] = {
        {"cmfAccGroup", mvkAccGroup},   {"cmfAccParent", mvkAccParent}, {"cmfDealer", mvkDealer},
        {"cmfAccDealer", mvkAccDealer}, {"cmfRegion", mvkRegion},       {"cmfSubAccount", mvkSubAccount},
        {"cmfSbaParent", mvkSbaParent}, {"cmfUser", mvkUser},           {"cmfID", mvkVoucher},
        {"cmfCurrency", mvkCurrency},   {"cmfCategory", smvCategory},   {"cmfVariety", smvVariety},
        {"cmfUnity", smvUnity},         {"cmfMatGroup", smvMatGroup},   {"cmfMatParent", smvMatParent}};
    for (const auto& [name, kind] : kinds)
        AGroups->CreateLayout("Filter", LayoutClassOf<TpmrDataLayout>(), name, filter, 0, kind, nullptr, {}, {}, "",
                              name);
    // The getter is moved into the layout's handler because the handler is called after this
    // method has returned. It runs on each request, so the cell shows the field's value at that
    // moment and not the one at registration.
    const auto text = [&](const char* vName, std::function<std::string()> vValue) {
        AGroups->CreateLayout(
            "Filter", LayoutClassOf<TpmrTextLayout>(), vName,
            [vValue = std::move(vValue)](TkvrCell* vCell) { vCell->SetAsString(vValue()); }, 0, 0, nullptr, {}, {}, "",
            vName);
    };
    // The lookup uses find, so an id missing from the cache prints as empty text and adds no entry
    // to it.
    text("BilMuniment", [this] {
        const auto found = MunimentsArr().find(FBilMuniment);
        return found != MunimentsArr().end() ? found->second : std::string();
    });
    text("BilMunNumber", [this] { return FBilMunNumber; });
    text("BilNote", [this] { return FBilNote; });
    text("BilDoc", [this] { return FBilDoc; });
}

void TrepOtmMovement::DoInitGeneralLayouts(TpmrGroups* AGroups) {
    FMunKinds = vqClasses::MunClasses()->CloneMunKinds("");
    RegisterMoveLayout(AGroups);
    RegisterDebitCreditLayouts(AGroups);
    // The lambda reads FTotal when the cell is asked for, so the total may still change after the
    // layouts are made.
    GeneralMoneyLayout(AGroups, "Total", [this] { return FTotal; });
    // The count uses the money layout too, which takes a Currency; the integer is therefore
    // converted explicitly.
    GeneralMoneyLayout(AGroups, "Count", [this] { return Currency(static_cast<Int64>(FCount)); });
    RegisterBalanceLayouts(AGroups);
}
