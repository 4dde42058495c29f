/*
 * Two seeds carry the settings with which the elements tree and the element groups card are
 * opened. Assign copies the settings from one seed to another, and DoUpdateExecuteParams writes
 * them as named values into the parameters for the form. DoAcceptSingleForm compares a form's
 * table with the seed's to tell whether that form suits it. A new setting therefore has to be
 * added to both Assign and DoUpdateExecuteParams.
 */
#include "core/screens/vqeDBCtrls.h"

#include "core/screens/ElementsTree.h"
#include "core/screens/ElmGroupsCard.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlUnicode.h"

namespace {

// Takes pointers so that the braced lists at the calls copy no strings. Each pointer must be
// non-null, since it is dereferenced here.
void AddTexts(const std::shared_ptr<IMiscParams>& vParams,
              std::initializer_list<std::pair<const char*, const std::string*>> vTexts) {
    for (const auto& [name, value] : vTexts)
        vParams->AddValue(name, TValue::From(*value));
}

} // namespace

// ---------------------------------------------------------------- TvqeTreeSeed

TvqeTreeSeed::TvqeTreeSeed(std::string vName)
    : TprmSingleFormSeed(std::move(vName), TprmFormSeed::FormClassOf<TElementsTreeForm>()) {
    SetCaption(std::string(vqeElementsTree::Caption));
}

void TvqeTreeSeed::Assign(const TSeedItem& Source) {
    TprmSingleFormSeed::Assign(Source);
    const auto* seed = dynamic_cast<const TvqeTreeSeed*>(&Source);
    // A source of another seed type hands over just the inherited part; the fields below keep
    // their values.
    if (seed == nullptr) return;
    TableName = seed->TableName;
    ChainGuid = seed->ChainGuid;
    ReportName = seed->ReportName;
    FieldDepartment = seed->FieldDepartment;
    FieldInUse = seed->FieldInUse;
    FieldBalance = seed->FieldBalance;
}

void TvqeTreeSeed::DoUpdateExecuteParams(const std::shared_ptr<IMiscParams>& vParams) {
    TprmSingleFormSeed::DoUpdateExecuteParams(vParams);
    AddTexts(vParams, {{"TableName", &TableName},
                       {"FieldDepartment", &FieldDepartment},
                       {"FieldInUse", &FieldInUse},
                       {"FieldBalance", &FieldBalance},
                       {"ReportName", &ReportName},
                       {"ChainGuid", &ChainGuid}});
}

bool TvqeTreeSeed::DoAcceptSingleForm(TCustomForm* vForm, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    auto* form = dynamic_cast<TElementsTreeForm*>(vForm);
    // Only the table decides, ignoring case: a seed for "Elements" accepts a form showing
    // "ELEMENTS", even if its report name or chain differ. A form of another class gives a null
    // cast and is refused.
    return form != nullptr && rtl::AnsiSameText(form->ElmTree().TableName, TableName);
}

// ---------------------------------------------------------------- TvqeElmGroupsSeed

TvqeElmGroupsSeed::TvqeElmGroupsSeed(std::string vName)
    : TprmSingleFormSeed(std::move(vName), TprmFormSeed::FormClassOf<TElmGroupsCardForm>()) {
    SetCaption(std::string(vqeElmGroupsCard::Caption));
}

void TvqeElmGroupsSeed::Assign(const TSeedItem& Source) {
    TprmSingleFormSeed::Assign(Source);
    const auto* seed = dynamic_cast<const TvqeElmGroupsSeed*>(&Source);
    if (seed == nullptr) return;
    TableName = seed->TableName;
    ChainGuid = seed->ChainGuid;
}

void TvqeElmGroupsSeed::DoUpdateExecuteParams(const std::shared_ptr<IMiscParams>& vParams) {
    // The inherited values go in first, then this seed's own.
    TprmSingleFormSeed::DoUpdateExecuteParams(vParams);
    AddTexts(vParams, {{"TableName", &TableName}, {"ChainGuid", &ChainGuid}});
}

bool TvqeElmGroupsSeed::DoAcceptSingleForm(TCustomForm* vForm, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    auto* form = dynamic_cast<TElmGroupsCardForm*>(vForm);
    // The same test as for the tree, made against the table the card reports.
    return form != nullptr && rtl::AnsiSameText(form->EmgTable(), TableName);
}
