#include "platform/rtl/rtlObjects.h"

#include "platform/rtl/rtlThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

class TShape : public TObject {
public:
    explicit TShape(int size) : Size(size) {}
    std::string ClassName() const override { return "TShape"; }
    void Created() override { CreatedRan = true; }
    virtual int Area() const { return 0; }
    int Size;
    bool CreatedRan = false;
};

class TSquare : public TShape {
public:
    using TShape::TShape;
    std::string ClassName() const override { return "TSquare"; }
    int Area() const override { return Size * Size; }
};

class TCircleish : public TShape {
public:
    using TShape::TShape;
    std::string ClassName() const override { return "TCircleish"; }
    int Area() const override { return 3 * Size * Size; }
};

using TShapes = TClassRegistry<TShape, int>;

// Registered from a static object, as a unit's source file does.
const TClassRegistrar<TShape, TSquare, int> gSquareRegistrar("TSquare");

} // namespace

TEST(rtlObjects, NewRunsCreatedAfterConstruction) {
    auto shape = rtl::New<TShape>(2);
    EXPECT_TRUE(shape->CreatedRan);
}

TEST(rtlObjects, RegistryCreatesByNameIgnoringAsciiCase) {
    auto square = TShapes::Instance().Create("tsquare", 3);
    EXPECT_EQ(square->ClassName(), "TSquare");
    EXPECT_EQ(square->Area(), 9);
    EXPECT_TRUE(square->CreatedRan);
    EXPECT_TRUE(TShapes::Instance().Contains("TSQUARE"));
    EXPECT_FALSE(TShapes::Instance().Find("TTriangle"));
    try {
        TShapes::Instance().Create("TTriangle", 1);
        ADD_FAILURE();
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), "Class TTriangle not found");
    }
}

TEST(rtlObjects, RegistryNamesFactoriesAndDuplicates) {
    TShapes& shapes = TShapes::Instance();
    shapes.Register("TCircleish", [](int size) { return std::make_unique<TCircleish>(size); });
    shapes.Register<TSquare>("TSquare"); // the same class again: nothing happens
    EXPECT_THROW(shapes.Register<TCircleish>("tsquare"), EInvalidOperation);
    EXPECT_EQ(shapes.Names(), (std::vector<std::string>{"TCircleish", "TSquare"}));
    EXPECT_EQ(shapes.Create("TCircleish", 2)->Area(), 12);
    shapes.Unregister("TCIRCLEISH");
    EXPECT_EQ(shapes.Names(), std::vector<std::string>{"TSquare"});
}

TEST(rtlObjects, RegistryIsSafeFromManyThreads) {
    class TRegisterer : public TThread {
    public:
        explicit TRegisterer(int index) : TThread(true), FIndex(index) {}
        ~TRegisterer() override { TerminateAndWait(); }

    protected:
        void Execute() override {
            const std::string name = "TShape" + std::to_string(FIndex);
            TShapes::Instance().Register(name, [](int size) { return std::make_unique<TSquare>(size); });
            for (int i = 0; i < 100; ++i)
                (void)TShapes::Instance().Create(name, i);
            TShapes::Instance().Unregister(name);
        }

    private:
        int FIndex;
    };
    std::vector<std::unique_ptr<TRegisterer>> threads;
    for (int i = 0; i < 8; ++i) {
        threads.push_back(rtl::New<TRegisterer>(i));
        threads.back()->Start();
    }
    for (auto& thread : threads)
        thread->WaitFor();
    EXPECT_EQ(TShapes::Instance().Names(), std::vector<std::string>{"TSquare"});
}
