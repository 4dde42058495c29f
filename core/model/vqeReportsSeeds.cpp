// The unit vqeReports: the detail report, the report and descriptor-group
// seeds, the cache of stored reports, and the row and list helpers.

#include "core/model/vqeReports.h"

#include "core/session/vqeSessions.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "framework/engines/prmJson.h"
#include "framework/objects/prmClassesParams.h"

namespace {

const TpmrReportTable vqeDetailReportTable("TvqeDetailReport", &TpmrCustomReport::Table);

// The seed that shows the descriptor groups of one class.
constexpr const char* sDscGroupsCard = "DscGroupsCard";

} // namespace

// ---- the detail report -----------------------------------------------------------------

void TvqeDetailReport::Start() {
    TvqeReport::Start();
    // Cleared before the early return below, so a restart without a command or SQL cannot go on
    // with the rows of the run before; DetailFetch then ends at once.
    FHasRows = false;
    TkvcSQLCommand* command = DetailCMD();
    const std::string sql = DetailSQL();
    if (command == nullptr || sql.empty()) return;
    command->SetSQLText(sql);
    // The parameters belong to the text just set, so binding comes after SetSQLText and before
    // Execute.
    BindDetailParams(*command);
    FHasRows = command->Execute(true);
}

void TvqeDetailReport::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (!FHasRows || command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // Execute already stands on the first row, so the first fetch must not advance or that row
    // would be lost. With rows A and B the first call delivers A, the second moves to B, and the
    // third moves past B and reports the end.
    if (!Fetch.IsFirst()) command->Next();
    if (command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    DoDetailRow(Fetch, *command);
}

// ---- the cache of stored reports -------------------------------------------------------

TvqeReportsCacheItem::TvqeReportsCacheItem(std::string vGroup, TkvcSQLTransaction* vTransaction)
    : FTransaction(vTransaction) {
    SetGroup(vGroup);
}

void TvqeReportsCacheItem::DoInit() {
    TkvcSQLTransaction* transaction = FTransaction;
    // A transaction handed to the constructor wins; otherwise the connected session lends its own.
    // Without either the list stays empty.
    if (transaction == nullptr) {
        TvqeSession* session = vqeSession();
        if (session == nullptr || !session->Connected()) return;
        transaction = session->Transaction();
    }
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"RepID\", \"RepName\", coalesce(\"RepExt\", '') from \"viewReports\" order by \"RepID\"");
    if (!command->Execute(true)) return;
    for (; !command->Done(); command->Next())
        FReports.push_back({kvFields::ReadAsInteger(command->Fields()->Items(0)),
                            kvFields::ReadAsString(command->Fields()->Items(1)),
                            kvFields::ReadAsString(command->Fields()->Items(2))});
    FTransaction = nullptr; // read once; the item does not keep the transaction
}

// A name may occur in several stored reports, and each match adds its text in RepID order, as the
// query sorted them. The comparison is exact, case included; an unknown name gives an empty
// vector.
std::vector<std::string> TvqeReportsCacheItem::Designs(const std::string& vName) const {
    std::vector<std::string> designs;
    for (const TReport& report : FReports)
        if (report.Name == vName) designs.push_back(report.Ext);
    return designs;
}

// The caches own the item and the caller gets a borrowed pointer. An item of the group that is no
// longer valid is not reused: the group is deleted first, then a new item is added.
TvqeReportsCacheItem* TvqeReportsCacheItem::Ensure(const std::string& vGroup) {
    TprmCaches* caches = prmEngines::prmCaches();
    for (Integer i = 0; i < caches->Count(); ++i)
        if (auto* item = dynamic_cast<TvqeReportsCacheItem*>(caches->Items(i)); item != nullptr &&
                                                                                  item->Group() == vGroup &&
                                                                                  item->IsValid())
            return item;
    caches->DeleteGroup(vGroup);
    std::unique_ptr<TvqeReportsCacheItem> made = rtl::New<TvqeReportsCacheItem>(vGroup);
    // Taken before the move, after which made no longer holds the item.
    TvqeReportsCacheItem* item = made.get();
    caches->Add(std::move(made));
    return item;
}

// ---- the descriptor-group seeds --------------------------------------------------------

TvqeDscGroupSeedItem::TvqeDscGroupSeedItem(std::string vName, std::string vDscGuid)
    : TSeedItem(std::move(vName)), FDscGuid(std::move(vDscGuid)) {}

// The descriptor guid is copied when the source is of this type too; from another seed type the
// base part is taken and the present guid stays.
void TvqeDscGroupSeedItem::Assign(const TSeedItem& Source) {
    TSeedItem::Assign(Source);
    if (const auto* other = dynamic_cast<const TvqeDscGroupSeedItem*>(&Source)) FDscGuid = other->FDscGuid;
}

void TvqeDscGroupSeedItem::DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) {
    // A fresh set receives the caller's values, so the caller's own set is not changed. DscGuid is
    // written after the merge and therefore overrides one the caller passed.
    const std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    if (vParams) params->Merge(vParams.get());
    params->GetParam("DscGuid")->SetAsString(FDscGuid);
    vResult = prmEngines::SeedList()->Execute(sDscGroupsCard, params);
}

Integer TvqeDscGroupSeedItem::CreateSeeds(TSeedItems* vItems, const std::string& vParent) {
    if (vItems == nullptr) return 0;
    Integer added = 0;
    const TvqeDscGuids& guids = vqeDscGuids();
    for (Integer i = 0; i < guids.Count(); ++i) {
        const TvqeDscGuidItem& item = guids.Items(i);
        const std::string name = SeedNameOf(item.Guid);
        // Skipping names already in the list lets this run again over the same list: a second call
        // with unchanged guids adds nothing and returns 0.
        if (item.Guid.empty() || vItems->Find(name) != nullptr) continue;
        TvqeDscGroupSeedItem* seed = TSeedItem::Create<TvqeDscGroupSeedItem>(vItems, name, item.Guid);
        seed->SetCaption(item.Title());
        seed->SetParent(vParent);
        ++added;
    }
    return added;
}

// ---- helpers ---------------------------------------------------------------------------

Int64 TpmrRowHelper::RefID(const TkvrRow& vRow) {
    // The tag counts as the id when the data holds "Guid" as well and the tag is a number. A row
    // with Guid "x" and Tag 12 gives 12; with Tag 12 alone it gives the row's own ID. A tag held
    // as an exact integer is returned without the cast.
    const TDON_Object* data = vRow.JData();
    if (data != nullptr && data->FindItem("Guid") != nullptr)
        if (const auto* tag = dynamic_cast<const TDON_Number*>(data->FindItem("Tag")))
            return tag->HasExactInteger() ? tag->ExactInteger() : static_cast<Int64>(tag->Value());
    return vRow.ID();
}

std::string TVQLItemsHelper::AsJsonObject(TVQLItems& vItems) {
    return prmJson::jsonWriteObject(&vItems);
}

std::string TVQLItemsHelper::AsJsonArray(TVQLItems& vItems) {
    // The separator goes before every element but the first, so no items give "[]" and two give
    // "[a,", a line break and "b]".
    std::string json = "[";
    for (Integer i = 0; i < vItems.Count(); ++i) {
        if (i > 0) json += ",\n";
        json += prmJson::jsonWriteObject(vItems.GetItem(i));
    }
    return json + "]";
}
