// The generated-SQL buffer: variables and "@{name}" placeholders.

#include "framework/sql/prmSQLItems.h"

#include "framework/sql/prmSQLMakers.h"

#include "platform/rtl/rtlUnicode.h"

#include <algorithm>

namespace {

// Replaces "@{name}" placeholders in generated SQL by values taken from a schema item, its table,
// loaded variables and the project's constants. UpdateVars scans the text, has the values filled
// in through UpdateVarValues and RequestVarValue, and then rebuilds the text in one pass.
// RequestVarValue can come back to itself through FixVarText or through the nested buffer of an
// included item, so open requests are kept on a stack that raises on a cycle. Variables have to be
// loaded before UpdateVars runs, and they win over the item's parameters and the constants.
bool IsVarNameChar(char C) {
    return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_' || C == '.';
}

// The requests being resolved on this thread, outermost first. A value that
// leads back to a request still open (a constant naming itself, items that
// include each other) would recurse without end: it raises instead.
struct TVarRequest {
    const TprmSQLItem* Item;
    std::string Name;
};

class TVarRequestGuard {
public:
    static constexpr size_t MaxDepth = 64;

    // Item and name together identify a request, so the same name may be open for two items. Both
    // checks throw before the push; the destructor does not run for a failed constructor, so the
    // stack stays balanced.
    TVarRequestGuard(const TprmSQLItem* Item, const std::string& Name) {
        std::vector<TVarRequest>& open = Open();
        for (const TVarRequest& request : open)
            if (request.Item == Item && request.Name == Name)
                throw ESQLSchemaError("Cannot resolve the variable \"" + Name + "\": its value refers back to itself");
        // Stops chains that grow without repeating a pair: with 64 requests open, the 65th raises.
        if (open.size() >= MaxDepth)
            throw ESQLSchemaError("Cannot resolve the variable \"" + Name + "\": its values nest more than " +
                                  std::to_string(MaxDepth) + " deep");
        open.push_back({Item, Name});
    }
    ~TVarRequestGuard() { Open().pop_back(); }
    TVarRequestGuard(const TVarRequestGuard&) = delete;
    TVarRequestGuard& operator=(const TVarRequestGuard&) = delete;

private:
    static std::vector<TVarRequest>& Open() {
        // Shared by the buffers of a thread, so a cycle that passes through the nested buffer of
        // an included item is seen too.
        thread_local std::vector<TVarRequest> open;
        return open;
    }
};

// The table an item belongs to: the item itself when it is one.
TprmSQLItem* TableOf(TprmSQLItem* vItem) {
    return vItem->Classing() == "Table" ? vItem : vItem->GetParentItemByClass("Table");
}

} // namespace

TprmSQLBuffer::TprmSQLBuffer() = default;
TprmSQLBuffer::~TprmSQLBuffer() = default;

TSQLParams& TprmSQLBuffer::Variables() {
    if (!FVariables) FVariables = std::make_unique<TSQLParams>();
    return *FVariables;
}

void TprmSQLBuffer::SetText(std::string_view vText) {
    ClearData();
    Write(vText);
}

void TprmSQLBuffer::LoadVariables(const TprmSQLItem* vItem) {
    // Names keep their "var" prefix as keys. The value loaded first stays, so the order of
    // LoadVariables calls decides which item wins.
    for (const auto& [name, value] : vItem->GetParams())
        if (name.starts_with("var") && !Variables().ContainsKey(name)) Variables().Add(name, value);
}

TSQLMVarArray TprmSQLBuffer::ExtractVars() const {
    TSQLMVarArray vars;
    const std::string text = GetAsString();
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '@' || text[i + 1] != '{') continue;
        size_t end = i + 2;
        while (end < text.size() && IsVarNameChar(text[end]))
            ++end;
        // "@{a b}" fails here and stays plain text. The scan then resumes at the next character,
        // so in "@{a@{b}" the inner placeholder is still found.
        if (end < text.size() && text[end] == '}') {
            TSQLMVarRecord record;
            record.Position = static_cast<Integer>(i);
            // In "x@{ab}" i is 1 and end is 5, which gives length 5.
            record.Length = static_cast<Integer>(end - i + 1);
            vars.push_back(record);
        }
    }
    return vars;
}

void TprmSQLBuffer::UpdateVarValues(TprmSQLItem* vItem, TCustomSQLGenerator* vGenerator, TSQLMVarArray& vVars) {
    const std::string text = GetAsString();
    auto placeholder = [&text](const TSQLMVarRecord& Record) {
        return std::string_view(text).substr(static_cast<size_t>(Record.Position), static_cast<size_t>(Record.Length));
    };
    for (size_t i = 0; i < vVars.size(); ++i) {
        if (vVars[i].Hit) continue;
        const std::string_view self = placeholder(vVars[i]);
        const std::string value = RequestVarValue(vItem, vGenerator, std::string(self.substr(2, self.size() - 3)));
        // Matching is by exact text, so "@{Name}" and "@{name}" cost one request each.
        for (size_t j = i; j < vVars.size(); ++j)
            if (!vVars[j].Hit && placeholder(vVars[j]) == self) {
                vVars[j].Value = value;
                vVars[j].Hit = 1;
            }
    }
}

void TprmSQLBuffer::UpdateVars(TprmSQLItem* vItem, TCustomSQLGenerator* vGenerator) {
    TSQLMVarArray vars = ExtractVars();
    if (vars.empty()) return;
    UpdateVarValues(vItem, vGenerator, vars);
    const std::string text = GetAsString();
    std::string result;
    size_t done = 0;
    for (const TSQLMVarRecord& record : vars) {
        // Relies on the records being in text order without overlap: "a@{b}c" gives "a", the
        // value, and then "c" from the final append.
        result.append(text, done, static_cast<size_t>(record.Position) - done);
        result += record.Value;
        done = static_cast<size_t>(record.Position + record.Length);
    }
    result.append(text, done, std::string::npos);
    SetText(result);
}

std::string TprmSQLBuffer::RequestVarValue(TprmSQLItem* vItem, TCustomSQLGenerator* vGenerator,
                                           const std::string& vName) {
    TVarRequestGuard guard(vItem, vName);
    // The built-in names are tested first and without regard to case, so a variable or parameter
    // of the same name cannot replace them.
    if (rtl::SameText(vName, "Guid")) return vItem->Guid();
    if (rtl::SameText(vName, "TableGuid")) {
        const TprmSQLItem* table = TableOf(vItem);
        return table ? table->Guid() : std::string();
    }
    if (rtl::SameText(vName, "Name")) {
        if (vItem->Classing() == "Trigger")
            if (const TprmSQLItem* table = vItem->GetParentItemByClass("Table"))
                return table->GetParam("Prefix") + vItem->GetDisplayName();
        return vItem->GetDisplayName();
    }
    if (rtl::SameText(vName, "Table") || rtl::SameText(vName, "Prefix")) {
        const TprmSQLItem* table = TableOf(vItem);
        if (table == nullptr) return {};
        return rtl::SameText(vName, "Table") ? table->GetDisplayName() : table->GetParam("Prefix");
    }
    if (prmSQLItems::StartsWithText(vName, "SQLItem.")) {
        TprmSQLItem* found = vItem->FindItem(vName.substr(8));
        if (found == nullptr) return {};
        TprmSQLBuffer part;
        // The included script is resolved for the requesting item, not for the one found, and sees
        // that item's variables rather than those loaded into this buffer.
        part.LoadVariables(vItem);
        part.Write(prmSQLItems::ScriptText(*found));
        part.UpdateVars(vItem, vGenerator);
        return part.GetAsString();
    }
    // An empty value counts as not found, so the search moves on from variables to the item's
    // parameters and then to the constants.
    std::string value = FVariables ? FVariables->GetData(vName) : std::string();
    if (value.empty()) value = vItem->GetParam(vName);
    if (value.empty())
        if (TprmSQLItem* root = vItem->Root()) {
            const std::unique_ptr<TprmSQLList> consts = root->EnumClassing("Consts");
            for (TprmSQLItem* item : *consts)
                if (item->GetIsExist(vName)) {
                    value = item->GetParam(vName);
                    // A constant declared without a value stands for its own name, and the first
                    // "Consts" item that has the name ends the search.
                    if (value.empty()) value = vName;
                    break;
                }
        }
    if (value.starts_with("@{")) value = FixVarText(vItem, vGenerator, value);
    return value;
}

std::string TprmSQLBuffer::FixVarText(TprmSQLItem* vItem, TCustomSQLGenerator* vGenerator, const std::string& vText) {
    if (!vText.starts_with("@{")) return vText;
    const size_t close = vText.find('}');
    if (close == std::string::npos) return vText;
    // "@{a}_x" becomes the value of a followed by "_x".
    return RequestVarValue(vItem, vGenerator, vText.substr(2, close - 2)) + vText.substr(close + 1);
}
