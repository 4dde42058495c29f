// The bill line label and tax prints (part of the unit stcReports).

#include "modules/stock/reports/stcReportsLabels.h"

#include "modules/stock/agent/stccross.h"

#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkGraphics.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

const TpmrReportTable stcrlbBarcodePrintTable("TrepBarcodePrint", &TpmrCustomReport::Table);
const TpmrReportTable stcrlbBtmTaxesTable("TrepBtmTaxes", &TpmrCustomReport::Table);

} // namespace

// ---- TrepBarcodePrint ----------------------------------------------------------------------------

void TrepBarcodePrint::Start() {
    // Emptied before the base starts and again in Finish: pictures are kept for one run, so a
    // later run reads them anew and nothing holds them in between.
    FPictures.clear();
    TrepBilItems::Start();
}

void TrepBarcodePrint::Finish() {
    FPictures.clear();
    TrepBilItems::Finish();
}

void TrepBarcodePrint::DoGatherSQL(TvqaGather& vGather) {
    TrepBilItems::DoGatherSQL(vGather);
    // "AttOID" and "AttName" are shown in no cell of their own; the "MbrImage" cell uses them to
    // read the picture.
    vGather.RegisterField(std::vector<TSQLName>{"MbrBarcode", "MbrPrice", "MbrNote", "AttName", "AttOID"});
    // Decides how a line finds its barcode records. In the second form an empty category or
    // variety is compared as 0, because in SQL null = null is not true: a line with a null
    // category still meets a record with null or 0.
    if (prmUseBtmBarcode)
        // Only lines that carry a barcode, matched on it.
        vGather.RegisterJoin(TSQLText("inner join \"MatBarcodes\" on \"MbrBarcode\" = \"BtmBarcode\" and "
                                      "coalesce(\"BtmBarcode\", '') <> ''"));
    else
        vGather.RegisterJoin(TSQLText("left join \"MatBarcodes\" on \"MbrElement\" = \"BtmElement\" and \"MbrUnity\" = "
                                      "\"BtmUnity\" and coalesce(\"MbrCategory\", 0) = coalesce(\"BtmCategory\", 0) "
                                      "and coalesce(\"MbrVariety\", 0) = coalesce(\"BtmVariety\", 0)"));
    // Refers to "MbrImage" and so must follow the join of "MatBarcodes". As a left join it keeps
    // records without a picture.
    vGather.RegisterJoin(TSQLText("left join \"Attachments\" on \"AttID\" = \"MbrImage\""));
}

std::shared_ptr<const TPicture> TrepBarcodePrint::Picture(const std::string& vKey, const std::string& vName) {
    if (vKey.empty()) return nullptr;
    // A stored null is returned as well, so a key that gave no picture is not tried again in the
    // same run. The name is not part of the cache key: the one passed on the first read is used.
    if (const auto found = FPictures.find(vKey); found != FPictures.end()) return found->second;
    std::shared_ptr<const TPicture> picture = CreateOIDImage(vKey, vName);
    FPictures.emplace(vKey, picture);
    return picture;
}

void TrepBarcodePrint::DoInitLayouts(TpmrGroups* AGroups) {
    TrepBilItems::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        AGroups->CreateLayout("Bills", vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
    };
    // Wraps a cell handler so that it runs while there is a current row; otherwise the cell is
    // left as it is. The handler is moved into the closure, which outlives this method.
    const auto onRow = [this](std::function<void(TkvrCell*)> vFill) -> TOnRequest {
        return [this, vFill = std::move(vFill)](TkvrCell* vCell) {
            if (HasRow()) vFill(vCell);
        };
    };
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    add(text, "Barcode", onRow([this](TkvrCell* vCell) {
            // The barcode on the line wins over the record's: a line with "111" and a record with
            // "222" prints "111", and a line without one prints "222".
            const std::string own = kvFields::ReadAsString(Field("BtmBarcode"));
            vCell->SetAsString(!own.empty() ? own : kvFields::ReadAsString(Field("MbrBarcode")));
        }));
    // Empty on a line without a barcode record.
    add(text, "MbrPrice", onRow([this](TkvrCell* vCell) {
            const TkvcField* price = Field("MbrPrice");
            // A null price leaves the cell empty instead of showing 0, so a missing price can be
            // told from a price of zero.
            if (price != nullptr && !price->GetIsNull()) vCell->SetAsCurrency(kvFields::ReadAsCurrency(price));
        }));
    add(text, "MbrNote",
        onRow([this](TkvrCell* vCell) { vCell->SetAsString(kvFields::ReadAsString(Field("MbrNote"))); }));
    add(LayoutClassOf<TstcPictureLayout>(), "MbrImage", onRow([this](TkvrCell* vCell) {
            // The store's key of the picture; the large object's number in the database's own store.
            const std::string key = rtl::Trim(kvFields::ReadAsString(Field("AttOID")));
            Int64 number = 0;
            // A key that is not a number gives 0 as the cell's data, but the key itself is still
            // used below to read the picture.
            if (!rtl::TryStrToInt64(key, number)) number = 0;
            vCell->SetDataID(number);
            // The number is set on whatever cell comes in; the key, the tag and the picture need a
            // picture cell and a key that is not empty.
            auto* cell = dynamic_cast<TstcPictureCell*>(vCell);
            if (cell == nullptr || key.empty()) return;
            cell->Data = key;
            cell->Tag = number;
            cell->Picture = Picture(key, kvFields::ReadAsString(Field("AttName")));
        }));
}

// ---- TrepBtmTaxes --------------------------------------------------------------------------------

void TrepBtmTaxes::DoGatherSQL(TvqaGather& vGather) {
    TrepBilItems::DoGatherSQL(vGather);
    // Matches on bill and line number, so a line with two tax rows is listed twice, with the
    // line's own columns repeated. The base adds no tax joins of its own here because
    // UseTaxLayouts is false.
    vGather.RegisterJoin(
        TSQLText("inner join \"BtmTaxes\" on \"BtxMaster\" = \"BtmMaster\" and \"BtxNumber\" = \"BtmNumber\""));
    vGather.RegisterField(std::vector<TSQLName>{"BtxTax", "BtxTaxRate", "BtxTaxValue"});
}

void TrepBtmTaxes::DoInitLayouts(TpmrGroups* AGroups) {
    TrepBilItems::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        AGroups->CreateLayout("Bills", vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
    };
    // The row's tax id as data and a text of its tax; "" for an id the taxes lack.
    const auto tax = [this](std::function<std::string(const TMatTaxesItem&)> vText) -> TOnRequest {
        return [this, vText = std::move(vText)](TkvrCell* vCell) {
            if (!HasRow()) return;
            const Integer id = IntOf("BtxTax");
            vCell->SetDataID(id);
            // Looked up when the cell is requested, once for each of the cells that use this
            // handler. The id is set as data before the lookup, so it is there even when the tax
            // is not found.
            const TMatTaxesItem* item = GetMatClasses()->Taxes().GetMatTaxes(id);
            vCell->SetAsString(item != nullptr ? vText(*item) : std::string());
        };
    };
    // Rate and value are read from the tax row itself, so they show even when the tax id is not
    // among the classes' taxes.
    const auto money = [this](const char* vColumn) -> TOnRequest {
        return [this, vColumn](TkvrCell* vCell) {
            if (HasRow()) vCell->SetAsCurrency(MoneyOf(vColumn));
        };
    };
    const TkvrLayoutClass data = LayoutClassOf<TpmrDataLayout>();
    const TkvrLayoutClass currency = LayoutClassOf<TpmrCurrencyLayout>();
    // Three texts of one tax: all carry the same id as data and differ in the member they show.
    add(data, "BtxTax", tax([](const TMatTaxesItem& vTax) { return vTax.CodeName(); }));
    add(data, "BtxTaxCode", tax([](const TMatTaxesItem& vTax) { return vTax.Code(); }));
    add(data, "BtxTaxName", tax([](const TMatTaxesItem& vTax) { return vTax.Name(); }));
    add(currency, "BtxTaxRate", money("BtxTaxRate"));
    add(currency, "BtxTaxValue", money("BtxTaxValue"));
}
