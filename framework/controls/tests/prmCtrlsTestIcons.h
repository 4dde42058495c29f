#pragma once

// Icon files for the tests of controls that take the application's icons:
// each holds one opaque 32-bit image at 16 and at 24 pixels, so both lists
// of the application resources stay aligned.

#include <QColor>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <string>

namespace prmCtrlsTest {

inline void PutLE(std::string& Out, uint32_t Value, int Bytes) {
    for (int i = 0; i < Bytes; ++i)
        Out.push_back(char((Value >> (8 * i)) & 0xFF));
}

// An .ico file whose two images are filled with Colour.
inline void WriteIcon(const std::string& File, QColor Colour) {
    const std::initializer_list<int> sizes{16, 24};
    std::string header, images;
    PutLE(header, 0, 2), PutLE(header, 1, 2), PutLE(header, uint32_t(sizes.size()), 2);
    uint32_t offset = 6 + 16 * uint32_t(sizes.size());
    for (int size : sizes) {
        std::string image;
        PutLE(image, 40, 4), PutLE(image, uint32_t(size), 4), PutLE(image, uint32_t(size * 2), 4);
        PutLE(image, 1, 2), PutLE(image, 32, 2);
        image.append(24, '\0');
        for (int p = 0; p < size * size; ++p)
            image.append({char(Colour.blue()), char(Colour.green()), char(Colour.red()), char(0xFF)});
        image.append(size_t(((size + 31) / 32) * 4 * size), '\0'); // the AND mask
        header.append({char(size), char(size), 0, 0});
        PutLE(header, 1, 2), PutLE(header, 32, 2), PutLE(header, uint32_t(image.size()), 4), PutLE(header, offset, 4);
        offset += uint32_t(image.size());
        images += image;
    }
    std::ofstream(File, std::ios::binary) << header << images;
}

} // namespace prmCtrlsTest
