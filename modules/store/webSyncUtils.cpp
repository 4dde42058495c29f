/*
 * Turns paid web orders into stock bills, each with a voucher, descriptor values and, where the
 * site maps the payment, a payment record. ExecData syncs the web users and opens the transaction;
 * SyncData(Int64) locks the pending orders and loads the lookups; SyncData(string) reads each
 * order into a TwordData and hands it to SyncBill. SyncBill fills a TBilWriter and passes the
 * written bill's id on to WriteDescriptors and BuildBillVoucher. FBarcodes, FWebSites, FMatClasses
 * and FSettings exist only during a run, and the billing steps dereference them unchecked. A
 * journal of 0 leaves one order pending, while an exception ends the whole run.
 */
#include "modules/store/webSyncUtils.h"

#include "modules/store/stfAgent.h"
#include "modules/store/stfClassesLists.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesPayments.h"

#include "core/users/vqClasses.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmStrings.h"
#include "framework/params/pmpClassesJson.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <cmath>
#include <memory>

namespace {

// Throws both for a missing session and for one that is not connected, so callers can use the
// reference without checks of their own.
TvqeSession& RequireSession() {
    TvqeSession* session = vqeSession();
    if (session == nullptr || !session->Connected()) throw Exception("The web orders need an open session");
    return *session;
}

// Id 0 means "no kind" and is answered without a look-up; a missing session also gives nullptr
// here instead of the exception RequireSession raises.
TCustomMunimentItem* SessionKind(Integer vID) {
    TvqeSession* session = vqeSession();
    return vID == 0 || session == nullptr ? nullptr : session->Muniments().GetMunItem(vID);
}

std::string Text(TkvcSQLCommand& vRow, const char* vName) {
    return kvFields::ReadAsString(vRow.Fields()->FieldByName(vName));
}

// The delivery address's members of its WusadData object; nothing for text
// that is no JSON object.
void ReadAddressData(TwordData& vData, const std::string& vJson) {
    // Every early return in this function comes before the first assignment, so the address fields
    // are either all read from the object or all left as they were.
    if (vJson.empty()) return;
    std::unique_ptr<TDON_Value> value;
    // A malformed address must not stop the billing: an exception leaving here would end the run
    // and roll back the other orders with it.
    try {
        value = kvDON::JsonParseValueString(vJson, {});
    } catch (const std::exception&) {
        return;
    }
    // Valid JSON of another type, such as an array or a number, ends here too; the cast of a null
    // pointer also gives null.
    if (dynamic_cast<TDON_Object*>(value.get()) == nullptr) return;
    const auto member = [&](const char* vName) { return TJSONValueHelper::GetAsString(value.get(), vName); };
    vData.BilPhone = member("WusadPhone");
    vData.BilState = member("WusadState");
    vData.BilCity = member("WusadCity");
    vData.BilDistrict = member("WusadDistrict");
    vData.BilAddress = member("WusadAddress");
    vData.BilPostCode = member("WusadPostCode");
    vData.BilCompany = member("WusadCompany");
    vData.BilTaxNumber = member("WusadTaxNumber");
    vData.BilTaxRegion = member("WusadTaxRegion");
    vData.BilIDNumber = member("WusadIDNumber");
}

// The coupon as the bill's descriptor shows it: "code – name [rate%]".
std::string CouponText(const std::string& vCode, const std::string& vName, double vRate) {
    // %g writes no trailing zeros and %% is a literal percent sign: a rate of 12.5 ends the text
    // with "[12.5%]", a rate of 10 with "[10%]".
    return rtl::Format("%s [%g%%]", {prmStrings::MergeCode(vCode, vName), vRate});
}

} // namespace

// --- the order ----------------------------------------------------------------------------------

TCustomMunimentItem* TwordData::MunItem() const {
    // Stays 0 without a site, without an entry for TaxRegion, or when the entry's Tag is itself 0;
    // all three take the fallback below.
    Integer candidate = 0;
    if (Site != nullptr) {
        const TKeyRec region = Site->GetRegionData(TaxRegion);
        if (region.Hit != 0) candidate = region.Tag;
    }
    // With a region Tag of 7 and a SaleMuniment of 3 the kind is 7; with a Tag of 0 it is 3;
    // without a site it is 0, which SessionKind turns into nullptr.
    const Integer kind = candidate != 0 ? candidate : (Site != nullptr ? Site->Data().SaleMuniment() : 0);
    return SessionKind(kind);
}

// Gives the same nullptr for no kind at all and for a kind of another class, so SyncBill needs
// only one check.
TstcBaseBillMuniment* TwordData::stcMunItem() const {
    return dynamic_cast<TstcBaseBillMuniment*>(MunItem());
}

// The buyer's own account wins, and the kind is looked up only when there is none. An order with
// neither account nor kind gives 0 and is therefore logged by SyncBill as an invalid account, not
// as an invalid muniment.
Integer TwordData::stcAccount() const {
    if (Account != 0) return Account;
    const TstcBaseBillMuniment* kind = stcMunItem();
    return kind != nullptr ? kind->Account() : 0;
}

Integer TwordData::PayMunID() const {
    return Site == nullptr || PayGuid.empty() ? 0 : Site->Data().PayMuns().FindData(PayGuid);
}

// nullptr is a normal answer: BuildBillVoucher then writes the voucher and leaves out the payment.
TPaymentMuniment* TwordData::PayMunItem() const {
    return dynamic_cast<TPaymentMuniment*>(SessionKind(PayMunID()));
}

// --- the run ------------------------------------------------------------------------------------

TwebSyncer::~TwebSyncer() = default;

// Asked from the session at each call and not kept in a member, so the commands of a run go
// through the session's current transaction.
TkvcSQLTransaction& TwebSyncer::Transaction() const {
    TkvcSQLTransaction* transaction = RequireSession().Transaction();
    if (transaction == nullptr) throw Exception("The web orders need an open session");
    return *transaction;
}

void TwebSyncer::Execute(Int64 vID) {
    ExecData(vID);
}

// WebSyncUsers comes before the order query because that query reads WusrAccount; an account made
// later would be missed, and the bill would fall back to the kind's default account.
void TwebSyncer::ExecData(Int64 vID) {
    TstfAgent* agent = stfClasses::stfAgent();
    if (agent == nullptr) throw Exception("The web orders need the store agent");
    (void)agent->WebSyncUsers();
    prmClasses::LogBeginTick();
    prmEngines::ShowStatus(prmLangs::_("syncplug->msgSyncData"));
    // Hides the status text from a destructor, so it goes away on the normal return and on the
    // rethrow alike.
    struct THideStatus {
        ~THideStatus() { prmEngines::HideStatus(); }
    } hideStatus;
    try {
        // Everything inside the lambda belongs to one transaction level. WebSyncUsers stays
        // outside it, so a failed run does not take the new accounts back.
        prmDB::TRExecute(Transaction(), [&] { SyncData(vID); });
    } catch (const std::exception& E) {
        (void)prmClasses::LogEndTick(std::string());
        // The tick begun above is ended on this path as well, with an empty text, before the error
        // is logged and raised again with its original type.
        prmClasses::LogErr(rtl::Format("SyncMobileBills [%s] ................. Error", {std::string(E.what())}));
        throw;
    }
    (void)prmClasses::LogEndTick("sync data");
}

// coalesce makes a null flag count as false. Without it "not null" would be null in SQL, and an
// order whose flag was never set would not be picked.
std::string TwebSyncer::PickSQL(Int64 vID) {
    // A journal, a deletion or a cancellation ends an order however the web
    // shop keeps WordIsSynced: none of them is billed (again).
    std::string sql = "select \"WordID\" from \"WebOrders\" where not coalesce(\"WordIsSynced\", false) and "
                      "\"WordJournal\" is null and not coalesce(\"WordIsDeleted\", false) and not "
                      "coalesce(\"WordIsCanceled\", false) and \"WordPayRefID\" is not null and ";
    // For vID 42 this adds "WordID" = 42 and lets states 1 and 2 through; for vID 0 only state 2
    // passes. The id is an integer, so it can be joined into the text without quoting.
    if (vID != 0)
        sql += "\"WordID\" = " + std::to_string(vID) + " and \"WordState\" = any('{1, 2}')";
    else
        sql += "\"WordState\" = 2";
    // Rows are locked in ascending id order, so two runs that overlap take their locks in the same
    // sequence and do not deadlock on each other's orders.
    return sql + " order by \"WordID\" for update";
}

// Picks the ids first and loads the lookups only if there are any, then runs the string overload
// between loading and releasing them.
void TwebSyncer::SyncData(Int64 vID) {
    std::string ids;
    {
        // The block destroys the pick command before the billing starts. The row locks belong to
        // the transaction, not to the command, so they stay.
        std::unique_ptr<TkvcSQLCommand> pick = Transaction().CreateCommand(PickSQL(vID));
        for (bool more = pick->Execute(true); more && !pick->Done(); more = pick->Next())
            ids += (ids.empty() ? "" : ",") + std::to_string(kvFields::ReadAsInt64(pick->Fields()->Items(0)));
    }
    // An idle run ends here, before the barcodes and sites are loaded and without needing the
    // stock agent.
    if (ids.empty()) return;
    TstcAgent* stock = stcClasses::stcAgent();
    if (stock == nullptr) throw Exception("The web orders need the stock agent");
    FBarcodes = std::make_unique<TstcBarcodeHashList>();
    FWebSites = std::make_unique<TwebSites>();
    try {
        FBarcodes->Load(Transaction());
        FWebSites->Load(Transaction());
        FMatClasses = std::make_unique<TMatClassesItems>(stock->Transaction());
        FSettings = rtl::New<TwebSettings>();
        // The models and expenses are plain values, assigned anew by each run that picked orders;
        // the four pointers are the members released below.
        FMatModels = stock->BuildMatModels();
        FAccExpenses = stock->BuildAccExpenses();
        // Builds a PostgreSQL array literal, such as "{5,9,12}" for three picked orders, and by
        // its string type selects the other SyncData overload.
        SyncData("{" + ids + "}");
    } catch (...) {
        // The same four members are released on failure and on success. A lookup added to the
        // loading above belongs in both lists, or it would outlive the run on one of the paths.
        FBarcodes.reset();
        FWebSites.reset();
        FMatClasses.reset();
        FSettings.reset();
        throw;
    }
    FBarcodes.reset();
    FWebSites.reset();
    FMatClasses.reset();
    FSettings.reset();
}

// The orders are read again by id because this query has outer joins, and PostgreSQL rejects "for
// update" on their nullable side. The left joins keep an order that has no address, country, user
// or coupon row.
void TwebSyncer::SyncData(const std::string& vIDs) {
    TvqeSession& session = RequireSession();
    std::unique_ptr<TkvcSQLCommand> orders = Transaction().CreateCommand(
        "select \"WordID\", \"WordUser\", \"WordSite\", \"WordWarehouse\", \"WordTaxRegion\", \"WordCur\", "
        "\"WordEqu\", \"WordTotal\", \"WordCount\", \"WordDoc\", \"WordNote\", \"WordCreateDate\", \"WordCode\", "
        "\"WordState\", \"WordCoupon\", \"WorpyPayName\", \"WorpyPayGuid\", \"WorpyDoc\", \"WorpyNote\", "
        "\"WorpyCreateDate\", \"WusrAccount\", \"WusadUserName\", \"WusadData\", \"WbcnName\", \"WcopCode\", "
        "\"WcopName\", \"WcopDiscountRate\" from \"WebOrders\"\n"
        "left join \"WordPayments\" on \"WorpyID\" = \"WordPayRefID\"\n"
        "left join \"WusrAddresses\" on \"WusadID\" = \"WordAddress\"\n"
        "left join \"WebCountries\" on \"WbcnID\" = \"WusadWebCountry\"\n"
        "left join \"WebUsers\" on \"WusrID\" = \"WordUser\"\n"
        "left join \"WsitCoupons\" on \"WcopSite\" = \"WordSite\" and \"WcopID\" = \"WordCoupon\"\n"
        "where \"WordID\" = any(?IDs::bigint[])");
    kvFields::WriteAsString(orders->Param("IDs"), vIDs);
    std::unique_ptr<TkvcSQLCommand> accept = Transaction().CreateCommand(
        "insert into \"WordLogs\" (\"WorlgOrder\", \"WorlgClass\", \"WorlgData\", \"WorlgGUID\", \"WorlgRefID\", "
        "\"WorlgAppSession\", \"WorlgNote\") values (?Order, 100, 2, 'ORVIK', null, ?Session, ?Note)");
    // Session and Note are the same for the whole run and are bound once; only Order changes from
    // row to row.
    const TUserItem* user = session.LoginUser();
    kvFields::WriteAsForeign(accept->Param("Session"), user != nullptr ? user->SessionID : 0);
    kvFields::WriteAsString(accept->Param("Note"),
                            rtl::Format("ERP Accept [%s]", {user != nullptr ? user->Name : std::string()}));
    std::unique_ptr<TkvcSQLCommand> journal = Transaction().CreateCommand(
        "update \"WebOrders\" set \"WordJournal\" = ?WordJournal where \"WordID\" = ?WordID");

    for (bool more = orders->Execute(true); more && !orders->Done(); more = orders->Next()) {
        TkvcSQLCommand& row = *orders;
        // A new object for each row, so nothing of the previous order, such as its address or
        // coupon, can slip into this one.
        TwordData data;
        data.ID = kvFields::ReadAsInt64(row.Fields()->FieldByName("WordID"));
        data.SiteID = kvFields::ReadAsInteger(row.Fields()->FieldByName("WordSite"));
        data.PayGuid = Text(row, "WorpyPayGuid");
        data.PayName = Text(row, "WorpyPayName");
        data.PayDoc = Text(row, "WorpyDoc");
        data.PayNote = Text(row, "WorpyNote");
        data.PayDate = kvFields::ReadAsDateTime(row.Fields()->FieldByName("WorpyCreateDate"));
        data.Doc = Text(row, "WordDoc");
        data.Note = Text(row, "WordNote");
        data.Account = kvFields::ReadAsInteger(row.Fields()->FieldByName("WusrAccount"));
        // No date stays 0, which the bill refuses.
        if (!kvFields::ReadIsNull(row.Fields()->FieldByName("WordCreateDate")))
            data.Date = rtl::DateOf(kvFields::ReadAsDateTime(row.Fields()->FieldByName("WordCreateDate")));
        data.Cur = kvFields::ReadAsInteger(row.Fields()->FieldByName("WordCur"));
        data.Equ = kvFields::ReadAsDouble(row.Fields()->FieldByName("WordEqu"));
        data.Warehouse = kvFields::ReadAsInteger(row.Fields()->FieldByName("WordWarehouse"));
        data.TaxRegion = kvFields::ReadAsInteger(row.Fields()->FieldByName("WordTaxRegion"));
        data.Total = kvFields::ReadAsCurrency(row.Fields()->FieldByName("WordTotal"));
        data.Count = kvFields::ReadAsInteger(row.Fields()->FieldByName("WordCount"));
        data.CodeID = Text(row, "WordCode");
        data.BilUser = Text(row, "WusadUserName");
        data.BilCountry = Text(row, "WbcnName");
        ReadAddressData(data, Text(row, "WusadData"));
        // The check is needed because CouponText adds its brackets to empty names too; an order
        // without a coupon would otherwise get a non-empty text, which WriteDescriptors would
        // store.
        if (kvFields::ReadAsInteger(row.Fields()->FieldByName("WordCoupon")) != 0)
            data.BilCoupon =
                CouponText(Text(row, "WcopCode"), Text(row, "WcopName"),
                           kvFields::ReadAsCurrency(row.Fields()->FieldByName("WcopDiscountRate")).ToDouble());
        // Points into FWebSites, which therefore has to stay loaded until the loop ends. Site may
        // be null, and its users in TwordData and the bill test for that.
        data.Site = FWebSites->Find(data.SiteID);

        // PickSQL lets state 1 through only for a single given id, so a run over all orders writes
        // no such log row.
        if (kvFields::ReadAsInteger(row.Fields()->FieldByName("WordState")) == 1) {
            kvFields::WriteAsInt64(accept->Param("Order"), data.ID);
            accept->Execute(false);
        }
        const Int64 jur = SyncBill(data);
        // Without a journal the order still matches PickSQL, so a later run picks it up again.
        if (jur == 0) continue;
        kvFields::WriteAsInt64(journal->Param("WordJournal"), jur);
        kvFields::WriteAsInt64(journal->Param("WordID"), data.ID);
        journal->Execute(false);
    }
}

// --- the bill -----------------------------------------------------------------------------------

std::string TwebSyncer::OrderFault(const TwordData& vData) {
    // Tests run in this order and the first fault found is the one reported.
    if (vData.Date.Value == 0) return "no date";
    if (vData.Cur == 0) return "no currency";
    // Written as !(Equ > 0) so that NaN is caught as well, since every comparison with NaN is
    // false; isfinite then catches infinity.
    if (!(vData.Equ > 0) || !std::isfinite(vData.Equ)) return "no rate";
    return {};
}

std::string TwebSyncer::LineFault(const TWortmItem& vLine) {
    if (vLine.Barcode.empty()) return "an empty barcode";
    // Currency() is zero, so quantities of 0 and -2 are both refused while 0.5 passes.
    if (vLine.Qnt <= Currency()) return "a quantity of " + rtl::CurrToStr(vLine.Qnt) + " for " + vLine.Barcode;
    return {};
}

// Returns 0 for an order left waiting and throws for an error that must end the run. The refusals
// all come before Write, so a refused order leaves no part of a bill behind.
Int64 TwebSyncer::SyncBill(const TwordData& vData) {
    const std::string siteName = vData.Site != nullptr ? vData.Site->Name : std::string();
    // An order the bill cannot carry right waits, logged with its site and id.
    const auto refuse = [&](const std::string& vReason) {
        prmClasses::LogErr(rtl::Format("Refused [%s-%d]: %s", {siteName, vData.ID, vReason}));
        return Int64(0);
    };
    if (const std::string fault = OrderFault(vData); !fault.empty()) return refuse(fault);
    const Integer account = vData.stcAccount();
    if (account == 0) {
        prmClasses::LogErr(rtl::Format("Invalid account for [%s-%d]", {siteName, vData.ID}));
        return 0;
    }
    TstcBaseBillMuniment* kind = vData.stcMunItem();
    if (kind == nullptr) {
        prmClasses::LogErr(rtl::Format("Invalid muniment for [%s-%d]", {siteName, vData.ID}));
        return 0;
    }
    const Integer direction = kind->Direction();
    TBilWriter writer;
    // The head is filled before the lines because LookupCosts and RegisterProductionBands read
    // date, warehouse, account and branch back from the writer.
    writer.SetAccount(account);
    writer.SetMuniment(kind->ID());
    writer.SetWarehouse(vData.Warehouse != 0 ? vData.Warehouse : kind->Warehouse());
    // SyncData fills in no branch, so for its orders this is the kind's branch.
    writer.SetBranch(vData.Branch != 0 ? vData.Branch : kind->Branch());
    writer.SetDate(vData.Date);
    writer.SetSubAccount(vData.SubAccount);
    writer.SetAccDealer(vData.AccDealer);
    // The head carries no discount; reductions reach the bill through each line's DiscountRate and
    // Discount.
    writer.SetDiscount(Currency());
    writer.SetCur(vData.Cur);
    writer.SetEqu(vData.Equ);
    writer.SetDoc(vData.Doc);
    // Note "Gift", site "Shop" and code "A17" give "Gift[Shop-A17]", which leads from the bill
    // back to the web order.
    writer.SetNote(rtl::Format("%s[%s-%s]", {vData.Note, siteName, vData.CodeID}));

    // An automatic-production sale makes each line's material from its saved
    // model: the model's lines, scaled to the line, come before it in its face.
    TSaleAutoProdBillMuniment* autoProd =
        kind->AutoProd() ? dynamic_cast<TSaleAutoProdBillMuniment*>(kind) : nullptr;
    // Indexed by material id. Stays empty unless the kind prices at cost, and
    // RegisterProductionBands takes 0 for a material beyond its end.
    std::vector<double> costs;
    if (autoProd != nullptr && autoProd->UseCostPrice())
        costs = stcClasses::LookupCosts(*stcClasses::stcAgent(), {}, writer.Date(),
                                        writer.Warehouse() != 0 ? std::to_string(writer.Warehouse()) : std::string(),
                                        0);

    TWortms lines;
    lines.Load(Transaction(), vData.ID);
    if (lines.Count() == 0) return refuse("no lines");
    for (Integer i = 0; i < lines.Count(); ++i)
        if (const std::string fault = LineFault(*lines.Items(i)); !fault.empty()) return refuse(fault);
    for (Integer i = 0; i < lines.Count(); ++i) {
        const TWortmItem& line = *lines.Items(i);
        const TstcBarcodeHashItem* barcode = FBarcodes->Find(line.Barcode);
        if (barcode == nullptr)
            throw Exception(rtl::Format("ErrBarcode[%s] [%s-%d]", {line.Barcode, siteName, vData.ID}));
        if (autoProd != nullptr) RegisterProductionBands(*autoProd, writer, barcode->Element, line.Qnt, costs);
        TBtmBand band;
        band.Element = barcode->Element;
        band.Unity = barcode->Unity;
        band.Category = barcode->Category;
        band.Variety = barcode->Variety;
        band.UntSize = barcode->UntSize.ToDouble();
        band.ElmClassID = barcode->MatClass;
        band.ElmDirection = barcode->MatDirection;
        band.IsService = barcode->MatIsService;
        band.ElmAccount = barcode->MatElmAccount;
        band.ElmAccTax = barcode->MatElmAccTax;
        band.Barcode = line.Barcode;
        band.Qnt = line.Qnt;
        band.Price = line.Price;
        band.DiscountRate = line.DiscountRate;
        band.Discount = line.Discount;
        band.TaxRate = line.TaxRate.ToDouble();
        band.Tax = line.Tax;
        band.Note = line.Note;
        (void)band.Fixup(direction);
        writer.RegisterBand(band, true);
        // Serial and taxes are filed under the same band.Number, which ties them to this line.
        if (!line.Serial.empty()) writer.SerBuffer().RegisterSerial(band.Number, line.Serial, 0);
        // Each tax of the line's class on the web line's pre-tax amount, signed as the line.
        const TDataKeyArray taxes =
            FMatClasses->CalcTaxes(direction, kind->Region(), band.ElmClassID, line.PreTax(), false);
        // A calculated tax of 15 is registered as -15 when the direction is -1 and as 15 for any
        // other direction.
        const Currency sign = direction == -1 ? Currency(-1) : Currency(1);
        for (const TTaxRatePair& pair : FMatClasses->EnumTaxRates(direction, kind->Region(), band.ElmClassID)) {
            const size_t at = static_cast<size_t>(pair.Tax);
            // The tax id is the index into taxes. A negative id becomes a huge size_t and is
            // skipped by the range test, as is a tax without a hit.
            if (at >= taxes.size() || taxes[at].Hit == 0) continue;
            writer.TaxBuffer().RegisterTax(band.Number, pair.Tax, pair.Rate, taxes[at].Value * sign);
        }
        // Moves on only after the sale line, so the model's lines and the line they produce share
        // one face and the next order line gets its own.
        if (autoProd != nullptr) writer.IncFace();
    }
    // Comes first because the descriptors, the voucher and the payment all refer to the bill's id;
    // on 0 none of them is written.
    const Int64 bill = writer.Write(Transaction());
    if (bill == 0) return 0;
    WriteDescriptors(vData, bill);
    BuildBillVoucher(vData, writer, bill);
    return writer.Journal();
}

// Adds nothing, and raises nothing, when the material has no usable model; the sale line is then
// registered alone.
void TwebSyncer::RegisterProductionBands(TSaleAutoProdBillMuniment& vKind, TBilWriter& vWriter, Integer vMaterial,
                                         Currency vQnt, const std::vector<double>& vCosts) const {
    if (vMaterial < 0 || static_cast<size_t>(vMaterial) >= FMatModels.size()) return;
    const TKeyRec& saved = FMatModels[static_cast<size_t>(vMaterial)];
    if (saved.Hit == 0 || saved.Code.empty()) return;
    TAutoProdModel model;
    model.LoadFromString(saved.Code);
    // The model's first item sets the scale, so a model without items, or with a first quantity of
    // zero, which would be a division by zero below, is left out.
    const TBilItemModel* first = model.Count() > 0 ? model.GetItem(0) : nullptr;
    if (first == nullptr || first->Qnt() == Currency() || vQnt == Currency()) return;
    // Selling 6 of a model whose first item has quantity 2 gives a ratio of 3. The absolute value
    // keeps the ratio positive, so it cannot swap the model's produced and consumed items.
    const double ratio = std::fabs(vQnt.ToDouble() / first->Qnt().ToDouble());
    for (Integer i = 0; i < model.Count(); ++i) {
        TBilItemModel* item = model.GetItem(i);
        // Negative quantities are the consumed items; only these are priced at cost, and produced
        // ones keep the model's price.
        if (vKind.UseCostPrice() && item->Qnt() < Currency()) {
            const Integer material = item->Element();
            const double cost =
                material >= 0 && static_cast<size_t>(material) < vCosts.size() ? vCosts[static_cast<size_t>(material)] : 0;
            // A cost of 5 and a Size of 12 give a price of 60. The item belongs to the local
            // model, so the saved text in FMatModels is unchanged.
            item->SetPrice(Currency::FromDouble(cost * item->Size()));
        }
        TBtmBand band = item->CreateBand(ratio);
        band.Account = vWriter.Account();
        band.Branch = vWriter.Branch();
        band.SubAccount = vWriter.SubAccount();
        band.Date = vWriter.Date();
        band.Kind = 100;
        band.Auto = true;
        // Produced items go into the bill's warehouse. The others take the first non-zero of the
        // kind's, the model's and the bill's: with 0, 4 and 2 they use warehouse 4.
        if (item->Qnt() > Currency())
            band.Warehouse = vWriter.Warehouse();
        else
            band.Warehouse = vKind.ProdWarehouse() != 0 ? vKind.ProdWarehouse()
                             : model.Warehouse() != 0   ? model.Warehouse()
                                                        : vWriter.Warehouse();
        vWriter.RegisterBand(band, false);
    }
}

void TwebSyncer::WriteDescriptors(const TwordData& vData, Int64 vBill) {
    const TwebSettings& s = *FSettings;
    // The position in this table is stored as DscdNumber, so reordering entries or inserting one
    // in the middle changes the numbers of later bills. The pointers refer to vData's strings and
    // copy nothing.
    const std::pair<Integer, const std::string*> values[] = {
        {s.DscBilUser(), &vData.BilUser},         {s.DscBilPhone(), &vData.BilPhone},
        {s.DscBilCountry(), &vData.BilCountry},   {s.DscBilState(), &vData.BilState},
        {s.DscBilCity(), &vData.BilCity},         {s.DscBilDistrict(), &vData.BilDistrict},
        {s.DscBilAddress(), &vData.BilAddress},   {s.DscBilPostCode(), &vData.BilPostCode},
        {s.DscBilCompany(), &vData.BilCompany},   {s.DscBilTaxNumber(), &vData.BilTaxNumber},
        {s.DscBilTaxRegion(), &vData.BilTaxRegion}, {s.DscBilIDNumber(), &vData.BilIDNumber},
        {s.DscBilCoupon(), &vData.BilCoupon}};
    std::unique_ptr<TkvcSQLCommand> insert = Transaction().CreateCommand(
        "insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
        "\"DscdValue\") values ('Bills', 0, ?ID, ?Number, ?Descriptor, ?Value)");
    kvFields::WriteAsInt64(insert->Param("ID"), vBill);
    for (Integer number = 0; number < static_cast<Integer>(std::size(values)); ++number) {
        const auto& [descriptor, value] = values[number];
        // Skips a field whose descriptor setting is 0 or whose text is empty. The number is not
        // closed up: without a phone the rows run 0, 2, 3.
        if (descriptor == 0 || value->empty()) continue;
        kvFields::WriteAsInteger(insert->Param("Number"), number);
        kvFields::WriteAsInteger(insert->Param("Descriptor"), descriptor);
        kvFields::WriteAsString(insert->Param("Value"), *value);
        insert->Execute(false);
    }
}

// Account, branch, date and currency come from the writer and not from vData, so the payment gets
// the values SyncBill settled on, including those taken from the kind.
void TwebSyncer::BuildBillVoucher(const TwordData& vData, TBilWriter& vWriter, Int64 vBill) {
    vWriter.WriteVoucher(Transaction(), vBill, *FMatClasses, FAccExpenses);
    TPaymentMuniment* kind = vData.PayMunItem();
    if (kind == nullptr) return;
    TAccAgent* accounts = vqaClasses::AccAgent();
    // Checked only once a payment is due. The exception rolls back the bill and voucher just
    // written, so no bill is kept without its payment.
    if (accounts == nullptr) throw Exception("The web orders' payments need the accounting agent");
    TPaymentInfo info = TPaymentInfo::Create(kind->ID());
    info.Jur = vWriter.Journal();
    info.RefID = vBill;
    info.AccBenefit = vWriter.Account();
    // The payment kind's own account wins, then the site's cash account: 0 and 1101 give 1101.
    // Without a site the fallback is 0.
    info.AccMove = kind->AccMove() != 0 ? kind->AccMove() : (vData.Site != nullptr ? vData.Site->Data().AccCash() : 0);
    info.AccDealer = vWriter.AccDealer();
    info.Branch = vWriter.Branch();
    info.ToBranch = 0;
    info.SubAccount = vWriter.SubAccount();
    info.Date = vWriter.Date();
    info.DueDate = TDateTime(0);
    info.Cur = vWriter.Cur();
    info.Equ = vWriter.Equ();
    info.Doc = vWriter.Doc();
    info.Note = vWriter.Note();
    // The order's total in its own currency, as the web shop charged it.
    info.Value = vData.Total;
    (void)vqaClasses::WritePayment(*accounts, info);
}
