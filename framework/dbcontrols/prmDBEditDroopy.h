#pragma once

// The paged drop-downs of a lookup edit, filled one page at a time, so a table
// of any size opens at once. A page is the entries the drop-down shows whole
// plus one; a last "Load More >>>" entry fetches the next page when reached.
// - TprmDBEditDroopyGrid: a code column and a name column (the load-more row
//   tagged prmLoadMoreTag); groups ("books") in fuchsia. The lookup edit's.
// - TprmDBEditList: one "code – name" text per record, the key as its tag.
// Main thread only.

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsDropGrids.h"
#include "framework/controls/prmCtrlsList.h"
#include "framework/dbcontrols/prmDBSQLHelper.h"

#include <memory>
#include <string>

class TprmLookupEdit;
class TkvcSQLCommand;
class TkvcSQLTransaction;

class TprmDBEditDroopyGrid : public TprmEditDroopyGrid {
public:
    // Raises "not prmCustomEdit" for an owner that is not an edit.
    explicit TprmDBEditDroopyGrid(TControl* Owner);
    std::string ClassName() const override { return "TprmDBEditDroopyGrid"; }

    // The lookup edit the grid belongs to; nullptr once it let go.
    TprmLookupEdit* LookupEdit() const;
    std::string KeyField() const;
    std::string NameField() const;
    std::string CodeField() const;
    std::string IsBookField() const;
    bool EndOfData() const { return FEOF; }
    Integer Offset() const { return FOffset; }
    TprmCustomColumn* CodeCol() const { return FCodeCol; }
    TprmCustomColumn* NameCol() const { return FNameCol; }

    // Empties the rows and loads the first page, the first row current.
    void Reload();
    // The next page, unless the last one came.
    void LoadNext();
    void DropperChanged() override;
    // Accepted on a record: the edit takes its text and key (no look-up) and
    // reports the change. Accepted on a row without a key: the edit browses.
    void CloseUp(bool Accept) override;
    TkvcSQLTransaction* GetTransaction() const;
    // The page command goes first: the edit's transaction may not outlive it.
    void Release() override;

    static constexpr std::string_view LoadMoreText = "Load More >>>";

protected:
    void Created() override;
    void CreateColumns() override;
    void DoPrepare() override { Reload(); }
    // Reaching the load-more row removes it and loads the next page.
    void DoRowChanged(Integer OldRow, Integer NewRow) override;
    std::string GetDisplayText() override;
    virtual void DoLoadItem(TkvcSQLCommand& /*vCommand*/) {}
    // The rows loaded: vCount asked, fewer mark the end of the data.
    virtual Integer LoadListItems(Integer vOffset, Integer vCount);

private:
    Integer FOffset = 0;
    bool FEOF = false;
    TprmCustomColumn* FCodeCol = nullptr;
    TprmCustomColumn* FNameCol = nullptr;
    // The last page's command, prepared, run again while the statement text
    // stays the same (only the bound text changes as the user types).
    std::unique_ptr<TkvcSQLCommand> FPageCommand;
    std::string FPageSQL;
    TkvcSQLTransaction* FPageTransaction = nullptr;
};

// One record of the list: its text and its key as the tag.
class TprmDBListItem : public TprmListItem {
public:
    std::string ClassName() const override { return "TprmDBListItem"; }
};

class TprmDBListItems : public TprmListItems {
public:
    std::string ClassName() const override { return "TprmDBListItems"; }
};

class TprmDBEditList;

// The last entry of a page: entering it loads the next page and removes it.
class TprmLoadMoreListItem : public TprmDBListItem {
public:
    std::string ClassName() const override { return "TprmLoadMoreListItem"; }
    TprmDBEditList* ListBox() const;
    void Enter() override;
};

class TprmDBEditList : public TprmEditDroopyList {
public:
    explicit TprmDBEditList(TControl* Owner) : TprmEditDroopyList(Owner) {}
    std::string ClassName() const override { return "TprmDBEditList"; }

    const std::string& TableName() const { return FTableName; }
    const std::string& KeyField() const { return FKeyField; }
    const std::string& NameField() const { return FNameField; }
    const std::string& CodeField() const { return FCodeField; }
    bool EndOfData() const { return FEOF; }
    Integer Offset() const { return FOffset; }
    TprmLookupEdit* LookupEdit() const;
    TkvcSQLTransaction* GetTransaction() const;

    void Reload();
    void LoadNext();
    void DropperChanged() override;
    // Accepted on a record: the edit takes its text and key (no look-up).
    void CloseUp(bool Accept) override;
    // The edit's records whose name or code begins with LookupText(true)
    // (bound, wildcards escaped), by code and name, vCount after vOffset.
    virtual TprmLookupStatement GetSQL(Integer vOffset, Integer vCount);

    static constexpr std::string_view LoadMoreText = "Load More >>>";

protected:
    // Copies the edit's table and fields, then reloads.
    void DoPrepare() override;
    std::unique_ptr<TprmListItems> CreateItems() override { return rtl::New<TprmDBListItems>(); }
    void FreeItems(std::unique_ptr<TprmListItems>& Items) override { Items.reset(); }
    virtual Integer LoadListItems(Integer vOffset, Integer vCount);

private:
    std::string FTableName;
    std::string FNameField;
    std::string FCodeField;
    std::string FKeyField;
    Integer FOffset = 0;
    bool FEOF = false;
};
