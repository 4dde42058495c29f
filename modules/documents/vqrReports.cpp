/*
 * Gives the documents reports their common parameters, name caches and the handling of the detail
 * query. A derived report clears the binds and composes its statement; the filter helpers put a
 * placeholder into the text and keep a value under the same name. ExecuteDetail then sets the
 * text, binds the values and runs the command. DetailNext walks the rows, and DetailField and the
 * descriptor requests read the current one. Only names tie the statement to its values, so old
 * binds must be cleared before a new statement is composed.
 */
#include "modules/documents/vqrReports.h"

#include "modules/documents/vqrClasses.h"

#include "core/users/vqClasses.h"

#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

namespace {
const TpmrReportTable vqrReportTable("TvqrReport", &TpmrCustomReport::Table);
const TpmrReportTable vqrDetailReportTable("TvqrDetailReport", &TpmrCustomReport::Table);
} // namespace

// With "DocID" 0 the parameter "DocIsBook" keeps whatever the caller passed; otherwise it is
// overwritten by the looked-up answer.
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
    // A select of exists gives one row holding a boolean, also when there are no sub-documents, so
    // the first field is the whole answer.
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

// The document types go into a cache shared with other names, where being empty or not says
// nothing about them, so a flag records the load. The two arrays belong to this class and are
// tested for being empty; one whose table has no rows is therefore queried again at the next call.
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

// ---- bound values and the detail command ----------------------------------------------------

void TvqrReport::ClearBinds() {
    FBindTexts.clear();
    FBindDates.clear();
}

// A name bound twice keeps both entries. BindParams writes them in order, so the later value
// stands.
void TvqrReport::BindText(const std::string& vName, const std::string& vValue) {
    FBindTexts.emplace_back(vName, vValue);
}

void TvqrReport::BindDate(const std::string& vName, TDateTime vValue) {
    FBindDates.emplace_back(vName, vValue);
}

// A value whose name the command does not know is skipped.
void TvqrReport::BindParams(TkvcSQLCommand& vCommand) const {
    for (const auto& [name, value] : FBindTexts)
        if (TkvcParam* param = vCommand.Param(name)) kvFields::WriteAsString(param, value);
    for (const auto& [name, value] : FBindDates)
        if (TkvcParam* param = vCommand.Param(name)) kvFields::WriteAsDateTime(param, value);
}

namespace {

// A like pattern finding vValue anywhere: its own wild cards and the escape
// character are escaped.
std::string vqrReportsContains(const std::string& vValue) {
    std::string pattern = "%";
    for (const char c : vValue) {
        // The value 50%_a gives the pattern %50\%\_a%, which finds that exact text and not just a
        // 50 followed by anything.
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

} // namespace

// vExpression and vName become part of the statement itself, while vValue travels only as a bound
// value. Two calls for one statement need different names, or both conditions would read the same
// parameter.
void TvqrReport::FilterContains(TSQLGather& vGather, const std::string& vExpression, const std::string& vName,
                                const std::string& vValue) {
    if (vValue.empty()) return;
    vGather.FilterCustom(TSQLText::Trusted(vExpression + " like ?" + vName));
    BindText(vName, vqrReportsContains(vValue));
}

void TvqrReport::FilterWords(TSQLGather& vGather, const std::string& vExpression, const std::string& vName,
                             const std::string& vValue) {
    Integer index = 0;
    std::string word;
    // Numbers only real words: for the name W the value "red  car" binds W0 as %red% and W1 as
    // %car%, and the second blank uses up no number.
    const auto flush = [&] {
        if (word.empty()) return;
        FilterContains(vGather, vExpression, vName + std::to_string(index++), word);
        word.clear();
    };
    for (const char c : vValue) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            flush();
        else
            word += c;
    }
    // The last word has no blank after it, so it is taken here.
    flush();
}

bool TvqrReport::DesignShows(const std::string& vName) const {
    // The sections' design cells as they stand now, also when edited since the design was loaded.
    TkvrLayoutList layouts;
    if (Sections() != nullptr) Sections()->EnumLayouts(layouts);
    for (Integer i = 0; i < layouts.Count(); ++i)
        if (rtl::SameText(layouts.Items(i)->Name(), vName)) return true;
    return false;
}

bool TvqrReport::DesignShowsDescriptor(Integer vID, const std::string& vGuid) const {
    TkvrLayoutList layouts;
    if (Sections() != nullptr) Sections()->EnumLayouts(layouts);
    return layouts.FindLayout(vID, vGuid) != nullptr;
}

bool TvqrReport::DetailNext(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr || !command->Executed() || command->Fields() == nullptr) {
        Fetch.AcceptMode = acmEof;
        return false;
    }
    // An executed command already stands on its first row, so the first fetch must not move it or
    // that row would be lost. With three rows, fetches two and three move on, and the fourth finds
    // the end.
    if (!Fetch.IsFirst()) command->Next();
    if (command->Done()) {
        Fetch.AcceptMode = acmEof;
        return false;
    }
    return true;
}

const TkvCustomField* TvqrReport::DetailField(const std::string& vName) const {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr || command->Fields() == nullptr) return nullptr;
    return command->Fields()->Field(vName);
}

// The returned function keeps a copy of the family but only a pointer to the report, so the report
// must live as long as the function is used. A missing or null field leaves the cell untouched.
TOnRequest TvqrReport::DescriptorRequest(const std::string& vGuid) {
    return [this, vGuid](TkvrCell* Cell) {
        const TkvrLayout* layout = Cell != nullptr ? Cell->Layout() : nullptr;
        if (layout == nullptr || layout->Guid() != vGuid) return;
        const TkvCustomField* field = DetailField(vqeClasses::DscField(layout->Number(), vGuid, false));
        if (field != nullptr && !field->GetIsNull()) Cell->SetAsString(kvFields::ReadAsString(field));
    };
}

// The text comes first because the parameters are looked up by name in the command that holds it.
// An empty text leaves the command as it was.
void TvqrReport::ExecuteDetail(const std::string& vSQL) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr || vSQL.empty()) return;
    command->SetSQLText(vSQL);
    BindParams(*command);
    (void)command->Execute(true);
}
