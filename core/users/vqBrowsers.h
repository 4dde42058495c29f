#pragma once

// The lookup popup (unit vqBrowsers): a small modal search window over one
// table of records with a code, a name and a parent. The user types words;
// 300 ms after the last change the running fetch stops and a new one starts,
// and the rows appear as a fetch thread hands them over. Enter or a double
// click accept the current row: Data is its ID, Text "code – name".
//
// The words reach SQL only as bound parameters, like patterns escaped, so a
// text holding quotes, "%" or "_" finds exactly the rows that hold it. The
// table, the column names and the fixed filter come from the program.
//
// The fetch statement runs on the main thread when the thread is made; the
// worker only paces the rows: reading a row, stepping the command and
// filling the grid are synchronised calls on the main thread, so the
// caller's connection is never used by two threads at once.

#include "core/users/vqClasses.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/objects/prmClassesLogger.h"

#include <memory>
#include <string>

class TvqLookupThread;

class TvqLookupFrom : public TvqAutoForm {
public:
    TvqLookupFrom();
    ~TvqLookupFrom() override;
    std::string ClassName() const override { return "TvqLookupFrom"; }

    TTimer* Timer() const { return FTimer.get(); }
    TprmEdit* FindEdit() const { return FFindEdit.get(); }
    TvqBrowseGrid* Grid() const { return FGrid.get(); }
    TprmStringColumn* CodeCol() const { return FCodeCol; }
    TprmStringColumn* NameCol() const { return FNameCol; }
    TprmStringColumn* ParentCol() const { return FParentCol; }
    TkvcSQLTransaction* Transaction() const { return FTransaction; }
    // The running fetch thread; nullptr when none.
    TvqLookupThread* BrowseThread() const { return FBrowseThread.get(); }

    // Stores the table and its columns (code, parent, find field and the
    // fixed filter may be empty) and searches at once. The transaction is
    // not owned.
    void SetLookupInfo(TkvcSQLTransaction* vTransaction, const std::string& vTableName, const std::string& vKeyFld,
                       const std::string& vNameFld, const std::string& vCodeFld, const std::string& vParentFld,
                       const std::string& vFindFld, const std::string& vWhere);
    // The statement of one fetch for the current find text.
    TprmLookupStatement FetchStatement() const;

    const std::string& FindText() const { return FFindText; }
    // A different text restarts the 300 ms pause; the same text does nothing.
    void SetFindText(const std::string& Value);
    // The current row's ID; 0 without a current row.
    Int64 Data() const;
    // "code – name" of the current row, the name alone without a code; "" for Data 0.
    std::string Text();

    // No rows, the pause stopped, the running fetch ended, a new one started.
    void FindNow();
    // Stops the running fetch and waits for it.
    void EndThread();

    void KeyDown(Word& Key, TShiftState Shift) override;
    bool CloseQuery() override;

protected:
    void InitControls() override;

private:
    friend class TvqLookupThread;
    void OnEditChange();
    void OnTimer();

    std::unique_ptr<TTimer> FTimer;
    TprmStringColumn* FCodeCol = nullptr;
    TprmStringColumn* FNameCol = nullptr;
    TprmStringColumn* FParentCol = nullptr;
    std::unique_ptr<TvqBrowseGrid> FGrid;
    std::unique_ptr<TprmEdit> FFindEdit;
    std::unique_ptr<TvqLookupThread> FBrowseThread;
    std::string FFindText;
    TkvcSQLTransaction* FTransaction = nullptr;
    std::string FTableName;
    std::string FKeyFld;
    std::string FNameFld;
    std::string FCodeFld;
    std::string FParentFld;
    std::string FFindFld;
    std::string FWhere;
};

// One fetch of the popup.
class TvqLookupThread : public TThread {
public:
    // Runs the fetch statement on the popup's transaction (main thread); the
    // thread starts when it is made.
    explicit TvqLookupThread(TvqLookupFrom* vForm);
    ~TvqLookupThread() override;
    std::string ClassName() const override { return "TvqLookupThread"; }
    // Rows delivered so far.
    Integer Count() const { return FCount; }

protected:
    void Execute() override;

private:
    // Main thread: reads the command's row, adds it, steps the command.
    bool Add();

    TvqLookupFrom* FForm;
    std::string FTableName;
    std::string FKeyFld;
    std::string FNameFld;
    std::string FCodeFld;
    std::string FParentFld;
    std::string FFindFld;
    std::string FFindText;
    std::string FWhere;
    Integer FData = 0;
    Integer FCount = 0;
    Int64 FID = 0;
    std::string FCode;
    std::string FName;
    std::string FParent;
    std::string FText;
    std::unique_ptr<TkvcSQLCommand> FCMD;
    bool FHasRow = false;
    TStopwatch FWatch = TStopwatch::StartNew();
};
