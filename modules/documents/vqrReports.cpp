#include "modules/documents/vqrReports.h"

#include "modules/documents/vqrClasses.h"

#include "core/users/vqClasses.h"

#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

namespace {
const TpmrReportTable vqrReportTable("TvqrReport", &TpmrCustomReport::Table);
const TpmrReportTable vqrDetailReportTable("TvqrDetailReport", &TpmrCustomReport::Table);
} // namespace

void TvqrReport::FixupParams() {
    TvqeReport::FixupParams();
    if (Params() == nullptr) return;
    const Int64 docID = prmClasses::ParamAsInt64(Params()->ItemOfName("DocID"));
    if (docID != 0) Params()->GetParam("DocIsBook")->SetAsBoolean(LookupDocIsBook(docID));
}

bool TvqrReport::LookupDocIsBook(Int64 vID) {
    if (vID == 0) return false;
    if (TvqrAgent* agent = vqrAgent()) return agent->LookupDocIsBook(vID);
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return false;
    bool result = false;
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("select exists(select 1 from \"Documents\" where \"DocParent\" = ?ID)");
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    if (command->Execute(true) && !command->Done()) result = kvFields::ReadAsBoolean(command->Fields()->Items(0));
    return result;
}

void TvqrReport::DoGatherReportParams() {
    TvqeReport::DoGatherReportParams();
    SetParam("DocID", prmDocID);
    SetParam("DocIsBook", prmDocIsBook, false);
    SetParam("DocName", prmDocName);
    SetParam("DocCode", prmDocCode);
    SetParam("DocType", prmDocType);
    SetParam("Stage", prmStage);
    SetParam("Sign", prmSign);
    SetParam("RefID", prmRefID);
}

void TvqrReport::DoInitDscFilters(TvqeDescriptorsList& vDscList, const TvqlDSCDataList& vDscFilters) {
    TvqeReport::DoInitDscFilters(vDscList, vDscFilters);
    // The values of documents only: an element or a contact of the same id
    // with a matching value must not let a document through.
    prmDscDocFilter = EnumDscIDs(vDscFilters, {vqrClasses::DscArchivesGuid}, 0, false, "Documents");
}

void TvqrReport::InitCacheArrays(TvqrCacheItems vCaches) {
    if (vCaches.Contains(cciDocTypes) && !FDocTypesCached) {
        CacheData("DocTypes", "ElmID", "ElmName");
        FDocTypesCached = true;
    }
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    if (vCaches.Contains(cciArcStages) && FArcStagesArr.empty())
        vqClasses::FillKeyArray(transaction, "ArcStages", "AcsID", "AcsName", FArcStagesArr, {}, "AcsColor");
    if (vCaches.Contains(cciAcsSigns) && FAcsSignsArr.empty())
        vqClasses::FillKeyArray(transaction, "AcsSigns", "AcssID", "AcssName", FAcsSignsArr, {}, "AcssColor");
}

void TvqrDetailReport::InitCache() {
    TvqrReport::InitCache();
    TvqeReport::InitCacheArrays(TvqeCacheItems{cciDescriptors});
}
