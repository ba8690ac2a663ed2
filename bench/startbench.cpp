// Start-up benchmark: starts the program's probe build and the bare Qt window alternately, N times each, on each
// platform asked for; each run ends by itself once its window "TEST" is first exposed (see exposeprobe.cpp).
// Measures wall time to the first exposure and to the process's end, and peak memory (max RSS from wait4), and
// reports medians and the median of the paired ratios program/bare.
// Usage: startbench [-n runs] [-p platform]... <program> <bare>
// With no -p: offscreen, and xcb too when DISPLAY is set.

#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Run
{
    double exposedMs; ///< process start to the first frame of "TEST"
    double endedMs;   ///< process start to its end
    double maxRssMiB;
};

[[noreturn]] void die(const std::string &message)
{
    std::fprintf(stderr, "startbench: %s\n", message.c_str());
    std::exit(1);
}

std::string slurp(const std::string &path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// One start of `program` on `platform` with a fresh settings home; fails loudly if it does not end by itself.
Run runOnce(const std::string &program, const std::string &platform, const std::string &scratch)
{
    const std::string home = scratch + "/home-XXXXXX";
    std::vector<char> homeName(home.begin(), home.end());
    homeName.push_back('\0');
    if (!mkdtemp(homeName.data()))
        die("cannot create a settings home: " + std::string(std::strerror(errno)));
    const std::string probeOut = scratch + "/exposed";
    const std::string log = scratch + "/log";
    std::remove(probeOut.c_str());

    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string var = *e;
        if (var.rfind("QT_QPA_PLATFORM=", 0) != 0 && var.rfind("XDG_CONFIG_HOME=", 0) != 0 &&
            var.rfind("ORVANE_PROBE_OUT=", 0) != 0)
            env.push_back(var);
    }
    env.push_back("QT_QPA_PLATFORM=" + platform);
    env.push_back("XDG_CONFIG_HOME=" + std::string(homeName.data()));
    env.push_back("ORVANE_PROBE_OUT=" + probeOut);
    std::vector<char *> envp;
    for (std::string &var : env)
        envp.push_back(var.data());
    envp.push_back(nullptr);
    std::string arg0 = program;
    char *argv[] = {arg0.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

    const auto began = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        die("cannot start " + program + ": " + std::strerror(spawned));

    // SIGCHLD is blocked in this process, so waiting for it wakes exactly at the child's end, with a time limit.
    sigset_t childEnded;
    sigemptyset(&childEnded);
    sigaddset(&childEnded, SIGCHLD);
    const timespec limit{30, 0};
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        if (done < 0)
            die("wait4: " + std::string(std::strerror(errno)));
        if (sigtimedwait(&childEnded, nullptr, &limit) < 0 && errno == EAGAIN) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            die(program + " on " + platform + " did not end within 30 s: " + slurp(log));
        }
    }
    const auto ended = Clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        die(program + " on " + platform + " ended abnormally (status " + std::to_string(status) + "): " + slurp(log));
    const std::string stamp = slurp(probeOut);
    if (stamp.empty())
        die(program + " on " + platform + " ended without its window being exposed: " + slurp(log));

    const Clock::time_point exposed{std::chrono::nanoseconds(std::stoll(stamp))};
    const auto ms = [&](Clock::time_point t) { return std::chrono::duration<double, std::milli>(t - began).count(); };
    std::filesystem::remove_all(homeName.data());
    return {ms(exposed), ms(ended), double(usage.ru_maxrss) / 1024.0};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void bench(const std::string &program, const std::string &bare, const std::string &platform, int runs,
           const std::string &scratch)
{
    // One start of each first, so that both find their libraries in the page cache.
    runOnce(program, platform, scratch);
    runOnce(bare, platform, scratch);

    std::vector<Run> p, b;
    for (int i = 0; i < runs; ++i) {
        p.push_back(runOnce(program, platform, scratch));
        b.push_back(runOnce(bare, platform, scratch));
    }
    const auto column = [](const std::vector<Run> &v, double Run::*m) {
        std::vector<double> out;
        for (const Run &r : v)
            out.push_back(r.*m);
        return out;
    };
    const auto ratio = [&](double Run::*m) {
        std::vector<double> out;
        for (std::size_t i = 0; i < p.size(); ++i)
            out.push_back(p[i].*m / b[i].*m);
        return median(out);
    };
    std::printf("platform %s, %d runs each, alternating\n", platform.c_str(), runs);
    std::printf("  %-34s %10s %10s %8s\n", "median", "program", "bare", "ratio");
    std::printf("  %-34s %10.1f %10.1f %8.3f\n", "start to first exposure (ms)", median(column(p, &Run::exposedMs)),
                median(column(b, &Run::exposedMs)), ratio(&Run::exposedMs));
    std::printf("  %-34s %10.1f %10.1f %8.3f\n", "start to exposure and end (ms)", median(column(p, &Run::endedMs)),
                median(column(b, &Run::endedMs)), ratio(&Run::endedMs));
    std::printf("  %-34s %10.1f %10.1f %8.3f\n", "peak memory, max RSS (MiB)", median(column(p, &Run::maxRssMiB)),
                median(column(b, &Run::maxRssMiB)), ratio(&Run::maxRssMiB));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    int runs = 20;
    std::vector<std::string> platforms;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-n" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "-p" && i + 1 < argc)
            platforms.emplace_back(argv[++i]);
        else
            programs.push_back(arg);
    }
    if (programs.size() != 2)
        die("usage: startbench [-n runs] [-p platform]... <program> <bare>");
    if (platforms.empty()) {
        platforms.emplace_back("offscreen");
        if (std::getenv("DISPLAY"))
            platforms.emplace_back("xcb");
    }

    std::string scratch = "/tmp/startbench-XXXXXX";
    if (const char *tmp = std::getenv("TMPDIR"))
        scratch = std::string(tmp) + "/startbench-XXXXXX";
    if (!mkdtemp(scratch.data()))
        die("cannot create a scratch folder: " + std::string(std::strerror(errno)));
    sigset_t childEnded;
    sigemptyset(&childEnded);
    sigaddset(&childEnded, SIGCHLD);
    sigprocmask(SIG_BLOCK, &childEnded, nullptr);

    for (const std::string &platform : platforms)
        bench(programs[0], programs[1], platform, runs, scratch);
    std::filesystem::remove_all(scratch);
    return 0;
}
