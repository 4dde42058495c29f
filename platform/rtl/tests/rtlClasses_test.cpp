/*
 * Checks component ownership, free notifications, child listing and collection indexes. Components
 * are created under an owner and then found, handed back or released, while a watcher records the
 * removal calls it gets. The notification tests depend on scope: an inner block ends the life of
 * one side, and the code after it deals with the side that is left.
 */
#include "platform/rtl/rtlClasses.h"

#include <gtest/gtest.h>

namespace {

// Records the components it was told are going away.
class TWatcher : public TComponent {
public:
    std::vector<TComponent*> Removed;
    // Cleared on removal, so a null afterwards proves that the notification came for this very
    // component. It only observes and owns nothing.
    TComponent* Watched = nullptr;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        if (Operation == opRemove) {
            Removed.push_back(AComponent);
            if (AComponent == Watched) Watched = nullptr;
        }
    }
};

TEST(rtlClasses, OwnerFreesItsComponentsAndFindsThemByName) {
    auto owner = rtl::New<TComponent>();
    TComponent* a = TComponent::Create<TComponent>(owner.get());
    a->SetName("Alpha");
    EXPECT_EQ(a->Owner(), owner.get());
    EXPECT_EQ(owner->ComponentCount(), 1);
    EXPECT_EQ(owner->FindComponent("ALPHA"), a);
    EXPECT_EQ(owner->FindComponent(""), nullptr);
    // RemoveComponent hands ownership back to the caller: the component leaves the list with a
    // null owner and is freed when the unique_ptr goes.
    std::unique_ptr<TComponent> back = owner->RemoveComponent(a);
    EXPECT_EQ(back.get(), a);
    EXPECT_EQ(a->Owner(), nullptr);
    EXPECT_EQ(owner->ComponentCount(), 0);
}

TEST(rtlClasses, FreeNotificationTellsTheWatcherOnce) {
    TWatcher watcher;
    {
        auto watched = rtl::New<TComponent>();
        watcher.Watched = watched.get();
        watcher.FreeNotification(watched.get());
        // Registering the same pair again must not lead to a second call: Removed ends with one
        // entry.
        watcher.FreeNotification(watched.get());
    }
    EXPECT_EQ(watcher.Watched, nullptr);
    EXPECT_EQ(watcher.Removed.size(), 1u);
}

TEST(rtlClasses, AWatcherFreedFirstIsNotCalledLater) {
    auto watched = rtl::New<TComponent>();
    {
        TWatcher watcher;
        watcher.FreeNotification(watched.get());
    }
    watched.reset(); // would touch the freed watcher if it were still listed
    SUCCEED();
}

TEST(rtlClasses, ChildrenAreTheOwnedComponentsButNotSubComponents) {
    auto root = rtl::New<TComponent>();
    TComponent* plain = TComponent::Create<TComponent>(root.get());
    TComponent* part = TComponent::Create<TComponent>(root.get());
    part->SetSubComponent(true);
    std::vector<TComponent*> children;
    root->GetChildren([&](TComponent* child) { children.push_back(child); }, root.get());
    EXPECT_EQ(children, std::vector<TComponent*>{plain});
    children.clear();
    // With a null root no child is reported, although root still owns two components.
    root->GetChildren([&](TComponent* child) { children.push_back(child); }, nullptr);
    EXPECT_TRUE(children.empty());
}

class TLine : public TCollectionItem {
public:
    std::string ClassName() const override { return "TLine"; }
    Integer Width = 0;
};

TEST(rtlClasses, CollectionMakesItemsOfItsClass) {
    TOwnedCollection<TLine> lines("TLine");
    TLine* first = lines.Add();
    TLine* second = lines.Add();
    EXPECT_EQ(lines.Count(), 2);
    EXPECT_EQ(second->Index(), 1);
    EXPECT_EQ(first->Collection(), &lines);
    EXPECT_EQ(lines.ItemClassName(), "TLine");
    lines.Delete(0);
    // An index is a position, so deleting item 0 moves the second item from 1 to 0.
    EXPECT_EQ(second->Index(), 0);
    TLine loose;
    EXPECT_EQ(loose.Index(), -1);
}

} // namespace
