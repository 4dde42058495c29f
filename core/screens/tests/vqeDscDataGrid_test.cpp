// The descriptor value grid over a firm database of the test PostgreSQL,
// painted offscreen in both directions.
#include "core/screens/vqeDscDataGrid.h"

#include "core/model/tests/vqeFirmDatabase.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <cstdlib>

namespace {

using vqetest::Scalar;
using vqetest::TFirmDatabase;

constexpr Int64 cContact = 9007199254740993;
const std::string cContactText = "9007199254740993";

TkvcSQLTransaction*& GridTransaction() {
    static TkvcSQLTransaction* transaction = nullptr;
    return transaction;
}

class TContactsDscGrid : public TvqeDscDataGrid {
public:
    std::string ClassName() const override { return "TContactsDscGrid"; }
    bool SaveEmpty = false;

protected:
    TkvcSQLTransaction* GetTransaction() override { return GridTransaction(); }
    std::string DoGetDscdGuid() const override { return "Contacts"; }
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override { Guids.push_back("Contacts"); }
    bool DoSaveEmptyDescriptors() const override { return SaveEmpty; }
};

class TvqeDscDataGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        ASSERT_TRUE(Firm.Create());
        Connection = Firm.Connect();
        Connection->Execute(
            "insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
            "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\", \"DscDefault\") values "
            "(2, 'رقم الهاتف المحمول للعميل الرئيسي', 'M', 0, 'Text', 'Phone', 2, '{Contacts}', ''), "
            "(4, 'اللون المفضل', 'L', 100, 'List', '', 1, '{Contacts}', ''), "
            "(7, 'عميل نشط', 'A', 1, 'Boolean', '', 3, '{Contacts}', 'True'), "
            "(8, 'Materials only', 'X', 0, 'Text', '', 0, '{Materials}', '')");
        Connection->Execute("insert into \"DscLists\" (\"DclID\", \"DclName\", \"DclDescriptor\", \"DclParent\", "
                            "\"DclNumber\") values (10, 'أحمر', 4, 0, 1)");
        Connection->Execute("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
                            "\"DscdValue\") values ('Contacts', " +
                            cContactText + ", 0, 4, '10'), ('Contacts', " + cContactText +
                            ", 1, 2, '+966500000001')");
        Transaction = Connection->CreateTransaction();
        GridTransaction() = Transaction.get();
        Grid = rtl::New<TContactsDscGrid>();
        Grid->SetBounds(0, 0, 480, 140);
    }
    void TearDown() override { GridTransaction() = nullptr; }
    std::string Sql(const std::string& SQL) { return Scalar(*Connection, SQL); }

    TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
    std::unique_ptr<TContactsDscGrid> Grid;
};

TEST_F(TvqeDscDataGridTest, ReadsEveryApplicableDescriptorInOrder) {
    Grid->ReadGrid(cContact, prmClasses::MakeParams());
    ASSERT_EQ(Grid->RowCount(), 3);
    EXPECT_EQ(Grid->DescriptorCol()->ReadRowValue<std::string>(0), "اللون المفضل");
    EXPECT_EQ(Grid->ValueCol()->ReadRowValue<std::string>(0), "أحمر");
    EXPECT_EQ(Grid->ValueRows()[0].Data, "10");
    EXPECT_EQ(Grid->ValueCol()->ReadRowValue<std::string>(1), "+966500000001");
    EXPECT_EQ(Grid->ValueRows()[2].Text, "False") << "a Boolean row always has a value";
    EXPECT_EQ(Grid->RowDataType(0), cdtCustom);
    EXPECT_EQ(Grid->RowDataType(1), cdtText);
    EXPECT_EQ(Grid->RowDataType(2), cdtBoolean);
}

TEST_F(TvqeDscDataGridTest, WritesNumberedValuesAndDeletesOldOnes) {
    Grid->ReadGrid(cContact, prmClasses::MakeParams());
    Grid->SetActiveRow(1);
    Grid->ValueCol()->SetAsString("");
    Grid->SetModified(true);
    Grid->WriteGrid(cContact, prmClasses::MakeParams());
    EXPECT_EQ(Sql("select string_agg(\"DscdNumber\" || ':' || \"DscdValue\", ' ' order by \"DscdNumber\") from "
                  "\"DscData\" where \"DscdID\" = " +
                  cContactText),
              "0:10 1:False")
        << "the emptied phone is not written, the rows after it close up";
}

TEST_F(TvqeDscDataGridTest, ObjectTextRoundTrip) {
    Grid->ReadGrid(cContact, prmClasses::MakeParams());
    const std::string text = Grid->VQLString();
    auto other = rtl::New<TContactsDscGrid>();
    other->SetVQLString(text);
    EXPECT_EQ(other->VQLString(), text);
    // An unknown descriptor leaves its row empty.
    TvqlDSCDataList list;
    list.Add(99, "x");
    list.Add(2, "y");
    other->SetVQLString(list.GetAsString());
    ASSERT_EQ(other->RowCount(), 2);
    EXPECT_EQ(other->ValueRows()[0].Descriptor, 0);
    EXPECT_EQ(other->ValueRows()[1].Text, "y");
}

TEST_F(TvqeDscDataGridTest, PicturesInBothDirections) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        auto grid = rtl::New<TContactsDscGrid>();
        grid->SetBounds(0, 0, 480, 140);
        if (rtl) grid->SetBiDiMode(bdRightToLeft);
        grid->ReadGrid(cContact, prmClasses::MakeParams());
        const QImage image = grid->Grab().convertToFormat(QImage::Format_RGB32);
        const TRect dsc = grid->GetCellRect(0, grid->DescriptorCol()->VisibleIndex());
        const TRect value = grid->GetCellRect(0, grid->ValueCol()->VisibleIndex());
        EXPECT_EQ(dsc.Left > value.Left, rtl);
        const char* folder = std::getenv("KV_GRID_IMAGES");
        const QString file = QDir(folder ? folder : QString::fromStdString(::testing::TempDir()))
                                 .filePath(rtl ? "dsc-grid-rtl.png" : "dsc-grid-ltr.png");
        EXPECT_TRUE(image.save(file));
    }
}

} // namespace
