#pragma once

// The administration agent and what it adds: the "General" menu (cards,
// tables, reports and tools of database administration) and the two database
// actions of the connection screen, making a new firm database ("CreateDB")
// and rebuilding the schema of chosen local databases ("RebuildDB", through
// the rebuild dialog).
//
// The agent class is registered when the plug-in is loaded (adminplug.cpp);
// the core asks it for its seeds once, when the application initialises.

#include "core/session/vqeSessions.h"
#include "core/shell/vqmClasses.h"
#include "core/users/vqClasses.h"

#include "framework/grids/prmColumns.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

class TStringList;
class TprmDrawGrid;

class TvqdbaAgent : public TvqeDBAgent {
public:
    using TvqeDBAgent::TvqeDBAgent;
    std::string ClassName() const override { return "TvqdbaAgent"; }

    static Integer Priority() { return 2; }
    // The menu seeds into vSeeds, in menu order, then the database actions
    // TCreateDB and TRebuildDB into the connection screen's registry.
    static void InitSeeds(TSeedItems* vSeeds);
    void CreatePGJob() override {}
};

// Makes a new firm database: a template (or none), the new connection, then
// a restore of the template or an empty firm schema; the connection becomes
// a recent one and, unless "Internal" is true, the user logs in to it.
class TCreateDB : public TCustomDBSeed {
public:
    std::string ClassName() const override { return "TCreateDB"; }

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams) override;
};

// Rebuilds the schema of the local recent databases the user checks in the
// rebuild dialog, one after the other, with the session disconnected; one
// database that fails does not stop the others.
class TRebuildDB : public TCustomDBSeed {
public:
    std::string ClassName() const override { return "TRebuildDB"; }

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams) override;
};

namespace vqdbaSeeds {
// The descriptor classes' submenus: a groups card per class under the cards,
// a descriptors table per class under the tables; the table's internal seed.
inline constexpr const char* DscGroupsMenu = "DscGroupsMenu";
inline constexpr const char* DscTablesMenu = "DscTablesMenu";
inline constexpr const char* DescriptorsTblSeed = "DescriptorsTbl";
// The seed name of a class's descriptors table: "DscTable" + class.
inline std::string DscTableSeedOf(const std::string& vDscGuid) {
    return "DscTable" + vDscGuid;
}
// The rebuild of the recent connections named by vList's objects (their
// indexes), in list order, each entry's text followed by " ... " and the
// outcome; the session stays disconnected. The list's text is shown at the end.
void RebuildDatabases(TvqeSession& vSession, TStringList& vList);
} // namespace vqdbaSeeds

// The rebuild dialog: one row per local recent connection, its tag the
// connection's index; those whose schema is only out of date come checked.
class TRebuildDataForm : public TvqForm {
public:
    TRebuildDataForm();
    ~TRebuildDataForm() override;
    std::string ClassName() const override { return "TRebuildDataForm"; }

    // Fills the grid from the recent connections, checking each database
    // with a scriptor of the session; an error of a check propagates.
    void Reload();
    // A new list, the caller's: the name of every checked row, its object the
    // row's recent-connection index.
    std::unique_ptr<TStringList> CreateRebuildList();
    // Asks "messages->msgRebuildSelectedData"; on yes closes with OK.
    void StartBtnClick();

    TprmDrawGrid& Grid() const { return *FGrid; }
    TprmSelectColumn* CheckedCol = nullptr;
    TprmStringColumn* NameCol = nullptr;
    TprmStringColumn* HostCol = nullptr;
    TprmStringColumn* PortCol = nullptr;
    TprmStringColumn* StatusCol = nullptr;
    TButton CancelBtn;
    TButton StartBtn;

protected:
    void DoStartUp() override { Reload(); }

private:
    std::unique_ptr<TprmDrawGrid> FGrid;
};
