// Part of the unit vqeSessions: the element scope, the rows a user may see.
//
// Every value written into these statements is an integer (group and level
// ids from the session's own lists); names reach them through the dialect.

#include "core/session/vqeSessions.h"

#include "core/users/vqClasses.h"

#include "framework/database/prmDB.h"

#include "base/commons/kvFields.h"

namespace {

// The levels of the Levels table, in LvlNumber order.
class TvqeLevels : public TLevels {
public:
    // Keeps a reference, so the session must outlive the list.
    explicit TvqeLevels(TvqeSession& vSession) : FSession(vSession) {}
    std::string ClassName() const override { return "TvqeLevels"; }

protected:
    // Without a connection no level is added. An empty list matters to AppendElmLevels, which then
    // adds no restriction.
    void DoReload() override {
        if (FSession.GetDB() == nullptr || !FSession.GetDB()->Connected()) return;
        FSession.TRExecute([this](TkvcSQLCommand& Command) {
            // The id breaks ties, so levels that share a number keep the same order on each
            // reload.
            Command.SetSQLText("select \"LvlID\", \"LvlNumber\", \"LvlName\" from \"Levels\" "
                               "order by \"LvlNumber\", \"LvlID\"");
            for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next()) {
                auto level = rtl::New<TLevelItem>();
                level->SetID(kvFields::ReadAsInteger(Command.Fields()->Items(0)));
                level->SetNumber(kvFields::ReadAsInteger(Command.Fields()->Items(1)));
                level->SetName(kvFields::ReadAsString(Command.Fields()->Items(2)));
                Add(std::move(level));
            }
        });
    }

private:
    TvqeSession& FSession;
};

TSQLText Number(Int64 vValue) {
    return prmSQL::SQLNumber(vValue);
}

} // namespace

namespace vqeSessions {

std::unique_ptr<TLevels> NewLevels(TvqeSession& vSession) {
    return std::make_unique<TvqeLevels>(vSession);
}

// Keeps the rows whose field is among the items of one group. Group 7 gives a join on "EmgID" = 7
// and field = any("EmgItems"). Group 0 means no restriction, whereas a group that does not exist
// matches nothing and so hides all rows.
void InnerJoinElmGroup(TSQLGather& vGather, Integer vGroup, const TSQLName& vField, const TSQLName& vAlias) {
    if (vGroup == 0) return;
    const TSQLText field = vGather.DBName(vField);
    if (vAlias.empty()) {
        vGather.RegisterJoin("inner join \"ElmGroups\" on \"EmgID\" = " + Number(vGroup) + " and " + field +
                             " = any(\"EmgItems\")");
        return;
    }
    // The alias qualifies both columns, so a statement can join "ElmGroups" more than once without
    // ambiguous names.
    const TSQLText alias = vAlias.Identifier();
    vGather.RegisterJoin("inner join \"ElmGroups\" " + alias + " on " + alias + ".\"EmgID\" = " + Number(vGroup) +
                         " and " + field + " = any(" + alias + ".\"EmgItems\")");
}

} // namespace vqeSessions

void TvqeSession::ReloadLevels() {
    FLevels->Reload();
}

// Nothing is filtered for an administrator, without a user, or when the user's department group is
// 0, which InnerJoinElmGroup skips.
void TvqeSession::FilterDepartments(TSQLGather& vGather, const TSQLName& vField) const {
    if (FLoginUser == nullptr || IsAdmin()) return;
    vqeSessions::InnerJoinElmGroup(vGather, FLoginUser->GetDepartments(), vField, "dpr");
}

// Builds the level condition, gathers the visible elements in a recursive with statement and joins
// vField to them. An administrator, or a database without levels, gets no restriction.
void TvqeSession::AppendElmLevels(const TSQLName& vField, const TSQLName& vTable, TSQLGather& vGather) const {
    if (IsAdmin() || FLevels->Count() == 0) return;
    const Integer ownLevel = FLoginUser != nullptr ? FLoginUser->Level : 0;
    const Integer ownNumber = FLoginUser != nullptr ? FLoginUser->LevelNumber : 0;
    // A missing user counts as limited with level 0, the narrowest case.
    const bool limited = FLoginUser == nullptr || FLoginUser->LevelLimited;
    TSQLText condition;
    if (limited) {
        // A limited user sees elements without a level and those of exactly the same level, not
        // the lower ones.
        condition = "(\"ElmLevel\" is null or \"ElmLevel\" = " + Number(ownLevel) + ")";
    } else {
        TSQLText ids;
        // Compares level numbers but collects ids. With own number 2 and levels numbered 1, 2 and
        // 3 under the ids 10, 11 and 12, the list becomes "10, 11".
        for (const TLevelItem* level : *FLevels)
            if (level->Number() <= ownNumber) ids += (ids.empty() ? TSQLText() : TSQLText(", ")) + Number(level->ID());
        // With no id the "in" part is left out, because PostgreSQL rejects an empty list.
        condition = ids.empty() ? TSQLText("\"ElmLevel\" is null")
                                : "(\"ElmLevel\" is null or \"ElmLevel\" in (" + ids + "))";
    }
    const TSQLText table = vGather.DBName(vTable);
    // Starts at the top elements and descends only through visible ones, so an element below a
    // hidden parent is hidden even if its own level would pass. The column is called "EclID" so
    // that the shared condition's "ElmLevel" stays unambiguous where the table is joined to
    // "ElmLevels".
    vGather.RegisterWithStatement("\"ElmLevels\"(\"EclID\") as (select \"ElmID\" from " + table +
                                      " where coalesce(\"ElmParent\", 0) = 0 and " + condition +
                                      " union all select t.\"ElmID\" from " + table +
                                      " t join \"ElmLevels\" on t.\"ElmParent\" = \"EclID\" where " + condition + ")",
                                  true);
    // Being an inner join, this also drops rows whose field is null.
    vGather.RegisterJoin("inner join \"ElmLevels\" on \"EclID\" = " + vGather.DBName(vField));
}
