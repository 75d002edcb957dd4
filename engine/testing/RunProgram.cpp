#include "engine/testing/RunProgram.h"

#include "engine/testing/TempFolder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace hvsinger2::test
{
namespace
{

std::string Contents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

} // namespace

ProgramResult RunProgram(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        throw std::runtime_error("RunProgram: no program");
    const TempFolder folder("run");
    const std::string out = folder.File("stdout");
    const std::string err = folder.File("stderr");
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("RunProgram: cannot start " + arguments[0] + ": " + std::strerror(spawned));
    int status = 0;
    if (waitpid(pid, &status, 0) < 0)
        throw std::runtime_error("RunProgram: lost " + arguments[0]);
    ProgramResult result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.output = Contents(out);
    result.errors = Contents(err);
    return result;
}

} // namespace hvsinger2::test
