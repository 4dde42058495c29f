#pragma once

// The records and classes of the agenda's works, supports and news: part of
// the unit agnClasses; include "modules/agenda/agnClasses.h".

#include "modules/agenda/agnElements.h"

#include "framework/controls/prmCtrlsSeeds.h"

#include "framework/objects/prmClassesLists.h"

#include "base/commons/kvClasses.h"

#include "platform/rtl/rtlDateTime.h"

#include <memory>
#include <string>

class IMiscParams;
class TkvcSQLTransaction;
struct TvqeDataRounderClass;

// A work as LookupWork reads it: its row and the user of the session that
// wrote it (0 when that session is unknown).
struct TWkdInfo {
    TWokDataRec Work;
    Integer User = 0;
};

// One support as "viewSupports" gives it: its opening row and, once closed,
// its closing row (SppcID 0 while open). Keys are 64-bit.
struct TSupportData {
    Int64 SppsID = 0;
    Integer SppsContact = 0;
    std::string SppsNote;
    Int64 SppsBill = 0;
    Integer SppsUser = 0;
    TDateTime SppsCreateDate = TDateTime(0);
    Int64 SppcID = 0;
    std::string SppcNote;
    Integer SppcUser = 0;
    TDateTime SppcCreateDate = TDateTime(0);

    void Clear() { *this = TSupportData(); }
};

// One work kind.
class TWokKindItem : public TObject {
public:
    TWokKindItem(Integer vID, std::string vName, Integer vColor) : FID(vID), FName(std::move(vName)), FColor(vColor) {}
    std::string ClassName() const override { return "TWokKindItem"; }
    Integer ID() const { return FID; }
    const std::string& Name() const { return FName; }
    Integer Color() const { return FColor; }

private:
    Integer FID;
    std::string FName;
    Integer FColor;
};

// The work kinds of the process's ERP session in display order: by
// "WkkIndex", kinds without one last, ties by id. Main thread only.
class TWokKinds : public TkvObjectList<TWokKindItem> {
public:
    // Made empty; Created loads it (rtl::New), empty without a session.
    TWokKinds() : TkvObjectList<TWokKindItem>(true) {}
    std::string ClassName() const override { return "TWokKinds"; }
    void Created() override { Reload(); }

    // Emptied, MaxID 0, then DoReload.
    void Reload();
    // Appends the item; MaxID rises to its id when higher.
    void Add(std::unique_ptr<TWokKindItem> vItem);
    // The first item of the id, or whose name is the name with case
    // ignored; nullptr for none.
    TWokKindItem* Find(Integer vID) const;
    TWokKindItem* Find(const std::string& vName) const;
    // The highest id added since the last Reload.
    Integer MaxID() const { return FMaxID; }

protected:
    virtual void DoReload();

private:
    Integer FMaxID = 0;
};

// The agenda's data rounder: when a database is rounded into a new one, it
// copies every support subscription with its key, and the target's key
// sequence is moved past the copied keys so that later subscriptions there
// get fresh ones.
class TSupportBillsRounder {
public:
    static constexpr const char* Name = "TSupportBillsRounder";
    // The rounder as the session's data round runs it.
    static TvqeDataRounderClass Class();
    // The copy, on the two transactions of the round (the caller commits or
    // rolls back both).
    static void DoRoundData(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vTarget, IMiscParams& vParams);
};

// The menu seed of the news of one key: a single-form seed whose form opens
// with the parameter "NewsGuid"; an open form is brought forward only for
// the same key, so each key has its form. The creating module gives the
// news form's class, its caption, parent and NewsGuid.
class TagnNewsSeed : public TprmSingleFormSeed {
public:
    TagnNewsSeed(std::string vName, TFormClass vFormClass = {})
        : TprmSingleFormSeed(std::move(vName), std::move(vFormClass)) {}
    std::string ClassName() const override { return "TagnNewsSeed"; }

    const std::string& NewsGuid() const { return FNewsGuid; }
    void SetNewsGuid(const std::string& Value) { FNewsGuid = Value; }
    // The base's, then NewsGuid from another news seed.
    void Assign(const TSeedItem& Source) override;

protected:
    void DoUpdateExecuteParams(const std::shared_ptr<IMiscParams>& vParams) override;
    bool DoAcceptSingleForm(TCustomForm* vForm, const std::shared_ptr<IMiscParams>& vParams) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TagnNewsSeed>(Name()); }

private:
    std::string FNewsGuid;
};
