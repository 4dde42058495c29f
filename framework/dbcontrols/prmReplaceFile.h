#pragma once

// Replacing a file whole: the new content is written beside it and renamed
// over it, so that a failed write never leaves a cut file behind. An
// owner-only file is owner-only from its first byte.

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlScope.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>

namespace prmReplaceFile {

// vWrite writes the content to the temporary path it is given.
inline void ReplaceFile(const std::string& vPath, const std::function<void(const std::string& vTemporary)>& vWrite,
                        bool vOwnerOnly = false) {
    const std::string temporary = vPath + "." + std::to_string(::getpid()) + ".tmp";
    if (vOwnerOnly) {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) rtl::RaiseCannot<EFCreateError>("create file", temporary);
        ::close(fd);
    }
    {
        const rtl::TScopeFail removeTemporary([&temporary]() noexcept { std::remove(temporary.c_str()); });
        vWrite(temporary);
    }
    if (std::rename(temporary.c_str(), vPath.c_str()) != 0) {
        const int code = errno;
        std::remove(temporary.c_str());
        rtl::RaiseCannot<EFCreateError>("replace file", vPath, code);
    }
}

} // namespace prmReplaceFile
