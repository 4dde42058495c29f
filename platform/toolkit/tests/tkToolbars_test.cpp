#include "platform/toolkit/tkToolbars.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkImgList.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QImage>
#include <QLayout>
#include <QMenu>
#include <QRect>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

#include <iterator>
#include <string>

namespace {

template <typename T> T* AddNamed(TTBCustomItem& Parent, const std::string& Name, const std::string& Caption) {
    T* item = Parent.Add(std::make_unique<T>());
    item->SetName(Name);
    item->SetCaption(Caption);
    return item;
}

std::vector<std::string> Texts(const QMenu* Menu) {
    std::vector<std::string> texts;
    for (const QAction* action : Menu->actions())
        texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return texts;
}

} // namespace

TEST(tkToolbars, AGroupShowsItsEntriesInlineAndHiddenItemsNot) {
    tkForms::EnsureApplication();
    TTBXPopupMenu popup;
    AddNamed<TTBXItem>(popup.Items(), "Copy", "نسخ");
    TTBGroupItem* group = AddNamed<TTBGroupItem>(popup.Items(), "Group", "");
    AddNamed<TTBXSeparatorItem>(*group, "", "");
    AddNamed<TTBXItem>(*group, "Paste", "لصق");
    AddNamed<TTBXItem>(popup.Items(), "Secret", "مخفي")->SetVisible(false);
    TTBXSubmenuItem* more = AddNamed<TTBXSubmenuItem>(popup.Items(), "More", "المزيد");
    AddNamed<TTBXItem>(*more, "Find", "بحث");
    QMenu* menu = popup.BuildMenu();
    EXPECT_EQ(Texts(menu), (std::vector<std::string>{"نسخ", "-", "لصق", "المزيد"}));
    ASSERT_NE(menu->actions().back()->menu(), nullptr);
    EXPECT_EQ(Texts(menu->actions().back()->menu()), (std::vector<std::string>{"بحث"}));
    EXPECT_EQ(popup.Items().Find("find"), popup.Items().Find("Find")) << "names ignore ASCII case";
}

TEST(tkToolbars, AClickWhoseHandlerClearsTheToolbarIsSafe) {
    tkForms::EnsureApplication();
    TTBXToolbar toolbar;
    TImageList images(24, 24);
    QImage square(24, 24, QImage::Format_ARGB32);
    square.fill(Qt::darkGreen);
    images.Add(square);
    toolbar.SetImages(&images);
    toolbar.BeginUpdate();
    TTBXSubmenuItem* file = AddNamed<TTBXSubmenuItem>(toolbar.Items(), "File", "ملف");
    TTBXItem* close = AddNamed<TTBXItem>(*file, "Close", "إغلاق");
    close->SetImageIndex(0);
    Integer clicks = 0;
    close->OnClick = [&](TTBCustomItem*) {
        ++clicks;
        toolbar.Items().Clear(); // frees the entry that is reporting the click
    };
    EXPECT_EQ(toolbar.MenuOf(file), nullptr) << "nothing is built while updating";
    toolbar.EndUpdate();
    QMenu* menu = toolbar.MenuOf(file);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->actions().front()->icon().isNull());
    menu->actions().front()->trigger();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(toolbar.Items().Count(), 0);
    EXPECT_TRUE(toolbar.ToolBar()->actions().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The main menu is built again when the user logs in; until the old menus
// are freed, their entries must neither keep a shortcut the new ones answer
// nor reach the items they were made for.
TEST(tkToolbars, ARebuiltMenuLeavesOneLiveEntryForAShortcut) {
    tkForms::EnsureApplication();
    TTBXToolbar toolbar;
    toolbar.BeginUpdate();
    TTBXSubmenuItem* tools = AddNamed<TTBXSubmenuItem>(toolbar.Items(), "Tools", "ادوات");
    TTBXItem* inquiry = AddNamed<TTBXItem>(*tools, "AccInquiry", "استعلام");
    const Integer ctrlF8 = 0x4000 | 0x77; // Ctrl + VK_F8
    inquiry->SetShortCut(ctrlF8);
    Integer clicks = 0;
    inquiry->OnClick = [&](TTBCustomItem*) { ++clicks; };
    toolbar.EndUpdate();
    QMenu* old = toolbar.MenuOf(tools);
    ASSERT_NE(old, nullptr);
    QAction* stale = old->actions().front();
    ASSERT_FALSE(stale->shortcut().isEmpty());

    AddNamed<TTBXItem>(*tools, "Other", "اخرى"); // the tree changes: built again
    ASSERT_NE(toolbar.MenuOf(tools), old);
    const QKeySequence key = toolbar.MenuOf(tools)->actions().front()->shortcut();
    EXPECT_FALSE(key.isEmpty());
    Integer live = 0;
    for (QAction* action : toolbar.ToolBar()->findChildren<QAction*>())
        if (action->shortcut() == key && action->isEnabled()) ++live;
    EXPECT_EQ(live, 1) << "the old menu still answers the shortcut";
    stale->trigger();
    EXPECT_EQ(clicks, 0) << "an old entry reached its item";
    toolbar.MenuOf(tools)->actions().front()->trigger();
    EXPECT_EQ(clicks, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

// The bounding box of the pixels where vA and vB differ, or of vA's pixels
// that differ from its corner's colour when vB is null.
QRect MarkedBox(const QImage& vA, const QImage& vB = QImage()) {
    QRect box;
    const QRgb corner = vA.pixel(0, 0);
    for (int y = 0; y < vA.height(); ++y)
        for (int x = 0; x < vA.width(); ++x) {
            const bool marked = vB.isNull() ? vA.pixel(x, y) != corner : vA.pixel(x, y) != vB.pixel(x, y);
            if (marked) box |= QRect(x, y, 1, 1);
        }
    return box;
}

} // namespace

// A menu bar's submenu buttons carry a drop-down mark beside the caption, on
// its trailing side, never over it: the caption's pixels (the button less the
// same button without a caption) stay out of the mark's box, in both reading
// directions.
TEST(tkToolbars, AMenuBarsDropDownMarksLieBesideTheCaptions) {
    tkForms::EnsureApplication();
    const char* const captions[] = {"سير العمل", "تبادل البيانات", "لوحه التحكم", "Data exchange"};
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        const bool rtl = direction == Qt::RightToLeft;
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        TTBXToolbar toolbar;
        toolbar.ToolBar()->setLayoutDirection(direction);
        toolbar.BeginUpdate();
        for (size_t i = 0; i < std::size(captions); ++i) {
            TTBXSubmenuItem* menu = AddNamed<TTBXSubmenuItem>(toolbar.Items(), "Menu" + std::to_string(i), captions[i]);
            // The main window's menu bar gives its entries a narrow minimum width.
            menu->SetMinWidth(56);
            AddNamed<TTBXItem>(*menu, "Entry" + std::to_string(i), "بند");
        }
        toolbar.EndUpdate();
        // A bar too short for its entries, as on a small screen: the entries that fit keep their size.
        toolbar.ToolBar()->resize(300, toolbar.ToolBar()->sizeHint().height());
        toolbar.ToolBar()->show();
        toolbar.ToolBar()->layout()->activate();
        QCoreApplication::processEvents();
        int shownButtons = 0;
        QImage bar = toolbar.ToolBar()->grab().toImage();
        EXPECT_TRUE(bar.save(QString::fromStdString(::testing::TempDir() + "/menubar-" + (rtl ? "rtl" : "ltr") +
                                                    ".png")));
        for (size_t i = 0; i < std::size(captions); ++i) {
            SCOPED_TRACE(captions[i]);
            auto* button = toolbar.ToolBar()->findChild<QToolButton*>(QString("Menu%1").arg(i));
            ASSERT_NE(button, nullptr);
            if (!button->isVisibleTo(toolbar.ToolBar())) continue; // in the bar's extension
            ++shownButtons;
            // The bar lays its buttons out again when a caption changes: the size stays the shown one.
            button->setFixedSize(button->size());
            // Under the pointer the raised panel would frame the whole button.
            button->setAttribute(Qt::WA_UnderMouse, false);
            const QImage shown = button->grab().toImage();
            const QString caption = button->text();
            button->setText(QString());
            const QImage markOnly = button->grab().toImage();
            button->setText(caption);
            ASSERT_EQ(shown.size(), markOnly.size());
            const QRect mark = MarkedBox(markOnly);
            const QRect text = MarkedBox(shown, markOnly);
            ASSERT_FALSE(mark.isEmpty()) << "the button shows its drop-down mark";
            ASSERT_FALSE(text.isEmpty()) << "the button shows its caption";
            EXPECT_GE(text.width() + 2, button->fontMetrics().horizontalAdvance(caption)) << "the caption is whole";
            EXPECT_FALSE(mark.intersects(text)) << "mark " << mark.x() << "+" << mark.width() << ", caption "
                                                << text.x() << "+" << text.width();
            if (rtl)
                EXPECT_LT(mark.right(), text.left()) << "the mark on the caption's left";
            else
                EXPECT_GT(mark.left(), text.right()) << "the mark on the caption's right";
        }
        EXPECT_GE(shownButtons, 2) << "the bar shows the entries that fit";
        toolbar.ToolBar()->hide();
    }
}

// A bar's menu holds the mouse while it shows: the entry it dropped from
// hears no leave. Once the menu has closed, an entry the pointer left no
// longer draws the raised frame of one under the pointer (the bar would show
// several entries as pressed), and one the pointer is still over keeps it.
TEST(tkToolbars, AMenuBarEntryOpenedAndClosedKeepsNoFrameOnceThePointerLeftIt) {
    tkForms::EnsureApplication();
    for (const bool pointerStays : {false, true}) {
        SCOPED_TRACE(pointerStays ? "the pointer stays on the entry" : "the pointer moves on to the next entry");
        TTBXToolbar toolbar;
        toolbar.ToolBar()->setLayoutDirection(Qt::RightToLeft);
        toolbar.BeginUpdate();
        for (const char* name : {"Stock", "Accounting"}) {
            TTBXSubmenuItem* menu = AddNamed<TTBXSubmenuItem>(toolbar.Items(), name, name);
            AddNamed<TTBXItem>(*menu, std::string(name) + "Entry", "بند");
        }
        toolbar.EndUpdate();
        toolbar.ToolBar()->show();
        toolbar.ToolBar()->layout()->activate();
        QCoreApplication::processEvents();
        auto* opened = toolbar.ToolBar()->findChild<QToolButton*>("Stock");
        auto* next = toolbar.ToolBar()->findChild<QToolButton*>("Accounting");
        ASSERT_NE(opened, nullptr);
        ASSERT_NE(next, nullptr);
        ASSERT_NE(opened->menu(), nullptr);
        const auto centre = [](QToolButton* Button) { return Button->mapToGlobal(Button->rect().center()); };
        QCursor::setPos(centre(opened));
        QMenu* menu = opened->menu();
        QTimer::singleShot(50, menu, [&] {
            // As the window system leaves it when a click on the next entry
            // closes the menu: the entry still marked as under the pointer.
            opened->setAttribute(Qt::WA_UnderMouse, true);
            if (!pointerStays) QCursor::setPos(centre(next));
            menu->hide();
        });
        opened->showMenu();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_FALSE(opened->isDown()) << "not drawn pressed";
        EXPECT_EQ(opened->underMouse(), pointerStays) << "drawn as under the pointer only while it is";
        toolbar.ToolBar()->hide();
    }
}
