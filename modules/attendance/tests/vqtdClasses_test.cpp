// The relay's profile through its object text and zlib, as the calls carry it.
#include "modules/attendance/vqtdClasses.h"

#include "framework/objects/prmClassesBuffer.h"

#include "platform/rtl/rtlStreams.h"

#include <gtest/gtest.h>

namespace {

// Comparing this text whole covers each list and property it holds, so a test can pin fields it
// does not assert one by one.
std::string Text(TvqtdData& vData) {
    return vData.GetAsString();
}

// The source is left alone, so it can be compared with the result. The compressed buffer is freed
// on return, and the assertions then read the new object after those bytes are gone.
std::unique_ptr<TvqtdData> RoundTrip(TvqtdData& vData) {
    auto buffer = rtl::New<TprmBuffer>();
    vqtdClasses::CompressData(vData, *buffer);
    auto back = rtl::New<TvqtdData>();
    vqtdClasses::DecompressData(buffer->Memory(), buffer->Count(), *back);
    return back;
}

// 300 characters are more than a one-byte length can count (255), so a name cut or wrapped at that
// size shows as a mismatch.
const std::string LongName(300, 'x');

TEST(vqtdClasses, AnEmptyProfileKeepsItsThreeListsInOrder) {
    auto data = rtl::New<TvqtdData>();
    const std::string text = Text(*data);
    const size_t elements = text.find("Elements");
    const size_t fingers = text.find("Fingers");
    const size_t punches = text.find("AttcItems");
    // A failed find gives npos, the largest size_t, which would pass the order checks below: a
    // missing "Fingers" would still be greater than "Elements". Presence is therefore asserted
    // first.
    ASSERT_NE(elements, std::string::npos) << text;
    ASSERT_NE(fingers, std::string::npos) << text;
    ASSERT_NE(punches, std::string::npos) << text;
    EXPECT_LT(elements, fingers);
    // The exact text fixes the form of an empty list, spaces and last newline included, so a
    // change in the writer's layout fails here.
    EXPECT_EQ(text, "TvqtdData {\n  Elements =  { \n  }\n  Fingers =  { \n  }\n  AttcItems =  { \n  }\n}\n");
    EXPECT_LT(fingers, punches);

    auto back = RoundTrip(*data);
    EXPECT_EQ(back->Elements().Count(), 0);
    EXPECT_EQ(back->Fingers().Count(), 0);
    EXPECT_EQ(back->AttcItems().Count(), 0);
    EXPECT_EQ(Text(*back), text);
}

TEST(vqtdClasses, TheSyncPayloadComesBackUnchanged) {
    auto data = rtl::New<TvqtdData>();
    data->Elements().RegisterItem(1002, "E-1002", "عبدالله الشهري", "1002");
    // The largest signed 32-bit id, an empty code and barcode, and the long name share one item,
    // to test the ends of the ranges together.
    data->Elements().RegisterItem(2147483647, "", LongName, "");
    data->Fingers().RegisterItem(1002, 3, "AAECAwQ=");
    // Braces also delimit objects in the profile's text, so this template must come back as data
    // and not close its item early.
    data->Fingers().RegisterItem(1002, 7, "BwcH'؛'{}");
    auto back = RoundTrip(*data);
    ASSERT_EQ(back->Elements().Count(), 2);
    EXPECT_EQ(back->Elements().Items(0)->ID(), 1002);
    EXPECT_EQ(back->Elements().Items(0)->Code(), "E-1002");
    EXPECT_EQ(back->Elements().Items(0)->Name(), "عبدالله الشهري");
    EXPECT_EQ(back->Elements().Items(0)->Barcode(), "1002");
    EXPECT_EQ(back->Elements().Items(1)->ID(), 2147483647);
    EXPECT_EQ(back->Elements().Items(1)->Name(), LongName);
    ASSERT_EQ(back->Fingers().Count(), 2) << "two fingers of one employee are two items";
    EXPECT_EQ(back->Fingers().Items(1)->Element(), 1002);
    EXPECT_EQ(back->Fingers().Items(1)->Finger(), 7);
    EXPECT_EQ(back->Fingers().Items(1)->FMD(), "BwcH'؛'{}");
    EXPECT_EQ(back->AttcItems().Count(), 0);
    // This also covers what is not asserted above, such as the first finger's template.
    EXPECT_EQ(Text(*back), Text(*data));
}

TEST(vqtdClasses, PunchesKeepTheirTimeAndAnyItemClassReadsAsTheListsOwn) {
    auto data = rtl::New<TvqtdData>();
    // 07:58:13 is 28693/86400 of a day, which has no finite binary form, so a date written with
    // too few digits would come back different.
    const TDateTime at = rtl::EncodeDateTime(2024, 3, 4, 7, 58, 13, 0);
    data->AttcItems().RegisterItem(1, 1002, 3, at, "1002");
    data->AttcItems().RegisterItem(2, 99, 1, at + 1, "");
    std::string text = Text(*data);
    // Only the first item is renamed; the second keeps its class name for comparison. The 13
    // characters replaced are the name alone, so the brace after it stays.
    const size_t item = text.find("TvqtdAttcItem {");
    ASSERT_NE(item, std::string::npos) << text;
    text.replace(item, 13, "TSomethingElse");
    auto back = rtl::New<TvqtdData>();
    back->SetAsString(text);
    ASSERT_EQ(back->AttcItems().Count(), 2);
    // The list decides the class of its items, whatever name the text gives.
    EXPECT_EQ(back->AttcItems().Items(0)->ClassName(), "TvqtdAttcItem");
    EXPECT_EQ(back->AttcItems().Items(0)->ID(), 1);
    EXPECT_DOUBLE_EQ(back->AttcItems().Items(0)->Date(), at);
    EXPECT_EQ(back->AttcItems().Items(1)->Barcode(), "");
    EXPECT_EQ(back->AttcItems().Items(1)->Element(), 99);
}

TEST(vqtdClasses, ClearingTheLastPunchLeavesZerosAndEmptyTexts) {
    // Each field starts with a value other than its cleared one, so a field that Clear skips is
    // noticed.
    TvqtdLastData last{7, 1002, 3, rtl::EncodeDate(2024, 3, 4), "سعد", "1002"};
    last.Clear();
    EXPECT_EQ(last.ID, 0);
    EXPECT_EQ(last.Element, 0);
    EXPECT_EQ(last.Finger, 0);
    EXPECT_DOUBLE_EQ(last.Date, 0);
    EXPECT_EQ(last.Name, "");
    EXPECT_EQ(last.Barcode, "");
}

TEST(vqtdClasses, BytesThatDoNotInflateRaise) {
    auto data = rtl::New<TvqtdData>();
    data->Elements().RegisterItem(1, "1", "a", "1");
    auto buffer = rtl::New<TprmBuffer>();
    vqtdClasses::CompressData(*data, *buffer);
    const Byte garbage[] = {0x78, 0x9c, 1, 2, 3, 4, 5};
    auto back = rtl::New<TvqtdData>();
    EXPECT_ANY_THROW(vqtdClasses::DecompressData(garbage, sizeof garbage, *back));
    // Half of a good stream starts correctly, so the missing end itself has to raise.
    EXPECT_ANY_THROW(vqtdClasses::DecompressData(buffer->Memory(), buffer->Count() / 2, *back)) << "cut short";
}

TEST(vqtdClasses, ASyncPayloadReadsStrictlyAndWithinItsLimit) {
    auto data = rtl::New<TvqtdData>();
    data->Elements().RegisterItem(1002, "E-1002", "عبدالله الشهري", "1002");
    data->Fingers().RegisterItem(1002, 3, "AAECAwQ=");
    auto buffer = rtl::New<TprmBuffer>();
    vqtdClasses::CompressData(*data, *buffer);
    auto back = rtl::New<TvqtdData>();
    vqtdClasses::DecodeSyncData(buffer->Memory(), buffer->Count(), *back);
    EXPECT_EQ(Text(*back), Text(*data));

    TMemoryStream written;
    data->SaveToStream(written);
    // The limit counts the inflated bytes, not the compressed ones. It is inclusive: size - 1
    // raises and size passes.
    const Int64 size = written.Size();
    auto capped = rtl::New<TvqtdData>();
    EXPECT_THROW(vqtdClasses::DecompressData(buffer->Memory(), buffer->Count(), *capped, size - 1), EvqtdPayloadError);
    EXPECT_THROW(vqtdClasses::DecodeSyncData(buffer->Memory(), buffer->Count(), *capped, size - 1), EvqtdPayloadError);
    // A fresh object, since the failed calls were handed the other one.
    auto exact = rtl::New<TvqtdData>();
    EXPECT_NO_THROW(vqtdClasses::DecodeSyncData(buffer->Memory(), buffer->Count(), *exact, size));
}

} // namespace
