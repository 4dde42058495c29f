// The file tree and its name masks.

#include "framework/dbcontrols/prmFileTree.h"

#include "framework/grids/prmGrids.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

namespace {

// Both patterns and names pass through here, so letter case drops out and "?" stands for one code
// point, not one byte. The decoder moves pos forward itself, so the loop has no increment.
std::u32string LowerCodePoints(std::string_view vText) {
    std::u32string out;
    for (size_t pos = 0; pos < vText.size();)
        out.push_back(rtl::SimpleLowerCase(rtl::Utf8DecodeOrByte(vText, pos)));
    return out;
}

// "[...]" at vPattern[vAt]: whether vChar is in the set; vAt moves past "]".
// A "[" without its "]" is a plain character.
bool MatchSet(const std::u32string& vPattern, size_t& vAt, char32_t vChar, bool& vIsSet) {
    size_t end = vAt + 1;
    const bool negate = end < vPattern.size() && vPattern[end] == U'!';
    if (negate) ++end;
    size_t close = end;
    if (close < vPattern.size() && vPattern[close] == U']') ++close; // "[]...]" holds "]"
    while (close < vPattern.size() && vPattern[close] != U']')
        ++close;
    // Without a closing "]", vAt stays on the "[" and Match goes on with the very next character,
    // so the mask "a[b" matches the name "a[b".
    if (close >= vPattern.size()) {
        vIsSet = false;
        return vChar == U'[';
    }
    vIsSet = true;
    bool found = false;
    for (size_t i = end; i < close; ++i) {
        // A "-" forms a range only with a character on both sides inside the set. In "[a-]", i is
        // 1 and close is 3, so "a" and "-" are both plain members. A reversed range such as
        // "[z-a]" holds nothing.
        if (i + 2 < close && vPattern[i + 1] == U'-') {
            found = found || (vChar >= vPattern[i] && vChar <= vPattern[i + 2]);
            i += 2;
        } else {
            found = found || vChar == vPattern[i];
        }
    }
    // Leaves vAt on the "]", so that the caller's at + 1 lands just behind the set.
    vAt = close;
    return found != negate;
}

// Greedy matching with one backtrack point for the last "*".
bool Match(const std::u32string& vPattern, const std::u32string& vName) {
    // starP is the last "*" seen and starN the name position where its run currently ends. With
    // "*.txt" and "a.txt.txt", the first ".txt" uses up the pattern at n = 5 with name left over;
    // the run then grows until it covers "a.txt" and the second ".txt" matches to the end.
    size_t p = 0, n = 0, starP = std::u32string::npos, starN = 0;
    while (n < vName.size()) {
        // A "*" starts with an empty run. A later "*" replaces the earlier one as the backtrack
        // point, which is enough because the earlier part has already matched as early in the name
        // as it can.
        if (p < vPattern.size() && vPattern[p] == U'*') {
            starP = p++;
            starN = n;
            continue;
        }
        if (p < vPattern.size()) {
            size_t at = p;
            bool ok = false;
            if (vPattern[p] == U'?') {
                ok = true;
            } else if (vPattern[p] == U'[') {
                bool isSet = false;
                ok = MatchSet(vPattern, at, vName[n], isSet);
            } else {
                ok = vPattern[p] == vName[n];
            }
            if (ok) {
                p = at + 1;
                ++n;
                continue;
            }
        }
        // Without a "*" before it, a mismatch is final; otherwise the run takes one more character
        // and the rest of the pattern starts over behind the star.
        if (starP == std::u32string::npos) return false;
        p = starP + 1;
        n = ++starN;
    }
    // The name is used up, so only stars, which can match nothing, may remain: "a*" matches "a",
    // "a?" does not.
    while (p < vPattern.size() && vPattern[p] == U'*')
        ++p;
    return p == vPattern.size();
}

std::string WithDelimiter(std::string vPath) {
    if (vPath.empty() || vPath.back() != '/') vPath += '/';
    return vPath;
}

// "R" for a file its owner may not write, "H" for a dot name; no archive or
// system flag exists on Linux.
std::string AttributeLetters(const struct stat& vInfo, std::string_view vName) {
    std::string letters;
    if ((vInfo.st_mode & S_IWUSR) == 0) letters += 'R';
    if (vName.starts_with('.')) letters += 'H';
    return letters;
}

// The seconds are widened before the multiplication, and the nanoseconds are cut to whole
// milliseconds: 5 s and 1,999,999 ns give 5001 ms.
TDateTime ChangeTime(const struct stat& vInfo) {
    return rtl::UnixMsToDateTime(static_cast<Int64>(vInfo.st_mtim.tv_sec) * 1000 + vInfo.st_mtim.tv_nsec / 1000000,
                                 false);
}

std::string NameOf(const std::string& vPath) {
    std::string path = vPath;
    // Trailing slashes go first, otherwise "/data/docs/" would give an empty name instead of
    // "docs".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// --- masks ------------------------------------------------------------------------------------

TprmMask::TprmMask(std::string vMask, Integer vID)
    : FMask(std::move(vMask)), FPattern(LowerCodePoints(FMask)), FID(vID) {}

bool TprmMask::Matches(std::string_view vFileName) const {
    return Match(FPattern, LowerCodePoints(vFileName));
}

// The leading "*" turns an entry into an ending: ".txt" becomes "*.txt", and "*.txt" becomes
// "**.txt", which matches the same names. Empty entries are skipped because a bare "*" would let
// every name through. Calls add to the list; nothing is cleared.
void TprmMasks::RegisterMasks(const std::string& vMasks, Integer vID) {
    TStringList parts;
    parts.SetDelimiter(';');
    parts.SetQuoteChar('"');
    parts.SetStrictDelimiter(false);
    parts.SetDelimitedText(vMasks);
    for (Integer i = 0; i < parts.Count(); ++i)
        if (!parts.Get(i).empty()) Add(std::make_unique<TprmMask>("*" + parts.Get(i), vID));
}

bool TprmMasks::Matches(std::string_view vFileName) const {
    if (Count() == 0) return true;
    for (const TprmMask* mask : *this)
        if (mask->Matches(vFileName)) return true;
    return false;
}

// List order decides when several masks match. The result 0 also comes from a mask registered with
// ID 0, so callers that need to tell a match from none must register other IDs.
Integer TprmMasks::MatchesID(std::string_view vFileName) const {
    for (const TprmMask* mask : *this)
        if (mask->Matches(vFileName)) return mask->ID();
    return 0;
}

// --- the tree ---------------------------------------------------------------------------------

struct TprmFileTree::TBuild {
    TprmMasks Masks;
    // Stays false when the root is a single file, so a file named directly is not tested against
    // the masks.
    bool UseMasks = false;
    TprmFileFilters Filters;
};

TprmFileTreeNode* TprmFileTree::NewNode(TprmTreeNode* vParent, const std::string& vText, Integer vAttribute,
                                        uint64_t vSize) {
    // The node attaches inside Create, while its own fields still hold their defaults.
    // DoNodeAttach therefore counts from FPending.
    FPending = TPending{vAttribute, vSize};
    TprmFileTreeNode* node = nullptr;
    {
        // Clears FPending on an exception too; a value left behind would be counted for the next
        // node that attaches.
        const rtl::TScopeExit unpend([this]() noexcept { FPending.reset(); });
        node = TprmTreeNode::Create<TprmFileTreeNode>(vParent, vText, vText, nullptr, -1, false, 0);
    }
    // These must equal the values in FPending, because DoNodeDetach subtracts what the fields
    // hold.
    node->FileAttribute = vAttribute;
    node->FileSize = vSize;
    return node;
}

void TprmFileTree::BuildTree(const std::string& vRoot, const TprmFileFilters& vFilters) {
    prmGrids::TUpdateScope<TprmCustomControl> update(*this);
    TBuild build;
    build.Filters = vFilters;
    // Two or three characters with ":" second, such as "C:" or "d:\". This is decided before the
    // file system is asked.
    const bool drive = !vRoot.empty() && vRoot.size() <= 3 && vRoot.size() >= 2 && vRoot[1] == ':';
    struct stat info {};
    if (drive) {
        build.Masks.RegisterMasks(vFilters.Masks, 0);
        build.UseMasks = true;
        const std::string letter = rtl::UpperCase(vRoot.substr(0, 1));
        TprmFileTreeNode* drive = NewNode(Root(), "Drive" + letter, TprmFileTreeNode::FolderAttribute, 0);
        // The node keeps the drive text as given, while the paths of the nodes below it start at
        // "/".
        drive->FilePath = vRoot;
        ListFolder(build, "/", drive);
        // Walks the whole tree, not just the new branch, and also drops the starting node itself
        // if no file passed.
        ClearEmptyFolders();
    } else if (::stat(vRoot.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        const std::string path = vRoot;
        const size_t slash = path.rfind('/');
        // A bare "a.txt" is split into "./" and "a.txt", so its node's path becomes "./a.txt". The
        // size, date and AcceptFile tests still apply.
        AddEntry(build, slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1),
                 slash == std::string::npos ? path : path.substr(slash + 1), Root());
    } else if (::stat(vRoot.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        build.Masks.RegisterMasks(vFilters.Masks, 0);
        build.UseMasks = true;
        const std::string path = WithDelimiter(vRoot);
        TprmFileTreeNode* folder = NewNode(Root(), NameOf(vRoot), TprmFileTreeNode::FolderAttribute, 0);
        folder->FilePath = path;
        ListFolder(build, path, folder);
        ClearEmptyFolders();
    }
}

void TprmFileTree::ListFolder(TBuild& vBuild, const std::string& vPath, TprmFileTreeNode* vNode) {
    DIR* dir = ::opendir(vPath.c_str());
    // A folder that cannot be opened keeps its node without children, and ClearEmptyFolders
    // removes it at the end of the build.
    if (dir == nullptr) return;
    std::vector<std::string> folders, entries;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // Linked folders are not followed, so a link loop cannot recurse.
        bool folder = entry->d_type == DT_DIR;
        // Some file systems do not report the entry type. lstat looks at the link itself, so a
        // linked folder counts as no folder here as well.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            folder = ::lstat((vPath + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        (folder ? folders : entries).push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : folders) {
        const std::string path = vPath + name + "/";
        TprmFileTreeNode* folder = NewNode(vNode, name, TprmFileTreeNode::FolderAttribute, 0);
        folder->FilePath = path;
        ListFolder(vBuild, path, folder);
    }
    for (const std::string& name : entries)
        AddEntry(vBuild, vPath, name, vNode);
}

void TprmFileTree::AddEntry(TBuild& vBuild, const std::string& vFolder, const std::string& vName,
                            TprmTreeNode* vParent) {
    // The name first: it needs no call to the file system.
    if (vBuild.UseMasks && !vBuild.Masks.Matches(vName)) return;
    struct stat info {};
    const std::string path = vFolder + vName;
    // What a Windows listing shows without attributes (devices, pipes,
    // sockets, dangling links) is left out.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    const auto size = static_cast<uint64_t>(info.st_size);
    const TDateTime changed = ChangeTime(info);
    const TprmFileFilters& f = vBuild.Filters;
    // Bounds are inclusive. With MinSize 1, 1023 bytes fail and 1024 pass; with MaxSize 1, 1024
    // pass and 1025 fail.
    if (f.MinSize != 0 && size < f.MinSize * 1024) return;
    if (f.MaxSize != 0 && size > f.MaxSize * 1024) return;
    if (f.FromDate.Value != 0 && changed.Value < f.FromDate.Value) return;
    // The time of day counts: a ToDate at midnight leaves out a file changed at 09:00 that day.
    if (f.ToDate.Value != 0 && changed.Value > f.ToDate.Value) return;
    // Comes last, so the hook and the event see only files that passed every other filter.
    if (!AcceptFile(vName, path, size, changed)) return;
    TprmFileTreeNode* node = NewNode(vParent, vName, TprmFileTreeNode::FileAttributes, size);
    node->FilePath = path;
    node->CreateDate = changed;
    node->Attribute = AttributeLetters(info, vName);
}

bool TprmFileTree::AcceptFile(const std::string& vName, const std::string& vPath, uint64_t vSize,
                              TDateTime vCreateDate) {
    bool accept = true;
    DoAcceptFile(vName, vPath, vSize, vCreateDate, accept);
    // A refusal by DoAcceptFile is final, since the event is then not raised. A handler that
    // leaves the flag alone accepts.
    if (accept && OnAcceptFile) OnAcceptFile(this, vName, vPath, vSize, vCreateDate, accept);
    return accept;
}

void TprmFileTree::ClearEmptyFolders() {
    prmGrids::TUpdateScope<TprmCustomControl> update(*this);
    // The nodes are gathered first because freeing one during the walk would break the step to the
    // next. Only childless nodes are freed, so the pointers still to be visited stay valid.
    std::vector<TprmTreeNode*> order;
    for (TprmTreeNode* node = TprmTreeNode::NextInOrder(Root(), false); node != nullptr;
         node = TprmTreeNode::NextInOrder(node, false))
        order.push_back(node);
    // Backwards: a parent comes before its children, so one emptied by this
    // walk is reached later in it.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto* folder = dynamic_cast<TprmFileTreeNode*>(*it);
        if (folder != nullptr && folder->IsFolder() && folder->ChildCount() == 0) TprmTreeNode::Free(folder);
    }
}

// vSign is 1 or -1. A node whose attribute is neither constant, such as the default 0, changes no
// counter.
void TprmFileTree::CountOne(Integer vAttribute, uint64_t vSize, int vSign) {
    if (vAttribute == TprmFileTreeNode::FolderAttribute) FInfo.FolderCount += vSign;
    if (vAttribute != TprmFileTreeNode::FileAttributes) return;
    FInfo.FilesCount += vSign;
    FInfo.FilesSize = vSign > 0 ? FInfo.FilesSize + vSize : FInfo.FilesSize - vSize;
}

void TprmFileTree::Count(TprmTreeNode* vNode, int vSign) {
    // A node of another class is not counted itself, but its children still are.
    if (const auto* node = dynamic_cast<const TprmFileTreeNode*>(vNode))
        CountOne(node->FileAttribute, node->FileSize, vSign);
    for (TprmTreeNode* child = vNode->First(); child != nullptr; child = child->Next())
        Count(child, vSign);
}

// A node arrives or leaves with its whole subtree; the children of a node
// that left are no longer in the tree when they go. A node the tree makes
// attaches while it is being built and is counted from the values it gets.
void TprmFileTree::DoNodeAttach(TprmTreeNode* vNode) {
    TprmTree::DoNodeAttach(vNode);
    if (FPending)
        CountOne(FPending->Attribute, FPending->Size, 1);
    else
        Count(vNode, 1);
}

// Subtracts by the nodes' current fields, so changing FileAttribute or FileSize on an attached
// node would leave the totals off.
void TprmFileTree::DoNodeDetach(TprmTreeNode* vNode) {
    TprmTree::DoNodeDetach(vNode);
    Count(vNode, -1);
}

void TprmFileTree::DoClear() {
    TprmTree::DoClear();
    // Reset after the base call, so the totals end at zero whatever that call did to them.
    FInfo = {};
}
