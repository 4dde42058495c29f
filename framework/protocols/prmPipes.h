#pragma once

// Anonymous pipes as streams: the reading end (TInputPipeStream) and the
// writing end (TOutputPipeStream) of a pipe made close-on-exec by
// platform/os/osProcess, so no child started by another thread inherits it.
// Each stream owns its descriptor and closes it when destroyed.

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>

RTL_DECLARE_EXCEPTION(EPipeError, EStreamError);
RTL_DECLARE_EXCEPTION(EPipeSeek, EPipeError);
RTL_DECLARE_EXCEPTION(EPipeCreation, EPipeError);

// The reading end. Read blocks until the writer sends data or closes its end
// (then 0). Bytes taken ahead by Drain are read first.
class TInputPipeStream : public THandleStream {
public:
    explicit TInputPipeStream(int AHandle) : THandleStream(AHandle) {}
    ~TInputPipeStream() override;
    std::string ClassName() const override { return "TInputPipeStream"; }

    using TStream::Read;
    using TStream::Write;
    int32_t Read(void* Buffer, int32_t Count) override;
    // EStreamError "Not Implemented".
    int32_t Write(const void* Buffer, int32_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;

    // The bytes that a read would give now without waiting.
    Integer NumBytesAvailable() const;
    // Takes what the pipe holds now into the stream's own buffer, so that a
    // writer blocked on a full pipe goes on; one read of the descriptor, to be
    // called when poll() found it readable. False at the end of the data.
    bool Drain();
    // The writer has closed its end and Drain saw it.
    bool Ended() const { return FEnded; }

private:
    std::string FAhead; // bytes drained and not read yet
    size_t FAheadPos = 0;
    bool FEnded = false;
};

// The writing end. A reader that has gone makes Write raise EWriteError
// (never the SIGPIPE that would end this process).
class TOutputPipeStream : public THandleStream {
public:
    explicit TOutputPipeStream(int AHandle) : THandleStream(AHandle) {}
    ~TOutputPipeStream() override;
    std::string ClassName() const override { return "TOutputPipeStream"; }

    using TStream::Read;
    using TStream::Write;
    // EStreamError "Not Implemented".
    int32_t Read(void* Buffer, int32_t Count) override;
    int32_t Write(const void* Buffer, int32_t Count) override;
    // EPipeSeek "Cannot seek on pipes".
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
};

namespace prmPipes {

// One pipe whose ends are not inherited by children (close-on-exec); the
// buffer size is a suggestion the system's pipes do not take. False when the
// system has no pipe to give.
[[nodiscard]] bool CreatePipeHandles(int& ReadHandle, int& WriteHandle, Cardinal BufferSize);
// One pipe wrapped in its two streams; EPipeCreation "Failed to create pipe."
// when none can be made.
void CreatePipeStreams(std::unique_ptr<TInputPipeStream>& InPipe, std::unique_ptr<TOutputPipeStream>& OutPipe);
// Writes the one byte B to a stream.
void WriteByte(TStream& Stream, Byte B);

} // namespace prmPipes
