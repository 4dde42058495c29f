// The relay's client calls.

#include "modules/attendance/vqtdClients.h"

#include "framework/objects/prmClassesBuffer.h"
#include "framework/objects/prmClassesLogger.h"

#include <exception>
#include <mutex>

namespace {

std::mutex gSecretLock;
std::string gSecret;

std::string Or(const std::string& vValue, const char* vDefault) {
    return vValue.empty() ? std::string(vDefault) : vValue;
}

// Sends the writer's message with the secret on its request line and reads
// the answer, under the stream's lock as every exchange takes it.
void Exchange(TStreamDataWriter& vWriter) {
    vWriter.Enter();
    struct TLeave {
        TStreamDataWriter& Writer;
        ~TLeave() { Writer.Leave(); }
    } leave{vWriter};
    vWriter.DoWriteAnsi("Protocol=VQL;Command=Data;Password=" + vqtdClients::Secret() + ";\r");
    vWriter.WriteResponse();
    vWriter.ReadResponse();
}

} // namespace

namespace vqtdClients {

std::string Address(const std::string& vHost, const std::string& vPort) {
    return Or(vHost, DefaultHost) + ":" + Or(vPort, DefaultPort);
}

void SetSecret(const std::string& vSecret) {
    std::lock_guard lock(gSecretLock);
    gSecret = vSecret;
}

std::string Secret() {
    std::lock_guard lock(gSecretLock);
    return gSecret;
}

} // namespace vqtdClients

std::unique_ptr<TpdcClientSocketStream> CreateVqtdStream(const std::string& vHost, const std::string& vPort) {
    auto stream = std::make_unique<TpdcClientSocketStream>(Or(vHost, vqtdClients::DefaultHost),
                                                           Or(vPort, vqtdClients::DefaultPort));
    try {
        stream->Connect();
    } catch (const std::exception&) {
        return nullptr;
    }
    if (!stream->Connected()) return nullptr;
    return stream;
}

std::unique_ptr<TStreamDataWriter> CreateVqtdStreamData(const std::string& vName, const std::string& vHost,
                                                        const std::string& vPort) {
    std::unique_ptr<TpdcClientSocketStream> stream = CreateVqtdStream(vHost, vPort);
    if (stream == nullptr) return nullptr;
    std::unique_ptr<TStreamDataWriter> writer = TStreamDataHelper::CreateStreamData(std::move(stream), dpVQL);
    writer->SetName(vName);
    return writer;
}

std::unique_ptr<TStreamDataWriter> CreateVqtdStreamData(const std::string& vName, TpdcClientSocketStream& vSocket) {
    std::unique_ptr<TStreamDataWriter> writer = TStreamDataHelper::CreateStreamData(vSocket, dpVQL);
    writer->SetName(vName);
    return writer;
}

bool vqtdSyncData(const std::string& vHost, const std::string& vPort, TvqtdData& vData) {
    std::unique_ptr<TStreamDataWriter> writer = CreateVqtdStreamData("Sync", vHost, vPort);
    if (writer == nullptr) return false;
    writer->RegisterHeader("System", "BufferCompressed", true);
    vqtdClasses::CompressData(vData, writer->Buffer());
    Exchange(*writer);
    return writer->Response().IsOK();
}

std::unique_ptr<TvqtdData> vqtdReadAttc(const std::string& vHost, const std::string& vPort) {
    std::unique_ptr<TStreamDataWriter> writer = CreateVqtdStreamData("ReadAttc", vHost, vPort);
    if (writer == nullptr) return nullptr;
    Exchange(*writer);
    if (!writer->Response().IsOK()) return nullptr;
    auto data = rtl::New<TvqtdData>();
    const TprmBuffer& buffer = writer->Response().Buffer();
    try {
        vqtdClasses::DecompressData(buffer.Memory(), buffer.Count(), *data);
    } catch (const std::exception& error) {
        // A punch list cut short would read as a collection that lost punches.
        prmClasses::LogWriteln("ReadAttc [%s]: %s", {vqtdClients::Address(vHost, vPort), std::string(error.what())});
        return nullptr;
    }
    return data;
}

TvqtdLastData vqtdReadLast(const std::string& vHost, const std::string& vPort) {
    TvqtdLastData last;
    std::unique_ptr<TStreamDataWriter> writer = CreateVqtdStreamData("ReadLastAttc", vHost, vPort);
    if (writer == nullptr) return last;
    Exchange(*writer);
    const TStreamData& answer = writer->Response();
    if (!answer.IsOK()) return last;
    const std::string group = vqtdClients::LastGroup;
    last.ID = answer.GetAsInteger(group, "ID");
    last.Element = answer.GetAsInteger(group, "Element");
    last.Finger = answer.GetAsInteger(group, "Finger");
    last.Date = answer.GetAsDateTime(group, "Date");
    last.Name = answer.GetAsString(group, "Name");
    last.Barcode = answer.GetAsString(group, "Barcode");
    return last;
}
