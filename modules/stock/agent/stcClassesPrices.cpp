// Part of the unit stcClasses: material prices.

#include "modules/stock/agent/stcClassesPrices.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesBills.h"
#include "modules/stock/agent/stcClassesKinds.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/database/prmDBArrayText.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesFormulas.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// The dictionary's first capacity, in keys.
constexpr size_t kPricesCapacity = 131072;

// A command of vTransaction on vSQL, its text in the recent-SQL log.
std::unique_ptr<TkvcSQLCommand> PricesCommand(TkvcSQLTransaction& vTransaction, const std::string& vSQL) {
    // The text goes to the log before the command is created, so a statement that fails to prepare
    // or run can still be found there.
    prmSQL::RecentSQL(vSQL);
    return vTransaction.CreateCommand(vSQL);
}

// Turns a missing session into an exception at the start, so callers get a reference and need no
// null test of their own.
TvqeSession& PricesSession(TvqeAgent& vAgent) {
    TvqeSession* session = vAgent.Session();
    if (session == nullptr) throw EprmException("Cannot work on prices: the agent has no session");
    return *session;
}

} // namespace

// --- price kinds --------------------------------------------------------------------------------

TPrices::TPrices(TkvcSQLTransaction& vTransaction) : FTransaction(&vTransaction) {
    // A virtual call from a constructor stays in this class: a descendant that overrides DoReload
    // is still filled by TPrices::DoReload here, and its own version runs only on a later Reload.
    Reload();
}

void TPrices::Reload() {
    Clear();
    DoReload();
}

void TPrices::DoReload() {
    // Columns are read by name below, so the order that "select *" gives them in does not matter.
    // An empty table leaves an empty list.
    std::unique_ptr<TkvcSQLCommand> command =
        FTransaction->CreateCommand(rtl::Format("select * from \"%s\"", {"Prices"}));
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        const TkvcFields* fields = command->Fields();
        auto item = std::make_unique<TPriceItem>();
        item->ID = kvFields::ReadAsInteger(fields->Field("SelmID"));
        item->Name = kvFields::ReadAsString(fields->Field("SelmName"));
        item->Barcode = kvFields::ReadAsString(fields->Field("SelmBarcode"));
        item->Formula = kvFields::ReadAsString(fields->Field("PrcFormula"));
        (void)Add(std::move(item));
    }
}

Integer TPrices::Add(std::unique_ptr<TPriceItem> vItem) {
    // The back pointer is set while vItem still holds the object; after the move below vItem is
    // null. The caller must pass a real item, since it is dereferenced without a test.
    vItem->Prices = this;
    return TprmObjectList<TPriceItem>::Add(std::move(vItem));
}

TPriceItem* TPrices::Find(Integer vID) const {
    // A linear scan in row order. The pointer it answers still belongs to the list, so do not keep
    // it across a Reload, which empties the list.
    for (Int64 i = 0; i < Count(); ++i)
        if (Items(i)->ID == vID) return Items(i);
    return nullptr;
}

TPriceItem* TPrices::Find(std::string_view vName) const {
    for (Int64 i = 0; i < Count(); ++i)
        if (rtl::SameText(Items(i)->Name, vName)) return Items(i);
    return nullptr;
}

TPricesCacheItem::~TPricesCacheItem() = default;

void TPricesCacheItem::DoInit() {
    SetGroup(sGroup);
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = session != nullptr ? session->Transaction() : nullptr;
    if (transaction != nullptr) FPrices = std::make_unique<TPrices>(*transaction);
}

// --- the dictionary -----------------------------------------------------------------------------

std::string TmpiDictionary::HashCode(Integer vElement, Integer vPrice, Integer vUnity) {
    // The dots keep the three numbers apart: material 12, kind 3, unit 4 gives "12.3.4", while
    // material 1, kind 23, unit 4 gives "1.23.4". Without them both would be "1234" and share one
    // entry.
    return std::to_string(vElement) + '.' + std::to_string(vPrice) + '.' + std::to_string(vUnity);
}

TMatPriceItem* TmpiDictionary::GetPriceItems(Integer vElement, Integer vPrice, Integer vUnity) const {
    const auto found = FItems.find(HashCode(vElement, vPrice, vUnity));
    // A marker is stored with a null value, so finding one answers the same as finding nothing;
    // callers need only the null test.
    return found != FItems.end() ? found->second : nullptr;
}

void TmpiDictionary::Store(TMatPriceItem* vItem) {
    FItems[HashCode(vItem->Element, vItem->Price, vItem->Unity)] = vItem;
}

bool TmpiDictionary::HitLoaded(Integer vElement) {
    // Markers share the map with the prices, so the scheme relies on no price row carrying -1 as
    // both its kind and its unit: Store would put the item under the marker's key.
    const std::string marker = HashCode(vElement, -1, -1);
    // For material 7 the keys tried are "7.-1.-1" and "0.-1.-1". For material 0 both are the same
    // key, so a full load still runs after single materials were loaded.
    if (FItems.contains(marker) || FItems.contains(HashCode(0, -1, -1))) return false;
    FItems.emplace(marker, nullptr);
    return true;
}

void TmpiDictionary::Clear() {
    // The count must be taken before the map is emptied. A dictionary of 100000 keys, markers
    // included, is given room for 50000 again.
    const size_t keep = FItems.size() / 2;
    FItems.clear();
    FItems.reserve(keep);
}

// --- the cache ----------------------------------------------------------------------------------

TMatPriceItems::TMatPriceItems(TkvcSQLTransaction& vTransaction)
    : FTransaction(&vTransaction), FItems(true), FDictionary(kPricesCapacity) {}

TMatPriceItems::~TMatPriceItems() = default;

void TMatPriceItems::Clear() {
    // The dictionary holds bare pointers to the items in FItems, so it is emptied before they go.
    // Pointers got earlier from GetItems must not be used after this call. FPrices is left alone:
    // the price kinds are not read again.
    FDictionary.Clear();
    FItems.Clear();
}

void TMatPriceItems::LoadElements(Integer vElement) {
    // The marker, not the presence of rows, decides whether to query; that is why a material
    // without prices costs one query and not one per look-up.
    if (!FDictionary.HitLoaded(vElement)) return;
    // Each begin needs its matching LogEndTick, so both the normal path and the catch block below
    // close the measurement.
    prmClasses::LogBeginTick();
    try {
        std::unique_ptr<TkvcSQLCommand> command =
            PricesCommand(*FTransaction, rtl::Format("select * from fnMatPrices(%d)", {vElement}));
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            const TkvcFields* fields = command->Fields();
            auto item = std::make_unique<TMatPriceItem>();
            // Fields are taken by position, so this block depends on the column order of
            // fnMatPrices: material, kind, unit, base value, currency, value in that currency. A
            // column inserted before the last of these would shift the values.
            item->Element = kvFields::ReadAsInteger(fields->Items(0));
            item->Price = kvFields::ReadAsInteger(fields->Items(1));
            item->Unity = kvFields::ReadAsInteger(fields->Items(2));
            item->Value = kvFields::ReadAsCurrency(fields->Items(3));
            item->Cur = kvFields::ReadAsInteger(fields->Items(4));
            item->CurValue = kvFields::ReadAsCurrency(fields->Items(5));
            // The address is taken before the move, which leaves the local pointer null. FItems
            // gets the object and the dictionary only this address.
            TMatPriceItem* kept = item.get();
            (void)FItems.Add(std::move(item));
            // When a full load follows a single one, the material's rows come again and the new
            // items take over the keys. The earlier items stay in FItems, so pointers already
            // handed out remain valid until Clear, and CachedCount counts both.
            FDictionary.Store(kept);
        }
    } catch (...) {
        (void)prmClasses::LogEndTick("Load Prices [%d]", {vElement});
        throw;
    }
    (void)prmClasses::LogEndTick("Load Prices [%d]", {vElement});
}

TMatPriceItem* TMatPriceItems::GetItems(Integer vElement, Integer vPrice, Integer vUnity) {
    LoadElements(vElement);
    return FDictionary.GetPriceItems(vElement, vPrice, vUnity);
}

Currency TMatPriceItems::GetValues(Integer vElement, Integer vPrice, Integer vUnity) {
    const TMatPriceItem* item = GetItems(vElement, vPrice, vUnity);
    return item != nullptr ? item->Value : Currency();
}

Currency TMatPriceItems::GetCurValues(Integer vElement, Integer vPrice, Integer vUnity, Integer vCur, double vEqu) {
    const TMatPriceItem* item = GetItems(vElement, vPrice, vUnity);
    if (item == nullptr) return Currency();
    // A price fixed at 20 in currency 3 answers 20 to a bill in currency 3, whatever its rate. For
    // another currency at rate 4, a base value of 60 gives 15. The test for 0 keeps a price
    // without a currency from matching a vCur of 0.
    if (item->Cur != 0 && item->Cur == vCur) return item->CurValue;
    return Currency::FromDouble(item->Value.ToDouble() / (vEqu == 0 ? 1.0 : vEqu));
}

TPrices& TMatPriceItems::GetPrices() {
    // Read once for the life of this object; kinds added to the table later show up only after a
    // Reload of the list.
    if (FPrices == nullptr) FPrices = std::make_unique<TPrices>(*FTransaction);
    return *FPrices;
}

double TMatPriceItems::LookupAccPrice(Integer vElement, Integer vAccount, Integer vUnity,
                                      const TCurrencyInfo& vCurrency) {
    // The first source that has a value counts: the account's price kind
    // without a price for the material gives way to the agreed, last-sold
    // and carried-over prices rather than answering 0.
    const std::string sql = rtl::Format(
        "select * from\r\n"
        " (\r\n"
        "    select 1::smallint \"ID\", \"MtpValue\" \"Value\"\r\n"
        "    from \"AccPrices\"\r\n"
        "    left join \"MatPrices\" on \"MtpElement\" = %d and \"MtpPrice\" = \"AcprPrice\" and \"MtpUnity\" = %d\r\n"
        "    where \"AcprPrice\" is not null and \"AcprAccount\" = %d\r\n"
        "    union all\r\n"
        "    select 2::smallint \"ID\", \"AmpValue\" \"Value\"\r\n"
        "    from \"AccMatPrices\"\r\n"
        "    where \"AmpClass\" = %d and \"AmpElement\" = %d and \"AmpAccount\" = %d and \"AmpUnity\" = %d and "
        "\"AmpCur\" = %d\r\n"
        "    union all\r\n"
        "    select 3::smallint \"ID\", \"BtmPrice\" \"Value\"\r\n"
        "    from \"viewBtmAccPrices\"\r\n"
        "    where \"BtmElement\" = %d and \"BtmAccount\" = %d and \"BtmUnity\" = %d and \"BtmCur\" = %d\r\n"
        "    union all\r\n"
        "    select 4::smallint \"ID\", \"AmpValue\" \"Value\"\r\n"
        "    from \"AccMatPrices\"\r\n"
        "    where \"AmpClass\" = %d and \"AmpElement\" = %d and \"AmpAccount\" = %d and \"AmpUnity\" = %d and "
        "\"AmpCur\" = %d\r\n"
        " ) xx\r\n"
        "where \"Value\" is not null\r\n"
        "order by \"ID\"",
        {vElement, vUnity, vAccount, 0, vElement, vAccount, vUnity, vCurrency.ID, vElement, vAccount, vUnity,
         vCurrency.ID, 100, vElement, vAccount, vUnity, vCurrency.ID});
    std::unique_ptr<TkvcSQLCommand> command = PricesCommand(*FTransaction, sql);
    // Only the first row is used, as the query sorts by source number. Rows with a null value are
    // filtered out but a stored 0 is not, so a price of 0 in an earlier source ends the search.
    if (!command->Execute(true) || command->Done()) return 0;
    const Integer source = kvFields::ReadAsInteger(command->Fields()->Items(0));
    const double value = kvFields::ReadAsDouble(command->Fields()->Items(1));
    // Only source 1 holds a base-currency value; the other three are selected by the bill
    // currency's id and are returned as they stand. With a rate of 3, a value of 150 from source 1
    // answers 50, and from source 2 it answers 150.
    if (source == 1) return value / (vCurrency.Equ == 0 ? 1.0 : vCurrency.Equ);
    return value;
}

Currency TMatPriceItems::LookupQntPrice(Integer vElement, Integer vCategory, Currency vQnt) {
    // The last break runs up to 10^14 - 0.0002, the top of a numeric(18,4) less a step.
    const char* sql = "select \"MqpPrice\"\r\n"
                      "from \r\n"
                      "( \r\n"
                      "  select \"MqpQnt\", lead(\"MqpQnt\", 1, ((1E+14)-0.0001)::numeric(18,4)) over w \"MqpToQnt\",  "
                      "\"MqpPrice\"\r\n"
                      "  from \"MatQntPrices\"\r\n"
                      "  where \"MqpElement\" = ?Element and coalesce(\"MqpCategory\", 0) = ?Category\r\n"
                      "  window w as (partition by \"MqpElement\", \"MqpCategory\" order by \"MqpQnt\")\r\n"
                      ") as nn\r\n"
                      "where ?Qnt between \"MqpQnt\" and \"MqpToQnt\"-0.0001";
    // Each break ends 0.0001 below the next one, the smallest step of the quantity. With breaks at
    // 10 and 50, a quantity of 49.9999 takes the first price and 50 the second, while 5 finds no
    // row and answers 0.
    std::unique_ptr<TkvcSQLCommand> command = FTransaction->CreateCommand(sql);
    kvFields::WriteAsInteger(command->Param("Element"), vElement);
    kvFields::WriteAsInteger(command->Param("Category"), vCategory);
    kvFields::WriteAsCurrency(command->Param("Qnt"), vQnt);
    if (!command->Execute(true) || command->Done()) return Currency();
    return kvFields::ReadAsCurrency(command->Fields()->Items(0));
}

Currency TMatPriceItems::LookupAccDiscount(TkvcSQLTransaction& vTransaction, Integer vElement, Integer vAccount,
                                           Integer vUnity, Integer vCur) {
    return stc::LookupAccDiscount(vTransaction, vElement, vAccount, vUnity, vCur);
}

Currency TMatPriceItems::LookupAccDiscount(TkvcSQLTransaction& vTransaction, Integer vAccount) {
    return stc::LookupAccDiscount(vTransaction, vAccount);
}

void TMatPriceItems::UpdateAutoProd(TAutoProdModel& vModel, bool vUseCost) {
    if (!vUseCost) return;
    for (Integer i = 0; i < vModel.Count(); ++i) {
        auto* item = dynamic_cast<TBilItemModel*>(vModel.GetItem(i));
        // Lines of another model class and lines with a quantity of 0 or more keep the price they
        // have.
        if (item == nullptr || item->Qnt() >= Currency()) continue;
        const double value = GetValues(item->Element(), 0, 0).ToDouble();
        // A cached value of 4 and a Size of 2.5 set a price of 10. A material without a cached
        // price gives 0, which replaces the line's earlier price.
        item->SetPrice(Currency::FromDouble(value * item->Size()));
    }
}

// --- the record's routines ----------------------------------------------------------------------

namespace stc {

TSQLGather GatherPricesSQL(Integer vElement) {
    TSQLGather gather;
    gather.Create("%s(%d)", {TSQLText("fnMatPrices"), vElement});
    // The function's rows take its folded name as their alias.
    gather.RegisterField(std::vector<TSQLName>{"\"fnmatprices\".*", "SelmName"});
    // A left join keeps the rows whose price kind is not in viewPrices; they come with an empty
    // name, where an inner join would drop them.
    gather.RegisterJoin("viewPrices", "SelmID", "MtpPrice", jtLeft);
    return gather;
}

Currency LookupAccDiscount(TkvcSQLTransaction& vTransaction, Integer vElement, Integer vAccount, Integer vUnity,
                           Integer vCur) {
    const std::string sql =
        rtl::Format("select \"AcprBtmDiscountRate\" \"Rate\"\r\nfrom \"AccPrices\"\r\nwhere \"AcprAccount\" = "
                    "%d\r\nunion all\r\nselect \"BtmDiscountRate\"\r\nfrom \"viewBtmAccPrices\"\r\nwhere "
                    "\"BtmElement\" = %d and \"BtmAccount\" = %d and \"BtmUnity\" = %d and \"BtmCur\" = %d",
                    {vAccount, vElement, vAccount, vUnity, vCur});
    std::unique_ptr<TkvcSQLCommand> command = PricesCommand(vTransaction, sql);
    if (!command->Execute(true) || command->Done()) return Currency();
    const Currency first = kvFields::ReadAsCurrency(command->Fields()->Items(0));
    // An account rate of 3 answers 3 and the sale's rate is not looked at; an account rate of 0
    // followed by a sale's rate of 5 answers 5. If the account has no row in "AccPrices", the
    // first row is already that of the sale.
    if (first != Currency()) return first;
    if (!command->Next() || command->Done()) return first;
    return kvFields::ReadAsCurrency(command->Fields()->Items(0));
}

Currency LookupAccDiscount(TkvcSQLTransaction& vTransaction, Integer vAccount) {
    // Account 0 stands for no account, so it is answered without a query.
    if (vAccount == 0) return Currency();
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
        rtl::Format("select %s from %s where %s = %d",
                    {prmSQL::GDBName(std::string("AcprBtmDiscountRate")).str(),
                     prmSQL::GDBName(std::string("AccPrices")).str(),
                     prmSQL::GDBName(std::string("AcprAccount")).str(), vAccount}));
    if (!command->Execute(true) || command->Done()) return Currency();
    return kvFields::ReadAsCurrency(command->Fields()->Items(0));
}

} // namespace stc

// --- the agent's operations ---------------------------------------------------------------------

namespace stcClasses {

std::unique_ptr<TprmFormula> CreatePricesFormula(TstcAgent& vAgent) {
    std::unique_ptr<TprmFormula> formula = rtl::New<TprmFormula>();
    (void)formula->Variables().RegisterVar("prcCost", prmLangs::_("التكلفة"), Variant(0));
    // The kinds are read afresh for this call and not taken from a cache; the list is gone on
    // return, which is why the variables get their own names and ids from it here.
    TPrices prices(vAgent.SessionTransaction());
    for (Int64 i = 0; i < prices.Count(); ++i) {
        const TPriceItem* kind = prices.Items(i);
        // A kind with a formula of its own gets no variable, so the formula cannot build on
        // another computed kind. A hand-entered kind with id 3 becomes "prc3".
        if (!kind->Formula.empty()) continue;
        (void)formula->Variables().RegisterVar("prc" + std::to_string(kind->ID), kind->Name, Variant(0));
    }
    return formula;
}

void RecalcAutoPrice(TstcAgent& vAgent, Integer vPrice) {
    if (vPrice == 0) return;
    TvqeSession& session = PricesSession(vAgent);
    // Every price of the kind is rewritten: only a user who may use the kind
    // (an administrator may use every kind) on a firm open for writing.
    std::string kindName;
    {
        std::unique_ptr<TkvcSQLCommand> command =
            vAgent.SessionTransaction().CreateCommand("select \"SelmName\" from \"Prices\" where \"SelmID\" = ?ID");
        kvFields::WriteAsInteger(command->Param("ID"), vPrice);
        // The name stays empty when no such kind exists, and the check below then refuses the call
        // just as it does for a missing right.
        if (command->Execute(true) && !command->Done()) kindName = kvFields::ReadAsString(command->Fields()->Items(0));
    }
    if (session.IsReadOnly() || kindName.empty() || !session.IsAllow(kindName))
        throw EprmException(prmLangs::_("You have no right to recompute the prices of this price kind"));
    // The bill kinds whose last price is the kind, one array parameter.
    TprmDBArrayText kinds;
    const TMuniments& muniments = session.Muniments();
    for (Int64 i = 0; i < muniments.Count(); ++i) {
        const auto* bill = dynamic_cast<const TstcBaseBillMuniment*>(muniments.Items(i));
        // Muniments that are not bills fail the cast and are passed over.
        if (bill == nullptr || bill->LastPrice() != vPrice) continue;
        kinds.Int(bill->ID());
    }
    // This must come before the delete: with no bill kind to read from, the insert would add
    // nothing and the kind would just lose its prices.
    if (kinds.Count() == 0) return;
    prmEngines::ShowStatus("Updating >>>", &vAgent);
    try {
        // Delete and insert belong to the same TRExecute call, so that the kind is not left
        // emptied when the insert fails.
        session.TRExecute([&](TkvcSQLTransaction& Transaction) {
            std::unique_ptr<TkvcSQLCommand> command =
                Transaction.CreateCommand("delete from \"MatPrices\" where \"MtpPrice\" = ?Price");
            // The old rows go first because the insert does not update existing ones. A material
            // without a fitting bill line therefore ends up with no price of this kind.
            kvFields::WriteAsInteger(command->Param("Price"), vPrice);
            (void)command->Execute(false);
            // "distinct on" keeps the first row of each material in the sort order: the latest
            // date, then the highest master, then the highest line number. Only the unit of that
            // line gets a price. A line at 20 with rate 3 stores 60 as the base value and 20 as
            // the currency value.
            const std::string insert =
                "insert into \"MatPrices\" (\"MtpElement\", \"MtpPrice\", \"MtpUnity\", \"MtpValue\", \"MtpCur\", "
                "\"MtpCurValue\", \"MtpDate\")\r\n"
                "select distinct on(\"BtmElement\") \"BtmElement\", cast(?Price as integer), \"BtmUnity\", "
                "\"BtmPrice\"*\"BtmEqu\", \"BtmCur\", \"BtmPrice\", \"BtmDate\"\r\n"
                "from \"BilItems\"\r\n"
                "inner join \"Muniments\" on \"MunID\" = \"BtmMuniment\" and \"BtmMuniment\" = any(cast(?Kinds as "
                "integer[]))\r\n"
                "where  (\"MunKind\"<>15 or \"BtmQnt\">0)\r\n"
                "order by \"BtmElement\", \"BtmDate\" desc, \"BtmMaster\" desc, \"BtmNumber\" desc";
            prmSQL::RecentSQL(insert);
            command = Transaction.CreateCommand(insert);
            kvFields::WriteAsInteger(command->Param("Price"), vPrice);
            // The ids travel as one array text that the statement casts to integer[], so the SQL
            // stays the same however many bill kinds there are.
            kvFields::WriteAsString(command->Param("Kinds"), kinds.Done());
            (void)command->Execute(false);
        });
    } catch (...) {
        // The status must be hidden on the failing path too, or the message would stay on screen
        // after the exception.
        prmEngines::HideStatus(&vAgent);
        throw;
    }
    prmEngines::HideStatus(&vAgent);
}

void RoundAccMatPrices(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vTarget) {
    prmClasses::LogWriteln("Rounding AccMatPrices ......");
    {
        // Only class 100 is cleared; the agreed prices of class 0 in the same table stay. Clearing
        // first also lets the step be repeated without doubling rows.
        std::unique_ptr<TkvcSQLCommand> command =
            vTarget.CreateCommand(prmSQL::ForDelete("AccMatPrices", {"AmpClass"}).str());
        kvFields::WriteAsInteger(command->Param("AmpClass"), 100);
        (void)command->Execute(false);
    }
    // Created once and executed for every source row with new parameter values. A key of 0 is
    // stored as null through nullif.
    std::unique_ptr<TkvcSQLCommand> insert = vTarget.CreateCommand(
        "insert into \"AccMatPrices\" (\"AmpClass\", \"AmpAccount\", \"AmpElement\", \"AmpUnity\", \"AmpCur\", "
        "\"AmpValue\") values (100, nullif(?AmpAccount, 0), nullif(?AmpElement, 0), nullif(?AmpUnity, 0), "
        "nullif(?AmpCur, 0), ?AmpValue)");
    std::unique_ptr<TkvcSQLCommand> source = vSource.CreateCommand(
        "select \"BtmAccount\", \"BtmElement\", \"BtmUnity\", \"BtmCur\", \"BtmPrice\" from \"viewBtmAccPrices\"");
    // Rows are read from one transaction while the insert runs in the other, so the source is not
    // changed. What is written here is what LookupAccPrice tries as its fourth and last source.
    for (bool more = source->Execute(true); more && !source->Done(); more = source->Next()) {
        const TkvcFields* fields = source->Fields();
        kvFields::WriteAsInteger(insert->Param("AmpAccount"), kvFields::ReadAsInteger(fields->Items(0)));
        kvFields::WriteAsInteger(insert->Param("AmpElement"), kvFields::ReadAsInteger(fields->Items(1)));
        kvFields::WriteAsInteger(insert->Param("AmpUnity"), kvFields::ReadAsInteger(fields->Items(2)));
        kvFields::WriteAsInteger(insert->Param("AmpCur"), kvFields::ReadAsInteger(fields->Items(3)));
        kvFields::WriteAsDouble(insert->Param("AmpValue"), kvFields::ReadAsDouble(fields->Items(4)));
        (void)insert->Execute(false);
    }
}

} // namespace stcClasses

namespace {

// The agent's database-rounding hook carries the last account prices on.
struct TstcPricesRegistrar {
    // The file-level object below runs this constructor during program start-up, so the hook is in
    // place without any explicit call.
    TstcPricesRegistrar() { stcClasses::AddDBCustomRound(stcClasses::RoundAccMatPrices); }
} stcPricesRegistrar;

} // namespace
