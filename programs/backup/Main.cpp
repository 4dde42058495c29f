/*
 * Runs the backup tool's main window: it builds the widgets in code, restores the saved settings,
 * and turns clicks into calls on one engine object, whose output returns through Log() to the log
 * box. A database command typically takes a name from the list or the combo box, asks through
 * MsgBox(), copies the edits into the engine with UpdateTool() and then calls the engine.
 * Exceptions from button commands end in the handlers set up in BuildControls, which log and show
 * them. Settings are saved on close, or by the destructor when no close event came.
 */
#include "programs/backup/Main.h"

#include "base/commons/kvUtils.h"
#include "base/db/kvcPGHeader.h"
#include "platform/os/osXdg.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlIniFiles.h"
#include "platform/rtl/rtlScope.h"
#include "programs/backup/kvMsgBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The English text is also the key into the translation tables, so a changed wording needs the
// same change in the JSON files.
const char* const kUseOnlyForVelqor = "Use this only for Velqor databases";
const char* const kNewDatabasePrompt = "Enter then name of new Database to restore";
const char* const kSelectPoint = "Select a point to restore";

// Callers append file names directly to the result: "a/b" becomes "a/b/" and "a/b/" stays. An
// empty folder stays empty instead of turning into the root folder.
std::string Slashed(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// The text without the characters below code 33 at either end.
std::string TrimControls(const std::string& text) {
    // Spaces go too, since a space is code 32. The casts matter where char is signed: bytes of
    // UTF-8 letters would be negative there, count as below 33 and be cut off. "\rDone\n" gives
    // "Done", and a text of blanks gives an empty one.
    size_t begin = 0, end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) < 33)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) < 33)
        --end;
    return text.substr(begin, end - begin);
}

// The file name without its folder and its last extension.
std::string BareName(const std::string& file) { return fs::path(file).stem().string(); }

// Q and S convert between UTF-8 std::string, used by the engine and the settings, and QString,
// used by the widgets.
QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

// The parent widget owns the button and deletes it.
QPushButton* Button(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    return button;
}

QCheckBox* CheckBox(QWidget* parent, const char* name) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(name);
    return box;
}

QLineEdit* Edit(QWidget* parent, const char* name, bool password = false) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (password) edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// The window's picture: a small drum of data.
QPixmap Logo() {
    QPixmap pixmap(40, 40);
    // A new QPixmap has undefined contents, so it is cleared before the rounded shapes leave parts
    // of it uncovered.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x33, 0x66, 0x99));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(6, 8, 28, 26, 4, 4);
    painter.setBrush(QColor(0x66, 0x99, 0xcc));
    painter.drawEllipse(6, 4, 28, 10);
    painter.setPen(Qt::white);
    painter.drawText(QRect(6, 14, 28, 20), Qt::AlignCenter, "PG");
    return pixmap;
}

} // namespace

// --- the engine of the window ------------------------------------------------------------------

void TMyPGTool::Log(const std::string& text, TkvLogKind kind) {
    // Engine output is dropped when there is no form to show it.
    if (FForm) FForm->Log(text, kind);
}

// --- translations ------------------------------------------------------------------------------

void TPGKeeperTranslations::Load(const std::string& folder) {
    // Clearing first means that a second Load leaves nothing of the former folder's texts.
    FTexts.clear();
    for (const char* code : {"ar", "en"}) {
        QFile file(Q(Slashed(folder) + "pgkeeper." + code + ".json"));
        // A language whose file cannot be opened gets no table, and Text() then answers in
        // English.
        if (!file.open(QIODevice::ReadOnly)) continue;
        // Malformed JSON gives an empty object and a value that is no string gives an empty text;
        // Text() turns both into the English wording.
        const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        auto& texts = FTexts[code];
        for (auto it = object.begin(); it != object.end(); ++it)
            texts[S(it.key())] = S(it.value().toString());
    }
}

// Falls back to the English key in three cases: an unknown language, a missing entry and an empty
// translation. A caption without a translation therefore still shows something readable.
std::string TPGKeeperTranslations::Text(const std::string& code, const std::string& english) const {
    const auto language = FTexts.find(code);
    if (language == FTexts.end()) return english;
    const auto text = language->second.find(english);
    return text == language->second.end() || text->second.empty() ? english : text->second;
}

// --- places ------------------------------------------------------------------------------------

TMainFormPlaces TMainFormPlaces::Defaults() {
    TMainFormPlaces places;
    places.ProgramFolder = Slashed(TkvConsoleThread::ProgramFolder());
    places.LocalFolder = Slashed(osXdg::DataHome()) + "pgkeeper/";
    // The language files are looked for beside the program, also when the settings live in the
    // local folder.
    places.LangFolder = places.ProgramFolder;
    return places;
}

// --- the window --------------------------------------------------------------------------------

TMainForm::TMainForm(TMainFormPlaces places) : FPlaces(std::move(places)) {
    // The places may come from a caller without trailing slashes, and file names are appended to
    // both folders below. LangFolder needs no such step, as Load() adds its own slash.
    FPlaces.ProgramFolder = Slashed(FPlaces.ProgramFolder);
    FPlaces.LocalFolder = Slashed(FPlaces.LocalFolder);
    // Must come before ReadSettings(), whose SetLanguage() call is the first to fetch texts from
    // the tables.
    FTranslations.Load(FPlaces.LangFolder);
    BuildControls();
    OptionsTab->setCurrentIndex(0);

    // 1. The engine; the user name starts empty.
    FPGTool = std::make_unique<TMyPGTool>(this);
    UserNameEdit->clear();
    // 2. The program folder's settings fix the work folder.
    {
        // "portable" decides which folder holds the other settings, so it has to be read from the
        // program folder, before FWorkFolder is known. The VQProducts value is a starting value
        // that ReadSettings() replaces when the work folder's file has one.
        TMemIniFile program(FPlaces.ProgramFolder + "pgkeeper.ini");
        FPortable = program.ReadBool("options", "portable", false);
        VQProductsChk->setChecked(program.ReadBool("options", "VQProducts", false));
    }
    // ReadSettings(), SaveSettings() and UpdateTool() build their paths on this folder, so it must
    // be set before any of them runs.
    FWorkFolder = FPortable ? FPlaces.ProgramFolder : FPlaces.LocalFolder;
    // 3. A copy that carries its own PostgreSQL programs runs them.
    std::error_code error;
    // The error_code overload makes a folder that cannot be examined count as one without the
    // program, instead of throwing. A pg_dump right beside the program wins over one in bin64. The
    // path found is also the default for the "lib" setting read later.
    if (fs::exists(FPlaces.ProgramFolder + "pg_dump", error))
        FPGTool->PGPath = FPlaces.ProgramFolder;
    else if (fs::exists(FPlaces.ProgramFolder + "bin64/pg_dump", error))
        FPGTool->PGPath = FPlaces.ProgramFolder + "bin64";
    // 4.
    Log("This Device: " + PGTool::DeviceID(), lgLog);
    // 5. to 8.
    ReadSettings();
    RestoreFilePageControl->setCurrentIndex(0);
    // A failure is ignored here; SaveSettings() tries again before it writes.
    fs::create_directories(FWorkFolder, error);
    ShowDeviceID();
    // 9. The PostgreSQL programs' folder is the current folder.
    if (!FPGTool->PGPath.empty() && ::chdir(FPGTool->PGPath.c_str()) != 0)
        Log(rtl::CannotText("change to folder", FPGTool->PGPath, errno), lgLog);
}

// Saves the settings if closeEvent() has not done so. An exception leaving a destructor would end
// the program, so a failed save is logged instead.
TMainForm::~TMainForm() {
    FPGTool->Close();
    if (!FSaved) {
        try {
            SaveSettings();
        } catch (const std::exception& e) {
            Log(e.what(), lgLog);
        }
    }
    FDatabaseNames.Clear();
    // The engine logs through this window, so it is destroyed while the log widget still exists;
    // Qt deletes the child widgets later, in the base class destructor.
    FPGTool.reset();
}

// FSaved keeps the destructor from saving a second time. OnClosed runs last, when the settings
// have been written.
void TMainForm::closeEvent(QCloseEvent* event) {
    FPGTool->Close();
    SaveSettings();
    FSaved = true;
    event->accept();
    if (OnClosed) OnClosed();
}

void TMainForm::Translatable(QObject* object, const std::string& english, const char* what) {
    // Keeps the English wording, so that ApplyLanguage() can look texts up afresh at any later
    // switch. The object is held by plain pointer and must live as long as the window keeps using
    // the table.
    FTranslatables.push_back({object, english, what});
}

// Creates the widgets, records their texts for translation and connects the signals of the
// commands, the list and the language box last, so that filling the widgets does not start a
// handler. ApplyLanguage() supplies the final texts.
void TMainForm::BuildControls() {
    setObjectName("MainForm");
    Translatable(this, "Velqor PG backup tool", "windowTitle");
    auto* root = new QVBoxLayout(this);

    // The header.
    auto* header = new QHBoxLayout;
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setPixmap(Logo());
    LogoTestLbl = new QLabel(this);
    LogoTestLbl->setObjectName("LogoTestLbl");
    LogoTestLbl->setStyleSheet("font-size: 16pt; font-weight: bold; color: #336699;");
    Translatable(LogoTestLbl, "Velqor");
    LangListCbo = new QComboBox(this);
    LangListCbo->setObjectName("LangListCbo");
    // The first entry becomes current, which makes English the starting language. These captions
    // are not translated: SetLanguage() compares them and SaveSettings() stores them.
    LangListCbo->addItems({"English", "Arabic"});
    header->addWidget(Image1);
    header->addWidget(LogoTestLbl);
    header->addStretch();
    header->addWidget(LangListCbo);
    root->addLayout(header);

    auto* body = new QHBoxLayout;
    root->addLayout(body, 1);

    // The settings and the databases, on the leading side.
    auto* left = new QVBoxLayout;
    body->addLayout(left);
    OptionsTab = new QTabWidget(this);
    OptionsTab->setObjectName("OptionsTab");
    ConnectionInfoTab = new QWidget;
    ConnectionInfoTab->setObjectName("ConnectionInfoTab");
    SpecialOptionsTab = new QWidget;
    SpecialOptionsTab->setObjectName("SpecialOptionsTab");
    OptionsTab->addTab(ConnectionInfoTab, "Database");
    OptionsTab->addTab(SpecialOptionsTab, "Options");
    // "tab" is a marker of this class, not a Qt property: a tab's caption belongs to the
    // QTabWidget, so ApplyLanguage() sets it there and not on the page.
    Translatable(ConnectionInfoTab, "Database", "tab");
    Translatable(SpecialOptionsTab, "Options", "tab");
    {
        auto* grid = new QGridLayout(ConnectionInfoTab);
        auto label = [&](const char* name, const char* text, int row) {
            auto* l = new QLabel(ConnectionInfoTab);
            l->setObjectName(name);
            Translatable(l, text);
            grid->addWidget(l, row, 0);
        };
        UserNameEdit = Edit(ConnectionInfoTab, "UserNameEdit");
        PasswordEdit = Edit(ConnectionInfoTab, "PasswordEdit", true);
        SavePasswordChk = CheckBox(ConnectionInfoTab, "SavePasswordChk");
        Translatable(SavePasswordChk, "Save password");
        Translatable(SavePasswordChk, kUseOnlyForVelqor, "toolTip");
        PortEdit = Edit(ConnectionInfoTab, "PortEdit");
        // Shows the port that UpdateTool() uses when the field is empty.
        PortEdit->setPlaceholderText("5432");
        DirectoryEdit = Edit(ConnectionInfoTab, "DirectoryEdit");
        label("UserNameLbl", "User name", 0);
        grid->addWidget(UserNameEdit, 0, 1);
        label("PasswordLbl", "Password", 1);
        grid->addWidget(PasswordEdit, 1, 1);
        grid->addWidget(SavePasswordChk, 2, 1);
        label("PortLbl", "Port", 3);
        grid->addWidget(PortEdit, 3, 1);
        label("DirectoryLbl", "Backup Folder", 4);
        grid->addWidget(DirectoryEdit, 4, 1);
    }
    {
        auto* column = new QVBoxLayout(SpecialOptionsTab);
        VQProductsChk = CheckBox(SpecialOptionsTab, "VQProductsChk");
        Translatable(VQProductsChk, "Velqor Database product");
        Translatable(VQProductsChk, kUseOnlyForVelqor, "toolTip");
        PublicSchemaChk = CheckBox(SpecialOptionsTab, "PublicSchemaChk");
        Translatable(PublicSchemaChk, "Backup public schema only");
        Translatable(PublicSchemaChk, "Use this only for big databases, and you are expert", "toolTip");
        // Hidden until ShowExpert(). GetOptions() reads the box whether it is visible or not.
        PublicSchemaChk->hide();
        QuickBackupChk = CheckBox(SpecialOptionsTab, "QuickBackupChk");
        Translatable(QuickBackupChk, "Quick backup (execlude huge tables)");
        QuickBackupChk->hide();
        column->addWidget(VQProductsChk);
        column->addWidget(PublicSchemaChk);
        column->addWidget(QuickBackupChk);
        column->addStretch();
    }
    left->addWidget(OptionsTab);

    auto* server = new QHBoxLayout;
    DatabasesCbo = new QComboBox(this);
    DatabasesCbo->setObjectName("DatabasesCbo");
    ListDatabasesBtn = Button(this, "ListDatabasesBtn");
    Translatable(ListDatabasesBtn, "&List");
    server->addWidget(DatabasesCbo, 1);
    server->addWidget(ListDatabasesBtn);
    left->addLayout(server);
    auto* moves = new QHBoxLayout;
    AddDatabaseBtn = Button(this, "AddDatabaseBtn");
    Translatable(AddDatabaseBtn, "&Add");
    RemoveDatabaseBtn = Button(this, "RemoveDatabaseBtn");
    Translatable(RemoveDatabaseBtn, "Re&move");
    moves->addWidget(AddDatabaseBtn);
    moves->addWidget(RemoveDatabaseBtn);
    left->addLayout(moves);
    BackupDatabasesList = new QListWidget(this);
    BackupDatabasesList->setObjectName("BackupDatabasesList");
    // Lets eventFilter() see Ctrl+Up and Ctrl+Down before the list handles them.
    BackupDatabasesList->installEventFilter(this);
    left->addWidget(BackupDatabasesList, 1);
    AdminPanel = new QWidget(this);
    AdminPanel->setObjectName("AdminPanel");
    {
        auto* row = new QHBoxLayout(AdminPanel);
        row->setContentsMargins(0, 0, 0, 0);
        DropBtn = Button(AdminPanel, "DropBtn");
        Translatable(DropBtn, "Drop");
        RenameBtn = Button(AdminPanel, "RenameBtn");
        Translatable(RenameBtn, "Rename");
        CopyBtn = Button(AdminPanel, "CopyBtn");
        Translatable(CopyBtn, "Copy");
        StopBtn = Button(AdminPanel, "StopBtn");
        Translatable(StopBtn, "Stop");
        for (QPushButton* b : {DropBtn, RenameBtn, CopyBtn, StopBtn})
            row->addWidget(b);
    }
    // Shown by ShowExpert() when the settings ask for it.
    AdminPanel->hide();
    left->addWidget(AdminPanel);

    // The commands and the log.
    auto* right = new QVBoxLayout;
    body->addLayout(right, 1);
    RestoreFilePageControl = new QTabWidget(this);
    RestoreFilePageControl->setObjectName("RestoreFilePageControl");
    DatabaseTab = new QWidget;
    DatabaseTab->setObjectName("DatabaseTab");
    RestoreFileTab = new QWidget;
    RestoreFileTab->setObjectName("RestoreFileTab");
    ExportTab = new QWidget;
    ExportTab->setObjectName("ExportTab");
    AdminTab = new QWidget;
    AdminTab->setObjectName("AdminTab");
    const std::pair<QWidget*, const char*> tabs[] = {
        {DatabaseTab, "Database"}, {RestoreFileTab, "Restore File"}, {ExportTab, "Expert"}, {AdminTab, "Admin"}};
    for (const auto& [tab, caption] : tabs) {
        RestoreFilePageControl->addTab(tab, caption);
        Translatable(tab, caption, "tab");
    }
    {
        auto* grid = new QGridLayout(DatabaseTab);
        auto* note = new QLabel(DatabaseTab);
        note->setObjectName("DatabaseTabLbl");
        Translatable(note, "All this operations on selected database on the left");
        grid->addWidget(note, 0, 0, 1, 4);
        InfoBtn = Button(DatabaseTab, "InfoBtn");
        Translatable(InfoBtn, "&Info");
        BackupDeviceIDLbl = new QLabel(DatabaseTab);
        BackupDeviceIDLbl->setObjectName("BackupDeviceIDLbl");
        grid->addWidget(InfoBtn, 1, 0);
        grid->addWidget(BackupDeviceIDLbl, 1, 1, 1, 3);
        BackupBtn1 = Button(DatabaseTab, "BackupBtn1");
        Translatable(BackupBtn1, "&Backup");
        SavePointBtn = Button(DatabaseTab, "SavePointBtn");
        Translatable(SavePointBtn, "&Save Point");
        Translatable(SavePointBtn, "Backup to named file", "toolTip");
        OpenFolderBtn = Button(DatabaseTab, "OpenFolderBtn");
        Translatable(OpenFolderBtn, "Open Folder");
        grid->addWidget(BackupBtn1, 2, 0);
        grid->addWidget(SavePointBtn, 2, 1);
        grid->addWidget(OpenFolderBtn, 2, 2);
        RestoreLastBtn = Button(DatabaseTab, "RestoreLastBtn");
        Translatable(RestoreLastBtn, "&Restore Last");
        RestorePointBtn = Button(DatabaseTab, "RestorePointBtn");
        Translatable(RestorePointBtn, "Restore &Point");
        RestoreByDateBtn = Button(DatabaseTab, "RestoreByDateBtn");
        Translatable(RestoreByDateBtn, "Restore Date");
        RestoreFromFileBtn = Button(DatabaseTab, "RestoreFromFileBtn");
        Translatable(RestoreFromFileBtn, "Restore File");
        grid->addWidget(RestoreLastBtn, 3, 0);
        grid->addWidget(RestorePointBtn, 3, 1);
        grid->addWidget(RestoreByDateBtn, 3, 2);
        grid->addWidget(RestoreFromFileBtn, 3, 3);
        // This button and the next one are expert commands; ShowExpert() brings them back.
        RestoreByDateBtn->hide();
        RestoreFromFileBtn->hide();
        grid->setRowStretch(4, 1);
    }
    {
        auto* grid = new QGridLayout(RestoreFileTab);
        auto* note = new QLabel(RestoreFileTab);
        note->setObjectName("RestoreFileTabLbl");
        Translatable(note, "Restore this file to new database");
        grid->addWidget(note, 0, 0, 1, 3);
        BackupFileNameEdit = Edit(RestoreFileTab, "BackupFileNameEdit");
        BrowseBackupBtn = Button(RestoreFileTab, "BrowseBackupBtn");
        Translatable(BrowseBackupBtn, "Browse");
        grid->addWidget(BackupFileNameEdit, 1, 0, 1, 2);
        grid->addWidget(BrowseBackupBtn, 1, 2);
        RestoreNewFromFileBtn = Button(RestoreFileTab, "RestoreNewFromFileBtn");
        Translatable(RestoreNewFromFileBtn, "Restore");
        RestoreLastBtn1 = Button(RestoreFileTab, "RestoreLastBtn1");
        Translatable(RestoreLastBtn1, "&Restore Last");
        grid->addWidget(RestoreNewFromFileBtn, 2, 0);
        grid->addWidget(RestoreLastBtn1, 2, 1);
        // Box is the address of the member that holds the check box, so the loop below can create
        // the box and store it in one pass. A null Hint means no tool tip.
        const struct {
            QCheckBox** Box;
            const char* Name;
            const char* Caption;
            const char* Hint;
        } boxes[] = {
            {&RestoreFileOverwriteChk, "RestoreFileOverwriteChk", "Overwrite old database if exist (rename old)",
             kUseOnlyForVelqor},
            {&RestoreCleanErrorChk, "RestoreCleanErrorChk", "Restore Clean", kUseOnlyForVelqor},
            {&RestorePublicSchemaOnlyChk, "RestorePublicSchemaOnlyChk", "Restore public schema only",
             kUseOnlyForVelqor},
            {&RestoreDataOnlyChk, "RestoreDataOnlyChk", "Restore data only", kUseOnlyForVelqor},
            {&DropPublicSchemaChk, "DropPublicSchemaChk", "Drop public schema", kUseOnlyForVelqor},
            {&CreateMissedMetaDataChk, "CreateMissedMetaDataChk", "Create missed metadata",
             "Needed to restore quick backup, only for Velqor databases"},
            {&RestoreFileIgnoreOwnerChk, "RestoreFileIgnoreOwnerChk", "Ignore Owner and Privileges", nullptr},
            {&RestoreFileIgnoreErrorChk, "RestoreFileIgnoreErrorChk", "Ignore Errors/Warning", kUseOnlyForVelqor},
        };
        int row = 3;
        for (const auto& b : boxes) {
            *b.Box = CheckBox(RestoreFileTab, b.Name);
            Translatable(*b.Box, b.Caption);
            if (b.Hint) Translatable(*b.Box, b.Hint, "toolTip");
            grid->addWidget(*b.Box, row++, 0, 1, 3);
        }
        // Checked at every start: of the boxes in this table, the settings keep the overwrite box
        // alone.
        RestoreFileIgnoreOwnerChk->setChecked(true);
        grid->setRowStretch(row, 1);
    }
    {
        auto* column = new QVBoxLayout(ExportTab);
        BackupAllBtn = Button(ExportTab, "BackupAllBtn");
        Translatable(BackupAllBtn, "Backup a&ll");
        RestoreAllBtn = Button(ExportTab, "RestoreAllBtn");
        Translatable(RestoreAllBtn, "Restore all");
        DropAllTempsBtn = Button(ExportTab, "DropAllTempsBtn");
        Translatable(DropAllTempsBtn, "Drop all temps");
        Translatable(DropAllTempsBtn, "Drop all batabases ended with _temp... _old... .old... .temp...", "toolTip");
        for (QPushButton* b : {BackupAllBtn, RestoreAllBtn, DropAllTempsBtn})
            column->addWidget(b);
        column->addStretch();
    }
    {
        auto* grid = new QGridLayout(AdminTab);
        auto* label = new QLabel(AdminTab);
        label->setObjectName("NewPasswordLbl");
        Translatable(label, "New Password");
        NewPasswordEdit = Edit(AdminTab, "NewPasswordEdit", true);
        ChangeBtn = Button(AdminTab, "ChangeBtn");
        Translatable(ChangeBtn, "Change");
        grid->addWidget(label, 0, 0);
        grid->addWidget(NewPasswordEdit, 0, 1);
        grid->addWidget(ChangeBtn, 1, 1);
        grid->setRowStretch(2, 1);
    }
    // Hiding a tab keeps its page and its index, so ShowExpert() can show it again. The index is
    // looked up, which keeps this right when tabs are added or reordered.
    RestoreFilePageControl->setTabVisible(RestoreFilePageControl->indexOf(ExportTab), false);
    RestoreFilePageControl->setTabVisible(RestoreFilePageControl->indexOf(AdminTab), false);
    right->addWidget(RestoreFilePageControl);

    LogEdit = new QPlainTextEdit(this);
    LogEdit->setObjectName("LogEdit");
    LogEdit->setReadOnly(true);
    LogEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font("Courier New");
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setBold(true);
    LogEdit->setFont(font);
    // The log shows what the programs print, which reads left to right.
    LogEdit->setLayoutDirection(Qt::LeftToRight);
    // With this policy the edit emits customContextMenuRequested instead of opening its built-in
    // menu.
    LogEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    LogMenu = new QMenu(this);
    LogMenu->setObjectName("LogMenu");
    ClearLogMnu = LogMenu->addAction("Clear");
    ClearLogMnu->setObjectName("ClearLogMnu");
    Translatable(ClearLogMnu, "Clear");
    ScrollMnu = LogMenu->addAction("Scroll");
    ScrollMnu->setObjectName("ScrollMnu");
    ScrollMnu->setCheckable(true);
    // Log() reads this state to decide whether it jumps to the end of the text.
    ScrollMnu->setChecked(true);
    Translatable(ScrollMnu, "Scroll");
    connect(LogEdit, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { LogMenu->popup(LogEdit->mapToGlobal(at)); });
    right->addWidget(LogEdit, 1);

    InfoPanel = new QLabel(this);
    InfoPanel->setObjectName("InfoPanel");
    InfoPanel->setFrameShape(QFrame::StyledPanel);
    InfoPanel->setText("Velqor PG backup tool");
    root->addWidget(InfoPanel);
    StatusTimer = new QTimer(this);
    StatusTimer->setObjectName("StatusTimer");
    StatusTimer->setInterval(5000);
    // One shot per start. A start() while the timer is running begins the five seconds anew, so
    // the text stays for five seconds after the latest finished job.
    StatusTimer->setSingleShot(true);
    connect(StatusTimer, &QTimer::timeout, this, [this] {
        InfoPanel->clear();
        StatusTimer->stop();
    });

    // A command that fails shows why and leaves the window as it was.
    auto command = [this](QPushButton* button, void (TMainForm::*run)()) {
        // run is captured by value because the helper lambda is gone once BuildControls() returns,
        // while the connection lasts as long as the button. Exceptions are caught here since they
        // must not travel through Qt's event loop.
        connect(button, &QPushButton::clicked, this, [this, run] {
            try {
                (this->*run)();
            } catch (const std::exception& error) {
                Log(error.what(), lgLog);
                MsgBox().Ok(error.what());
            }
        });
    };
    // Connected by hand because this command needs the keys held down at the moment of the click,
    // which the helper's parameterless methods cannot take.
    connect(ListDatabasesBtn, &QPushButton::clicked, this, [this] {
        try {
            ListDatabasesClick(QGuiApplication::queryKeyboardModifiers());
        } catch (const std::exception& error) {
            Log(error.what(), lgLog);
            MsgBox().Ok(error.what());
        }
    });
    command(AddDatabaseBtn, &TMainForm::AddDatabaseClick);
    command(RemoveDatabaseBtn, &TMainForm::RemoveDatabaseClick);
    command(InfoBtn, &TMainForm::InfoClick);
    command(BackupBtn1, &TMainForm::BackupClick);
    command(SavePointBtn, &TMainForm::SavePointClick);
    command(OpenFolderBtn, &TMainForm::OpenFolderClick);
    command(RestoreLastBtn, &TMainForm::RestoreLastClick);
    command(RestorePointBtn, &TMainForm::RestorePointClick);
    command(RestoreByDateBtn, &TMainForm::RestoreByDateClick);
    command(RestoreFromFileBtn, &TMainForm::RestoreFromFileClick);
    command(BrowseBackupBtn, &TMainForm::BrowseBackupClick);
    command(RestoreNewFromFileBtn, &TMainForm::RestoreNewFromFileClick);
    command(RestoreLastBtn1, &TMainForm::RestoreLast1Click);
    command(BackupAllBtn, &TMainForm::BackupAllClick);
    command(RestoreAllBtn, &TMainForm::RestoreAllClick);
    command(DropAllTempsBtn, &TMainForm::DropAllTempsClick);
    command(ChangeBtn, &TMainForm::ChangeClick);
    command(CopyBtn, &TMainForm::CopyClick);
    command(RenameBtn, &TMainForm::RenameClick);
    command(DropBtn, &TMainForm::DropClick);
    command(StopBtn, &TMainForm::StopClick);
    connect(ClearLogMnu, &QAction::triggered, this, [this] { ClearLogClick(); });
    connect(BackupDatabasesList, &QListWidget::currentRowChanged, this, [this](int) { ShowDeviceID(); });
    // A click on the row that is already current changes no row, so currentRowChanged stays
    // silent; this connection refreshes the label in that case too.
    connect(BackupDatabasesList, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { ShowDeviceID(); });
    connect(LangListCbo, &QComboBox::currentTextChanged, this,
            [this](const QString& caption) { SetLanguage(S(caption)); });
    resize(900, 600);
}

void TMainForm::ApplyLanguage() {
    const Qt::LayoutDirection direction = FLanguageCode == "ar" ? Qt::RightToLeft : Qt::LeftToRight;
    // The message boxes follow the window's reading order.
    QApplication::setLayoutDirection(direction);
    // The direction passes on to child widgets that have none of their own. The loop below gives
    // its four widgets an explicit one, which this line then leaves alone at later switches.
    setLayoutDirection(direction);
    // The log, paths and numbers read left to right.
    for (QWidget* w : std::initializer_list<QWidget*>{LogEdit, PortEdit, DirectoryEdit, BackupFileNameEdit})
        w->setLayoutDirection(Qt::LeftToRight);
    for (const TTranslatable& t : FTranslatables) {
        const QString text = Q(FTranslations.Text(FLanguageCode, t.English));
        if (std::strcmp(t.What, "tab") == 0) {
            auto* page = static_cast<QWidget*>(t.Object);
            // The page belongs to one of the two tab widgets; indexOf() gives -1 in the other,
            // which is skipped.
            for (QTabWidget* tabs : {OptionsTab, RestoreFilePageControl})
                if (const int index = tabs->indexOf(page); index >= 0) tabs->setTabText(index, text);
        } else {
            // What names a Qt property such as "windowTitle" or "toolTip", so one call serves
            // labels, buttons, actions and the window.
            t.Object->setProperty(t.What, text);
        }
    }
}

void TMainForm::SetLanguage(const std::string& caption) {
    // Going from English to Arabic takes two passes. The first finds index 1 while 0 is current,
    // moves the combo box and returns; the signal calls again with index 1 current, and that pass
    // applies the language. Without the return it would be applied twice. A caption that is not in
    // the box selects English texts and leaves the box as it is.
    const int index = LangListCbo->findText(Q(caption));
    if (index >= 0 && index != LangListCbo->currentIndex()) {
        LangListCbo->setCurrentIndex(index); // comes back here through the signal
        return;
    }
    FLanguageCode = caption == "Arabic" ? "ar" : "en";
    ApplyLanguage();
}

// --- settings ----------------------------------------------------------------------------------

std::string TMainForm::ReadPassword(const TMemIniFile& ini) const {
    // The remembered password's own file; a clear value that an older
    // settings file holds is still read.
    std::error_code error;
    // The file's mere presence decides: an empty one gives an empty password, and the settings
    // file is not asked.
    if (fs::is_regular_file(PasswordFile(), error)) {
        std::ifstream in(PasswordFile(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string password = text.str();
        // Takes off the one newline that WritePassword() adds. A password that itself ends in a
        // newline therefore comes back whole.
        if (!password.empty() && password.back() == '\n') password.pop_back();
        return password;
    }
    return ini.ReadString("options", "password", "");
}

// An empty password removes the file. Otherwise the steps are ordered so that a failure before the
// final rename leaves the former file untouched.
void TMainForm::WritePassword(const std::string& password) const {
    const std::string file = PasswordFile();
    if (password.empty()) {
        ::unlink(file.c_str());
        return;
    }
    // Written whole under another name with mode 0600, then moved into place.
    std::string temporary = file + ".XXXXXX";
    // mkstemp replaces the X characters in place, hence the writable data(). The temporary file is
    // in the target's own folder, because rename() cannot cross file systems.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) throw Exception(rtl::CannotText("create file", temporary, errno));
    // Set up once the file exists, so that each throw below removes it again.
    rtl::TScopeExit remove([&]() noexcept { ::unlink(temporary.c_str()); });
    const std::string line = password + "\n";
    // The mode is set before the password goes in, and fsync comes before the rename so that the
    // new name does not appear ahead of its contents. A short write counts as a failure.
    const bool written = ::fchmod(fd, 0600) == 0 &&
                         ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
    // close() may change errno, so the cause is kept before it.
    const int writeError = errno;
    ::close(fd);
    if (!written) throw Exception(rtl::CannotText("write file", temporary, writeError));
    // Replaces an existing file in one step: a reader finds the old password or the new one, not a
    // half-written one.
    if (::rename(temporary.c_str(), file.c_str()) != 0) throw Exception(rtl::CannotText("create file", file, errno));
    // The temporary name is gone after the rename, so the guard has nothing left to remove.
    remove.Dismiss();
}

// Fills the widgets and the engine path from the work folder's file, with a default for each
// missing key. The list's first row is selected at the very end because that starts
// ShowDeviceID(), which reads the edits filled here.
void TMainForm::ReadSettings() {
    TMemIniFile ini(FWorkFolder + "pgkeeper.ini");
    SetLanguage(ini.ReadString("options", "Language", "English"));
    SavePasswordChk->setChecked(ini.ReadBool("options", "savepassword", false));
    // User name and password are restored together or not at all; without the tick both fields
    // stay empty.
    if (SavePasswordChk->isChecked()) {
        UserNameEdit->setText(Q(ini.ReadString("options", "username", "")));
        PasswordEdit->setText(Q(ReadPassword(ini)));
    }
    PortEdit->setText(Q(ini.ReadString("options", "port", "")));
    // The default is a relative path; UpdateTool() resolves it against the work folder.
    DirectoryEdit->setText(Q(ini.ReadString("options", "directory", "./")));
    // Without the key, the value taken from the program folder's settings stays.
    if (ini.ValueExists("options", "VQProducts"))
        VQProductsChk->setChecked(ini.ReadBool("options", "VQProducts", false));
    FExpert = ini.ReadBool("options", "expert", false);
    RestoreFileOverwriteChk->setChecked(ini.ReadBool("options", "RestoreFileOverwrite", false));
    // Without a "lib" setting, the path the constructor found is kept. A relative setting is
    // resolved against the program folder, not against the current folder.
    std::string lib = ini.ReadString("options", "lib", FPGTool->PGPath);
    if (!lib.empty() && lib.front() != '/') lib = kvUtils::ExpandToPath(lib, "", FPlaces.ProgramFolder);
    if (FExpert) ShowExpert();
    FPGTool->PGPath = lib;

    TStringList idents;
    // Gives the key names, whose values are the database names. SaveSettings() writes them as
    // data0, data1 and so on in list order, and empty values are skipped here.
    ini.ReadSection("data", idents);
    for (int i = 0; i < idents.Count(); ++i) {
        const std::string name = ini.ReadString("data", idents[i], "");
        if (!name.empty()) BackupDatabasesList->addItem(Q(name));
    }
    if (BackupDatabasesList->count() > 0) BackupDatabasesList->setCurrentRow(0);
}

// Undoes the hiding done in BuildControls() for the expert tabs, buttons and the public schema
// box. QuickBackupChk stays hidden.
void TMainForm::ShowExpert() {
    RestoreFilePageControl->setTabVisible(RestoreFilePageControl->indexOf(ExportTab), true);
    RestoreFilePageControl->setTabVisible(RestoreFilePageControl->indexOf(AdminTab), true);
    AdminPanel->show();
    RestoreFromFileBtn->show();
    RestoreByDateBtn->show();
    PublicSchemaChk->show();
}

void TMainForm::SaveSettings() {
    std::error_code error;
    fs::create_directories(FWorkFolder, error);
    // Starts from the existing file, so settings that are read but not written here, such as
    // "lib", are kept.
    TMemIniFile ini(FWorkFolder + "pgkeeper.ini");
    ini.WriteInteger("options", "version", 2);
    // Stores the caption, "Arabic" rather than "ar", because SetLanguage() takes the caption back.
    ini.WriteString("options", "Language", S(LangListCbo->currentText()));
    const bool save = SavePasswordChk->isChecked();
    ini.WriteBool("options", "savepassword", save);
    // The password never stays in the settings file, not even a clear value
    // an older version wrote there.
    ini.DeleteKey("options", "password");
    if (save) {
        ini.WriteString("options", "username", S(UserNameEdit->text()));
        WritePassword(S(PasswordEdit->text()));
    } else {
        // Taking away the tick forgets the stored user name as well, and the empty password below
        // removes the password file.
        ini.DeleteKey("options", "username");
        WritePassword("");
    }
    ini.WriteString("options", "port", S(PortEdit->text()));
    ini.WriteString("options", "directory", S(DirectoryEdit->text()));
    ini.WriteBool("options", "VQProducts", VQProductsChk->isChecked());
    ini.WriteBool("options", "expert", FExpert);
    ini.WriteBool("options", "portable", FPortable);
    ini.WriteBool("options", "RestoreFileOverwrite", RestoreFileOverwriteChk->isChecked());
    // Clears the section first, or a list cut from three databases to two would leave data2 behind
    // and bring the removed one back at the next start.
    ini.EraseSection("data");
    for (int i = 0; i < BackupDatabasesList->count(); ++i)
        ini.WriteString("data", "data" + std::to_string(i), S(BackupDatabasesList->item(i)->text()));
    // The changes above are collected in memory; this call writes them to the file.
    ini.UpdateFile();
}

// --- the log and the engine's settings ---------------------------------------------------------

void TMainForm::Log(const std::string& text, TkvLogKind kind) {
    // The kind picks an extra place for the text: the panel, the panel with a timed clearing, a
    // message box or none. All kinds are appended to the log afterwards, so an lgMessage text is
    // shown first and logged second.
    switch (kind) {
    case lgStatus: InfoPanel->setText(Q(text)); break;
    case lgDone:
        InfoPanel->setText(Q(text));
        StatusTimer->start();
        // Sets the closing line of a job apart with an empty line above it.
        LogEdit->appendPlainText("");
        break;
    case lgMessage: MsgBox().Show(text); break;
    case lgLog: break;
    }
    LogEdit->appendPlainText(Q(TrimControls(text)));
    // With Scroll checked, the view jumps to the end even when the user had scrolled up to read.
    if (ScrollMnu->isChecked()) LogEdit->verticalScrollBar()->setValue(LogEdit->verticalScrollBar()->maximum());
}

// The engine keeps its own copies of the connection values, so a command must call this before it
// uses them; otherwise it works with what the edits held at an earlier call. DBName becomes empty
// when no database is selected.
void TMainForm::UpdateTool() {
    FPGTool->UserName = S(UserNameEdit->text());
    FPGTool->Password = S(PasswordEdit->text());
    FPGTool->Port = PortEdit->text().isEmpty() ? "5432" : S(PortEdit->text());
    FPGTool->DBName = Selected();
    const std::string folder = S(DirectoryEdit->text());
    // BackupFolder ends up with a trailing slash: "backups" is looked up as "backups/" under the
    // work folder, and the outer call makes sure of the slash after the expansion. An empty field
    // means the work folder itself.
    FPGTool->BackupFolder =
        folder.empty() ? FWorkFolder : Slashed(kvUtils::ExpandToPath(Slashed(folder), "", FWorkFolder));
}

// Collects the options that backups and restores share. The boxes for a clean restore, public
// schema restore and ignored owner are left to GetRestoreFileOptions(), so commands that use this
// set alone run without them.
TPGToolOptions TMainForm::GetOptions() const {
    TPGToolOptions options;
    if (RestoreFileOverwriteChk->isChecked()) options.Include(pgoRenameOld);
    if (RestoreFileIgnoreErrorChk->isChecked()) options.Include(pgoIgnoreErrors);
    if (CreateMissedMetaDataChk->isChecked()) options.Include(pgoCreateMissingMetaData);
    if (DropPublicSchemaChk->isChecked()) options.Include(pgoDropPublicSchema);
    if (RestoreDataOnlyChk->isChecked()) options.Include(pgoDataOnly);
    if (PublicSchemaChk->isChecked()) options.Include(pgoPublicSchemaOnly);
    return options;
}

// Extends the shared set with three boxes of the Restore File tab; RestoreNewFromFileClick() adds
// pgoNoTemp on top.
TPGToolOptions TMainForm::GetRestoreFileOptions() const {
    TPGToolOptions options = GetOptions();
    if (RestoreCleanErrorChk->isChecked()) options.Include(pgoClean);
    if (RestorePublicSchemaOnlyChk->isChecked()) options.Include(pgoRestorePublicSchemaOnly);
    if (RestoreFileIgnoreOwnerChk->isChecked()) options.Include(pgoNoOwner);
    return options;
}

// An empty string means that no database is selected, which callers use as their first check. Both
// tests are needed, as a list can have a current row that is not selected.
std::string TMainForm::Selected() const {
    const QListWidgetItem* item = BackupDatabasesList->currentItem();
    return item && item->isSelected() ? S(item->text()) : std::string();
}

// The path comes from the engine, so both callers run UpdateTool() first to make it follow the
// current edits. A missing key gives an empty string.
std::string TMainForm::InfoFileValue(const std::string& db, const std::string& key) const {
    TMemIniFile info(FPGTool->InfoFile(db));
    return info.ReadString("info", key, "");
}

// Runs on row changes and clicks. It also refreshes the engine's values as a side effect, since
// the info file is found through the engine.
void TMainForm::ShowDeviceID() {
    const std::string db = Selected();
    if (db.empty()) {
        BackupDeviceIDLbl->clear();
        return;
    }
    UpdateTool();
    BackupDeviceIDLbl->setText(Q(InfoFileValue(db, "id")));
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == BackupDatabasesList && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            const int row = BackupDatabasesList->currentRow();
            const int to = key->key() == Qt::Key_Up ? row - 1 : row + 1;
            // Row -1 means nothing is current. At the first and last row the move would leave the
            // list, so nothing happens.
            if (row >= 0 && to >= 0 && to < BackupDatabasesList->count()) {
                // takeItem() gives up ownership and insertItem() hands it back to the list. With
                // A, B, C and B current, Ctrl+Up takes row 1 out and inserts it at 0, which gives
                // B, A, C.
                QListWidgetItem* item = BackupDatabasesList->takeItem(row);
                BackupDatabasesList->insertItem(to, item);
                // Taking the item out made a neighbour current; this puts the selection back on
                // the moved entry.
                BackupDatabasesList->setCurrentRow(to);
            }
            // Reported as handled even when nothing moved, so the list does not act on Ctrl with
            // an arrow key in its own way.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// OnChooseFile, when set, replaces the file dialog. Callers take an empty result as cancelled.
std::string TMainForm::ChooseFile(const std::string& filter) {
    if (OnChooseFile) return OnChooseFile(filter);
    return S(QFileDialog::getOpenFileName(this, QString(), Q(FWorkFolder), Q(filter)));
}

// Cuts the stamp by position: "ABCDEFGHIJKLMN" becomes "ABCD-EF-GH IJ:KL:MN". A short stamp leaves
// its missing parts empty and keeps the separators, so "ABCD" gives "ABCD-- ::". The test in the
// lambda is needed because substr() throws when it starts beyond the end.
std::string TMainForm::StampCaption(const std::string& stamp) {
    auto part = [&](size_t from, size_t count) { return from < stamp.size() ? stamp.substr(from, count) : ""; };
    return part(0, 4) + "-" + part(4, 2) + "-" + part(6, 2) + " " + part(8, 2) + ":" + part(10, 2) + ":" +
           part(12, 2);
}

// --- the commands ------------------------------------------------------------------------------

void TMainForm::ListDatabasesClick(Qt::KeyboardModifiers modifiers) {
    UpdateTool();
    // The last argument is true when Ctrl is the sole modifier held; Ctrl with Shift does not
    // count. FDatabaseNames serves as a passing buffer: it is copied into the combo box and
    // emptied again.
    FPGTool->ListDatabases(FDatabaseNames, GetOptions(), modifiers == Qt::ControlModifier);
    DatabasesCbo->clear();
    for (int i = 0; i < FDatabaseNames.Count(); ++i)
        DatabasesCbo->addItem(Q(FDatabaseNames[i]));
    if (DatabasesCbo->count() > 0) DatabasesCbo->setCurrentIndex(0);
    FDatabaseNames.Clear();
}

void TMainForm::AddDatabaseClick() {
    const QString name = DatabasesCbo->currentText();
    if (DatabasesCbo->currentIndex() < 0 || name.isEmpty()) return;
    // A name already in the list is ignored, so the commands for all databases do not handle it
    // twice.
    if (!BackupDatabasesList->findItems(name, Qt::MatchExactly).isEmpty()) return;
    BackupDatabasesList->addItem(name);
    BackupDatabasesList->setCurrentRow(BackupDatabasesList->count() - 1);
}

void TMainForm::RemoveDatabaseClick() {
    const int row = BackupDatabasesList->currentRow();
    if (row < 0 || Selected().empty()) return;
    // takeItem() leaves the item to the caller, hence the delete. This removes the list entry
    // alone and does not touch the database or its backups.
    delete BackupDatabasesList->takeItem(row);
}

void TMainForm::InfoClick() {
    // Logged before the check, so the library version can be seen without a selected database.
    Log("PQLib Version: " + std::to_string(kvcPGHeader::PQlibVersion()), lgLog);
    if (Selected().empty()) return;
    UpdateTool();
    FPGTool->LogBackupInfo();
}

void TMainForm::BackupClick() {
    const std::string db = Selected();
    if (db.empty()) return;
    UpdateTool();
    // The empty last argument is the place where SavePointClick() passes the name of its point.
    FPGTool->Backup(db, GetOptions(), "");
}

void TMainForm::SavePointClick() {
    const std::string db = Selected();
    if (db.empty()) return;
    UpdateTool();
    std::string name;
    // An empty name is treated like a cancel.
    if (!MsgBox().Input(name, kNewDatabasePrompt) || name.empty()) return;
    // The point is a file of the points folder: a name that is no file name
    // would put it elsewhere.
    if (!kvUtils::IsValidFileName(name)) {
        MsgBox().Ok("Cannot use \"" + name + "\" as the name of a save point: it is not a file name");
        return;
    }
    FPGTool->Backup(db, GetOptions(), name);
}

void TMainForm::OpenFolderClick() {
    const std::string db = Selected();
    if (db.empty()) return;
    UpdateTool();
    const std::string last = InfoFileValue(db, "lastfile");
    // The desktop's file manager opens the folder that holds the last backup.
    const std::string folder = FPGTool->DatabaseFolder(db);
    // The last file's name goes into the log alone; the folder is what gets opened.
    Log("Open folder: " + folder + last, lgLog);
    kvUtils::OpenURL(folder);
}

void TMainForm::RestoreLastClick() {
    const std::string db = Selected();
    if (db.empty()) return;
    // No() is true when the user declines, so the restore below needs an explicit yes.
    if (MsgBox().No("Are you sure you want to restore database?")) return;
    UpdateTool();
    FPGTool->Restore(db, GetOptions(), "");
}

void TMainForm::RestorePointClick() {
    const std::string db = Selected();
    if (db.empty()) return;
    UpdateTool();
    TStringList files;
    kvUtils::EnumFiles(files, FPGTool->DatabaseFolder(db) + "points/", "*.backup", {efFile});
    std::vector<std::string> names;
    for (int i = 0; i < files.Count(); ++i)
        names.push_back(PGTool::NameOfFile(BareName(files[i])));
    // Stays -1 unless a row is picked. The dialog can also be confirmed with nothing selected and
    // then gives -1 as well, so the index is tested besides the result.
    int index = -1;
    if (!MsgBox().Select(index, kSelectPoint, names) || index < 0 || index >= int(names.size())) return;
    // A point is passed to the engine by name, not by path.
    FPGTool->Restore(db, GetOptions(), names[size_t(index)]);
}

// Lists the selected database's backups newest first and puts "Last Backup" at the end. Without a
// selection the list is empty and lacks that entry too.
std::vector<TMainForm::TDatedBackup> TMainForm::DatedBackups() {
    std::vector<TDatedBackup> backups;
    const std::string db = Selected();
    if (db.empty()) return backups;
    UpdateTool();
    const std::string folder = Slashed(kvUtils::ExpandToPath(FPGTool->DatabaseFolder(db), "", FWorkFolder));
    TStringList files;
    kvUtils::EnumFiles(files, folder, PGTool::FileNameOf(db) + ".*.backup", {efFile});
    std::vector<std::string> names;
    for (int i = 0; i < files.Count(); ++i)
        names.push_back(files[i]);
    // The names share the same beginning and the stamp starts with its largest unit, so a
    // descending text order is also newest first.
    std::sort(names.begin(), names.end(), std::greater<>());
    for (const std::string& name : names) {
        // The stamp follows the database's own part "<name>.", which may hold points itself.
        const size_t first = PGTool::FileNameOf(db).size();
        // first is the position of the point after the database's part. For the part "shop.eu" and
        // the file "shop.eu.STAMP.backup" it is 7; the search from 8 finds the next point at 13,
        // and the 5 characters between them are the stamp. Searching from the start would stop
        // inside "shop.eu".
        const size_t second = name.find('.', first + 1);
        const std::string stamp =
            name.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        backups.push_back({StampCaption(stamp), folder + name});
    }
    // The empty file name goes to RestoreFile() as it is, as RestoreLast1Click() also does.
    backups.push_back({"Last Backup", ""});
    return backups;
}

void TMainForm::RestoreByDateClick() {
    const std::string db = Selected();
    if (db.empty()) return;
    // The captions are built in the same order as the backups, so the chosen row serves as index
    // into both.
    const std::vector<TDatedBackup> backups = DatedBackups();
    std::vector<std::string> captions;
    for (const TDatedBackup& b : backups)
        captions.push_back(b.Caption);
    int index = -1;
    if (!MsgBox().Select(index, kSelectPoint, captions) || index < 0 || index >= int(backups.size())) return;
    UpdateTool();
    // Uses a fixed option set: the boxes in the window do not take part in a restore by date.
    FPGTool->RestoreFile(db, backups[size_t(index)].File, {pgoRenameOld});
}

void TMainForm::RestoreFromFileClick() {
    UpdateTool();
    const std::string file = ChooseFile("*.backup; *.sql");
    if (file.empty()) return;
    std::string name = BareName(file);
    // Takes off a second ending when there is one: "shop.STAMP.backup" becomes "shop.STAMP" and
    // then "shop", while "shop.backup" is already "shop".
    if (name.find('.') != std::string::npos) name = BareName(name);
    const std::string db = Selected();
    if (!db.empty()) {
        // With a database selected the file must carry its name, which keeps another database's
        // backup from being restored over it by mistake.
        if (name != db) {
            MsgBox().Ok("Please select backup file with same name of database selected");
            return;
        }
        if (MsgBox().No("Are you sure you want to restore database?")) return;
        FPGTool->RestoreFile(db, file, {pgoRenameOld, pgoNoOwner});
    } else {
        // Without a selection the name from the file is offered for editing. pgoRenameOld belongs
        // to the branch above alone.
        if (!MsgBox().Input(name, kNewDatabasePrompt)) return;
        FPGTool->RestoreFile(name, file, {pgoNoOwner});
    }
}

void TMainForm::BrowseBackupClick() {
    const std::string file = ChooseFile("*.backup");
    // Cancelling keeps the former file name in the edit.
    if (!file.empty()) BackupFileNameEdit->setText(Q(file));
}

void TMainForm::RestoreNewFromFileClick() {
    const std::string file = S(BackupFileNameEdit->text());
    // Takes off a single ending, so "shop.STAMP.backup" is offered as "shop.STAMP", unlike in
    // RestoreFromFileClick().
    std::string name = BareName(file);
    if (!MsgBox().Input(name, kNewDatabasePrompt)) return;
    UpdateTool();
    TPGToolOptions options = GetRestoreFileOptions();
    options.Include(pgoNoTemp);
    FPGTool->RestoreFile(name, file, options);
}

void TMainForm::RestoreLast1Click() {
    // The selected database is the suggestion; with none selected the prompt starts empty.
    std::string name = Selected();
    if (!MsgBox().Input(name, kNewDatabasePrompt)) return;
    UpdateTool();
    TPGToolOptions options = GetOptions();
    options.Include(pgoNoTemp);
    // The file is left empty and the options come from GetOptions(), so the clean, public schema
    // restore and ignore owner boxes on the same tab have no effect on this button.
    FPGTool->RestoreFile(name, "", options);
}

void TMainForm::BackupAllClick() {
    // Starts from an empty set, so the product box is the one option that counts here.
    TPGToolOptions options;
    if (VQProductsChk->isChecked()) options.Include(pgoProductDatabase);
    for (int i = 0; i < BackupDatabasesList->count(); ++i) {
        // UpdateTool() sets DBName from the selected row, not from row i; the database to back up
        // is passed as an argument.
        UpdateTool();
        FPGTool->Backup(S(BackupDatabasesList->item(i)->text()), options, "");
    }
}

void TMainForm::RestoreAllClick() {
    // One question covers the whole list; there is no further one per database.
    if (MsgBox().No("Are you sure you want to RESTORE all databases?")) return;
    UpdateTool();
    for (int i = 0; i < BackupDatabasesList->count(); ++i)
        FPGTool->Restore(S(BackupDatabasesList->item(i)->text()), GetOptions(), "");
}

void TMainForm::DropAllTempsClick() {
    UpdateTool();
    FPGTool->DropTemps(GetOptions());
    FDatabaseNames.Clear();
}

void TMainForm::ChangeClick() {
    // UpdateTool() takes DBName from the selection, so a database has to be selected before the
    // engine is asked.
    if (Selected().empty()) return;
    UpdateTool();
    // PasswordEdit is not changed here, and UpdateTool() goes on reading the connection password
    // from it.
    FPGTool->ChangePassword(S(NewPasswordEdit->text()));
}

void TMainForm::CopyClick() {
    // Works on the server's database chosen in the combo box, not on the backup list; Rename and
    // Drop do the same.
    const std::string name = S(DatabasesCbo->currentText());
    if (DatabasesCbo->currentIndex() < 0 || name.empty()) return;
    std::string target = name;
    if (!MsgBox().Input(target, "You want copy: " + name + " to?")) return;
    UpdateTool();
    if (target == name) {
        MsgBox().Show("you cant copy on same database");
        return;
    }
    MsgBox().ShowStatus("Coping " + name + " to " + target, this);
    // Hides the status window on each way out, also when the engine throws; the handler from
    // BuildControls() then shows the error. ShowStatus and HideStatus must get the same sender for
    // this to work.
    rtl::TScopeExit hide([this]() noexcept { MsgBox().HideStatus(this); });
    FPGTool->CopyDatabase(name, target);
    DatabasesCbo->setItemText(DatabasesCbo->currentIndex(), Q(target));
}

void TMainForm::RenameClick() {
    const std::string name = S(DatabasesCbo->currentText());
    if (DatabasesCbo->currentIndex() < 0 || name.empty()) return;
    std::string target = name;
    if (!MsgBox().Input(target, "You want to rename: " + name + " to?")) return;
    // The prompt starts with the current name, so confirming it unchanged ends here, before the
    // engine is touched.
    if (target == name) {
        MsgBox().Show("\rNothing to do");
        return;
    }
    UpdateTool();
    MsgBox().ShowStatus("Renaming " + name + " to " + target, this);
    // As in CopyClick(), this takes the status window away even when the engine throws.
    rtl::TScopeExit hide([this]() noexcept { MsgBox().HideStatus(this); });
    FPGTool->RenameDatabase(name, target);
}

void TMainForm::DropClick() {
    const std::string name = S(DatabasesCbo->currentText());
    if (DatabasesCbo->currentIndex() < 0 || name.empty()) return;
    // Asked before UpdateTool() and the status window, so declining changes nothing.
    if (MsgBox().No("Are you sure you want to drop: " + name + "?")) return;
    UpdateTool();
    MsgBox().ShowStatus("Dropping " + name, this);
    rtl::TScopeExit hide([this]() noexcept { MsgBox().HideStatus(this); });
    FPGTool->DropDatabase(name);
    // Reached when DropDatabase() has returned without an exception; after a failure the entry
    // stays in the combo box. An entry of the same name in the backup list is left alone.
    DatabasesCbo->removeItem(DatabasesCbo->currentIndex());
}

// Goes to the engine without UpdateTool(), so the values it is working with are not replaced.
void TMainForm::StopClick() { FPGTool->Stop(); }

void TMainForm::ClearLogClick() { LogEdit->clear(); }
