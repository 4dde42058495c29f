// Orders made from an order: requests, deliveries, repeals and production
// dictates (part of the unit ordClasses; the makers of TordAgent).

#include "modules/orders/records/ordClassesAgent.h"
#include "modules/orders/records/ordClassesItems.h"
#include "modules/orders/records/ordClassesWriter.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesBills.h"
#include "modules/stock/agent/stccross.h"

#include "core/model/vqeClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesRoot.h"
#include "framework/objects/prmClassesLogger.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct TordAgent::TProduction {
    // The production model of each material, by material id.
    std::vector<Integer> Models;
    // The consumed materials of a line's model that have a model of their own are dictated too.
    bool ProcessModel = false;
};

namespace {

// The production model of material vElm; 0 for none or a material beyond the list.
Integer ModelOf(const std::vector<Integer>& vModels, Integer vElm) {
    if (vElm < 0 || static_cast<size_t>(vElm) >= vModels.size()) return 0;
    return vModels[static_cast<size_t>(vElm)];
}

// A making refused: the message in the user's language with its texts.
[[noreturn]] void RefuseMaking(const char* vMessage, const std::string& vKind) {
    throw EprmException(rtl::Format(prmLangs::_(vMessage), {vKind}));
}
[[noreturn]] void RefuseMaking(const char* vMessage, const std::string& vRight, const std::string& vKind) {
    throw EprmException(rtl::Format(prmLangs::_(vMessage), {vRight, vKind}));
}

// A kind by its name, or by its id when the firm has none of that id.

std::string KindName(const TCustomMunimentItem* vKind, Integer vID) {
    return vKind != nullptr ? vKind->Name() : std::to_string(vID);
}

// The new order's header from the source's: its places, parties, currency,
// discount, texts, delivery date and the source as reference; dated now.
// The journal is the new order's own (the database numbers it in its kind).
void FillFromSource(TOrdWriter& vWriter, Integer vMun, const TOrdersRec& vSource) {
    vWriter.SetMuniment(vMun);
    vWriter.SetAccount(vSource.Account);
    vWriter.SetBranch(vSource.Branch);
    vWriter.SetToBranch(vSource.ToBranch);
    vWriter.SetSubAccount(vSource.SubAccount);
    vWriter.SetAccDealer(vSource.AccDealer);
    vWriter.SetWarehouse(vSource.Warehouse);
    vWriter.SetToWarehouse(vSource.ToWarehouse);
    vWriter.SetDate(rtl::Date());
    vWriter.SetCur(vSource.Cur);
    vWriter.SetEqu(vSource.Equ);
    vWriter.SetDiscountRate(vSource.DiscountRate);
    // A sale's header discount is stored negative; the writer takes it positive.
    vWriter.SetDiscount(vSource.Discount.Abs());
    vWriter.SetNote(vSource.Note);
    vWriter.SetDoc(vSource.Doc);
    vWriter.SetRefID(vSource.ID);
    vWriter.SetDeliverDate(vSource.DeliverDate);
}

// The default step: what is open of the line, with the taxes of the target
// kind. A line served in full stays with quantity 0 (no discount, increment
// or tax), so every line keeps the source line's number, by which the
// database counts what was taken of it. Whether the line was open.
bool TakeOpenLine(TOrdWriter& vWriter, const TCustomOrderMuniment& vKind, const TotmItem& vLine,
                  const TMatClassesItems& vClasses) {
    const Integer direction = vKind.GetDirection();
    // Every line has its totals row, so what is open of it is the part of
    // it no later order took: the whole line while nothing was.
    std::optional<TBtmBand> open = vLine.OdtBand(true);
    TBtmBand band = open ? *open : vLine.OtmBand();
    if (!open) {
        band.Qnt = Currency();
        band.Discount = 0;
        band.Increment = 0;
        band.Tax = Currency();
    }
    // The line is taxed anew below: its source's tax never makes its rate
    // (Fixup would work a missing one back from the rounded amounts).
    band.Tax = Currency();
    (void)band.Fixup(direction);
    TDataKeyArray taxes;
    const TTaxRatePairs rates = vClasses.EnumTaxRates(direction, vKind.Region(), band.ElmClassID);
    if (vKind.AccTax() != 0 && open) {
        taxes = vClasses.CalcTaxes(direction, vKind.Region(), band.ElmClassID, band.PreTax().Abs(), false);
        band.Tax = taxes.empty() ? Currency() : taxes[0].Value;
        // The rate the line is taxed at: its taxes' own.
        if (!rates.empty()) band.TaxRate = TTaxRatePairsHelper::SumRates(rates).ToDouble();
    }
    (void)band.Fixup(direction);
    vWriter.RegisterBand(band);
    for (const TTaxRatePair& rate : rates) {
        if (rate.Tax <= 0 || static_cast<size_t>(rate.Tax) >= taxes.size() || taxes[rate.Tax].Hit == 0) continue;
        const Currency value = taxes[rate.Tax].Value;
        vWriter.TaxBuffer().RegisterTax(band.Number, rate.Tax, rate.Rate, direction == -1 ? -value : value);
    }
    return open.has_value();
}

// Stamps the writer's header values on a production line, but no reference:
// a dictate serves no part of the order's lines (the database would count it
// as taken from them).
void RegisterProductionBand(TOrdWriter& vWriter, TBtmBand& vBand) {
    (void)vBand.Fixup(1);
    vBand.Account = vWriter.Account();
    vBand.Branch = vWriter.Branch();
    vBand.SubAccount = vWriter.SubAccount();
    vBand.Warehouse = vWriter.Warehouse();
    vBand.Date = vWriter.Date();
    vBand.Cur = vWriter.Cur();
    vBand.Equ = vWriter.Equ();
    vBand.RefID = 0;
    vWriter.RegisterBand(vBand, false);
}

// The production step: the line of a material with a production model at
// no price, then (vProcessModel) one line for each consumed material of
// that model that has a model of its own, scaled to the quantity dictated.
void TakeProductionLine(TOrdWriter& vWriter, const TotmItem& vLine, const std::vector<Integer>& vModels,
                        bool vProcessModel, TkvcSQLTransaction& vTR) {
    const Integer model = ModelOf(vModels, vLine.Otm.Element);
    if (model == 0) return;
    TBtmBand band = vLine.OtmBand();
    band.Price = 0;
    band.Tax = Currency();
    band.TaxRate = 0;
    band.Discount = 0;
    band.DiscountRate = 0;
    band.Increment = 0;
    band.IncrementRate = 0;
    band.Model = model;
    RegisterProductionBand(vWriter, band);
    if (!vProcessModel) return;
    const std::unique_ptr<TvqeModel> loaded = vqeModels().LoadModel(vTR, model);
    const auto* production = dynamic_cast<const TProdBilModel*>(loaded.get());
    if (production == nullptr) return;
    const Currency ratio = production->Ratio(band.Element, band.Qnt);
    for (Integer i = 0; i < production->Count(); ++i) {
        const TBilItemModel* item = production->GetItem(i);
        const Integer consumed = ModelOf(vModels, item->Element());
        if (item->Qnt() >= Currency() || consumed == 0) continue;
        band.Element = item->Element();
        band.Model = consumed;
        band.Qnt = item->Qnt().Abs() * ratio;
        band.Unity = item->Unity();
        // A unit of no size is a unit of one.
        band.UntSize = item->Size() != 0 ? item->Size() : 1;
        RegisterProductionBand(vWriter, band);
    }
}

} // namespace

Int64 TordAgent::MakeRequest(Int64 vQuotationID, Integer vRequestMun) {
    return MakeOrder(vQuotationID, vRequestMun, "MakeRequest", &TCustomOrderMuniment::IsOrdRequests, true, nullptr);
}

Int64 TordAgent::MakeDeliver(Int64 vRequestID, Integer vDeliverMun) {
    return MakeOrder(vRequestID, vDeliverMun, "MakeDeliver", &TCustomOrderMuniment::IsOrdDelivers, false, nullptr);
}

Int64 TordAgent::MakeRepeal(Int64 vRequestID, Integer vRepealMun) {
    return MakeOrder(vRequestID, vRepealMun, "MakeRepeal", &TCustomOrderMuniment::IsOrdRepeals, false, nullptr);
}

Int64 TordAgent::MakeProdDictate(Int64 vOrdID, Integer vProdMun, bool vProcessProdDisctateModel) {
    if (vOrdID == 0 || vProdMun == 0) return 0;
    TProduction production;
    production.Models = MatModels();
    production.ProcessModel = vProcessProdDisctateModel;
    return MakeOrder(vOrdID, vProdMun, "MakeProdDictate", &TCustomOrderMuniment::IsOrdProdDictates, true,
                     &production);
}

Int64 TordAgent::MakeOrder(Int64 vID, Integer vMun, const char* vPrivilege,
                           bool (TCustomOrderMuniment::*vFits)() const, bool vOnce, const TProduction* vProduction) {
    TvqeSession* session = Session();
    TkvcSQLTransaction* transaction = Transaction();
    TstcAgent* stock = stcClasses::stcAgent();
    if (vID == 0 || vMun == 0 || session == nullptr || transaction == nullptr) return 0;
    if (stock == nullptr) throw EprmException("Cannot make an order from an order: the stock agent is not open");
    const Integer levels = transaction->StartCount();
    transaction->Start();
    try {
        Int64 result = 0;
        // The source's row first: a second session making from it waits
        // here, then finds the first one's order, or reads what is open of
        // the lines after the first one took its part.
        std::unique_ptr<TkvcSQLCommand> lock =
            transaction->CreateCommand("select \"OrdID\" from \"Orders\" where \"OrdID\" = ?ID for update");
        kvFields::WriteAsInt64(lock->Param("ID"), vID);
        (void)lock->Execute(true);
        lock.reset();
        const TOrdersRec source = LookupOrderInfo(vID);
        if (source.ID == vID) {
            const TCustomOrderMuniment* from = FindOrdMuniment(source.Muniment);
            TCustomOrderMuniment* kind = FindOrdMuniment(vMun);
            if (from == nullptr || !session->IsAllow(from))
                RefuseMaking("orders->msgOrdMakeNoKindRight", KindName(session->Muniments().GetMunItem(source.Muniment),
                                                                 source.Muniment));
            if (kind == nullptr || !(kind->*vFits)())
                RefuseMaking("orders->msgOrdMakeWrongKind", KindName(session->Muniments().GetMunItem(vMun), vMun));
            if (!session->IsAllow(kind)) RefuseMaking("orders->msgOrdMakeNoKindRight", kind->Name());
            if (!session->IsAllow(session->FindSeedName(from->ID()), vPrivilege))
                RefuseMaking("orders->msgOrdMakeNoRight", kind->Name(), from->Name());
            if (vOnce) result = LookupOrderRefID(vID, vMun);
            if (result == 0) {
                const TotmItems lines(vID, *transaction);
                const TMatClassesItems classes(&stock->SessionTransaction());
                const TAccExpensesArr expenses = stock->BuildAccExpenses();
                TOrdWriter writer;
                FillFromSource(writer, vMun, source);
                bool open = false;
                for (Int64 i = 0; i < lines.Count(); ++i) {
                    if (vProduction != nullptr)
                        TakeProductionLine(writer, *lines.Items(i), vProduction->Models, vProduction->ProcessModel,
                                           *transaction);
                    else
                        open = TakeOpenLine(writer, *kind, *lines.Items(i), classes) || open;
                }
                if (vProduction != nullptr) open = writer.Count() != 0;
                if (open) {
                    result = writer.Write(*transaction);
                    writer.WriteVoucher(*transaction, result, classes, expenses);
                    if (source.Journal != 0 && writer.Journal() != 0) {
                        std::unique_ptr<TkvcSQLCommand> parent = transaction->CreateCommand(
                            "update \"Journals\" set \"JurParent\" = ?Parent where \"JurID\" = ?ID");
                        kvFields::WriteAsInt64(parent->Param("Parent"), source.Journal);
                        kvFields::WriteAsInt64(parent->Param("ID"), writer.Journal());
                        (void)parent->Execute(false);
                    }
                }
            }
        }
        transaction->Commit();
        return result;
    } catch (const std::exception& e) {
        // A failed outermost commit has ended the transaction already.
        if (transaction->StartCount() > levels) transaction->Rollback();
        prmClasses::LogWriteln("%s [%d -> %d]: %s", {std::string(vPrivilege), vID, vMun, std::string(e.what())});
        throw;
    }
}
