#pragma once

// A caption's "&" marks the character after it as the access key ("&بحث");
// "&&" stands for one "&". What shows is the caption without the marks.

#include <string>
#include <string_view>

namespace tkAccessKeys {

inline std::string ShownCaption(std::string_view vCaption) {
    std::string shown;
    shown.reserve(vCaption.size());
    for (size_t i = 0; i < vCaption.size(); ++i) {
        if (vCaption[i] != '&')
            shown += vCaption[i];
        else if (i + 1 < vCaption.size() && vCaption[i + 1] == '&')
            shown += vCaption[++i];
    }
    return shown;
}

} // namespace tkAccessKeys
