#pragma once

// The descriptor value grid of a record card: one row per descriptor that
// applies to the record's class (in DscIndex order), the value beside it,
// saved to DscData through TvqeDscDataWriter when the card is saved.

#include "core/screens/vqeDscData.h"

#include "core/users/vqDBCtrls.h"

#include "framework/grids/prmTypedColumns.h"

#include <memory>
#include <string>
#include <vector>

class TvqeDscDataGrid;

// The descriptor of the row: data string its DscID, text its name.
class TvqeDescriptorCol : public TprmTypedColumn {
public:
    TvqeDescriptorCol();
    std::string ClassName() const override { return "TvqeDescriptorCol"; }
    // The descriptor's type in the owning grid's list; -1 when unknown.
    Integer DscType(Integer vID) const;
    Integer RowDscType(Integer vRow) const;
};

// The value: the row's kind follows the row descriptor's type.
class TvqeDscValueCol : public TprmTypedColumn {
public:
    std::string ClassName() const override { return "TvqeDscValueCol"; }
    TprmColDataType ColDataType(Integer Row) const override;
};

class TvqeDscDataGrid : public TvqDBGrid {
public:
    TvqeDscDataGrid();
    ~TvqeDscDataGrid() override;
    std::string ClassName() const override { return "TvqeDscDataGrid"; }

    TvqeDescriptorCol* DescriptorCol() const { return FDescriptorCol; }
    TvqeDscValueCol* ValueCol() const { return FValueCol; }
    // The firm's descriptors, loaded through the grid's transaction on first use.
    const TvqeDescriptorsList& DscList();
    // 0: every descriptor of the classes; else only the members of that DscGroups row.
    Integer DscGroup() const { return FDscGroup; }
    void SetDscGroup(Integer Value) { FDscGroup = Value; }

    // The rows as descriptor values (rows without a descriptor included).
    std::vector<TvqeDscValueRow> ValueRows() const;
    // One criterion per row with a descriptor (Compare 0, Tag 0).
    std::unique_ptr<TvqlDSCDataList> CreateVQLDscDataList() const;
    std::string VQLString() const;
    // Rows from object text; unknown descriptors leave their row empty.
    void SetVQLString(const std::string& Value);
    // The column data type of the row descriptor's type; cdtNone when unknown.
    TprmColDataType RowDataType(Integer vRow) const;
    const TvqeDscItem* RowDscItem(Integer vRow) const;
    bool HasDscNotEmpty() const;
    // Every row's value becomes its descriptor's default.
    void LoadDefaults();

protected:
    virtual void DoReadDescriptors(Int64 vID, const std::shared_ptr<IMiscParams>& vParams);
    virtual void DoWriteDescriptors(Int64 vID, const std::shared_ptr<IMiscParams>& vParams);
    virtual bool DoSaveEmptyDescriptors() const { return false; }
    virtual void DoEnumDscGuids(std::vector<std::string>& /*Guids*/) const {}
    virtual bool DoDeleteVisible() const { return false; }
    virtual std::string DoGetDscdGuid() const { return {}; }
    virtual Integer DoGetDscdVersion(Int64 /*vID*/) const { return 0; }

    void InitDBInfo() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoInitPostValidators() override;

private:
    std::vector<std::string> DscGuids() const;
    TvqeDscDataWriter& Writer();

    TvqeDescriptorCol* FDescriptorCol = nullptr;
    TvqeDscValueCol* FValueCol = nullptr;
    std::unique_ptr<TvqeDescriptorsList> FDscList;
    std::unique_ptr<TvqeDscDataWriter> FWriter;
    Integer FDscGroup = 0;
    Int64 FRecordID = 0;
};

// The values of book elements.
class TvqeElmDscDataGrid : public TvqeDscDataGrid {
public:
    std::string ClassName() const override { return "TvqeElmDscDataGrid"; }

protected:
    std::string DoGetDscdGuid() const override { return "Elements"; }
};
