// The unit vqeReports: the core's report base and its design store.

#include "core/model/vqeReports.h"

#include "core/session/vqe.h"
#include "core/session/vqeSessions.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "base/commons/kvUtils.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// Built during static initialization, this object ties the name "TvqeReport" to the member
// TpmrCustomReport::Table.
const TpmrReportTable vqeReportTable("TvqeReport", &TpmrCustomReport::Table);

TSQLText Ident(const std::string& vName) {
    return vqe::SQLIdent(vName);
}

// The whole stream from its start as bytes.
std::string ReadAll(TStream& vStream) {
    std::string bytes(static_cast<size_t>(vStream.Size() - vStream.Position()), '\0');
    if (!bytes.empty()) vStream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    return bytes;
}

// Design streams hold UTF-16LE bytes while the "Reports" table holds text, so every save and
// import passes through here and every load and export through TextToDesign. The two must stay
// inverse to each other, or a design would change on its way through the table.
std::string DesignToText(const std::string& vBytes) {
    return rtl::Utf16LEBytesToUtf8(reinterpret_cast<const uint8_t*>(vBytes.data()), vBytes.size());
}

std::string TextToDesign(const std::string& vText) {
    const TBytes bytes = rtl::Utf8ToUtf16LEBytes(vText);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Replaces the row of (name, design name) or adds it.
void StoreDesign(TkvcSQLTransaction& vTransaction, const std::string& vName, const std::string& vExt,
                 const std::string& vText, Integer vUser) {
    // The update returns "RepID" only so that the code can tell whether a row was hit: a first row
    // means the design was replaced, no row leads to the insert below. A NULL "RepExt" compares as
    // '', so a design stored without an extension is found by an empty vExt.
    std::unique_ptr<TkvcSQLCommand> command =
        vTransaction.CreateCommand("update \"Reports\" set \"RepData\" = ?Data, \"RepUser\" = ?User "
                                   "where \"RepName\" = ?Name and coalesce(\"RepExt\", '') = ?Ext returning \"RepID\"");
    kvFields::WriteAsString(command->Param("Data"), vText);
    kvFields::WriteAsInteger(command->Param("User"), vUser);
    kvFields::WriteAsString(command->Param("Name"), vName);
    kvFields::WriteAsString(command->Param("Ext"), vExt);
    if (command->Execute(true) && !command->Done()) return;
    command = vTransaction.CreateCommand("insert into \"Reports\" (\"RepName\", \"RepExt\", \"RepData\", \"RepUser\") "
                                         "values (?Name, ?Ext, ?Data, ?User)");
    kvFields::WriteAsString(command->Param("Name"), vName);
    kvFields::WriteAsString(command->Param("Ext"), vExt);
    kvFields::WriteAsString(command->Param("Data"), vText);
    kvFields::WriteAsInteger(command->Param("User"), vUser);
    command->Execute();
}

// The id written as "RepUser" with a stored design; 0 when nobody is logged in.
Integer SessionUser() {
    const TvqeSession* session = vqeSession();
    return session != nullptr ? session->UserID() : 0;
}

// A name that stays one file name inside its folder.
bool SafeFileName(const std::string& vName) {
    // Refuses any name holding "..", a path separator or a control character, since ExportReports
    // joins the name to its folder. "a..b" is refused too, although it is no parent folder.
    if (vName.empty() || vName == "." || vName == ".." || vName.find("..") != std::string::npos) return false;
    for (const unsigned char c : vName)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    return true;
}

} // namespace

// ---- the report base -------------------------------------------------------------------

TkvcSQLTransaction* TvqeReport::Transaction() {
    // Null without a session or a connection. Callers choose how to react: ReadRows and DscList go
    // on without rows, EnumDscIDs throws.
    TvqeSession* session = vqeSession();
    return session != nullptr && session->Connected() ? session->Transaction() : nullptr;
}

TvqlFilterDataList& TvqeReport::Filters() {
    // Created on first use, so a caller gets an empty list before FixupParams has run. FixupParams
    // replaces the object, so a reference taken earlier must not be kept across it.
    if (!FFilters) FFilters = std::make_unique<TvqlFilterDataList>();
    return *FFilters;
}

const TvqlDSCDataList& TvqeReport::DscFilters() {
    if (!FDscFilters) FDscFilters = std::make_unique<TvqlDSCDataList>();
    return *FDscFilters;
}

// Reads the filter rows from the "Filters" parameter into a new list, publishes that list as
// "FilterData" and then derives the descriptor criteria. The list is filled before it replaces
// FFilters, so an error in the text leaves the previous filters in place.
void TvqeReport::FixupParams() {
    TvqReport::FixupParams();
    auto filters = std::make_unique<TvqlFilterDataList>();
    if (Params() != nullptr) {
        // Malformed object text raises the reader's error: the report does not run unfiltered.
        const std::string rows = prmClasses::ParamAsString(Params()->ItemOfName("Filters"));
        if (!rows.empty()) filters->SetAsString(rows);
        // The parameter gets a plain pointer while the report stays the owner. Moving the
        // unique_ptr below does not move the object, so the pointer holds until FFilters is next
        // replaced.
        Params()->GetParam("FilterData")->SetAsObject(filters.get());
    }
    FFilters = std::move(filters);
    // Has to follow the assignment of FFilters, because InitDscFilters reads the rows through
    // Filters().
    InitDscFilters();
}

// Merges two sources into one criteria list: first the object text of the "Descriptors" parameter,
// then the descriptor rows of the filters grid. Two criteria in the parameter and one grid row
// give three, in that order.
void TvqeReport::InitDscFilters() {
    auto criteria = std::make_unique<TvqlDSCDataList>();
    const std::string descriptors =
        Params() != nullptr ? prmClasses::ParamAsString(Params()->ItemOfName("Descriptors")) : std::string();
    if (!descriptors.empty()) criteria->SetAsString(descriptors);
    const std::unique_ptr<TvqlDSCDataList> rows = Filters().CreateDscList();
    for (Integer i = 0; i < rows->Count(); ++i) {
        const TvqlDataItem& item = *rows->Items(i);
        (void)criteria->Add(item.ID(), item.Value(), item.ValueData(), item.Compare(), item.Tag());
    }
    FDscFilters = std::move(criteria);
    // The list is stored before the hook runs, so a descendant also sees it through DscFilters().
    // Without criteria neither the hook nor the loading of the descriptors takes place.
    if (FDscFilters->Count() > 0) DoInitDscFilters(DscList(), *FDscFilters);
}

std::string TvqeReport::EnumDscIDs(const TvqlDSCDataList& vDscFilters, const std::vector<std::string>& vDscGuids,
                                   Integer vFilterID, bool vUseNumber, const std::string& vDscdGuid) {
    TkvcSQLTransaction* transaction = Transaction();
    // Going on with no ids here could not be told apart from criteria that match nothing, so the
    // lack of a connection is an error, unlike in ReadRows.
    if (transaction == nullptr)
        throw Exception("Cannot apply the descriptor criteria of \"" + ClassName() + "\": not connected");
    TvqeDescriptorsList& list = DscList();
    return vDscFilters.EnumIDs(*transaction, list, list.EnumClasses(vDscGuids), vFilterID, vUseNumber, vDscdGuid);
}

void TvqeReport::DoGatherReportParams() {
    TvqReport::DoGatherReportParams();
    SetParam("User", prmUser);
    SetParam("Type", prmType);
    SetParam("Date", prmDate);
    SetParam("FromDate", prmFromDate);
    SetParam("ToDate", prmToDate);
    SetParam("FromTime", prmFromTime);
    SetParam("ToTime", prmToTime);
    SetParam("Department", prmDepartment);
    SetParam("Muniments", prmMuniments);
    SetParam("MunColors", prmMunColors, false);
}

// FCacheLoaded is cleared together with the maps; if it kept its marks, InitCacheArrays would skip
// the queries and the maps would stay empty. Dropping FDscList ends every reference obtained from
// DscList() and makes the next call load again.
void TvqeReport::ClearCaches() {
    FElementsCache.clear();
    FMunimentsArr.clear();
    FLevelsArr.clear();
    FDescriptorsArr.clear();
    FEglGroupsArr.clear();
    FIDList.clear();
    FCacheLoaded.Clear();
    FDscList.reset();
}

void TvqeReport::Start() {
    TvqReport::Start();
    // Caches are emptied on each start, so names changed since the last run are read anew.
    // InitCache comes before InitCacheArrays, which fills only the items named by DoGetCacheItems.
    ClearCaches();
    prmClasses::LogWrite("InitCache");
    InitCache();
    prmClasses::LogWrite("InitElementsCache");
    InitCacheArrays(DoGetCacheItems());
}

// Runs a query and hands the command to vRow while it stands on each row. The callback only reads
// fields, since the step to the next row is made here. Without a transaction or a result vRow is
// not called.
template <typename F> void TvqeReport::ReadRows(const std::string& vSQL, F&& vRow) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(vSQL);
    if (!command->Execute(true)) return;
    while (!command->Done()) {
        vRow(*command);
        command->Next();
    }
}

// Fills FElementsCache, which users and departments share under their element ids. The names pass
// through Ident before they enter the SQL, and a later row with the same id overwrites the earlier
// name.
void TvqeReport::CacheData(const std::string& vTable, const std::string& vIDField, const std::string& vNameField) {
    const std::string sql =
        "select " + Ident(vIDField).str() + ", " + Ident(vNameField).str() + " from " + Ident(vTable).str();
    ReadRows(sql, [this](TkvcSQLCommand& Command) {
        FElementsCache[kvFields::ReadAsInt64(Command.Fields()->Items(0))] =
            kvFields::ReadAsString(Command.Fields()->Items(1));
    });
}

void TvqeReport::InitCacheArrays(TvqeCacheItems vItems) {
    // True once for each requested item. The mark is set before the query runs, so repeated calls
    // with overlapping sets read a table once until ClearCaches removes the marks.
    const auto pending = [&](TvqeCacheItem Item) {
        if (!vItems.Contains(Item) || FCacheLoaded.Contains(Item)) return false;
        FCacheLoaded.Include(Item);
        return true;
    };
    const auto intoMap = [this](std::map<Int64, std::string>& Map, const std::string& SQL) {
        ReadRows(SQL, [&Map](TkvcSQLCommand& Command) {
            Map[kvFields::ReadAsInt64(Command.Fields()->Items(0))] = kvFields::ReadAsString(Command.Fields()->Items(1));
        });
    };
    // pending has to be called first in each condition, as it also sets the mark. For the kinds, a
    // map that already holds entries is kept and not read again.
    if (pending(cciUsers)) CacheData("Users", "ElmID", "ElmName");
    if (pending(cciMuniments) && FMunimentsArr.empty())
        intoMap(FMunimentsArr, "select \"MunID\", \"MunName\" from \"Muniments\"");
    if (pending(cciLevels)) intoMap(FLevelsArr, "select \"LvlID\", \"LvlName\" from \"Levels\"");
    if (pending(cciDepartments)) CacheData("Departments", "ElmID", "ElmName");
    if (pending(cciDescriptors))
        ReadRows("select \"DscID\", \"DscName\", \"DscType\" from \"Descriptors\"", [this](TkvcSQLCommand& Command) {
            FDescriptorsArr[kvFields::ReadAsInt64(Command.Fields()->Items(0))] = {
                kvFields::ReadAsString(Command.Fields()->Items(1)),
                kvFields::ReadAsInteger(Command.Fields()->Items(2))};
        });
    if (pending(cciEglGroups)) intoMap(FEglGroupsArr, "select \"EglID\", \"EglNames\" from \"viewEglGroups\"");
}

// An unknown id gives "", which is also the answer when the item was not among those loaded.
std::string TvqeReport::ElementsCacheItems(Int64 vID) const {
    const auto found = FElementsCache.find(vID);
    return found != FElementsCache.end() ? found->second : std::string();
}

std::string TvqeReport::GetEglNames(Int64 vID) const {
    const auto found = FEglGroupsArr.find(vID);
    return found != FEglGroupsArr.end() ? found->second : std::string();
}

TColor TvqeReport::GetMunColor(Integer vKind) const {
    // clNone stands for no colour: it is returned when the prmMunColors switch is off or no
    // session exists.
    if (!prmMunColors) return clNone;
    const TvqeSession* session = vqeSession();
    return session != nullptr ? session->Muniments().GetMunColor(vKind) : clNone;
}

TvqeDescriptorsList& TvqeReport::DscList() {
    // Loaded on first use and kept until ClearCaches. Without a connection the list stays empty,
    // and that empty list is kept in the same way.
    if (!FDscList) {
        FDscList = std::make_unique<TvqeDescriptorsList>();
        if (TkvcSQLTransaction* transaction = Transaction()) FDscList->ReLoad(*transaction);
    }
    return *FDscList;
}

namespace {

bool HasKind(const TvqeDscItem& vItem, const std::string& vKind) {
    return std::find(vItem.DscGuids.begin(), vItem.DscGuids.end(), vKind) != vItem.DscGuids.end();
}

// Maps the descriptor type to the layout that shows it. The text case leaves the switch and shares
// the final return, so a value outside the cases is shown as text too.
TkvrLayoutClass DescLayoutClass(Integer vDscType) {
    switch (vqeClasses::DscLayoutClass(vDscType)) {
    case dlcBoolean:
        return kvrClasses::LayoutClassOf<TpmrBooleanLayout>();
    case dlcCurrency:
        return kvrClasses::LayoutClassOf<TpmrCurrencyLayout>();
    case dlcDateTime:
        return kvrClasses::LayoutClassOf<TpmrDateTimeLayout>();
    case dlcText:
        break;
    }
    return kvrClasses::LayoutClassOf<TpmrTextLayout>();
}

} // namespace

// Adds one layout for each descriptor of the class vKind, with the descriptor's id and name.
// GatherDescSQL later looks for the same pair of id and kind, so the two calls must use the same
// vKind.
void TvqeReport::RegisterDescLayouts(TkvrGroups* vGroups, const std::string& vGroup, const std::string& vKind,
                                     Integer vBase) {
    auto* groups = dynamic_cast<TpmrGroups*>(vGroups);
    if (groups == nullptr) return;
    TvqeDescriptorsList& list = DscList();
    for (Integer i = 0; i < list.Count(); ++i) {
        const TvqeDscItem& item = list.Items(i);
        if (!HasKind(item, vKind)) continue;
        TpmrLayout* layout = groups->CreateLayout(
            vGroup, DescLayoutClass(item.DscType), vqeClasses::DscField(item.DscID, vKind, false), RequestDescriptor(),
            item.DscID, vBase == 0 ? 0 : vBase + item.DscID, nullptr, {}, {}, "", item.DscName);
        // The GUID is the second half of the key that FindLayout is asked for in GatherDescSQL.
        layout->SetGuid(vKind);
    }
}

// Adds a join and a text field for each descriptor of the kind that the design really uses, and
// returns how many were added. BindDescParams must be called on the finished command, because the
// joins refer to ?DscdGuid and the value is only remembered here.
Integer TvqeReport::GatherDescSQL(TSQLGather& vGather, const std::string& vKind, const std::string& vDataGuid,
                                  const TSQLName& vIDColumn, const TSQLName& vNumberColumn) {
    (void)Ident(vKind);
    const std::string idColumn = vGather.DBName(vIDColumn).str();
    const std::string numberColumn = vNumberColumn.empty() ? std::string() : vGather.DBName(vNumberColumn).str();
    const TkvrLayoutList* used = DesignLayouts();
    Integer joins = 0;
    TvqeDescriptorsList& list = DscList();
    for (Integer i = 0; i < list.Count(); ++i) {
        const TvqeDscItem& item = list.Items(i);
        // Descriptors without a layout in the design are skipped, which keeps the query free of
        // joins nobody shows. Without design layouts nothing is joined.
        if (!HasKind(item, vKind) || used == nullptr || used->FindLayout(item.DscID, vKind) == nullptr) continue;
        // The alias carries the descriptor id, such as dsc7, so the same view can be joined many
        // times in one query.
        const std::string alias = "dsc" + std::to_string(item.DscID);
        // A left join keeps the records that have no value for this descriptor; their text is then
        // NULL.
        std::string join = "left join \"viewDscData\" " + alias + " on " + alias + ".\"DscdGuid\" = ?DscdGuid and " +
                           alias + ".\"DscdID\" = " + idColumn;
        // The number condition is added only when the caller names a number column, which limits
        // the match to the data of that numbered line.
        if (!numberColumn.empty()) join += " and " + alias + ".\"DscdNumber\" = " + numberColumn;
        join += " and " + alias + ".\"DscdDescriptor\" = " + std::to_string(item.DscID);
        vGather.RegisterJoin(TSQLText::Trusted(join));
        vGather.RegisterField(
            TSQLText::Trusted(alias + ".\"DscdText\" as " + vqeClasses::DscField(item.DscID, vKind, true)), {});
        ++joins;
    }
    // One GUID is kept per report, so a second GatherDescSQL call replaces the value that
    // BindDescParams will write.
    FDescDataGuid = vDataGuid;
    return joins;
}

void TvqeReport::BindDescParams(TkvcSQLCommand& vCommand) const {
    // The parameter is looked up and tested, so a query built without any descriptor join can pass
    // through here as well.
    if (TkvcParam* param = vCommand.Param("DscdGuid")) kvFields::WriteAsString(param, FDescDataGuid);
}

// Decides what opening a row leads to without running anything. The most specific source wins: the
// layout's chain, the section's chain, the row's journal, its muniment, and last the report's own
// chain.
TvqeChainStep TvqeReport::DefaultChainStep(const TkvrLayout* vLayout, TkvrRow* vRow, Int64 vCellID) const {
    TvqeChainStep step;
    auto* row = dynamic_cast<TpmrRow*>(vRow);
    // A null row or one that is not a TpmrRow gives the step in its default state.
    if (row == nullptr) return step;
    step.ID = row->ID();
    step.Journal = row->Journal();
    step.Muniment = row->Muniment();
    step.Serial = row->Serial();
    if (vLayout != nullptr && !vLayout->Chain().empty()) {
        step.Kind = vckCardSeed;
        // A layout chain "Account" leads to the seed "AccountCard", while section and report
        // chains are used as seed names unchanged.
        step.SeedName = vLayout->Chain() + "Card";
        // The cell's own id replaces the row's id only for a card; 0 means the cell has none and
        // the row's id stays.
        if (vCellID != 0) step.ID = vCellID;
    } else if (row->Section() != nullptr && !row->Section()->Chain().empty()) {
        step.Kind = vckSectionSeed;
        step.SeedName = row->Section()->Chain();
    } else if (step.Journal != 0) {
        step.Kind = vckJournal;
    } else if (step.Muniment != 0) {
        step.Kind = vckMuniment;
    } else if (!ReportChain().empty()) {
        step.Kind = vckReportChain;
        step.SeedName = ReportChain();
    }
    return step;
}

void TvqeReport::DoPerformDefaultChain(TkvrCell* Cell, TkvrRow* Row) {
    // A caller may pass the cell alone; its row is then taken from the cell.
    if (Row == nullptr && Cell != nullptr) Row = Cell->Row();
    const TvqeChainStep step =
        DefaultChainStep(Cell != nullptr ? Cell->Layout() : nullptr, Row, Cell != nullptr ? Cell->DataID() : 0);
    TvqeSession* session = vqeSession();
    switch (step.Kind) {
    // All three kinds run a seed by name with the single argument "ID", whereas journals and
    // muniments go through the session and do nothing without one.
    case vckCardSeed:
    case vckSectionSeed:
    case vckReportChain:
        (void)prmEngines::SeedList()->Execute(step.SeedName, {"ID"}, {TValue::From(step.ID)});
        break;
    case vckJournal:
        if (session != nullptr) session->RunJournal(step.Journal);
        break;
    case vckMuniment:
        if (session != nullptr)
            session->RunMuniment(step.Muniment, {"ID", "Journal", "Serial"},
                                 {TValue::From(step.ID), TValue::From(step.Journal), TValue::From(step.Serial)});
        break;
    case vckNone:
        break;
    }
}

// Names without a layout are passed over, so one list can serve reports that register only some of
// them.
void TvqeReport::ApplyChain(const std::vector<std::string>& vNames, const std::string& vChain) {
    if (Groups() == nullptr) return;
    for (const std::string& name : vNames)
        if (TkvrLayout* layout = Groups()->FindLayout(name)) layout->SetChain(vChain);
}

// ---- the current user and balances -----------------------------------------------------

void TvqeReport::SetUserID(Integer vID) {
    // The same user is not looked up again, so this can be called for every row at little cost.
    // Any other id first drops the old user; 0 or an unknown id leaves none, and the user cells
    // then show "".
    if (FUser && FUser->ID == vID) return;
    FUser.reset();
    FUserCatName.clear();
    const TvqeSession* session = vqeSession();
    const TUserItem* user = session != nullptr && vID != 0 ? session->Users().Find(vID) : nullptr;
    if (user == nullptr) return;
    // A copy is kept, so the cells do not depend on how long the session's own list item lives.
    // The category name is found through the same user list and must be renewed together with
    // FUser.
    FUser = std::make_unique<TUserItem>(*user);
    FUserCatName = session->Users().UserName(user->Category);
}

void TvqeReport::RegisterUserLayouts(TkvrGroups* vGroups, const std::string& vGroup) {
    auto* groups = dynamic_cast<TpmrGroups*>(vGroups);
    if (groups == nullptr) return;
    const auto add = [&](const char* Name, std::function<std::string(const TUserItem&)> Text) {
        groups->CreateLayout(
            vGroup, kvrClasses::LayoutClassOf<TpmrTextLayout>(), Name,
            [this, Text = std::move(Text)](TkvrCell* Cell) { Cell->SetAsString(FUser ? Text(*FUser) : std::string()); },
            0, 0, nullptr, {}, {}, "", Name);
    };
    add("UserName", [](const TUserItem& User) { return User.Name; });
    add("UserRealName", [](const TUserItem& User) { return User.RealName; });
    add("UserJobName", [](const TUserItem& User) { return User.JobName; });
    // The category name is not part of TUserItem, so this reads the member that SetUserID fills.
    add("UserCatName", [this](const TUserItem&) { return FUserCatName; });
}

void TvqeReport::RegisterBalanceLayouts(const std::string& vGroup, const std::string& vPrefix,
                                        const TBalance* vBalance) {
    TpmrGroups* groups = Groups();
    // The pointer itself is captured, not the balance. The caller has to keep the object alive at
    // the same address while cells are filled, and each cell shows the values it holds at that
    // moment.
    if (groups == nullptr || vBalance == nullptr) return;
    const auto add = [&](const std::string& Name, Currency (*Value)(const TBalance&)) {
        groups->CreateLayout(
            vGroup, kvrClasses::LayoutClassOf<TpmrCurrencyLayout>(), vPrefix + Name,
            [vBalance, Value](TkvrCell* Cell) { Cell->SetAsCurrency(Value(*vBalance)); }, 0, 0, nullptr, {}, {}, "",
            vPrefix + Name);
    };
    // Names are made from the prefix: "Open" gives OpenDebit, OpenCredit and OpenBalance. The
    // lambdas capture nothing, which is what lets them convert to the plain function pointer that
    // add takes.
    add("Debit", [](const TBalance& Balance) { return Balance.Debit; });
    add("Credit", [](const TBalance& Balance) { return Balance.Credit; });
    add("Balance", [](const TBalance& Balance) { return Balance.GetValue(); });
}

std::string TvqeReport::DoGetReportName() const {
    if (Params() != nullptr) {
        // A non-empty "MunGuid" parameter takes the place of the report's usual name.
        const std::string guid = prmClasses::ParamAsString(Params()->ItemOfName("MunGuid"));
        if (!guid.empty()) return guid;
    }
    return TvqReport::DoGetReportName();
}

TkvrProfilerClass TvqeReport::DoGetProfilerClass() const {
    // This choice sends the report's designs to the "Reports" table by way of TvqeDBProfiler.
    return kvrClasses::ProfilerClassOf<TvqeDBProfiler>();
}

bool TvqeReport::AllowViewer(const std::string& vViewer) const {
    const TvqeSession* session = vqeSession();
    if (session == nullptr || !session->Connected()) return true;
    // The seed is named by the parameters: the fix-up that keeps its name
    // runs after the viewers are made.
    const std::string seed = Params() != nullptr ? prmClasses::ParamAsString(Params()->ItemOfName("SeedName")) : "";
    // Without a seed name the session is asked with a null seed; the cast names the overload that
    // takes a seed item.
    if (seed.empty()) return session->IsAllow(static_cast<const TSeedItem*>(nullptr), vViewer);
    return session->IsAllow(seed, vViewer);
}

void TvqeReport::InitViewers() {
    // Rights are checked before make is called, so a viewer the user may not have is not even
    // created.
    for (const auto& [name, make] : ViewerClasses())
        if (AllowViewer(name)) AddViewer(make(this));
}

// ---- the design store ------------------------------------------------------------------

TkvcSQLTransaction* TvqeDBProfiler::Transaction() const {
    auto* report = dynamic_cast<TvqReport*>(Report());
    TkvcSQLTransaction* transaction = report != nullptr ? report->Transaction() : nullptr;
    // Saving without a connection has to fail loudly, or the user's design would be lost
    // unnoticed. Loading and listing do not use this method and simply return nothing.
    if (transaction == nullptr) throw Exception("Cannot store the design of \"" + ReportName() + "\": not connected");
    return transaction;
}

void TvqeDBProfiler::SaveReportStream(TStream& Stream) {
    StoreDesign(*Transaction(), ReportName(), ReportExt(), DesignToText(ReadAll(Stream)), SessionUser());
}

std::unique_ptr<TStream> TvqeDBProfiler::CreateReportStream() {
    auto* report = dynamic_cast<TvqReport*>(Report());
    // A null result means that no stored design can be read, whether for lack of a connection or
    // of a row. A row with empty text still gives a stream, of length 0.
    TkvcSQLTransaction* transaction = report != nullptr ? report->Transaction() : nullptr;
    if (transaction == nullptr) return nullptr;
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"RepData\" from \"Reports\" where \"RepName\" = ?Name and coalesce(\"RepExt\", '') = ?Ext "
        "order by \"RepID\" limit 1");
    kvFields::WriteAsString(command->Param("Name"), ReportName());
    kvFields::WriteAsString(command->Param("Ext"), ReportExt());
    if (!command->Execute(true) || command->Done()) return nullptr;
    const std::string bytes = TextToDesign(kvFields::ReadAsString(command->Fields()->Items(0)));
    auto stream = std::make_unique<TMemoryStream>();
    if (!bytes.empty()) stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Writing leaves the position at the end, so it is set back for the reader to start at the
    // first byte.
    stream->SetPosition(0);
    return stream;
}

// Lists the extensions stored under this report's name, oldest id first; the unnamed design
// appears as "".
void TvqeDBProfiler::DoEnumReports(TStrings& List) {
    auto* report = dynamic_cast<TvqReport*>(Report());
    TkvcSQLTransaction* transaction = report != nullptr ? report->Transaction() : nullptr;
    if (transaction == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select coalesce(\"RepExt\", '') from \"Reports\" where \"RepName\" = ?Name order by \"RepID\"");
    kvFields::WriteAsString(command->Param("Name"), ReportName());
    if (!command->Execute(true)) return;
    while (!command->Done()) {
        List.Add(kvFields::ReadAsString(command->Fields()->Items(0)));
        command->Next();
    }
}

// ---- export and import -----------------------------------------------------------------

namespace vqeReports {

// Writes one file per stored design, named name.ext or just name, creating the folder when needed.
// The result counts the files written, not the rows read.
Integer ExportReports(TkvcSQLTransaction& vTransaction, const std::string& vFolder) {
    std::filesystem::create_directories(vFolder);
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
        "select \"RepName\", coalesce(\"RepExt\", ''), coalesce(\"RepData\", '') from \"Reports\" order by \"RepID\"");
    Integer count = 0;
    if (!command->Execute(true)) return count;
    for (; !command->Done(); command->Next()) {
        const std::string name = kvFields::ReadAsString(command->Fields()->Items(0));
        const std::string ext = kvFields::ReadAsString(command->Fields()->Items(1));
        const std::string fileName = ext.empty() ? name : name + "." + ext;
        // ImportReports cuts a file name at its first dot, so a dot inside the report name would
        // come back as part of the extension. An extension may hold dots: "Sales.a.b" returns as
        // name "Sales" and extension "a.b".
        if (!SafeFileName(fileName) || name.find('.') != std::string::npos) {
            prmClasses::LogWrite("ExportReports: skipped the design \"" + fileName + "\": not a file name");
            // The loop advances in its header, so a skipped design still moves on to the next row.
            continue;
        }
        const std::string bytes = TextToDesign(kvFields::ReadAsString(command->Fields()->Items(2)));
        // The file holds the design in its UTF-16LE form, the same bytes that CreateReportStream
        // delivers.
        TFileStream file((std::filesystem::path(vFolder) / fileName).string(), fmCreate);
        if (!bytes.empty()) file.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        ++count;
    }
    return count;
}

Integer ImportReports(TkvcSQLTransaction& vTransaction, const std::string& vFolder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(vFolder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    // Directory order is unspecified, so the paths are sorted to store the designs in the same
    // order each time. Subfolders are not entered.
    std::sort(files.begin(), files.end());
    Integer count = 0;
    for (const std::filesystem::path& path : files) {
        const std::string fileName = path.filename().string();
        const size_t dot = fileName.find('.');
        // Without a dot find gives npos, and substr then returns the whole file name as the report
        // name.
        const std::string name = fileName.substr(0, dot);
        const std::string ext = dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
        TFileStream file(path.string(), fmOpenRead);
        // A design already stored under the same name and extension is replaced, and its "RepUser"
        // becomes the user who imports. An error stops the loop, and nothing in this function
        // commits or rolls back.
        StoreDesign(vTransaction, name, ext, DesignToText(ReadAll(file)), SessionUser());
        ++count;
    }
    return count;
}

bool ExportSeeds(const std::string& vFileName) {
    // Outside debug mode the file is not touched and the answer is false.
    if (!prmClasses::DebugMode) return false;
    const auto text = [](const std::string& Value) { return "\"" + kvUtils::EscapeJSONString(Value) + "\""; };
    std::string json = "[";
    for (const TSeedItem* seed : *prmEngines::SeedList()) {
        // The text holds only "[" before the first seed, so its length tells whether a comma is
        // needed.
        if (json.size() > 1) json += ",";
        json += "\n{\"Name\":" + text(seed->Name()) + ",\"Caption\":" + text(seed->Caption()) +
                ",\"Parent\":" + text(seed->Parent()) + ",\"Privilege\":" + text(seed->Privilege()) +
                ",\"SecurityLevel\":" + std::to_string(static_cast<Integer>(seed->SecurityLevel())) +
                ",\"Module\":" + text(seed->Info().ModuleName) + "}";
    }
    json += "\n]\n";
    // Binary mode keeps the line ends as plain "\n" on Windows too, and an existing file is
    // overwritten.
    std::ofstream file(vFileName, std::ios::binary | std::ios::trunc);
    if (!file) throw Exception("Cannot create file \"" + vFileName + "\"");
    file << json;
    return static_cast<bool>(file);
}

} // namespace vqeReports
