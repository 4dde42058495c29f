/*
 * Publishes the settings of a report as named properties and drives the report from construction
 * through generation to its end. AfterConstruction builds the parameters, row lists, viewers and
 * actions that later steps use; Start then prepares number words and the optional script, new rows
 * pass through AcceptNewRow and HandleNewRow, and Finish hides empty columns before script and
 * browsers see the complete rows. Rows live in three lists (header, items, footer) that are joined
 * again for export. Layouts and requests point at each other between InitRequests and Finish. The
 * explode methods split design cells into parts, and the closing routines fill row data and list
 * reports.
 */
#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrNodes.h"

#include "framework/engines/prmEnginesMenus.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/params/kvrListsCast.h"
#include "framework/params/pmpClasses.h"

#include "platform/rtl/rtlGuid.h"
#include "platform/rtl/rtlStrings.h"

#include <chrono>
#include <limits>

namespace {

// A property of the page settings the report keeps.
// A printing setting of the report; an Integer read from a design is brought
// inside Low..High.
template <typename T>
TPropInfo PrintProp(std::string Name, T TPrintInfo::*Field, int32_t Default,
                    Integer Low = std::numeric_limits<Integer>::min(),
                    Integer High = std::numeric_limits<Integer>::max()) {
    // Field is a pointer to member captured by both lambdas, so one template serves all page
    // settings. Without explicit bounds the range covers the whole of Integer and the value passes
    // unchanged.
    TPropInfo info;
    info.Name = std::move(Name);
    info.PropType = rtl::TypeInfo<T>();
    info.GetValue = [Field](const TObject* Instance) {
        // The getter is handed a const object while PrintInfo() is reached through a non-const
        // report, hence the cast; nothing is written here.
        auto* report = const_cast<TpmrCustomReport*>(rtl::InstanceAs<TpmrCustomReport>(Instance));
        return TValue::From<T>(report->PrintInfo().*Field);
    };
    info.SetValue = [Field, Low, High](TObject* Instance, const TValue& Value) {
        auto* report = const_cast<TpmrCustomReport*>(rtl::InstanceAs<TpmrCustomReport>(Instance));
        // The choice is made at compile time: Low and High apply to Integer fields, while
        // booleans, enumerations and strings are stored as they come. NumberColumns has the range
        // 1..MaxColumns, so a 0 from a design becomes 1.
        if constexpr (std::is_same_v<T, Integer>)
            report->PrintInfo().*Field = pmrClasses::ClampSize(Value.AsType<T>(), Low, High);
        else
            report->PrintInfo().*Field = Value.AsType<T>();
    };
    // Default is a number and has no meaning for text, so the value passed for a string field is
    // dropped.
    if constexpr (!std::is_same_v<T, std::string>) info.Default = Default;
    return info;
}

TPropInfo ReportBool(std::string Name, bool (TpmrCustomReport::*Getter)() const, void (TpmrCustomReport::*Setter)(bool),
                     bool Default) {
    // The property default is held as a number, so true becomes 1 and false 0.
    return rtl::MakeProp(std::move(Name), Getter, Setter).WithDefault(Default ? 1 : 0);
}

using R = TpmrCustomReport;
using P = TPrintInfo;

// A steady clock has an arbitrary start, so a single reading means nothing; the difference of two
// readings is a duration that a change of the system time cannot disturb.
Int64 NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Entries made with MakeProp or ReportBool go through the report's getters and setters, while
// those made with PrintProp write straight into PrintInfo(), so no report setter runs for them.
// Codes has a getter alone and cannot be assigned through the table. The names are plain strings:
// renaming a method leaves them as they are, and changing a string changes the property itself.
const TPropTable TpmrCustomReport::Table{
    "TpmrCustomReport",
    nullptr,
    {rtl::MakeProp("Name", &R::Name, &R::SetName),
     rtl::MakeProp("LangName", &R::LangName, &R::SetLangName),
     rtl::MakeProp("Note", &R::Note, &R::SetNote),
     rtl::MakeProp("Desc", &R::Desc, &R::SetDesc),
     rtl::MakeProp("PenStyle", &R::PenStyle, &R::SetPenStyle).WithDefault(ppsDefault),
     rtl::MakeProp("BidiMode", &R::BidiMode, &R::SetBidiMode).WithDefault(prbDefault),
     rtl::MakeProp("PaintMode", &R::PaintMode, &R::SetPaintMode).WithDefault(pmColor),
     ReportBool("AppendHeader", &R::AppendHeader, &R::SetAppendHeader, true),
     ReportBool("NumericsLatin", &R::NumericsLatin, &R::SetNumericsLatin, false),
     ReportBool("FooterPageToTail", &R::FooterPageToTail, &R::SetFooterPageToTail, false),
     ReportBool("BorderColumn", &R::BorderColumn, &R::SetBorderColumn, false),
     ReportBool("Border", &R::Border, &R::SetBorder, false),
     ReportBool("SplitDetails", &R::SplitDetails, &R::SetSplitDetails, false),
     ReportBool("DetailChangedTotals", &R::DetailChangedTotals, &R::SetDetailChangedTotals, false),
     ReportBool("WrapWord", &R::WrapWord, &R::SetWrapWord, true),
     ReportBool("CoverPage", &R::CoverPage, &R::SetCoverPage, false),
     rtl::MakeProp("CoverPageData", &R::CoverPageData, &R::SetCoverPageData),
     rtl::MakeProp("ExportPath", &R::ExportPath, &R::SetExportPath),
     PrintProp("PaperSize", &P::PaperSize, 9),
     PrintProp("FormName", &P::FormName, 0),
     PrintProp("UsePrinterDefaults", &P::UsePrinterDefaults, 0),
     PrintProp("PaperWidth", &P::PaperWidth, 2100, 1, pmrClasses::MaxPaperSize),
     PrintProp("PaperHeight", &P::PaperHeight, 2970, 1, pmrClasses::MaxPaperSize),
     PrintProp("MarginLeft", &P::MarginLeft, 100, 0, pmrClasses::MaxPaperSize),
     PrintProp("MarginTop", &P::MarginTop, 100, 0, pmrClasses::MaxPaperSize),
     PrintProp("MarginRight", &P::MarginRight, 100, 0, pmrClasses::MaxPaperSize),
     PrintProp("MarginBottom", &P::MarginBottom, 100, 0, pmrClasses::MaxPaperSize),
     PrintProp("Copies", &P::Copies, 1, 0, pmrClasses::MaxCopies),
     PrintProp("Orientation", &P::Orientation, poPortrait),
     PrintProp("NumberColumns", &P::NumberColumns, 1, 1, pmrClasses::MaxColumns),
     PrintProp("SpaceColumns", &P::SpaceColumns, 10, 0, pmrClasses::MaxPaperSize),
     PrintProp("PrinterNames", &P::PrinterNames, 0),
     PrintProp("ShowConfirm", &P::ShowConfirm, 1),
     PrintProp("ShowProgress", &P::ShowProgress, 1),
     PrintProp("FromPage", &P::FromPage, 1),
     PrintProp("ToPage", &P::ToPage, 1),
     PrintProp("PageNumberingPos", &P::PageNumberingPos, pnpNone),
     PrintProp("PageNumberingFormat", &P::PageNumberingFormat, 0),
     PrintProp("Units", &P::Units, suLoMetric),
     rtl::MakeProp("Codes", &R::Codes),
     ReportBool("CodeActive", &R::CodeActive, &R::SetCodeActive, false),
     rtl::MakeProp("Viewer", &R::Viewer, &R::SetViewer)},
    {}};
// Registration happens during static initialisation. It must stay below Table, since objects in
// one source file are initialised in the order they are written.
static TPropTableRegistrar ReportTable(&TpmrCustomReport::Table);

TpmrReportTable::TpmrReportTable(std::string ClassName, const TPropTable* Parent)
    : FTable{std::move(ClassName), Parent, {}, {}} {
    // The registry receives the address of FTable, not a copy made here, so this object has to
    // stay in place for as long as the table may be looked up.
    rtl::RegisterPropTable(&FTable);
}

// --- creation -----------------------------------------------------------------------------------

TpmrCustomReport::TpmrCustomReport(std::shared_ptr<IMiscParams> AParams) : FParams(std::move(AParams)) {}

// The explicit resets fix the order of release: actions, script and browsers go before the rows,
// viewers and requests. Left to the language, members would go in reverse order of declaration,
// and moving a field in the class would silently change the sequence. Parts held by the base class
// are still alive during this body.
TpmrCustomReport::~TpmrCustomReport() {
    FActions.reset();
    FLua.reset();
    FBrowsers.reset();
    FHeaderItems.reset();
    FFooterItems.reset();
    FViewers.clear();
    FRequests.clear();
    FCodes.reset();
}

void TpmrCustomReport::AfterConstruction() {
    TkvrCustomReport::AfterConstruction();
    // The parameters given to the constructor are set aside and merged into a new object, so the
    // report works on a params object of its own. A null argument leaves that object as MakeParams
    // created it.
    std::shared_ptr<IMiscParams> given = std::move(FParams);
    FParams = prmClasses::MakeParams();
    if (given) FParams->Merge(given.get());
    FCodes = std::make_unique<TpmrCodeCollection>();
    FBrowsers = std::make_unique<TpmrReportBrowsers>();
    FFooterItems = rtl::New<TpmrRows>();
    FHeaderItems = rtl::New<TpmrRows>();
    FActions = std::make_unique<TpmrActions>();
    // The last three calls reach code that may use the parameters, rows, browsers and actions, so
    // they stay after the lines that create those.
    InitViewers();
    GatherReportParams();
    DoCreateReportActions();
}

std::vector<std::pair<std::string, TpmrViewerClass>>& TpmrCustomReport::ViewerClasses() {
    // A static inside the function is built on the first call. Code that registers a viewer during
    // static initialisation in another source file therefore finds the list ready, whatever the
    // order of the files.
    static std::vector<std::pair<std::string, TpmrViewerClass>> classes;
    return classes;
}

TpmrScriptMaker& TpmrCustomReport::ScriptMaker() {
    // Starts out empty, and Start tests it before the call, so a program that sets no maker runs
    // its reports without a script.
    static TpmrScriptMaker maker;
    return maker;
}

void TpmrCustomReport::InitViewers() {
    // Makers are run once per report, during AfterConstruction; a class registered later does not
    // reach reports that already exist.
    for (const auto& [name, make] : ViewerClasses())
        AddViewer(make(this));
}

void TpmrCustomReport::AddViewer(std::unique_ptr<TpmrViewer> AViewer) {
    // A maker may answer null to offer no viewer for this report. Keeping null out of FViewers
    // lets FindViewer use the entries without a check.
    if (AViewer) FViewers.push_back(std::move(AViewer));
}

TpmrViewer* TpmrCustomReport::FindViewer(std::string_view AName) const {
    // The first match wins when two viewers share a name. The report keeps ownership, so the
    // pointer is valid no longer than the report's viewer list.
    for (const auto& viewer : FViewers)
        if (rtl::SameText(viewer->Name(), AName)) return viewer.get();
    return nullptr;
}

TpmrDataVQLProfiler* TpmrCustomReport::DataProfiler() const {
    // Null when the report has no profiler or one of another class, so callers need to test the
    // result.
    return dynamic_cast<TpmrDataVQLProfiler*>(Profiler());
}

TkvrProfilerClass TpmrCustomReport::DoGetProfilerClass() const {
    return kvrClasses::ProfilerClassOf<TpmrDataVQLProfiler>();
}

std::unique_ptr<TkvrSections> TpmrCustomReport::DoCreateSections() {
    return rtl::New<TpmrSections>(this);
}

std::unique_ptr<TkvrGroups> TpmrCustomReport::DoCreateGroups() {
    // InitLayouts casts the groups statically to TpmrGroups and relies on this choice of class; an
    // override that returns another class would break that cast.
    return rtl::New<TpmrGroups>();
}

std::unique_ptr<TkvrRows> TpmrCustomReport::DoCreateItems() {
    return rtl::New<TpmrRows>();
}

void TpmrCustomReport::Clear() {
    TkvrCustomReport::Clear();
    // The two lists are absent until AfterConstruction has made them, hence the checks.
    if (FHeaderItems) FHeaderItems->Clear();
    if (FFooterItems) FFooterItems->Clear();
}

std::string TpmrCustomReport::DefExportFileName() const {
    if (FExportPath.empty()) return DoGetDefExportFileName();
    std::string path = FExportPath;
    // Either kind of slash counts as an ending, so "out/" is kept and "out" becomes "out/" before
    // the file name is added. An empty path was handled above, which is what makes back() valid
    // here.
    if (path.back() != '/' && path.back() != '\\') path += '/';
    return path + DoGetDefExportFileName();
}

std::string TpmrCustomReport::Translate(std::string_view ID) const {
    return pmrClasses::Translate(ID, this);
}

// --- parameters ---------------------------------------------------------------------------------

void TpmrCustomReport::SetParam(std::string_view AName, Integer& Value) const {
    Value = FParams->GetParam(AName)->GetAsInteger();
}
void TpmrCustomReport::SetParam(std::string_view AName, Int64& Value) const {
    Value = FParams->GetParam(AName)->GetAsInt64();
}
void TpmrCustomReport::SetParam(std::string_view AName, Currency& Value) const {
    Value = FParams->GetParam(AName)->GetAsCurrency();
}
void TpmrCustomReport::SetParam(std::string_view AName, TDateTime& Value) const {
    Value = FParams->GetParam(AName)->GetAsDateTime();
}
void TpmrCustomReport::SetParam(std::string_view AName, bool& Value, bool Default) const {
    // This overload tests for an empty parameter and falls back to Default; the others store
    // whatever the parameter's own conversion gives.
    Value = FParams->IsEmpty(AName) ? Default : FParams->GetParam(AName)->GetAsBoolean();
}
void TpmrCustomReport::SetParam(std::string_view AName, std::string& Value,
                                const std::function<std::string(const std::string&)>& Convert) const {
    Value = FParams->GetParam(AName)->GetAsString();
    // Convert is optional and works on the text already read, so it also runs for an empty string.
    if (Convert) Value = Convert(Value);
}

void TpmrCustomReport::GatherReportParams() {
    // The parameters are adjusted first, so that DoGatherReportParams reads them in their final
    // form.
    FixupParams();
    DoGatherReportParams();
}

// --- system data, language ----------------------------------------------------------------------

namespace {

std::string OptionText(const std::string& Name) {
    return prmEngines::OptionManager()->Option(Name)->AsString();
}

} // namespace

std::string TpmrCustomReport::GetSysData(Integer ID) {
    std::string text;
    switch (ID) {
    case 1:
        text = OptionText("aoptCompanyName");
        break;
    case 2:
        text = OptionText("aoptCompanyTaxNumber");
        break;
    case 3:
        text = OptionText("aoptCompanyLogoData");
        break;
    case 4: {
        // The address is gathered as one JSON text with the option names as member names. The
        // object is a local of this case, which is why the case has braces.
        TDON_Object address(nullptr);
        for (const char* name :
             {"aoptCompanyCountrySubentity", "aoptCompanyCity", "aoptCompanyCitySubdivision", "aoptCompanyStreet",
              "aoptCompanyBuildingNumber", "aoptCompanyPlotIdentification", "aoptCompanyPostalZone"})
            address.Add(name, OptionText(name));
        text = pmpClasses::JsonText(&address);
        break;
    }
    default:
        break;
    }
    // Runs for known and unknown IDs alike, after the standard text has been found. An ID outside
    // 1..4 arrives with an empty text.
    DoGetSysData(ID, text);
    return text;
}

void TpmrCustomReport::LanguageChanged() {
    TprmLangs* langs = prmLangs::Langs();
    // The language is sought in three steps: the report's own name, then the current language,
    // then the default one. A name that is not found falls through like an empty one. Clearing the
    // pointer first keeps the former language from surviving a failed search.
    FLang = nullptr;
    if (langs != nullptr) {
        if (!FLangName.empty()) FLang = langs->FindLanguage(FLangName);
        if (FLang == nullptr) FLang = langs->Current();
        if (FLang == nullptr) FLang = langs->DefaultLang();
    }
    // With no language at all the report runs left to right.
    FUseRightToLeft = FLang != nullptr && FLang->IsRightToLeft();
}

void TpmrCustomReport::DoReportLoaded() {
    LanguageChanged();
}

std::string TpmrCustomReport::SumString(TkvrSumStringIndex Index) const {
    if (Index == ssiPageTotal) return Translate("reports->msgSumPageString");
    if (Index == ssiToPageTotal) return Translate("reports->msgSumToPageString");
    return {};
}

// --- layouts and requests ------------------------------------------------------------------------

void TpmrCustomReport::InitLayouts(TkvrGroups* AGroups) {
    auto* groups = static_cast<TpmrGroups*>(AGroups);
    // System and condition layouts are created before the base class sets up its own, and
    // DoInitLayouts comes last, when all of these exist.
    CreateSystemLayouts(groups);
    CreateConditionLayouts(groups);
    TkvrCustomReport::InitLayouts(AGroups);
    DoInitLayouts(groups);
}

namespace {

void AddConditionLayout(TpmrGroups* Groups, const std::string& AName, const std::string& ATitle,
                        const std::string& AValue) {
    auto* layout = dynamic_cast<TpmrConditionLayout*>(
        Groups->CreateLayout("Conditions", kvrClasses::LayoutClassOf<TpmrConditionLayout>(), AName, nullptr, 0, 0,
                             nullptr, {}, {}, "", ATitle));
    // The cast fails when CreateLayout gives nothing or a layout of another class; the condition
    // is then left out and the report goes on.
    if (layout == nullptr) return;
    layout->SetCondition(AName);
    layout->SetTitle(ATitle);
    layout->SetValue(AValue);
}

bool EndsWithText(std::string_view Text, std::string_view Ending) {
    // The length test comes first because Text.size() - Ending.size() is unsigned and would wrap
    // round for a shorter text.
    return Text.size() >= Ending.size() && rtl::SameText(Text.substr(Text.size() - Ending.size()), Ending);
}

} // namespace

void TpmrCustomReport::CreateConditionLayouts(TpmrGroups* AGroups) {
    AddConditionLayout(AGroups, "ReportCaption", prmLangs::_("msgReportCaption"), ReportCaption());
    // The conditions arrive as one text inside a parameter and are parsed into a parameter set of
    // their own. Items come in pairs: the caption item leads, and its text is fetched by name.
    const std::string conditions = FParams->GetParam("_Conditions")->GetAsString();
    if (!conditions.empty()) {
        std::shared_ptr<IMiscParams> items = prmClasses::MakeParams(conditions);
        for (IParamItem* item : items->EnumItems()) {
            const std::string name = item->GetName();
            if (!EndsWithText(name, "_Caption")) continue;
            // "_Caption" has 8 characters. "Period_Caption" has 14, so the first 6 give "Period";
            // the layout takes its title from "Period_Caption" and its value from "Period_Text".
            const std::string base = name.substr(0, name.size() - 8);
            AddConditionLayout(AGroups, base, item->GetAsString(), items->GetParam(base + "_Text")->GetAsString());
        }
    }
    DoCreateConditionLayouts(AGroups);
}

void TpmrCustomReport::InitRequests() {
    TkvrCustomReport::InitRequests();
    DoInitRequests();
    // Taken after the base class and DoInitRequests have run, so layouts and requests they add
    // take part in the matching.
    std::unique_ptr<TkvrLayoutList> layouts = Groups()->EnumLayouts();
    for (const auto& request : FRequests)
        for (Int64 i = 0; i < layouts->Count(); ++i) {
            auto* layout = dynamic_cast<TpmrLayout*>(layouts->Items(i));
            if (layout == nullptr || !rtl::SameText(layout->Name(), request->Name())) continue;
            // The link is set on both sides, and the break stops at the first layout of that name.
            // The layout holds a bare pointer while FRequests owns the request, which is why
            // Finish has to undo the link.
            layout->SetRefRequest(request.get());
            request->SetLayout(layout);
            break;
        }
}

// --- generation ---------------------------------------------------------------------------------

void TpmrCustomReport::DoBeforeStart() {
    // DoBeforeLoop overwrites the same mark, so the start phase must be logged before the loop
    // phase begins.
    FTimingMark = NowMs();
}

void TpmrCustomReport::DoAfterStart() {
    prmClasses::LogWriteln(ClassName() + " [Start] " + std::to_string(NowMs() - FTimingMark) + " ms");
}

void TpmrCustomReport::DoBeforeLoop() {
    FTimingMark = NowMs();
}

void TpmrCustomReport::DoAfterLoop() {
    prmClasses::LogWriteln(ClassName() + " [Loop] " + std::to_string(NowMs() - FTimingMark) + " ms");
}

void TpmrCustomReport::Start() {
    TkvrCustomReport::Start();
    static const char* const ones[] = {"Zero", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"};
    static const char* const teens[] = {"Ten",     "Eleven",  "Twelve",    "Thirteen", "Fourteen",
                                        "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
    static const char* const tens[] = {"",      "Ten",   "Twenty",  "Thirty", "Forty",
                                       "Fifty", "Sixty", "Seventy", "Eighty", "Ninty"};
    auto word = [this](const char* Key) { return Translate(std::string("reports->msg") + Key); };
    // Position i stands for i in ones, 10 + i in teens and 10 * i in tens, so teens[3] holds the
    // word for 13 and tens[4] the word for 40. tens[0] stays empty, as a number without tens has
    // no word there.
    for (size_t i = 0; i < 10; ++i) {
        FNumToWords.ones[i] = word(ones[i]);
        FNumToWords.teens[i] = word(teens[i]);
        FNumToWords.tens[i] = i == 0 ? std::string() : word(tens[i]);
    }
    // The position counts groups of three digits: the lowest group has no name, the next is
    // thousands, then millions.
    FNumToWords.thousands = {std::string(), word("Thousand"), word("Million")};
    FNumToWords.HundredText = word("Hundred");
    FNumToWords.AndText = word("And");
    // Each generation gets a fresh engine; the maker answers none when the
    // script does not load, and the report then runs without it.
    FLua.reset();
    if (FCodeActive && ScriptMaker()) FLua = ScriptMaker()(this);
}

TkvrRow* TpmrCustomReport::DoCreateNewRow(TkvrSection* Section) {
    // The section's kind decides which list owns the row. Details and all kinds not named here go
    // to Items(), and DoEnumExportRows later joins the lists, so a new header or footer kind needs
    // a case here to be exported at the right end.
    switch (Section->ClassID()) {
    case sciHeaderReport:
    case sciHeaderPage:
    case sciHeaderTitles:
        return kvrLists::NewIn<TpmrRow>(FHeaderItems.get());
    case sciFooterPage:
    case sciFooterReport:
        return kvrLists::NewIn<TpmrRow>(FFooterItems.get());
    default:
        return kvrLists::NewIn<TpmrRow>(Items());
    }
}

// The script sees the new rows of detail and header-details sections.
void TpmrCustomReport::AcceptNewRow(TkvrRow* Row, bool& Accept) {
    // The base class decides first and the script is handed its answer in Accept. The script is
    // called even when that answer is already false.
    TkvrCustomReport::AcceptNewRow(Row, Accept);
    if (FLua == nullptr || Row->Section() == nullptr) return;
    const TkvrSectionClassID kind = Row->Section()->ClassID();
    if (kind == sciDetails || kind == sciHeaderDetails) FLua->AcceptNewRow(dynamic_cast<TpmrRow*>(Row), Accept);
}

// Attached browsers are told of each kept row.
bool TpmrCustomReport::HandleNewRow(TkvrRow* Row) {
    // The base class handles the row before the browsers hear of it, and they are told whatever it
    // answers; the answer itself goes back to the caller untouched.
    const bool handled = TkvrCustomReport::HandleNewRow(Row);
    if (!FBrowsers) return handled;
    // Every row of a run: the node cast keeps its answer for the row's class.
    if (auto* row = kvrLists::NodeCast<TpmrRow>(Row)) FBrowsers->NewRow(row);
    return handled;
}

void TpmrCustomReport::HideZeroColumns() {
    TkvrDesignCellList cells;
    Sections()->EnumCells(cells);
    for (Int64 i = 0; i < cells.Count(); ++i) {
        auto* cell = dynamic_cast<TpmrDesignCell*>(cells.Items(i));
        // Both ends of the range have to be 0. A column running from -5 to 5 stays visible, even
        // if its total comes to 0, and so does one without AutoHide.
        if (cell != nullptr && cell->Info().AutoHide && cell->MinValue() == 0 && cell->MaxValue() == 0)
            cell->SetHidden(true);
    }
}

// The steps depend on their order: the base class completes the report, columns are hidden,
// requests are released, and then script and browsers work on the result. Neither of the last two
// can reach a request through its layout any more.
void TpmrCustomReport::Finish() {
    TkvrCustomReport::Finish();
    HideZeroColumns();
    // The layouts forget the requests before these are freed.
    std::unique_ptr<TkvrLayoutList> layouts = Groups()->EnumLayouts();
    for (Int64 i = 0; i < layouts->Count(); ++i)
        if (auto* layout = dynamic_cast<TpmrLayout*>(layouts->Items(i))) layout->SetRefRequest(nullptr);
    FRequests.clear();
    // The rows are complete: the script may sort and group them, then the browsers read them.
    if (FLua) FLua->Finish();
    if (FBrowsers) FBrowsers->ReportFinish();
}

void TpmrCustomReport::RefillReport() {
    // The hold has to be a named local so that it lasts through Clear and Generate; an unnamed
    // temporary would end on this very line. Clear comes first because the new rows would
    // otherwise join the old ones.
    const TpmrReportHold hold(this);
    Clear();
    Generate();
}

void TpmrCustomReport::DoEnumExportRows(TkvrRowList& List) {
    // The order of this list is the order of the export: headers, items, footers. The casts give
    // the three pointers one common type, which the braced list needs.
    for (TkvrRows* rows : {static_cast<TkvrRows*>(FHeaderItems.get()), TkvrCustomReport::Items(),
                           static_cast<TkvrRows*>(FFooterItems.get())})
        for (TkvrRow* row = rows->First(); row != nullptr; row = row->Next())
            List.Add(row);
}

bool TpmrCustomReport::GroupBy(TkvrCell* Cell) {
    bool handled = false;
    // DoGroupBy reports through the flag; if it leaves the flag alone, the answer is false.
    DoGroupBy(Cell, handled);
    return handled;
}

std::unique_ptr<TprmFormula> TpmrCustomReport::CreateFormula() const {
    auto formula = rtl::New<TprmFormula>();
    std::unique_ptr<TkvrLayoutList> layouts = Groups()->EnumLayouts();
    for (Int64 i = 0; i < layouts->Count(); ++i) {
        TkvrLayout* layout = layouts->Items(i);
        // The lambda holds the layout and reads its value when the formula asks, so the result
        // follows the layout's current value. The formula must therefore not be evaluated after
        // the report's layouts are gone. The enumerated list itself may go, since it is not
        // captured.
        formula->Variables().RegisterVar(layout->Name(), layout->DisplayText(),
                                         [layout](TprmFormulaVarItem*) { return Variant(layout->AsDouble()); });
    }
    return formula;
}

void TpmrCustomReport::PerformDefaultChain(TkvrCell* Cell) {
    // The cell's own action has precedence; the default chain runs when ExecuteAction answers
    // false.
    if (Cell == nullptr || Cell->ExecuteAction()) return;
    DoPerformDefaultChain(Cell, Cell->Row());
}

void TpmrCustomReport::BuildCellMenu(TkvrCell* Cell, TpmrLayout* Layout) {
    DoBuildCellMenu(Cell, Layout);
    // The separator is added when chain entries are to follow, so a layout without a chain leaves
    // no stray line at the end of the menu.
    if (Layout == nullptr || Layout->Chain().empty()) return;
    prmEngines::MenuHolder()->AddMenuItem("-", {});
    DoBuildChainMenu(Layout->Chain(), Cell, Layout);
}

void TpmrCustomReport::SendEvent(TkvrCell* Cell) {
    if (Cell != nullptr && Cell->Layout() != nullptr) DoSendEvent(Cell);
}

bool TpmrCustomReport::AllowPrint() {
    // Printing is allowed unless DoAllowPrint clears the flag.
    bool allow = true;
    DoAllowPrint(allow);
    return allow;
}

// --- explosion ----------------------------------------------------------------------------------

TpmrDesignCell* TpmrCustomReport::ExplodedCopy(TpmrDesignCell* Source, Integer ANumber, Integer AWidth) {
    auto* copy = dynamic_cast<TpmrDesignCell*>(Source->Layout()->CreateDesignCell(Source->Row(), false));
    if (copy == nullptr) return nullptr;
    // Taken before Assign, which brings over the source's settings, and put back after it. The
    // caller must have checked that Source has a layout, as the copy is created through it.
    const std::string guid = copy->Info().Guid;
    copy->Assign(Source);
    // A copy is a design cell of its own: its identity stays its own.
    copy->Info().Guid = guid;
    copy->SetNumber(ANumber);
    copy->SetWidth(AWidth);
    return copy;
}

namespace {

// The parts of an exploded cell are told apart by alias: the source's alias
// followed by 1, each copy's by its Number + 1.
void NameParts(TpmrDesignCell* Source, const std::string& Alias, const std::vector<TpmrDesignCell*>& Copies) {
    if (Alias.empty()) return;
    // With the alias "Qty" and copies numbered 1 and 2, the source becomes "Qty1" and the copies
    // "Qty2" and "Qty3". A cell without an alias leaves its parts without one.
    Source->SetAlias(Alias + "1");
    for (TpmrDesignCell* copy : Copies)
        copy->SetAlias(Alias + std::to_string(copy->Number() + 1));
}

} // namespace

void TpmrCustomReport::ExplodeLayout(std::string_view LayoutName, Integer Count) {
    // Also keeps the division below from a zero Count. A Count of 1 makes no copies and keeps the
    // width, but a non-empty alias still gets its "1".
    if (Count < 1) return;
    auto* source = dynamic_cast<TpmrDesignCell*>(Sections()->FindDesignCellName(LayoutName));
    if (source == nullptr || source->Layout() == nullptr) return;
    const Integer width = source->Width();
    const Integer part = width / Count;
    const std::string alias = source->Alias();
    std::vector<TpmrDesignCell*> copies;
    // Counts down because each copy is put directly after the source: number 2 is placed first,
    // then number 1 goes between, giving source, 1, 2.
    for (Integer n = Count - 1; n >= 1; --n) {
        TpmrDesignCell* copy = ExplodedCopy(source, n, part);
        if (copy == nullptr) continue;
        copy->MoveAfter(source);
        copies.push_back(copy);
        DoCellExploded(copy);
    }
    // The source takes what the division leaves over, so the total width is kept. A width of 100
    // in 3 parts gives two copies of 33 and a source of 100 - 2 * 33 = 34.
    source->SetWidth(width - (Count - 1) * part);
    NameParts(source, alias, copies);
    DoCellExploded(source);
}

void TpmrCustomReport::ExplodeSection(TpmrSection* Section, Integer Count) {
    if (Count < 1 || Section == nullptr) return;
    for (TkvrDesignRow* row = Section->DesignRows()->First(); row != nullptr; row = row->Next()) {
        // The cells are collected before any copy is made, because copies are created in this same
        // row and a walk along it could meet them and split them again.
        std::vector<TpmrDesignCell*> sources;
        for (TkvrDesignCell* cell = row->First(); cell != nullptr; cell = cell->Next())
            if (auto* own = dynamic_cast<TpmrDesignCell*>(cell); own != nullptr && own->Layout() != nullptr)
                sources.push_back(own);
        std::vector<std::string> aliases;
        for (TpmrDesignCell* source : sources) {
            // The alias is saved before DoCellExploded gets the source, so NameParts builds on the
            // name from before the split.
            aliases.push_back(source->Alias());
            DoCellExploded(source);
            // Narrowed before the copies are made, since they take their width from the source: 90
            // split in 3 gives 30 to the source and to both copies.
            source->SetWidth(source->Width() / Count);
        }
        std::vector<std::vector<TpmrDesignCell*>> copies(sources.size());
        // The part number is the outer loop, so the whole set of cells repeats: for cells A and B
        // and a Count of 3 the copies are made in the order A, B, A, B.
        for (Integer a = 1; a < Count; ++a)
            for (size_t i = 0; i < sources.size(); ++i)
                if (TpmrDesignCell* copy = ExplodedCopy(sources[i], a, sources[i]->Width())) {
                    copies[i].push_back(copy);
                    DoCellExploded(copy);
                }
        for (size_t i = 0; i < sources.size(); ++i)
            NameParts(sources[i], aliases[i], copies[i]);
    }
}

void TpmrCustomReport::ExplodeSection(std::string_view SectionName, Integer Count) {
    // An unknown name, or a section of another class, becomes null here and is turned away by the
    // overload above.
    ExplodeSection(dynamic_cast<TpmrSection*>(Sections()->Find(SectionName)), Count);
}

// --- unit routines ------------------------------------------------------------------------------

namespace pmrClasses {

namespace {

// Sets the member to the integer kept exactly (a setter of the number would
// keep only a double, which the rows' readers do not take for an id).
void SetExactPair(TDON_Object* Data, const std::string& Name, Int64 Value) {
    if (TDON_Pair* pair = Data->FindPair(Name)) {
        // An existing number is changed in place. A member of another type is replaced by a new
        // number, and a missing member is added at the end.
        if (auto* number = dynamic_cast<TDON_Number*>(pair->Value())) {
            number->SetExactInteger(Value);
            return;
        }
        auto number = rtl::New<TDON_Number>(nullptr, 0.0);
        number->SetExactInteger(Value);
        Data->SetPair(Name, std::move(number));
        return;
    }
    (void)Data->Add(Name, Value);
}

} // namespace

void FillRowData(TDON_Object* Data, Integer Muniment, Int64 Journal, Integer Serial, Integer Number, TColor Color,
                 TColor FontColor, bool Breaker) {
    if (Data == nullptr) return;
    // A record's new row data (the usual case, once for every record of a
    // report) takes the members in order, without a look-up of each name
    // among those set before, in one block with room for two members of the
    // report's own and the three the section adds ("ID", "Locked", "Index").
    if (Data->Count() == 0) {
        // Seven members are set here, and with the two of the report and the three of the section
        // that makes 12.
        Data->SetCapacity(12);
        (void)Data->Add("Muniment", static_cast<Int64>(Muniment));
        (void)Data->Add("Journal", Journal);
        (void)Data->Add("Serial", static_cast<Int64>(Serial));
        (void)Data->Add("Number", static_cast<Int64>(Number));
        (void)Data->Add("Color", static_cast<Int64>(static_cast<Integer>(Color)));
        (void)Data->Add("FontColor", static_cast<Int64>(static_cast<Integer>(FontColor)));
        (void)Data->Add("Breaker", Breaker);
        return;
    }
    // An object that already has members may hold some of these names, so each is looked up and
    // replaced instead of being added a second time.
    SetExactPair(Data, "Muniment", Muniment);
    SetExactPair(Data, "Journal", Journal);
    SetExactPair(Data, "Serial", Serial);
    SetExactPair(Data, "Number", Number);
    SetExactPair(Data, "Color", static_cast<Integer>(Color));
    SetExactPair(Data, "FontColor", static_cast<Integer>(FontColor));
    Data->SetPair("Breaker", Breaker);
}

void FillRowData(TkvrFetch& Fetch, Integer Muniment, Int64 Journal, Integer Serial, Integer Number, TColor Color,
                 TColor FontColor, bool Breaker) {
    // Row data that already has members goes through the overload that replaces by name. Missing
    // or empty data is filled through the fetch itself.
    if (Fetch.Data != nullptr && Fetch.Data->Count() > 0) {
        FillRowData(Fetch.Data, Muniment, Journal, Serial, Number, Color, FontColor, Breaker);
        return;
    }
    Fetch.SetField("Muniment", static_cast<Int64>(Muniment));
    Fetch.SetField("Journal", Journal);
    Fetch.SetField("Serial", static_cast<Int64>(Serial));
    Fetch.SetField("Number", static_cast<Int64>(Number));
    Fetch.SetField("Color", static_cast<Int64>(static_cast<Integer>(Color)));
    Fetch.SetField("FontColor", static_cast<Int64>(static_cast<Integer>(FontColor)));
    Fetch.SetFlag("Breaker", Breaker);
}

void FillRowData(TDON_Object* Data, const std::string& Guid, Int64 Tag) {
    if (Data == nullptr) return;
    Data->SetPair("Guid", Guid);
    // The tag is a 64-bit integer and is kept exactly, as the ids are.
    SetExactPair(Data, "Tag", Tag);
}

std::unique_ptr<TStringList> EnumReports(TpmrCustomReport* Report) {
    // Null means there is no report or no profiler to ask. Otherwise the caller owns the list.
    if (Report == nullptr || Report->Profiler() == nullptr) return nullptr;
    return Report->Profiler()->EnumReports();
}

std::unique_ptr<TStringList> EnumReports(const std::function<std::unique_ptr<TpmrCustomReport>()>& ReportClass) {
    if (!ReportClass) return nullptr;
    // The report is made just to be asked and is destroyed on return, after the list has been
    // handed over.
    std::unique_ptr<TpmrCustomReport> report = ReportClass();
    return EnumReports(report.get());
}

Integer CountReports(TpmrCustomReport* Report) {
    std::unique_ptr<TStringList> list = EnumReports(Report);
    // A missing list counts as 0, so callers cannot tell it from an empty one.
    return list ? list->Count() : 0;
}

} // namespace pmrClasses
