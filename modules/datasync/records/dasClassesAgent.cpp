// The data-sync agent (part of the unit dasClasses).

#include "modules/datasync/records/dasClasses.h"
#include "modules/datasync/records/dasCasioDevices.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/stock/agent/stcClassesAgent.h"

#include "core/users/vqClasses.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/database/prmDBAPI.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmmd5.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <filesystem>

namespace {

// The one slot for the open agent, handed out by reference so that DoOpen, DoClose and the
// destructor can assign to it. It starts as nullptr and owns nothing.
TdasAgent*& OpenDasAgent() {
    static TdasAgent* agent = nullptr;
    return agent;
}

// Id 0 means that no kind is set, so it gives nullptr without a search, as does a stock agent that
// is not there. The points built below can therefore hold null kinds, and their users must check.
TstcBaseBillMuniment* BillKind(Integer vID) {
    TstcAgent* stock = stcClasses::stcAgent();
    return stock == nullptr || vID == 0 ? nullptr : stock->FindBilMuniment(vID);
}

// Same rule as BillKind, but the kind comes from the accounting agent.
TPaymentMuniment* PayKind(Integer vID) {
    TAccAgent* accounting = vqaClasses::AccAgent();
    return accounting == nullptr || vID == 0 ? nullptr : vqaClasses::FindPayMuniment(*accounting, vID);
}

TVoucherMuniment* VouKind(Integer vID) {
    TAccAgent* accounting = vqaClasses::AccAgent();
    return accounting == nullptr || vID == 0 ? nullptr : vqaClasses::FindVouMuniment(*accounting, vID);
}

// The element of vID in an array sized by an earlier query; nullptr, with a
// log line, for an id beyond it (a row added in between).
template <typename T> T* ElementOf(std::vector<T>& vArray, Int64 vID, std::string_view vTable) {
    // Id 0 is refused although element 0 exists, because Summarise keeps its totals there. With a
    // largest id of 7 the array has 8 elements: ids 1 to 7 pass, while 0 and 8 are logged and
    // skipped.
    if (vID > 0 && vID < static_cast<Int64>(vArray.size())) return &vArray[static_cast<size_t>(vID)];
    prmClasses::LogWriteln("%s: id %d lies beyond the array of %d, skipped",
                           {std::string(vTable), vID, static_cast<Int64>(vArray.size())});
    return nullptr;
}

// A command on the agent's main transaction with vSQL.
std::unique_ptr<TkvcSQLCommand> Query(const TdasAgent& vAgent, const std::string& vSQL) {
    // The statement is only set here, not run. The caller binds the parameters first and then
    // calls Fetch or Execute.
    std::unique_ptr<TkvcSQLCommand> command = vAgent.CreateCMD();
    command->SetSQLText(vSQL);
    return command;
}

// The rows of a point table's statement vSQL with the table's largest id,
// which sizes the array, in one statement.
std::string PointsSQL(std::string_view vTable, const std::string& vIDField, const std::string& vSQL) {
    // The maximum is taken over the whole table, not over the rows of vSQL, so a filtered
    // statement still sizes the array for the ids it leaves out. It repeats on each row as
    // dasMaxID, and the first row is enough to read it.
    return "select q.*, (select max(\"" + vIDField + "\") from \"" + std::string(vTable) +
           "\") as \"dasMaxID\" from (" + vSQL + ") q";
}

// An array of every row of the point table at its id from the rows of its
// PointsSQL (Rec::Create of the row into Data, then vResolve on the
// element); without a row the array is sized by the table alone.
template <typename TInfo, typename F>
std::vector<TInfo> BuildPoints(const TdasAgent& vAgent, std::string_view vTable, const std::string& vIDField,
                               TkvcSQLCommand& vRows, F vResolve) {
    std::vector<TInfo> points;
    bool sized = false;
    while (vRows.Fetch()) {
        // Sizing has to come before the first ElementOf, and once is enough since dasMaxID is the
        // same on each row. A largest id of 7 gives 8 elements, so that the id itself is the
        // index; a negative maximum still leaves element 0.
        if (!sized) {
            const Int64 maxID = kvFields::ReadAsInt64(vRows.Field("dasMaxID"));
            points.resize(static_cast<size_t>(std::max<Int64>(maxID, 0) + 1));
            sized = true;
        }
        TInfo* point = ElementOf(points, kvFields::ReadAsInt64(vRows.Field(vIDField)), vTable);
        if (point == nullptr) continue;
        // Data must be filled before vResolve runs, since the resolvers read the kind ids from it.
        // Hit is set last and marks the elements that a row has filled; gaps in the ids do not get
        // it.
        point->Data = decltype(point->Data)::Create(vRows);
        vResolve(*point, vRows);
        point->Hit = true;
    }
    // Without a row there was no dasMaxID to read, so the size needs a query of its own. This
    // happens for an empty table and also when a filter matches nothing, and the caller can still
    // index by the table's ids.
    if (!sized)
        points.resize(
            static_cast<size_t>(std::max<Int64>(vAgent.Session()->MaxID(std::string(vTable), vIDField), 0) + 1));
    return points;
}

// For callers with plain SQL: it wraps the statement with PointsSQL, which supplies the dasMaxID
// column that the other overload depends on.
template <typename TInfo, typename F>
std::vector<TInfo> BuildPoints(const TdasAgent& vAgent, std::string_view vTable, const std::string& vIDField,
                               const std::string& vSQL, F vResolve) {
    std::unique_ptr<TkvcSQLCommand> command = Query(vAgent, PointsSQL(vTable, vIDField, vSQL));
    return BuildPoints<TInfo>(vAgent, vTable, vIDField, *command, vResolve);
}

// A missing column and a null both read as zero. The summaries rely on this: sum() over nothing
// but nulls is null, and so are the payment columns of bills without payments.
Currency MoneyOf(const TkvcSQLCommand& vCommand, std::string_view vName) {
    const TkvcField* field = vCommand.Field(vName);
    return field == nullptr || field->GetIsNull() ? Currency() : field->GetAsCurrency();
}

// The value is read as Int64 because count(*) yields a bigint, and is then narrowed, so it has to
// fit an Integer.
Integer IntegerOf(const TkvcSQLCommand& vCommand, std::string_view vName) {
    const TkvcField* field = vCommand.Field(vName);
    return field == nullptr || field->GetIsNull() ? 0 : static_cast<Integer>(field->GetAsInt64());
}

std::string TextOf(const TkvcSQLCommand& vCommand, std::string_view vName) {
    const TkvcField* field = vCommand.Field(vName);
    return field == nullptr || field->GetIsNull() ? std::string() : field->GetAsString();
}

// The bill and payment kinds a point of either sort names.
template <typename TPoint> void ResolveTradeKinds(TPoint& vPoint) {
    // Works on any point type whose Data has these seven ids, and needs Data filled beforehand. An
    // id of 0 leaves its pointer null.
    vPoint.munSale = BillKind(vPoint.Data.SaleMuniment);
    vPoint.munRetSale = BillKind(vPoint.Data.RetSaleMuniment);
    vPoint.munBuy = BillKind(vPoint.Data.BuyMuniment);
    vPoint.munRetBuy = BillKind(vPoint.Data.RetBuyMuniment);
    vPoint.munPay = PayKind(vPoint.Data.PayMuniment);
    vPoint.munReceipt = PayKind(vPoint.Data.ReceiptMuniment);
    vPoint.munOffers = PayKind(vPoint.Data.OffersMuniment);
}

// A point's e-invoice agent and kinds from its row.
void ResolveVqePoint(TVqePosesInfo& vPoint, const TkvcSQLCommand& vRow) {
    // These three columns are not part of the point table; they come from the join in VqePosesSQL.
    // A point without an e-invoice agent gets empty strings.
    vPoint.EnvgGuid = TextOf(vRow, "EnvgGuid");
    vPoint.EnvgName = TextOf(vRow, "EnvgName");
    vPoint.EnvgTaxNumber = TextOf(vRow, "EnvgTaxNumber");
    ResolveTradeKinds(vPoint);
    vPoint.munDeliver = BillKind(vPoint.Data.DeliverMuniment);
}

// The summary sized to the largest point id + 1; element 0 gets the totals
// of the elements with Hit once vAdd has run over every grouped row.
template <typename F>
std::vector<TposSummaryInfo> Summarise(const TdasAgent& vAgent, std::string_view vTable, const std::string& vIDField,
                                       const std::string& vSQL, Int64 vSession, F vAdd) {
    // The grouped rows carry no dasMaxID, so the size is asked for separately, before the
    // statement runs.
    const Int64 maxID = vAgent.Session()->MaxID(std::string(vTable), vIDField);
    std::vector<TposSummaryInfo> summary(static_cast<size_t>(std::max<Int64>(maxID, 0) + 1));
    std::unique_ptr<TkvcSQLCommand> command = Query(vAgent, vSQL);
    // vSQL must contain the parameter ?Session, and must name its point column Pos for the loop
    // below.
    kvFields::WriteAsInt64(command->Param("Session"), vSession);
    while (command->Fetch()) {
        // The statements group by point and kind, so one point can come back in several rows and
        // vAdd has to add to the element, not assign. A null Pos reads as 0, which ElementOf
        // refuses, so such rows do not reach the totals either.
        TposSummaryInfo* point = ElementOf(summary, IntegerOf(*command, "Pos"), vTable);
        if (point == nullptr) continue;
        vAdd(*point, *command);
        point->Hit = true;
    }
    // Element 0 exists even for an empty table, as the size is at least 1. The loop starts at 1 so
    // that the totals are not added to themselves, and their Hit stays unset when no point had a
    // row.
    TposSummaryInfo& totals = summary[0];
    for (size_t i = 1; i < summary.size(); ++i) {
        if (!summary[i].Hit) continue;
        totals.Hit = true;
        totals.Add(summary[i]);
    }
    return summary;
}

// The ERP bills of the session's import rows (vTable's vSessionField and vBillField).
TvqeBills SessionBills(const TdasAgent& vAgent, const std::string& vTable, const std::string& vSessionField,
                       const std::string& vBillField, Int64 vSession) {
    // The CTE's distinct lists a bill once even if several import rows name it, and the coalesce
    // drops rows whose bill id is null or 0. The left joins keep bills that have no dealer, branch
    // or the like; those names end up empty. There is no order by, so callers cannot count on an
    // order. For TrvBills the CTE selects ShbBilID where ShbSession matches.
    const std::string sql = rtl::Format(
        "with \"BillsCTE\" as (select distinct \"%s\" as \"BillID\" from \"%s\" where \"%s\" = ?Session and "
        "coalesce(\"%s\", 0) <> 0) "
        "select b.\"BilID\", b.\"BilDate\", b.\"BilAccount\", b.\"BilMuniment\", b.\"BilBranch\", b.\"BilSubAccount\", "
        "b.\"BilAccDealer\", b.\"BilWarehouse\", b.\"BilDebit\", b.\"BilCredit\", b.\"BilCurDebit\", "
        "b.\"BilCurCredit\", b.\"BilCur\", b.\"BilEqu\", c.\"CurName\", m.\"MunName\", aa.\"ElmName\" as \"AccName\", "
        "dd.\"ElmName\" as \"DlrName\", bb.\"ElmName\" as \"BrnName\", ss.\"ElmName\" as \"SbaName\", "
        "hh.\"ElmName\" as \"WhrName\" from \"BillsCTE\" "
        "left join \"Bills\" b on b.\"BilID\" = \"BillsCTE\".\"BillID\" "
        "left join \"Muniments\" m on m.\"MunID\" = b.\"BilMuniment\" "
        "left join \"Currencies\" c on c.\"CurID\" = b.\"BilCur\" "
        "left join \"Accounts\" aa on aa.\"ElmID\" = b.\"BilAccount\" "
        "left join \"Accounts\" dd on dd.\"ElmID\" = b.\"BilAccDealer\" "
        "left join \"Branches\" bb on bb.\"ElmID\" = b.\"BilBranch\" "
        "left join \"SubAccounts\" ss on ss.\"ElmID\" = b.\"BilSubAccount\" "
        "left join \"Warehouses\" hh on hh.\"ElmID\" = b.\"BilWarehouse\"",
        {vBillField, vTable, vSessionField, vBillField});
    std::unique_ptr<TkvcSQLCommand> command = Query(vAgent, sql);
    kvFields::WriteAsInt64(command->Param("Session"), vSession);
    TvqeBills bills;
    while (command->Fetch()) {
        // The reference is good only until the next emplace_back, which may move the elements, so
        // it must not outlive this pass of the loop.
        TvqeBillInfo& bill = bills.emplace_back();
        bill.ID = kvFields::ReadAsInt64(command->Field("BilID"));
        const TkvcField* date = command->Field("BilDate");
        // A null date leaves bill.Date at its initial value.
        if (date != nullptr && !date->GetIsNull()) bill.Date = date->GetAsDateTime();
        bill.Account = IntegerOf(*command, "BilAccount");
        bill.Muniment = IntegerOf(*command, "BilMuniment");
        bill.Branch = IntegerOf(*command, "BilBranch");
        bill.SubAccount = IntegerOf(*command, "BilSubAccount");
        bill.Dealer = IntegerOf(*command, "BilAccDealer");
        bill.Warehouse = IntegerOf(*command, "BilWarehouse");
        bill.Debit = MoneyOf(*command, "BilDebit");
        bill.Credit = MoneyOf(*command, "BilCredit");
        bill.AccName = TextOf(*command, "AccName");
        bill.DlrName = TextOf(*command, "DlrName");
        bill.MunName = TextOf(*command, "MunName");
        bill.BrnName = TextOf(*command, "BrnName");
        bill.SbaName = TextOf(*command, "SbaName");
        bill.WhrName = TextOf(*command, "WhrName");
    }
    return bills;
}

// Adds a row made of column defaults alone and gets its new id from the same statement through
// returning, so no second query has to find it.
Int64 NewSession(const TdasAgent& vAgent, const std::string& vTable, const std::string& vIDField) {
    std::unique_ptr<TkvcSQLCommand> command =
        Query(vAgent, "insert into \"" + vTable + "\" default values returning \"" + vIDField + "\"");
    command->Execute();
    return kvFields::ReadAsInt64(command->Field(vIDField));
}

} // namespace

namespace dasClasses {
// Returns nullptr while no agent is open, so callers have to check, as trvFixMatCodeBarcodes does.
TdasAgent* dasAgent() {
    return OpenDasAgent();
}

// Nothing is changed unless the user says yes and an agent is open. The result of the repair is
// dropped, so the user gets no report from here.
void trvFixMatCodeBarcodes(TSeedItem*, const std::shared_ptr<IMiscParams>&) {
    if (!prmEngines::MsgYes("syncplug->msgFixMatCodeBarcodes")) return;
    TdasAgent* agent = dasAgent();
    if (agent == nullptr) return;
    prmDB::TRExecute(
        *agent->Transaction(), [](TkvcSQLTransaction& vTR) { (void)dasElements::FixMatCodeBarcodes(vTR); }, false);
}
} // namespace dasClasses

// Covers an agent destroyed without DoClose, which would otherwise leave dasAgent() with a
// dangling pointer. The comparison keeps the slot intact if another agent has taken it since.
TdasAgent::~TdasAgent() {
    if (OpenDasAgent() == this) OpenDasAgent() = nullptr;
}

// The slot is set after the base has opened, so an exception there leaves it as it was. If two
// agents are opened, the later one is what dasAgent() returns.
void TdasAgent::DoOpen(TvqeSession* vSession) {
    TvqeAgent::DoOpen(vSession);
    OpenDasAgent() = this;
}

// The slot is cleared after the base has closed, so code run by that closing can still reach this
// agent through dasAgent(). An agent that was replaced in the slot leaves it alone.
void TdasAgent::DoClose(TvqeSession* vSession) {
    TvqeAgent::DoClose(vSession);
    if (OpenDasAgent() == this) OpenDasAgent() = nullptr;
}

// ---- point arrays -----------------------------------------------------------------------------

TtrvPoses TdasAgent::BuildtrvPoses() const {
    return BuildPoints<TtrvPosesInfo>(*this, dasConsts::tblTrvPoses, "ShpID", "select * from \"TrvPoses\"",
                                      [](TtrvPosesInfo& vPoint, const TkvcSQLCommand&) { ResolveTradeKinds(vPoint); });
}

// A root is a point whose parent is null or 0. The filter sits inside the wrapped statement, so
// with roots 1 and 3 and sub-point 2 the roots-only array still has 4 elements, with element 2
// lacking Hit. The left join keeps points that have no e-invoice agent.
std::string TdasAgent::VqePosesSQL(bool vRootsOnly) {
    return PointsSQL(dasConsts::tblVqePoses, "VqposID",
                     "select p.*, e.\"EnvgGuid\", e.\"EnvgName\", e.\"EnvgTaxNumber\" from \"VqePoses\" p left join "
                     "\"viewEinvAgents\" e on e.\"EnvgUUID\" = p.\"VqposEinvAgent\"" +
                         std::string(vRootsOnly ? " where coalesce(p.\"VqposParent\", 0) = 0" : ""));
}

TVqePoses TdasAgent::BuildVqePoses(bool vRootsOnly) const {
    std::unique_ptr<TkvcSQLCommand> command = Query(*this, VqePosesSQL(vRootsOnly));
    return BuildVqePoses(*command);
}

// Lets a caller run the statement itself. vRows must come from VqePosesSQL, since both dasMaxID
// and the Envg columns are read from it, and it is fetched to its end here.
TVqePoses TdasAgent::BuildVqePoses(TkvcSQLCommand& vRows) const {
    return BuildPoints<TVqePosesInfo>(*this, dasConsts::tblVqePoses, "VqposID", vRows, ResolveVqePoint);
}

TaldPoses TdasAgent::BuildaldPoses() const {
    return BuildPoints<TaldPosesInfo>(*this, dasConsts::tblAldPoses, "AdpID", "select * from \"AldPoses\"",
                                      [](TaldPosesInfo& vPoint, const TkvcSQLCommand&) {
                                          vPoint.munSale = BillKind(vPoint.Data.SaleMuniment);
                                          vPoint.munVoucher = VouKind(vPoint.Data.VouMuniment);
                                      });
}

TcasPoses TdasAgent::BuildcasPoses() const {
    return BuildPoints<TcasPosesInfo>(*this, dasConsts::tblCasPoses, "CspID", "select * from \"CasPoses\"",
                                      [](TcasPosesInfo& vPoint, const TkvcSQLCommand&) {
                                          vPoint.munSale = BillKind(vPoint.Data.SaleMuniment);
                                          vPoint.Device = CasioDevices().Find(vPoint.Data.Device);
                                      });
}

TDataKeyArray TdasAgent::BuildVqposPayments() const {
    TDataKeyArray payments;
    vqClasses::FillDataKeyArray(Transaction(), std::string(dasConsts::tblVqposPayMuniments), "CpmnID", "CpmnMuniment",
                                payments);
    // Tag carries the kind's address as an integer, and a reader has to cast it back the same way
    // to TPaymentMuniment*. It means something only in this process and while the accounting agent
    // keeps that kind, so it must not be stored. An id without a kind gives a null pointer.
    for (TDataKeyArrayRec& payment : payments)
        if (payment.Hit != 0) payment.Tag = static_cast<Int64>(reinterpret_cast<intptr_t>(PayKind(payment.Data)));
    return payments;
}

// ---- import sessions --------------------------------------------------------------------------

Int64 TdasAgent::NewtrvSession() const {
    return NewSession(*this, "TrvSessions", "ShsID");
}

Int64 TdasAgent::NewVqposSession() const {
    return NewSession(*this, "VqposSessions", "CpssID");
}

TvqeBills TdasAgent::trvSessionBills(Int64 vSession) const {
    return SessionBills(*this, "TrvBills", "ShbSession", "ShbBilID", vSession);
}

TvqeBills TdasAgent::VqposSessionBills(Int64 vSession) const {
    return SessionBills(*this, "VqposBills", "CpblSession", "CpblBilID", vSession);
}

TtrvPosSummary TdasAgent::trvSessionSummary(Int64 vSession) const {
    // Payments are summed per bill before the join, so each bill meets at most one payment row.
    // Joined directly, a bill of 100 with payments of 60 and 40 would count twice and add 200 to
    // Total. The cast is there because PostgreSQL's round with a digit count takes numeric.
    const std::string sql =
        "with \"PaymentsCTE\" as (select \"SbptMaster\" as \"PayMaster\", count(*) as \"PayCount\", "
        "sum(\"SbptValue\") as \"PayValue\", sum(\"SbptCommission\") as \"PayCommissions\" from \"ShbPayments\" "
        "group by \"SbptMaster\") "
        "select \"ShbPos\" as \"Pos\", \"ShbKind\" as \"Kind\", count(*) as \"Count\", sum(\"ShbTotal\") as \"Total\", "
        "sum(\"ShbDebt\") as \"Debt\", sum(\"ShbReject\") as \"Reject\", round(sum(\"ShbPaid\")::numeric, 4) as \"Paid\", "
        "sum(\"ShbCash\") as \"Cash\", sum(\"ShbDiscount\") as \"Discount\", sum(\"ShbAddition\") as \"Addition\", "
        "sum(\"PayCount\") as \"PayCount\", sum(\"PayValue\") as \"PayValue\", "
        "sum(\"PayCommissions\") as \"PayCommissions\" from \"TrvBills\" "
        "left join \"PaymentsCTE\" on \"PayMaster\" = \"ShbID\" "
        "left join \"TrvSessions\" on \"ShsID\" = \"ShbSession\" "
        "where \"ShbSession\" = ?Session group by \"ShbPos\", \"ShbKind\"";
    return Summarise(*this, dasConsts::tblTrvPoses, "ShpID", sql, vSession,
                     [](TposSummaryInfo& vPoint, const TkvcSQLCommand& vRow) {
                         // The sums before the switch take in rows of any kind; the switch then
                         // spreads Total over the columns by kind.
                         const Currency total = MoneyOf(vRow, "Total");
                         vPoint.Paid += MoneyOf(vRow, "Paid");
                         vPoint.Cash += MoneyOf(vRow, "Cash");
                         vPoint.Rebate += MoneyOf(vRow, "Discount");
                         vPoint.Addition += MoneyOf(vRow, "Addition");
                         vPoint.Count += IntegerOf(vRow, "Count");
                         vPoint.PayCount += IntegerOf(vRow, "PayCount");
                         vPoint.Payments += MoneyOf(vRow, "PayValue");
                         vPoint.Commissions += MoneyOf(vRow, "PayCommissions");
                         switch (IntegerOf(vRow, "Kind")) {
                             case dasClasses::knSale:
                                 // The net sale: a total of 100 with a discount of 10 and an
                                 // addition of 2 adds 92.
                                 vPoint.Sale += total - MoneyOf(vRow, "Discount") + MoneyOf(vRow, "Addition");
                                 vPoint.SaleDebt += MoneyOf(vRow, "Debt");
                                 // Subtracted, so SaleCash has the opposite sign to Cash: a Cash
                                 // sum of -80 adds 80 here.
                                 vPoint.SaleCash -= MoneyOf(vRow, "Cash");
                                 // RejectSale has two sources: the rejected part of sale bills and
                                 // the full total of return bills. A Reject of 5 and a return of
                                 // 20 make 25.
                                 vPoint.RejectSale += MoneyOf(vRow, "Reject");
                                 break;
                             case dasClasses::knRetSale: vPoint.RejectSale += total; break;
                             case dasClasses::knBuy: vPoint.Buy += total; break;
                             case dasClasses::knRetBuy: vPoint.RejectBuy += total; break;
                             case dasClasses::knTrans: vPoint.Trans += total; break;
                             default: break;
                         }
                     });
}

TvqePosSummary TdasAgent::VqposSessionSummary(Int64 vSession) const {
    // Grouped by point and CpblMuniment, so the rows of one point are merged again in Summarise.
    const std::string sql =
        "select \"CpblPoint\" as \"Pos\", \"CpblMuniment\" as \"Muniment\", count(*) as \"Count\", "
        "sum(\"CpblTotal\") as \"Total\", round(sum(\"CpblPaid\")::numeric, 4) as \"Paid\", sum(\"CpblCash\") as \"Cash\", "
        "sum(\"CpblDebt\") as \"Debt\", sum(\"CpblBank\") as \"Bank\", sum(\"CpblDiscount\") as \"Discount\" "
        "from \"VqposBills\" left join \"VqposSessions\" on \"CpssID\" = \"CpblSession\" "
        "where \"CpblSession\" = ?Session group by \"CpblPoint\", \"CpblMuniment\"";
    return Summarise(*this, dasConsts::tblVqePoses, "VqposID", sql, vSession,
                     [](TposSummaryInfo& vPoint, const TkvcSQLCommand& vRow) {
                         vPoint.Paid += MoneyOf(vRow, "Paid");
                         vPoint.Cash += MoneyOf(vRow, "Cash");
                         vPoint.Debt += MoneyOf(vRow, "Debt");
                         vPoint.Bank += MoneyOf(vRow, "Bank");
                         vPoint.Rebate += MoneyOf(vRow, "Discount");
                         vPoint.Count += IntegerOf(vRow, "Count");
                         // The column is read as text and trimmed before it is parsed, so " 12 "
                         // gives 12; text that is not a number gives 0.
                         const Integer kind = rtl::StrToIntDef(rtl::Trim(TextOf(vRow, "Muniment")), 0);
                         if (kind == dasClasses::knSale || kind == dasClasses::knDeliver) {
                             // Sales and deliveries alike count as sales, net of discount: 100
                             // less 10 adds 90. Debt goes into SaleDebt for these two kinds only,
                             // while the Debt sum above takes it for any kind.
                             vPoint.Sale += MoneyOf(vRow, "Total") - MoneyOf(vRow, "Discount");
                             vPoint.SaleDebt += MoneyOf(vRow, "Debt");
                             vPoint.SaleCash -= MoneyOf(vRow, "Cash");
                         }
                     });
}

// ---- point maintenance ------------------------------------------------------------------------

void TdasAgent::ClearTrvPosParcel(Integer vPos) const {
    // Point 0 means no point, so no statement is run.
    if (vPos == 0) return;
    std::unique_ptr<TkvcSQLCommand> command = Query(*this, "update \"TrvPoses\" set \"ShpPrclID\" = 0 where \"ShpID\" = ?ID");
    kvFields::WriteAsInteger(command->Param("ID"), vPos);
    command->Execute();
}

// Hit does not mean found here: it is 1 when the point is suspended. Tag holds the point's id, and
// an unknown id or 0 returns the record as it was constructed.
TKeyRec TdasAgent::LookupVqePosInfo(Integer vPos) const {
    TKeyRec info;
    if (vPos == 0) return info;
    std::unique_ptr<TkvcSQLCommand> command = Query(
        *this, "select \"VqposID\", \"VqposName\", \"VqposCode\", \"VqposSuspend\" from \"VqePoses\" where \"VqposID\" = ?ID");
    kvFields::WriteAsInteger(command->Param("ID"), vPos);
    // The fields are read straight after Execute, without a Fetch; a false result is treated as no
    // such point.
    if (!command->Execute(true)) return info;
    info.Name = TextOf(*command, "VqposName");
    info.Code = TextOf(*command, "VqposCode");
    info.Tag = IntegerOf(*command, "VqposID");
    const TkvcField* suspend = command->Field("VqposSuspend");
    info.Hit = suspend != nullptr && !suspend->GetIsNull() && suspend->GetAsBoolean() ? 1 : 0;
    return info;
}

// The row is chosen by id alone, so it is the caller who must know that it is a sub-point.
void TdasAgent::DeleteVqposSubPos(Integer vPos) const {
    if (vPos == 0) return;
    std::unique_ptr<TkvcSQLCommand> command = Query(*this, "delete from \"VqePoses\" where \"VqposID\" = ?ID");
    kvFields::WriteAsInteger(command->Param("ID"), vPos);
    command->Execute();
}

// ---- cash-register files ----------------------------------------------------------------------

Integer TdasAgent::LookupCasFile(const std::string& vMD5) const {
    // An empty digest identifies no file, so it is answered with 0, the same as no match.
    if (vMD5.empty()) return 0;
    std::unique_ptr<TkvcSQLCommand> command =
        Query(*this, "select \"CsflID\" from \"CasFiles\" where \"CsflMD5\" = ?MD5 order by \"CsflID\" limit 1");
    command->Param("MD5")->SetValue(Variant(vMD5));
    return command->Execute(true) ? IntegerOf(*command, "CsflID") : 0;
}

Integer TdasAgent::ImportCasFile(Integer vPos, const std::string& vDevice, const std::string& vMD5,
                                 const std::string& vFileName) const {
    std::error_code error;
    // The overload with an error code does not throw, so a missing path or a directory ends in 0,
    // with nothing stored.
    if (!std::filesystem::is_regular_file(vFileName, error)) return 0;
    IPGAPI* api = Session()->PGAPI();
    if (api == nullptr) throw Exception("Cannot store the file \"" + vFileName + "\": the session has no large objects");
    // A digest passed in is stored as given, which saves reading the file once more. It must be
    // the MD5 of this very file, or LookupCasFile will not find it later.
    const std::string digest = vMD5.empty() ? prmmd5::MD5File(vFileName) : vMD5;
    Integer id = 0;
    // The large object and its row in one level: both or neither.
    prmDB::TRExecute(
        *Transaction(),
        [&](TkvcSQLTransaction&) {
            // The import comes first because the row needs the oid. PostgreSQL large objects are
            // handled within a transaction, so if the insert throws, undoing this level takes the
            // object back as well.
            const Oid oid = api->loImport(vFileName);
            std::unique_ptr<TkvcSQLCommand> command = Query(
                *this, "insert into \"CasFiles\" (\"CsflName\", \"CsflFullName\", \"CsflMD5\", \"CsflOID\", "
                       "\"CsflPosID\", \"CsflDevice\") values (?Name, ?FullName, ?MD5, ?OID, ?PosID, ?Device) "
                       "returning \"CsflID\"");
            // stem() drops the directory and the last extension only: "/data/sales.01.txt" is
            // stored as "sales.01".
            command->Param("Name")->SetValue(Variant(std::filesystem::path(vFileName).stem().string()));
            command->Param("FullName")->SetValue(Variant(vFileName));
            command->Param("MD5")->SetValue(Variant(digest));
            // An Oid is an unsigned 32-bit number, so a value such as 3000000000 would not fit a
            // signed one of that width; hence the Int64.
            kvFields::WriteAsInt64(command->Param("OID"), static_cast<Int64>(oid));
            kvFields::WriteAsForeign(command->Param("PosID"), vPos);
            command->Param("Device")->SetValue(Variant(vDevice));
            command->Execute();
            id = IntegerOf(*command, "CsflID");
        },
        false);
    return id;
}
