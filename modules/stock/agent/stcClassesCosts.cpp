// Part of the unit stcClasses: costs and cost stacks.

#include "modules/stock/agent/stcClassesCosts.h"
#include "modules/stock/agent/stcClassesAverage.h"

#include "modules/stock/agent/stcClassesLines.h"

#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesRoot.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The look-ups below reach the database through this check, so an agent without a session raises
// EprmException before a command is run.
TvqeSession& CostsSession(TvqeAgent& vAgent) {
    TvqeSession* session = vAgent.Session();
    if (session == nullptr) throw EprmException("Cannot read costs: the agent has no session");
    return *session;
}

// Strips spaces and tabs only; a line break stays and makes the part unreadable as a number. The
// result is a view into vText, so it must not outlive the text behind it.
std::string_view CostsTrim(std::string_view vText) {
    while (!vText.empty() && (vText.front() == ' ' || vText.front() == '\t')) vText.remove_prefix(1);
    while (!vText.empty() && (vText.back() == ' ' || vText.back() == '\t')) vText.remove_suffix(1);
    return vText;
}

// The ids as the array text bound to "cast(?X as bigint[])".
std::string CostsArrayText(const std::vector<Int64>& vIDs) {
    // An empty vector gives "{}", and "= any" over an empty array matches no row. Callers that
    // mean "no restriction" must therefore leave the condition out instead of binding an empty
    // list.
    std::string text = "{";
    for (size_t i = 0; i < vIDs.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(vIDs[i]);
    }
    return text + '}';
}

// The start of vDate's day.
TDateTime CostsDay(TDateTime vDate) {
    // The whole part of a TDateTime is the day and the fraction the time, so 45000.75 becomes
    // 45000.
    return std::floor(vDate);
}

// The point-in-time condition on "BtmCosts" and its parameters (?Day, ?NextDay, ?Bill).
std::string CostsPointFilter(TDateTime vDate, Int64 vBill) {
    // Date 0 switches the whole point off, so a vBill passed with it has no effect.
    if (vDate == 0) return {};
    // For date 45000.6 and bill 70 this keeps rows dated before 45000, plus rows from 45000 up to
    // but not including 45001 whose "BmcMaster" is below 70. The bill's own rows are left out, so
    // a bill is not costed from itself.
    if (vBill != 0)
        return " and (\"BmcDate\" < ?Day or (\"BmcDate\" >= ?Day and \"BmcDate\" < ?NextDay and \"BmcMaster\" < "
               "?Bill))";
    // Without a bill the time of day in vDate plays no part: the limit is the start of the next
    // day.
    return " and \"BmcDate\" < ?NextDay";
}

// Must follow the same branches as CostsPointFilter: a parameter is bound here exactly when that
// text names it. A change to one needs the same change in the other.
void CostsBindPoint(TkvcSQLCommand& vCommand, TDateTime vDate, Int64 vBill) {
    if (vDate == 0) return;
    const TDateTime day = CostsDay(vDate);
    if (vBill != 0) {
        kvFields::WriteAsDateTime(vCommand.Param("Day"), day);
        kvFields::WriteAsInt64(vCommand.Param("Bill"), vBill);
    }
    // Both forms of the condition use ?NextDay, so it is bound with or without a bill.
    kvFields::WriteAsDateTime(vCommand.Param("NextDay"), day + 1);
}

// Calls vRow with the fields of each newest cost row (latest date, then
// bill, then line) in warehouse vWarehouse before the bill (vDate, vBill) of
// the materials among vMaterials whose "Materials" row meets vWays: the
// material's id, then vColumns ("ElmCostWay" names the material's costing
// way). One query.
void CostsNewestRows(TvqeAgent& vAgent, Int64 vBill, Integer vWarehouse, TDateTime vDate,
                     const std::vector<Integer>& vMaterials, const char* vWays, const char* vColumns,
                     const std::function<void(TkvcFields&)>& vRow) {
    // With no materials the function returns before the session is touched, and vRow is not
    // called.
    if (vMaterials.empty()) return;
    const std::vector<Int64> ids(vMaterials.begin(), vMaterials.end());
    // vWays and vColumns are spliced into the statement as they stand, so they have to be fixed
    // SQL fragments, as the callers below pass; values go in as parameters. The material's id
    // comes first in the select list, so the columns of vColumns start at field 1.
    std::string sql = std::string("with \"ElmCTE\" as (select \"ElmID\", coalesce(\"MatCostWay\", 0) as "
                                  "\"ElmCostWay\" from \"Materials\" where \"ElmID\" = "
                                  "any(cast(?IDs as bigint[])) and ") +
                      vWays + ")\r\nselect distinct on (\"BmcElement\") \"BmcElement\", " + vColumns +
                      "\r\nfrom \"BtmCosts\"\r\ninner join \"ElmCTE\" on \"ElmID\" = \"BmcElement\"\r\n"
                      "where \"BmcElement\" = any(cast(?IDs as bigint[])) and coalesce(\"BmcWarehouse\", 0) = "
                      "?Warehouse";
    sql += CostsPointFilter(vDate, vBill);
    // "distinct on" keeps the first row of each "BmcElement" in this order. The sort must
    // therefore begin with "BmcElement", and the three descending keys decide which row counts as
    // the newest; dropping one would make the choice between equal rows arbitrary.
    sql += "\r\norder by \"BmcElement\", \"BmcDate\" desc, \"BmcMaster\" desc, \"BmcNumber\" desc";
    CostsSession(vAgent).TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sql);
        kvFields::WriteAsString(Command.Param("IDs"), CostsArrayText(ids));
        kvFields::WriteAsInteger(Command.Param("Warehouse"), vWarehouse);
        CostsBindPoint(Command, vDate, vBill);
        // vRow sees the command's current row and must take what it needs before it returns,
        // because the loop then moves on.
        for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next())
            vRow(*Command.Fields());
    });
}

// The money a numeric's text states (4 decimals or fewer as the costing
// keeps its sums; more are rounded, ties to even); 0 for no number.
Currency CostsMoneyOfText(const std::string& vText) {
    stcClasses::TStcDecimal value;
    return stcClasses::TryDecimalOfText(vText, value) ? stcClasses::MoneyOf(value) : Currency();
}

// A material's weighted-average stock from its cost row's texts: quantity
// on hand, stock value, last unit cost.
TAverageElement AverageElementOf(Integer vID, const std::string& vOnHand, const std::string& vValue,
                                 const std::string& vUnit) {
    TAverageElement item;
    item.ID = vID;
    item.OnHand = CostsMoneyOfText(vOnHand);
    item.Value = CostsMoneyOfText(vValue);
    // An unreadable unit cost is set to zero explicitly, so the result does not depend on what the
    // failed parse left behind.
    if (!stcClasses::TryDecimalOfText(vUnit, item.Unit)) item.Unit = stcClasses::DecimalOf(Currency());
    return item;
}

} // namespace

// --- TAverageElement -----------------------------------------------------------------------

Currency TAverageElement::GetCost(Currency vQnt) {
    // The sign of vQnt is ignored, and each call lowers the stock, so the order of calls matters.
    // With 10 on hand worth 100, taking 4 costs 40 and leaves 6 worth 60. Taking 8 next costs 60
    // for the 6 covered plus 2 x 10 for the rest, 80 in all, and leaves -2 worth -20.
    Currency q = vQnt.Abs();
    Currency total;
    // With no positive stock the average is not worked out again; the whole quantity is charged at
    // Unit, the last cost known.
    if (OnHand > Currency() && q > Currency()) {
        // The database divides at numeric(60, 24) and keeps the unit to 20 decimals.
        const stcClasses::TStcDecimal unit = stcClasses::QuotientHalfAway(Value, OnHand, 24);
        // The covered part is priced with the 24-decimal quotient; the rounded figure stays in
        // Unit for any quantity beyond the stock and for later calls.
        Unit = stcClasses::RoundedHalfAway(unit, 20);
        // Taking everything hands out Value itself, so no rounding remainder is stranded on an
        // empty stock. With 3 on hand worth 10, three takes of 1 cost 3.3333, 3.3334 and 3.3333,
        // exactly 10 together.
        const Currency take = std::min(OnHand, q);
        total = take == OnHand ? Value : stcClasses::MoneyProductHalfAway(take, unit);
        q -= take;
    }
    if (q > Currency()) total += stcClasses::MoneyProductHalfAway(q, Unit);
    // Both may go below zero when more is taken than was on hand; the next call then skips the
    // division and keeps using Unit.
    OnHand -= vQnt.Abs();
    Value -= total;
    return total;
}

// --- TStackElement -------------------------------------------------------------------------

TStackElement TStackElement::Create(Integer vID, std::vector<Currency> vStack) {
    TStackElement item;
    item.ID = vID;
    item.Stack = std::move(vStack);
    // Loops over item.Stack because vStack has already been moved from.
    for (const Currency value : item.Stack)
        item.Exact.push_back(stcClasses::DecimalOf(value));
    return item;
}

// Each part adds one entry to Stack and one to Exact, so the two stay the same length. From
// "{5,2.123456}" Stack gets 5 and 2.1235, while Exact keeps 2.123456.
TStackElement TStackElement::Create(Integer vID, std::string_view vStack) {
    TStackElement item;
    item.ID = vID;
    std::string_view text = CostsTrim(vStack);
    // The closing brace is removed only when an opening one was found.
    if (!text.empty() && text.front() == '{') {
        text.remove_prefix(1);
        if (!text.empty() && text.back() == '}') text.remove_suffix(1);
    }
    // Without this test an empty text would go through the loop once and leave a single zero entry
    // instead of an empty stack.
    if (CostsTrim(text).empty()) return item;
    for (;;) {
        const size_t comma = text.find(',');
        const std::string_view part = CostsTrim(text.substr(0, comma));
        stcClasses::TStcDecimal exact;
        Currency value;
        // The exact reading comes first, and the money reading is the fallback. A part that
        // neither accepts still adds an entry, so the quantities and costs after it keep their
        // places in the pairs.
        if (stcClasses::TryDecimalOfText(part, exact))
            value = stcClasses::MoneyOf(exact);
        else if (rtl::TryStrToCurr(part, value))
            exact = stcClasses::DecimalOf(value);
        item.Stack.push_back(value);
        item.Exact.push_back(exact);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return item;
}

// Works down from the end of the array, where t is the index of a unit cost and t - 1 that of its
// quantity. Taking 7 from {10,2,5,3} uses up the 5 at 3 for 15, then 2 of the 10 at 2 for 4: the
// result is 19 and {8,2} remains. The sign of vQnt is ignored, and the stack is changed, so asking
// twice takes twice.
Currency TStackElement::GetCost(Currency vQnt) {
    Currency q = vQnt.Abs();
    Currency total;
    // Tells a stack that ran out from one that was empty at the start. Taking 7 from {5,3} costs
    // 15 plus 2 x 3, 21 in all; the next call finds no layer and returns 0, as the last cost is
    // not kept between calls.
    bool taken = false;
    // Signed on purpose: an empty stack starts at -1, and stepping down by pairs also ends below
    // zero.
    std::ptrdiff_t t = static_cast<std::ptrdiff_t>(Stack.size()) - 1;
    // A stack given as money alone costs at that money.
    if (Exact.size() != Stack.size()) {
        // The loop reads Exact at the indexes of Stack, so unequal lengths are mended before it
        // starts.
        Exact.clear();
        for (const Currency value : Stack)
            Exact.push_back(stcClasses::DecimalOf(value));
    }
    const auto worth = [](Currency vQnt, const stcClasses::TStcDecimal& vCost) {
        return stcClasses::MoneyProductHalfAway(vQnt, vCost);
    };
    stcClasses::TStcDecimal lastCost;
    while (t > 0 && q > Currency()) {
        // A reference, so the subtraction below changes the stack itself. It stays valid because
        // the vectors are resized only after the loop.
        Currency& layer = Stack[static_cast<size_t>(t - 1)];
        const stcClasses::TStcDecimal cost = Exact[static_cast<size_t>(t)];
        lastCost = cost;
        taken = true;
        // A layer of 3 at 0.33335, taken one at a time, costs 0.3334, 0.3333 and 0.3334, together
        // 1.0001, the same as taken at once. Rounding each unit separately would give 1.0002.
        if (layer >= q) {
            // The layer's value before less its value after: a layer taken in
            // parts costs, all told, what it was worth.
            total += worth(layer, cost) - worth(layer - q, cost);
            layer -= q;
            // The quantity has to change in Exact as well, because Text writes from there.
            Exact[static_cast<size_t>(t - 1)] = stcClasses::DecimalOf(layer);
            q = Currency();
            // A layer used up exactly is dropped too, so no pair with quantity 0 stays on top.
            if (layer == Currency()) t -= 2;
            break;
        }
        total += worth(layer, cost);
        q -= layer;
        t -= 2;
    }
    // t now points at the unit cost of the new top layer, so t + 1 entries remain; zero or less
    // means that no whole layer is left.
    Stack.resize(t > 0 ? static_cast<size_t>(t + 1) : 0);
    Exact.resize(Stack.size());
    // Beyond the layers: the rest at the unit cost of the last layer taken.
    if (q > Currency() && taken) total += worth(q, lastCost);
    return total;
}

// Meant to be called repeatedly, splitting a negative quantity by layers. For {10,2,5,3} and
// vRemain -7 the first call returns -5, drops the top layer and leaves -2; the second returns -2,
// sets vRemain to 0 and leaves {10,2} as it is. Unit costs play no part.
double TStackElement::GetQnt(double& vRemain) {
    if (Stack.size() < 2 || vRemain >= 0) return 0;
    // The quantity sits second from the end, just before its unit cost.
    const double a = Stack[Stack.size() - 2].ToDouble();
    if (a >= std::fabs(vRemain)) {
        const double part = vRemain;
        vRemain = 0;
        return part;
    }
    vRemain += a;
    Stack.resize(Stack.size() - 2);
    // Exact may be shorter when the stack was filled as money alone; taking the smaller size keeps
    // this from padding it with zero entries.
    Exact.resize(std::min(Exact.size(), Stack.size()));
    return -a;
}

// Writes the form that Create reads. Entries without an exact value are written from their money
// value, and an empty stack gives "{}".
std::string TStackElement::Text() const {
    std::string text = "{";
    for (size_t i = 0; i < Stack.size(); ++i) {
        if (i > 0) text += ',';
        text += i < Exact.size() ? stcClasses::DecimalText(Exact[i]) : rtl::CurrToStr(Stack[i]);
    }
    return text + '}';
}

namespace stcClasses {

// The first match wins if an id occurs twice. The pointer leads into the vector, so adding entries
// to vItems can invalidate it.
TStackElement* Find(TStackElementsArr& vItems, Integer vID) {
    for (TStackElement& item : vItems)
        if (item.ID == vID) return &item;
    return nullptr;
}

bool Exists(const TStackElementsArr& vItems, Integer vID) {
    for (const TStackElement& item : vItems)
        if (item.ID == vID) return true;
    return false;
}

// Stricter than TStackElement::Create: an opening brace needs its closing one, and an empty
// member, as in "3,,8" or "3,", raises instead of reading as 0.
std::vector<Int64> ReadIdSet(std::string_view vText) {
    std::vector<Int64> ids;
    std::string_view text = CostsTrim(vText);
    if (!text.empty() && text.front() == '{') {
        text.remove_prefix(1);
        // The test for empty comes first because back() on an empty view is undefined; it catches
        // a text that is just "{".
        if (text.empty() || text.back() != '}')
            throw EprmException("Cannot read the id set \"" + std::string(vText) + "\"");
        text.remove_suffix(1);
    }
    if (CostsTrim(text).empty()) return ids;
    for (;;) {
        const size_t comma = text.find(',');
        const std::string_view part = CostsTrim(text.substr(0, comma));
        Int64 id = 0;
        // from_chars stops at the first character that does not fit, so the end must be compared
        // as well: "12a" would otherwise read as 12. A number too large for Int64 comes back as an
        // error and raises too.
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), id);
        if (part.empty() || error != std::errc() || end != part.data() + part.size())
            throw EprmException("Cannot read the id set \"" + std::string(vText) + "\"");
        ids.push_back(id);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return ids;
}

// Because 0 becomes the empty set, an id of 0 means "all" wherever this text is used as a
// restriction.
std::string IdSetOf(Int64 vID) {
    return vID == 0 ? std::string() : "{" + std::to_string(vID) + "}";
}

std::vector<double> LookupCosts(TvqeAgent& vAgent, std::string_view vMaterials, TDateTime vDate,
                                std::string_view vWarehouses, Int64 vBill) {
    // Both sets are read before the session is used, so a malformed one raises before a query
    // runs.
    const std::vector<Int64> materials = ReadIdSet(vMaterials);
    const std::vector<Int64> warehouses = ReadIdSet(vWarehouses);
    TvqeSession& session = CostsSession(vAgent);
    // Indexed directly by material id, hence one entry more than the largest id. Entries that no
    // row fills stay 0.
    std::vector<double> costs(static_cast<size_t>(session.MaxID("viewMatElements", "ElmID")) + 1, 0.0);
    // "where true" lets each optional condition below begin with "and", whichever of them are
    // present.
    std::string sql = "select \"BmcElement\", sum(\"BmcDebit\") \"BmcSumDebit\", sum(\"BmcCredit\") "
                      "\"BmcSumCredit\", sum(\"BmcStock\") \"BmcSumStock\"\r\nfrom \"BtmCosts\"\r\nwhere true";
    if (!warehouses.empty()) sql += " and \"BmcWarehouse\" = any(cast(?Warehouses as bigint[]))";
    if (!materials.empty()) sql += " and \"BmcElement\" = any(cast(?Materials as bigint[]))";
    sql += CostsPointFilter(vDate, vBill);
    sql += "\r\ngroup by \"BmcElement\"";
    session.TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sql);
        // These tests must match the ones that added the conditions, so that a parameter is bound
        // only when the text contains it.
        if (!warehouses.empty()) kvFields::WriteAsString(Command.Param("Warehouses"), CostsArrayText(warehouses));
        if (!materials.empty()) kvFields::WriteAsString(Command.Param("Materials"), CostsArrayText(materials));
        CostsBindPoint(Command, vDate, vBill);
        for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next()) {
            const TkvCustomField* element = Command.Fields()->Items(0);
            // Rows without a material form a group of their own, which has no index in the result.
            if (kvFields::ReadIsNull(element)) continue;
            const Integer id = kvFields::ReadAsInteger(element);
            // Ids that do not fit the vector are skipped; writing them would go out of bounds.
            if (id < 0 || static_cast<size_t>(id) >= costs.size()) continue;
            // On hand is debit less credit: a debit of 12, a credit of 2 and a stock value of 50
            // give 50 / 10 = 5.
            const Currency onHand = kvFields::ReadAsCurrency(Command.Fields()->Items(1)) -
                                    kvFields::ReadAsCurrency(Command.Fields()->Items(2));
            costs[static_cast<size_t>(id)] = AverageCost(onHand, kvFields::ReadAsCurrency(Command.Fields()->Items(3)));
        }
    });
    return costs;
}

// Only a quantity of exactly 0 is excluded, to avoid the division. A negative stock still has an
// average: -10 over -2 gives 5.
double AverageCost(Currency vOnHand, Currency vValue) {
    return vOnHand == Currency() ? 0.0 : (vValue / vOnHand).ToDouble();
}

std::vector<double> LookupCosts(TvqeAgent& vAgent) {
    return LookupCosts(vAgent, "", 0, "", 0);
}

// Material 0 turns into the empty set and so returns the costs of every material.
std::vector<double> LookupCosts(TvqeAgent& vAgent, Integer vMaterial) {
    return LookupCosts(vAgent, IdSetOf(vMaterial), 0, "", 0);
}

std::vector<double> LookupCosts(TvqeAgent& vAgent, Integer vMaterial, TDateTime vDate) {
    return LookupCosts(vAgent, IdSetOf(vMaterial), vDate, "", 0);
}

// Takes the bill before the warehouse, while LookupElmCost takes the warehouse first. Both are
// integers, so a swapped pair would compile without complaint.
std::vector<double> LookupCosts(TvqeAgent& vAgent, Integer vMaterial, TDateTime vDate, Int64 vBill,
                                Integer vWarehouse) {
    return LookupCosts(vAgent, IdSetOf(vMaterial), vDate, IdSetOf(vWarehouse), vBill);
}

double LookupElmCost(TvqeAgent& vAgent, Integer vMaterial, TDateTime vDate, Integer vWarehouse, Int64 vBill) {
    // Without this exit, material 0 would become an empty set and query all materials.
    if (vMaterial == 0) return 0;
    // Builds the full cost vector to read one entry, so for many materials a single LookupCosts
    // call costs less than repeated calls here.
    const std::vector<double> costs = LookupCosts(vAgent, vMaterial, vDate, vBill, vWarehouse);
    return vMaterial > 0 && static_cast<size_t>(vMaterial) < costs.size() ? costs[static_cast<size_t>(vMaterial)]
                                                                          : 0.0;
}

Integer LookupElmCostWay(TvqeAgent& vAgent, Integer vMaterial) {
    if (vMaterial == 0) return 0;
    // Stays 0 when the query finds no row.
    Integer way = 0;
    CostsSession(vAgent).TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select \"MatCostWay\"\r\nfrom \"Materials\"\r\nwhere \"ElmID\" = ?ID");
        kvFields::WriteAsInteger(Command.Param("ID"), vMaterial);
        if (Command.Execute(true) && !Command.Done()) way = kvFields::ReadAsInteger(Command.Fields()->Items(0));
    });
    return way;
}

TStackElementsArr LookupStackElements(TvqeAgent& vAgent, Int64 vBill, Integer vWarehouse, TDateTime vDate,
                                      const std::vector<Integer>& vMaterials) {
    TStackElementsArr items;
    // Field 0 is the material's id, which CostsNewestRows puts ahead of the requested stack text.
    CostsNewestRows(vAgent, vBill, vWarehouse, vDate, vMaterials, "\"MatCostWay\" in (1, 2)", "\"BmcStack\"",
                    [&](TkvcFields& vFields) {
                        items.push_back(TStackElement::Create(kvFields::ReadAsInteger(vFields.Items(0)),
                                                              kvFields::ReadAsString(vFields.Items(1))));
                    });
    return items;
}

TAverageElementsArr LookupAverageElements(TvqeAgent& vAgent, Int64 vBill, Integer vWarehouse, TDateTime vDate,
                                          const std::vector<Integer>& vMaterials) {
    // The filter wraps "MatCostWay" in coalesce because "not in" over a null is neither true nor
    // false and would drop materials with no way set.
    TAverageElementsArr items;
    // Read as the numbers' texts, so that nothing passes through a double.
    CostsNewestRows(vAgent, vBill, vWarehouse, vDate, vMaterials, "coalesce(\"MatCostWay\", 0) not in (1, 2)",
                    "cast(coalesce(\"BmcSumDebit\", 0) - coalesce(\"BmcSumCredit\", 0) as numeric)::text, "
                    "cast(coalesce(\"BmcSumStock\", 0) as numeric)::text, cast(coalesce(\"BmcCost\", 0) as numeric)::text",
                    [&](TkvcFields& vFields) {
                        items.push_back(AverageElementOf(kvFields::ReadAsInteger(vFields.Items(0)),
                                                         kvFields::ReadAsString(vFields.Items(1)),
                                                         kvFields::ReadAsString(vFields.Items(2)),
                                                         kvFields::ReadAsString(vFields.Items(3))));
                    });
    return items;
}

// Does the work of the two look-ups above in one query, sorting each row by its material's costing
// way. Results are appended; entries already in vStacks and vAverages stay.
void LookupPerpetualElements(TvqeAgent& vAgent, Int64 vBill, Integer vWarehouse, TDateTime vDate,
                             const std::vector<Integer>& vMaterials, TStackElementsArr& vStacks,
                             TAverageElementsArr& vAverages) {
    CostsNewestRows(vAgent, vBill, vWarehouse, vDate, vMaterials, "true",
                    "\"ElmCostWay\", \"BmcStack\", cast(coalesce(\"BmcSumDebit\", 0) - coalesce(\"BmcSumCredit\", 0) as "
                    "numeric)::text, cast(coalesce(\"BmcSumStock\", 0) as numeric)::text, cast(coalesce(\"BmcCost\", 0) as "
                    "numeric)::text",
                    [&](TkvcFields& vFields) {
                        const Integer id = kvFields::ReadAsInteger(vFields.Items(0));
                        // CostsNewestRows has already turned a missing way into 0, so such a
                        // material goes to the averages.
                        const Integer way = kvFields::ReadAsInteger(vFields.Items(1));
                        if (way == 1 || way == 2) {
                            vStacks.push_back(TStackElement::Create(id, kvFields::ReadAsString(vFields.Items(2))));
                            return;
                        }
                        // The field numbers follow the column list passed above; reordering that
                        // list means renumbering here.
                        vAverages.push_back(AverageElementOf(id, kvFields::ReadAsString(vFields.Items(3)),
                                                             kvFields::ReadAsString(vFields.Items(4)),
                                                             kvFields::ReadAsString(vFields.Items(5))));
                    });
}

TAverageElement* Find(TAverageElementsArr& vItems, Integer vID) {
    for (TAverageElement& item : vItems)
        if (item.ID == vID) return &item;
    return nullptr;
}

// Unlike the overload above, this looks only at the materials' costing way, so a material with no
// cost rows is still listed. A material without a way set is left out.
std::vector<Integer> LookupStackElements(TvqeAgent& vAgent, const std::vector<Integer>& vMaterials) {
    std::vector<Integer> result;
    if (vMaterials.empty()) return result;
    const char* sql = "select \"ElmID\" from \"Materials\" where \"ElmID\" = any(cast(?IDs as bigint[])) and "
                      "\"MatCostWay\" in (1, 2)";
    prmSQL::RecentSQL(sql);
    const std::vector<Int64> ids(vMaterials.begin(), vMaterials.end());
    CostsSession(vAgent).TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sql);
        kvFields::WriteAsString(Command.Param("IDs"), CostsArrayText(ids));
        for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next())
            result.push_back(kvFields::ReadAsInteger(Command.Fields()->Items(0)));
    });
    return result;
}

double LineCostPrice(const TBtmBand& vBand, TStackElementsArr& vStacks, const std::vector<double>& vCosts,
                     double vEqu) {
    if (vBand.IsService) return vBand.Price;
    // A rate of 0 would otherwise divide by zero in both pricing paths.
    const double equ = vEqu == 0 ? 1 : vEqu;
    // The stack is consumed as a side effect, so lines must be priced in bill order and once each;
    // pricing a line twice would take its quantity twice.
    if (TStackElement* stack = Find(vStacks, vBand.Element)) {
        const Currency qnt = Currency(vBand.Qnt.ToDouble() * vBand.UntSize);
        if (qnt == Currency()) return 0;
        const Currency cost = stack->GetCost(qnt);
        // GetCost works with the absolute quantity, so the minus sign turns an outgoing line's
        // price positive: quantity -4, cost 40 and rate 2 give -40 / -8 = 5.
        return -cost.ToDouble() / (qnt.ToDouble() * equ);
    }
    const double average = vBand.Element > 0 && static_cast<size_t>(vBand.Element) < vCosts.size()
                               ? vCosts[static_cast<size_t>(vBand.Element)]
                               : 0.0;
    // An outgoing line's price is positive: its quantity carries the sign.
    return average * vBand.UntSize / equ;
}

void LoadCostPrice(TBtmBandList& vBands, TStackElementsArr& vStacks, const std::vector<double>& vCosts, double vEqu,
                   bool vTransfer) {
    if (vTransfer) {
        // Steps by two, since each outgoing line is followed by its twin. The twin copies the
        // price instead of calling LineCostPrice, which would take the quantity off the stack a
        // second time.
        for (Integer i = 0; i < vBands.Count(); i += 2) {
            TBtmBand* out = vBands.Items(i);
            out->Price = LineCostPrice(*out, vStacks, vCosts, vEqu);
            if (TBtmBand* twin = vBands.Items(i + 1)) twin->Price = out->Price;
        }
        return;
    }
    // Three passes follow: add up both sides, price the consumed lines, then spread their cost
    // over the produced ones.
    Currency consumed;
    Currency produced;
    Currency producedTotal;
    for (Integer i = 0; i < vBands.Count(); ++i) {
        const TBtmBand* band = vBands.Items(i);
        // Counted in base units, so lines entered in different units can be added together.
        const double base = band->Qnt.ToDouble() * band->UntSize;
        if (band->Qnt < Currency())
            consumed = Currency(consumed.ToDouble() - base);
        else {
            produced = Currency(produced.ToDouble() + base);
            producedTotal += band->CurTotal();
        }
    }
    // With nothing consumed there is no cost to pass on, and no line has been changed yet.
    if (consumed == Currency()) return;
    Currency cost;
    for (Integer i = 0; i < vBands.Count(); ++i) {
        TBtmBand* band = vBands.Items(i);
        if (band->Qnt >= Currency()) continue;
        // The line is priced before its CurTotal is read, so that the sum uses the new price.
        // Subtracting the negative totals of consumed lines makes the cost positive.
        band->Price = LineCostPrice(*band, vStacks, vCosts, vEqu);
        cost -= band->CurTotal();
    }
    // Produced lines that already carry a total keep their prices; the consumed lines have been
    // priced by then.
    if (produced == Currency() || producedTotal != Currency()) return;
    for (Integer i = 0; i < vBands.Count(); ++i) {
        TBtmBand* band = vBands.Items(i);
        // With a cost of 60 and produced lines of 4 units of size 1 and 3 units of size 2, there
        // are 10 base units. The prices are 6 and 12, and the totals 24 + 36 use up the 60.
        if (band->Qnt > Currency()) band->Price = cost.ToDouble() * band->UntSize / produced.ToDouble();
    }
}

// Reads the totals of the consumed lines without pricing them, so they must have their prices
// before this is called.
void ProdLoComplete(TBtmBandList& vBands) {
    Currency out;
    Currency factors;
    for (Integer i = 0; i < vBands.Count(); ++i) {
        const TBtmBand* band = vBands.Items(i);
        // Debit lines are tested first, so a debit service line takes a share, while a service
        // line that is not debit adds nothing to the cost.
        if (band->IsDebit())
            factors += band->WorkFactor();
        else if (!band->IsService)
            out -= band->CurTotal();
    }
    if (out == Currency() || factors == Currency()) return;
    for (Integer i = 0; i < vBands.Count(); ++i) {
        TBtmBand* band = vBands.Items(i);
        if (!band->IsDebit()) continue;
        const Currency divisor = factors * band->Qnt;
        // With a cost of 100, factors adding up to 4, and a line of factor 1 and quantity 5, the
        // price is 100 / 20 = 5, and its total of 25 is a quarter of the cost. A quantity of 0
        // gives price 0 instead of a division by zero.
        band->Price = divisor == Currency() ? 0 : (out * band->WorkFactor()).ToDouble() / divisor.ToDouble();
        // Discounts and surcharges are cleared because they would move the line's total away from
        // its share.
        band->DiscountRate = 0;
        band->Discount = 0;
        band->IncrementRate = 0;
        band->Increment = 0;
    }
}

} // namespace stcClasses
