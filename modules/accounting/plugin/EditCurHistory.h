#pragma once

// The rate history of one currency ("تغيرات العملات"): the dated rates of
// the currency, and their import from a file through a stored format of the
// rate-history kind (31), which replaces the currency's whole history in one
// transaction. Main thread only; every statement runs on the session's
// transaction.

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/grids/vqaGridsAudits.h"

#include "modules/documents/vqrDBCtrls.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>

namespace EditCurHistory {

inline constexpr std::string_view Caption = "تغيرات العملات";
inline constexpr std::string_view Filter = "CSV/TSV files|*.csv;*.tsv";

// The dialog for currency vCur, shown until it is closed; nothing for 0.
void DoEditCurHistory(Integer vCur);

} // namespace EditCurHistory

class TEditCurHistoryForm : public TvqrForm {
public:
    TEditCurHistoryForm();
    ~TEditCurHistoryForm() override;
    std::string ClassName() const override { return "TEditCurHistoryForm"; }

    // The currency shown and read.
    void SetCurrency(Integer vCur);
    Integer Currency() const { return CurHistory.Curr(); }

    // The import-formats manager of the rate-history kind.
    void ManageParserBtnClick();
    // A format chosen in the manager, then a file: ImportFile. Nothing when
    // either is declined or the file is missing.
    void ImportCSVBtnClick();
    // The file through the stored format vFormat: the currency's history
    // replaced by the file's dated, non-zero rates, committed whole or rolled
    // back and raised again; the table read again. False (nothing done) for
    // an empty format or a file that does not exist.
    bool ImportFile(const std::string& vFormat, const std::string& vFile);

    TvqaCurrenciesEdit CurrenciesEdit;
    std::unique_ptr<TvqaCurHistoryTable> CurHistoryOwned;
    TvqaCurHistoryTable& CurHistory;
    TButton ImportCSVBtn;
    TButton ManageParserBtn;
    TButton CloseBtn;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
};
