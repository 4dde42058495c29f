/*
 * Moves stored attachments from the store the database uses now to one picked in the window, then
 * points the database at the new store. Connect opens the PostgreSQL connection and the one
 * transaction object that the later steps share, and the current store's settings are read through
 * it. Migrate reads the attachment rows, logs them, and copies each through memory, noting the
 * outcome in the row itself. References and store settings change only at the end, in a single
 * transaction under a table lock. Form fields persist in the registry between runs, and framework
 * progress and log lines are routed to the window's widgets while it exists.
 */
#include "programs/migration/Main.h"

#include "core/session/vqeHosters.h"
#include "framework/database/prmPostgre.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/params/pmpUtils.h"
#include "framework/sql/prmSQL.h"
#include "base/commons/kvFields.h"
#include "base/commons/kvUtils.h"

#include "platform/os/osSettings.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStreams.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QLineEdit* edit) { return edit->text().toStdString(); }

// The quotes are added here, so an empty value becomes an empty JSON string and not null.
std::string JsonText(const std::string& value) { return "\"" + kvUtils::EscapeJSONString(value) + "\""; }

// A SQL string literal, its apostrophes doubled.
std::string SqlLiteral(const std::string& value) {
    std::string literal = "'";
    // Only the apostrophe is special: O'Neil comes out as 'O''Neil'.
    for (char c : value)
        literal += c == '\'' ? std::string("''") : std::string(1, c);
    return literal + "'";
}

// A password as the settings keep it: enciphered with the user's own key.
std::string StoredPassword(const std::string& password) {
    // An empty password is stored as empty text, without going through the cipher.
    if (password.empty()) return {};
    return prmClasses::prmTextEncrypt(password, prmEngines::LocalSecretKey());
}

// A stored password: enciphered, or in the clear as an older version wrote it.
std::string ReadPassword(const std::string& stored) {
    if (!prmClasses::prmIsEncryptedText(stored)) return stored;
    // A password that cannot be deciphered is logged and read as empty, so one bad value does not
    // stop the other settings from reaching the form.
    try {
        return prmClasses::prmTextDecrypt(stored, prmEngines::LocalSecretKey());
    } catch (const std::exception& error) {
        prmClasses::LogErr(std::string("Cannot read a password of Storemover's settings: ") + error.what());
        return {};
    }
}

// The window's gauge: the framework's progress reaches the bars through it.
class TWindowGauge : public IGauge {
public:
    // Keeps a plain reference to the form, so the form has to detach the gauge before it goes; its
    // destructor does so with SetControl(nullptr).
    explicit TWindowGauge(TMainForm& form) : FForm(form) {}
    // Translates the operation into the kind number ProgressCallback switches on: 0 for maximum, 1
    // for position, 2 for step. Other operations are ignored.
    void DoGaugeOperation(TGaugeOperation operation, bool sub, Integer value, const std::string&) override {
        if (operation == goMax) FForm.ProgressCallback(0, sub, value);
        if (operation == goPosition) FForm.ProgressCallback(1, sub, value);
        if (operation == goStep) FForm.ProgressCallback(2, sub, value);
    }

private:
    TMainForm& FForm;
};

// The framework's log lines in the window's list.
class TListLogger : public ILogger {
public:
    explicit TListLogger(QListWidget* list) : FList(list) {}
    // Every write becomes a list item of its own, so text sent through LogWrite is not joined to
    // the line before it. The integer argument is not used.
    void LogWrite(const std::string& s, Integer) override { LogWriteLn(s, 0); }
    void LogWriteLn(const std::string& s, Integer) override { FList->addItem(Q(s)); }

private:
    QListWidget* FList;
};

// Holds the list logger from the form's constructor to its destructor. There is one slot per
// process, so a second form would replace the first one's logger.
std::shared_ptr<ILogger>& ListLogger() {
    static std::shared_ptr<ILogger> logger;
    return logger;
}

} // namespace

// AttID is written as a number and the other columns as strings, dates included, just as they were
// read. The copy's outcome, Moved and AttDstOID, is left out, so the text describes the row as it
// stood on the old store.
std::string TMigrateRow::Json() const {
    return "{\"AttID\":" + std::to_string(AttID) + ",\"AttName\":" + JsonText(AttName) +
           ",\"AttOID\":" + JsonText(AttOID) + ",\"AttRefMuniment\":" + JsonText(AttRefMuniment) +
           ",\"AttRefID\":" + JsonText(AttRefID) + ",\"AttCreateDate\":" + JsonText(AttCreateDate) + "}";
}

namespace StoreMover {

// Builds one update that covers all moved rows by joining the table to a values list. Moved rows 7
// with reference a'b and 9 with an empty one give the lines (7, 'a''b') and (9, null). Rows not
// moved are skipped and so keep their old reference.
std::string UpdateStatement(const std::vector<TMigrateRow>& rows) {
    std::string lines;
    for (const TMigrateRow& row : rows) {
        if (!row.Moved) continue;
        // The reference as a SQL literal, its quotes doubled; an empty one is null.
        const std::string literal = row.AttDstOID.empty() ? "null" : SqlLiteral(row.AttDstOID);
        lines += (lines.empty() ? "" : ",\n") + rtl::Format("  (%d, %s)", {row.AttID, literal});
    }
    // A values list needs at least one line, so with nothing moved the result is empty text, which
    // the caller must not execute.
    if (lines.empty()) return {};
    // The row lines are appended after formatting, so a percent sign inside a reference cannot be
    // taken as part of this format string.
    return rtl::Format("update \"%s\" set \"%s\" = \"OID\" from (values\n", {std::string("Attachments"),
                                                                          std::string("AttOID")}) +
           lines + "\n)as x(\"ID\", \"OID\") where \"ID\" = \"AttID\"";
}

} // namespace StoreMover

// The order matters: the widgets come first, then the list of store kinds, then ReadSettings,
// which fills the fields and looks up the saved kind in that list. The gauge and logger are
// attached last because they write to the bars and the list box.
TMainForm::TMainForm() {
    setObjectName("MainForm");
    setWindowTitle("MainForm");
    setStyleSheet("TMainForm, QWidget#MainForm { background: white; }");
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    root->addLayout(form);
    // Takes the member pointer by reference, so it both creates the field and stores it in the
    // form.
    auto edit = [&](QLineEdit*& field, const char* name, const char* label, bool password, bool readOnly) {
        field = new QLineEdit(this);
        field->setObjectName(name);
        if (password) field->setEchoMode(QLineEdit::Password);
        field->setReadOnly(readOnly);
        form->addRow(label, field);
    };
    edit(PGDBPortEdit, "PGDBPortEdit", "DBPort", false, false);
    edit(PGDBUserEdit, "PGDBUserEdit", "DBUser", false, false);
    edit(PGDBPassEdit, "PGDBPassEdit", "DBPass", true, false);
    edit(PGDBNameEdit, "PGDBNameEdit", "DBName", false, false);
    // The four source fields are read-only because their content comes from the database, through
    // ShowStoreSettings.
    edit(SrcHosterEdit, "SrcHosterEdit", "Src Hoster", false, true);
    edit(SrcHostEdit, "SrcHostEdit", "Src Host", false, true);
    edit(SrcUserEdit, "SrcUserEdit", "Src. User", false, true);
    // The current store's password is shown masked, never in the clear.
    edit(SrcPassEdit, "SrcPassEdit", "Src. Pass", true, true);
    DstHosterBox = new QComboBox(this);
    DstHosterBox->setObjectName("DstHosterBox");
    form->addRow("Dst. Hoster", DstHosterBox);
    edit(DstHostEdit, "DstHostEdit", "Dst. Host", false, false);
    edit(DstUserEdit, "DstUserEdit", "Dst. User", false, false);
    edit(DstPassEdit, "DstPassEdit", "Dst. Pass", true, false);
    IgnoreErrorsChk = new QCheckBox("Ignore Errors", this);
    IgnoreErrorsChk->setObjectName("IgnoreErrorsChk");
    root->addWidget(IgnoreErrorsChk);
    auto* buttons = new QHBoxLayout;
    ConnectBtn = new QPushButton("Connect", this);
    ConnectBtn->setObjectName("ConnectBtn");
    ConvertBtn = new QPushButton("Convert", this);
    ConvertBtn->setObjectName("ConvertBtn");
    // Stays disabled until Connect has opened the connection and run the login query.
    ConvertBtn->setEnabled(false);
    buttons->addWidget(ConnectBtn);
    buttons->addWidget(ConvertBtn);
    root->addLayout(buttons);
    LogListBox = new QListWidget(this);
    LogListBox->setObjectName("LogListBox");
    root->addWidget(LogListBox, 1);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    SubProgressBar = new QProgressBar(this);
    SubProgressBar->setObjectName("SubProgressBar");
    root->addWidget(ProgressBar);
    root->addWidget(SubProgressBar);
    resize(480, 640);

    // A failure shows why; the window stays as it was.
    auto guarded = [this](void (TMainForm::*run)()) {
        return [this, run] {
            try {
                (this->*run)();
            } catch (const std::exception& error) {
                Log(error.what());
                prmClasses::MsgBox()->MsgError(error.what());
            }
        };
    };
    connect(ConnectBtn, &QPushButton::clicked, this, guarded(&TMainForm::Connect));
    connect(ConvertBtn, &QPushButton::clicked, this, guarded(&TMainForm::Migrate));

    // The store kinds of the core, by their ids; the first selected.
    const TvqeHosters& hosters = vqeHosters::Hosters();
    // The item text is the id itself. Migrate compares it with the current kind and hands it to
    // CreateHoster, so a friendlier caption here would break both.
    for (Integer i = 0; i < hosters.Count(); ++i)
        DstHosterBox->addItem(Q(hosters.Guids(i)));
    DstHosterBox->setCurrentIndex(0);
    ReadSettings();
    FGauge = std::make_shared<TWindowGauge>(*this);
    prmClasses::Gauge()->SetControl(FGauge);
    ListLogger() = std::make_shared<TListLogger>(LogListBox);
    prmClasses::Log()->SetLogger(ListLogger());
    prmSQL::SetDefault_SQL_Engine(prmSQL::pgSQLEngine(true));
}

// The gauge and logger are detached first, as both point into this form. The settings are then
// saved while the fields still exist, since Qt deletes child widgets only after this body has run.
// An exception leaving a destructor would end the program, hence the catch around the write.
TMainForm::~TMainForm() {
    prmClasses::Gauge()->SetControl(nullptr);
    prmClasses::Log()->SetLogger(nullptr);
    ListLogger().reset();
    try {
        WriteSettings();
    } catch (const std::exception&) {
        // Settings that cannot be written are not kept; the window goes all the same.
    }
    // The transaction was created by the connection, so it is released before it.
    FTransaction.reset();
    FConnection.reset();
}

// The locals start with the defaults, and only values present in the registry replace them. If
// reading throws halfway, the values read so far are kept and the rest stay at their defaults.
void TMainForm::ReadSettings() {
    std::string port = "5432", user = "postgres", name, hoster, host, dstUser, dstPass;
    std::string defaultPass = StoreMover::DefaultPGPass;
    std::string pass;
    bool hasPass = false;
    try {
        TRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        if (registry.OpenKeyReadOnly(StoreMover::OptionsKey)) {
            auto read = [&](const char* value, std::string& into) {
                if (registry.ValueExists(value)) into = registry.ReadString(value);
            };
            read("DefaultPGPass", defaultPass);
            read("PGPort", port);
            read("PGUser", user);
            // Presence is noted apart from the content, so that a saved PGPass, even an empty one,
            // takes precedence over the default password.
            hasPass = registry.ValueExists("PGPass");
            read("PGPass", pass);
            read("PGData", name);
            read("Hoster", hoster);
            read("Hoster.Host", host);
            read("Hoster.User", dstUser);
            read("Hoster.Pass", dstPass);
        }
    } catch (const std::exception& error) {
        prmClasses::LogErr(std::string("Cannot read Storemover's settings: ") + error.what());
    }
    PGDBPortEdit->setText(Q(port));
    PGDBUserEdit->setText(Q(user));
    PGDBPassEdit->setText(Q(hasPass ? ReadPassword(pass) : defaultPass));
    PGDBNameEdit->setText(Q(name));
    // A saved kind that is no longer offered gives index -1, and the first kind stays selected.
    if (const int index = DstHosterBox->findText(Q(hoster)); index >= 0) DstHosterBox->setCurrentIndex(index);
    DstHostEdit->setText(Q(host));
    DstUserEdit->setText(Q(dstUser));
    DstPassEdit->setText(Q(ReadPassword(dstPass)));
}

// Saves only what the user can edit. The source store's fields are left out because the database
// supplies them, and DefaultPGPass is read by ReadSettings but not written here.
void TMainForm::WriteSettings() const {
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    // The second argument lets the key be created on first use; if it cannot be opened, nothing is
    // saved.
    if (!registry.OpenKey(StoreMover::OptionsKey, true)) return;
    registry.WriteString("PGPort", S(PGDBPortEdit));
    registry.WriteString("PGUser", S(PGDBUserEdit));
    registry.WriteString("PGPass", StoredPassword(S(PGDBPassEdit)));
    registry.WriteString("PGData", S(PGDBNameEdit));
    registry.WriteString("Hoster", DstHosterBox->currentText().toStdString());
    registry.WriteString("Hoster.Host", S(DstHostEdit));
    registry.WriteString("Hoster.User", S(DstUserEdit));
    registry.WriteString("Hoster.Pass", StoredPassword(S(DstPassEdit)));
}

void TMainForm::Log(const std::string& line) { LogListBox->addItem(Q(line)); }

void TMainForm::ProgressCallback(int kind, bool sub, int value) {
    QProgressBar* bar = sub ? SubProgressBar : ProgressBar;
    switch (kind) {
    case 0: bar->setMaximum(value); break;
    // Pending events are handled only when the whole percentage changes, which keeps long runs
    // from spending their time on repaints. With a maximum of 200, going from 3 to 4 moves 1% to
    // 2% and handles events, while 4 to 5 stays at 2% and does not. The maximum is checked first
    // to avoid dividing by zero.
    case 1: {
        const int before = bar->maximum() > 0 ? bar->value() * 100 / bar->maximum() : 0;
        const int after = bar->maximum() > 0 ? value * 100 / bar->maximum() : 0;
        if (after != before) QApplication::processEvents();
        bar->setValue(value);
        break;
    }
    case 2: bar->setValue(bar->value() + 1); break;
    default: break;
    }
}

// Builds the connection and transaction in locals and hands them to the members only after the
// login has succeeded. A failure on the way therefore leaves the form unconnected, with the fields
// and buttons ready for another try. Once connected, a call only refreshes the source fields.
void TMainForm::Connect() {
    if (!FConnection) {
        auto connection = rtl::New<TprmPGConnection>();
        // The host is fixed, so the database must be reachable on the machine this program runs
        // on.
        connection->SetHost("127.0.0.1");
        connection->SetPort(S(PGDBPortEdit));
        connection->SetUserName(S(PGDBUserEdit));
        connection->SetPassword(S(PGDBPassEdit));
        connection->SetResource(S(PGDBNameEdit));
        connection->Connect();
        auto transaction = connection->CreateTransaction();
        {
            // The inner block destroys the command before the transaction it belongs to is
            // committed.
            std::unique_ptr<TkvcSQLCommand> login = transaction->CreateCommand("select * from procLogin(0)");
            (void)login->Execute(true);
        }
        if (transaction->Active()) transaction->Commit();
        FConnection = std::move(connection);
        FTransaction = std::move(transaction);
        ConnectBtn->setEnabled(false);
        ConvertBtn->setEnabled(true);
    }
    ShowStoreSettings();
}

// Needs FTransaction, so it may run only after a connection has been made. Migrate calls it again
// at its end, so the fields show what the database holds whether or not the switch took place.
void TMainForm::ShowStoreSettings() {
    const vqeHosters::THosterSettings settings = vqeHosters::ReadSettings(*FTransaction);
    if (FTransaction->Active()) FTransaction->Commit();
    SrcHosterEdit->setText(Q(settings.Kind));
    SrcHostEdit->setText(Q(settings.Host));
    SrcUserEdit->setText(Q(settings.User));
    // Migrate takes the password from this member, while the masked field only displays it.
    FSrcPass = settings.Pass;
    SrcPassEdit->setText(Q(settings.Pass));
}

// Commits after reading, so no transaction stays open when the row-by-row copying starts its own.
std::vector<TMigrateRow> TMainForm::ReadRows() {
    std::vector<TMigrateRow> rows = ReadRowsInTransaction();
    if (FTransaction->Active()) FTransaction->Commit();
    return rows;
}

// Leaves the transaction as it is, which lets it run under a table lock that a commit would
// release.
std::vector<TMigrateRow> TMainForm::ReadRowsInTransaction() {
    std::vector<TMigrateRow> rows;
    std::unique_ptr<TkvcSQLCommand> command = FTransaction->CreateCommand(
        "select \"AttID\", \"AttName\", \"AttOID\", \"AttRefMuniment\", \"AttRefID\", \"AttCreateDate\" "
        "from \"Attachments\" order by \"AttID\"");
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        // Columns are read by position, so the select list and the indexes 0 to 5 have to change
        // together.
        TkvcFields* fields = command->Fields();
        TMigrateRow row;
        row.AttID = std::stoll(kvFields::ReadAsString(fields->Items(0)));
        row.AttName = kvFields::ReadAsString(fields->Items(1));
        row.AttOID = kvFields::ReadAsString(fields->Items(2));
        row.AttRefMuniment = kvFields::ReadAsString(fields->Items(3));
        row.AttRefID = kvFields::ReadAsString(fields->Items(4));
        row.AttCreateDate = kvFields::ReadAsString(fields->Items(5));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Copies one attachment through memory, so the whole content has to fit there. A failure reported
// by either store marks the row as not moved and adds it to errors; an exception passes to the
// caller. The database row is not updated here: the new reference waits in AttDstOID for the final
// update.
void TMainForm::MoveRow(TMigrateRow& row, TvqeHoster& from, TvqeHoster& to, std::string& errors) {
    TMemoryStream bytes;
    std::unique_ptr<THosterData> download = from.CreateData(*FTransaction, bytes, row.AttOID);
    bool moved = download->Download();
    std::string why = download->LastError();
    if (moved) {
        // The download has filled the stream, so it is rewound for the upload to start at the
        // first byte.
        bytes.SetPosition(0);
        // The upload begins with an empty reference; the new one is asked for only after Upload
        // has succeeded.
        std::unique_ptr<THosterData> upload = to.CreateData(*FTransaction, bytes, "");
        upload->SetName(row.AttName);
        moved = upload->Upload();
        if (moved)
            row.AttDstOID = upload->Reference();
        else
            why = upload->LastError();
    }
    row.Moved = moved;
    if (!moved) {
        // The row's data goes into the collected errors, while the store's own reason goes only to
        // the window's list.
        errors += "\n" + rtl::Format("Error [%d]: %s", {row.AttID, row.Json()});
        if (!why.empty()) Log(why);
    }
}

// Must be called inside the transaction that holds the table lock. If the first read had 7 with A
// and 8 with B, and the table now has 7 with A, 8 with C and 9 with D, then 7 keeps its result
// while 8 and 9 are copied. Rows deleted meanwhile drop out. A row that failed before and has the
// same reference is not tried again.
void TMainForm::MoveRowsChangedDuringTheRun(std::vector<TMigrateRow>& rows, TvqeHoster& from, TvqeHoster& to,
                                            std::string& errors) {
    // The pointers refer to elements of rows, so rows must not be altered until the last lookup is
    // done.
    std::map<Int64, const TMigrateRow*> copied;
    for (const TMigrateRow& row : rows)
        copied[row.AttID] = &row;
    std::vector<TMigrateRow> now = ReadRowsInTransaction();
    for (TMigrateRow& row : now) {
        const auto found = copied.find(row.AttID);
        if (found != copied.end() && found->second->AttOID == row.AttOID) {
            row.Moved = found->second->Moved;
            row.AttDstOID = found->second->AttDstOID;
        } else {
            MoveRow(row, from, to, errors);
        }
    }
    // The caller's list becomes the table's present state, which the update and the final report
    // are then built from.
    rows = std::move(now);
}

// Unmoved rows 3 and 5 give "Left on the old store (2): 3, 5"; with none left the result is empty.
std::string TMainForm::LeftBehind(const std::vector<TMigrateRow>& rows) {
    std::string ids;
    Integer count = 0;
    for (const TMigrateRow& row : rows) {
        if (row.Moved) continue;
        ids += (count++ > 0 ? ", " : "") + std::to_string(row.AttID);
    }
    return count == 0 ? "" : rtl::Format("Left on the old store (%d): %s", {count, ids});
}

// Records every row with its old reference before any copying begins. It commits in a transaction
// of its own, so the record remains even if the later switch is rolled back. With no rows the
// array is "[]".
void TMainForm::WriteLog(const std::vector<TMigrateRow>& rows, const std::string& kind) {
    std::string params = "[";
    for (const TMigrateRow& row : rows)
        params += (params.size() > 1 ? "," : "") + row.Json();
    params += "]";
    FTransaction->Start();
    std::unique_ptr<TkvcSQLCommand> command = FTransaction->CreateCommand(
        "insert into \"AppLogs\" (\"AplgGuid\", \"AplgName\", \"AplgText\", \"AplgParams\") "
        "values ('Storemover', ?Name, ?Text, ?Params)");
    kvFields::WriteAsString(command->Param("Name"), kind);
    kvFields::WriteAsString(command->Param("Text"), std::to_string(rtl::DateTimeToUnixMs(rtl::Now(), false)));
    kvFields::WriteAsString(command->Param("Params"), params);
    (void)command->Execute(false);
    // The command is released before its transaction is committed.
    command.reset();
    FTransaction->Commit();
}

// Runs the whole move in the numbered steps below. Choosing the kind already in use returns
// without a message, and the database keeps naming the old store until the switch commits.
void TMainForm::Migrate() {
    const std::string source = S(SrcHosterEdit);
    const std::string target = DstHosterBox->currentText().toStdString();
    // 1. The kind in use already: nothing to do.
    if (target == source) return;
    if (!FConnection) Connect();
    // 2.
    std::vector<TMigrateRow> rows = ReadRows();
    // 3. The two stores; the same kind under two names stops here too.
    std::unique_ptr<TvqeHoster> from = vqeHosters::Hosters().CreateHoster(source);
    std::unique_ptr<TvqeHoster> to = vqeHosters::Hosters().CreateHoster(target);
    if (from->Guid() == to->Guid()) return;
    const std::string database = S(PGDBNameEdit);
    from->SetHost(S(SrcHostEdit));
    from->SetUser(S(SrcUserEdit));
    from->SetPass(FSrcPass);
    from->SetDatabase(database);
    to->SetHost(S(DstHostEdit));
    to->SetUser(S(DstUserEdit));
    to->SetPass(S(DstPassEdit));
    to->SetDatabase(database);
    // 4.
    WriteLog(rows, from->Guid());
    // 5. Each row in a transaction of its own.
    std::string errors;
    prmClasses::Gauge()->SetMax(static_cast<Integer>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        // A failure that MoveRow reports only adds to errors, and the loop goes on to the next
        // row. An exception rolls back this row and ends the run before the switch, while the rows
        // committed earlier stay committed.
        FTransaction->Start();
        try {
            MoveRow(rows[i], *from, *to, errors);
            if (FTransaction->Active()) FTransaction->Commit();
        } catch (...) {
            if (FTransaction->Active()) FTransaction->Rollback();
            throw;
        }
        prmClasses::Gauge()->SetPosition(static_cast<Integer>(i + 1));
    }
    // 7. The switch: every moved row and the four settings, or nothing. The
    // table is locked against writers and read again first, so rows added or
    // re-pointed while the copies ran are moved too instead of being left
    // naming a store the firm no longer uses.
    bool switched = false;
    // One failed row is enough to prevent the switch unless Ignore Errors is checked; the
    // references and settings then stay as they were.
    if (errors.empty() || IgnoreErrorsChk->isChecked()) {
        FTransaction->Start();
        try {
            // This mode blocks inserts, updates and deletes by others but still allows plain
            // reads. PostgreSQL holds it until the transaction ends, so nothing can change between
            // the second read and the commit.
            FTransaction->Execute("lock table \"Attachments\" in share row exclusive mode");
            MoveRowsChangedDuringTheRun(rows, *from, *to, errors);
            // Checked again because the copies just made under the lock may have added errors of
            // their own.
            if (errors.empty() || IgnoreErrorsChk->isChecked()) {
                // With no moved rows there is no statement to run, yet the settings below are
                // still switched.
                if (const std::string sql = StoreMover::UpdateStatement(rows); !sql.empty()) FTransaction->Execute(sql);
                vqeHosters::WriteSettings(*FTransaction, {target, S(DstHostEdit), S(DstUserEdit), S(DstPassEdit)});
                FTransaction->Commit();
                // Set only after the commit has returned, so rows are reported as left behind only
                // when the database really names the new store.
                switched = true;
            } else {
                FTransaction->Rollback();
            }
        } catch (...) {
            if (FTransaction->Active()) FTransaction->Rollback();
            throw;
        }
    }
    // 6. What failed, and after a switch what still names the old store.
    if (switched) {
        if (const std::string left = LeftBehind(rows); !left.empty()) errors += "\n" + left;
    }
    // Also reached after a successful switch when errors were ignored, so the final box then lists
    // the failures instead of saying "Done".
    if (!errors.empty()) {
        pmpUtils::LogAppMsg(errors, rtl::Format("Export[%d]", {rtl::DateTimeToUnix(rtl::Now())}));
        Log(errors);
    }
    // 8. and 9.
    ShowStoreSettings();
    if (!errors.empty())
        prmClasses::MsgBox()->MsgError(errors);
    else
        prmClasses::MsgBox()->MsgInformation("Done");
}
