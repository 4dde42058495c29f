#pragma once

// A descriptor typed into the descriptors card as a firm's administrator
// makes it: the card opened from the general cards' menu entry
// "DescriptorsCard", a new record named, its type picked in the type box by
// the title the box shows, the classes it describes ticked in the card's
// classes grid by the space bar, saved.

#include "modules/stock/plugin/tests/stockplugBillScreenTesting.h"
#include "modules/stock/plugin/tests/stockplugCardsTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"

#include "core/model/vqeClasses.h"
#include "core/screens/vqeDscCards.h"
#include "core/session/vqeMain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stpwtest {

// The descriptor vName of type vType ("Text", "Text.Phone") describing the
// classes vClasses ("Materials", "Accounts"), typed into the descriptors
// card; its id, 0 when it was not saved.
inline Int64 TypeDescriptor(TvqeMainForm& vMain, const std::string& vName, const std::string& vType,
                            const std::vector<std::string>& vClasses) {
    TprmDBForm* card = OpenCard(vMain, "DescriptorsCard", "TDescriptorsCardForm");
    auto* descriptors = dynamic_cast<TDescriptorsCardForm*>(card);
    EXPECT_NE(descriptors, nullptr) << "the general cards' entry opened the descriptors card";
    if (descriptors == nullptr) return 0;
    NewCard(*card, vName);
    const TvqeDscTypeItem* type = vqeDscTypes().FindType(vType);
    EXPECT_NE(type, nullptr) << vType;
    if (type != nullptr) {
        ChooseIn(*card, "TypeEdit", type->Title());
        const TvqeDscTypeItem* chosen = descriptors->TypeEdit.SelectedType();
        EXPECT_TRUE(chosen != nullptr && chosen->Guid() == vType) << "the type box took " << type->Title();
    }
    TvqeDscGuidsGrid& classes = descriptors->GuidsGrid;
    for (const std::string& name : vClasses) {
        Integer row = -1;
        for (Integer i = 0; i < classes.RowCount() && row < 0; ++i)
            if (classes.Columns()->GetForceRows(i)->Name() == name) row = i;
        EXPECT_GE(row, 0) << "the classes grid lists " << name << " among " << [&] {
            std::string names;
            for (Integer i = 0; i < classes.RowCount(); ++i)
                names += " " + classes.Columns()->GetForceRows(i)->Name();
            return names;
        }();
        if (row < 0) continue;
        classes.SetCurCell(row, classes.CheckedCol()->VisibleIndex(), false, false);
        vqetest::WalkSettle();
        Key(classes, Qt::Key_Space, QStringLiteral(" "));
    }
    EXPECT_EQ(classes.CheckedGuids(), "{" + [&] {
        std::string names;
        for (const std::string& name : vClasses)
            names += (names.empty() ? "" : ",") + name;
        return names;
    }() + "}") << "the space bar ticked the classes";
    const bool saved = SaveCard(*card);
    EXPECT_TRUE(saved) << vName;
    const Int64 id = saved ? card->ID() : 0;
    CloseCard(*card);
    return id;
}

} // namespace stpwtest
