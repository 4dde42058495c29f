#pragma once

// What the salaries plug-in's client walks need of a walk: the client walk of
// the session's tests with the firm's first administrator, psql on the firm
// database, pictures kept under $KV_PNG_DIR, the kinds screen's new-kind
// dialog and the checks of every screen pictured; the typing, waiting and
// opening steps are the session tests' own (vqeWalkTyping.h), as the stock
// plug-in's walks use them.

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/screens/vqeManageMuniments.h"
#include "core/session/tests/vqeClientWalk.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeWalkTyping.h"
#include "core/session/vqeMain.h"
#include "core/shell/tests/vqmShownTexts.h"
#include "core/users/vqBrowsers.h"
#include "core/users/vqClasses.h"

#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrClasses.h"

#include "framework/controls/tests/prmCtrlsTestKeys.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkToolbars.h"

#include "testing/kvRunTool.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace salwtest {

inline std::string Picture(TCustomForm& vForm, const std::string& vName) {
    const char* folder = std::getenv("KV_PNG_DIR");
    const std::string path =
        (folder != nullptr && *folder != '\0' ? std::string(folder) : std::filesystem::temp_directory_path().string()) +
        "/" + vName + ".png";
    EXPECT_TRUE(vForm.Grab().save(QString::fromStdString(path))) << path;
    return path;
}

inline bool PictureNotBlank(const std::string& vFile) {
    const QImage image(QString::fromStdString(vFile));
    if (image.isNull()) return false;
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    return colours.size() > 8;
}

// The texts a user sees that are message ids, kind keys or untranslated "ID_" keys.
inline std::vector<std::string> KeysShown(TCustomForm& vForm) {
    std::vector<std::string> keys;
    for (const std::string& text : vqmtest::ShownTexts(vForm))
        if (vqmtest::IsMessageID(text) || text.find("Muniment.") != std::string::npos || text.rfind("ID_", 0) == 0)
            keys.push_back(text);
    return keys;
}

// The entry of the document kind vGuid on the main window's menu, or nullptr.
inline TTBCustomItem* KindEntry(TvqeMainForm& vMain, const std::string& vGuid) {
    return vqetest::WalkEntry(vMain.MenuBar()->Items(), [&vGuid](const TSeedItem& Seed) {
        const auto* kind = dynamic_cast<const TvqMunimentSeed*>(&Seed);
        return kind != nullptr && kind->MunData.Guid == vGuid;
    });
}

// A kind added on the kinds screen as a user adds one; whether the dialog showed.
inline bool AddKindInDialog(TvqeKindsForm& vKinds, const std::string& vGuid, const std::string& vName,
                            const std::string& vNumber) {
    bool shown = false;
    vqetest::OnDialog<TvqeKindEditForm>([&](TvqeKindEditForm& Dialog) {
        shown = true;
        Dialog.ClassBox.SetSelectedName(vGuid);
        EXPECT_EQ(Dialog.Guid(), vGuid) << "the class is offered";
        prmCtrlsTest::TypeText(Dialog.NameEdit, QString::fromStdString(vName));
        prmCtrlsTest::TypeText(Dialog.NumberEdit, QString::fromStdString(vNumber));
        vqetest::WalkSettle();
        Dialog.OKBtn.Click();
        if (Dialog.Visible() && Dialog.ModalResult() != mrOk) {
            ADD_FAILURE() << "the new kind's dialog refused its OK";
            Dialog.SetModalResult(mrCancel);
        }
    });
    vKinds.NewBtn.Click();
    vqetest::WalkSettle();
    return shown;
}

// ---- typing into cards, as the stock walks do ----

using vqetest::KeyTarget;
using vqetest::Named;
using vqetest::OpenScreen;
using vqetest::TypeKeys;
using vqetest::WaitForm;

// vText typed into the look-up and chosen with Return; a text naming no
// single row fails the walk and cancels the browser it opened.
inline void ChooseIn(TWinControl& vControl, const std::string& vText) {
    TypeKeys(vControl, vText);
    TThread::Queue([vText] {
        if (auto* browser = vqetest::ShownDialog<TvqBrowseForm>()) {
            ADD_FAILURE() << "Return on \"" << vText << "\" opened the look-up's browser: it names no single row";
            browser->SetModalResult(mrCancel);
        }
    });
    QWidget* target = KeyTarget(vControl);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    vqetest::WalkSettle();
}

inline void ChooseIn(TWinControl& vForm, const std::string& vName, const std::string& vText) {
    auto* control = dynamic_cast<TWinControl*>(Named(vForm, vName));
    ASSERT_NE(control, nullptr) << vName;
    ChooseIn(*control, vText);
}

inline void TypeInto(TWinControl& vForm, const std::string& vName, const std::string& vText) {
    auto* control = dynamic_cast<TWinControl*>(Named(vForm, vName));
    ASSERT_NE(control, nullptr) << vName;
    TypeKeys(*control, vText);
}

// The card's new record, vName typed into its name edit.
inline void NewCard(TprmDBForm& vCard, const std::string& vName) {
    vCard.PostDBMessage(TprmDBForm::CM_DBNEW);
    vqetest::WalkSettle();
    ASSERT_EQ(vCard.DBState(), dbsNew);
    TypeInto(vCard, "NameEdit", vName);
}

// The card's save, as its save button gives it; whether it was saved.
inline bool SaveCard(TprmDBForm& vCard) {
    vCard.PostDBMessage(TprmDBForm::CM_DBPOST);
    vqetest::WalkSettle();
    return vCard.DBState() == dbsBrowse && vCard.ID() != 0;
}

inline void CloseScreen(TCustomForm& vForm) {
    vForm.Close();
    vqetest::WalkSettle();
}

// The PDF's text with the Arabic as it was typed (poppler keeps the
// presentation forms) and without the direction marks around numbers.
inline std::string PdfText(const std::string& vFile) {
    int status = 0;
    const std::string text = kvtest::RunTool({"pdftotext", "-layout", vFile, "-"}, status);
    EXPECT_EQ(status, 0) << "a PDF pdftotext reads: " << vFile;
    QString folded = QString::fromStdString(text).normalized(QString::NormalizationForm_KC);
    for (const char16_t mark : {u'\u200e', u'\u200f', u'\u202a', u'\u202b', u'\u202c', u'\u202d', u'\u202e'})
        folded.remove(QChar(mark));
    return folded.toStdString();
}

// What the report form opened from a menu entry showed and printed.
struct TReportSeen {
    std::string Caption;
    bool RightToLeft = false;
    std::vector<std::string> Keys;
    std::string Picture;
    bool Printed = false;
    // The salaries layouts whose "fields->" name the language store lacks.
    std::vector<std::string> Unnamed;
};

// The layouts of the salaries' own groups, and the employee cells of
// "Accounts", that the store names no field for (the annex columns carry
// their annex's name).
inline std::vector<std::string> UnnamedFields(TpmrCustomReport& vReport) {
    static const std::set<std::string> groups = {"Attends", "Furloughs", "Incidents", "Salaries", "Items"};
    static const std::set<std::string> accounts = {
        "EmpcSalary",    "EmpcHireDate", "CcwDays",   "CcwHours",   "EmpBranch", "EmpCalcWay",  "EmpShift",
        "EmpLastAttend", "Date",         "Shift",     "HShift",     "HPresence", "HAbsence",    "HInAbsence",
        "HOutAbsence",   "HOverTime",    "HFurlough", "DFurlough",  "FirstDate", "LastDate",    "Times",
        "EmpcBranch",    "EmpcCalcWay",  "EmpcDate",  "EmpcToDate", "EmpcNote",  "EmpcEndDate", "EmpcEndCause"};
    std::vector<std::string> unnamed;
    for (TkvrLayouts* group = vReport.Groups()->First(); group != nullptr; group = group->Next())
        for (TkvrLayout* layout = group->First(); layout != nullptr; layout = layout->Next()) {
            const std::string name = layout->Name();
            const bool own = groups.contains(group->Name()) || (group->Name() == "Accounts" && accounts.contains(name));
            if (own && name.front() != '"' && vReport.Translate("fields->" + name).empty()) unnamed.push_back(name);
        }
    return unnamed;
}

// The report's entry clicked, its form pictured and, with a PDF named, the
// form's parameters printed to it through the report of the seed with the
// shipped design; the form closed.
inline TReportSeen OpenReport(TvqeMainForm& vMain, const std::string& vSeed, const std::string& vPicture,
                              const std::string& vPdf = {}) {
    TReportSeen seen;
    TTBCustomItem* entry = vqetest::WalkEntry(vMain.MenuBar()->Items(), vSeed);
    EXPECT_NE(entry, nullptr) << vSeed << " is on the menu";
    if (entry == nullptr) return seen;
    entry->Click();
    vqetest::WalkSettle();
    auto* seed = dynamic_cast<TvqReportSeed*>(entry->TagObject());
    EXPECT_NE(seed, nullptr) << vSeed << " is a report seed";
    auto* form = vqetest::WalkShown<TvqReportForm>();
    EXPECT_NE(form, nullptr) << "the entry " << vSeed << " opened its form";
    if (form == nullptr) return seen;
    seen.Caption = form->Caption();
    seen.RightToLeft = form->UseRightToLeftAlignment();
    seen.Keys = KeysShown(*form);
    seen.Picture = Picture(*form, vPicture);
    if (seed != nullptr) {
        std::unique_ptr<TvqReport> report = seed->Report().Create(prmClasses::MakeParams());
        report->Prepare();
        seen.Unnamed = UnnamedFields(*report);
    }
    if (!vPdf.empty()) {
        std::shared_ptr<IMiscParams> params = form->GatherReportParams();
        if (params != nullptr && seed != nullptr) {
            params->GetParam("UseShippedDesign")->SetAsBoolean(true);
            params->GetParam("Viewer")->SetAsString("PMRPDFPRINTVIEWER");
            params->GetParam("PDFExportFileName")->SetAsString(vPdf);
            std::unique_ptr<TvqReport> report = seed->Report().Create(params);
            report->Prepare();
            seen.Printed = report->Show();
        }
    }
    CloseScreen(*form);
    return seen;
}

class TSalaryplugWalk : protected vqetest::TClientWalk {
protected:
    void StartSalaryplugWalk() { StartWalk("admin"); }
    void EndSalaryplugWalk() { EndWalk(); }

    // What psql prints for the statement, rows on lines, columns split by "|".
    std::string Psql(const std::string& vSQL) {
        int status = 0;
        const std::string out =
            kvtest::RunTool({"psql", "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-h", Firm.Db.Host(), "-p",
                             std::to_string(Firm.Db.Port()), "-U", Firm.Db.User(), "-d", Firm.Name, "-c", vSQL},
                            status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }
};

} // namespace salwtest
