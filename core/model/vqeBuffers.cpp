/*
 * Loads rows into owned buffers, finds them by id through a hash index, and lays them out as flat,
 * sorted or tree walks. Data comes in through LoadGathered and LoadRows, which fill one buffer per
 * row and hand it to Add; the index and the walks then hold plain pointers into that storage.
 * Descriptor texts travel separately: the first request for one runs a query whose results stay in
 * a map. A walk is a snapshot, so a buffer added after an indexer was built appears in it after
 * Refresh.
 */
#include "core/model/vqeBuffers.h"

#include "framework/database/prmDBArrayText.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmStrings.h"

#include "base/commons/kvFields.h"

#include <algorithm>

// ---- TElmBuffer ---------------------------------------------------------------------------------

IParamItem* TElmBuffer::GetData(std::string_view vName) {
    // The bag is made on the first request, so a buffer without named values carries none; a
    // caller that must not create one tests Data() first.
    if (!FData) FData = prmClasses::MakeParams();
    return FData->GetParam(vName);
}

void TElmBuffer::LoadInfo(const TkvcSQLCommand& vCommand) {
    if (const TkvcField* field = vCommand.Field("ElmID")) ID = kvFields::ReadAsInteger(field);
    if (const TkvcField* field = vCommand.Field("ElmName")) Name = kvFields::ReadAsString(field);
    if (const TkvcField* field = vCommand.Field("ElmCode")) Code = kvFields::ReadAsString(field);
    if (const TkvcField* field = vCommand.Field("ElmIsBook")) IsBook = kvFields::ReadAsBoolean(field);
    if (const TkvcField* field = vCommand.Field("ElmParent")) Parent = kvFields::ReadAsInteger(field);
    if (const TkvcField* field = vCommand.Field("ElmBarcode")) Barcode = kvFields::ReadAsString(field);
    if (const TkvcField* field = vCommand.Field("ElmLocation")) Location = kvFields::ReadAsString(field);
    // Runs last, so an override finds the common fields filled and can replace them. Department,
    // ImageOID and the other fields not read above keep their values unless the override sets
    // them.
    DoLoadInfo(vCommand);
}

// Changes ID without telling a cache that holds the buffer: FIndex would still list it under the
// old id, so use this on buffers not yet added.
void TElmBuffer::Clear() {
    ID = 0;
    Name.clear();
    Code.clear();
    IsBook = false;
    Parent = 0;
    Hit = 0;
    Level = 0;
    DoClear();
}

void TElmBuffer::Assign(const TElmBuffer& vSource) {
    ID = vSource.ID;
    Name = vSource.Name;
    Code = vSource.Code;
    IsBook = vSource.IsBook;
    Parent = vSource.Parent;
    Department = vSource.Department;
    ElmLevel = vSource.ElmLevel;
    Level = vSource.Level;
    Hit = vSource.Hit;
    Flag = vSource.Flag;
    Barcode = vSource.Barcode;
    ImageName = vSource.ImageName;
    ImageOID = vSource.ImageOID;
    Location = vSource.Location;
    // The values go into this buffer's own bag; sharing the pointer would let a later change in
    // one buffer show in the other. When the source has no bag, ours is emptied but kept, so a
    // pointer taken from Data() stays valid.
    if (vSource.FData) {
        if (!FData) FData = prmClasses::MakeParams();
        FData->AssignParams(vSource.FData.get());
    } else if (FData) {
        FData->Clear();
    }
}

std::string TElmBuffer::CodeName() const {
    return prmStrings::MergeCode(Code, Name);
}

// ---- TElmBuffers --------------------------------------------------------------------------------

TElmBuffers::TElmBuffers(const std::shared_ptr<IMiscParams>& vParams, TkvcSQLTransaction* vTransaction)
    : FParams(prmClasses::MakeParams(vParams, "")), FTransaction(vTransaction) {}

// Members are destroyed in reverse order of declaration, so FIndexers goes first, while the
// buffers its walks point to still exist.
TElmBuffers::~TElmBuffers() = default;

// Loading waits for this call because DoLoadBuffers is virtual: from the constructor the call
// would reach the empty base version. Without a transaction the cache starts empty and is filled
// through Add.
void TElmBuffers::Created() {
    TObject::Created();
    if (FTransaction == nullptr) return;
    prmClasses::LogTick("Load %s", {ClassName()}, [this] { DoLoadBuffers(); });
}

// The ID must be set before the call, as it is read here for the index. Adding ids 7, 3 and 7
// gives Count 3 and MaxID 7, and Find(7) answers the first of the two. The vector holds owning
// pointers, so its growth does not move the buffers and borrowed pointers stay valid.
TElmBuffer* TElmBuffers::Add(std::unique_ptr<TElmBuffer> vBuffer) {
    TElmBuffer* buffer = vBuffer.get();
    FItems.push_back(std::move(vBuffer));
    FIndex.emplace(buffer->ID, buffer);
    FMaxID = std::max(FMaxID, buffer->ID);
    return buffer;
}

void TElmBuffers::Clear() {
    // Indexers and the current pointer go before the buffers they refer to. References obtained
    // from Indexer() and buffer pointers kept by callers are dead after this.
    FIndexers.clear();
    FCurrent = nullptr;
    // Forgetting the last asked id makes the next SetElement look it up again, even if it is the
    // same id.
    FElement = 0;
    FIndex.clear();
    FItems.clear();
    FMaxID = 0;
    FDescriptors.clear();
    FDescriptorsLoaded = false;
}

TElmBuffer* TElmBuffers::Find(Integer vID) const {
    const auto found = FIndex.find(vID);
    return found != FIndex.end() ? found->second : nullptr;
}

std::string TElmBuffers::ElmStringArr() const {
    std::string text = "{";
    for (const auto& buffer : FItems) {
        // A length above 1 means an id already follows the brace, so ids 4 and 9 give {4,9}.
        if (text.size() > 1) text += ',';
        text += std::to_string(buffer->ID);
    }
    return text + "}";
}

void TElmBuffers::SetElement(Integer vID) {
    if (vID == FElement) return;
    // The asked id is kept even when no buffer has it, so repeating a miss costs no lookup;
    // GetElement reads the buffer instead and answers 0 then.
    FElement = vID;
    FCurrent = vID != 0 ? Find(vID) : nullptr;
}

void TElmBuffers::SetCurrent(TElmBuffer* vBuffer) {
    FCurrent = vBuffer;
    // Kept in step with the pointer; with a stale id here, SetElement for that id would return
    // early and leave the wrong buffer current.
    FElement = vBuffer != nullptr ? vBuffer->ID : 0;
}

TElmBuffer* TElmBuffers::GetParent(Integer vID) const {
    const TElmBuffer* buffer = Find(vID);
    // Follows the Parent field. A tree indexer that overrides DoGetBufferParent may place the
    // buffer under another one.
    return buffer != nullptr && buffer->Parent != 0 ? Find(buffer->Parent) : nullptr;
}

std::string TElmBuffers::Code() const {
    return FCurrent != nullptr ? FCurrent->Code : std::string();
}
std::string TElmBuffers::Name() const {
    return FCurrent != nullptr ? FCurrent->Name : std::string();
}
std::string TElmBuffers::CodeName() const {
    return FCurrent != nullptr ? FCurrent->CodeName() : std::string();
}
std::string TElmBuffers::ParentName() const {
    const TElmBuffer* parent = Parent();
    return parent != nullptr ? parent->Name : std::string();
}
std::string TElmBuffers::Barcode() const {
    return FCurrent != nullptr ? FCurrent->Barcode : std::string();
}
std::string TElmBuffers::ImageOID() const {
    return FCurrent != nullptr ? FCurrent->ImageOID : std::string();
}
std::string TElmBuffers::ImageName() const {
    return FCurrent != nullptr ? FCurrent->ImageName : std::string();
}
std::string TElmBuffers::Location() const {
    return FCurrent != nullptr ? FCurrent->Location : std::string();
}

std::string TElmBuffers::DscValue(Integer vDescriptor) {
    return FCurrent != nullptr ? GetDescriptors(FCurrent->ID, vDescriptor) : std::string();
}

// The first call may run the query. The lookup uses find, so asking for a missing value adds no
// empty entry to the map.
std::string TElmBuffers::GetDescriptors(Integer vElement, Integer vDescriptor) {
    LoadDescriptors();
    const auto found = FDescriptors.find(DscKey(vElement, vDescriptor));
    return found != FDescriptors.end() ? found->second : std::string();
}

bool TElmBuffers::GetFilterDescriptors() const {
    const IParamItem* item = FParams->ItemOfName("FilterDescriptors");
    return item != nullptr && item->GetAsBoolean();
}

void TElmBuffers::LoadDescriptors() {
    if (FDescriptorsLoaded) return;
    // Set before the kinds are known, so a cache without kinds does not ask for them again.
    FDescriptorsLoaded = true;
    std::vector<std::string> kinds;
    DoGetDscGUIDs(kinds);
    if (kinds.empty()) return;
    // A copy, since the erase below would invalidate a reference into the vector.
    const std::string first = kinds.front();
    kinds.erase(kinds.begin());
    LoadElmDescriptors(first, kinds);
}

namespace {

// A PostgreSQL text array of plain words, each element quoted.
std::string TextArray(const std::vector<std::string>& vItems) {
    TprmDBArrayText array;
    for (const std::string& item : vItems)
        array.Text(item, aetEmpty);
    return array.Done();
}

} // namespace

void TElmBuffers::LoadElmDescriptors(const std::string& vKind, const std::vector<std::string>& vKinds) {
    // A direct call also counts as the load, so a later GetDescriptors uses these values and does
    // not add those of DoGetDscGUIDs.
    FDescriptorsLoaded = true;
    if (FTransaction == nullptr) return;
    std::vector<std::string> kinds;
    if (!vKind.empty()) kinds.push_back(vKind);
    for (const std::string& kind : vKinds)
        if (!kind.empty()) kinds.push_back(kind);
    if (kinds.empty()) return;
    const bool filtered = GetFilterDescriptors();
    // With no ids to filter by, no row could match, so the query is spared.
    if (filtered && FItems.empty()) return;
    // The kinds and ids are bound as array text and cast by the server, so the statement stays the
    // same however many there are.
    std::string sql = "select \"DscdID\", \"DscdDescriptor\", \"DscdText\" from \"viewDscData\""
                      " where \"DscdGuid\" = any(cast(?Kinds as text[])) and \"DscdVersion\" = 0";
    if (filtered) sql += " and \"DscdID\" = any(cast(?IDs as bigint[]))";
    // The number comes last in the order because the loop joins the texts of one descriptor as the
    // rows arrive.
    sql += " order by \"DscdID\", \"DscdDescriptor\", \"DscdNumber\"";
    std::unique_ptr<TkvcSQLCommand> command = FTransaction->CreateCommand(sql);
    kvFields::WriteAsString(command->Param("Kinds"), TextArray(kinds));
    if (filtered) kvFields::WriteAsString(command->Param("IDs"), ElmStringArr());
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        const Int64 id = kvFields::ReadAsInt64(command->Fields()->Items(0));
        const Integer descriptor = kvFields::ReadAsInteger(command->Fields()->Items(1));
        const std::string text = kvFields::ReadAsString(command->Fields()->Items(2));
        // Checked before narrowing to 32 bits: 4294967301 would otherwise turn into 5 and add its
        // text to element 5.
        if (id < INT32_MIN || id > INT32_MAX) continue; // not an element id
        std::string& value = FDescriptors[DscKey(static_cast<Integer>(id), descriptor)];
        // The separator goes between non-empty texts, so "red", "" and "blue" become "red, blue".
        if (!value.empty() && !text.empty()) value += ", ";
        value += text;
    }
}

void TElmBuffers::LoadRows(TkvcSQLCommand& vCommand) {
    // Starts on the row where the executed command already stands, so the caller must not step
    // past the first row.
    for (bool more = !vCommand.Done(); more && !vCommand.Done(); more = vCommand.Next()) {
        std::unique_ptr<TElmBuffer> buffer = DoCreateBuffer();
        // Filled before Add, which indexes by the ID read here.
        buffer->LoadInfo(vCommand);
        Add(std::move(buffer));
    }
}

// Adds to what the cache already holds, so several calls accumulate; call Clear first for a fresh
// load.
void TElmBuffers::LoadGathered(const std::function<void(TkvcSQLCommand&)>& vBind) {
    if (FTransaction == nullptr) return;
    TSQLGather gather;
    DoGatherSQL(gather);
    if (gather.TableName.empty()) return;
    std::unique_ptr<TkvcSQLCommand> command = FTransaction->CreateCommand(gather.MakeSelectSQL().str());
    if (vBind) vBind(*command);
    if (command->Execute(true)) LoadRows(*command);
}

// ---- indexers -----------------------------------------------------------------------------------

void TBufIndexer::Refresh() {
    // DoBuild appends, so the old walk must be emptied first.
    FWalk.clear();
    DoBuild(FWalk);
    FIndex = 0;
}

void TBufIndexer::DoBuild(std::vector<TElmBuffer*>& vWalk) {
    vWalk.reserve(static_cast<size_t>(FBuffers.Count()));
    for (const auto& buffer : FBuffers)
        vWalk.push_back(buffer.get());
}

TElmBuffer* TRawIndexer::GetItems(Integer vID) const {
    // Asks the live cache, not the walk, so it also finds buffers added since the last Refresh.
    // The MaxID test merely spares a hash lookup.
    return vID > Buffers().MaxID() ? nullptr : Buffers().Find(vID);
}

void TRawIndexer::DoBuild(std::vector<TElmBuffer*>& vWalk) {
    TBufIndexer::DoBuild(vWalk);
    // Stable, so buffers that share an id stay in cache order.
    std::stable_sort(vWalk.begin(), vWalk.end(),
                     [](const TElmBuffer* A, const TElmBuffer* B) { return A->ID < B->ID; });
}

void TListIndexer::SetSortID(Integer Value) {
    FSortID = Value;
    // Rebuilds even for an unchanged value, which also picks up buffers added meanwhile.
    Refresh();
}

void TListIndexer::DoBuild(std::vector<TElmBuffer*>& vWalk) {
    TBufIndexer::DoBuild(vWalk);
    // Books first, then the sort key; stable, so ties keep the cache order.
    const auto sortBy = [&vWalk](auto Less) {
        std::stable_sort(vWalk.begin(), vWalk.end(), [&Less](const TElmBuffer* A, const TElmBuffer* B) {
            if (A->IsBook != B->IsBook) return A->IsBook;
            return Less(*A, *B);
        });
    };
    switch (FSortID) {
    case 1:
        // Plain byte order: "10" comes before "9", and "B" before "a".
        sortBy([](const TElmBuffer& A, const TElmBuffer& B) { return A.Code < B.Code; });
        break;
    case 2:
        sortBy([](const TElmBuffer& A, const TElmBuffer& B) { return A.Name < B.Name; });
        break;
    case 3:
        sortBy([](const TElmBuffer& A, const TElmBuffer& B) {
            return A.Parent != B.Parent ? A.Parent < B.Parent : A.Name < B.Name;
        });
        break;
    default:
        break;
    }
}

TTreeIndexer::~TTreeIndexer() = default;

void TTreeIndexer::DoBuild(std::vector<TElmBuffer*>& vWalk) {
    // Replaces the tree of an earlier build, so a Root() pointer must be fetched again after
    // Refresh.
    FRoot = rtl::New<TprmTreeNode>(nullptr);
    const TElmBuffers& buffers = Buffers();
    const size_t count = static_cast<size_t>(buffers.Count());

    // The buffers sorted by code, books first; ties keep the cache order.
    // The keys hold the code's first eight bytes as a number, so that most
    // comparisons read no buffer.
    struct TKey {
        bool Book;
        uint64_t Prefix;
        uint32_t Load;
        TElmBuffer* Buffer;
    };
    std::vector<TKey> keys;
    keys.reserve(count);
    for (const auto& buffer : buffers) {
        // Code "AB" becomes 0x4142000000000000: the first byte is the most significant and short
        // codes are padded with zeros. The unsigned cast keeps bytes from 0x80 up in the order
        // that string comparison uses.
        uint64_t prefix = 0;
        const std::string& code = buffer->Code;
        for (size_t i = 0; i < 8; ++i)
            prefix = (prefix << 8) | (i < code.size() ? static_cast<unsigned char>(code[i]) : 0u);
        keys.push_back({buffer->IsBook, prefix, static_cast<uint32_t>(keys.size()), buffer.get()});
    }
    std::sort(keys.begin(), keys.end(), [](const TKey& A, const TKey& B) {
        if (A.Book != B.Book) return A.Book;
        if (A.Prefix != B.Prefix) return A.Prefix < B.Prefix;
        // Equal prefixes do not prove equal codes, as longer ones may differ from the ninth byte
        // on. The load position then settles real ties, which std::sort would leave in any order.
        if (const int order = A.Buffer->Code.compare(B.Buffer->Code); order != 0) return order < 0;
        return A.Load < B.Load;
    });
    std::vector<TElmBuffer*> sorted;
    sorted.reserve(count);
    for (const TKey& key : keys)
        sorted.push_back(key.Buffer);
    keys = {};

    // Each buffer's place in sorted order, by address; its tree parent's place, or -1 for the top.
    std::unordered_map<const TElmBuffer*, int64_t> place;
    place.reserve(count);
    for (size_t i = 0; i < count; ++i)
        place.emplace(sorted[i], static_cast<int64_t>(i));
    std::vector<int64_t> parent(count, -1);
    for (size_t i = 0; i < count; ++i) {
        const Integer id = DoGetBufferParent(*sorted[i]);
        // Ids outside the range, such as 0, leave the buffer at the top without a lookup.
        if (id < 1 || id > buffers.MaxID()) continue;
        const TElmBuffer* found = buffers.Find(id);
        if (found == nullptr || found == sorted[i]) continue;
        parent[i] = place.at(found);
    }

    // Children lists in sorted order (CSR form): kids[first[p] .. first[p + 1]).
    std::vector<size_t> first(count + 2, 0);
    for (size_t i = 0; i < count; ++i)
        ++first[static_cast<size_t>(parent[i] + 1) + 1];
    for (size_t i = 1; i < first.size(); ++i)
        first[i] += first[i - 1];
    std::vector<size_t> kids(count);
    {
        // A copy serves as write positions, because the walk still needs the starts. Going through
        // the places in ascending order keeps siblings sorted.
        std::vector<size_t> fill(first.begin(), first.end() - 1);
        for (size_t i = 0; i < count; ++i)
            kids[fill[static_cast<size_t>(parent[i] + 1)]++] = i;
    }

    // Pre-order from the top (slot 0 of the lists is the top); buffers left
    // unreached hang in a chain of parents that comes back to itself: the
    // first of them in sorted order goes to the top and its subtree follows.
    vWalk.reserve(count);
    std::vector<bool> reached(count, false);
    struct TFrame {
        size_t Next, End;
        TprmTreeNode* Node;
    };
    std::vector<TFrame> stack;
    // Uses its own stack instead of recursion, so a deep tree cannot exhaust the call stack.
    // vDepth is the depth of the slot's direct children.
    const auto walkFrom = [&](size_t vSlot, TprmTreeNode* vNode, Integer vDepth) {
        stack.push_back({first[vSlot], first[vSlot + 1], vNode});
        while (!stack.empty()) {
            TFrame& frame = stack.back();
            if (frame.Next == frame.End) {
                stack.pop_back();
                continue;
            }
            const size_t child = kids[frame.Next++];
            // Stops a cycle: the buffer it was cut at is already marked when one of its
            // descendants lists it as a child.
            if (reached[child]) continue;
            reached[child] = true;
            TElmBuffer* buffer = sorted[child];
            TprmTreeNode* node = TprmTreeNode::Create<TElmTreeNode>(frame.Node, buffer);
            // Must precede the push below, which raises the stack size and may move the frame that
            // the reference names.
            SetBufferLevel(*buffer, vDepth + static_cast<Integer>(stack.size() - 1));
            vWalk.push_back(buffer);
            stack.push_back({first[child + 1], first[child + 2], node});
        }
    };
    walkFrom(0, FRoot.get(), 0);
    // Ends at once when the first walk placed everything. If A and B name each other as parent and
    // A sorts first, A lands at the top with depth 0 and B below it with depth 1.
    for (size_t i = 0; i < count && vWalk.size() < count; ++i) {
        if (reached[i]) continue;
        reached[i] = true;
        TElmBuffer* buffer = sorted[i];
        TprmTreeNode* node = TprmTreeNode::Create<TElmTreeNode>(FRoot.get(), buffer);
        SetBufferLevel(*buffer, 0);
        vWalk.push_back(buffer);
        walkFrom(i + 1, node, 1);
    }
}
