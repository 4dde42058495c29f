#include "framework/protocols/prmPipes.h"

#include "platform/os/osProcess.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

[[noreturn]] void NotImplemented() {
    throw EStreamError("Not Implemented");
}

} // namespace

TInputPipeStream::~TInputPipeStream() {
    if (FHandle >= 0) ::close(FHandle);
}

int32_t TInputPipeStream::Read(void* Buffer, int32_t Count) {
    if (Count <= 0) return 0;
    if (FAheadPos < FAhead.size()) {
        const size_t count = std::min(static_cast<size_t>(Count), FAhead.size() - FAheadPos);
        std::memcpy(Buffer, FAhead.data() + FAheadPos, count);
        FAheadPos += count;
        if (FAheadPos == FAhead.size()) {
            FAhead.clear();
            FAheadPos = 0;
        }
        return static_cast<int32_t>(count);
    }
    if (FEnded) return 0;
    return THandleStream::Read(Buffer, Count);
}

int32_t TInputPipeStream::Write(const void* /*Buffer*/, int32_t /*Count*/) {
    NotImplemented();
}

int64_t TInputPipeStream::Seek(int64_t /*Offset*/, TSeekOrigin /*Origin*/) {
    NotImplemented();
}

Integer TInputPipeStream::NumBytesAvailable() const {
    const size_t ahead = FAhead.size() - FAheadPos;
    return static_cast<Integer>(ahead) + (FEnded ? 0 : osProcess::BytesAvailable(FHandle));
}

bool TInputPipeStream::Drain() {
    if (FEnded) return false;
    char buffer[65536];
    ssize_t count;
    while ((count = ::read(FHandle, buffer, sizeof buffer)) < 0 && errno == EINTR) {
    }
    if (count <= 0) {
        FEnded = true;
        return false;
    }
    FAhead.append(buffer, static_cast<size_t>(count));
    return true;
}

TOutputPipeStream::~TOutputPipeStream() {
    if (FHandle >= 0) ::close(FHandle);
}

int32_t TOutputPipeStream::Read(void* /*Buffer*/, int32_t /*Count*/) {
    NotImplemented();
}

int32_t TOutputPipeStream::Write(const void* Buffer, int32_t Count) {
    if (Count <= 0) return 0;
    const long written = osProcess::WritePipe(FHandle, Buffer, static_cast<size_t>(Count));
    if (written < 0) throw EWriteError(rtl::CannotText("write to pipe", std::to_string(FHandle), errno));
    return static_cast<int32_t>(written);
}

int64_t TOutputPipeStream::Seek(int64_t /*Offset*/, TSeekOrigin /*Origin*/) {
    throw EPipeSeek("Cannot seek on pipes");
}

namespace prmPipes {

bool CreatePipeHandles(int& ReadHandle, int& WriteHandle, Cardinal /*BufferSize*/) {
    int ends[2];
    if (!osProcess::CreatePipe(ends)) return false;
    ReadHandle = ends[0];
    WriteHandle = ends[1];
    return true;
}

void CreatePipeStreams(std::unique_ptr<TInputPipeStream>& InPipe, std::unique_ptr<TOutputPipeStream>& OutPipe) {
    int readHandle = -1;
    int writeHandle = -1;
    if (!CreatePipeHandles(readHandle, writeHandle, 1024)) throw EPipeCreation("Failed to create pipe.");
    InPipe = std::make_unique<TInputPipeStream>(readHandle);
    OutPipe = std::make_unique<TOutputPipeStream>(writeHandle);
}

void WriteByte(TStream& Stream, Byte B) {
    Stream.WriteBuffer(&B, 1);
}

} // namespace prmPipes
