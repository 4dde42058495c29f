#pragma once

// Element buffers: in-memory caches of elements (accounts, materials,
// contacts ...) that reports and look-ups load once per run, position by id
// row after row, and walk in id, sorted or tree order.
//
// TElmBuffers owns its buffers (TElmBuffer, or a module's kind made by
// DoCreateBuffer), indexes them by ID, keeps the highest id (MaxID) and one
// current buffer, and loads the descriptor values of its elements on first
// use. The indexers walk a cache: TRawIndexer in id order, TListIndexer in a
// sort order, TTreeIndexer in tree order (parents before their children),
// handing out the tree as TprmTreeNode nodes that carry the buffers. An
// indexer reads the cache as it is when it is made (Refresh reads it again).
// Main thread, or one thread per cache.

#include "framework/grids/prmTrees.h"
#include "framework/objects/prmInterfaces.h"
#include "framework/sql/prmSQL.h"

#include "base/db/kvcSQL.h"

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

class TElmBuffers;

// One cached element.
class TElmBuffer : public TObject {
public:
    std::string ClassName() const override { return "TElmBuffer"; }

    Integer ID = 0;
    std::string Name;
    std::string Code;
    bool IsBook = false;
    Integer Parent = 0;
    Integer Department = 0;
    Integer ElmLevel = 0; // the element's stored level (ElmLevel)
    uint8_t Level = 0;    // its depth in the cache's tree, 0 at the top
    Integer Hit = 0;      // a mark the caller sets
    Integer Flag = 0;
    std::string Barcode;
    std::string ImageName;
    std::string ImageOID;
    std::string Location;

    // The named value; made empty when missing.
    IParamItem* GetData(std::string_view vName);
    // The bag of named values; nullptr until one was asked for.
    IMiscParams* Data() const { return FData.get(); }

    // Reads ElmID, ElmName, ElmCode, ElmIsBook, ElmParent, ElmBarcode and
    // ElmLocation of the command's current row (a missing column leaves its
    // field alone), then DoLoadInfo.
    void LoadInfo(const TkvcSQLCommand& vCommand);
    // Resets ID, Name, Code, IsBook, Parent, Hit and Level, then DoClear.
    void Clear();
    // Copies the element fields and the named values of vSource.
    virtual void Assign(const TElmBuffer& vSource);
    // The code and the name joined by the framework's code-and-name rule.
    std::string CodeName() const;

protected:
    virtual void DoLoadInfo(const TkvcSQLCommand& /*vCommand*/) {}
    virtual void DoClear() {}

private:
    std::shared_ptr<IMiscParams> FData;
};

class TBufIndexer;

// An owning cache of element buffers.
class TElmBuffers : public TObject {
public:
    // vParams is copied (nullptr: an empty bag). With a transaction the cache
    // loads in Created (rtl::New): DoLoadBuffers, logged and timed as
    // "Load <class name>".
    TElmBuffers(const std::shared_ptr<IMiscParams>& vParams, TkvcSQLTransaction* vTransaction);
    TElmBuffers(TkvcSQLTransaction* vTransaction, const std::shared_ptr<IMiscParams>& vParams)
        : TElmBuffers(vParams, vTransaction) {}
    ~TElmBuffers() override;
    std::string ClassName() const override { return "TElmBuffers"; }
    void Created() override;

    const std::shared_ptr<IMiscParams>& Params() const { return FParams; }
    TkvcSQLTransaction* Transaction() const { return FTransaction; }

    // ---- the buffers, in cache (load) order
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TElmBuffer* Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }
    // Appends the buffer, indexes it by ID (the first buffer of an id keeps
    // the index) and raises MaxID; answers it borrowed.
    TElmBuffer* Add(std::unique_ptr<TElmBuffer> vBuffer);
    // A new buffer of the cache's kind (DoCreateBuffer), not added.
    std::unique_ptr<TElmBuffer> CreateBuffer() const { return DoCreateBuffer(); }
    // Frees every buffer and indexer; no current buffer, MaxID 0, descriptor values forgotten.
    void Clear();
    // The highest ID added; 0 when empty.
    Integer MaxID() const { return FMaxID; }
    // The buffer of that id; nullptr when not cached.
    TElmBuffer* Find(Integer vID) const;
    // The ids of the buffers in cache order as integer array text; "{}" when empty.
    std::string ElmStringArr() const;

    // ---- the current buffer
    // The buffer of vID becomes current (none for 0 or an id not cached); the
    // cache looks the id up only when it differs from the last one asked.
    void SetElement(Integer vID);
    // The current buffer's id; 0 when none.
    Integer GetElement() const { return FCurrent != nullptr ? FCurrent->ID : 0; }
    Integer CurrentID() const { return GetElement(); }
    TElmBuffer* Current() const { return FCurrent; }
    TElmBuffer* GetCurrent() const { return FCurrent; }
    // nullptr: no current buffer.
    void SetCurrent(TElmBuffer* vBuffer);
    // The cached parent of the current buffer; nullptr for none.
    TElmBuffer* Parent() const { return FCurrent != nullptr ? GetParent(FCurrent->ID) : nullptr; }
    // The cached parent of the buffer of vID; nullptr for parent 0 or none cached.
    TElmBuffer* GetParent(Integer vID) const;
    // The current buffer's values; "" without a current buffer.
    std::string Code() const;
    std::string Name() const;
    std::string CodeName() const;
    std::string ParentName() const;
    std::string Barcode() const;
    std::string ImageOID() const;
    std::string ImageName() const;
    std::string Location() const;
    // The text of the current element's value of the descriptor; "" without a current buffer.
    std::string DscValue(Integer vDescriptor);

    // ---- descriptor values (DscData of the kinds of DoGetDscGUIDs)
    // The text of the element's value of the descriptor ("" when none);
    // loads the values once (LoadDescriptors).
    std::string GetDescriptors(Integer vElement, Integer vDescriptor);
    // Loads the values of the kinds of DoGetDscGUIDs, once.
    void LoadDescriptors();
    // Loads the values whose record kind (DscdGuid) is vKind or one of
    // vKinds: only the cached elements' values when GetFilterDescriptors.
    // Several values of one descriptor (numbers) are joined by ", ".
    void LoadElmDescriptors(const std::string& vKind, const std::vector<std::string>& vKinds = {});
    // The parameter "FilterDescriptors".
    bool GetFilterDescriptors() const;

    // ---- the cache query
    // Lets the kind add its table, conditions, columns and joins (DoGatherSQL).
    TSQLGather& GatherSQL(TSQLGather& vGather) {
        DoGatherSQL(vGather);
        return vGather;
    }

    // The indexer of class T this cache owns, made (over the cache as it is
    // now) the first time it is asked for.
    template <std::derived_from<TBufIndexer> T> T& Indexer();

protected:
    // Fills the cache; nothing here.
    virtual void DoLoadBuffers() {}
    // The record kinds (DscdGuid) whose descriptor values the cache loads; none here.
    virtual void DoGetDscGUIDs(std::vector<std::string>& /*vGuids*/) {}
    virtual void DoGatherSQL(TSQLGather& /*vGather*/) {}
    virtual std::unique_ptr<TElmBuffer> DoCreateBuffer() const { return std::make_unique<TElmBuffer>(); }
    // Runs the gathered select (DoGatherSQL; nothing without a table) on the
    // cache's transaction, after vBind has bound its parameters, and adds a
    // buffer (DoCreateBuffer, LoadInfo) per row.
    void LoadGathered(const std::function<void(TkvcSQLCommand&)>& vBind = {});
    // Adds a buffer (DoCreateBuffer, LoadInfo) for every row of the executed command.
    void LoadRows(TkvcSQLCommand& vCommand);

private:
    static Int64 DscKey(Integer vElement, Integer vDescriptor) {
        return (static_cast<Int64>(vElement) << 32) | static_cast<uint32_t>(vDescriptor);
    }

    std::shared_ptr<IMiscParams> FParams;
    TkvcSQLTransaction* FTransaction;
    std::vector<std::unique_ptr<TElmBuffer>> FItems;
    std::unordered_map<Integer, TElmBuffer*> FIndex;
    Integer FMaxID = 0;
    TElmBuffer* FCurrent = nullptr;
    Integer FElement = 0;
    bool FDescriptorsLoaded = false;
    std::unordered_map<Int64, std::string> FDescriptors;
    std::vector<std::pair<std::type_index, std::unique_ptr<TBufIndexer>>> FIndexers;
};

// A walk over a cache's buffers.
class TBufIndexer : public TObject {
public:
    explicit TBufIndexer(TElmBuffers& vBuffers) : FBuffers(vBuffers) {}
    std::string ClassName() const override { return "TBufIndexer"; }
    // Builds the walk (DoBuild).
    void Created() override { Refresh(); }

    TElmBuffers& Buffers() const { return FBuffers; }
    // Reads the cache again and goes back to the first buffer.
    void Refresh();
    void First() { FIndex = 0; }
    void Next() {
        if (FIndex < FWalk.size()) ++FIndex;
    }
    // EOF is the C library's macro; the walk's end is Eof, as elsewhere in the tree.
    bool Eof() const { return FIndex >= FWalk.size(); }
    // The buffer at the walk's position; nullptr at the end.
    TElmBuffer* GetCurrent() const { return Eof() ? nullptr : FWalk[FIndex]; }
    TElmBuffer* Current() const { return GetCurrent(); }
    Integer Count() const { return static_cast<Integer>(FWalk.size()); }
    // The buffers in walk order.
    const std::vector<TElmBuffer*>& Walk() const { return FWalk; }

protected:
    // Fills vWalk with the cache's buffers in the indexer's order: cache order here.
    virtual void DoBuild(std::vector<TElmBuffer*>& vWalk);

private:
    TElmBuffers& FBuffers;
    std::vector<TElmBuffer*> FWalk;
    size_t FIndex = 0;
};

// The buffers in id order.
class TRawIndexer : public TBufIndexer {
public:
    using TBufIndexer::TBufIndexer;
    std::string ClassName() const override { return "TRawIndexer"; }
    // The buffer of that id; nullptr when not cached or above MaxID.
    TElmBuffer* GetItems(Integer vID) const;

protected:
    void DoBuild(std::vector<TElmBuffer*>& vWalk) override;
};

// The buffers in a sort order: 1 by code, 2 by name, 3 by parent then name,
// books before the other elements in each; any other SortID keeps the cache
// order. Ties keep the cache order.
class TListIndexer : public TBufIndexer {
public:
    using TBufIndexer::TBufIndexer;
    std::string ClassName() const override { return "TListIndexer"; }
    Integer SortID() const { return FSortID; }
    // Sorts again and goes back to the first buffer.
    void SetSortID(Integer Value);

protected:
    void DoBuild(std::vector<TElmBuffer*>& vWalk) override;

private:
    Integer FSortID = 0;
};

// A node of a tree indexer's tree: one buffer.
class TElmTreeNode : public TprmTreeNode {
public:
    TElmTreeNode(TprmTreeNode* vParent, TElmBuffer* vBuffer) : TprmTreeNode(vParent) { SetData(vBuffer); }
    std::string ClassName() const override { return "TElmTreeNode"; }
    TElmBuffer* Buffer() const { return static_cast<TElmBuffer*>(Data()); }
    // The first child; nullptr when none.
    TElmTreeNode* GetFirst() const { return static_cast<TElmTreeNode*>(First()); }
    // The next sibling; nullptr after the last.
    TElmTreeNode* GetNext() const { return static_cast<TElmTreeNode*>(Next()); }
};

// The buffers as a tree: siblings sorted by code with books first, each
// buffer under the buffer of DoGetBufferParent when that id is 1..MaxID,
// cached and not its own; else at the top. A chain of parents that comes
// back to itself would hide its buffers from the walk: it is cut at the
// buffer that sorts first, which goes to the top after the other top-level
// buffers. The walk is the tree's pre-order; each buffer's depth (0 at the top)
// goes to SetBufferLevel.
class TTreeIndexer : public TBufIndexer {
public:
    using TBufIndexer::TBufIndexer;
    ~TTreeIndexer() override;
    std::string ClassName() const override { return "TTreeIndexer"; }

    // The tree indexer the cache owns, made on first use.
    static TTreeIndexer* Create(TElmBuffers& vBuffers) { return &vBuffers.Indexer<TTreeIndexer>(); }

    // The invisible top node; its children are the top-level buffers.
    TprmTreeNode* Root() const { return FRoot.get(); }
    TprmTreeNode* GetRoot() const { return Root(); }
    // The first top-level node; nullptr for an empty cache.
    TElmTreeNode* GetFirst() const { return FRoot ? static_cast<TElmTreeNode*>(FRoot->First()) : nullptr; }

protected:
    void DoBuild(std::vector<TElmBuffer*>& vWalk) override;
    // The id of the buffer's parent in the tree: its Parent here.
    virtual Integer DoGetBufferParent(const TElmBuffer& vBuffer) const { return vBuffer.Parent; }
    // Stores the depth (at most 255) in Level here.
    virtual void SetBufferLevel(TElmBuffer& vBuffer, Integer vLevel) {
        vBuffer.Level = static_cast<uint8_t>(vLevel > 255 ? 255 : vLevel);
    }

private:
    std::unique_ptr<TprmTreeNode> FRoot;
};

template <std::derived_from<TBufIndexer> T> T& TElmBuffers::Indexer() {
    for (auto& [type, indexer] : FIndexers)
        if (type == std::type_index(typeid(T))) return static_cast<T&>(*indexer);
    std::unique_ptr<T> made = rtl::New<T>(*this);
    T& result = *made;
    FIndexers.emplace_back(std::type_index(typeid(T)), std::move(made));
    return result;
}
