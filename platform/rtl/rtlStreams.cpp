/*
 * Moves bytes between callers and files, descriptors or memory blocks. The base class builds exact
 * transfers, array transfers, size lookup and copying on the Read, Write and Seek that a concrete
 * stream supplies. Handle streams pass those calls to the operating system, while memory streams
 * serve them from a block described by FMemory, FSize and FPosition. The growable stream keeps its
 * bytes in FData, so FMemory and FSize must be set again whenever FData changes its size or moves.
 */
#include "platform/rtl/rtlStreams.h"

#include "platform/rtl/rtlExceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Exact transfers of 64-bit counts go through the 32-bit Read/Write in pieces.
constexpr int64_t kMaxPiece = int64_t{1} << 30;
// Work block of CopyFrom.
constexpr int64_t kCopyBufferSize = 0xF000;

// The negative tests come first because the casts to size_t would turn a negative value into a
// huge one. With an array of 10 bytes, offset 8 and count 4 need 12: a write raises, while a read
// passes mayGrow and the caller enlarges the array.
void CheckBytesRange(size_t arraySize, int32_t offset, int32_t count, bool mayGrow) {
    if (offset < 0 || count < 0 || (!mayGrow && static_cast<size_t>(offset) + static_cast<size_t>(count) > arraySize))
        throw EArgumentOutOfRangeException("Argument out of range");
}

// What a handle is open on, for error texts: the path of a file, or
// "socket:[...]" and the like; "handle N" when the system does not say.
std::string HandleName(int handle) {
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(handle);
    // readlink adds no terminating zero, so the text is built from the returned length. A length
    // equal to the buffer size may mean a cut-off path and falls back to the handle number.
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return "handle " + std::to_string(handle);
    return std::string(target, static_cast<size_t>(length));
}

} // namespace

// --- TStream -----------------------------------------------------------------

int32_t TStream::Read(TBytes& buffer, int32_t offset, int32_t count) {
    CheckBytesRange(buffer.size(), offset, count, true);
    const size_t needed = static_cast<size_t>(offset) + static_cast<size_t>(count);
    // The array grows before the read and is not cut back afterwards, so the return value, not the
    // array size, tells how many bytes arrived.
    if (buffer.size() < needed) buffer.resize(needed);
    return count == 0 ? 0 : Read(buffer.data() + offset, count);
}

int32_t TStream::Write(const TBytes& buffer, int32_t offset, int32_t count) {
    CheckBytesRange(buffer.size(), offset, count, false);
    return count == 0 ? 0 : Write(buffer.data() + offset, count);
}

// Works through three seeks and puts the old position back, so the stream must be able to seek.
int64_t TStream::Size() {
    const int64_t position = Seek(0, soCurrent);
    const int64_t size = Seek(0, soEnd);
    Seek(position, soBeginning);
    return size;
}

void TStream::SetSize(int64_t /*newSize*/) {
    throw EStreamError(ClassName() + " cannot change its size");
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        // A piece is at most 2^30 bytes and so fits the int32_t count of Read. A request for 2.5
        // GiB becomes pieces of 1, 1 and 0.5 GiB.
        const auto piece = static_cast<int32_t>(std::min(count, kMaxPiece));
        if (Read(bytes, piece) != piece) {
            ReadError();
            // An overriding ReadError may return instead of throwing; leaving here keeps the loop
            // from going on after a short piece.
            return;
        }
        bytes += piece;
        count -= piece;
    }
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    while (count > 0) {
        const auto piece = static_cast<int32_t>(std::min(count, kMaxPiece));
        if (Write(bytes, piece) != piece) {
            WriteError();
            return;
        }
        bytes += piece;
        count -= piece;
    }
}

void TStream::ReadBuffer(TBytes& buffer, int32_t offset, int32_t count) {
    CheckBytesRange(buffer.size(), offset, count, true);
    const size_t needed = static_cast<size_t>(offset) + static_cast<size_t>(count);
    if (buffer.size() < needed) buffer.resize(needed);
    ReadBuffer(buffer.data() + offset, count);
}

void TStream::WriteBuffer(const TBytes& buffer, int32_t offset, int32_t count) {
    CheckBytesRange(buffer.size(), offset, count, false);
    WriteBuffer(buffer.data() + offset, count);
}

// A count of 100000 moves as 61440 and then 38560 bytes. Both sides use the exact transfers, whose
// default hooks raise on a short piece. An empty source copied with count 0 gives a count of 0,
// skips the loop and returns 0.
int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    if (count <= 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min(count, kCopyBufferSize)));
    int64_t left = count;
    while (left > 0) {
        const int64_t piece = std::min(left, kCopyBufferSize);
        source.ReadBuffer(buffer.data(), piece);
        WriteBuffer(buffer.data(), piece);
        left -= piece;
    }
    return count;
}

void TStream::ReadError() {
    throw EReadError("Stream read error");
}

void TStream::WriteError() {
    throw EWriteError("Stream write error");
}

// --- THandleStream -----------------------------------------------------------

int32_t THandleStream::Read(void* buffer, int32_t count) {
    // A negative count must stop here, since the cast to size_t below would make it enormous.
    if (count <= 0) return 0;
    for (;;) {
        const ssize_t done = ::read(FHandle, buffer, static_cast<size_t>(count));
        if (done >= 0) return static_cast<int32_t>(done);
        // A call interrupted by a signal before it moved any data is simply repeated; other errors
        // raise.
        if (errno != EINTR) rtl::RaiseCannot<EReadError>("read from", HandleName(FHandle));
    }
}

int32_t THandleStream::Write(const void* buffer, int32_t count) {
    if (count <= 0) return 0;
    for (;;) {
        const ssize_t done = ::write(FHandle, buffer, static_cast<size_t>(count));
        if (done >= 0) return static_cast<int32_t>(done);
        if (errno != EINTR) rtl::RaiseCannot<EWriteError>("write to", HandleName(FHandle));
    }
}

int64_t THandleStream::Seek(int64_t offset, TSeekOrigin origin) {
    // Indexed by the value of TSeekOrigin, so the entries must stay in the order soBeginning,
    // soCurrent, soEnd.
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    const off_t result = ::lseek(FHandle, static_cast<off_t>(offset), kWhence[origin]);
    if (result < 0) rtl::RaiseCannot<EStreamError>("seek in", HandleName(FHandle));
    return result;
}

void THandleStream::SetSize(int64_t newSize) {
    if (::ftruncate(FHandle, static_cast<off_t>(newSize)) != 0)
        rtl::RaiseCannot("set the size of", HandleName(FHandle));
    // ftruncate leaves the file offset alone, so the position has to be moved separately.
    Seek(newSize, soBeginning);
}

// --- TFileStream -------------------------------------------------------------

namespace {

int AccessFlags(uint16_t mode) {
    // fmCreate has its two low bits clear, so the switch below would take it for fmOpenRead; it
    // has to be tested first. O_TRUNC is left out because the constructor truncates only once it
    // holds the lock.
    if ((mode & fmCreate) == fmCreate) return O_RDWR | O_CREAT;
    switch (mode & 0x0003) {
    case fmOpenWrite:
        return O_WRONLY;
    case fmOpenReadWrite:
        return O_RDWR;
    default:
        return O_RDONLY;
    }
}

// The flock that stands for a share mode; 0 for modes that take none.
int ShareLock(uint16_t mode) {
    switch (mode & 0x00F0) {
    case fmShareExclusive:
        // LOCK_NB makes flock fail at once when another opener holds a conflicting lock, instead
        // of waiting for it.
        return LOCK_EX | LOCK_NB;
    case fmShareDenyWrite:
        return LOCK_SH | LOCK_NB;
    default:
        return 0;
    }
}

} // namespace

// The handle starts as -1 so that fail can tell whether there is a descriptor to close. The steps
// must stay in this order: open, reject directories, lock, truncate.
TFileStream::TFileStream(const std::string& fileName, uint16_t mode, uint32_t rights)
    : THandleStream(-1), FFileName(fileName) {
    const bool create = (mode & fmCreate) == fmCreate;
    // The destructor does not run for an object whose constructor throws, so the descriptor is
    // closed here. The error code arrives by value, which keeps it from being overwritten by
    // close.
    auto fail = [&](int code) -> void {
        if (FHandle >= 0) ::close(FHandle);
        if (create) rtl::RaiseCannot<EFCreateError>("create file", fileName, code);
        rtl::RaiseCannot<EFOpenError>("open file", fileName, code);
    };
    // rights matters when the file is created, and the process umask still removes bits from it.
    FHandle = ::open(fileName.c_str(), AccessFlags(mode) | O_CLOEXEC, static_cast<mode_t>(rights));
    if (FHandle < 0) fail(errno);
    // A directory opens for reading on Linux but is no file to stream.
    if (struct stat info{}; ::fstat(FHandle, &info) == 0 && S_ISDIR(info.st_mode)) fail(EISDIR);
    // The lock is taken before truncating, so a locked file keeps its content.
    if (const int lock = ShareLock(mode); lock != 0 && ::flock(FHandle, lock) != 0) fail(errno);
    if (create && ::ftruncate(FHandle, 0) != 0) fail(errno);
}

// THandleStream leaves its descriptor to the caller, so closing belongs here. Closing this
// descriptor also gives up the flock unless a duplicate of it is still open.
TFileStream::~TFileStream() {
    if (FHandle >= 0) ::close(FHandle);
}

// --- TCustomMemoryStream -----------------------------------------------------

int32_t TCustomMemoryStream::Read(void* buffer, int32_t count) {
    // Seek accepts positions outside the block, so both ends are tested before any pointer is
    // formed. With size 10 and position 8, a request for 5 bytes returns 2 and the next one
    // returns 0.
    if (FPosition < 0 || count <= 0 || FPosition >= FSize) return 0;
    const int64_t done = std::min<int64_t>(count, FSize - FPosition);
    std::memcpy(buffer, FMemory + FPosition, static_cast<size_t>(done));
    FPosition += done;
    return static_cast<int32_t>(done);
}

int32_t TCustomMemoryStream::Write(const void* /*buffer*/, int32_t /*count*/) {
    // Taking no bytes makes WriteBuffer see a short transfer and call WriteError for any positive
    // count.
    return 0;
}

int64_t TCustomMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    switch (origin) {
    case soBeginning:
        FPosition = offset;
        break;
    case soCurrent:
        FPosition += offset;
        break;
    case soEnd:
        FPosition = FSize + offset;
        break;
    }
    return FPosition;
}

void TCustomMemoryStream::SaveToStream(TStream& stream) {
    // Writes the whole block whatever the position is, and leaves the position unchanged.
    stream.WriteBuffer(FMemory, FSize);
}

void TCustomMemoryStream::SaveToFile(const std::string& fileName) {
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}

// --- TMemoryStream -----------------------------------------------------------

void TMemoryStream::Resize(int64_t newSize) {
    if (newSize > static_cast<int64_t>(FData.capacity())) {
        // Grow by half again at least, so that a run of small writes costs
        // amortised constant time per byte.
        const int64_t grown = static_cast<int64_t>(FData.capacity()) * 3 / 2;
        FData.reserve(static_cast<size_t>(std::max(newSize, grown)));
    }
    // Resizing within the reserved capacity does not move the block. A capacity of 100 and a new
    // size of 101 reserve 150 bytes, so the next 49 single-byte writes need no new block.
    FData.resize(static_cast<size_t>(newSize)); // new bytes are zero
    // The vector may have moved its bytes; without this FMemory would point to the freed block.
    // Pointers obtained earlier from Memory() can become invalid in the same way.
    SetPointer(FData.data(), newSize);
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
    if (FPosition < 0 || count <= 0) return 0;
    const int64_t end = FPosition + count;
    // Only a write past the end resizes, so overwriting in the middle keeps the tail. With size 4,
    // position 6 and count 2 the size becomes 8 and bytes 4 and 5 stay zero.
    if (end > FSize) Resize(end);
    std::memcpy(FMemory + FPosition, buffer, static_cast<size_t>(count));
    FPosition = end;
    return count;
}

void TMemoryStream::SetSize(int64_t newSize) {
    if (newSize < 0) throw EStreamError("Invalid stream size");
    Resize(newSize);
    if (FPosition > newSize) FPosition = newSize;
}

// A capacity between the size and the present capacity changes nothing, because neither resize nor
// reserve on a vector hands memory back when asked for less.
void TMemoryStream::SetCapacity(int64_t capacity) {
    if (capacity < 0) throw EStreamError("Invalid stream size");
    if (capacity < FSize) SetSize(capacity);
    if (capacity > static_cast<int64_t>(FData.capacity())) FData.reserve(static_cast<size_t>(capacity));
    SetPointer(FData.data(), FSize);
}

void TMemoryStream::Clear() {
    // Swapping with an empty array releases the memory, which clear() on the vector would keep as
    // capacity.
    TBytes().swap(FData);
    SetPointer(nullptr, 0);
    FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& stream) {
    stream.SetPosition(0);
    const int64_t count = stream.Size();
    // The position stays where it was if it still lies within the new size; otherwise SetSize
    // moves it to the end.
    SetSize(count);
    if (count != 0) stream.ReadBuffer(FMemory, count);
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

// --- TBytesStream, TStringStream ---------------------------------------------

TBytesStream::TBytesStream(TBytes bytes) {
    // FData takes the array over first, and the pointer is then read from FData itself. The
    // position stays 0, so a first write overwrites the initial content.
    FData = std::move(bytes);
    SetPointer(FData.data(), static_cast<int64_t>(FData.size()));
}

TStringStream::TStringStream(std::string_view text) : TBytesStream(TBytes(text.begin(), text.end())) {}

std::string TStringStream::DataString() const {
    return std::string(FData.begin(), FData.end());
}

void TStringStream::WriteString(std::string_view text) {
    WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

// Counts bytes, not characters, so a count that ends inside a multi-byte UTF-8 character splits
// it. The position advances by the bytes returned.
std::string TStringStream::ReadString(int32_t count) {
    if (count <= 0 || FPosition < 0 || FPosition >= FSize) return {};
    const int64_t length = std::min<int64_t>(count, FSize - FPosition);
    std::string result(reinterpret_cast<const char*>(FMemory + FPosition), static_cast<size_t>(length));
    FPosition += length;
    return result;
}
