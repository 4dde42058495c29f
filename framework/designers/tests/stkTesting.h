#pragma once

// Helpers of the sticker tests: the zbarimg reader, and pages and images
// painted white.

#include "platform/toolkit/tkForms.h"

#include "testing/kvRunTool.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <string>
#include <vector>

namespace stktest {

// Text is shaped through Qt's font database, which needs the application object.
class TApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { tkForms::EnsureApplication(); }
};
inline ::testing::Environment* const ApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new TApplicationEnvironment);

// What zbarimg reads in a picture, one symbol a line joined by blanks
// (longest first); "" when nothing was found.
inline std::string Zbar(const std::string& File, const std::vector<std::string>& Options = {}) {
    std::vector<std::string> args{"zbarimg", "--quiet", "--raw"};
    args.insert(args.end(), Options.begin(), Options.end());
    args.push_back(File);
    int status = -1;
    const std::string output = kvtest::RunTool(args, status);
    std::vector<std::string> lines;
    for (size_t start = 0; start < output.size();) {
        const size_t end = std::min(output.find('\n', start), output.size());
        if (end > start) lines.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : " ") + line;
    return text;
}

inline QImage WhiteImage(int Width, int Height) {
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Pixels of the colour inside the rectangle (l, t, r, b exclusive).
inline int CountColour(const QImage& Image, QRgb Colour, int L, int T, int R, int B) {
    int count = 0;
    for (int y = std::max(T, 0); y < std::min(B, Image.height()); ++y)
        for (int x = std::max(L, 0); x < std::min(R, Image.width()); ++x)
            if (Image.pixel(x, y) == Colour) ++count;
    return count;
}

} // namespace stktest
