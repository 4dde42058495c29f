#pragma once

// The indexing tool: per file extension that has an extractor, how many
// stored attachments (of one archive, or of all) carry their search text and
// how many do not, and a run that extracts the text of the checked
// extensions' attachments and stores their search vectors, each attachment
// in a transaction of its own. A failing attachment is rolled back alone,
// logged and named to the user; the run stops there. Main thread only.

#include "modules/documents/vqrCtrls.h"
#include "modules/documents/vqrDBCtrls.h"

#include "framework/controls/prmCtrlsToggles.h"
#include "framework/grids/prmColumns.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>

namespace DocIndexing {
inline constexpr std::string_view Caption = "فهرسة الوثائق";
inline constexpr std::string_view InfoText =
    "ملاحظة: عملية فهرسة البيانات قد تستغرق وقت طويل حسب حجم الملفات و لا يفضل اجراؤها  عن طريق الشبكة";
inline constexpr std::string_view StopQuestion = "messages->msgStopIndexing";
inline constexpr std::string_view FailedMsg = "archives->msgIndexingFailed";
} // namespace DocIndexing

// One row per extension (lower case, with its dot).
class TDocExtGrid : public TvqrGrid {
public:
    TDocExtGrid();
    std::string ClassName() const override { return "TDocExtGrid"; }

    TprmSelectColumn* CheckCol = nullptr;
    TprmDataColumn* ExtCol = nullptr;
    TprmDataColumn* IndexedCol = nullptr;
    TprmDataColumn* IndexedSizeCol = nullptr;
    TprmDataColumn* NotIndexedCol = nullptr;
    TprmDataColumn* NotIndexedSizeCol = nullptr;
    TprmDataColumn* CountCol = nullptr;
    TprmDataColumn* SizeCol = nullptr;

protected:
    void CreateColumns() override;
    // A click on the check column turns the row's check.
    void DoNormalClick(Integer Row, TprmRow* RowObject, Integer Col, TprmCustomColumn* Column, TPoint Point) override;
};

class TDocIndexingForm : public TvqrForm {
    std::unique_ptr<TDocExtGrid> FDocExtGrid;

public:
    TDocIndexingForm();
    ~TDocIndexingForm() override;
    std::string ClassName() const override { return "TDocIndexingForm"; }

    // The counts of the chosen archive, one row per extension with an extractor.
    void LoadGrid();
    void Reload() { LoadGrid(); }
    // Indexes the checked rows' attachments; the dialog closes with OK unless
    // an attachment failed (then the grid is read again and it stays open).
    void StartIndexing();
    // While a run lasts: asks, and on yes ends the run after the current
    // attachment; otherwise closes the dialog with Cancel.
    void StopIndexing();
    bool Working() const { return FWorking; }
    // The failure of the last run, "" when it ended well.
    const std::string& LastFailure() const { return FLastFailure; }

    TvqrArchivesEdit ArchiveEdit;
    TprmCheckBox NotIndexedChk;
    TLabel RefreshLabel;
    TDocExtGrid& DocExtGrid;
    TLabel InfoLabel;
    TButton FStartBtn;

protected:
    void DoShow() override;
    void DoRequestRefresh() override { LoadGrid(); }
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }

private:
    bool FTerminate = false;
    bool FWorking = false;
    std::string FLastFailure;
};
