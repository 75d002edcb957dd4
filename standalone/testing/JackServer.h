#pragma once
// A JACK dummy server for one test: `jackd --no-realtime -n <unique name> -d dummy -r 48000 -p 512`,
// started with posix_spawn. The constructor returns once the server accepts a client (at most 10 s,
// else it throws std::runtime_error) and points JUCE's JACK client at it (JACK_DEFAULT_SERVER); the
// destructor ends it with SIGTERM and waits for it, so no exit path of a test leaves it running.

#include <sys/types.h>

#include <string>

class JackServer
{
public:
    JackServer();
    ~JackServer();
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    pid_t GetPid() const { return pid; }
    const std::string& GetName() const { return name; }

private:
    void Stop();

    std::string name;
    std::string logPath;
    pid_t pid = -1;
    bool hadDefaultServer = false;
    std::string previousDefaultServer;
};
