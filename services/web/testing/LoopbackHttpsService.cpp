#include "services/web/testing/LoopbackHttpsService.h"

#include <cstdio>
#include <stdexcept>

namespace
{
void makeCertificate(const juce::File& folder, const juce::String& name)
{
    juce::ChildProcess openssl;
    const juce::StringArray command{VOXTREL_OPENSSL,
                                    "req",
                                    "-x509",
                                    "-newkey",
                                    "ec",
                                    "-pkeyopt",
                                    "ec_paramgen_curve:prime256v1",
                                    "-nodes",
                                    "-days",
                                    "2",
                                    "-subj",
                                    "/CN=127.0.0.1",
                                    "-addext",
                                    "subjectAltName=IP:127.0.0.1",
                                    "-keyout",
                                    folder.getChildFile(name + "-key.pem").getFullPathName(),
                                    "-out",
                                    folder.getChildFile(name + ".pem").getFullPathName()};
    if (!openssl.start(command, juce::ChildProcess::wantStdErr | juce::ChildProcess::wantStdOut))
        throw std::runtime_error("LoopbackHttpsService: openssl did not start");
    const auto output = openssl.readAllProcessOutput();
    if (!openssl.waitForProcessToFinish(60000) || openssl.getExitCode() != 0)
        throw std::runtime_error("LoopbackHttpsService: openssl failed: " + output.toStdString());
}
} // namespace

LoopbackHttpsService::LoopbackHttpsService() : folder(juce::File::createTempFile("voxtrel-loopback"))
{
    start({});
}

LoopbackHttpsService::LoopbackHttpsService(WithApi) : folder(juce::File::createTempFile("voxtrel-loopback"))
{
    start({folder.getFullPathName(), credential, email, password});
}

void LoopbackHttpsService::start(const juce::StringArray& extra)
{
    if (!folder.createDirectory())
        throw std::runtime_error("LoopbackHttpsService: no temporary folder");
    makeCertificate(folder, "cert");
    makeCertificate(folder, "other");

    juce::StringArray command{VOXTREL_PYTHON, VOXTREL_LOOPBACK_HTTPS_SCRIPT, certificate().getFullPathName(),
                              folder.getChildFile("cert-key.pem").getFullPathName()};
    command.addArray(extra);
    if (!server.start(command, juce::ChildProcess::wantStdOut))
        throw std::runtime_error("LoopbackHttpsService: the service did not start");
    std::string line;
    char c = 0;
    while (server.readProcessOutput(&c, 1) == 1 && c != '\n')
        line += c;
    char keyText[400] = {};
    if (std::sscanf(line.c_str(), "PORT %d SILENT %d KEYS %399s", &port, &silentPort, keyText) != 3)
    {
        server.kill();
        throw std::runtime_error("LoopbackHttpsService: the service did not say its port: " + line);
    }
    if (!extra.isEmpty())
        keys = juce::StringArray::fromTokens(keyText, ",", "");
}

juce::Array<juce::var> LoopbackHttpsService::requests() const
{
    juce::Array<juce::var> entries;
    juce::StringArray lines;
    folder.getChildFile("log.jsonl").readLines(lines);
    for (const auto& line : lines)
        if (line.isNotEmpty())
            entries.add(juce::JSON::parse(line));
    return entries;
}

int LoopbackHttpsService::countRequests(const juce::String& path) const
{
    int count = 0;
    for (const auto& entry : requests())
        if (entry["path"].toString() == path)
            ++count;
    return count;
}

void LoopbackHttpsService::clearRequests() const
{
    folder.getChildFile("log.jsonl").deleteFile();
}

void LoopbackHttpsService::setScenarios(const juce::String& json) const
{
    // Whole or not at all: the service reads it at each request.
    const auto staged = folder.getChildFile("scenario.json.new");
    if (!staged.replaceWithText(json) || !staged.moveFileTo(folder.getChildFile("scenario.json")))
        throw std::runtime_error("LoopbackHttpsService: the scenario was not written");
}

LoopbackHttpsService::~LoopbackHttpsService()
{
    server.kill();
    server.waitForProcessToFinish(10000);
    folder.deleteRecursively();
}

juce::String LoopbackHttpsService::address(const juce::String& path) const
{
    return "https://127.0.0.1:" + juce::String(port) + path;
}

juce::String LoopbackHttpsService::silentAddress(const juce::String& path) const
{
    return "https://127.0.0.1:" + juce::String(silentPort) + path;
}

juce::MemoryBlock LoopbackHttpsService::body(std::int64_t size)
{
    juce::MemoryBlock block(static_cast<std::size_t>(size));
    auto* bytes = static_cast<std::uint8_t*>(block.getData());
    for (std::int64_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i % 251);
    return block;
}
