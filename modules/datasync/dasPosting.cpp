/*
 * Turns the rows of sold lines into bands, taxes and production bands in a bill writer.
 * RegisterSoldLines drives the work: for each row with a quantity, SoldBand reads the row and
 * splits its tax-inclusive total, RegisterProductionBands adds the bands of the material's model,
 * and RegisterTaxes divides the band's tax among the single taxes. FillReportingRequest stands
 * apart and only assembles the fields of an e-invoice request.
 */
#include "modules/datasync/dasPosting.h"

#include "modules/stock/einvoice/stcZatcaEInvoice.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <cmath>
#include <string>
#include <utility>

namespace {

std::string dpsColumn(std::string_view vPrefix, std::string_view vName) {
    return std::string(vPrefix) + std::string(vName);
}

} // namespace

// The order of the values is their priority: {0, 7, 3} gives 7, and 0 comes back when none is set.
Integer dasPosting::FirstOf(std::initializer_list<Integer> vValues) {
    for (const Integer value : vValues)
        if (value != 0) return value;
    return 0;
}

// The line's own columns carry vPrefix, while the Elm columns, MdlData and MatClass are read
// without it, so the query must supply both. The quantity must not be zero, because the price is
// divided by it.
TBtmBand dasPosting::SoldBand(const TkvcSQLCommand& vRow, std::string_view vPrefix, bool vByBarcode,
                              const TMatClassesItems& vClasses, Currency& vPreTax) {
    const auto integer = [&](std::string_view vName) { return kvFields::ReadAsInteger(vRow.Field(vName)); };
    TBtmBand band;
    band.Element = integer(dpsColumn(vPrefix, "Element"));
    band.Unity = integer(dpsColumn(vPrefix, "Unity"));
    band.Category = integer(dpsColumn(vPrefix, "Category"));
    band.Variety = integer(dpsColumn(vPrefix, "Variety"));
    band.Qnt = kvFields::ReadAsCurrency(vRow.Field(dpsColumn(vPrefix, "Qnt")));
    band.UntSize = kvFields::ReadAsDouble(vRow.Field(dpsColumn(vPrefix, "Size")));
    band.IsService = kvFields::ReadAsBoolean(vRow.Field("ElmIsService"));
    band.ElmAccount = integer("ElmAccount");
    band.ElmAccTax = integer("ElmAccTax");
    band.ElmDirection = integer("ElmDirection");
    band.ElmName = kvFields::ReadAsString(vRow.Field("ElmName"));
    band.MdlData = kvFields::ReadAsString(vRow.Field("MdlData"));
    band.ElmClassID = integer("MatClass");
    if (vByBarcode) band.Barcode = kvFields::ReadAsString(vRow.Field(dpsColumn(vPrefix, "Barcode")));
    const Currency rate = vClasses.OutTaxRate(band.ElmClassID);
    const Currency total = kvFields::ReadAsCurrency(vRow.Field(dpsColumn(vPrefix, "Total")));
    // The total includes tax. With a total of 115 and a rate of 15, the net is 115 * 100 / 115 =
    // 100 and the tax 15; for a quantity of 2 the price is 50.
    vPreTax = total * Currency(100) / (Currency(100) + rate);
    band.TaxRate = rate.ToDouble();
    band.Price = vPreTax.ToDouble() / band.Qnt.ToDouble();
    // Taken as the remainder, not computed from the rate, so net and tax add up to the total
    // exactly.
    band.Tax = total - vPreTax;
    return band;
}

// Works on amounts without sign: vPreTax is expected to be positive, and the sign of the band's
// tax is put back at the end.
void dasPosting::RegisterTaxes(TTaxesBuffer& vTaxes, const TMatClassesItems& vClasses,
                               const TstcBaseBillMuniment& vKind, const TBtmBand& vBand, Currency vPreTax) {
    const Integer direction = vKind.GetDirection();
    const TDataKeyArray taxes = vClasses.CalcTaxes(direction, vKind.Region(), vBand.ElmClassID, vPreTax, false);
    std::vector<std::pair<TTaxRatePair, Currency>> applied;
    for (const TTaxRatePair& pair : vClasses.EnumTaxRates(direction, vKind.Region(), vBand.ElmClassID)) {
        // pair.Tax is the position in the computed taxes; a negative one becomes a huge size_t and
        // fails the bounds test.
        const size_t at = static_cast<size_t>(pair.Tax);
        if (at < taxes.size() && taxes[at].Hit != 0) applied.emplace_back(pair, taxes[at].Value);
    }
    if (applied.empty()) return;
    Currency sum;
    for (const auto& item : applied)
        sum += item.second;
    // The last tax absorbs the difference, so the parts sum to the band's tax. For a tax of 15.00
    // computed as 5.00 and 9.99, the second becomes 10.00.
    applied.back().second += vBand.Tax.Abs() - sum;
    const Currency sign = vBand.Tax < Currency() ? Currency(-1) : Currency(1);
    for (const auto& [pair, value] : applied)
        vTaxes.RegisterTax(vBand.Number, pair.Tax, pair.Rate, value * sign);
}

void dasPosting::RegisterProductionBands(const TKeyArray& vMatModels, TSaleAutoProdBillMuniment& vKind,
                                         TBilWriter& vWriter, Integer vMaterial, Currency vQnt,
                                         const std::vector<double>& vCosts) {
    // A material outside the array, or one without a saved model, is simply not produced.
    if (vMaterial < 0 || static_cast<size_t>(vMaterial) >= vMatModels.size()) return;
    const TKeyRec& saved = vMatModels[static_cast<size_t>(vMaterial)];
    if (saved.Hit == 0 || saved.Code.empty()) return;
    TAutoProdModel model;
    model.LoadFromString(saved.Code);
    const TBilItemModel* first = model.Count() > 0 ? model.GetItem(0) : nullptr;
    if (first == nullptr || first->Qnt() == Currency()) return;
    // The model's first item sets the scale: if it stands for 10 and 5 are sold, each item is made
    // at a ratio of 0.5. The zero test above protects this division, and fabs keeps the ratio from
    // turning negative.
    const double ratio = std::fabs(vQnt.ToDouble() / first->Qnt().ToDouble());
    for (Integer i = 0; i < model.Count(); ++i) {
        TBilItemModel* item = model.GetItem(i);
        if (vKind.UseCostPrice() && item->Qnt() < Currency()) {
            const Integer material = item->Element();
            const double cost = material >= 0 && static_cast<size_t>(material) < vCosts.size()
                                    ? vCosts[static_cast<size_t>(material)]
                                    : 0;
            // Items with a negative quantity are priced at cost times unit size, so 2.5 with a
            // size of 12 gives 30. A material beyond the cost list gets 0.
            item->SetPrice(Currency::FromDouble(cost * item->Size()));
        }
        TBtmBand band = item->CreateBand(ratio);
        band.Account = vWriter.Account();
        band.Branch = vWriter.Branch();
        band.SubAccount = vWriter.SubAccount();
        band.Date = vWriter.Date();
        band.Kind = 100;
        band.Auto = true;
        // Items with a positive quantity go to the bill's warehouse. The others take the first one
        // set among the kind's production warehouse, the model's and the bill's.
        band.Warehouse = item->Qnt() > Currency()
                             ? vWriter.Warehouse()
                             : FirstOf({vKind.ProdWarehouse(), model.Warehouse(), vWriter.Warehouse()});
        vWriter.RegisterBand(band, false);
    }
}

void dasPosting::RegisterSoldLines(TkvcSQLCommand& vLines, const std::function<bool()>& vNext,
                                   std::string_view vPrefix, bool vByBarcode, const TMatClassesItems& vClasses,
                                   const TstcBaseBillMuniment& vKind, const TKeyArray& vMatModels,
                                   TSaleAutoProdBillMuniment* vAutoProd, bool vFacePerLine, TBilWriter& vWriter) {
    std::vector<double> costs;
    // Looked up once ahead of the loop, so all lines share the costs of the bill's date; the list
    // stays empty when cost prices are not used.
    if (vAutoProd != nullptr && vAutoProd->UseCostPrice())
        costs = stcClasses::LookupCosts(*stcClasses::stcAgent(), {}, vWriter.Date(),
                                        vWriter.Warehouse() != 0 ? std::to_string(vWriter.Warehouse()) : std::string(),
                                        0);
    const Integer direction = vKind.GetDirection();
    // vLines must already stand on a row on entry, since vNext is first asked after that row.
    do {
        // Avoids the division by zero in SoldBand. In a do-while loop, continue goes on to the
        // condition, so vNext still advances.
        if (kvFields::ReadAsCurrency(vLines.Field(dpsColumn(vPrefix, "Qnt"))) == Currency()) continue;
        Currency preTax;
        TBtmBand band = SoldBand(vLines, vPrefix, vByBarcode, vClasses, preTax);
        // Uses the element and quantity as read from the row, before Fixup is applied to the band.
        if (vAutoProd != nullptr)
            RegisterProductionBands(vMatModels, *vAutoProd, vWriter, band.Element, band.Qnt, costs);
        (void)band.Fixup(direction);
        vWriter.RegisterBand(band, true);
        // Taxes are filed under band.Number, which SoldBand does not fill, so this call stays
        // after Fixup and RegisterBand.
        RegisterTaxes(vWriter.TaxBuffer(), vClasses, vKind, band, preTax.Abs());
        if (vFacePerLine) vWriter.IncFace();
    } while (vNext());
}

// The credentials keep their names in the request. The hash is neither computed nor compared with
// the data here, so the caller must pass a matching pair.
void dasPosting::FillReportingRequest(TDON_Object& vRequest, const TDON_Object& vCredentials, const std::string& vUUID,
                                      const std::string& vHash, const std::string& vData) {
    for (const char* name : {"binarySecurityToken", "secret", "Portal"})
        vRequest.Add(name, stcZatcaEInvoice::JsonText(&vCredentials, name));
    vRequest.Add("UUID", vUUID);
    vRequest.Add("Hash", vHash);
    vRequest.Add("Data", vData);
    vRequest.Add("Standard", false);
}
