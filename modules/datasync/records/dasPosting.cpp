/*
 * Turns staged sale lines into bill bands with their taxes and production bands, and manages the
 * staged rows that are set aside from posting. RegisterSoldLines drives the first part: for each
 * line it builds a band, adds the bands of the material's production model and passes everything
 * to the caller's bill writer. PostInTransaction runs a posting callback under a database lock.
 * The set-aside functions share the table DasSetAsides, keyed by kind and staged id.
 * PostInTransaction and SetAside start and end their own transaction, while the release, drop and
 * remap functions work in the caller's.
 */
#include "modules/datasync/records/dasPosting.h"

#include "modules/stock/einvoice/stcZatcaEInvoice.h"

#include "framework/database/prmPostgre.h"
#include "framework/objects/prmClassesLogger.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlUnicode.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace {

// The staged tables name the same columns with different prefixes: "Cbltm" and "Qnt" give
// "CbltmQnt".
std::string dpsColumn(std::string_view vPrefix, std::string_view vName) {
    return std::string(vPrefix) + std::string(vName);
}

} // namespace

// Used for fallbacks where 0 means not set: {0, 5, 7} gives 5, and an empty or all-zero list gives
// 0.
Integer dasPosting::FirstOf(std::initializer_list<Integer> vValues) {
    for (const Integer value : vValues)
        if (value != 0) return value;
    return 0;
}

// Answers false for these four kinds only; the comparison ignores case, and a kind not listed here
// gets true.
bool dasPosting::VoucherOfBillAlone(const TstcBaseBillMuniment& vKind) {
    for (const char* guid : {"TransBill", "InOutBill", "ProdBill", "SaleAutoProdBill"})
        if (rtl::SameText(vKind.Guid(), guid)) return false;
    return true;
}

// Builds the band of the current row and splits its tax-inclusive total. The quantity must not be
// 0, as the price is divided by it; RegisterSoldLines skips such rows beforehand. The pre-tax
// amount goes back through vPreTax with the sign of the total.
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
    // The material's columns carry no prefix, so the caller's select must supply them under these
    // names for either staged table.
    band.IsService = kvFields::ReadAsBoolean(vRow.Field("ElmIsService"));
    band.ElmAccount = integer("ElmAccount");
    band.ElmAccTax = integer("ElmAccTax");
    band.ElmDirection = integer("ElmDirection");
    band.ElmName = kvFields::ReadAsString(vRow.Field("ElmName"));
    band.MdlData = kvFields::ReadAsString(vRow.Field("MdlData"));
    band.ElmClassID = integer("MatClass");
    // Read only on request, so a select made without the barcode column can be used with
    // vByBarcode false.
    if (vByBarcode) band.Barcode = kvFields::ReadAsString(vRow.Field(dpsColumn(vPrefix, "Barcode")));
    const Currency rate = vClasses.OutTaxRate(band.ElmClassID);
    const Currency total = kvFields::ReadAsCurrency(vRow.Field(dpsColumn(vPrefix, "Total")));
    // A total of 115 at a rate of 15 gives 115 * 100 / 115 = 100 before tax and 15 of tax; with a
    // quantity of 4 the price is 25.
    vPreTax = total * Currency(100) / (Currency(100) + rate);
    band.TaxRate = rate.ToDouble();
    band.Price = vPreTax.ToDouble() / band.Qnt.ToDouble();
    // Taken as the difference, not computed from the rate, so that pre-tax and tax add up exactly
    // to the total whatever the rounding.
    band.Tax = total - vPreTax;
    return band;
}

// Splits the band's tax over the single taxes of its class. vPreTax is expected without sign, as
// the sign is taken from the band's tax and put back at the end.
void dasPosting::RegisterTaxes(TTaxesBuffer& vTaxes, const TMatClassesItems& vClasses,
                               const TstcBaseBillMuniment& vKind, const TBtmBand& vBand, Currency vPreTax) {
    const Integer direction = vKind.GetDirection();
    const TDataKeyArray taxes = vClasses.CalcTaxes(direction, vKind.Region(), vBand.ElmClassID, vPreTax, false);
    std::vector<std::pair<TTaxRatePair, Currency>> applied;
    for (const TTaxRatePair& pair : vClasses.EnumTaxRates(direction, vKind.Region(), vBand.ElmClassID)) {
        // The calculated taxes are indexed by tax key. A negative key becomes a huge size_t and
        // fails the bound test, so it is passed over like a tax without a hit.
        const size_t at = static_cast<size_t>(pair.Tax);
        if (at < taxes.size() && taxes[at].Hit != 0) applied.emplace_back(pair, taxes[at].Value);
    }
    // Without this return, back() below would be called on an empty vector, which is undefined.
    if (applied.empty()) return;
    Currency sum;
    for (const auto& item : applied)
        sum += item.second;
    // The last tax absorbs the rounding difference so that the parts equal the band's tax. For a
    // band tax of -15 with parts 10 and 4.99, the last becomes 5, and -10 and -5 are registered.
    applied.back().second += vBand.Tax.Abs() - sum;
    const Currency sign = vBand.Tax < Currency() ? Currency(-1) : Currency(1);
    for (const auto& [pair, value] : applied)
        vTaxes.RegisterTax(vBand.Number, pair.Tax, pair.Rate, value * sign);
}

// Adds the bands of the material's saved production model, scaled to the sold quantity. A material
// outside the array, without a model, or whose model has no first item or a first quantity of 0
// adds nothing and raises no error.
void dasPosting::RegisterProductionBands(const TKeyArray& vMatModels, TSaleAutoProdBillMuniment& vKind,
                                         TBilWriter& vWriter, Integer vMaterial, Currency vQnt,
                                         const std::vector<double>& vCosts) {
    if (vMaterial < 0 || static_cast<size_t>(vMaterial) >= vMatModels.size()) return;
    const TKeyRec& saved = vMatModels[static_cast<size_t>(vMaterial)];
    if (saved.Hit == 0 || saved.Code.empty()) return;
    TAutoProdModel model;
    model.LoadFromString(saved.Code);
    const TBilItemModel* first = model.Count() > 0 ? model.GetItem(0) : nullptr;
    if (first == nullptr || first->Qnt() == Currency()) return;
    // The first item sets the scale: 6 sold against a first quantity of 2 gives 3. A returned
    // quantity of -6 also gives 3, so the ratio never turns the items' signs.
    const double ratio = std::fabs(vQnt.ToDouble() / first->Qnt().ToDouble());
    for (Integer i = 0; i < model.Count(); ++i) {
        TBilItemModel* item = model.GetItem(i);
        // Only items with a negative quantity take the cost price; a material without an entry in
        // vCosts costs 0. The price is set before CreateBand makes the band from the item, and it
        // changes only this call's own copy of the model.
        if (vKind.UseCostPrice() && item->Qnt() < Currency()) {
            const Integer material = item->Element();
            const double cost = material >= 0 && static_cast<size_t>(material) < vCosts.size()
                                    ? vCosts[static_cast<size_t>(material)]
                                    : 0;
            item->SetPrice(Currency::FromDouble(cost * item->Size()));
        }
        TBtmBand band = item->CreateBand(ratio);
        band.Account = vWriter.Account();
        band.Branch = vWriter.Branch();
        band.SubAccount = vWriter.SubAccount();
        band.Date = vWriter.Date();
        band.Kind = 100;
        band.Auto = true;
        // Items with a positive quantity go to the bill's warehouse. The others, 0 included, use
        // the first one set of the kind's, the model's and the bill's.
        band.Warehouse = item->Qnt() > Currency()
                             ? vWriter.Warehouse()
                             : FirstOf({vKind.ProdWarehouse(), model.Warehouse(), vWriter.Warehouse()});
        vWriter.RegisterBand(band, false);
    }
}

// vLines must already stand on the first line of the bill, because the loop handles a row before
// it asks vNext. vNext moves to the next line and answers false where the bill ends.
void dasPosting::RegisterSoldLines(TkvcSQLCommand& vLines, const std::function<bool()>& vNext,
                                   std::string_view vPrefix, bool vByBarcode, const TMatClassesItems& vClasses,
                                   const TstcBaseBillMuniment& vKind, const TKeyArray& vMatModels,
                                   TSaleAutoProdBillMuniment* vAutoProd, bool vFacePerLine, TBilWriter& vWriter) {
    // Looked up once per bill, at its date and warehouse, and left empty when cost prices are not
    // in use. Warehouse 0 is passed as empty text.
    std::vector<double> costs;
    if (vAutoProd != nullptr && vAutoProd->UseCostPrice())
        costs = stcClasses::LookupCosts(*stcClasses::stcAgent(), {}, vWriter.Date(),
                                        vWriter.Warehouse() != 0 ? std::to_string(vWriter.Warehouse()) : std::string(),
                                        0);
    const Integer direction = vKind.GetDirection();
    do {
        // In a do-while loop continue jumps to the condition, so vNext still runs and the loop
        // moves on. The skip also protects the division by the quantity in SoldBand.
        if (kvFields::ReadAsCurrency(vLines.Field(dpsColumn(vPrefix, "Qnt"))) == Currency()) continue;
        Currency preTax;
        TBtmBand band = SoldBand(vLines, vPrefix, vByBarcode, vClasses, preTax);
        // Runs before Fixup, so the production model is scaled by the quantity as read from the
        // row.
        if (vAutoProd != nullptr)
            RegisterProductionBands(vMatModels, *vAutoProd, vWriter, band.Element, band.Qnt, costs);
        (void)band.Fixup(direction);
        vWriter.RegisterBand(band, true);
        // Comes after RegisterBand because the taxes are registered under the band's Number, which
        // SoldBand leaves unset.
        RegisterTaxes(vWriter.TaxBuffer(), vClasses, vKind, band, preTax.Abs());
        if (vFacePerLine) vWriter.IncFace();
    } while (vNext());
}

// Copies the three credential values under their own names and adds the invoice's values. Standard
// is fixed at false, so the request is not meant for standard invoices.
void dasPosting::FillReportingRequest(TDON_Object& vRequest, const TDON_Object& vCredentials, const std::string& vUUID,
                                      const std::string& vHash, const std::string& vData) {
    for (const char* name : {"binarySecurityToken", "secret", "Portal"})
        vRequest.Add(name, stcZatcaEInvoice::JsonText(&vCredentials, name));
    vRequest.Add("UUID", vUUID);
    vRequest.Add("Hash", vHash);
    vRequest.Add("Data", vData);
    vRequest.Add("Standard", false);
}

// ---- staged rows set aside --------------------------------------------------------------------

std::vector<Int64> dasPosting::StagedIDs(const std::string& vIDs) {
    // Takes each run of digits as an id and whatever lies between as a separator: "{12,7}" gives
    // 12 and 7, and text without digits gives an empty list. A minus sign is dropped, and a number
    // too large for 64 bits makes stoll throw.
    std::vector<Int64> ids;
    size_t at = vIDs.find_first_of("0123456789");
    while (at != std::string::npos) {
        const size_t end = vIDs.find_first_not_of("0123456789", at);
        ids.push_back(std::stoll(vIDs.substr(at, end == std::string::npos ? std::string::npos : end - at)));
        at = end == std::string::npos ? end : vIDs.find_first_of("0123456789", end);
    }
    return ids;
}

// Gives a condition to put into a where clause. It does not look at "DsaDropped", so dropped rows
// stay excluded as well; only deleting the entry lets the staged row through again.
std::string dasPosting::NotSetAside(std::string_view vKind, std::string_view vIDColumn) {
    // The family names are this unit's constants, never outside input.
    return "not exists (select 1 from \"DasSetAsides\" where \"DsaKind\" = '" + std::string(vKind) +
           "' and \"DsaStaged\" = " + std::string(vIDColumn) + ")";
}

// vIDs must be a PostgreSQL array literal such as {12,7}, which unnest turns into one entry per
// id. An id already set aside gets the new reason and date and loses its dropped mark, but keeps
// its "DsaPos". No transaction may be open on vFirm, since this one starts its own.
void dasPosting::SetAside(TkvcSQLTransaction& vFirm, std::string_view vKind, Integer vPos, const std::string& vIDs,
                          const std::string& vReason) {
    // Logged before the insert, so the reason is kept even when the database refuses the entry.
    prmClasses::LogWriteln("%s Pos-%d %s set aside: %s", {std::string(vKind), vPos, vIDs, vReason});
    vFirm.Start();
    try {
        std::unique_ptr<TkvcSQLCommand> command = vFirm.CreateCommand(
            "insert into \"DasSetAsides\" (\"DsaKind\", \"DsaPos\", \"DsaStaged\", \"DsaReason\") select ?Kind, "
            "?Pos, s, ?Reason from unnest(cast(?IDs as bigint[])) s on conflict (\"DsaKind\", \"DsaStaged\") do update "
            "set \"DsaReason\" = excluded.\"DsaReason\", \"DsaCreateDate\" = now(), \"DsaDropped\" = false");
        kvFields::WriteAsString(command->Param("Kind"), std::string(vKind));
        kvFields::WriteAsInteger(command->Param("Pos"), vPos);
        kvFields::WriteAsString(command->Param("Reason"), vReason);
        kvFields::WriteAsString(command->Param("IDs"), vIDs);
        command->Execute();
        command.reset();
        vFirm.Commit();
    } catch (...) {
        // A failed Commit may already have ended the transaction, hence the test before the
        // rollback.
        if (vFirm.Active()) vFirm.Rollback();
        throw;
    }
}

// Runs vPost in a transaction of its own, so vPost must neither commit nor roll back. vReason is
// set only with asFailed. Each returned state leaves the transaction ended, so SetAside can follow
// on the same connection.
dasPosting::TAloneState dasPosting::PostInTransaction(TkvcSQLTransaction& vFirm, const TAloneSettings& vSettings,
                                                     const std::string& vIDs, const std::function<void()>& vPost,
                                                     std::string& vReason) {
    vFirm.Start();
    try {
        // Does not wait for the lock: when another session holds it, nothing is posted. PostgreSQL
        // frees a transaction-level lock at commit or rollback, so no unlock is needed.
        if (!prmPostgre::pgTryAdvisoryXactLock(vFirm, vSettings.LockKey)) {
            prmClasses::LogWriteln(vSettings.LockFail);
            vFirm.Rollback();
            return asLockHeld;
        }
        std::unique_ptr<TkvcSQLCommand> waiting = vFirm.CreateCommand(vSettings.WaitingSQL);
        kvFields::WriteAsString(waiting->Param("IDs"), vIDs);
        // Asked again under the lock, since another session may have posted the rows after the
        // caller read them. The statement must take ?IDs and give a boolean "Waiting"; false or no
        // row skips vPost, yet the answer is still asPosted.
        const bool still = waiting->Execute(true) && kvFields::ReadAsBoolean(waiting->Field("Waiting"));
        waiting.reset();
        if (still) vPost();
        vFirm.Commit();
        return asPosted;
    } catch (const std::exception& E) {
        if (vFirm.Active()) vFirm.Rollback();
        vReason = E.what();
        return asFailed;
    }
}

namespace {

// Each statement passed here must contain both ?Kind and ?Staged, the pair that identifies one
// entry.
std::unique_ptr<TkvcSQLCommand> dpsSetAsideCommand(TkvcSQLTransaction& vFirm, const std::string& vSQL,
                                                   std::string_view vKind, Int64 vStaged) {
    std::unique_ptr<TkvcSQLCommand> command = vFirm.CreateCommand(vSQL);
    kvFields::WriteAsString(command->Param("Kind"), std::string(vKind));
    kvFields::WriteAsInt64(command->Param("Staged"), vStaged);
    return command;
}

// The returning clause yields a row for a changed entry, so Execute(true) tells whether there was
// one. vSQL must therefore end where that clause can be appended.
bool dpsSetAsideChanged(TkvcSQLTransaction& vFirm, const std::string& vSQL, std::string_view vKind, Int64 vStaged) {
    std::unique_ptr<TkvcSQLCommand> command = dpsSetAsideCommand(vFirm, vSQL + " returning 1", vKind, vStaged);
    return command->Execute(true);
}

} // namespace

// Empty text means no entry, but it is also the answer for an entry whose reason is empty.
std::string dasPosting::SetAsideReason(TkvcSQLTransaction& vFirm, std::string_view vKind, Int64 vStaged) {
    std::unique_ptr<TkvcSQLCommand> command = dpsSetAsideCommand(
        vFirm,
        "select \"DsaReason\" from \"DasSetAsides\" where \"DsaKind\" = ?Kind and \"DsaStaged\" = ?Staged", vKind,
        vStaged);
    if (!command->Execute(true)) return {};
    return kvFields::ReadAsString(command->Field("DsaReason"));
}

// Deletes the entry, after which the condition of NotSetAside holds again for the staged row.
// Answers false when there was none.
bool dasPosting::ReleaseSetAside(TkvcSQLTransaction& vFirm, std::string_view vKind, Int64 vStaged) {
    return dpsSetAsideChanged(
        vFirm, "delete from \"DasSetAsides\" where \"DsaKind\" = ?Kind and \"DsaStaged\" = ?Staged", vKind, vStaged);
}

// Marks the entry instead of deleting it, so NotSetAside keeps excluding the staged row. Dropping
// it twice answers true both times.
bool dasPosting::DropSetAside(TkvcSQLTransaction& vFirm, std::string_view vKind, Int64 vStaged) {
    return dpsSetAsideChanged(vFirm,
                              "update \"DasSetAsides\" set \"DsaDropped\" = true where \"DsaKind\" = ?Kind and "
                              "\"DsaStaged\" = ?Staged",
                              vKind, vStaged);
}

Integer dasPosting::RemapSetAside(TkvcSQLTransaction& vFirm, Int64 vStaged, Integer vFrom, Integer vTo) {
    return RemapSetAside(vFirm, SetAsideVqpos, vStaged, vFrom, vTo);
}

// Replaces one material by another in the lines of a single staged bill, then releases the bill if
// a line changed. Any kind other than SetAsideVqpos works on "ShbItems".
Integer dasPosting::RemapSetAside(TkvcSQLTransaction& vFirm, std::string_view vKind, Int64 vStaged, Integer vFrom,
                                  Integer vTo) {
    // The staged lines of each family: its table, its master and its material columns (constants, never input).
    const bool own = vKind == SetAsideVqpos;
    const std::string table = own ? "\"CpblItems\"" : "\"ShbItems\"";
    const std::string master = own ? "\"CbltmMaster\"" : "\"SbtmMaster\"";
    const std::string element = own ? "\"CbltmElement\"" : "\"SbtmElement\"";
    // "is not distinct from" also matches null with null, where = would match nothing. Counting
    // over the update gives one row even when no line changed, with 0.
    std::unique_ptr<TkvcSQLCommand> command = vFirm.CreateCommand(
        "with c as (update " + table + " set " + element + " = ?To where " + master + " = ?Staged and " + element +
        " is not distinct from ?From returning 1) select count(*) "
        "\"Lines\" from c");
    kvFields::WriteAsInt64(command->Param("Staged"), vStaged);
    kvFields::WriteAsInteger(command->Param("From"), vFrom);
    kvFields::WriteAsInteger(command->Param("To"), vTo);
    const Integer lines = command->Execute(true) ? kvFields::ReadAsInteger(command->Field("Lines")) : 0;
    command.reset();
    // With no line changed the reason for setting the bill aside still stands, so the entry is
    // kept. Both statements run in the caller's transaction and take effect together when it
    // commits.
    if (lines > 0) (void)ReleaseSetAside(vFirm, vKind, vStaged);
    return lines;
}
