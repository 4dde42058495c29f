// The open dialog with several files: the installed chooser's names in its
// order, names that are no existing file left out, and a chooser for one
// file still answering a dialog that allows several.
#include "platform/toolkit/tkOpenDialog.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct TOpenDlgChoosers {
    tkOpenDialog::TOpenChooser One;
    tkOpenDialog::TOpenFilesChooser Many;
    ~TOpenDlgChoosers() {
        tkOpenDialog::SetOpenChooser(One);
        tkOpenDialog::SetOpenFilesChooser(Many);
    }
};

} // namespace

TEST(tkOpenDialog, SeveralChosenFilesComeInTheChoosersOrderWithoutNamesThatAreNoFile) {
    kvtest::TempDir dir;
    const std::string first = dir.File("عقد توريد المواد الخام للمصنع الرئيسي.pdf");
    const std::string second = dir.File("b.txt");
    std::ofstream(first) << "1";
    std::ofstream(second) << "2";
    std::filesystem::create_directory(dir.File("folder"));

    struct TCase {
        const char* Title;
        std::vector<std::string> Chosen;
        bool Accept;
        bool Expect;
        std::vector<std::string> Files;
    };
    const std::vector<TCase> cases = {
        {"two files, second first", {second, first}, true, true, {second, first}},
        {"a folder and a missing name left out", {dir.File("folder"), first, dir.File("gone.txt")}, true, true, {first}},
        {"nothing that is a file", {dir.File("folder"), ""}, true, false, {}},
        {"cancelled", {first}, false, false, {}},
    };
    TOpenDlgChoosers restore{tkOpenDialog::SetOpenChooser({}), {}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        bool askedForMany = false;
        restore.Many = tkOpenDialog::SetOpenFilesChooser([&](const TOpenDialog& vDialog, std::vector<std::string>& vNames) {
            askedForMany = vDialog.MultiSelect();
            vNames = c.Chosen;
            return c.Accept;
        });
        TOpenDialog dialog;
        dialog.SetMultiSelect(true);
        EXPECT_EQ(dialog.Execute(), c.Expect);
        EXPECT_TRUE(askedForMany);
        EXPECT_EQ(dialog.Files(), c.Files);
        EXPECT_EQ(dialog.FileName(), c.Files.empty() ? std::string() : c.Files.front());
    }

    // A dialog for one file never asks the chooser for several.
    bool askedMany = false;
    (void)tkOpenDialog::SetOpenFilesChooser([&](const TOpenDialog&, std::vector<std::string>&) { return askedMany = true; });
    (void)tkOpenDialog::SetOpenChooser([&](const TOpenDialog&, std::string& vName) {
        vName = first;
        return true;
    });
    TOpenDialog single;
    EXPECT_TRUE(single.Execute());
    EXPECT_FALSE(askedMany);
    EXPECT_EQ(single.Files(), std::vector<std::string>{first});

    // With only a chooser for one file, a dialog for several gets that one.
    (void)tkOpenDialog::SetOpenFilesChooser({});
    TOpenDialog many;
    many.SetMultiSelect(true);
    EXPECT_TRUE(many.Execute());
    EXPECT_EQ(many.Files(), std::vector<std::string>{first});
}
