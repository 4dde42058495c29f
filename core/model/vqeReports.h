#pragma once

// The core's report base: the parameters every module report reads, the
// caches of names it fills before a run, the default action of a clicked
// cell, and the store of designs in the firm database's "Reports" table.

#include "core/maps/mapClasses.h"
#include "core/model/vqeClasses.h"
#include "core/model/vqeFilters.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEnginesCaches.h"
#include "framework/params/pmpClassesBalance.h"

#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlSet.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TvqeSession;

// The caches a report fills at its start; a flag's value is 1 << ordinal.
enum TvqeCacheItem : int { cciUsers, cciMuniments, cciLevels, cciDepartments, cciDescriptors, cciEglGroups };
using TvqeCacheItems = TSet<TvqeCacheItem>;

// A cached name, and for descriptors their type in Tag.
struct TvqeCacheName {
    std::string Name;
    Integer Tag = 0;
};

// What the default action of a cell runs, in the order it is looked for.
enum TvqeChainKind : int { vckNone, vckCardSeed, vckSectionSeed, vckJournal, vckMuniment, vckReportChain };

struct TvqeChainStep {
    TvqeChainKind Kind = vckNone;
    std::string SeedName; // the seed of vckCardSeed, vckSectionSeed and vckReportChain
    Int64 ID = 0;         // the row's "ID"
    Int64 Journal = 0;
    Integer Muniment = 0;
    Integer Serial = 0;
};

class TvqeReport : public TvqReport {
public:
    using TvqReport::TvqReport;
    std::string ClassName() const override { return "TvqeReport"; }

    // The session's transaction; nullptr without a session.
    TkvcSQLTransaction* Transaction() override;

    // The parameters, read by GatherReportParams.
    Integer prmUser = 0;
    Integer prmType = 0;
    TDateTime prmDate = 0;
    TDateTime prmFromDate = 0;
    TDateTime prmToDate = 0;
    TDateTime prmFromTime = 0;
    TDateTime prmToTime = 0;
    Integer prmDepartment = 0;
    std::string prmMuniments; // integer array text of kinds
    bool prmMunColors = false;

    // Loads each cache of the set not loaded since the last start, on Transaction:
    // users and departments into ElementsCache, kinds, levels, descriptors
    // (Tag = type) and element group names into their own maps.
    void InitCacheArrays(TvqeCacheItems vItems);
    // Adds the (id, name) pairs of a table to ElementsCache. The names must be
    // identifiers ([A-Za-z_][A-Za-z0-9_]*), else ESQLTextError and nothing is read.
    void CacheData(const std::string& vTable, const std::string& vIDField, const std::string& vNameField);
    const std::map<Int64, std::string>& ElementsCache() const { return FElementsCache; }
    // The cached name; "" when not cached.
    std::string ElementsCacheItems(Int64 vID) const;
    const std::map<Int64, std::string>& MunimentsArr() const { return FMunimentsArr; }
    const std::map<Int64, std::string>& LevelsArr() const { return FLevelsArr; }
    const std::map<Int64, TvqeCacheName>& DescriptorsArr() const { return FDescriptorsArr; }
    // The names of the groups holding the element; "" when it is in none.
    std::string GetEglNames(Int64 vID) const;
    // Which caches are loaded.
    TvqeCacheItems CacheLoaded() const { return FCacheLoaded; }
    // The ids a report collects during its run; cleared at each start.
    std::vector<Int64>& IDList() { return FIDList; }

    // The firm's descriptors, read on Transaction on first use (empty without one).
    TvqeDescriptorsList& DscList();

    // The user's filter rows: the object text of the parameter "Filters",
    // read by FixupParams and published as the parameter "FilterData".
    TvqlFilterDataList& Filters();
    // The descriptor criteria of the last FixupParams: the rows of the
    // parameter "Descriptors", then those of the descriptor filters of Filters
    // (Tag = their FilterID).
    const TvqlDSCDataList& DscFilters();
    // The ids of the records of the classes vDscGuids meeting the criteria of
    // vDscFilters tagged vFilterID (every criterion for 0), searched in the
    // DscData rows of vDscdGuid (of any class when empty), as EnumIDs gives
    // them: "" when no criterion applies, "{-1}" when nothing matches.
    // Raises when the report has no transaction.
    std::string EnumDscIDs(const TvqlDSCDataList& vDscFilters, const std::vector<std::string>& vDscGuids,
                           Integer vFilterID, bool vUseNumber, const std::string& vDscdGuid);
    // One layout in group vGroup per descriptor whose DscGuids holds vKind:
    // named DscField(id, kind), titled by the descriptor, Number = id,
    // Tag = vBase + id (0 when vBase is 0), Guid = vKind, its class by the
    // descriptor's type (DscLayoutClass), its request RequestDescriptor.
    void RegisterDescLayouts(TkvrGroups* vGroups, const std::string& vGroup, const std::string& vKind, Integer vBase);
    // For each descriptor of vKind whose layout the loaded design shows: the
    // column DscField(id, kind) from a left join of "viewDscData" on the data
    // class (bound as ?DscdGuid: BindDescParams), DscdID = vIDColumn,
    // [DscdNumber = vNumberColumn,] DscdDescriptor = id. The kind and the
    // columns must be identifiers; the number of joins added.
    Integer GatherDescSQL(TSQLGather& vGather, const std::string& vKind, const std::string& vDataGuid,
                          const TSQLName& vIDColumn, const TSQLName& vNumberColumn = {});
    // Binds ?DscdGuid of the last GatherDescSQL when the command has it.
    void BindDescParams(TkvcSQLCommand& vCommand) const;

    // What DoPerformDefaultChain runs for a cell of vLayout in vRow (nothing
    // without a row): the layout's chain + "Card" with the row's ID, else the
    // row section's chain, else the row's journal, else its kind, else ReportChain.
    // vCellID is the clicked cell's own data (0 when none): the card opens on
    // it, else on the row's ID.
    TvqeChainStep DefaultChainStep(const TkvrLayout* vLayout, TkvrRow* vRow, Int64 vCellID = 0) const;
    // Sets the chain of each named layout that exists; the others are skipped.
    void ApplyChain(const std::vector<std::string>& vNames, const std::string& vChain);

    // The report's current user: the session's user of that id (none for an
    // unknown id or without a session). The user layouts read him.
    void SetUserID(Integer vID);
    Integer UserID() const { return FUser ? FUser->ID : 0; }
    // Text layouts "UserName", "UserRealName", "UserJobName" and
    // "UserCatName" (his category's name) of the current user, in vGroup.
    void RegisterUserLayouts(TkvrGroups* vGroups, const std::string& vGroup);
    // Money layouts vPrefix + "Debit", "Credit" and "Balance" (Debit - Credit)
    // in vGroup of Groups(), reading *vBalance when a cell is made; the
    // balance must outlive the report's runs. Nothing without a balance.
    void RegisterBalanceLayouts(const std::string& vGroup, const std::string& vPrefix, const TBalance* vBalance);
    // The seed a row falls back to; "" here.
    virtual std::string ReportChain() const { return {}; }
    // The kind's colour when "MunColors" is set; clNone otherwise.
    TColor GetMunColor(Integer vKind) const;
    // The picture stored under vKey (the attachment vName) in the firm's store; nullptr when none.
    std::unique_ptr<class TPicture> CreateOIDImage(const std::string& vKey, const std::string& vName = {});

protected:
    // The base fix-up, then Filters from "Filters" (published as
    // "FilterData"), the criteria of "Descriptors", and InitDscFilters.
    void FixupParams() override;
    // Makes the criteria afresh (the rows of "Descriptors", then the
    // descriptor rows of Filters) and, when there is one, runs DoInitDscFilters.
    void InitDscFilters();
    // Where a report turns the criteria into its record keys (EnumDscIDs);
    // runs only when there are criteria. Nothing here.
    virtual void DoInitDscFilters(TvqeDescriptorsList& /*vDscList*/, const TvqlDSCDataList& /*vDscFilters*/) {}
    void DoGatherReportParams() override;
    // The base start, then the caches cleared, InitCache and the caches of DoGetCacheItems.
    void Start() override;
    virtual void InitCache() {}
    virtual TvqeCacheItems DoGetCacheItems() const { return {}; }
    // The request of a descriptor layout; none here.
    virtual TOnRequest RequestDescriptor() { return {}; }
    // Runs DefaultChainStep through the session or the seed list.
    void DoPerformDefaultChain(TkvrCell* Cell, TkvrRow* Row) override;
    // The parameter "MunGuid" when given, else the class name less its first letter.
    std::string DoGetReportName() const override;
    TkvrProfilerClass DoGetProfilerClass() const override;
    // One viewer of each registered class that the logged-in user's rights
    // for the report's seed (the parameter "SeedName") allow: the rule
    // "<seed>.<viewer>" (an administrator every viewer; without a seed the
    // viewer's own rule, unless it denies). Without a connected session every
    // viewer, as the report engine makes them.
    void InitViewers() override;
    // Whether the session's rights for the report's seed allow vViewer.
    bool AllowViewer(const std::string& vViewer) const;

private:
    void ClearCaches();
    template <typename F> void ReadRows(const std::string& vSQL, F&& vRow);

    std::map<Int64, std::string> FElementsCache;
    std::map<Int64, std::string> FMunimentsArr;
    std::map<Int64, std::string> FLevelsArr;
    std::map<Int64, TvqeCacheName> FDescriptorsArr;
    std::map<Int64, std::string> FEglGroupsArr;
    std::vector<Int64> FIDList;
    TvqeCacheItems FCacheLoaded;
    std::unique_ptr<TvqeDescriptorsList> FDscList;
    std::unique_ptr<TvqlFilterDataList> FFilters;
    std::unique_ptr<TvqlDSCDataList> FDscFilters;
    std::string FDescDataGuid;
    std::unique_ptr<TUserItem> FUser;
    std::string FUserCatName;
};

// A report of one detail section ("Detail", with "FooterDetail") whose rows
// are the rows of the detail command: DetailSQL is executed at the start
// (BindDetailParams binds its values) and each fetch hands on one row,
// through DoDetailRow, until the rows end.
class TvqeDetailReport : public TvqeReport {
public:
    using TvqeReport::TvqeReport;
    std::string ClassName() const override { return "TvqeDetailReport"; }
    TpmrReportMode ReportMode() const override { return rmDetail; }
    // Moves the command on (after the first fetch); end of data when the
    // rows end or there is no statement; else DoDetailRow.
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    // The caches, then DetailSQL executed on the detail command.
    void Start() override;
    // The statement of the rows; none here (the report has no rows).
    virtual std::string DetailSQL() { return {}; }
    // Binds the statement's values; BindDescParams here.
    virtual void BindDetailParams(TkvcSQLCommand& Command) { BindDescParams(Command); }
    // Fills the fetch of the command's current row; nothing here.
    virtual void DoDetailRow(TkvrFetch& /*Fetch*/, TkvcSQLCommand& /*Command*/) {}

private:
    bool FHasRows = false;
};

// The ERP core's report seed: it holds its report class and opens that
// report by the seed's name (TvqReportSeed's behaviour).
class TvqeReportSeed : public TvqReportSeed {
public:
    using TvqReportSeed::TvqReportSeed;
    std::string ClassName() const override { return "TvqeReportSeed"; }

protected:
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TvqeReportSeed>(Name()); }
};

// A process cache entry holding the stored reports (viewReports: RepID,
// RepName, RepExt), read on the current session's transaction when it is
// made and freed with it. The rights editor keeps one named "Privileges".
class TvqeReportsCacheItem : public TprmCacheItem {
public:
    struct TReport {
        Integer ID = 0;
        std::string Name;
        std::string Ext;
    };
    explicit TvqeReportsCacheItem(std::string vGroup = "Privileges", TkvcSQLTransaction* vTransaction = nullptr);
    std::string ClassName() const override { return "TvqeReportsCacheItem"; }
    const std::vector<TReport>& Reports() const { return FReports; }
    // The design names of one report, in the order they were stored.
    std::vector<std::string> Designs(const std::string& vName) const;
    // The entry of that group in the process caches while it is valid, else
    // a new one added there (the old one freed).
    static TvqeReportsCacheItem* Ensure(const std::string& vGroup = "Privileges");

protected:
    void DoInit() override;

private:
    TkvcSQLTransaction* FTransaction;
    std::vector<TReport> FReports;
};

// One seed per descriptor class: it opens the descriptor-groups card (the
// seed "DscGroupsCard") with "DscGuid" = its class.
class TvqeDscGroupSeedItem : public TSeedItem {
public:
    TvqeDscGroupSeedItem(std::string vName, std::string vDscGuid = {});
    std::string ClassName() const override { return "TvqeDscGroupSeedItem"; }
    const std::string& DscGuid() const { return FDscGuid; }
    void Assign(const TSeedItem& Source) override;
    // The seed name of a class's seed: "DscGroups" + class.
    static std::string SeedNameOf(const std::string& vDscGuid) { return "DscGroups" + vDscGuid; }
    // One seed for each class of vqeDscGuids not in vItems yet, under
    // vParent, captioned by the class's title; the number added.
    static Integer CreateSeeds(TSeedItems* vItems, const std::string& vParent);

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TvqeDscGroupSeedItem>(Name()); }

private:
    std::string FDscGuid;
};

// The reference id of a report row: the row data's "Tag" when the row
// refers to a record of another class (FillRowData with a Guid), else its ID.
struct TpmrRowHelper {
    static Int64 RefID(const TkvrRow& vRow);
};

// The JSON object text of an object-text list, and the JSON array of its
// items (each written with its published properties).
struct TVQLItemsHelper {
    static std::string AsJsonObject(TVQLItems& vItems);
    static std::string AsJsonArray(TVQLItems& vItems);
};

// Keeps a report's designs in "Reports": one row per (RepName = report name,
// RepExt = design name), RepData the design text.
class TvqeDBProfiler : public TpmrVQLDBProfiler {
public:
    using TpmrVQLDBProfiler::TpmrVQLDBProfiler;
    std::string ClassName() const override { return "TvqeDBProfiler"; }

protected:
    // Replaces the row of the report's current design, or adds it.
    void SaveReportStream(TStream& Stream) override;
    // The stored design; nullptr when there is none.
    std::unique_ptr<TStream> CreateReportStream() override;
    // The report's design names in the order they were stored.
    void DoEnumReports(TStrings& List) override;

private:
    TkvcSQLTransaction* Transaction() const;
};

// A report cell of a map location: it paints the OpenStreetMap map around
// its location text, MapWidth x MapHeight pixels at zoom MapZoom with the
// centre marked, whose tiles come through the direct cache (each downloaded
// while painting and freed once drawn; the map goes with the paint). A text
// that is no location paints the cell's colour alone.
class TvqeMapCell : public TpmrCell {
public:
    using TpmrCell::TpmrCell;
    std::string ClassName() const override { return "TvqeMapCell"; }
    static constexpr Integer MapWidth = 360;
    static constexpr Integer MapHeight = 580;
    static constexpr Integer MapZoom = 15;

    std::string Location;
    std::string GetAsString() const override { return Location; }
    void SetAsString(const std::string& Value) override { Location = Value; }

    // The map picture of the point; nullptr for the empty point.
    static std::unique_ptr<TBitmap> CreateMapPicture(const TmapPoint& vPoint);
    // The web map's search page of the point's text form P: base +
    // "/maps/search/?api=1&query=" + P; empty without a base or a point.
    static std::string SearchAddress(const std::string& vBase, const TmapPoint& vPoint);
    // Reads the text as a point (zoom 10) and opens its search page on the
    // web map of the maps setting "WebMapHost" through OpenURLProc; nothing
    // for a text that is no location or while the setting is empty.
    static void ShowGoogle(const std::string& vLocation);
    // What opens an address: kvUtils::OpenURL unless a test records it.
    static std::function<void(const std::string&)>& OpenURLProc();

protected:
    bool DoGetOwnerDraw() const override { return true; }
    Integer DoGetCellHeight() const override { return MapHeight; }
    void DoPaint(TCanvas& Canvas, const TRect& R, TPaintInfo& Info) override;
};

// The layout whose cells are map cells; activating one shows its location
// on the web map.
class TvqeMapLayout : public TpmrLayout {
public:
    using TpmrLayout::TpmrLayout;
    std::string ClassName() const override { return "TvqeMapLayout"; }

protected:
    std::unique_ptr<TkvrCell> CreateCell(TkvrRow* Row) override;
};

namespace vqeReports {

// Every "Reports" row to a file of vFolder named "<RepName>" for the default
// (empty) design, else "<RepName>.<RepExt>", holding the design as the
// designer writes it (UTF-16LE); the number of files written. Names that
// would leave the folder (separators, "..", control characters) are skipped
// and logged.
Integer ExportReports(TkvcSQLTransaction& vTransaction, const std::string& vFolder);
// The designs of the files of vFolder into "Reports" (name and design name
// from the file name as ExportReports writes it), replacing rows of the same
// name and design; the number read.
Integer ImportReports(TkvcSQLTransaction& vTransaction, const std::string& vFolder);
// In debug mode only: the global seed list as a JSON array of objects
// (Name, Caption, Parent, Privilege, SecurityLevel, Module) to vFileName;
// whether a file was written.
bool ExportSeeds(const std::string& vFileName);

} // namespace vqeReports
