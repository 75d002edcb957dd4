/*
 * Runs a private jackd with the dummy driver for the lifetime of one object. The constructor
 * builds the arguments and environment, spawns the server, redirects the default server variable
 * to it and probes until a client gets in. Stop undoes this, from the destructor or from the
 * constructor's own failure path.
 */
#include "standalone/testing/JackServer.h"

#include <jack/jack.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace
{

// Tells apart servers started by one process; the process id in the name tells apart processes
// running at once.
std::atomic<int> serversStarted{0};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool AcceptsClient(const std::string& server)
{
    jack_status_t status{};
    // Without JackNoStartServer the probe could launch a server itself and so succeed without the
    // one being waited for.
    jack_client_t* client = jack_client_open(
        "voxtrel-probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status, server.c_str());
    if (client == nullptr)
        return false;
    jack_client_close(client);
    return true;
}

} // namespace

JackServer::JackServer()
{
    // The first server of process 4321 gets a name ending in 4321-0, the second one in 4321-1.
    name = "voxtrel-test-" + std::to_string(::getpid()) + "-" + std::to_string(serversStarted++);
    logPath = "/tmp/" + name + ".log";

    std::vector<std::string> arguments = {"jackd", "--no-realtime", "-n", name, "-d", "dummy",
                                          "-r",    "48000",         "-p", "512"};
    // These pointers refer to the strings in the vector above, which must not change until the
    // spawn call is done.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // The server's own environment: no desktop session to ask for the audio device.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.emplace_back(*entry);
    environment.emplace_back("JACK_NO_AUDIO_RESERVATION=1");
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Must follow the redirection of standard output, so that both streams end up in the log.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const int spawned = posix_spawnp(&pid, "jackd", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
    {
        pid = -1;
        throw std::runtime_error("JackServer: jackd could not be started (./setup installs jackd2)");
    }

    // The flag keeps a variable that was set but empty apart from one that was not set, so Stop
    // can restore either.
    if (const char* previous = std::getenv("JACK_DEFAULT_SERVER"))
    {
        hadDefaultServer = true;
        previousDefaultServer = previous;
    }
    ::setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!AcceptsClient(name))
    {
        int status = 0;
        // With WNOHANG, waitpid gives 0 while the server runs. Once it gives the pid the child is
        // reaped and the number may be reused, so pid is cleared to keep Stop from signalling it.
        const bool exited = ::waitpid(pid, &status, WNOHANG) == pid;
        if (exited)
            pid = -1;
        if (exited || std::chrono::steady_clock::now() >= deadline)
        {
            // The log is read before Stop deletes it. Stop is called by hand because a constructor
            // that throws gets no destructor call.
            const auto log = ReadFile(logPath);
            Stop();
            throw std::runtime_error("JackServer: jackd " + name +
                                     (exited ? " exited" : " accepted no client in 10 s") + ":\n" + log);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

JackServer::~JackServer()
{
    Stop();
}

void JackServer::Stop()
{
    if (pid > 0)
    {
        ::kill(pid, SIGTERM);
        int status = 0;
        // A server that ignores SIGTERM for 10 s is killed, so that a test never hangs here.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Polls instead of blocking, so the deadline can be checked between attempts.
        while (::waitpid(pid, &status, WNOHANG) != pid)
        {
            if (std::chrono::steady_clock::now() >= deadline)
            {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid = -1;
    }
    if (hadDefaultServer)
        ::setenv("JACK_DEFAULT_SERVER", previousDefaultServer.c_str(), 1);
    else
        ::unsetenv("JACK_DEFAULT_SERVER");
    hadDefaultServer = false;
    if (!logPath.empty())
        ::unlink(logPath.c_str());
}
