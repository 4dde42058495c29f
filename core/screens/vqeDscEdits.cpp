#include "core/screens/vqeDscEdits.h"

#include "core/screens/vqeDscData.h"

TvqeDescriptorsEdit::TvqeDescriptorsEdit() {
    SetTableName("Descriptors");
    KeyField = "DscID";
    NameField = "DscName";
    CodeField = "DscCode";
}

void TvqeDescriptorsEdit::IncludeDscGuids(const std::vector<std::string>& vGuids) {
    FDscGuids.insert(FDscGuids.end(), vGuids.begin(), vGuids.end());
}

void TvqeDescriptorsEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeLookupEdit::DoGatherSQL(vGather);
    if (!FDscGuids.empty())
        vGather.FilterCustom(TSQLText("\"DscGuids\" && ") +
                             prmSQL::SQLStr(vqeDscData::GuidsArrayText(FDscGuids)) + "::text[]");
}

TvqeDscGroupsEdit::TvqeDscGroupsEdit() {
    SetTableName("DscGroups");
    KeyField = "DcgID";
    NameField = "DcgName";
}

void TvqeDscGroupsEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeLookupEdit::DoGatherSQL(vGather);
    if (!DcgGuid.empty()) vGather.FilterStr(TSQLName("DcgGuid"), DcgGuid);
}

TvqeDscListEdit::TvqeDscListEdit() {
    SetTableName("DscLists");
    KeyField = "DclID";
    NameField = "DclName";
}

void TvqeDscListEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeLookupEdit::DoGatherSQL(vGather);
    if (Descriptor != 0) vGather.FilterNumber(TSQLName("DclDescriptor"), static_cast<Int64>(Descriptor));
}

TvqeSelectDataInfo TvqeDscListMultiEdit::DoGetSelectInfo() {
    TvqeSelectDataInfo info("DscLists");
    info.IDField = "DclID";
    info.NameField = "DclName";
    info.Filter = prmSQL::FormatSQL("\"DclDescriptor\" = %d", {Descriptor});
    return info;
}
