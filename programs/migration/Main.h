#pragma once

// Storemover's one window: moves the bytes of every attachment of a firm
// database from the store the firm uses now to another store kind, points
// every attachment row at its new copy and makes the new store the firm's
// store. The store kinds are the ERP core's (core/session/vqeHosters.h).
//
// The settings are kept in the user's settings store under
// Software\Velqor\vqeDataHoster\Options; the two passwords there are
// enciphered with the user's own key (a 0600 file), and clear values an older
// version wrote are still read. The database password's default is the
// setting "DefaultPGPass" of the same key.

#include "framework/objects/prmClassesMsgBox.h"

#include "platform/rtl/rtlTypes.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class TprmPGConnection;
class TkvcSQLTransaction;
class TvqeHoster;

// One attachment row as the run reads it, and its reference in the new store.
struct TMigrateRow {
    Int64 AttID = 0;
    std::string AttName, AttOID, AttRefMuniment, AttRefID, AttCreateDate;
    bool Moved = false;
    std::string AttDstOID;
    // The row as a JSON object.
    std::string Json() const;
};

namespace StoreMover {
// The settings key.
inline constexpr const char* OptionsKey = "\\Software\\Velqor\\vqeDataHoster\\Options";
// The built-in default of the database password.
inline constexpr const char* DefaultPGPass = "quillbore";
// The one statement that points the moved rows at their new references;
// "" when no row moved.
std::string UpdateStatement(const std::vector<TMigrateRow>& rows);
} // namespace StoreMover

class TMainForm : public QWidget {
public:
    TMainForm();
    ~TMainForm() override;

    // Opens the connection once and shows the current store settings.
    void Connect();
    void Migrate();
    bool Connected() const { return FConnection != nullptr; }
    // The framework's progress gauge: kind 0 sets the maximum, 1 the position, 2 steps it.
    void ProgressCallback(int kind, bool sub, int value);

    QLineEdit *PGDBPortEdit, *PGDBUserEdit, *PGDBPassEdit, *PGDBNameEdit;
    QLineEdit *SrcHosterEdit, *SrcHostEdit, *SrcUserEdit, *SrcPassEdit;
    QComboBox* DstHosterBox;
    QLineEdit *DstHostEdit, *DstUserEdit, *DstPassEdit;
    QCheckBox* IgnoreErrorsChk;
    QPushButton *ConnectBtn, *ConvertBtn;
    QListWidget* LogListBox;
    QProgressBar *ProgressBar, *SubProgressBar;

private:
    void ReadSettings();
    void WriteSettings() const;
    void ShowStoreSettings();
    std::vector<TMigrateRow> ReadRows();
    std::vector<TMigrateRow> ReadRowsInTransaction();
    // Copies one row's bytes to the new store; a failure adds its line to errors.
    void MoveRow(TMigrateRow& row, TvqeHoster& from, TvqeHoster& to, std::string& errors);
    // Under the switch's lock: the rows as they stand now, those added or
    // re-pointed since the copies were made copied as well.
    void MoveRowsChangedDuringTheRun(std::vector<TMigrateRow>& rows, TvqeHoster& from, TvqeHoster& to,
                                     std::string& errors);
    // "Left on the old store (n): ids" for the rows not moved; "" when none.
    static std::string LeftBehind(const std::vector<TMigrateRow>& rows);
    void WriteLog(const std::vector<TMigrateRow>& rows, const std::string& kind);
    void Log(const std::string& line);

    std::unique_ptr<TprmPGConnection> FConnection;
    std::unique_ptr<TkvcSQLTransaction> FTransaction;
    // The source store's password, which the window shows only masked.
    std::string FSrcPass;
    std::shared_ptr<IGauge> FGauge;
};
