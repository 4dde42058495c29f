// Part of the unit stcClasses: the material context of bill entry.

#include "modules/stock/agent/stcClassesMatData.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesBalances.h"
#include "modules/stock/agent/stcClassesBills.h"
#include "modules/stock/agent/stcClassesCosts.h"
#include "modules/stock/agent/stcClassesMatLookups.h"
#include "modules/stock/agent/stcClassesParsers.h"
#include "modules/stock/sfda/sfdaClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/objects/prmStrings.h"
#include "framework/params/pmpClassesJson.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <cmath>
#include <string>

namespace {

// Turns a missing session into an exception here, so the readers below can use the reference
// without a null check of their own.
TvqeSession& MatDataSession(TvqeAgent& vAgent) {
    TvqeSession* session = vAgent.Session();
    if (session == nullptr) throw EprmException("Cannot read the material: the agent has no session");
    return *session;
}

// A discount rate column: -1 when the material has none of its own.
Currency MatDataRate(const TkvCustomField* vField) {
    // A null column becomes -1 so that it stays distinct from a stored 0: UserDiscountRate takes 0
    // as the material's own rate, which allows no discount, and only -1 sends it on to the user's
    // limit.
    return kvFields::ReadIsNull(vField) ? Currency(-1) : kvFields::ReadAsCurrency(vField);
}

// The firm's GTIN descriptor: "DscGTIN" of the track-and-trace settings
// (user option "SFDASettings" of user 0); 0 when not set.
Integer MatDataGTINDescriptor(TvqeSession& vSession) {
    const std::string text = vSession.ReadRegistry("UserOption", 0, "SFDASettings");
    // Both an unset option and a text that yields no JSON value end in 0, and 0 makes
    // TMatData::Create skip the GS1 step altogether.
    if (text.empty()) return 0;
    const std::unique_ptr<TJSONValue> json = pmpClasses::ParseJSONValue(text);
    return json == nullptr ? 0 : TJSONValueHelper::GetAsInteger(json.get(), "DscGTIN");
}

// The firm's scales: the first whose code starts the text cuts it with its
// layout; false when none claims it.
bool MatDataScaleBarcode(TstcAgent& vAgent, std::string_view vText, stcClasses::TScaleBarcode& vFields) {
    // The scale list is built and loaded anew for each text that gets this far, so a changed scale
    // definition takes effect at the next scan without any cache to reset.
    TScaleItems scales(MatDataSession(vAgent));
    scales.Reload();
    const std::unique_ptr<TBarcodeParser> parser = scales.CreateBarcodeParser(std::string(vText));
    // On this path vFields is left untouched; the caller must look at the result before it reads
    // the fields.
    if (parser == nullptr) return false;
    vFields.ElmCode = parser->AsString("ElmCode");
    vFields.ElmBarcode = parser->AsString("ElmBarcode");
    vFields.Qnt = parser->AsCurrency("Qnt");
    vFields.Price = parser->AsCurrency("Price");
    return true;
}

} // namespace

namespace stcClasses {

TScaleBarcodeReader& ScaleBarcodeReader() {
    // One reader is shared by the whole program and created on the first call. Because a reference
    // is returned, assigning to it changes how every later TMatData::Create cuts scale texts,
    // until an empty function is assigned again.
    static TScaleBarcodeReader reader;
    return reader;
}

} // namespace stcClasses

// --- serial numbers -----------------------------------------------------------------------------

TMatSerialNumber* TMatSerialNumber::Create(TMatSerialNumbers& vList, const std::string& vSerial) {
    auto item = std::make_unique<TMatSerialNumber>(vSerial);
    // The raw pointer is taken before the move, since the unique_ptr is empty afterwards. It stays
    // valid only as long as the list keeps the item.
    TMatSerialNumber* added = item.get();
    (void)vList.Add(std::move(item));
    return added;
}

TMatSerialNumber* TMatSerialNumber::Create(TMatData& vData, const std::string& vSerial) {
    // Goes straight to the list, so unlike TMatData::RegisterSerial it also appends an empty
    // serial.
    return Create(vData.Serials(), vSerial);
}

TMatSerialNumber* TMatSerialNumbers::Find(std::string_view vSerial) const {
    // Shares the search of IndexOfSerial, so both agree on case and on which of several duplicates
    // is found.
    const Integer index = IndexOfSerial(vSerial);
    return index < 0 ? nullptr : Items(index);
}

Integer TMatSerialNumbers::IndexOfSerial(std::string_view vSerial) const {
    // A linear search from the front: with "A1", "b2", "B2" in the list, looking for "B2" gives
    // index 1, the first match regardless of case.
    for (Int64 i = 0; i < Count(); ++i)
        if (rtl::SameText(Items(i)->Serial, vSerial)) return static_cast<Integer>(i);
    return -1;
}

std::unique_ptr<TDON_Array> TMatSerialNumbers::AsJson() const {
    auto array = std::make_unique<TDON_Array>(nullptr);
    for (Int64 i = 0; i < Count(); ++i)
        array->Add(Items(i)->Serial);
    return array;
}

// --- reading material information ---------------------------------------------------------------

namespace stc {

// The text is not used to build the query. It only selects this overload, and the caller binds it
// to "?Barcode" before executing.
TSQLGather GatherInfoSQL(TstcAgent& vAgent, std::string_view /*vText*/) {
    TSQLGather gather("MatBarcodes");
    // These columns are named without a table alias. The material's own columns follow with the
    // alias aa, because "Elements" is joined twice more below and brings its own "ElmID",
    // "ElmName" and "ElmCode".
    gather.RegisterField(std::vector<TSQLName>{"MtuExchange", "MbrBarcode", "MbrCategory", "MbrVariety", "MbrBatch",
                                               "MbrCur", "MbrPrice", "MbrNote", "ElmAccount", "ElmAccTax",
                                               "ElmTaxRate", "ElmDirection", "ElmIsService", "MatClass", "MdlData",
                                               "CurName"});
    gather.RegisterField(TSQLText("aa.\"ElmID\", aa.\"ElmName\", aa.\"ElmCode\", aa.\"ElmParent\", aa.\"ElmIsSerial\", "
                                  "aa.\"ElmIsBatch\", aa.\"ElmIsQntPrices\", aa.\"ElmDepartment\", "
                                  "aa.\"ElmDiscountRate\""),
                         {});
    // An inner join, unlike the others: a barcode whose material is not in the view gives no row
    // at all, while a missing category, batch, unit or variety only leaves its columns null.
    gather.RegisterJoin("inner join \"viewMatElements\" aa on aa.\"ElmID\" = \"MbrElement\"");
    // Renamed so that the category, batch, unit and variety can be read by distinct field names;
    // CreateInfo depends on exactly these aliases.
    gather.RegisterField(TSQLText("cc.\"ElmID\" \"CatID\", cc.\"ElmName\" \"CatName\""), {});
    gather.RegisterJoin("left join \"Elements\" cc on cc.\"ElmID\" = \"MbrCategory\"");
    gather.RegisterField(TSQLText("bb.\"ElmID\" \"BatID\", bb.\"ElmCode\" \"BatCode\""), {});
    gather.RegisterJoin("left join \"Elements\" bb on bb.\"ElmID\" = \"MbrBatch\"");
    gather.RegisterField(TSQLText("uu.\"SelmID\" \"UntID\", uu.\"SelmName\" \"UntName\""), {});
    gather.RegisterJoin("left join \"StockElements\" uu on uu.\"SelmID\" = \"MbrUnity\"");
    gather.RegisterField(TSQLText("vv.\"SelmID\" \"VarID\", vv.\"SelmName\" \"VarName\""), {});
    gather.RegisterJoin("left join \"StockElements\" vv on vv.\"SelmID\" = \"MbrVariety\"");
    // Joined on material and unit together, so "MtuExchange" is the size of the unit printed on
    // this barcode, not that of the material's default unit.
    gather.RegisterJoin("left join \"MatUnits\" on \"MtuElement\" = \"MbrElement\" and \"MtuUnity\" = \"MbrUnity\"");
    gather.RegisterJoin("left join \"Models\" on \"MdlGuid\" = 'AutoProd' and \"MdlElement\" = \"MbrElement\"");
    gather.RegisterJoin("Currencies", "CurID", "MbrCur", jtLeft);
    gather.FilterCustom("\"MbrBarcode\" = ?Barcode");
    // A material outside the user's departments yields no row, so to the caller its barcode looks
    // the same as an unknown one.
    vAgent.FilterDepartments(gather, TSQLText("aa.\"ElmDepartment\""));
    return gather;
}

TSQLGather GatherInfoSQL(Integer vPrice) {
    TSQLGather gather("viewMatElements");
    // Number 0 marks the default unit. Restricting the units here, before the join, keeps a
    // material's other units from multiplying its row.
    gather.RegisterWithStatement("\"UntCTE\" as (select \"SelmID\", \"SelmName\", \"MtuElement\", \"MtuExchange\" "
                                 "from \"MatUnits\" left join \"Units\" on \"SelmID\" = \"MtuUnity\" where "
                                 "\"MtuNumber\" = 0)");
    gather.RegisterField(std::vector<TSQLName>{
        "ElmID", "ElmName", "ElmCode", "ElmParent", "ElmIsSerial", "ElmIsBatch", "ElmIsQntPrices", "ElmCategory",
        "ElmDepartment", "ElmAccount", "ElmAccTax", "ElmTaxRate", "ElmDirection", "ElmDiscountRate", "ElmIsService",
        "SelmID", "SelmName", "MtuExchange", "MatClass", "MtpValue", "MdlData"});
    gather.RegisterJoin("UntCTE", "MtuElement", "ElmID", jtLeft);
    gather.RegisterJoin("left join \"Models\" on \"MdlGuid\" = 'AutoProd' and \"MdlElement\" = \"ElmID\"");
    // The price kind is part of the join condition and not of a where clause, so a material
    // without a price of that kind still gives a row, with "MtpValue" null. The price is also
    // matched to the default unit through "SelmID".
    gather.RegisterJoin("left join \"%s\" on \"%s\" = \"%s\" and \"%s\" = \"%s\" and \"%s\" = %d",
                        {TSQLText("MatPrices"), TSQLText("MtpElement"), TSQLText("ElmID"), TSQLText("MtpUnity"),
                         TSQLText("SelmID"), TSQLText("MtpPrice"), vPrice});
    return gather;
}

} // namespace stc

TSQLGather TMatData::GatherInfoSQL(TstcAgent& vAgent, std::string_view vText) {
    return stc::GatherInfoSQL(vAgent, vText);
}

TSQLGather TMatData::GatherInfoSQL(Integer vPrice) {
    return stc::GatherInfoSQL(vPrice);
}

TMatInfo TMatData::CreateInfo(TstcAgent& vAgent, std::string_view vText) {
    TMatInfo info;
    // An empty text returns the cleared record without touching the database.
    if (vText.empty()) return info;
    const TSQLGather gather = stc::GatherInfoSQL(vAgent, vText);
    MatDataSession(vAgent).TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(gather.MakeSelectSQL().str());
        kvFields::WriteAsString(Command.Param("Barcode"), std::string(vText));
        // Only the first row is read. Without one the lambda leaves info cleared, and its ID of 0
        // is what Create tests to go on to the other kinds of code.
        if (!Command.Execute(true) || Command.Done()) return;
        const TkvcFields* f = Command.Fields();
        info.ID = kvFields::ReadAsInteger(f->Field("ElmID"));
        info.Name = kvFields::ReadAsString(f->Field("ElmName"));
        info.Code = kvFields::ReadAsString(f->Field("ElmCode"));
        info.Parent = kvFields::ReadAsInteger(f->Field("ElmParent"));
        info.ClassID = kvFields::ReadAsInteger(f->Field("MatClass"));
        info.UntID = kvFields::ReadAsInteger(f->Field("UntID"));
        info.UntName = kvFields::ReadAsString(f->Field("UntName"));
        info.UntSize = kvFields::ReadAsDouble(f->Field("MtuExchange"));
        info.CatID = kvFields::ReadAsInteger(f->Field("CatID"));
        info.CatName = kvFields::ReadAsString(f->Field("CatName"));
        info.VarID = kvFields::ReadAsInteger(f->Field("VarID"));
        info.VarName = kvFields::ReadAsString(f->Field("VarName"));
        info.BatID = kvFields::ReadAsInteger(f->Field("BatID"));
        info.BatCode = kvFields::ReadAsString(f->Field("BatCode"));
        info.Cur = kvFields::ReadAsInteger(f->Field("MbrCur"));
        // The price comes from the barcode record itself, with its currency in Cur. No price kind
        // plays a part here, in contrast to the record made from a material id.
        info.Price = kvFields::ReadAsDouble(f->Field("MbrPrice"));
        info.Note = kvFields::ReadAsString(f->Field("MbrNote"));
        info.Account = kvFields::ReadAsInteger(f->Field("ElmAccount"));
        info.AccTax = kvFields::ReadAsInteger(f->Field("ElmAccTax"));
        info.TaxRate = kvFields::ReadAsCurrency(f->Field("ElmTaxRate"));
        info.Direction = kvFields::ReadAsInteger(f->Field("ElmDirection"));
        info.IsService = kvFields::ReadAsBoolean(f->Field("ElmIsService"));
        info.IsSerial = kvFields::ReadAsBoolean(f->Field("ElmIsSerial"));
        info.IsBatch = kvFields::ReadAsBoolean(f->Field("ElmIsBatch"));
        info.IsQntPrices = kvFields::ReadAsBoolean(f->Field("ElmIsQntPrices"));
        info.Department = kvFields::ReadAsInteger(f->Field("ElmDepartment"));
        info.DiscountRate = MatDataRate(f->Field("ElmDiscountRate"));
        info.MdlData = kvFields::ReadAsString(f->Field("MdlData"));
        // This query does not select "ElmCategory"; the category tied to the barcode is in CatID
        // and CatName instead.
        info.Category = 0;
        // A plain barcode carries no quantity, so one scan counts as one of the barcode's unit. A
        // scale code may replace this value in Create.
        info.Qnt = Currency(1);
    });
    return info;
}

TMatInfo TMatData::CreateInfo(TstcAgent& vAgent, Integer vID, Integer vPrice) {
    TMatInfo info;
    if (vID == 0) return info;
    TSQLGather gather = stc::GatherInfoSQL(vPrice);
    // The id filter is added here and not in GatherInfoSQL, which leaves the shared description
    // usable for queries that select several materials.
    gather.FilterCustom("\"ElmID\" = ?ID");
    MatDataSession(vAgent).TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(gather.MakeSelectSQL().str());
        kvFields::WriteAsInteger(Command.Param("ID"), vID);
        if (Command.Execute(true) && !Command.Done()) info = CreateInfo(Command);
    });
    return info;
}

// The command must stand on a row of the query built by GatherInfoSQL(vPrice), since the fields
// are read by that query's names. It does not move the row, so a caller can loop over a result.
// The barcode's category, variety, batch, currency and note, and the quantity, are not in that
// query and keep the defaults of TMatInfo.
TMatInfo TMatData::CreateInfo(const TkvcSQLCommand& vCommand) {
    TMatInfo info;
    const TkvcFields* f = vCommand.Fields();
    info.ID = kvFields::ReadAsInteger(f->Field("ElmID"));
    info.Name = kvFields::ReadAsString(f->Field("ElmName"));
    info.Code = kvFields::ReadAsString(f->Field("ElmCode"));
    info.Parent = kvFields::ReadAsInteger(f->Field("ElmParent"));
    info.ClassID = kvFields::ReadAsInteger(f->Field("MatClass"));
    // The unit is the default one and is called "SelmID" here, whereas the barcode query calls it
    // "UntID".
    info.UntID = kvFields::ReadAsInteger(f->Field("SelmID"));
    info.UntName = kvFields::ReadAsString(f->Field("SelmName"));
    info.UntSize = kvFields::ReadAsDouble(f->Field("MtuExchange"));
    info.Category = kvFields::ReadAsInteger(f->Field("ElmCategory"));
    info.Account = kvFields::ReadAsInteger(f->Field("ElmAccount"));
    info.AccTax = kvFields::ReadAsInteger(f->Field("ElmAccTax"));
    info.TaxRate = kvFields::ReadAsCurrency(f->Field("ElmTaxRate"));
    info.Direction = kvFields::ReadAsInteger(f->Field("ElmDirection"));
    info.IsService = kvFields::ReadAsBoolean(f->Field("ElmIsService"));
    info.IsSerial = kvFields::ReadAsBoolean(f->Field("ElmIsSerial"));
    info.IsBatch = kvFields::ReadAsBoolean(f->Field("ElmIsBatch"));
    info.IsQntPrices = kvFields::ReadAsBoolean(f->Field("ElmIsQntPrices"));
    info.Department = kvFields::ReadAsInteger(f->Field("ElmDepartment"));
    info.DiscountRate = MatDataRate(f->Field("ElmDiscountRate"));
    info.MdlData = kvFields::ReadAsString(f->Field("MdlData"));
    info.Price = kvFields::ReadAsDouble(f->Field("MtpValue"));
    return info;
}

// --- contexts -----------------------------------------------------------------------------------

TMatData::TMatData(const TMatInfo& vInfo) : Info(vInfo), FSerials(std::make_unique<TMatSerialNumbers>()) {}

TMatData::~TMatData() = default;

std::unique_ptr<TMatData> TMatData::Create(TstcAgent& vAgent, Integer vID, Integer vPrice) {
    return std::make_unique<TMatData>(CreateInfo(vAgent, vID, vPrice));
}

std::unique_ptr<TMatData> TMatData::Create(const TkvcSQLCommand& vCommand) {
    return std::make_unique<TMatData>(CreateInfo(vCommand));
}

// Tries three readings of the text in turn and keeps the first that applies. vPrice matters only
// where the material is found by id, that is by a scale's material code or a GTIN; a barcode
// brings its own price. The result is never null: callers must test for ID 0 to see that nothing
// matched.
std::unique_ptr<TMatData> TMatData::Create(TstcAgent& vAgent, std::string_view vText, Integer vPrice) {
    // A material barcode first: scale and GS1 codes are tried only when it is none.
    TMatInfo info = CreateInfo(vAgent, vText);
    if (info.ID != 0) return std::make_unique<TMatData>(info);
    bool parsed = false;
    {
        const stcClasses::TScaleBarcodeReader& reader = stcClasses::ScaleBarcodeReader();
        stcClasses::TScaleBarcode scale;
        // An installed reader replaces the firm's scales completely; when it returns false,
        // MatDataScaleBarcode is not asked as well.
        if (reader ? reader(vAgent, vText, scale) : MatDataScaleBarcode(vAgent, vText, scale)) {
            // Set as soon as a scale claims the text, even if no material is found below, so a
            // scale label is never read again as a GS1 code.
            parsed = true;
            // The embedded barcode has precedence. If it is present but unknown, the material code
            // is not tried.
            if (!scale.ElmBarcode.empty())
                info = CreateInfo(vAgent, std::string_view(scale.ElmBarcode));
            else if (!scale.ElmCode.empty()) {
                const Integer id = stcClasses::LookupMatCodeID(vAgent, scale.ElmCode);
                if (id != 0) info = CreateInfo(vAgent, id, vPrice);
            }
            if (info.ID != 0) {
                // Zero means the label did not carry the value. A label with weight 1.25 and price
                // 0 sets Qnt to 1.25 and keeps the price already read with the material.
                if (scale.Qnt != Currency()) info.Qnt = scale.Qnt;
                if (scale.Price != Currency()) info.Price = scale.Price.ToDouble();
            }
        }
    }
    if (!parsed) {
        TvqeSession& session = MatDataSession(vAgent);
        const Integer descriptor = MatDataGTINDescriptor(session);
        if (descriptor != 0) {
            // "01" is the GS1 application identifier of the GTIN. A text without one gives an
            // empty string and ends the search.
            const std::string gtin = TGS1Data::Create(vText).GetData("01");
            if (!gtin.empty()) {
                const Int64 id = session.LookupDscdID("Elements", descriptor, gtin);
                if (id != 0) {
                    info = CreateInfo(vAgent, static_cast<Integer>(id), vPrice);
                    // The record made from an id has no quantity read for it, so it is set to one
                    // as for a plain barcode; a record that was not found stays cleared.
                    if (info.ID != 0) info.Qnt = Currency(1);
                }
            }
        }
    }
    return std::make_unique<TMatData>(info);
}

std::string TMatData::CodeName() const {
    return prmStrings::MergeCode(Info.Code, Info.Name);
}

std::string TMatData::LookupParentName(TvqeAgent& vAgent) const {
    // The name is not kept in Info, so every call looks it up again; keep the result when it is
    // needed repeatedly.
    return vAgent.LookupName("Materials", "ElmID", "ElmName", Info.Parent);
}

void TMatData::LoadBalance(Integer vWarehouse) {
    // The flag belongs to the context and not to a warehouse: after the first call, one with
    // another vWarehouse returns at once and leaves the figures as they are.
    if (Info.BalanceLoaded) return;
    Info.BalanceLoaded = true;
    const TBalance balance = stcClasses::MatWarehouseBalance(Info.ID, vWarehouse);
    // Only debit and credit are taken over; the other parts of Info.Balance keep their values.
    Info.Balance.Debit = balance.Debit;
    Info.Balance.Credit = balance.Credit;
}

void TMatData::LoadCost(TvqeAgent& vAgent, TDateTime vDate, Integer vWarehouse, Int64 vBill) {
    // Has no flag like LoadBalance: each call computes the cost again and overwrites Info.Cost, so
    // it can follow a changed date, warehouse or bill.
    Info.Cost = Currency::FromDouble(stcClasses::LookupElmCost(vAgent, Info.ID, vDate, vWarehouse, vBill));
}

void TMatData::LoadSerials(std::string_view vText) {
    if (vText == "{}" || vText == "[]") return;
    if (!vText.empty() && (vText.front() == '[' || vText.front() == '{')) {
        vText.remove_prefix(1);
        // The check covers a text of one bracket alone, which is already empty here; removing a
        // suffix from an empty view is undefined.
        if (!vText.empty()) vText.remove_suffix(1);
    }
    for (;;) {
        const size_t comma = vText.find(',');
        // With "[A1,,B2]" the loop sees "A1,,B2" and passes on "A1", "" and "B2"; RegisterSerial
        // drops the empty piece, leaving two serials. Blanks are not trimmed, so "A1, B2"
        // registers " B2" with its space. Without a further comma, substr takes the rest of the
        // text.
        RegisterSerial(std::string(vText.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        vText.remove_prefix(comma + 1);
    }
}

void TMatData::RegisterSerial(const std::string& vSerial) {
    if (!vSerial.empty()) (void)TMatSerialNumber::Create(*FSerials, vSerial);
}

void TMatData::UpdateBand(TBtmBand& vBand) const {
    // Overwrites these fields of the line even when the context matched nothing, so the line then
    // receives the cleared record's values.
    vBand.IsService = Info.IsService;
    vBand.ElmAccount = Info.Account;
    vBand.ElmAccTax = Info.AccTax;
    vBand.ElmDirection = Info.Direction;
    vBand.ElmClassID = Info.ClassID;
    vBand.MdlData = Info.MdlData;
}

double TMatData::UserDiscountRate(const TstcAgent& vAgent) const {
    // A rate of 15 gives 0.15. The material's rate wins even when the user's limit is lower: with
    // 15 on the material and 5 for the user the result is still 0.15; only a material without a
    // rate gets 0.05.
    if (Info.DiscountRate != Currency(-1)) return (Info.DiscountRate / Currency(100)).ToDouble();
    if (vAgent.UserOptions.LimitDiscount) return (vAgent.UserOptions.DiscountRate / Currency(100)).ToDouble();
    return -1;
}

void TMatData::ShowCard() const {
    (void)prmEngines::SeedList()->Execute(Info.IsService ? "MatServicesCard" : "MaterialsCard", Int64{Info.ID});
}

// --- the list -----------------------------------------------------------------------------------

TMatData* TMatDataItems::Add(std::unique_ptr<TMatData> vData) {
    // The back pointer is set before ownership passes to the list. It is a plain pointer that does
    // not keep the list alive.
    vData->FItems = this;
    TMatData* added = vData.get();
    (void)TprmObjectList<TMatData>::Add(std::move(vData));
    return added;
}

TMatData* TMatDataItems::Find(Integer vID) const {
    // Contexts of unmatched texts have ID 0 and may be in the list, so without this check a search
    // for 0 could return one of them.
    if (vID == 0) return nullptr;
    for (Int64 i = 0; i < Count(); ++i)
        if (Items(i)->ID() == vID) return Items(i);
    return nullptr;
}
