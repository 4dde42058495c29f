/*
 * Scans real files in a temporary folder with TprmFileTree and checks the nodes it builds and the
 * totals in FilesInfo. BuildTree adds what it finds below Root(): scanning a folder gives a node
 * for that folder with its entries underneath, scanning a single file gives one node. Nodes and
 * totals pile up from call to call until Clear, so the tests clear the tree between unrelated
 * scans.
 */
#include "framework/dbcontrols/prmFileTree.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The parent folders are made on the way. The temporary stream closes at the end of its statement,
// so the full size is on disk before a scan.
void WriteFile(const fs::path& Path, size_t Size) {
    fs::create_directories(Path.parent_path());
    std::ofstream(Path, std::ios::binary) << std::string(Size, 'x');
}

// The file nodes' names, in tree order.
std::vector<std::string> FileNames(const TprmFileTree& Tree) {
    std::vector<std::string> names;
    // Starting from the root's successor leaves the root itself out.
    for (TprmTreeNode* node = TprmTreeNode::NextInOrder(Tree.Root(), false); node != nullptr;
         node = TprmTreeNode::NextInOrder(node, false))
        if (auto* file = dynamic_cast<TprmFileTreeNode*>(node); file && !file->IsFolder())
            names.push_back(file->Text());
    // Sorted by bytes, so expectations do not depend on the order in which the file system lists a
    // folder.
    std::sort(names.begin(), names.end());
    return names;
}

// The sizes are in KiB, and a bound of 0 sets no limit on that side.
TprmFileFilters Filters(const std::string& Masks, uint64_t MinSize = 0, uint64_t MaxSize = 0) {
    TprmFileFilters filters;
    filters.Masks = Masks;
    filters.MinSize = MinSize;
    filters.MaxSize = MaxSize;
    return filters;
}

class prmFileTree : public ::testing::Test {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }
    kvtest::TempDir Dir;
};

} // namespace

TEST_F(prmFileTree, MasksAreEndingsWithoutLetterCase) {
    WriteFile(Dir.Path() / "a.pdf", 10);
    WriteFile(Dir.Path() / "b.PDF", 20);
    WriteFile(Dir.Path() / "c.txt", 30);
    TprmFileTree tree;
    tree.BuildTree(Dir.Path().string(), Filters("pdf"));
    EXPECT_EQ(FileNames(tree), (std::vector<std::string>{"a.pdf", "b.PDF"}));
    // The two matching files give 10 + 20 = 30 bytes, and the starting folder counts as a folder
    // itself.
    EXPECT_EQ(tree.FilesInfo().FilesCount, 2);
    EXPECT_EQ(tree.FilesInfo().FilesSize, 30u);
    EXPECT_EQ(tree.FilesInfo().FolderCount, 1);
    const auto* folder = dynamic_cast<TprmFileTreeNode*>(tree.Root()->First());
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->FileAttribute, 16);
    EXPECT_EQ(folder->Text(), Dir.Path().filename().string());
    const auto* file = dynamic_cast<TprmFileTreeNode*>(folder->First());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->FileAttribute, 511);
    // Compared through the node's own text, since either of the two files may come first.
    EXPECT_EQ(file->FilePath, Dir.Path().string() + "/" + file->Text());
}

TEST_F(prmFileTree, MaskIDsTellTheGroupOfAName) {
    TprmMasks masks;
    // Both ";" and a space separate masks, and quotes keep a mask with a space in one piece. That
    // makes four masks here: pdf, docx, jpg and "my png".
    masks.RegisterMasks("pdf;docx", 1);
    masks.RegisterMasks("jpg \"my png\"", 2);
    struct TCase {
        const char* Name;
        Integer ID;
    };
    // 0 means that no mask fits. "jpg.txt" gets it because a plain mask must stand at the end of
    // the name.
    const TCase cases[] = {{"scan.jpg", 2}, {"note.txt", 0},  {"REPORT.DOCX", 1},
                           {"a my png", 2}, {"تقرير.pdf", 1}, {"jpg.txt", 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(masks.MatchesID(c.Name), c.ID);
    }
    EXPECT_EQ(masks.Count(), 4);
    // A list without masks accepts every name.
    EXPECT_TRUE(TprmMasks().Matches("anything"));
    struct TPattern {
        const char* Mask;
        const char* Name;
        bool Matches;
    };
    // With wildcards the pattern describes the whole name. "?" takes exactly one character, also
    // an Arabic letter of two UTF-8 bytes, and a bracket that is never closed is plain text.
    const TPattern patterns[] = {{"*.p?f", "a.pdf", true},       {"*.p?f", "a.pf", false},
                                 {"[a-c]*", "Banner", true},     {"[!a-c]*", "banner", false},
                                 {"ملف?.txt", "ملفي.txt", true}, {"[x", "[x", true}};
    for (const TPattern& p : patterns) {
        SCOPED_TRACE(std::string(p.Mask) + " " + p.Name);
        EXPECT_EQ(TprmMask(p.Mask, 0).Matches(p.Name), p.Matches);
    }
}

TEST_F(prmFileTree, SizeBoundsAreKibibytes) {
    WriteFile(Dir.Path() / "small.pdf", 10239);
    WriteFile(Dir.Path() / "edge.pdf", 10240);
    WriteFile(Dir.Path() / "big.pdf", 20481);
    TprmFileTree tree;
    // 10 KiB is 10240 bytes, so 10239 is one byte short and 10240 just fits; 20 KiB is 20480, so
    // 20481 is one byte over.
    tree.BuildTree(Dir.Path().string(), Filters("pdf", 10, 20));
    EXPECT_EQ(FileNames(tree), (std::vector<std::string>{"edge.pdf"}));
}

TEST_F(prmFileTree, FoldersLeftEmptyVanishAndRefusedFilesLeaveNothing) {
    WriteFile(Dir.Path() / "keep" / "a.pdf", 5);
    WriteFile(Dir.Path() / "gone" / "inner" / "c.txt", 5);
    TprmFileTree tree;
    tree.BuildTree(Dir.Path().string(), Filters("pdf"));
    // "inner" holds no matching file and goes, which leaves "gone" empty, so it goes as well.
    EXPECT_EQ(tree.FilesInfo().FolderCount, 2) << "the start and keep/";
    EXPECT_EQ(tree.Root()->First()->ChildCount(), 1);
    EXPECT_EQ(tree.Root()->First()->First()->Text(), "keep");

    tree.Clear();
    EXPECT_EQ(tree.FilesInfo().FolderCount, 0);
    tree.OnAcceptFile = [](TprmFileTree*, const std::string&, const std::string&, uint64_t, TDateTime, bool& Accept) {
        Accept = false;
    };
    // No filters are set, so the handler alone refuses the files.
    tree.BuildTree(Dir.Path().string(), {});
    EXPECT_EQ(tree.Root()->ChildCount(), 0) << "the starting folder goes too";
    EXPECT_EQ(tree.FilesInfo().FolderCount, 0);
    EXPECT_EQ(tree.FilesInfo().FilesCount, 0);
}

TEST_F(prmFileTree, BuildingTwiceDoublesTheTreeAndASingleFileIsOneNode) {
    WriteFile(Dir.Path() / "a.pdf", 7);
    TprmFileTree tree;
    tree.BuildTree(Dir.Path().string(), {});
    // The second scan adds another node for the same folder, and the size becomes 7 + 7 = 14.
    tree.BuildTree(Dir.Path().string(), {});
    EXPECT_EQ(tree.Root()->ChildCount(), 2);
    EXPECT_EQ(tree.FilesInfo().FilesCount, 2);
    EXPECT_EQ(tree.FilesInfo().FilesSize, 14u);
    tree.Clear();
    tree.BuildTree((Dir.Path() / "a.pdf").string(), Filters("txt"));
    ASSERT_EQ(tree.Root()->ChildCount(), 1) << "a single file is not filtered by the masks";
    EXPECT_EQ(tree.Root()->First()->Text(), "a.pdf");
    tree.Clear();
    // A path that does not exist adds no node and raises no error.
    tree.BuildTree((Dir.Path() / "missing").string(), {});
    EXPECT_EQ(tree.Root()->ChildCount(), 0);
}

TEST_F(prmFileTree, AFiveGibibyteSparseFileIsSizedAndFilteredWhole) {
    const fs::path big = Dir.Path() / "disk.pdf";
    { std::ofstream(big, std::ios::binary); }
    fs::resize_file(big, 5ull << 30); // sparse: no blocks written
    WriteFile(Dir.Path() / "small.pdf", 100);
    TprmFileTree tree;
    // The lower bound is 4 << 20 KiB, or 4 GiB. A size cut to 32 bits would turn 5 GiB into 1 GiB
    // and drop the file.
    tree.BuildTree(Dir.Path().string(), Filters("pdf", 4ull << 20));
    EXPECT_EQ(FileNames(tree), (std::vector<std::string>{"disk.pdf"}));
    EXPECT_EQ(tree.FilesInfo().FilesSize, 5ull << 30);
    const auto* node = dynamic_cast<TprmFileTreeNode*>(tree.Root()->First()->First());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->FileSize, 5ull << 30);
    tree.Clear();
    // 5 << 20 KiB is exactly the file's size, so the upper bound is inclusive too.
    tree.BuildTree(Dir.Path().string(), Filters("pdf", 0, 5ull << 20));
    EXPECT_EQ(FileNames(tree), (std::vector<std::string>{"disk.pdf", "small.pdf"})) << "at the bound";
}

TEST_F(prmFileTree, AttributesAndDatesComeFromTheEntry) {
    WriteFile(Dir.Path() / "locked.pdf", 1);
    WriteFile(Dir.Path() / ".hidden.pdf", 1);
    fs::permissions(Dir.Path() / "locked.pdf", fs::perms::owner_read);
    ::symlink("nowhere", (Dir.Path() / "dangling.pdf").c_str());
    ::symlink(Dir.Path().c_str(), (Dir.Path() / "loop").c_str());
    TprmFileTree tree;
    tree.BuildTree(Dir.Path().string(), {});
    // Neither link shows up as a file, and the link back to the scanned folder does not send the
    // scan round in circles.
    EXPECT_EQ(FileNames(tree), (std::vector<std::string>{".hidden.pdf", "locked.pdf"}));
    for (TprmTreeNode* node = tree.Root()->First()->First(); node != nullptr; node = node->Next()) {
        const auto* file = static_cast<TprmFileTreeNode*>(node);
        SCOPED_TRACE(file->Text());
        EXPECT_EQ(file->Attribute, file->Text() == "locked.pdf" ? "R" : "H");
        // TDateTime counts in days, so 1.0 / 24 allows an hour.
        EXPECT_NEAR(file->CreateDate.Value, rtl::Now().Value, 1.0 / 24);
    }
    tree.Clear();
    TprmFileFilters tomorrow;
    tomorrow.FromDate = TDateTime(rtl::Now().Value + 1.0);
    tree.BuildTree(Dir.Path().string(), tomorrow);
    EXPECT_TRUE(FileNames(tree).empty());
}
