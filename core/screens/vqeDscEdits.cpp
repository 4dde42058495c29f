#include "core/screens/vqeDscEdits.h"

#include "core/model/vqeDscData.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsTime.h"
#include "framework/controls/prmCtrlsToggles.h"
#include "framework/objects/prmClassesLists.h"

#include "platform/rtl/rtlFormat.h"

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

namespace vqeDscEdits {

TprmTypedEditClass FindEditClass(const std::string& vClassName) {
    if (vClassName.empty()) return nullptr;
    return TClassRegistry<TWinControl>::Instance().Find(vClassName);
}

bool PresetListEdit(TWinControl* vEdit, Integer vDescriptor, const std::string& vText, const std::string& vData) {
    if (auto* list = dynamic_cast<TvqeDscListEdit*>(vEdit)) {
        list->Descriptor = vDescriptor;
        list->SetInfo(vText, rtl::StrToInt64Def(vData, 0));
        return true;
    }
    if (auto* multi = dynamic_cast<TvqeDscListMultiEdit*>(vEdit)) {
        multi->Descriptor = vDescriptor;
        multi->IDList().Clear();
        for (const Integer id : prmClasses::TextToIntArray(vData)) multi->IDList().Add(id);
        multi->SetText(vText);
        return true;
    }
    return false;
}

} // namespace vqeDscEdits

namespace {

// The editors of the core's descriptor types and record filters.
struct TEditClassesRegistrar {
    TEditClassesRegistrar() {
        using vqeDscEdits::RegisterEditClass;
        RegisterEditClass<TprmEdit>("TprmEdit");
        RegisterEditClass<TprmCheckBox>("TprmCheckBox");
        RegisterEditClass<TprmNumberEdit>("TprmNumberEdit");
        RegisterEditClass<TprmDateEdit>("TprmDateEdit");
        RegisterEditClass<TprmTimeEdit>("TprmTimeEdit");
        RegisterEditClass<TvqeDscListEdit>("TvqeDscListEdit");
        RegisterEditClass<TvqeDscListMultiEdit>("TvqeDscListMultiEdit");
        RegisterEditClass<TvqeElementsEdit>("TvqeElementsEdit");
        RegisterEditClass<TvqeMunimentsEdit>("TvqeMunimentsEdit");
        RegisterEditClass<TvqeMunGroupsEdit>("TvqeMunGroupsEdit");
        RegisterEditClass<TvqeChildUsersEdit>("TvqeChildUsersEdit");
        RegisterEditClass<TvqeLockFilterBox>("TvqeLockFilterBox");
        RegisterEditClass<TvqeDepartmentsEdit>("TvqeDepartmentsEdit");
    }
} editClassesRegistrar;

} // namespace
