#pragma once

// The accounts import (unit AccImport): a text file read through a stored
// import format of the accounts kind (20) creates or updates accounts under
// a chosen book, in one transaction that a failure rolls back whole. The
// file and format names are kept in the user's options. Main thread only.

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsPathEdits.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <string>

class TAccImportForm : public TvqrForm {
public:
    TAccImportForm();
    ~TAccImportForm() override;
    std::string ClassName() const override { return "TAccImportForm"; }

    // The book, and the file and format of the user's last import.
    void SetInfo(Integer vParent);
    // With a format chosen and an existing file: the file through a parser
    // of kind 20 with "Parent" the chosen book, committed whole or rolled
    // back and raised again. Nothing (and no message) otherwise.
    void Import();
    // Keeps the file and format names in the user's options.
    void SaveOptions();

    TprmFileEdit FileEdit;
    TvqeParsersEdit ParsersEdit;
    TvqaAccountsEdit AccParentEdit;
    TButton ImportBtn;
    TButton ManageParserBtn;
    TButton CloseBtn;
    // The outcome of the last import: "<lines> / <file>".
    TPanel StatusPanel;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    void DoClose(TCloseAction& Action) override;
};

namespace AccImport {
inline constexpr const char* Caption = "استيراد من ملف";
inline constexpr const char* OptFile = "LastImportAccFile";
inline constexpr const char* OptParser = "LastImportAccParser";

// The dialog for that book; true when it closed after an import ran.
bool DoImportAccounts(Integer vParent);
} // namespace AccImport
