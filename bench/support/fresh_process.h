#pragma once
// The start-up and memory benchmarks measure in a process of their own: this program run
// again with a variable that tells it what to measure, answering "name=value" fields on
// its standard output. The helpers here spawn it and read the answer.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace korvo::bench {

inline std::int64_t monotonic_ns()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The number after field ("name=") in the answer, the last one given; -1 when missing.
inline double answer_field(const std::string& answer, const char* field)
{
    const std::size_t at = answer.rfind(field);
    return at == std::string::npos ? -1 : std::atof(answer.c_str() + at + std::strlen(field));
}

// Runs the program with the variables set (replacing any of the same names) and answers
// what it printed; empty when it could not start or did not exit with 0. When
// clock_variable is given, it carries the monotonic clock's reading (ns) taken just before
// the spawn, so the child can measure its start-up from there.
inline std::string run_program(const std::string& program,
                               const std::vector<std::pair<std::string, std::string>>& variables,
                               const char* clock_variable = nullptr)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    auto is_replaced = [&](const char* entry) {
        const auto named = [entry](const std::string& name) {
            return std::strncmp(entry, name.c_str(), name.size()) == 0 && entry[name.size()] == '=';
        };
        if (clock_variable && named(clock_variable))
            return true;
        for (const auto& variable : variables)
            if (named(variable.first))
                return true;
        return false;
    };
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e)
        if (!is_replaced(*e))
            env_text.emplace_back(*e);
    for (const auto& [name, value] : variables)
        env_text.push_back(name + "=" + value);
    if (clock_variable)
        env_text.emplace_back();
    std::vector<char*> env;
    for (std::string& e : env_text)
        env.push_back(e.data());
    env.push_back(nullptr);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};
    if (clock_variable) {
        env_text.back() = std::string(clock_variable) + "=" + std::to_string(monotonic_ns());
        env[env_text.size() - 1] = env_text.back().data();
    }
    pid_t child = 0;
    const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string answer;
    char buffer[256];
    for (ssize_t n; !failed && (n = read(out[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, std::size_t(n));
    close(out[0]);
    int status = 0;
    if (failed || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return answer;
}

// The same with this program itself.
inline std::string run_this_program_again(const std::vector<std::pair<std::string, std::string>>& variables,
                                          const char* clock_variable = nullptr)
{
    return run_program("/proc/self/exe", variables, clock_variable);
}

} // namespace korvo::bench
