#include "platform/toolkit/tkToolbars.h"

#include "platform/toolkit/tkGraphics.h"
#include "platform/toolkit/tkImgList.h"
#include "platform/toolkit/tkMenus.h"

#include <QAction>
#include <QCursor>
#include <QLayout>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

bool SameName(const std::string& A, const std::string& B) {
    return std::equal(A.begin(), A.end(), B.begin(), B.end(), [](char X, char Y) {
        return (X >= 'A' && X <= 'Z' ? X + 32 : X) == (Y >= 'A' && Y <= 'Z' ? Y + 32 : Y);
    });
}

// Menus show their icons at the size of the items' image list (the style's
// small-icon size otherwise).
class TIconSizeStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric Metric, const QStyleOption* Option, const QWidget* Widget) const override {
        if (Metric == PM_SmallIconSize && Widget) {
            const QVariant size = Widget->property("tbIconSize");
            if (size.isValid()) return size.toInt();
        }
        return QProxyStyle::pixelMetric(Metric, Option, Widget);
    }
};

QStyle* IconSizeStyle() {
    static TIconSizeStyle* style = new TIconSizeStyle();
    return style;
}

QIcon IconOf(const TTBCustomItem& Item) {
    const TCustomImageList* images = Item.EffectiveImages();
    if (!images || Item.ImageIndex() < 0 || Item.ImageIndex() >= images->Count()) return {};
    return QIcon(QPixmap::fromImage(images->GetImage(Item.ImageIndex())));
}

// A submenu's button on a bar: its drop-down mark gets a room of its own on
// the caption's trailing side (the right, the left when the bar reads right to
// left), so that the mark never covers the caption. The style draws the mark
// of an instant-popup button over the caption's corner instead.
class TMenuBarButton : public QToolButton {
public:
    using QToolButton::QToolButton;

    QSize sizeHint() const override { return WithMarkRoom(QToolButton::sizeHint()); }
    QSize minimumSizeHint() const override { return WithMarkRoom(QToolButton::minimumSizeHint()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        option.features &= ~QStyleOptionToolButton::HasMenu;
        QStyleOptionToolButton panel = option;
        panel.text.clear();
        panel.icon = QIcon();
        painter.drawComplexControl(QStyle::CC_ToolButton, panel);
        const int room = MarkRoom();
        QStyleOptionToolButton label = option;
        QStyleOption mark = option;
        if (layoutDirection() == Qt::RightToLeft) {
            label.rect.setLeft(label.rect.left() + room);
            mark.rect.setRight(mark.rect.left() + room - 1);
        } else {
            label.rect.setRight(label.rect.right() - room);
            mark.rect.setLeft(mark.rect.right() - room + 1);
        }
        if (option.state & (QStyle::State_Sunken | QStyle::State_On)) {
            const int shift = style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this);
            label.rect.translate(shift, style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
        }
        painter.drawControl(QStyle::CE_ToolButtonLabel, label);
        const int size = MarkSize();
        mark.rect = QRect(mark.rect.center().x() - size / 2, mark.rect.center().y() - size / 2, size, size);
        painter.drawPrimitive(QStyle::PE_IndicatorArrowDown, mark);
    }

private:
    int MarkSize() const { return std::max(7, fontMetrics().height() / 2); }
    // The mark and a gap on each side of it.
    int MarkRoom() const { return MarkSize() + 6; }
    QSize WithMarkRoom(QSize Size) const { return {Size.width() + MarkRoom(), Size.height()}; }
};

// A bar button's menu takes the mouse while it shows, so the button never
// hears the pointer leave it: after the menu closes it would go on drawing
// the raised frame of a button under the pointer. A button the pointer is no
// longer over drops that state once the menu has gone.
void DropStaleHover(QToolButton& Button) {
    if (!Button.testAttribute(Qt::WA_UnderMouse)) return;
    if (Button.rect().contains(Button.mapFromGlobal(QCursor::pos()))) return;
    Button.setAttribute(Qt::WA_UnderMouse, false);
    Button.update();
}

void DropStaleHoverAfter(QMenu* Menu, QToolButton* Button) {
    QObject::connect(Menu, &QMenu::aboutToHide, Button,
                     [Button] { QTimer::singleShot(0, Button, [Button] { DropStaleHover(*Button); }); });
}

// An item's font colour rides on its action; the menus draw it.
constexpr const char* cFontColorProperty = "tbFontColor";

void ApplyFontColor(QAction* Action, const TTBCustomItem& Item) {
    if (Item.FontColor() != clNone) Action->setProperty(cFontColorProperty, tkGraphics::ToQColor(Item.FontColor()));
}

// A menu that draws each entry's text in its item's font colour, when it has one.
class TItemColorMenu : public QMenu {
public:
    using QMenu::QMenu;

protected:
    void initStyleOption(QStyleOptionMenuItem* Option, const QAction* Action) const override {
        QMenu::initStyleOption(Option, Action);
        const QVariant color = Action ? Action->property(cFontColorProperty) : QVariant();
        if (!color.isValid()) return;
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
            Option->palette.setColor(QPalette::Active, role, color.value<QColor>());
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
            Option->palette.setColor(QPalette::Inactive, role, color.value<QColor>());
    }
};

void ApplyItem(QAction* Action, TTBCustomItem& Item) {
    Action->setObjectName(QString::fromStdString(Item.Name()));
    ApplyFontColor(Action, Item);
    Action->setEnabled(Item.Enabled());
    Action->setCheckable(Item.AutoCheck() || Item.Checked());
    Action->setChecked(Item.Checked());
    Action->setToolTip(QString::fromStdString(Item.Hint()));
    Action->setIcon(IconOf(Item));
    if (Item.ShortCut() != 0)
        Action->setShortcut(QKeySequence::fromString(QString::fromStdString(tkMenus::ShortCutToText(Item.ShortCut()))));
}

// A bar's button in its item's font colour, when it has one.
void ApplyFontColor(QWidget* Button, const TTBCustomItem& Item) {
    if (Button == nullptr || Item.FontColor() == clNone) return;
    QPalette palette = Button->palette();
    palette.setColor(QPalette::ButtonText, tkGraphics::ToQColor(Item.FontColor()));
    Button->setPalette(palette);
}

QMenu* NewMenu(QWidget* Parent, const TTBCustomItem& Item) {
    auto* menu = new TItemColorMenu(Parent);
    ApplyFontColor(menu->menuAction(), Item);
    menu->setStyle(IconSizeStyle());
    if (const TCustomImageList* images = Item.EffectiveImages()) menu->setProperty("tbIconSize", images->Width());
    menu->setObjectName(QString::fromStdString(Item.Name()));
    return menu;
}

} // namespace

// --- items ------------------------------------------------------------------------------------

TTBCustomItem::~TTBCustomItem() = default;

TCustomImageList* TTBCustomItem::EffectiveImages() const {
    for (const TTBCustomItem* item = this; item; item = item->FParent)
        if (item->FImages) return item->FImages;
    return nullptr;
}

TTBCustomItem* TTBCustomItem::Add(std::unique_ptr<TTBCustomItem> Item) {
    Item->FParent = this;
    FItems.push_back(std::move(Item));
    TreeChanged();
    return FItems.back().get();
}

void TTBCustomItem::Delete(Integer Index) {
    // The owner detaches its widgets (TreeChanged) before the item is freed.
    std::unique_ptr<TTBCustomItem> item = std::move(FItems.at(static_cast<size_t>(Index)));
    FItems.erase(FItems.begin() + Index);
    TreeChanged();
}

void TTBCustomItem::Clear() {
    // As in Delete: the items are freed after the owner heard of it.
    std::vector<std::unique_ptr<TTBCustomItem>> items = std::move(FItems);
    FItems.clear();
    TreeChanged();
}

TTBCustomItem* TTBCustomItem::Find(const std::string& vName) {
    if (vName.empty()) return nullptr;
    if (SameName(FName, vName)) return this;
    for (const auto& item : FItems)
        if (TTBCustomItem* found = item->Find(vName)) return found;
    return nullptr;
}

void TTBCustomItem::Click() {
    if (FAutoCheck) FChecked = !FChecked;
    if (OnClick) OnClick(this);
}

void TTBCustomItem::TreeChanged() {
    if (FParent) FParent->TreeChanged();
}

void TTBRootItem::TreeChanged() {
    if (OnTreeChanged) OnTreeChanged();
}

namespace tkToolbars {

void FillMenu(QMenu* Menu, TTBCustomItem& Parent) {
    for (Integer i = 0; i < Parent.Count(); ++i) {
        TTBCustomItem* item = Parent.Items(i);
        if (!item->Visible()) continue;
        if (item->IsSeparator()) {
            Menu->addSeparator();
        } else if (item->IsGroup()) {
            FillMenu(Menu, *item);
        } else if (item->IsSubmenu()) {
            QMenu* sub = NewMenu(Menu, *item);
            sub->setTitle(QString::fromStdString(item->Caption()));
            sub->setIcon(IconOf(*item));
            sub->setEnabled(item->Enabled());
            Menu->addMenu(sub);
            FillMenu(sub, *item);
        } else {
            QAction* action = Menu->addAction(QString::fromStdString(item->Caption()));
            ApplyItem(action, *item);
            QObject::connect(action, &QAction::triggered, [item] { item->Click(); });
        }
    }
}

} // namespace tkToolbars

// --- toolbar ----------------------------------------------------------------------------------

// What Rebuild made. Dropping it detaches the widgets from the items at
// once and frees them once the current event is over, so that a click whose
// handler changes the items never frees the widget that is still reporting it.
struct TTBXToolbar::TBuilt {
    std::vector<std::pair<const TTBCustomItem*, QMenu*>> Menus;
    std::vector<QPointer<QObject>> Objects;

    void Drop(QToolBar* Bar) {
        if (Bar) Bar->clear();
        for (const QPointer<QObject>& object : Objects)
            if (object) {
                Silence(*object);
                object->disconnect();
                object->deleteLater();
            }
        Objects.clear();
        Menus.clear();
    }

    // A dropped menu lives on until the event is over, and its actions with
    // it: they must not answer their shortcuts beside the new menu's (Qt
    // would find the key ambiguous and run neither), nor call the items they
    // were made for, which may be freed by then.
    static void Silence(QObject& Object) {
        QList<QAction*> actions = Object.findChildren<QAction*>();
        if (auto* action = qobject_cast<QAction*>(&Object)) actions.append(action);
        for (QAction* action : actions) {
            action->disconnect();
            action->setShortcuts({});
            action->setEnabled(false);
        }
    }
};

TTBXToolbar::TTBXToolbar()
    : TWinControl(new QToolBar()), FItems(std::make_unique<TTBRootItem>()), FBuilt(std::make_unique<TBuilt>()) {
    ToolBar()->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FItems->OnTreeChanged = [this] {
        if (FUpdateCount == 0) Rebuild();
    };
}

TTBXToolbar::~TTBXToolbar() {
    MarkDestroying();
    FItems->OnTreeChanged = nullptr;
    if (FHost != nullptr) FHost->MergeBar(nullptr);
    if (FMerged != nullptr) {
        FMerged->FHost = nullptr;
        FMerged->SetVisible(true);
        FMerged->Rebuild();
        FMerged = nullptr;
    }
    FBuilt->Drop(ToolBar());
}

QToolBar* TTBXToolbar::ToolBar() const {
    return static_cast<QToolBar*>(Widget());
}

void TTBXToolbar::DropBuilt() {
    FBuilt->Drop(ToolBar());
    if (FHost != nullptr) FHost->FBuilt->Drop(FHost->ToolBar());
}

void TTBXToolbar::BeginUpdate() {
    // The widgets call the items: they are detached before any item may go.
    if (FUpdateCount++ == 0) DropBuilt();
}

void TTBXToolbar::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0) Rebuild();
}

void TTBXToolbar::MergeBar(TTBXToolbar* Child) {
    if (Child == FMerged || Child == this) return;
    if (TTBXToolbar* old = FMerged) {
        FBuilt->Drop(ToolBar());
        FMerged = nullptr;
        old->FHost = nullptr;
        old->SetVisible(true);
        old->Rebuild();
    }
    if (Child != nullptr) {
        if (Child->FHost != nullptr) Child->FHost->MergeBar(nullptr);
        if (Child->FMerged != nullptr) Child->MergeBar(nullptr);
        Child->FBuilt->Drop(Child->ToolBar());
        Child->FHost = this;
        FMerged = Child;
        Child->SetVisible(false);
    }
    Rebuild();
}

void TTBXToolbar::Rebuild() {
    if (FHost != nullptr) {
        // Merged: the host shows the items.
        FBuilt->Drop(ToolBar());
        if (FUpdateCount == 0) FHost->Rebuild();
        return;
    }
    QToolBar* bar = ToolBar();
    if (!bar) return;
    FBuilt->Drop(bar);
    if (const TCustomImageList* images = FItems->Images()) bar->setIconSize(QSize(images->Width(), images->Height()));
    BuildItems(bar, *FItems);
    if (FMerged != nullptr) BuildItems(bar, *FMerged->FItems);
    // A bar laid out before its entries came shows none of them until its
    // layout runs again, which nothing else asks for: it runs now.
    if (QLayout* layout = bar->layout()) layout->activate();
    // The toolbar is as high as its entries need.
    const Integer height = bar->sizeHint().height();
    if (height != Height()) {
        SetBounds(Left(), Top(), Width(), height);
        if (Parent()) Parent()->Realign();
    }
}

void TTBXToolbar::BuildItems(QToolBar* Bar, TTBRootItem& Items) {
    for (Integer i = 0; i < Items.Count(); ++i) {
        TTBCustomItem* item = Items.Items(i);
        if (!item->Visible()) continue;
        if (item->IsSeparator()) {
            Bar->addSeparator();
            continue;
        }
        if (item->IsSubmenu()) {
            QMenu* menu = NewMenu(Bar, *item);
            tkToolbars::FillMenu(menu, *item);
            auto* button = new TMenuBarButton(Bar);
            button->setObjectName(QString::fromStdString(item->Name()));
            button->setText(QString::fromStdString(item->Caption()));
            button->setToolTip(QString::fromStdString(item->Hint()));
            button->setIcon(IconOf(*item));
            button->setMenu(menu);
            DropStaleHoverAfter(menu, button);
            button->setPopupMode(QToolButton::InstantPopup);
            button->setToolButtonStyle(item->ImageIndex() < 0 ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
            // A bar short of room squeezes its buttons down to their minimum: never below the caption and its mark.
            button->setMinimumSize(std::max<int>(item->MinWidth(), button->sizeHint().width()), item->MinHeight());
            button->setEnabled(item->Enabled());
            ApplyFontColor(button, *item);
            FBuilt->Objects.emplace_back(Bar->addWidget(button));
            FBuilt->Objects.emplace_back(button);
            FBuilt->Objects.emplace_back(menu);
            FBuilt->Menus.emplace_back(item, menu);
            continue;
        }
        QAction* action = Bar->addAction(QString::fromStdString(item->Caption()));
        ApplyItem(action, *item);
        ApplyFontColor(Bar->widgetForAction(action), *item);
        QObject::connect(action, &QAction::triggered, [item] { item->Click(); });
        FBuilt->Objects.emplace_back(action);
    }
}

QMenu* TTBXToolbar::MenuOf(const TTBCustomItem* Item) const {
    for (const auto& [item, menu] : FBuilt->Menus)
        if (item == Item) return menu;
    return nullptr;
}

// --- popup menu -------------------------------------------------------------------------------

namespace {

// Detaches a built menu from the items and frees it once the current event is over.
void DropMenu(std::unique_ptr<QMenu>& Menu) {
    if (!Menu) return;
    QMenu* menu = Menu.release();
    for (QAction* action : menu->findChildren<QAction*>())
        action->disconnect();
    menu->hide();
    menu->deleteLater();
}

} // namespace

TTBXPopupMenu::TTBXPopupMenu() : FItems(std::make_unique<TTBRootItem>()) {
    // A menu built for items that change is dropped before it could call a freed one.
    FItems->OnTreeChanged = [this] { DropMenu(FMenu); };
}

TTBXPopupMenu::~TTBXPopupMenu() {
    FItems->OnTreeChanged = nullptr;
    DropMenu(FMenu);
}

QMenu* TTBXPopupMenu::BuildMenu() {
    DropMenu(FMenu);
    FMenu.reset(NewMenu(nullptr, *FItems));
    tkToolbars::FillMenu(FMenu.get(), *FItems);
    return FMenu.get();
}

void TTBXPopupMenu::Popup(Integer X, Integer Y) {
    if (OnPopup) OnPopup();
    BuildMenu()->popup(QPoint(X, Y));
}
