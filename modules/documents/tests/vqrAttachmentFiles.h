#pragma once

// The attachment files the documents tests read and import: text, HTML, XML,
// a PDF written by QPdfWriter, and Word files (small and large ".doc",
// ".docx") that LibreOffice converts from HTML once per test program.

#include "platform/toolkit/tkForms.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vqrtest {

namespace fs = std::filesystem;

// The words every made file holds, English and Arabic.
inline constexpr const char* sInvoiceEnglish = "Tax invoice 1234 Riyadh";
inline constexpr const char* sInvoiceArabic = "فاتورة ضريبية مبسطة الرياض";

inline std::string FileBytes(const fs::path& vFile) {
    std::ifstream in(vFile, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const fs::path& vFile, const std::string& vBytes) {
    std::ofstream(vFile, std::ios::binary) << vBytes;
}

// The words of a text (split at blanks and line breaks), in order.
inline std::vector<std::string> Words(const std::string& vText) {
    std::vector<std::string> words;
    std::istringstream in(vText);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

inline std::string NFKC(const std::string& vText) {
    return QString::fromStdString(vText).normalized(QString::NormalizationForm_KC).toStdString();
}

// vText without the direction marks and embeddings poppler writes around
// right-to-left runs.
inline std::string WithoutBidiControls(const std::string& vText) {
    QString text = QString::fromStdString(vText);
    text.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
    });
    return text.toStdString();
}

// An HTML page of paragraphs.
inline std::string HTMLPage(const std::vector<std::string>& vParagraphs) {
    std::string html = "<html><head><meta charset=\"utf-8\"></head><body>";
    for (const std::string& paragraph : vParagraphs)
        html += "<p>" + paragraph + "</p>";
    return html + "</body></html>";
}

// The paragraphs of the large Word file.
inline std::vector<std::string> LargeParagraphs() {
    std::vector<std::string> paragraphs;
    for (int i = 1; i <= 2500; ++i)
        paragraphs.push_back("Ledger line " + std::to_string(i) + " quarterly فاتورة رقم " + std::to_string(i));
    return paragraphs;
}

// A PDF of two lines, English and Arabic, in the Noto faces.
inline void WriteInvoicePDF(const fs::path& vFile) {
    QPdfWriter writer(QString::fromStdString(vFile.string()));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    QPainter painter(&writer);
    QFont latin("Noto Sans");
    latin.setPointSize(14);
    painter.setFont(latin);
    painter.drawText(200, 400, QString::fromUtf8(sInvoiceEnglish));
    QFont arabic("Noto Sans Arabic");
    arabic.setPointSize(14);
    painter.setFont(arabic);
    painter.setLayoutDirection(Qt::RightToLeft);
    painter.drawText(QRect(200, 500, 1800, 120), Qt::AlignRight | Qt::AlignVCenter, QString::fromUtf8(sInvoiceArabic));
}

// The Word files LibreOffice converts from the pages, with a profile of its
// own: made once per build tree and pages (each test runs as a program of
// its own), in "word-<digest of the pages>" beside the test program, put in
// place whole by a rename so that programs running at once share them.
inline fs::path WordFolder() {
    const std::string small = HTMLPage({sInvoiceEnglish, sInvoiceArabic});
    const std::string large = HTMLPage(LargeParagraphs());
    const size_t digest = std::hash<std::string>{}(small + "\n" + large);
    const fs::path folder =
        fs::read_symlink("/proc/self/exe").parent_path() / "test-files" / ("word-" + std::to_string(digest));
    const auto made = [](const fs::path& vFolder) {
        return fs::exists(vFolder / "small.doc") && fs::exists(vFolder / "large.doc") &&
               fs::exists(vFolder / "small.docx");
    };
    if (made(folder)) return folder;
    const kvtest::TempDir work;
    const fs::path word = work.Path() / "word";
    fs::create_directories(word);
    WriteBytes(word / "small.html", small);
    WriteBytes(word / "large.html", large);
    const std::string profile = "-env:UserInstallation=file://" + (work.Path() / "lo-profile").string();
    const std::vector<std::string> pages = {(word / "small.html").string(), (word / "large.html").string()};
    int status = 0;
    for (const char* to : {"doc:MS Word 97", "docx:MS Word 2007 XML"}) {
        std::vector<std::string> args = {"soffice", profile,    "--headless", "--convert-to",
                                         to,        "--outdir", word.string()};
        args.insert(args.end(), pages.begin(), pages.end());
        (void)kvtest::RunTool(args, status);
    }
    if (!made(word)) return word; // left for the test to find wanting
    std::error_code failed;
    fs::create_directories(folder.parent_path(), failed);
    const fs::path staged = folder.parent_path() / (folder.filename().string() + "." + std::to_string(::getpid()));
    fs::copy(word, staged, fs::copy_options::recursive, failed);
    fs::rename(staged, folder, failed);
    if (failed) fs::remove_all(staged, failed); // another program put it there first
    return made(folder) ? folder : word;
}

// The files, made once for the program in a folder of its own.
struct TAttachmentFiles {
    kvtest::TempDir Dir;
    fs::path Text, Html, Xml, Pdf, SmallDoc, LargeDoc, Docx;
    bool WordMade = false;

    TAttachmentFiles() {
        tkForms::EnsureApplication();
        const fs::path dir = Dir.Path();
        Text = dir / "invoice.txt";
        WriteBytes(Text, std::string(sInvoiceEnglish) + "\n" + sInvoiceArabic + "\n");
        Html = dir / "invoice.html";
        WriteBytes(Html, HTMLPage({sInvoiceEnglish, sInvoiceArabic}));
        Xml = dir / "invoice.xml";
        WriteBytes(Xml, std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Invoice><Note>") + sInvoiceEnglish +
                            "</Note><Party><Name>" + sInvoiceArabic + "</Name></Party></Invoice>");
        Pdf = dir / "invoice.pdf";
        WriteInvoicePDF(Pdf);
        const fs::path word = WordFolder();
        SmallDoc = word / "small.doc";
        LargeDoc = word / "large.doc";
        Docx = word / "small.docx";
        WordMade = fs::exists(SmallDoc) && fs::exists(LargeDoc) && fs::exists(Docx);
    }
};

inline const TAttachmentFiles& AttachmentFiles() {
    static const TAttachmentFiles files;
    return files;
}

} // namespace vqrtest
