#pragma once

// The paged drop-down of a lookup edit: a code column and a name column
// filled one page at a time, so a table of any size opens at once. A page is
// the rows the drop-down shows whole plus one; a last "Load More >>>" row (tag
// prmLoadMoreTag) fetches the next page when the cursor reaches it. Groups
// ("books") show in fuchsia. Main thread only.

#include "framework/controls/prmCtrlsDropGrids.h"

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
};
