#pragma once

// Pgkeeper's one window: the connection settings, the databases looked after,
// the server's databases, the command buttons and the log of what the
// PostgreSQL programs print. Every command copies the settings into the engine
// (UpdateTool) and calls one engine operation; questions go through MsgBox().
// The settings and the database list live in "pgkeeper.ini" of the work
// folder; a remembered password is kept in a file of its own, readable by the
// user alone (mode 0600), never in the settings file.

#include "programs/backup/PGTool.h"

#include "platform/rtl/rtlStrings.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class TMainForm;
class TMemIniFile;

// The engine of the window: its messages go to the window's log.
class TMyPGTool : public TPGTool {
public:
    explicit TMyPGTool(TMainForm* form) : FForm(form) {}
    std::string ClassName() const override { return "TMyPGTool"; }
    void Log(const std::string& text, TkvLogKind kind) override;

private:
    TMainForm* FForm;
};

// The window's translations: one file per language, "pgkeeper.<code>.json",
// an object from a text as the window shows it in English to its translation.
class TPGKeeperTranslations {
public:
    // Reads "pgkeeper.ar.json" and "pgkeeper.en.json" of the folder (missing
    // files translate nothing).
    void Load(const std::string& folder);
    // The text in the language ("en", "ar"); the English text itself when
    // there is no translation.
    std::string Text(const std::string& code, const std::string& english) const;
    bool Has(const std::string& code) const { return FTexts.count(code) != 0; }

private:
    std::map<std::string, std::map<std::string, std::string>> FTexts;
};

// Where the window finds its files; the program takes the defaults.
struct TMainFormPlaces {
    // The program's own folder (its "pgkeeper.ini" with "portable", the
    // translation files, the PostgreSQL programs of a portable copy).
    std::string ProgramFolder;
    // The user's local data folder of the program (the work folder unless
    // the copy is portable).
    std::string LocalFolder;
    // The folder of the translation files.
    std::string LangFolder;
    static TMainFormPlaces Defaults();
};

class TMainForm : public QWidget {
public:
    explicit TMainForm(TMainFormPlaces places = TMainFormPlaces::Defaults());
    ~TMainForm() override;

    TMyPGTool& PGTool() { return *FPGTool; }
    const std::string& WorkFolder() const { return FWorkFolder; }
    bool Expert() const { return FExpert; }
    bool Portable() const { return FPortable; }
    TStringList& DatabaseNames() { return FDatabaseNames; }

    // The sink of every engine message.
    void Log(const std::string& text, TkvLogKind kind);
    // Copies the edits into the engine.
    void UpdateTool();
    TPGToolOptions GetOptions() const;
    TPGToolOptions GetRestoreFileOptions() const;
    // The selected entry of BackupDatabasesList, empty when none.
    std::string Selected() const;
    // The language by its caption ("English", "Arabic").
    void SetLanguage(const std::string& caption);
    // The stamps of Restore by date with their files, newest first.
    struct TDatedBackup {
        std::string Caption, File;
    };
    std::vector<TDatedBackup> DatedBackups();
    // "20240131235958" as "2024-01-31 23:59:58".
    static std::string StampCaption(const std::string& stamp);
    // Writes the settings (also done when the window goes).
    void SaveSettings();
    // The file of the remembered password.
    std::string PasswordFile() const { return FWorkFolder + "pgkeeper.password"; }

    // The commands; the list command lists the temporary databases when only
    // Ctrl is held.
    void ListDatabasesClick(Qt::KeyboardModifiers modifiers);
    void AddDatabaseClick();
    void RemoveDatabaseClick();
    void InfoClick();
    void BackupClick();
    void SavePointClick();
    void OpenFolderClick();
    void RestoreLastClick();
    void RestorePointClick();
    void RestoreByDateClick();
    void RestoreFromFileClick();
    void BrowseBackupClick();
    void RestoreNewFromFileClick();
    void RestoreLast1Click();
    void BackupAllClick();
    void RestoreAllClick();
    void DropAllTempsClick();
    void ChangeClick();
    void CopyClick();
    void RenameClick();
    void DropClick();
    void StopClick();
    void ClearLogClick();

    // Runs when the window has been closed (the program ends its loop).
    std::function<void()> OnClosed;
    // The file dialogs; tests answer them.
    std::function<std::string(const std::string& filter)> OnChooseFile;

    // The controls, by their names.
    QLabel *LogoTestLbl, *Image1;
    QComboBox* LangListCbo;
    QTabWidget* OptionsTab;
    QWidget *ConnectionInfoTab, *SpecialOptionsTab;
    QLineEdit *UserNameEdit, *PasswordEdit, *PortEdit, *DirectoryEdit;
    QCheckBox *SavePasswordChk, *VQProductsChk, *PublicSchemaChk, *QuickBackupChk;
    QComboBox* DatabasesCbo;
    QPushButton *ListDatabasesBtn, *AddDatabaseBtn, *RemoveDatabaseBtn;
    QListWidget* BackupDatabasesList;
    QWidget* AdminPanel;
    QPushButton *DropBtn, *RenameBtn, *CopyBtn, *StopBtn;
    QTabWidget* RestoreFilePageControl;
    QWidget *DatabaseTab, *RestoreFileTab, *ExportTab, *AdminTab;
    QPushButton *InfoBtn, *BackupBtn1, *SavePointBtn, *OpenFolderBtn, *RestoreLastBtn, *RestorePointBtn,
        *RestoreByDateBtn, *RestoreFromFileBtn;
    QLabel* BackupDeviceIDLbl;
    QLineEdit* BackupFileNameEdit;
    QPushButton *BrowseBackupBtn, *RestoreNewFromFileBtn, *RestoreLastBtn1;
    QCheckBox *RestoreFileOverwriteChk, *RestoreCleanErrorChk, *RestorePublicSchemaOnlyChk, *RestoreDataOnlyChk,
        *DropPublicSchemaChk, *CreateMissedMetaDataChk, *RestoreFileIgnoreOwnerChk, *RestoreFileIgnoreErrorChk;
    QPushButton *BackupAllBtn, *RestoreAllBtn, *DropAllTempsBtn;
    QLineEdit* NewPasswordEdit;
    QPushButton* ChangeBtn;
    QPlainTextEdit* LogEdit;
    QMenu* LogMenu;
    QAction *ClearLogMnu, *ScrollMnu;
    QLabel* InfoPanel;
    QTimer* StatusTimer;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void Translatable(QObject* object, const std::string& english, const char* what = "text");
    void ApplyLanguage();
    void ReadSettings();
    void ShowExpert();
    void ShowDeviceID();
    std::string ReadPassword(const TMemIniFile& ini) const;
    void WritePassword(const std::string& password) const;
    std::string InfoFileValue(const std::string& db, const std::string& key) const;
    std::string ChooseFile(const std::string& filter);

    struct TTranslatable {
        QObject* Object;
        std::string English;
        const char* What;
    };
    TMainFormPlaces FPlaces;
    std::unique_ptr<TMyPGTool> FPGTool;
    TStringList FDatabaseNames;
    std::string FWorkFolder;
    bool FExpert = false;
    bool FPortable = false;
    bool FSaved = false;
    std::string FLanguageCode = "en";
    TPGKeeperTranslations FTranslations;
    std::vector<TTranslatable> FTranslatables;
};
