#include "programs/backup/GUIMsgBox.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <functional>

// Qt's font database keeps fontconfig patterns for the process's life.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

void App() { tkForms::EnsureApplication(); }

// Runs act on the dialog once it shows.
void OnDialog(const std::function<void(QDialog&)>& act) {
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

std::string PictureFolder() {
    const char* dir = std::getenv("KV_TEST_PICTURES");
    return dir ? dir : "/tmp";
}

struct TGUIBox {
    TGUIBox() {
        App();
        Box.Register(std::make_unique<TMsgConsole>(), false);
        Box.Register(std::make_unique<TGUIMsgBox>(), true);
    }
    TMsgBox Box;
};

} // namespace

TEST(GUIMsgBox, NoOffersYesThenNoAndEscapeAnswersNo) {
    TGUIBox gui;
    EXPECT_EQ(gui.Box.Current()->GetInfo().Name, "GUI");
    for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QApplication::setLayoutDirection(direction);
        const bool rtl = direction == Qt::RightToLeft;
        const std::string text = rtl ? "هل تريد حذف قاعدة البيانات: شركة_النور؟" : "Are you sure you want to drop: firm?";
        OnDialog([&](QDialog& dialog) {
            auto* yes = dialog.findChild<QPushButton*>("Button0");
            auto* no = dialog.findChild<QPushButton*>("Button1");
            ASSERT_TRUE(yes && no);
            EXPECT_EQ(yes->text(), "&Yes");
            EXPECT_EQ(no->text(), "&No");
            EXPECT_TRUE(no->isDefault());
            EXPECT_GE(yes->width(), 80);
            auto* label = dialog.findChild<QLabel*>("Message");
            EXPECT_EQ(label->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
            dialog.grab().save(QString::fromStdString(PictureFolder() + (rtl ? "/pgkeeper_msgbox_rtl.png"
                                                                              : "/pgkeeper_msgbox_ltr.png")));
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&dialog, &escape);
        });
        EXPECT_TRUE(gui.Box.No(text));
        OnDialog([](QDialog& dialog) { dialog.findChild<QPushButton*>("Button0")->click(); });
        EXPECT_FALSE(gui.Box.No(text)) << "Yes";
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST(GUIMsgBox, SelectWithoutAPickReturnsTrueAndMinusOneAndInputGivesTheText) {
    TGUIBox gui;
    int index = -1;
    OnDialog([](QDialog& dialog) {
        auto* list = dialog.findChild<QListWidget*>("List");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), 2);
        EXPECT_TRUE(list->selectedItems().isEmpty());
        dialog.findChild<QPushButton*>("Button0")->click();
    });
    EXPECT_TRUE(gui.Box.Select(index, "Select a point to restore", {"before-upgrade", "نقطة"}));
    EXPECT_EQ(index, -1);

    index = 1;
    OnDialog([](QDialog& dialog) {
        EXPECT_EQ(dialog.findChild<QListWidget*>("List")->currentRow(), 1);
        dialog.findChild<QPushButton*>("Button1")->click();
    });
    EXPECT_FALSE(gui.Box.Select(index, "Select a point to restore", {"before-upgrade", "نقطة"})) << "Cancel";

    std::string name = "firm";
    OnDialog([](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>("Edit");
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "firm");
        edit->setText("شركة_النور");
        dialog.findChild<QPushButton*>("Button0")->click();
    });
    EXPECT_TRUE(gui.Box.Input(name, "Enter then name of new Database to restore"));
    EXPECT_EQ(name, "شركة_النور");

    gui.Box.ShowStatus("Dropping firm", &gui);
    auto* prompt = static_cast<TGUIMsgBox*>(gui.Box.Current());
    ASSERT_NE(prompt->StatusWindow(&gui), nullptr);
    EXPECT_TRUE(prompt->StatusWindow(&gui)->isVisible());
    gui.Box.HideStatus(&gui);
    EXPECT_EQ(prompt->StatusWindow(&gui), nullptr);
}
