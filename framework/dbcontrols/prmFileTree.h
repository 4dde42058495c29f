#pragma once

// The file tree: the framework tree filled with the folders and files below a
// starting point (a drive, a folder or one file), keeping only the files that
// pass name masks, a size and a date range and the owner's own test; folders
// left empty are dropped. It counts folders, files and bytes as nodes come and
// go. TprmMasks is the list of name masks it filters with, each with an ID
// that tells which group of extensions a name belongs to.
//
// On Linux: a drive root ("C:", "d:\") has no letter of its own and stands
// for the file system's root "/"; the node still reads "Drive" and the upper
// case letter. File attributes come from the directory entry: every regular
// file passes the attribute test (entries that are no regular file, such as
// sockets, pipes, devices and dangling links, are skipped, as a Windows entry
// without attributes is); "R" marks a file its owner may not write, "H" a name
// that starts with "."; Linux keeps no archive or system flag. Sizes and size
// bounds are 64-bit, so files of 4 GiB and more are sized and filtered right.
// Main thread only; a build runs synchronously.

#include "framework/grids/prmTrees.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A file-name mask: "*" any run, "?" one character, "[a-z]" or "[!abc]" one
// character of (not of) a set; letter case is ignored.
class TprmMask : public TObject {
public:
    TprmMask(std::string vMask, Integer vID);
    std::string ClassName() const override { return "TprmMask"; }

    Integer ID() const { return FID; }
    const std::string& Mask() const { return FMask; }
    bool Matches(std::string_view vFileName) const;

private:
    std::string FMask;
    std::u32string FPattern; // lower-cased code points
    Integer FID;
};

class TprmMasks : public TprmObjectList<TprmMask> {
public:
    TprmMasks() : TprmObjectList<TprmMask>(true) {}
    std::string ClassName() const override { return "TprmMasks"; }

    // One mask "*" + entry per entry of vMasks (split at ";" and blanks, a
    // part in double quotes keeps its blanks), each with vID.
    void RegisterMasks(const std::string& vMasks, Integer vID);
    // True for an empty list, else when any mask matches.
    bool Matches(std::string_view vFileName) const;
    // The ID of the first mask that matches; 0 when none does.
    Integer MatchesID(std::string_view vFileName) const;
};

class TprmFileTreeNode : public TprmTreeNode {
public:
    static constexpr Integer FolderAttribute = 16;
    static constexpr Integer FileAttributes = 511;

    using TprmTreeNode::TprmTreeNode;
    std::string ClassName() const override { return "TprmFileTreeNode"; }

    bool IsFolder() const { return FileAttribute == FolderAttribute; }

    Integer FileAttribute = 0;
    std::string FilePath;
    uint64_t FileSize = 0;
    // The last change, local time.
    TDateTime CreateDate;
    // "R", "A", "H", "S" in this order, each present or not.
    std::string Attribute;
};

struct TprmFilesInfo {
    Integer FolderCount = 0;
    Integer FilesCount = 0;
    uint64_t FilesSize = 0;
};

struct TprmFileFilters {
    std::string Masks;
    // KiB; 0: no bound.
    uint64_t MinSize = 0;
    uint64_t MaxSize = 0;
    // 0: no bound.
    TDateTime FromDate;
    TDateTime ToDate;
};

class TprmFileTree;
using TOnAcceptFile = std::function<void(TprmFileTree* Sender, const std::string& Name, const std::string& Path,
                                         uint64_t Size, TDateTime CreateDate, bool& Accept)>;

class TprmFileTree : public TprmTree {
public:
    std::string ClassName() const override { return "TprmFileTree"; }

    TOnAcceptFile OnAcceptFile;
    const TprmFilesInfo& FilesInfo() const { return FInfo; }

    // Adds the nodes below vRoot (within one update of the tree); nodes
    // already there stay. A root that is no drive, file or folder adds
    // nothing; folders that cannot be listed add nothing; an exception of
    // OnAcceptFile ends the build.
    void BuildTree(const std::string& vRoot, const TprmFileFilters& vFilters);
    // Frees every folder node without children, walking back from the last
    // node, so folders emptied by the walk go too.
    void ClearEmptyFolders();
    // DoAcceptFile, then OnAcceptFile, each may refuse.
    bool AcceptFile(const std::string& vName, const std::string& vPath, uint64_t vSize, TDateTime vCreateDate);

protected:
    void DoNodeAttach(TprmTreeNode* vNode) override;
    void DoNodeDetach(TprmTreeNode* vNode) override;
    void DoClear() override;
    virtual void DoAcceptFile(const std::string& /*vName*/, const std::string& /*vPath*/, uint64_t /*vSize*/,
                              TDateTime /*vCreateDate*/, bool& /*Accept*/) {}

private:
    struct TBuild;
    void ListFolder(TBuild& vBuild, const std::string& vPath, TprmFileTreeNode* vNode);
    void AddEntry(TBuild& vBuild, const std::string& vFolder, const std::string& vName, TprmTreeNode* vParent);
    // A node of the tree's own, made under vParent: the tree counts it from
    // these values, since the node attaches before its fields are filled.
    TprmFileTreeNode* NewNode(TprmTreeNode* vParent, const std::string& vText, Integer vAttribute, uint64_t vSize);
    void Count(TprmTreeNode* vNode, int vSign);
    void CountOne(Integer vAttribute, uint64_t vSize, int vSign);

    struct TPending {
        Integer Attribute = 0;
        uint64_t Size = 0;
    };
    std::optional<TPending> FPending;
    TprmFilesInfo FInfo;
};
