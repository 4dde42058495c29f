// Module reports: the report base, its menu seed, its parameter form, the
// registry of report forms and the database profiler base. Part of the unit vqClasses.

#include "core/users/vqClasses.h"

#include "framework/database/prmDBProcessed.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"
#include "framework/reports/pmrViewers.h"

#include "platform/toolkit/tkFormMenu.h"
#include "platform/toolkit/tkForms.h"

#include <filesystem>

namespace {

// The command tag by which a report's row loop knows its detail command.
constexpr Int64 DetailCommandTag = 100;

// The design filers find the module reports' base by its name.
const TpmrReportTable VqReportTable("TvqReport");

// Both money and plain floating-point columns take the currency layout, and the three date and
// time types share one layout. Any type not named here is shown as text, so a new data type still
// gets a usable layout.
TkvrLayoutClass LayoutClassFor(TkvDataType vDataType) {
    switch (vDataType) {
    case dtBoolean:
        return kvrClasses::LayoutClassOf<TpmrBooleanLayout>();
    case dtInteger:
        return kvrClasses::LayoutClassOf<TpmrIntegerLayout>();
    case dtCurrency:
    case dtFloat:
        return kvrClasses::LayoutClassOf<TpmrCurrencyLayout>();
    case dtDate:
    case dtTime:
    case dtDateTime:
        return kvrClasses::LayoutClassOf<TpmrDateTimeLayout>();
    default:
        return kvrClasses::LayoutClassOf<TpmrTextLayout>();
    }
}

// The stored designs of a report class made with vParams; the report is freed.
std::unique_ptr<TStringList> StoredDesigns(const TvqReportClass& vReport, std::shared_ptr<IMiscParams> vParams) {
    // The params move into the new report, and the unique_ptr frees it once its designs are
    // listed, so callers must not need the report afterwards. vReport.Create must be set: the
    // callers test the report class first.
    std::unique_ptr<TvqReport> report = vReport.Create(std::move(vParams));
    return pmrClasses::EnumReports(report.get());
}

} // namespace

// ---- the report class reference --------------------------------------------------------

std::string TvqReportClass::Name() const {
    return FName ? FName() : std::string();
}

// Widens the typed factory to one that yields the base report type. The lambda holds its own copy
// of Create, so the result stays usable after this TvqReportClass is gone. An unset factory gives
// an empty class instead of a lambda that would fail when called.
TpmrReportClass TvqReportClass::AsReportClass() const {
    if (!Create) return nullptr;
    return [create = Create](std::shared_ptr<IMiscParams> Params) -> std::unique_ptr<TpmrCustomReport> {
        return create(std::move(Params));
    };
}

// ---- TvqReport -------------------------------------------------------------------------

TvqReport::~TvqReport() = default;

// Gives nullptr when the report was started from a seed of another type or from none.
TvqReportSeed* TvqReport::GetReportSeed() const {
    return dynamic_cast<TvqReportSeed*>(GetSeedItem());
}

// Returns nullptr without a transaction; Start turns that into an exception for the detail
// command.
std::unique_ptr<TkvcSQLCommand> TvqReport::CreateCMD() {
    TkvcSQLTransaction* transaction = Transaction();
    return transaction != nullptr ? transaction->CreateCommand() : nullptr;
}

// Prepares the commands for the row loop. In rmCustom mode neither is created here, so code that
// uses them must allow for null. The other modes get a detail command, and rmHeaderDetail gets a
// header command as well.
void TvqReport::Start() {
    TpmrDesignReport::Start();
    if (ReportMode() != rmCustom) {
        FDetailCMD = CreateCMD();
        if (FDetailCMD == nullptr)
            throw EprmException("Cannot start the report \"" + ReportName() + "\": it has no transaction to read on");
        // Set before any row is read, since the row loop tells its detail command by this tag.
        FDetailCMD->SetTag(DetailCommandTag);
        if (ReportMode() == rmHeaderDetail) FHeaderCMD = CreateCMD();
    }
    // Both counters restart on every run, so a report run twice does not go on from its old
    // positions.
    BigPos = 0;
    SubPos = 0;
}

// The commands were made on the report's transaction, so both are released before the base class
// finishes. Resetting a command that was never made does nothing.
void TvqReport::Finish() {
    FDetailCMD.reset();
    FHeaderCMD.reset();
    TpmrDesignReport::Finish();
}

// Logs the statements of whichever commands exist; both tests are needed because the report mode
// decides which were created.
void TvqReport::DoLoopError() {
    TpmrDesignReport::DoLoopError();
    if (FHeaderCMD) prmDB::LogQuery(*FHeaderCMD);
    if (FDetailCMD) prmDB::LogQuery(*FDetailCMD);
}

// ---- TvqReportSeed ---------------------------------------------------------------------

TvqReportSeed::TvqReportSeed(std::string vName, TvqReportClass vReport)
    : TSeedItem(std::move(vName)), FReport(std::move(vReport)), FFilterIDs(std::make_unique<TprmIntegerList>()) {}

TvqReportSeed::~TvqReportSeed() = default;

// The constructor makes only an empty list; the filter IDs are gathered here, once the base class
// has done its own part.
void TvqReportSeed::Created() {
    TSeedItem::Created();
    DoEnumFilterIDs(*FFilterIDs);
}

// Copies the report class and a clone of the filter list, so the two seeds never share one list. A
// source that is not a report seed hands over only what TSeedItem copies.
void TvqReportSeed::Assign(const TSeedItem& Source) {
    TSeedItem::Assign(Source);
    if (const auto* other = dynamic_cast<const TvqReportSeed*>(&Source)) {
        FReport = other->FReport;
        FFilterIDs = other->FFilterIDs->Clone();
    }
}

// Without a report class the result is an empty list, not null, so DoEnumPrivileges can loop over
// it unchecked. The names come from a temporary report built with the seed's name and the session.
std::unique_ptr<TStringList> TvqReportSeed::EnumReports(TSeedItem* vSeed) const {
    if (!FReport) return std::make_unique<TStringList>();
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("SeedName")->SetAsString(vSeed != nullptr ? vSeed->Name() : std::string());
    params->GetParam("Session")->SetAsObject(prmEngines::prmSession());
    // Only a muniment seed carries a kind's Guid; for other seeds the parameter is not set.
    if (const auto* kind = dynamic_cast<const TvqMunimentSeed*>(vSeed))
        params->GetParam("MunGuid")->SetAsString(kind->MunData.Guid);
    return StoredDesigns(FReport, std::move(params));
}

// Chooses one of three ways in a fixed order: the designer if "DesignReport" is set, the viewer
// for an internal seed or if "Run" is set, otherwise the parameter form. With both parameters set
// the designer wins. Missing params are replaced by a new set, so the later steps can write to it.
void TvqReportSeed::DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& /*vResult*/) {
    if (!FReport) return;
    const std::shared_ptr<IMiscParams> params = vParams ? vParams : prmClasses::MakeParams();
    if (prmClasses::ParamAsBoolean(params->ItemOfName("DesignReport"))) {
        pmrViewers::DesginpmrReport(FReport.AsReportClass(), params);
        return;
    }
    if (Options().Contains(doInternal) || prmClasses::ParamAsBoolean(params->ItemOfName("Run"))) {
        pmrViewers::ViewReport(FReport.AsReportClass(), params);
        return;
    }
    const TvqReportFormClass* formClass = vqClasses::repForms()->FindForm(FReport);
    // A report with no registered form ends here without a message.
    if (formClass == nullptr) return;
    params->GetParam("SeedName")->SetAsString(Name());
    params->GetParam("Session")->SetAsObject(prmEngines::prmSession());
    std::unique_ptr<TvqReportForm> made = formClass->Create();
    // The application takes ownership on the next line, leaving the unique_ptr empty; this plain
    // pointer is what the remaining calls use.
    TvqReportForm* form = made.get();
    tkForms::EnsureApplication().AddForm(std::move(made));
    form->SetCaption(Caption());
    // The form gets its parameters before it is shown, so it does not appear without them.
    form->UpdateParams(params);
    form->Show();
}

// Adds one privilege per stored design, named after the design, then lets the report's form add
// its own. A null vSeed lists the designs for this seed, but the form's EnumPrivileges receives
// vSeed as passed and may therefore see null.
void TvqReportSeed::DoEnumPrivileges(TSeedItem* vSeed, TCustomPrivileges* vItems) {
    TSeedItem::DoEnumPrivileges(vSeed, vItems);
    if (!FReport) return;
    const std::unique_ptr<TStringList> designs = EnumReports(vSeed != nullptr ? vSeed : this);
    for (Integer i = 0; i < designs->Count(); ++i)
        vItems->Add(std::make_unique<TUserPrivilege>(designs->Strings(i), std::string(), std::string()));
    if (const TvqReportFormClass* formClass = vqClasses::repForms()->FindForm(FReport))
        if (formClass->EnumPrivileges) formClass->EnumPrivileges(vSeed, vItems);
}

// ---- the stored designs of a kind's report ---------------------------------------------

std::unique_ptr<TStringList> TCustomMunimentItem::EnumReports() const {
    // Finds the kind's report through the seed registered under its report name. Unlike the seed's
    // EnumReports, this returns nullptr when there is no name, no matching report seed or no
    // report class, so callers must test the result.
    const std::string reportName = ReportName();
    if (reportName.empty()) return nullptr;
    auto* seed = dynamic_cast<TvqReportSeed*>(prmEngines::SeedList()->Find(reportName));
    if (seed == nullptr || !seed->Report()) return nullptr;
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("SeedItem")->SetAsObject(seed);
    params->GetParam("MunGuid")->SetAsString(Guid());
    return StoredDesigns(seed->Report(), std::move(params));
}

// ---- TvqReportForm ---------------------------------------------------------------------

TvqReportForm::TvqReportForm() = default;
TvqReportForm::~TvqReportForm() = default;

TvqReportSeed* TvqReportForm::ReportSeed() {
    return dynamic_cast<TvqReportSeed*>(GetSeedItem());
}

TprmIntegerList* TvqReportForm::FilterIDs() {
    TvqReportSeed* seed = ReportSeed();
    return seed != nullptr ? seed->FilterIDs() : nullptr;
}

// The report class comes from the seed that opened the form; without a report seed it is empty.
TpmrReportClass TvqReportForm::GetReportClass() {
    TvqReportSeed* seed = ReportSeed();
    return seed != nullptr ? seed->Report().AsReportClass() : nullptr;
}

// Puts the export entry at the top of the form menu and routes its command to ExportReportClick.
void TvqReportForm::DoRegisterSysMenu() {
    TpmrReportForm::DoRegisterSysMenu();
    if (TCustomControlHelper(*this).DesigningState()) return;
    // The item and its command number are made once and kept, so a repeated call reuses the same
    // tag.
    if (!FExportReportMnu) {
        FExportReportMnu = std::make_unique<TMenuItem>();
        FExportReportMnu->SetCaption("Export Report");
        FExportReportMnu->SetTag(tkFormMenu::NewCommand());
        FExportReportMnu->OnClick = [this](TMenuItem*) { ExportReportClick(); };
    }
    // The form menu appends only: it is rebuilt with the export entry first.
    TFormMenu& menu = FormMenu();
    // Tags and captions are copied out because Clear below removes the items they are read from.
    // An export entry left by an earlier call is filtered out by its tag, so it is not listed
    // twice.
    std::vector<std::pair<Cardinal, std::string>> entries;
    for (int i = 0; i < menu.Items().Count(); ++i) {
        const TMenuItem* item = menu.Items().Items(i);
        if (item->Tag() != FExportReportMnu->Tag()) entries.emplace_back(Cardinal(item->Tag()), item->Caption());
    }
    menu.Clear();
    menu.Append(Cardinal(FExportReportMnu->Tag()), FExportReportMnu->Caption());
    for (const auto& [command, caption] : entries) {
        if (caption == "-")
            menu.AppendSeparator();
        else
            menu.Append(command, caption);
    }
    // The previous handler moves into the new one, which answers the export command itself and
    // passes every other command on. Without that forwarding the framework's own entries would
    // stop working. With no previous handler, other commands return false.
    menu.OnCommand = [this, framework = std::move(menu.OnCommand)](Cardinal Command) {
        if (FExportReportMnu && Command == Cardinal(FExportReportMnu->Tag())) {
            FExportReportMnu->Click();
            return true;
        }
        return framework && framework(Command);
    };
}

// Writes the design of a report made without parameters to a file in the "reports" folder, named
// after the profiler's report name. Prepare runs before the profiler is fetched; a profiler of
// another type ends the export quietly.
void TvqReportForm::ExportReportClick() {
    const TvqReportSeed* seed = ReportSeed();
    if (seed == nullptr || !seed->Report()) return;
    std::unique_ptr<TvqReport> report = seed->Report().Create(nullptr);
    report->Prepare();
    auto* profiler = dynamic_cast<TpmrCustomVQLProfiler*>(report->Profiler());
    if (profiler == nullptr) return;
    const std::string folder = prmEngines::Core()->GetAppWorkPath() + "reports/";
    // Creates missing parent folders too and accepts an existing folder.
    std::filesystem::create_directories(folder);
    TFileStream file(folder + profiler->ReportName(), fmCreate);
    profiler->SaveToStream(file);
}

// ---- the registry of report forms ------------------------------------------------------

const TvqReportFormClass* TrepFormItems::FindForm(const std::string& vName) const {
    // The comparison ignores case and the first match wins, so a second form registered under the
    // same name is never found here.
    for (const TrepFormItem* item : *this)
        if (rtl::SameText(item->Name(), vName)) return &item->ReportClass();
    return nullptr;
}

// Forms are registered without the first letter of the report's class name: a class named
// "TvqSales" is looked up as "vqSales". The empty test keeps substr from throwing on a class
// without a name.
const TvqReportFormClass* TrepFormItems::FindForm(const TvqReportClass& vReportClass) const {
    const std::string name = vReportClass.Name();
    return name.empty() ? nullptr : FindForm(name.substr(1));
}

// ---- TpmrVQLDBProfiler -----------------------------------------------------------------

void TpmrVQLDBProfiler::SaveReport() {
    TStringStream stream;
    SaveToStream(stream);
    // Writing leaves the position at the end of the stream, so it is rewound for SaveReportStream
    // to read from the start.
    stream.SetPosition(0);
    SaveReportStream(stream);
}

// The base class loads first; a stored stream, if there is one, is then loaded over it. With none,
// the base result stands.
void TpmrVQLDBProfiler::LoadReport() {
    TpmrCustomVQLProfiler::LoadReport();
    if (std::unique_ptr<TStream> stream = CreateReportStream()) LoadFromStream(*stream);
}

// ---- unit routines ---------------------------------------------------------------------

namespace vqClasses {

// The list is built on first call, so units that register forms during static initialisation can
// do so in any order.
TrepFormItems* repForms() {
    static TrepFormItems forms;
    return &forms;
}

void RegisterReportForm(const std::string& vName, TvqReportFormClass vFormClass) {
    repForms()->Add(std::make_unique<TrepFormItem>(vName, std::move(vFormClass)));
}

// Works in two passes: every name is resolved before any layout is created. An unknown field thus
// throws while vGroups is still untouched, rather than leaving some of the layouts behind.
void RegisterCMDLayouts(TkvrGroups* vGroups, const std::string& vGroupName, const TkvcSQLCommand& vCMD,
                        const std::vector<std::string>& vFieldNames) {
    std::vector<const TkvcColumn*> columns;
    for (const std::string& name : vFieldNames) {
        const TkvcColumn* column = vCMD.Columns().Find(name);
        if (column == nullptr) throw EkvcException("Field \"" + name + "\" not found");
        columns.push_back(column);
    }
    for (const TkvcColumn* column : columns)
        vGroups->CreateLayout(vGroupName, LayoutClassFor(column->DataType()), column->Name(), nullptr, std::string());
}

} // namespace vqClasses
