#pragma once

// The data-sync screens' grids (unit dasGrids).
//
// Database grids of the form's read and save cycle (TdasDBGrid): the
// serials of one stock line with their duplicate check, the outside points'
// sub-materials of one material, the colours of one descriptor's list items,
// the cashiers' and the accounts' settings of every account of one element
// group, a Casio point's payment codes, and the read-only lines of an
// imported own-POS bill. The four outside-POS grids switch by an id
// (SetMaterial, SetDescriptor, SetGroup): the rows shown are saved for the
// previous id first, and the grid is read-only while the id is 0.
//
// Check lists stored as an array field of the card's row: the payment kinds
// of a payment-kind group, the restaurant tables of a table group, and the
// active barcodes of a material group or a modifier; their rows are read
// again on every read, so a row added since the grid was made is shown and
// its id kept. The booking resource's items are a JSON grid.

#include "modules/datasync/controls/dasDBCtrls.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/dbcontrols/prmDBColumns.h"

#include <memory>
#include <string>
#include <vector>

class TdasBarcodeKeyDic;

namespace dasGrids {
// Every column's title (its field's name) through the language store's
// "Syncplug" texts; a title the store lacks stays as it is.
void TranslateTitles(TprmCustomGrid& vGrid);
// Every column at least as wide as its title, and the grid keeping its
// columns' widths (scrolling sideways past its own) instead of squeezing them
// into it, which cuts the titles of a grid of many columns.
void KeepTitlesWhole(TprmCustomGrid& vGrid);
} // namespace dasGrids

// A serial number: read left to right also in a right-to-left grid.
class TdasSerialsCol : public TprmDBStringColumn {
public:
    std::string ClassName() const override { return "TdasSerialsCol"; }
    bool UseRightToLeftAlignment() const override { return false; }

protected:
    TTextFlags DoGetTextFlags() override;
};

// A synchronised barcode, picked with the barcodes look-up.
class TdasBarcodeCol : public TprmDBDataColumn {
public:
    std::string ClassName() const override { return "TdasBarcodeCol"; }

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;
};

class TdasDBGrid : public TvqrDBGrid {
public:
    std::string ClassName() const override { return "TdasDBGrid"; }
};

// The serials of master row id (BtmSerials, line 0), in their stored order.
// A serial typed twice (letter case ignored) stops the form's save with
// "سيريال مكرر " and the serial, once for each repetition.
class TdasSerialsGrid : public TdasDBGrid {
public:
    TdasSerialsGrid();
    std::string ClassName() const override { return "TdasSerialsGrid"; }
    TprmCustomColumn* SerialsCol = nullptr;
    // The rows that hold a serial.
    Integer SerialsCount();

protected:
    void DoInitDBInfo() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoInitPostValidators() override;
};

// What the switching grids share: the current id, whose rows are saved
// before another id's are read; read-only while it is 0.
class TdasSwitchGrid : public TdasDBGrid {
public:
    TdasSwitchGrid() { SetReadOnly(true); }
    std::string ClassName() const override { return "TdasSwitchGrid"; }

protected:
    // The same id does nothing; else the rows shown are saved for the
    // current id (a failure leaves the grid on it), the id changes and, when
    // not 0, its rows are read.
    void SwitchTo(Integer& vCurrent, Integer vID);
};

// The components of one composite material (a barcode id) for the outside
// points (TrvSubMaterials), numbered from 0 over the rows written.
class TtrvSubMaterialsGrid : public TdasSwitchGrid {
public:
    std::string ClassName() const override { return "TtrvSubMaterialsGrid"; }
    Integer Material() const { return FMaterial; }
    void SetMaterial(Integer Value) { SwitchTo(FMaterial, Value); }
    bool IsReadOnly() const override { return TdasSwitchGrid::IsReadOnly() || FMaterial == 0; }
    TdasBarcodeCol* BarcodeCol() const { return FBarcodeCol; }
    TprmCustomColumn* QntCol() const { return FQntCol; }

protected:
    void DoInitDBInfo() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;

private:
    Integer FMaterial = 0;
    TdasBarcodeCol* FBarcodeCol = nullptr;
    TprmCustomColumn* FQntCol = nullptr;
};

// The background and font colour of each list item of one descriptor for
// the outside points (TrvGroupsColors); an item without colours shows empty
// cells.
class TtrvGroupsColorsGrid : public TdasSwitchGrid {
public:
    std::string ClassName() const override { return "TtrvGroupsColorsGrid"; }
    Integer Descriptor() const { return FDescriptor; }
    void SetDescriptor(Integer Value) { SwitchTo(FDescriptor, Value); }
    TprmCustomColumn* DscListCol = nullptr;
    TprmCustomColumn* BackColorCol = nullptr;
    TprmCustomColumn* FontColorCol = nullptr;

protected:
    void DoInitDBInfo() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;

private:
    Integer FDescriptor = 0;
};

// The outside points' settings of every account of one element group, a row
// per account in a table keyed by the account: read with the group's
// accounts (an account without a row shows empty cells), saved by deleting
// the group's rows and writing one row per account; the accounts outside
// the group stay as they are. A descendant names its table, key and value
// fields and reads and writes its value columns.
class TtrvGroupAccountsGrid : public TdasSwitchGrid {
public:
    std::string ClassName() const override { return "TtrvGroupAccountsGrid"; }
    Integer Group() const { return FGroup; }
    void SetGroup(Integer Value) { SwitchTo(FGroup, Value); }
    TprmCustomColumn* AccountCol = nullptr;

protected:
    TtrvGroupAccountsGrid(std::string vTable, std::string vKey, std::vector<std::string> vFields);
    void DoInitDBInfo() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    // The value columns, after the account's.
    virtual void CreateValueColumns() = 0;
    // The active row's values from a row of the read, and to the write's parameters.
    virtual void ReadValues(TkvcSQLCommand& vRow) = 0;
    virtual void WriteValues(TkvcSQLCommand& vCommand) = 0;
    const std::string& Table() const { return FTable; }

private:
    std::string FTable, FKey;
    std::vector<std::string> FFields;
    Integer FGroup = 0;
};

// The outside points' cashier settings (TrvUsers). The password is shown
// masked, kept enciphered as stored and never copied; an empty row is
// written as position 0, no password, false flags and no discount limit.
class TtrvUsersGrid : public TtrvGroupAccountsGrid {
public:
    TtrvUsersGrid();
    std::string ClassName() const override { return "TtrvUsersGrid"; }
    TprmCustomColumn* PositionCol = nullptr;
    TprmCustomColumn* PasswordCol = nullptr;
    TprmCustomColumn* IsAdminCol = nullptr;
    TprmCustomColumn* IsModeratorCol = nullptr;
    TprmCustomColumn* IsAllowRejectCol = nullptr;
    TprmCustomColumn* IsAllowDiscountCol = nullptr;
    TprmCustomColumn* LimitDiscountCol = nullptr;

protected:
    void CreateValueColumns() override;
    void ReadValues(TkvcSQLCommand& vRow) override;
    void WriteValues(TkvcSQLCommand& vCommand) override;
};

// The outside points' discount of every account of one element group (TrvAccounts).
class TtrvAccountsGrid : public TtrvGroupAccountsGrid {
public:
    TtrvAccountsGrid();
    std::string ClassName() const override { return "TtrvAccountsGrid"; }
    TprmCustomColumn* DiscountCol = nullptr;

protected:
    void CreateValueColumns() override;
    void ReadValues(TkvcSQLCommand& vRow) override;
    void WriteValues(TkvcSQLCommand& vCommand) override;
};

// A Casio point's payment codes and the payment kind each stands for (CspPayments).
class TcasPaymentsGrid : public TdasDBGrid {
public:
    TcasPaymentsGrid();
    std::string ClassName() const override { return "TcasPaymentsGrid"; }
    TprmCustomColumn* CodeCol() const { return FCodeCol; }
    TprmCustomColumn* MunimentsCol() const { return FMunimentsCol; }

protected:
    void DoInitDBInfo() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;

private:
    TprmCustomColumn* FCodeCol = nullptr;
    TprmCustomColumn* FMunimentsCol = nullptr;
};

// The lines of one imported own-POS bill, read only: quantity, discount,
// tax and total shown as magnitudes (a return stores them negative), the
// pre-total and pre-tax worked out from them.
class TVqposBilItemsGrid : public TdasDBGrid {
public:
    TVqposBilItemsGrid();
    std::string ClassName() const override { return "TVqposBilItemsGrid"; }
    TprmCustomColumn *BarcodeCol = nullptr, *BtmElementCol = nullptr, *UnityCol = nullptr, *CategoryCol = nullptr,
                     *VarietyCol = nullptr, *QntCol = nullptr, *UntSizeCol = nullptr, *SizeCol = nullptr,
                     *PriceCol = nullptr, *PreTotalCol = nullptr, *DiscountRateCol = nullptr, *DiscountCol = nullptr,
                     *PreTaxCol = nullptr, *TaxRateCol = nullptr, *TaxCol = nullptr, *TotalCol = nullptr,
                     *NoteCol = nullptr;

protected:
    void DoInitDBInfo() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
};

// The lines of one staged outside-point entry, read only, in the till's
// order: the amounts as the point sent them.
class TtrvBilItemsGrid : public TdasDBGrid {
public:
    TtrvBilItemsGrid();
    std::string ClassName() const override { return "TtrvBilItemsGrid"; }
    TprmCustomColumn *BarcodeCol = nullptr, *BtmElementCol = nullptr, *QntCol = nullptr, *PriceCol = nullptr,
                     *DiscountCol = nullptr, *TaxCol = nullptr, *TotalCol = nullptr, *NoteCol = nullptr;

protected:
    void DoInitDBInfo() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
};

// ---------------------------------------------------------------- check lists

// The payment kinds (VqposPayMuniments) of a payment-kind group (CpngItems).
class TdasCpngGrid : public TvqeArrayDBGrid {
public:
    std::string ClassName() const override { return "TdasCpngGrid"; }

protected:
    void DoInitDBInfo() override;
    void DoInitGridData() override;
};

// The restaurant tables (VqposTables) of a table group (CtbgItems).
class TdasCtbgGrid : public TvqeArrayDBGrid {
public:
    std::string ClassName() const override { return "TdasCtbgGrid"; }

protected:
    void DoInitDBInfo() override;
    void DoInitGridData() override;
};

// The active synchronised barcodes, each as its barcode and its material's name.
class TdasCustomBarcodesGrid : public TvqeArrayDBGrid {
public:
    ~TdasCustomBarcodesGrid() override;
    std::string ClassName() const override { return "TdasCustomBarcodesGrid"; }
    // The active barcodes, read on first use.
    TdasBarcodeKeyDic& DasBarcodes();

protected:
    // Brings the barcodes up to date, then the base's.
    void DoInitDBInfo() override;
    void DoInitGridData() override;

private:
    std::unique_ptr<TdasBarcodeKeyDic> FDasBarcodes;
};

// The materials of a material group (CmtgItems).
class TdasCmtgGrid : public TdasCustomBarcodesGrid {
public:
    std::string ClassName() const override { return "TdasCmtgGrid"; }

protected:
    void DoInitDBInfo() override;
};

// The materials of a modifier (CmodiMaterials).
class TdasCmodiGrid : public TdasCustomBarcodesGrid {
public:
    std::string ClassName() const override { return "TdasCmodiGrid"; }

protected:
    void DoInitDBInfo() override;
};

// The items of a booking resource (CkrsItems) as a JSON grid: code, colour,
// price and breaker.
class TdasCkrsGrid : public TvqeJsonGrid {
public:
    std::string ClassName() const override { return "TdasCkrsGrid"; }
    TprmCustomColumn* CodeCol = nullptr;
    TprmCustomColumn* ColorCol = nullptr;
    TprmCustomColumn* PriceCol = nullptr;
    TprmCustomColumn* BreakerCol = nullptr;

protected:
    void InitDBInfo() override;
};
