// The vouchers of orders (part of the unit ordClasses; declared in
// ordClassesWriter.h): which voucher lines each kind of order makes.
//
// Every amount is in the order's currency at its rate. The kind decides:
// returned sales book the main voucher (materials, rounding, services, taxes
// and the perpetual cost); requests and repeals their totals; deliveries and
// sale-backs the materials and services against the kind's account, or the
// cost and expenses of an order against entitlements; transfer receipts the
// branches' current accounts. Any other kind books nothing, so a voucher its
// order had is deleted. An unbalanced voucher is refused by the voucher
// writer, an amount with no account to post it to by the builder, and the
// caller rolls the whole save back.

#include "modules/orders/records/ordClassesWriter.h"

#include "modules/orders/records/ordClassesAgent.h"

#include "modules/stock/agent/stcClassesAverage.h"
#include "modules/stock/agent/stcClassesMoney.h"
#include "modules/stock/agent/stccross.h"

#include "modules/accounting/agent/vqaClassesWriter.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesRoot.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <functional>
#include <map>

namespace {

std::string OrdBracket(const std::string& vText) {
    return "[" + vText + "]";
}

// The kind and the entitlement flag of order vOrder's row; 0 and false for none.
struct TOrdSource {
    Integer Kind = 0;
    bool UseEntitlement = false;
};

TOrdSource OrdSourceOf(TkvcSQLTransaction& vTR, Int64 vOrder) {
    TOrdSource source;
    std::unique_ptr<TkvcSQLCommand> command =
        vTR.CreateCommand("select \"OrdUseEntitlement\", \"OrdMuniment\" from \"Orders\" where \"OrdID\" = ?ID");
    kvFields::WriteAsInt64(command->Param("ID"), vOrder);
    if (command->Execute(true) && !command->Done()) {
        source.UseEntitlement = kvFields::ReadAsBoolean(command->Fields()->Items(0));
        source.Kind = kvFields::ReadAsInteger(command->Fields()->Items(1));
    }
    return source;
}

// The order kind vKind of the open session; raises naming the order for none.
TCustomOrderMuniment& OrdSourceKind(Integer vKind, Int64 vOrder) {
    TordAgent* agent = ordClasses::ordAgent();
    TCustomOrderMuniment* kind = agent != nullptr ? agent->FindOrdMuniment(vKind) : nullptr;
    if (kind == nullptr)
        throw Exception(rtl::Format("Cannot post the order's voucher: the order %d it refers to has no order kind",
                                    {vOrder}));
    return *kind;
}

// The current accounts ("BrnAccCurrent") of the branches, by id.
std::map<Integer, Integer> OrdBranchAccounts(TkvcSQLTransaction& vTR, Integer vBranch1, Integer vBranch2) {
    std::map<Integer, Integer> accounts;
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(
        "select \"ElmID\", coalesce(\"BrnAccCurrent\", 0) from \"Branches\" where \"ElmID\" in (?Branch1, ?Branch2)");
    kvFields::WriteAsInteger(command->Param("Branch1"), vBranch1);
    kvFields::WriteAsInteger(command->Param("Branch2"), vBranch2);
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        accounts[kvFields::ReadAsInteger(command->Fields()->Items(0))] =
            kvFields::ReadAsInteger(command->Fields()->Items(1));
    return accounts;
}

} // namespace

// The voucher lines of one order, with the writer's helpers at hand.
class TOrdVoucherBuilder {
public:
    TOrdVoucherBuilder(TOrdWriter& vOrder, TVouWriter& vWriter, TCustomOrderMuniment& vKind,
                       const TMatClassesItems& vClasses)
        : Order(vOrder), Writer(vWriter), Kind(vKind), Classes(vClasses), Guid(vKind.Guid()),
          Direction(vKind.GetDirection()) {}

    // A line of a signed amount on the order's date, in the voucher's currency.
    void Post(Currency vValue, Integer vAccount, const std::string& vNote) {
        Require(vValue, vAccount, vNote);
        (void)Writer.RegisterBand(vValue, vAccount, Order.Date(), 0, 0, std::string(), vNote, false);
    }
    // A line of a value the firm holds in the base currency (a cost, a fixed
    // expense), as the bills post it.
    void PostBase(Currency vBase, Integer vAccount, const std::string& vNote) {
        Require(vBase, vAccount, vNote);
        Order.RegisterBaseBand(Writer, vBase, vAccount, Order.Date(), vNote);
    }
    void PostIn(Currency vValue, Integer vAccount, Integer vBranch, const std::string& vNote) {
        Require(vValue, vAccount, vNote);
        (void)Writer.RegisterBand(vValue, vAccount, vBranch, 0, 0, Order.Date(), 0, 0, std::string(), vNote, false);
    }
    void Join(Currency vValue, Integer vAccount, const std::string& vNote, const std::string& vWhat = {}) {
        Require(vValue, vAccount, vWhat.empty() ? vNote : vWhat);
        (void)Writer.JoinBand(vValue, vAccount, Order.Date(), vNote);
    }
    // An amount with no account to post it to refuses the save, naming vWhat
    // (the kind when empty): no voucher line is booked without an account.
    // A request's or a repeal's of a kind with no materials account (a new
    // firm's first request kind until its accounts are chosen) is refused
    // as a delivery's is.
    void Require(Currency vValue, Integer vAccount, const std::string& vWhat) const {
        if (vAccount != 0 || vValue == Currency()) return;
        throw EprmException(rtl::Format("%s %s", {prmLangs::_("stocks->msgEmptyAccount"),
                                                  vWhat.empty() ? OrdBracket(Kind.Name()) : vWhat}));
    }
    // The material account of a line: the class's for the kind, else the kind's.
    Integer MaterialAccount(const TBtmBand& vBand) const {
        Integer account = Classes.GetAccMaterial(vBand.ElmClassID, Guid);
        if (account == 0) account = Kind.AccMaterial();
        if (account == 0) prmClasses::LogWriteln("Empty AccMove [%d]", {vBand.Index});
        return account;
    }
    // The service account of a line: the class's, the line's, the kind's material account.
    Integer ServiceAccount(const TBtmBand& vBand) const {
        Integer account = Classes.GetAccMaterial(vBand.ElmClassID, Guid);
        if (account == 0) account = vBand.ElmAccount;
        if (account == 0) account = Kind.AccMaterial();
        if (account == 0) prmClasses::LogWriteln("Empty AccMove [%d]", {vBand.Index});
        return account;
    }
    // The rounding of vTotal booked against vAccount, in a face of its own.
    void Rounding(Currency vTotal, Integer vAccount) {
        const Currency round = Kind.Round(vTotal);
        if (round == Currency()) return;
        Writer.IncFace();
        const std::string note = OrdBracket(prmLangs::_("stocks->msgRound"));
        if (round < Currency()) {
            Post(round.Abs(), vAccount, note);
            Post(round, Kind.AccRound(), note);
        } else {
            Post(round, Kind.AccRound(), note);
            Post(-round, vAccount, note);
        }
    }
    // The material lines (vAmount of each) joined on their accounts against
    // vAccount for vNet, by the kind's direction.
    void Materials(Currency vNet, Integer vAccount, const std::string& vNote,
                   const std::function<Currency(const TBtmBand&)>& vAmount) {
        const auto lines = [&](Integer vSign) {
            for (Integer i = 0; i < Order.Count(); ++i) {
                const TBtmBand& band = *Order.Items(i);
                if (band.IsService || band.Auto) continue;
                const Currency amount = vAmount(band);
                if (amount != Currency())
                    Join(amount * Currency(vSign), MaterialAccount(band), band.Note,
                         rtl::Format("[%d] %s", {band.Number + 1, band.ElmName}));
            }
        };
        if (Direction == 1) {
            lines(1);
            Post(-vNet, vAccount, vNote);
        } else if (Direction == -1) {
            Post(vNet, vAccount, vNote);
            lines(-1);
        }
    }
    // The perpetual cost of each class: sold (vSale) or taken back.
    void Perpetual(bool vSale, const std::string& vPrefix) {
        const std::vector<Currency> values = Order.CreatePerpetualBaseValues(Classes);
        for (size_t c = 0; c < values.size(); ++c) {
            const Currency value = values[c];
            if (value == Currency()) continue;
            const TMatClassesItem* item = Classes.GetMatClasses(static_cast<Integer>(c));
            if (item == nullptr) continue;
            const TMatClassesRec& rec = item->MatClass();
            const std::string note = vPrefix + OrdBracket(item->Name());
            PostBase(value, vSale ? rec.AccSaleCost : rec.AccBuy, note);
            PostBase(-value, vSale ? rec.AccBuy : rec.AccSaleCost, note);
            Writer.IncFace();
        }
    }

    TOrdWriter& Order;
    TVouWriter& Writer;
    TCustomOrderMuniment& Kind;
    const TMatClassesItems& Classes;
    const std::string Guid;
    const Integer Direction;
};

void TOrdWriter::DoProcessVoucher(TkvcSQLTransaction& vTR, TVouWriter& vWriter, Int64 vOrder,
                                  const TMatClassesItems& vClasses, const TAccExpensesArr& vExpenses) {
    TCustomBilWriter::DoProcessVoucher(vTR, vWriter, vOrder, vClasses, vExpenses);
    TCustomOrderMuniment* kind = OrdMunItem();
    if (kind == nullptr)
        throw Exception(rtl::Format("Cannot post the voucher of the order %d: its kind %d is not an order kind",
                                    {vOrder, FMuniment}));
    UpdateBalances();
    TOrdVoucherBuilder builder(*this, vWriter, *kind, vClasses);
    if (kind->IsOrdRetSales())
        ProcessMainVoucher(builder);
    else if (kind->IsOrdRequests() || kind->IsOrdRepeals())
        ProcessRequestVoucher(vTR, builder);
    else if (kind->IsOrdDelivers() || kind->IsOrdSaleBack())
        ProcessDeliverVoucher(vTR, builder, vExpenses);
    else if (kind->IsTransReceipts())
        ProcessTransReceiptVoucher(vTR, builder);
}

void TOrdWriter::ProcessMainVoucher(TOrdVoucherBuilder& vBuilder) {
    TCustomOrderMuniment& kind = vBuilder.Kind;
    const Integer account = vBuilder.Writer.Account();
    const Integer direction = vBuilder.Direction;
    const Currency taxes = FTaxBuffer->TaxTotal(0);
    const Currency materials = MatCurTotal().Abs();
    if (materials != Currency()) {
        const Currency net = materials + SrvTaxTotal().Abs() - taxes;
        vBuilder.Materials(net, account, vBuilder.Writer.Note(),
                           [](const TBtmBand& vBand) { return vBand.AbsCurTotalTaxless(); });
        vBuilder.Rounding(materials, account);
        vBuilder.Writer.IncFace();
    }
    for (Integer i = 0; i < Count(); ++i) {
        const TBtmBand& band = *Items(i);
        if (!band.IsService || band.AbsCurTotal() == Currency()) continue;
        const Currency amount = band.AbsCurTotalTaxless();
        const Integer service = vBuilder.ServiceAccount(band);
        if (direction == -1) {
            vBuilder.Post(amount, account, band.ElmNote());
            vBuilder.Post(-amount, service, band.ElmNote());
        } else {
            vBuilder.Post(amount, service, band.ElmNote());
            vBuilder.Post(-amount, account, band.ElmNote());
        }
        vBuilder.Writer.IncFace();
    }
    if (taxes != Currency()) {
        const auto taxLines = [&](Integer vSign) {
            const TMatTaxesItems& catalogue = vBuilder.Classes.Taxes();
            for (Int64 t = 0; t < catalogue.Count(); ++t) {
                const TMatTaxesItem* tax = catalogue.Items(t);
                const Currency total = FTaxBuffer->TaxTotal(tax->ID());
                if (total == Currency()) continue;
                const Integer taxAccount = vBuilder.Classes.GetAccTax(tax->ID(), vBuilder.Guid);
                if (taxAccount == 0)
                    prmClasses::LogWriteln("Empty AccTax [%d-%s]", {tax->ID(), tax->Name()});
                vBuilder.Post(total * Currency(vSign), taxAccount, OrdBracket(tax->Name()));
            }
        };
        const std::string note = TaxesNote(FID);
        if (direction == 1) {
            taxLines(1);
            vBuilder.Post(-taxes, account, note);
        } else if (direction == -1) {
            vBuilder.Post(taxes, account, note);
            taxLines(-1);
        }
        vBuilder.Writer.IncFace();
    }
    if (kind.Kind() == 11 || kind.Kind() == 13) vBuilder.Perpetual(kind.Kind() == 11, {});
}

void TOrdWriter::ProcessRequestVoucher(TkvcSQLTransaction& vTR, TOrdVoucherBuilder& vBuilder) {
    TCustomOrderMuniment& kind = vBuilder.Kind;
    const bool repeal = kind.IsOrdRepeals();
    // The order whose options rule: the request itself, or the request a repeal refers to.
    const Int64 source = repeal ? FRefID : FID;
    const TOrdSource row = OrdSourceOf(vTR, source);
    const TCustomOrderMuniment& options = repeal ? OrdSourceKind(row.Kind, source) : kind;
    const Currency total = CurTotal().Abs();
    if (total == Currency() || options.NoVoucher() || (row.UseEntitlement && !options.UseAccDebitCredit())) return;
    if (options.UseAccDebitCredit()) {
        vBuilder.Post(total, repeal ? options.AccCredit() : options.AccDebit(), {});
        vBuilder.Post(-total, repeal ? options.AccDebit() : options.AccCredit(), {});
        return;
    }
    const Integer account = vBuilder.Writer.Account();
    const Integer direction = vBuilder.Direction;
    const Currency taxes = FTaxBuffer->TaxTotal(0);
    const Currency net = total - taxes;
    const bool taxed = kind.AccTax() != 0 && taxes != Currency();
    const std::string taxesNote = TaxesNote(FID);
    if (direction == 1) {
        vBuilder.Post(net, kind.AccMaterial(), {});
        vBuilder.Post(-net, account, vBuilder.Writer.Note());
        if (taxed) {
            vBuilder.Writer.IncFace();
            vBuilder.Post(taxes, kind.AccTax(), taxesNote);
            vBuilder.Post(-taxes, account, taxesNote);
        }
    } else if (direction == -1) {
        vBuilder.Post(net, account, {});
        vBuilder.Post(-net, kind.AccMaterial(), {});
        if (taxed) {
            vBuilder.Writer.IncFace();
            vBuilder.Post(taxes, account, taxesNote);
            vBuilder.Post(-taxes, kind.AccTax(), taxesNote);
        }
    }
    vBuilder.Rounding(total, account);
    if (FDiscount != Currency() && direction != 0) {
        vBuilder.Writer.IncFace();
        const std::string note = prmLangs::_("stocks->msgDiscount");
        const Integer first = direction == 1 ? account : kind.AccDiscount();
        const Integer second = direction == 1 ? kind.AccDiscount() : account;
        vBuilder.Post(FDiscount, first, note);
        vBuilder.Post(-FDiscount, second, note);
    }
}

void TOrdWriter::ProcessDeliverVoucher(TkvcSQLTransaction& vTR, TOrdVoucherBuilder& vBuilder,
                                       const TAccExpensesArr& vExpenses) {
    TCustomOrderMuniment& kind = vBuilder.Kind;
    const TOrdSource row = OrdSourceOf(vTR, FRefID);
    const TCustomOrderMuniment& source = OrdSourceKind(row.Kind, FRefID);
    if (row.UseEntitlement) {
        ProcessEntitlementVoucher(vBuilder, source, vExpenses);
        return;
    }
    if (source.NoVoucher() || source.UseAccDebitCredit()) {
        ProcessMainVoucher(vBuilder);
        if (!source.NoVoucher()) {
            const Currency total = CurTotal().Abs();
            vBuilder.Post(total, source.AccCredit(), {});
            vBuilder.Post(-total, source.AccDebit(), {});
        }
        return;
    }
    // The kind's own account stands against the lines; the order keeps its account.
    vBuilder.Writer.SetAccount(kind.Account());
    const bool taxed = kind.AccTax() != 0;
    const Currency taxes = taxed ? FTaxBuffer->TaxTotal(0) : Currency();
    const Currency serviceTaxes = taxed ? SrvTaxTotal().Abs() : Currency();
    const auto amount = [taxed](const TBtmBand& vBand) {
        return taxed ? vBand.AbsCurTotalTaxless() : vBand.AbsCurTotal();
    };
    const Currency materials = MatCurTotal().Abs();
    if (materials != Currency()) {
        vBuilder.Materials(materials + serviceTaxes - taxes, kind.Account(), {}, amount);
        vBuilder.Rounding(materials, kind.Account());
    }
    for (Integer i = 0; i < Count(); ++i) {
        const TBtmBand& band = *Items(i);
        if (!band.IsService || band.AbsCurTotal() == Currency()) continue;
        const Currency value = band.AbsCurTotalTaxless();
        if (band.ElmDirection == 1) {
            vBuilder.Post(value, kind.Account(), band.ElmNote());
            vBuilder.Post(-value, band.ElmAccount, band.ElmNote());
        } else {
            vBuilder.Post(value, band.ElmAccount, band.ElmNote());
            vBuilder.Post(-value, kind.Account(), band.ElmNote());
        }
        vBuilder.Writer.IncFace();
    }
    ProcessAccExpenses(vBuilder, vExpenses, 0);
}

Currency TOrdWriter::EntitlementCost() {
    TstcAgent* agent = stcClasses::stcAgent();
    if (agent == nullptr) throw Exception("Cannot cost the order's lines: the stock agent is not open");
    // The costing the stock bills' perpetual lines read, exact: the layers
    // of a FIFO or LIFO material, the stock on hand and its value of any
    // other, each in the warehouse before the order's bill.
    TStackElementsArr stacks;
    TAverageElementsArr averages;
    stcClasses::LookupPerpetualElements(*agent, FBilID, FWarehouse, FDate, BtmElements(), stacks, averages);
    Currency cost;
    for (Integer i = 0; i < Count(); ++i) {
        const TBtmBand& band = *Items(i);
        if (band.IsService) continue;
        const Currency quantity = stcClasses::MoneyProduct(band.Qnt, band.UntSize).Abs();
        if (TStackElement* stack = stcClasses::Find(stacks, band.Element))
            cost += stack->GetCost(quantity).Abs();
        else if (TAverageElement* average = stcClasses::Find(averages, band.Element))
            cost += average->GetCost(quantity).Abs();
    }
    return cost;
}

void TOrdWriter::ProcessEntitlementVoucher(TOrdVoucherBuilder& vBuilder, const TCustomOrderMuniment& vSource,
                                           const TAccExpensesArr& vExpenses) {
    TCustomOrderMuniment& kind = vBuilder.Kind;
    vBuilder.Writer.SetAccount(kind.Account());
    const Currency cost = EntitlementCost();
    if (cost != Currency()) {
        vBuilder.PostBase(cost, kind.Account(), {});
        vBuilder.PostBase(-cost, kind.AccMaterial(), {});
    }
    if (!vSource.NoVoucher() && vSource.UseAccDebitCredit()) {
        const Currency materials = MatCurTotal().Abs();
        vBuilder.Post(materials, vSource.AccCredit(), {});
        vBuilder.Post(-materials, vSource.AccDebit(), {});
    }
    ProcessAccExpenses(vBuilder, vExpenses, kind.Account());
}

void TOrdWriter::ProcessAccExpenses(TOrdVoucherBuilder& vBuilder, const TAccExpensesArr& vExpenses,
                                    Integer vFallback) {
    const Integer fallback = vFallback != 0 ? vFallback : FAccount;
    // A fixed value or a price per unit is in the base currency and posted
    // in it, as the bills' expense split takes it; a rate is of the order's
    // own amount.
    for (Integer i = 0; i < Count(); ++i) {
        const TBtmBand& band = *Items(i);
        if (!band.IsService || band.AbsCurTotal() == Currency()) continue;
        for (const TSrvAccExpenseRec& rec : vExpenses) {
            if (rec._Hit == 0 || rec.Master != band.Element) continue;
            Currency expense;
            bool inBase = false;
            if (rec.Value != Currency()) {
                expense = rec.Value;
                inBase = true;
            } else if (rec.Price != Currency()) {
                expense = rec.Price * band.Qnt.Abs();
                inBase = true;
            } else if (rec.Rate != Currency()) {
                expense = stcClasses::PercentOf(band.AbsCurTotal() - band.Tax.Abs(), rec.Rate);
            }
            if (expense == Currency()) continue;
            const auto expenseLine = [&](Currency vValue, Integer vAccount) {
                if (inBase)
                    vBuilder.PostBase(vValue, vAccount, band.ElmNote());
                else
                    vBuilder.Post(vValue, vAccount, band.ElmNote());
            };
            expenseLine(expense, rec.Account != 0 ? rec.Account : fallback);
            expenseLine(-expense, rec.AccBenefit != 0 ? rec.AccBenefit : fallback);
            vBuilder.Writer.IncFace();
        }
    }
    const std::string guid = vBuilder.Guid;
    if (rtl::SameText(guid, "ordSaleDeliver"))
        vBuilder.Perpetual(true, prmLangs::_("msgPerpetual"));
    else if (rtl::SameText(guid, "ordSaleBack") || rtl::SameText(guid, "ordRetSale"))
        vBuilder.Perpetual(false, prmLangs::_("msgPerpetual"));
}

void TOrdWriter::ProcessTransReceiptVoucher(TkvcSQLTransaction& vTR, TOrdVoucherBuilder& vBuilder) {
    const Currency total = CurTotal().Abs();
    if (total == Currency()) return;
    const Integer account = vBuilder.Writer.Account();
    const Integer branch = vBuilder.Writer.Branch();
    const Integer material = MunAccMaterial();
    if (branch != 0 && FToBranch != 0 && account != 0 && material != 0) {
        const std::map<Integer, Integer> current = OrdBranchAccounts(vTR, branch, FToBranch);
        const auto currentOf = [&current](Integer vBranch) {
            const auto it = current.find(vBranch);
            return it != current.end() ? it->second : 0;
        };
        vBuilder.PostIn(total, account, FToBranch, {});
        vBuilder.PostIn(-total, currentOf(branch), FToBranch, {});
        vBuilder.Writer.IncFace();
        vBuilder.PostIn(total, currentOf(FToBranch), branch, {});
        vBuilder.PostIn(-total, material, branch, {});
        const std::vector<Currency> values = CreatePerpetualBaseValues(vBuilder.Classes);
        for (size_t c = 0; c < values.size(); ++c) {
            if (values[c] == Currency()) continue;
            const TMatClassesItem* item = vBuilder.Classes.GetMatClasses(static_cast<Integer>(c));
            if (item == nullptr) continue;
            vBuilder.Writer.IncFace();
            vBuilder.PostBase(values[c], item->MatClass().AccSaleCost, OrdBracket(item->Name()));
            vBuilder.PostBase(-values[c], item->MatClass().AccBuy, OrdBracket(item->Name()));
        }
    } else if (account != 0 && material != 0) {
        vBuilder.Post(total, account, {});
        vBuilder.Post(-total, material, {});
    }
}
