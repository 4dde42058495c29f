// Schema items: identity, text with parameters and script, versions, walks.

#include "framework/sql/prmSQLItems.h"

#include "framework/sql/prmSQLMakers.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>

// Keeps a tree of schema items whose text, versions and names stay consistent as it is edited. An
// item holds its children in FItems and its raw text in FBuffer; parameters and script are caches
// that Analysis parses from that text on demand. The setters here end in Changed, which climbs the
// parent links, raising versions and calling hooks until it reaches the top or a static item.
// Attaching and destroying items is reported to the top item found by Root, so the parent links
// decide who hears of it. Class and name searches run on Loop, a preorder walk.
const TPropTable TprmSQLItem::Table{
    "TprmSQLItem",
    nullptr,
    {rtl::MakeProp("Name", &TprmSQLItem::Name, &TprmSQLItem::SetName),
     rtl::MakeProp("Guid", &TprmSQLItem::Guid, &TprmSQLItem::SetGuid),
     rtl::MakeProp("Version", &TprmSQLItem::Version, &TprmSQLItem::SetVersion),
     rtl::MakeProp("Classing", &TprmSQLItem::Classing, &TprmSQLItem::SetClassing),
     rtl::MakeProp("Comment", &TprmSQLItem::GetComment, &TprmSQLItem::SetComment),
     rtl::MakeProp("Items", &TprmSQLItem::Items).WithStored(&TprmSQLItem::IsItemsStored)},
    {}};

namespace {

// Statics in one file are initialised in order of definition, so a table has to stand above the
// registrar that takes its address.
TPropTableRegistrar itemTable(&TprmSQLItem::Table);

// The item's descendants write the same properties.
const TPropTable noVersionTable{"TprmNoVersionSQLItem", &TprmSQLItem::Table, {}, {}};
const TPropTable rootTable{"TprmSQLRootItem", &TprmSQLItem::Table, {}, {}};
// Chained to rootTable rather than straight to the item table, so the parent chain here has two
// steps.
const TPropTable projectItemTable{"TprmSQLProjectItem", &rootTable, {}, {}};
TPropTableRegistrar noVersionTableRegistrar(&noVersionTable);
TPropTableRegistrar rootTableRegistrar(&rootTable);
TPropTableRegistrar projectItemTableRegistrar(&projectItemTable);

const TPropTable itemsTable{"TprmSQLItems", nullptr, {}, {}};
TPropTableRegistrar itemsTableRegistrar(&itemsTable);

bool IsFieldClassing(std::string_view Classing) {
    return rtl::SameText(Classing, "Field") || rtl::SameText(Classing, "ExtField");
}

} // namespace

// --- the child list ---------------------------------------------------------------------

Integer TprmSQLItems::Add(TprmSQLItem* vItem) {
    // The base list takes the item before its parent is set, because SetParentItem may report it
    // to the root through ItemAdded, and by then it should already be in the list.
    const Integer index = TVQLItems::Add(vItem);
    vItem->SetParentItem(FItem);
    return index;
}

// Hands ownership back to the caller. An item the base list does not give up yields nullptr and
// keeps its parent link.
std::unique_ptr<TprmSQLItem> TprmSQLItems::Extract(TprmSQLItem* vItem) {
    std::unique_ptr<TVQLItem> item = TVQLItems::Extract(vItem);
    if (!item) return nullptr;
    vItem->SetParentItem(nullptr);
    // The downcast relies on this list holding nothing but TprmSQLItem objects; release and rewrap
    // pass ownership on without a gap in which an exception could leak the item.
    return std::unique_ptr<TprmSQLItem>(static_cast<TprmSQLItem*>(item.release()));
}

TprmSQLItem* TprmSQLItems::GetItem(Integer Index) const {
    return static_cast<TprmSQLItem*>(TVQLItems::GetItem(Index));
}

void TprmSQLItems::SetItem(Integer Index, TprmSQLItem* Value) {
    TVQLItems::SetItem(Index, Value);
}

// Both arguments are ignored: an item created by the list itself is a plain TprmSQLItem, whatever
// the owner's type.
std::unique_ptr<TVQLItem> TprmSQLItems::DoCreateItem(const std::string&, const std::string&) {
    return rtl::New<TprmSQLItem>();
}

// --- the plain list -----------------------------------------------------------------------

TprmSQLItem* TprmSQLList::FindName(std::string_view vName) const {
    for (TprmSQLItem* item : *this)
        if (rtl::SameText(item->Name(), vName)) return item;
    return nullptr;
}

// First match in list order, or nullptr. The comparison is textual, so two spellings of one GUID
// that differ by braces do not match.
TprmSQLItem* TprmSQLList::FindGuid(std::string_view vGuid) const {
    for (TprmSQLItem* item : *this)
        if (rtl::SameText(item->Guid(), vGuid)) return item;
    return nullptr;
}

// --- the item: life ------------------------------------------------------------------------

TprmSQLItem::TprmSQLItem() : FItems(rtl::New<TprmSQLItems>(this)), FBuffer(std::make_unique<TprmSQLBuffer>()) {}

TprmSQLItem::~TprmSQLItem() {
    // Only an item that hangs in a tree tells its root; its descendants go
    // silently, their parents cleared first.
    if (FInfo.ParentItem != nullptr)
        if (TprmSQLItem* root = Root()) root->ItemDeleted(this);
    FInfo.ParentItem = nullptr;
    FRoot = nullptr;
    // Clearing the direct children is enough. When FItems is destroyed below, the destructor of a
    // child finds no parent, skips the ItemDeleted call and clears its own children in turn.
    for (Integer i = 0; i < FItems->Count(); ++i) {
        TprmSQLItem* child = FItems->GetItem(i);
        child->FInfo.ParentItem = nullptr;
        child->FRoot = nullptr;
    }
    FParams.reset();
    FScript.reset();
    FItems.reset();
    FBuffer.reset();
}

std::unique_ptr<TprmSQLItem> TprmSQLItem::CreateItem() {
    return rtl::New<TprmSQLItem>();
}

std::unique_ptr<TprmSQLItem> TprmNoVersionSQLItem::CreateItem() {
    return rtl::New<TprmNoVersionSQLItem>();
}

// The returned pointer is a borrowed one; the item belongs to FItems from here on.
TprmSQLItem* TprmSQLItem::Add() {
    std::unique_ptr<TprmSQLItem> item = CreateItem();
    TprmSQLItem* raw = item.get();
    FItems->Add(std::move(item));
    return raw;
}

// The item is attached first and filled afterwards, so ItemAdded on the root sees it while name,
// GUID and text are still unset.
TprmSQLItem* TprmSQLItem::Add(const std::string& vName, const std::string& vClassing, const std::string& vGuid,
                              Integer AVersion, const std::string& vText) {
    TprmSQLItem* item = Add();
    item->SetName(vName);
    item->SetGuid(vGuid);
    item->SetClassing(vClassing);
    // Set after the name and classing, since their Changed calls raise the version of an attached
    // item and would alter the value passed in.
    item->SetVersion(static_cast<uint32_t>(AVersion));
    // Written straight to the buffer because SetText would end in Changed and raise the version
    // just assigned.
    item->FBuffer->Write(vText);
    item->FBuffer->Writeln();
    return item;
}

TprmSQLItem* TprmSQLItem::Add(const std::string& vName, const std::string& vClassing, const std::string& vGuid,
                              Integer AVersion, const std::vector<std::string>& vKeys,
                              const std::vector<std::string>& AValues) {
    std::string text;
    // Stops at the shorter of the two lists, so a key without a value is dropped. Keys {Type,
    // Size} with values {Integer, 4} give "Type=Integer\rSize=4".
    for (size_t i = 0; i < vKeys.size() && i < AValues.size(); ++i) {
        if (i > 0) text += '\r';
        text += vKeys[i] + "=" + AValues[i];
    }
    return Add(vName, vClassing, vGuid, AVersion, text);
}

// --- identity and changes -------------------------------------------------------------------

void TprmSQLItem::SetName(const std::string& Value) {
    if (FInfo.Name == Value) return;
    FInfo.Name = Value;
    Changed();
}

void TprmSQLItem::SetClassing(const std::string& Value) {
    if (FInfo.Classing == Value) return;
    FInfo.Classing = Value;
    Changed();
}

void TprmSQLItem::SetComment(const std::string& Value) {
    if (FInfo.Comment == Value) return;
    FInfo.Comment = Value;
    Changed();
}

void TprmSQLItem::Changed() {
    ItemChanged(this);
}

// Runs on the changed item and then on its ancestors, with vItem still naming where the change
// began. For a field in a table under the root, field and table go up by one version and the root
// does not, as its own Root() is null. A static item still gets its DoItemChanged call, but
// neither its version nor anything above it is touched.
void TprmSQLItem::ItemChanged(TprmSQLItem* vItem) {
    IncVersion();
    DoItemChanged(vItem);
    if (FInfo.ParentItem != nullptr && !IsStatic()) FInfo.ParentItem->ItemChanged(vItem);
}

void TprmSQLItem::ItemAdded(TprmSQLItem* vItem) {
    DoItemAdded(vItem);
}

void TprmSQLItem::ItemDeleted(TprmSQLItem* vItem) {
    DoItemDeleted(vItem);
}

// Items outside a tree keep their version, so building a detached item does not count as editing
// it.
void TprmSQLItem::IncVersion() {
    if (Root() == nullptr || IsStatic()) return;
    ++FInfo.Version;
    VersionChanged();
}

// Judged from the current values, so a change that makes the item static is itself no longer
// counted. "Consts" must match exactly, while the "_temp" ending of the comment is compared
// through rtl::SameText.
bool TprmSQLItem::IsStatic() const {
    if (FInfo.Classing == "Consts") return true;
    return prmSQLItems::EndsWithText(FInfo.Comment, "_temp");
}

TprmSQLItem* TprmSQLItem::Root() {
    // Walked each time rather than cached: items move between trees (merge,
    // extract) and a cached root could outlive its tree. Only an owner that
    // keeps an item outside any tree sets FRoot.
    if (FRoot != nullptr) return FRoot;
    TprmSQLItem* top = this;
    while (top->FInfo.ParentItem != nullptr)
        top = top->FInfo.ParentItem;
    // The top item gets nullptr rather than itself, which is how callers tell an item in a tree
    // from a detached or top one.
    return top == this ? nullptr : top;
}

void TprmSQLItem::SetParentItem(TprmSQLItem* Value) {
    FInfo.ParentItem = Value;
    // A root set by hand loses its meaning once the parent changes; left in place it would win
    // over the walk in Root().
    FRoot = nullptr;
    if (Value == nullptr) return;
    if (TprmSQLItem* root = Root()) root->ItemAdded(this);
}

// Relinks a whole subtree, and reports the items to the root again through SetParentItem. It works
// from the top down: with deeper levels linked first, Root() would stop at a halfway item and
// ItemAdded would go to that one.
void TprmSQLItem::FixParents() {
    for (Integer i = 0; i < FItems->Count(); ++i)
        FItems->GetItem(i)->SetParentItem(this);
    for (Integer i = 0; i < FItems->Count(); ++i)
        FItems->GetItem(i)->FixParents();
}

bool TprmSQLItem::IsItemsStored() const {
    return FItems->Count() > 0;
}

// --- text, parameters, script -------------------------------------------------------------

std::string TprmSQLItem::GetText() const {
    return FBuffer->GetAsString();
}

void TprmSQLItem::SetText(const std::string& vStr) {
    // Writing identical text must not raise versions up the tree.
    if (FBuffer->SameString(vStr)) return;
    FBuffer->ClearData();
    FBuffer->Write(vStr);
    // Both caches describe the old text, so they go before Changed runs; a hook that reads a
    // parameter then parses the new text.
    FScript.reset();
    FParams.reset();
    Changed();
}

// Rebuilds both caches from the buffer; it is const because the getters call it lazily. The text
// "Size=10\r[Script]\rselect a = 1" gives the parameters Size=10, an empty "[Script]" and "select
// a" = "1", and a script with the one line "select a = 1".
void TprmSQLItem::Analysis() const {
    FParams = std::make_unique<TSQLParams>(256);
    FScript = std::make_unique<TStringList>();
    const std::string text = FBuffer->GetAsString();
    bool inScript = false;
    for (const std::string& line : prmSQLItems::TextLines(text)) {
        const std::string trimmed = rtl::Trim(line);
        const size_t equals = trimmed.find('=');
        // The first line without '=' starts the script, and the flag is not reset, so later lines
        // belong to it even if they contain '='. A blank line counts as such a line too.
        if (equals == std::string::npos) inScript = true;
        if (equals == std::string::npos)
            FParams->AddOrSetValue(trimmed, std::string());
        else
            FParams->AddOrSetValue(rtl::Trim(std::string_view(trimmed).substr(0, equals)),
                                   rtl::Trim(std::string_view(trimmed).substr(equals + 1)));
        // The untrimmed line is stored to keep the script's indentation; the "[Script]" marker
        // itself is left out.
        if (inScript && !rtl::SameText(trimmed, "[Script]")) FScript->Add(line);
    }
    FBuffer->HitChanged();
}

// The reference points into a cache that the next changed text or Analysis replaces, so callers
// should not keep it across a setter.
const TSQLParams& TprmSQLItem::GetParams() const {
    if (!FParams || FBuffer->Changed()) Analysis();
    return *FParams;
}

const TStringList& TprmSQLItem::GetScript() const {
    if (!FScript || FBuffer->Changed()) Analysis();
    return *FScript;
}

std::string TprmSQLItem::GetParam(const std::string& vName) const {
    return GetParams().GetData(vName);
}

bool TprmSQLItem::GetIsExist(const std::string& vName) const {
    return GetParams().ContainsKey(vName);
}

// Text that does not parse as a number reads as 0, so a stored 0 and a malformed value look the
// same; GetIsExist tells whether the name is there at all.
Integer TprmSQLItem::GetAsInteger(const std::string& vName) const {
    return rtl::StrToIntDef(GetParam(vName), 0);
}

// Decides by the first character alone: "True", "yes" and "1" are true, "on" and an empty value
// are false. What SetAsBoolean writes reads back correctly.
bool TprmSQLItem::GetAsBoolean(const std::string& vName) const {
    const std::string value = GetParam(vName);
    return !value.empty() && std::string_view("1TtYy").find(value[0]) != std::string_view::npos;
}

void TprmSQLItem::SetAsInteger(const std::string& vName, Integer vValue) {
    SetParam(vName, rtl::IntToStr(vValue));
}

void TprmSQLItem::SetAsBoolean(const std::string& vName, bool vValue) {
    SetParam(vName, vValue ? "True" : "False");
}

void TprmSQLItem::SetParam(const std::string& vName, const std::string& vValue) {
    // Called for its side effect: it makes sure FParams exists and matches the text before the
    // next line dereferences it.
    GetParams();
    FParams->AddOrSetValue(vName, vValue);
    // The text is the lasting copy. If it changes, SetText drops the cache just updated, and the
    // next read parses it anew.
    UpdateText(vName, vValue);
}

void TprmSQLItem::UpdateText(const std::string& vName, const std::string& vValue) {
    const std::string text = GetText();
    const std::string line = vName + "=" + vValue;
    if (text.empty()) {
        SetText(line);
        return;
    }
    // Including the '=' keeps a name from matching a longer one: "Size=" does not match
    // "SizeMax=5". The match is exact in case and must begin at the start of the line.
    const std::string head = vName + "=";
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        size_t next = end == std::string::npos ? text.size() : end + 1;
        // Treats "\r\n" as one line end, so that replacing a line does not leave a stray "\n"
        // behind.
        if (end != std::string::npos && text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
        if (text.compare(start, head.size(), head) == 0) {
            // Setting Size to 8 in "Size=4\r\nType=Int" has start 0 and next 8, and gives
            // "Size=8\rType=Int". The lines around the match are kept as they are.
            SetText(text.substr(0, start) + line + "\r" + text.substr(next));
            return;
        }
        start = next;
    }
    SetText(text + "\r" + line);
}

// --- names ------------------------------------------------------------------------------

TCustomSQLGenerator* TprmSQLItem::GetSQLGenerator() const {
    TprmSQLItem* root = const_cast<TprmSQLItem*>(this)->Root();
    // The test against this stops endless recursion should FRoot point back at the item. Without a
    // generator, names pass through GeneratorName unchanged.
    return root == nullptr || root == this ? nullptr : root->GetSQLGenerator();
}

std::string TprmSQLItem::GetDisplayName() const {
    // A field carries the prefix of its nearest enclosing table: Name "Id" under a table with
    // Prefix "cst_" shows as "cst_Id". Without such a table the bare name is used.
    if (IsFieldClassing(FInfo.Classing))
        if (const TprmSQLItem* table = GetParentItemByClass("Table")) return table->GetParam("Prefix") + FInfo.Name;
    return FInfo.Name;
}

namespace {

std::string GeneratorName(const TCustomSQLGenerator* Generator, const std::string& Name) {
    if (Generator == nullptr || Name.empty()) return Name;
    return Generator->DBName(Name).str();
}

} // namespace

std::string TprmSQLItem::GetDBName() const {
    return GeneratorName(GetSQLGenerator(), FInfo.Name);
}

std::string TprmSQLItem::GetDBDisplayName() const {
    return GeneratorName(GetSQLGenerator(), GetDisplayName());
}

// Names from the top item down to this one, joined by "/"; the top item's name is included.
std::string TprmSQLItem::GetFullPath() const {
    std::string path = FInfo.Name;
    for (const TprmSQLItem* parent = FInfo.ParentItem; parent != nullptr; parent = parent->FInfo.ParentItem)
        path = parent->FInfo.Name + "/" + path;
    return path;
}

// The search begins at the parent, so the item itself does not count, and the nearest match wins.
// Asking for "Table" also accepts an ancestor classed "VirtualTable".
TprmSQLItem* TprmSQLItem::GetParentItemByClass(const std::string& vClassing) const {
    const std::string virtualClass = "Virtual" + vClassing;
    for (TprmSQLItem* parent = FInfo.ParentItem; parent != nullptr; parent = parent->FInfo.ParentItem)
        if (rtl::SameText(parent->FInfo.Classing, vClassing) || rtl::SameText(parent->FInfo.Classing, virtualClass))
            return parent;
    return nullptr;
}

// The GUID of the nearest enclosing table, which need not be the direct parent; empty if there is
// none.
std::string TprmSQLItem::ParentGuid() const {
    const TprmSQLItem* table = GetParentItemByClass("Table");
    return table ? table->Guid() : std::string();
}

std::string TprmSQLItem::OwnerGuid() const {
    const TprmSQLItem* database = GetParentItemByClass("Database");
    return database ? database->Guid() : std::string();
}

std::string TprmSQLItem::SyncPrefix() const {
    std::string prefix = GetParam("SyncPrefix");
    return prefix.empty() ? GetParam("Prefix") : prefix;
}

bool TprmSQLItem::IsSynced() const {
    // Compared exactly, so a "VirtualTable" is not synced even though GetParentItemByClass treats
    // it as a table.
    return FInfo.Classing == "Table" && !GetParam("SyncClass").empty();
}

// --- files --------------------------------------------------------------------------------

void TprmSQLItem::Save() {
    Save(FFileName);
}

void TprmSQLItem::Save(const std::string& vFile) {
    if (vFile.empty()) return;
    SaveToFile(vFile);
    // Remembered after the write, so that if SaveToFile throws, a later Save() still goes to the
    // previous file.
    FFileName = vFile;
}

// --- walks and searches -------------------------------------------------------------------

void TprmSQLItem::Loop(const TSQLLoopProc& vProc) {
    // An explicit stack: deep trees cannot exhaust the call stack.
    std::vector<TprmSQLItem*> pending{this};
    while (!pending.empty()) {
        // The stack holds plain pointers, so a callback must not destroy items that are still
        // waiting to be visited.
        TprmSQLItem* item = pending.back();
        pending.pop_back();
        bool goOn = true;
        vProc(item, goOn);
        // Ends the whole walk, not just this branch.
        if (!goOn) return;
        // Pushed last to first so they pop in list order: a root with A (child A1) and B is
        // visited as root, A, A1, B. Children are read after the callback, so ones it adds to the
        // current item are visited too.
        for (Integer i = item->FItems->Count() - 1; i >= 0; --i)
            pending.push_back(item->FItems->GetItem(i));
    }
}

// Adds to the list without clearing it, and tests vRoot itself as well as its descendants.
void TprmSQLItem::EnumClassing(TprmSQLList& vList, TprmSQLItem* vRoot, const std::string& vClass) {
    if (vRoot == nullptr) return;
    vRoot->Loop([&](TprmSQLItem* Item, bool&) {
        if (rtl::SameText(Item->Classing(), vClass)) vList.Add(Item);
    });
}

void TprmSQLItem::EnumClassing(TprmSQLList& vList, const std::string& vClass) {
    DoEnumClassing(vList, vClass);
    EnumClassing(vList, this, vClass);
}

std::unique_ptr<TprmSQLList> TprmSQLItem::EnumClassing(const std::string& vClass) {
    auto list = rtl::New<TprmSQLList>();
    EnumClassing(*list, vClass);
    return list;
}

std::unique_ptr<TprmSQLList> TprmSQLItem::EnumClassing(const std::vector<std::string>& vClasses) {
    auto list = rtl::New<TprmSQLList>();
    // Results are grouped by class in the order asked for, not in tree order; naming a class twice
    // lists its items twice.
    for (const std::string& oneClass : vClasses)
        EnumClassing(*list, oneClass);
    return list;
}

TprmSQLItem* TprmSQLItem::FindItem(const std::string& vClass, const std::string& vName) {
    return EnumClassing(vClass)->FindName(vName);
}

TprmSQLItem* TprmSQLItem::FindItem(const std::string& vName) {
    return prmSQLItems::FirstInTree(Root(), [&](const TprmSQLItem& Item) { return rtl::SameText(Item.Name(), vName); });
}

// Adds the fields of the ancestor tables, furthest ancestor first. The item's own fields are left
// to the caller, and an unknown parent table or an item outside a tree adds nothing.
void TprmSQLItem::CollectInheritedFields(TprmSQLList& vList, std::vector<const TprmSQLItem*>& vPath) {
    const std::string inherits = GetParam("Inherits");
    if (inherits.empty()) return;
    TprmSQLItem* root = Root();
    TprmSQLItem* parent = root ? root->FindItem("Table", inherits) : nullptr;
    if (parent == nullptr) return;
    // vPath holds the tables on the current chain, starting with the one asked about. If A
    // inherits B and B inherits A, the path is A, B when A turns up again, and the throw prevents
    // endless recursion.
    if (std::find(vPath.begin(), vPath.end(), parent) != vPath.end())
        throw ESQLSchemaError("Cannot collect the fields of table \"" + FInfo.Name + "\": its inheritance through \"" +
                              inherits + "\" leads back to itself");
    vPath.push_back(parent);
    parent->CollectInheritedFields(vList, vPath);
    for (Integer i = 0; i < parent->FItems->Count(); ++i)
        EnumClassing(vList, parent->FItems->GetItem(i), "Field");
    vPath.pop_back();
}

// If C inherits B and B inherits A, the order is fields of A, of B, of C, then the ExtField items
// of C. ExtField items of the ancestors are not included.
std::unique_ptr<TprmSQLList> TprmSQLItem::EnumFieldsEx() {
    auto list = rtl::New<TprmSQLList>();
    std::vector<const TprmSQLItem*> path{this};
    CollectInheritedFields(*list, path);
    for (Integer i = 0; i < FItems->Count(); ++i)
        EnumClassing(*list, FItems->GetItem(i), "Field");
    for (Integer i = 0; i < FItems->Count(); ++i)
        EnumClassing(*list, FItems->GetItem(i), "ExtField");
    return list;
}

// --- unique names -------------------------------------------------------------------------

namespace prmSQLItems {

// Accepts "\r", "\n" and "\r\n" as line ends: "a\r\nb\rc\n" gives a, b, c. A closing line end adds
// no empty line, but a blank line in the middle is kept.
std::vector<std::string> TextLines(std::string_view Text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < Text.size()) {
        const size_t end = Text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(Text.substr(start));
            break;
        }
        lines.emplace_back(Text.substr(start, end - start));
        start = end + (Text[end] == '\r' && end + 1 < Text.size() && Text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

bool StartsWithText(std::string_view Text, std::string_view Prefix) {
    return Text.size() >= Prefix.size() && rtl::SameText(Text.substr(0, Prefix.size()), Prefix);
}

bool EndsWithText(std::string_view Text, std::string_view Suffix) {
    return Text.size() >= Suffix.size() && rtl::SameText(Text.substr(Text.size() - Suffix.size()), Suffix);
}

// First match in preorder, with vFrom itself tested first; the walk stops there. A null start
// gives nullptr.
TprmSQLItem* FirstInTree(TprmSQLItem* vFrom, const std::function<bool(const TprmSQLItem&)>& Test) {
    if (vFrom == nullptr) return nullptr;
    TprmSQLItem* found = nullptr;
    vFrom->Loop([&](TprmSQLItem* Item, bool& Continue) {
        if (!Test(*Item)) return;
        found = Item;
        Continue = false;
    });
    return found;
}

std::string ScriptText(const TprmSQLItem& vItem) {
    std::string text;
    for (const std::string& line : vItem.GetScript())
        text += line + "\r\n";
    return text;
}

// Looks at the direct children alone, so the same name may occur elsewhere in the tree. vItem is
// skipped so that an item does not clash with its own name.
bool IsUniqueName(TprmSQLItem* vParent, TprmSQLItem* vItem, const std::string& vName) {
    if (vParent == nullptr) return true;
    for (Integer i = 0; i < vParent->Items()->Count(); ++i) {
        TprmSQLItem* child = vParent->Items()->GetItem(i);
        if (child != vItem && rtl::SameText(child->Name(), vName)) return false;
    }
    return true;
}

// Keeps a free name as it is, otherwise appends the first free number: with "Table" and "Table1"
// taken, "Table" becomes "Table2". An empty name starts from the class name without its leading T,
// and a null parent gives an empty string.
std::string CreateUniqueName(TprmSQLItem* vParent, TprmSQLItem* vItem, const std::string& vName) {
    if (vParent == nullptr) return {};
    if (!vName.empty() && IsUniqueName(vParent, vItem, vName)) return vName;
    std::string base = vName;
    if (base.empty() && vItem != nullptr) {
        base = vItem->ClassName();
        if (!base.empty() && (base[0] == 'T' || base[0] == 't')) base.erase(0, 1);
    }
    // The loop ends because a parent has finitely many children and the numbered names all differ.
    for (Integer n = 1;; ++n) {
        const std::string name = base + rtl::IntToStr(n);
        if (IsUniqueName(vParent, vItem, name)) return name;
    }
}

} // namespace prmSQLItems
