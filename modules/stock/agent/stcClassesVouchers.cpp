// The vouchers of stock bills (part of the unit stcClasses; declared in
// stcClassesWriter.h): which voucher lines each kind of bill makes, and the
// perpetual-inventory cost of what a bill moves.
//
// Every amount is in the bill's currency at the bill's rate unless said
// otherwise. An account a line needs and nobody gave (a material, service,
// tax, discount, commission, rounding or branch account) refuses the whole
// save, naming the line, rather than posting to no account: the caller rolls
// back and the user mends the class or the kind.

#include "modules/stock/agent/stcClassesWriter.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesAverage.h"
#include "modules/stock/agent/stcClassesCosts.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/agent/stcClassesMoney.h"
#include "modules/stock/agent/stccross.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "framework/engines/prmLangs.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <cmath>
#include <map>
#include <memory>

namespace {

// vAccount, or the refusal of the save naming what needed it.
Integer VouchersRequire(Integer vAccount, const std::string& vWhat) {
    // The result is never 0, so callers can hand it straight to a posting call.
    if (vAccount == 0) throw EprmException(rtl::Format("%s %s", {prmLangs::_("stocks->msgEmptyAccount"), vWhat}));
    return vAccount;
}

// "[<position from 1>] <material>" of a line.
std::string VouchersLineName(const TBtmBand& vBand) {
    return rtl::Format("[%d] %s", {vBand.Number + 1, vBand.ElmName});
}

std::string VouchersBracket(const std::string& vText) {
    return "[" + vText + "]";
}

// The current accounts ("BrnAccCurrent") of the branches, by id.
std::map<Integer, Integer> VouchersBranchAccounts(TkvcSQLTransaction& vTR, Integer vBranch1, Integer vBranch2) {
    // A null account is read as 0 and a branch with no row gets no entry; the caller treats both
    // as a missing account. When both ids are the same, the map holds one entry.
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

// ============================================================================
// TCustomBilWriter: the voucher frame and the perpetual values
// ============================================================================

void TCustomBilWriter::WriteVoucher(TkvcSQLTransaction& vTR, Int64 vBill, const TMatClassesItems& vClasses,
                                    const TAccExpensesArr& vExpenses) {
    // Must be worked out before NewVoucher, which sets FInsertedID back to 0. A bill inserted by
    // this save skips the search for an existing voucher and passes 0; any other bill looks up the
    // voucher to rewrite.
    const bool isNew = FInsertedID != 0 && vBill == FInsertedID;
    TVouWriter writer = NewVoucher(vTR, vBill, vClasses, vExpenses);
    (void)writer.Write(vTR, isNew ? 0 : vqaClasses::VouExistsID(vTR, FMuniment, vBill));
}

TVouWriter TCustomBilWriter::NewVoucher(TkvcSQLTransaction& vTR, Int64 vBill, const TMatClassesItems& vClasses,
                                        const TAccExpensesArr& vExpenses) {
    // The header fields are filled in before DoProcessVoucher runs, because the posting rules read
    // the account, branch, currency, rate and note back from the writer.
    TVouWriter writer;
    writer.SetRefID(vBill);
    writer.SetMuniment(FMuniment);
    writer.SetAccount(FAccount);
    writer.SetJournal(FJournal);
    writer.SetDate(FDate);
    writer.SetCur(FCur);
    writer.SetEqu(FEqu);
    writer.SetDoc(FDoc);
    writer.SetNote(FNote);
    writer.SetBranch(FBranch);
    writer.SetSubAccount(FSubAccount);
    writer.SetAccDealer(FAccDealer);
    DoProcessVoucher(vTR, writer, vBill, vClasses, vExpenses);
    // Written once, the voucher is there for a second call to rewrite.
    if (vBill == FInsertedID) FInsertedID = 0;
    return writer;
}

void TCustomBilWriter::RegisterBaseBand(TVouWriter& vWriter, Currency vBase, Integer vAccount, TDateTime vDate,
                                        const std::string& vNote) const {
    // Posts an amount held in the base currency. With a bill rate other than 0 or 1 and a known
    // base currency, the line carries that currency at rate 1. If the base currency is unknown,
    // the amount is divided by the rate instead: 150 at rate 3 posts 50 in the voucher's currency.
    // At rate 0 or 1 it is posted unchanged.
    const TAccAgent* accounts = vqaClasses::AccAgent();
    const Integer baseCur = accounts != nullptr ? accounts->BaseCur().ID : 0;
    const bool foreign = FEqu != 0 && FEqu != 1;
    if (foreign && baseCur != 0)
        (void)vWriter.RegisterBand(vBase, vAccount, vDate, baseCur, 1, std::string(), vNote, false);
    else
        (void)vWriter.RegisterBand(foreign ? stcClasses::MoneyQuotient(vBase, FEqu) : vBase, vAccount, vDate, 0, 0,
                                   std::string(), vNote, false);
}

// Sums the cost of the bill's perpetual material lines by class. The result is indexed by class id
// and is empty when no class on the bill is perpetual or no cost was found, so callers can loop
// over it without a test.
std::vector<Currency> TCustomBilWriter::CreatePerpetualBaseValues(const TMatClassesItems& vClasses) {
    const std::vector<Integer> classes = EnumMatClasses();
    if (!vClasses.HasPerpetual(classes)) return {};
    TstcAgent* agent = stcClasses::stcAgent();
    if (agent == nullptr) throw Exception("Cannot cost the bill's lines: the stock agent is not open");
    TStackElementsArr stacks;
    TAverageElementsArr averages;
    // One call fetches the costing data for all the lines, so the loop below only searches the two
    // arrays.
    stcClasses::LookupPerpetualElements(*agent, DoGetBilID(), FWarehouse, FDate, BtmElements(), stacks, averages);
    Integer maxClass = 0;
    for (const Integer id : classes)
        maxClass = std::max(maxClass, id);
    // Both costings are in the base currency.
    std::vector<Currency> values(static_cast<size_t>(maxClass) + 1);
    bool any = false;
    for (Integer i = 0; i < Count(); ++i) {
        const TBtmBand& band = *Items(i);
        if (band.IsService || band.Auto) continue;
        const TMatClassesItem* item = vClasses.GetMatClasses(band.ElmClassID);
        if (item == nullptr || !item->IsPerpetual()) continue;
        // The quantity moved, whichever way: a sale and its return cost the same.
        const Currency qnt = stcClasses::MoneyProduct(band.Qnt, band.UntSize).Abs();
        // A stack costing is used before an average one; a material found in neither adds 0.
        Currency cost;
        if (TStackElement* stack = stcClasses::Find(stacks, band.Element))
            cost = stack->GetCost(qnt);
        else if (TAverageElement* average = stcClasses::Find(averages, band.Element))
            cost = average->GetCost(qnt);
        values[static_cast<size_t>(band.ElmClassID)] += cost;
        any = any || cost != Currency();
    }
    if (!any) return {};
    return values;
}

// ============================================================================
// TBilWriter: the rules of the stock bill kinds
// ============================================================================

void TBilWriter::DoProcessVoucher(TkvcSQLTransaction& vTR, TVouWriter& vWriter, Int64 vBill,
                                  const TMatClassesItems& vClasses, const TAccExpensesArr& vExpenses) {
    // Positive amounts debit an account and negative ones credit it. The kind's Guid picks the
    // rules: TransBill, InOutBill and ProdBill have their own, SaleAutoProdBill adds production
    // lines to the main rules, and any other kind uses the main rules alone. The expense split,
    // discount and commission then follow for every kind, each under its own conditions.
    TstcBaseBillMuniment* kind = GetBilMunItem();
    if (kind == nullptr)
        throw Exception(
            rtl::Format("Cannot post the voucher of the bill %d: its kind %d is not a bill kind", {vBill, FMuniment}));
    // Done before any posting, since many lines below take their note from the writer.
    if (vWriter.Note().empty()) vWriter.SetNote(kind->Name());
    const std::string guid = kind->Guid();
    const Integer dir = kind->Direction();
    const Integer account = vWriter.Account();
    const TDateTime date = FDate;
    UpdateBalances();

    // A line with its own currency and rate 0: the voucher's.
    const auto post = [&](Currency vValue, Integer vAccount, const std::string& vNote) {
        (void)vWriter.RegisterBand(vValue, vAccount, date, 0, 0, std::string(), vNote, false);
    };
    const auto postBase = [&](Currency vBase, Integer vAccount, const std::string& vNote) {
        RegisterBaseBand(vWriter, vBase, vAccount, date, vNote);
    };
    const auto join = [&](Currency vValue, Integer vAccount, const std::string& vNote) {
        (void)vWriter.JoinBand(vValue, vAccount, date, vNote);
    };
    // The classes as stored now, read once when a line finds no account in
    // the screen's catalogue: a class mended on its card while the bill's
    // screen stayed open gives its new account to this save.
    std::unique_ptr<TMatClassesItems> storedClasses;
    // The catalogue is read in the bill's own transaction at the first call and kept for later
    // lines, so a bill whose accounts are all found costs no extra query.
    const auto storedClassAccount = [&](Integer vClass) {
        if (storedClasses == nullptr) storedClasses = std::make_unique<TMatClassesItems>(&vTR);
        return storedClasses->GetAccMaterial(vClass, guid);
    };
    // The material account of a line: the bill's, the class's for the kind, the kind's.
    const auto materialAccount = [&](const TBtmBand& vBand) {
        // The stored classes come last, after the kind's account, so a newly stored class account
        // is used only when the other three sources gave 0.
        Integer acc = FAccMaterial;
        if (acc == 0) acc = vClasses.GetAccMaterial(vBand.ElmClassID, guid);
        if (acc == 0) acc = kind->AccMaterial();
        if (acc == 0) acc = storedClassAccount(vBand.ElmClassID);
        return VouchersRequire(acc, VouchersLineName(vBand));
    };
    // The service account of a line: the class's for the kind, the line's, the bill's.
    const auto serviceAccount = [&](const TBtmBand& vBand) {
        // Here the class comes before the bill's own account, the reverse of the material rule,
        // and neither the kind nor the stored classes are asked.
        Integer acc = vClasses.GetAccMaterial(vBand.ElmClassID, guid);
        if (acc == 0) acc = vBand.ElmAccount;
        if (acc == 0) acc = FAccMaterial;
        return VouchersRequire(acc, VouchersLineName(vBand));
    };
    // Falls back to the id as text when the catalogue lacks the class, so a note or refusal still
    // identifies it.
    const auto className = [&](Integer vClass) {
        const TMatClassesItem* item = vClasses.GetMatClasses(vClass);
        return VouchersBracket(item != nullptr ? item->Name() : std::to_string(vClass));
    };

    // ---- the main rules: sales, purchases, their returns, opening bills and other kinds
    const auto mainRules = [&] {
        // Posts materials, rounding, services, taxes and perpetual costs in that order. Goods and
        // services are posted without tax, and the tax is posted against the bill's account on its
        // own.
        const Currency taxes = FTaxBuffer->TaxTotal(0);
        const Currency serviceTaxes = SrvTaxTotal().Abs();
        const Currency materials = MatCurTotal().Abs();
        if (materials != Currency()) {
            const Currency round = kind->Round(materials);
            // Takes the materials' share of tax out of their total, so that it matches the taxless
            // lines. With materials 110, taxes 15 and service taxes 5, the share is 10 and the net
            // 100.
            const Currency net = materials - (taxes - serviceTaxes);
            const auto materialLines = [&](Integer vSign) {
                for (Integer i = 0; i < Count(); ++i) {
                    const TBtmBand& band = *Items(i);
                    // Services are posted further down. Auto lines are left out here, as
                    // SaleAutoProdBill posts them separately as production.
                    if (band.IsService || band.Auto) continue;
                    const Currency taxless = band.AbsCurTotalTaxless();
                    if (taxless != Currency()) join(taxless * Currency(vSign), materialAccount(band), band.Note);
                }
            };
            // Direction 1 debits the material accounts and credits the bill's account; -1 does the
            // reverse. Any other direction posts no material lines. The account line comes as one
            // net sum against the separate lines of the materials.
            if (dir == 1) {
                materialLines(1);
                post(-net, account, vWriter.Note());
            } else if (dir == -1) {
                post(net, account, vWriter.Note());
                materialLines(-1);
            }
            if (round != Currency()) {
                // Sets the rounding pair apart from the material lines.
                vWriter.IncFace();
                const std::string note = VouchersBracket(prmLangs::_("stocks->msgRound"));
                const Integer accRound = VouchersRequire(kind->AccRound(), note);
                const Currency value = round.Abs();
                // The sign only picks the side; the amount is posted absolute. A rounding of -0.25
                // debits the bill's account with 0.25 and credits the rounding account, and 0.25
                // does the opposite.
                if (round < Currency()) {
                    post(value, account, note);
                    post(-value, accRound, note);
                } else {
                    post(value, accRound, note);
                    post(-value, account, note);
                }
            }
            vWriter.IncFace();
        }
        for (Integer i = 0; i < Count(); ++i) {
            const TBtmBand& band = *Items(i);
            // Lines of amount 0 are passed over before the account is looked up, so a free service
            // without an account does not refuse the save.
            if (!band.IsService || band.AbsCurTotal() == Currency()) continue;
            const Integer acc = serviceAccount(band);
            const Currency taxless = band.AbsCurTotalTaxless();
            const std::string note = band.ElmNote();
            // Each service gets a balanced pair of its own. Direction 0 shares the second branch
            // here, unlike the material and tax lines, which it skips.
            if (dir == -1) {
                post(taxless, account, note);
                post(-taxless, acc, note);
            } else {
                post(taxless, acc, note);
                post(-taxless, account, note);
            }
            vWriter.IncFace();
        }
        if (taxes != Currency()) {
            const auto taxLines = [&](Integer vSign) {
                const TMatTaxesItems& catalogue = vClasses.Taxes();
                for (Int64 t = 0; t < catalogue.Count(); ++t) {
                    const TMatTaxesItem* tax = catalogue.Items(t);
                    // A tax with no amount on this bill is skipped before its account is required,
                    // so only taxes in use need one.
                    const Currency total = FTaxBuffer->TaxTotal(tax->ID());
                    if (total == Currency()) continue;
                    const Integer acc =
                        VouchersRequire(vClasses.GetAccTax(tax->ID(), guid), VouchersBracket(tax->Name()));
                    post(total * Currency(vSign), acc, VouchersBracket(tax->Name()));
                }
            };
            const std::string note = TaxesNote(vBill);
            // The separate taxes stand against one total on the bill's account: taxes of 10 and 5
            // in direction 1 debit 10 and 5 and credit 15. The two sides agree as long as the
            // catalogue holds each tax that makes up the total.
            if (dir == 1) {
                taxLines(1);
                post(-taxes, account, note);
            } else if (dir == -1) {
                post(taxes, account, note);
                taxLines(-1);
            }
            vWriter.IncFace();
        }
        const std::vector<Currency> values = CreatePerpetualBaseValues(vClasses);
        for (size_t c = 0; c < values.size(); ++c) {
            const Currency value = values[c];
            // The zero test must stay ahead of the look-up below: a value other than 0 exists only
            // for a class that was found in this same catalogue, so its pointer is not null there.
            if (value == Currency() || (kind->Kind() != 11 && kind->Kind() != 13)) continue;
            const TMatClassesRec& rec = vClasses.GetMatClasses(static_cast<Integer>(c))->MatClass();
            const std::string note = className(static_cast<Integer>(c));
            // Kind 11 moves the cost from the class's AccBuy to its AccSaleCost; kind 13 moves it
            // back.
            const Integer debit = kind->Kind() == 11 ? rec.AccSaleCost : rec.AccBuy;
            const Integer credit = kind->Kind() == 11 ? rec.AccBuy : rec.AccSaleCost;
            postBase(value, debit, note);
            postBase(-value, credit, note);
            vWriter.IncFace();
        }
    };

    if (rtl::SameText(guid, "TransBill")) {
        const Currency total = CurTotal().Abs();
        const Integer accMaterial = MunAccMaterial();
        // The branch lines need both branches and both accounts. If one is 0 they are left out
        // without a refusal, while the cost lines further down are still considered.
        if (total != Currency() && vWriter.Branch() != 0 && FToBranch != 0 && account != 0 && accMaterial != 0) {
            const std::map<Integer, Integer> current = VouchersBranchAccounts(vTR, vWriter.Branch(), FToBranch);
            const auto currentOf = [&](Integer vBranch) {
                const auto found = current.find(vBranch);
                return VouchersRequire(found != current.end() ? found->second : 0,
                                       rtl::Format("[BrnAccCurrent %d]", {vBranch}));
            };
            // Both current accounts are resolved before the first line is posted, so a branch
            // without one refuses the save at this point.
            const Integer sending = currentOf(vWriter.Branch());
            const Integer receiving = currentOf(FToBranch);
            const Currency zero;
            const auto line = [&](Currency vDebit, Currency vCredit, Integer vAccount, Integer vBranch) {
                (void)vWriter.RegisterBand(vDebit, vCredit, vAccount, vBranch, 0, 0, date, vWriter.Cur(), vWriter.Equ(),
                                           zero, zero, std::string(), vWriter.Note(), false);
            };
            // Each branch balances by itself. For a total of 500, the receiving branch debits the
            // bill's account and credits the sender's current account with 500; the sending branch
            // then debits the receiver's current account and credits the material account with
            // 500.
            line(total, zero, account, FToBranch);
            line(zero, total, sending, FToBranch);
            vWriter.IncFace();
            line(total, zero, receiving, vWriter.Branch());
            line(zero, total, accMaterial, vWriter.Branch());
        }
        const std::vector<Currency> values = CreatePerpetualBaseValues(vClasses);
        for (size_t c = 0; c < values.size(); ++c) {
            const Currency value = values[c];
            if (value == Currency()) continue;
            const std::string note = className(static_cast<Integer>(c));
            postBase(value, account, note);
            // The material account becomes compulsory only here, once there is a cost to move out
            // of it.
            postBase(-value, VouchersRequire(accMaterial, note), note);
            vWriter.IncFace();
        }
    } else if (rtl::SameText(guid, "InOutBill")) {
        // The incoming total debits the material account and credits the bill's account; the
        // outgoing total debits the bill's account and credits the raw account. Each account is
        // required only when its total is not 0.
        const Currency in = InCurTotal();
        if (in != Currency()) {
            post(in, VouchersRequire(MunAccMaterial(), "[AccMaterial]"), vWriter.Note());
            post(-in, account, vWriter.Note());
            vWriter.IncFace();
        }
        const Currency out = OutCurTotal();
        if (out != Currency()) {
            post(out, account, vWriter.Note());
            post(-out, VouchersRequire(MunAccRaw(), "[AccRaw]"), vWriter.Note());
            vWriter.IncFace();
        }
    } else if (rtl::SameText(guid, "ProdBill")) {
        // Takes the class's production account for the side the line is on, then the bill's
        // FAccMaterial for produced goods or FAccRaw for consumed ones.
        const auto classAccount = [&](const TBtmBand& vBand, bool vProduced) {
            Integer acc = 0;
            if (const TMatClassesItem* item = vClasses.GetMatClasses(vBand.ElmClassID))
                acc = vProduced ? item->MatClass().AccProductMaterial : item->MatClass().AccRawMaterial;
            if (acc == 0) acc = vProduced ? FAccMaterial : FAccRaw;
            return VouchersRequire(acc, VouchersLineName(vBand));
        };
        const Currency in = InCurTotal();
        if (in != Currency()) {
            for (Integer i = 0; i < Count(); ++i) {
                const TBtmBand& band = *Items(i);
                // Produced lines are debited one by one, and the total credited below balances
                // them.
                if (band.IsDebit() && !band.IsService) join(band.CurTotal(), classAccount(band, true), band.Note);
            }
            post(-in, account, vWriter.Note());
            vWriter.IncFace();
        }
        const Currency out = OutCurTotal();
        if (out != Currency()) {
            post(out, account, vWriter.Note());
            vWriter.IncFace();
            for (Integer i = 0; i < Count(); ++i) {
                const TBtmBand& band = *Items(i);
                // The amount is posted without changing its sign, so the balance rests on outgoing
                // lines carrying negative totals, such as -30 and -20 against the 50 debited
                // above.
                if (!band.IsDebit() && !band.IsService) join(band.CurTotal(), classAccount(band, false), band.Note);
            }
        }
        for (Integer i = 0; i < Count(); ++i) {
            const TBtmBand& band = *Items(i);
            if (!band.IsService || band.AbsCurTotal() == Currency()) continue;
            const Integer acc =
                VouchersRequire(band.ElmAccount != 0 ? band.ElmAccount : FAccMaterial, VouchersLineName(band));
            const Currency taxless = band.AbsCurTotalTaxless();
            const std::string note = band.ElmNote();
            // The sign of the line's own total picks the side here, not the bill's direction: a
            // negative service debits the bill's account and credits the service account.
            if (band.CurTotal() < Currency()) {
                post(taxless, account, note);
                post(-taxless, acc, note);
            } else {
                post(taxless, acc, note);
                post(-taxless, account, note);
            }
            vWriter.IncFace();
        }
    } else if (rtl::SameText(guid, "SaleAutoProdBill")) {
        // The sale itself follows the main rules, which leave out the Auto material lines; those
        // are summed below and posted as production.
        mainRules();
        Currency produced;
        Currency consumed;
        for (Integer i = 0; i < Count(); ++i) {
            const TBtmBand& band = *Items(i);
            if (!band.Auto || band.IsService) continue;
            // The line's own rate turns its total into the base currency, so lines in different
            // currencies can be summed: 40 at rate 2 adds 80.
            const Currency value = stcClasses::MoneyProduct(band.CurTotal(), band.Equ);
            // The sign of the quantity separates produced from consumed. Consumed totals are
            // subtracted because they are negative, so -30 and -20 at rate 1 make a positive 50 to
            // post.
            if (band.Qnt > Currency())
                produced += value;
            else
                consumed -= value;
        }
        // Gives null when the kind object is of another class than its Guid suggests; the
        // production lines are then left out and the sale lines remain.
        const auto* autoKind = dynamic_cast<const TSaleAutoProdBillMuniment*>(kind);
        const TAccAgent* accAgent = vqaClasses::AccAgent();
        const Integer baseCur = accAgent != nullptr ? accAgent->BaseCur().ID : 0;
        const auto baseLine = [&](Currency vValue, Integer vAccount) {
            (void)vWriter.RegisterBand(vValue, vAccount, date, baseCur, 1, std::string(), std::string(), false);
        };
        if (autoKind != nullptr && produced != Currency()) {
            // The production account is credited with what was made and, in the next pair, debited
            // with what was used, so it keeps the difference: 120 produced and 80 consumed leave
            // it a credit of 40.
            baseLine(produced, VouchersRequire(autoKind->ProdAccMaterial(), "[ProdAccMaterial]"));
            baseLine(-produced, VouchersRequire(autoKind->ProdAccount(), "[ProdAccount]"));
            vWriter.IncFace();
        }
        if (autoKind != nullptr && consumed != Currency()) {
            baseLine(consumed, VouchersRequire(autoKind->ProdAccount(), "[ProdAccount]"));
            baseLine(-consumed, VouchersRequire(autoKind->ProdAccRaw(), "[ProdAccRaw]"));
            vWriter.IncFace();
        }
    } else {
        mainRules();
    }

    // ---- the services' expense split, for every kind
    for (Integer i = 0; i < Count(); ++i) {
        const TBtmBand& band = *Items(i);
        if (!band.IsService || band.AbsCurTotal() == Currency()) continue;
        // A service whose ElmDirection is 0 is split only on bills of direction -1; one with
        // another value is split whatever the direction.
        if (band.ElmDirection == 0 && dir != -1) continue;
        for (const TSrvAccExpenseRec& rec : vExpenses) {
            // Several records may match the same service; each posts its own pair.
            if (rec._Hit == 0 || rec.Master != band.Element) continue;
            // A fixed value or a price per unit is in the base currency and
            // posted in it; a rate is of the bill's own amount.
            Currency expense;
            bool inBase = false;
            // The first of value, price and rate that is not 0 wins. A fixed value is posted once
            // whatever the quantity, while a price of 4 on a quantity of 3 gives 12.
            if (rec.Value != Currency()) {
                expense = rec.Value;
                inBase = true;
            } else if (rec.Price != Currency()) {
                expense = rec.Price * band.Qnt;
                inBase = true;
            } else if (rec.Rate != Currency()) {
                // The tax is taken off first: a line of 110 with tax 10 has its rate applied to
                // 100.
                expense = stcClasses::PercentOf(band.AbsCurTotal() - band.Tax.Abs(), rec.Rate);
            }
            if (expense == Currency()) continue;
            const auto expenseLine = [&](Currency vValue, Integer vAccount) {
                if (inBase)
                    postBase(vValue, vAccount, band.Note);
                else
                    post(vValue, vAccount, band.Note);
            };
            // An account missing from the record falls back to the bill's account instead of
            // refusing the save. The amount keeps its sign, so a negative quantity under a price
            // swaps debit and credit.
            expenseLine(expense, rec.Account != 0 ? rec.Account : account);
            expenseLine(-expense, rec.AccBenefit != 0 ? rec.AccBenefit : account);
            vWriter.IncFace();
        }
    }

    // ---- the bill's discount
    if (FDiscount != Currency() && dir != 0) {
        vWriter.IncFace();
        const std::string note = prmLangs::_("stocks->msgDiscount");
        const Integer accDiscount = VouchersRequire(kind->AccDiscount(), VouchersBracket(note));
        const Currency value = FDiscount.Abs();
        // The discount works against the bill's main account line. In direction 1 a net of 100
        // credited to the account is met by a discount debit of 10, leaving 90; the other
        // direction mirrors this. The amount is made absolute, so the stored sign has no effect.
        if (dir == 1) {
            post(value, account, note);
            post(-value, accDiscount, note);
        } else {
            post(value, accDiscount, note);
            post(-value, account, note);
        }
    }

    // ---- the dealer's commission
    if (FCommission != Currency()) {
        // Runs for bills of every direction, unlike the discount, and needs both the commission
        // account and the dealer's account.
        vWriter.IncFace();
        const std::string note = prmLangs::_("stocks->msgCommission");
        const Integer accCommission = VouchersRequire(kind->AccCommission(), VouchersBracket(note));
        const Integer dealer = VouchersRequire(FAccDealer, VouchersBracket(note));
        const Currency value = FCommission.Abs();
        // Here the stored sign counts: a positive commission debits the commission account and
        // credits the dealer, and a negative one takes it back from the dealer.
        if (FCommission < Currency()) {
            post(value, dealer, note);
            post(-value, accCommission, note);
        } else {
            post(value, accCommission, note);
            post(-value, dealer, note);
        }
    }
}
