/*
 * Fills a modal form from the stored options profile and writes the profile back when the form
 * closes with mrOk. PactLookups ties twelve profile keys to their look-ups, and the destructor,
 * LoadData and SaveData all walk that one list; PactDays is a plain number edit and is handled
 * beside it. Loading sits in DoStartUp as well as in DoPactOptions, and saving sits in DoClose, so
 * a form opened through the registered seed works without DoPactOptions.
 */
#include "modules/store/plugin/PactOptions.h"

#include "modules/store/stfClasses.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <utility>
#include <vector>

using prmLangs::_;

namespace {

// The key each look-up holds, in the profile's order (PactDays aside).
std::vector<std::pair<const char*, TprmLookupEdit*>> PactLookups(TPactOptionsForm& vForm) {
    // The pointers lead into vForm, so the list must not outlive the form. A new look-up needs an
    // entry here to be loaded, saved and detached, and a row in the constructor's table to be
    // placed.
    return {{"DevParent", &vForm.DevParentEdit},
            {"MdlParent", &vForm.MdlParentEdit},
            {"EmpParent", &vForm.EmpParentEdit},
            {"MdlCountDsc", &vForm.MdlCountDscEdit},
            {"UpCostDsc", &vForm.UpCostDscEdit},
            {"DownCostDsc", &vForm.DownCostDscEdit},
            {"DepreciationDsc", &vForm.DepreciationDscEdit},
            {"WeightDsc", &vForm.WeightDscEdit},
            {"StandardTimeDsc", &vForm.StandardTimeDscEdit},
            {"StandardCountDsc", &vForm.StandardCountDscEdit},
            {"UpTimeMat", &vForm.UpTimeMatEdit},
            {"DownTimeMat", &vForm.DownTimeMatEdit}};
}

} // namespace

TPactOptionsForm::TPactOptionsForm() {
    vqeDialogControls::Frame(*this, "PactOptionsForm", _("خيارات"), 2 * vqaPlace::ColumnWidth + 32,
                             vqaPlace::FirstTop + vqaPlace::RowHeight * 7, true);
    const struct {
        TControl* Control;
        const char* Name;
        const char* Label;
    } rows[] = {{&DevParentEdit, "DevParentEdit", "دفتر الاجهزه"},
                {&MdlParentEdit, "MdlParentEdit", "دفتر القوالب"},
                {&EmpParentEdit, "EmpParentEdit", "دفتر الموظفين"},
                {&MdlCountDscEdit, "MdlCountDscEdit", "واصفه عدد العيون"},
                {&UpCostDscEdit, "UpCostDscEdit", "واصفه كلفه التشغيل"},
                {&DownCostDscEdit, "DownCostDscEdit", "واصفه كلفه الايقاف"},
                {&DepreciationDscEdit, "DepreciationDscEdit", "واصفه الهالك"},
                {&WeightDscEdit, "WeightDscEdit", "واصفه الوزن"},
                {&StandardTimeDscEdit, "StandardTimeDscEdit", "واصفه الزمن القياسي"},
                {&StandardCountDscEdit, "StandardCountDscEdit", "واصفه العدد القياسي"},
                {&UpTimeMatEdit, "UpTimeMatEdit", "ماده التشغيل"},
                {&DownTimeMatEdit, "DownTimeMatEdit", "ماده التوقف"},
                {&PactDaysEdit, "PactDaysEdit", "ايام الفعاليات"}};
    // The controls fill two columns, left then right: index 3 lands in the right column of row 1,
    // and index 12 in the left column of row 6, the last of the seven rows the frame's height
    // allows for.
    Integer index = 0;
    for (const auto& row : rows) {
        // The cast's result is used directly, so each control in the table must derive from
        // TprmCustomEdit.
        auto* edit = dynamic_cast<TprmCustomEdit*>(row.Control);
        edit->SetName(row.Name);
        edit->SetParent(this);
        edit->SetLabelStyle(elsLabel);
        edit->SetLabelWidth(110);
        edit->SetLabelText(row.Label);
        edit->SetBounds(vqaPlace::FirstLeft + (index % 2) * (vqaPlace::ColumnWidth + 16),
                        vqaPlace::FirstTop + vqaPlace::RowHeight * (index / 2), vqaPlace::ColumnWidth, 24);
        ++index;
    }
    for (TvqeElementsEdit* groups : {static_cast<TvqeElementsEdit*>(&DevParentEdit),
                                     static_cast<TvqeElementsEdit*>(&MdlParentEdit),
                                     static_cast<TvqeElementsEdit*>(&EmpParentEdit)})
        groups->SetLeach(lchParents);
    // Mirroring comes last because it works on the bounds set above.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TPactOptionsForm::~TPactOptionsForm() {
    BeforeDestruction();
    // The edits are members and die before the base form does, so they leave their parent first;
    // otherwise the base would still refer to destroyed controls.
    for (const auto& [name, edit] : PactLookups(*this))
        edit->SetParent(nullptr);
    PactDaysEdit.SetParent(nullptr);
}

void TPactOptionsForm::DoStartUp() {
    TstfForm::DoStartUp();
    LoadData();
}

void TPactOptionsForm::DoClose(TCloseAction& Action) {
    // FSaved keeps a second pass through DoClose from writing the profile again.
    if (ModalResult() == mrOk && !FSaved) {
        SaveData();
        FSaved = true;
    }
    TstfForm::DoClose(Action);
}

void TPactOptionsForm::LoadData() {
    TPactOptions options = TPactOptionsHelper::Load();
    // A key the profile lacks reads as 0, the same value a cleared control stores.
    const auto value = [&](const char* vName) {
        const PDataString found = options.Find(vName);
        return found ? found.AsInt64() : Int64(0);
    };
    for (const auto& [name, edit] : PactLookups(*this))
        edit->SetData(value(name));
    const Int64 days = value("PactDays");
    PactDaysEdit.SetText(days == 0 ? std::string() : std::to_string(days));
}

void TPactOptionsForm::SaveData() {
    TPactOptions options;
    for (const auto& [name, edit] : PactLookups(*this))
        options.Force(name).SetAsInt64(edit->Data());
    // Text that is not a whole number counts as 0: " 30 " stores 30, while "abc" stores 0 and
    // shows as an empty edit after the next load.
    options.Force("PactDays").SetAsInteger(rtl::StrToIntDef(rtl::Trim(PactDaysEdit.Text()), 0));
    TPactOptionsHelper::Save(options);
}

namespace PactOptions {

bool DoPactOptions() {
    auto* form = TprmForm::CreateModal<TPactOptionsForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->LoadData();
    return form->ShowModal() == mrOk;
}

void RegisterSeed(TSeedItems* vSeeds) {
    // Registering twice is harmless, as a seed already present under this name is kept.
    if (vSeeds == nullptr || vSeeds->Find(SeedName) != nullptr) return;
    auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, SeedName, TprmFormSeed::FormClassOf<TPactOptionsForm>());
    seed->SetCaption("خيارات فعاليات الانتاج");
    seed->SetParent("ctaTools");
    seed->SetPrivilege("Cards");
    seed->SetSecurityLevel(slUser);
    seed->SetIsModal(true);
}

} // namespace PactOptions
