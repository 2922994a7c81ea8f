// kv-test-session [--remove DIR] -- COMMAND [ARG...]
//
// Runs one test so that everything it starts ends with it, and nothing else
// is ever signalled. The process that starts this (ctest's child) stays in
// its caller's process group and only waits: an interrupt from a terminal or
// ctest's kill at the time limit reaches it there. The command itself runs
// under a keeper that stands outside that process tree, in a session of its
// own, as the child subreaper of everything below it: a daemon that forks
// away from its parent becomes the keeper's child.
//
// The test ends when its command ends, when the front process ends, or when
// the front's parent (ctest) is gone. The keeper then ends whatever is left
// below it, SIGTERM first and SIGKILL after a grace period, and signals only
// its own children that it has not reaped yet: such a number cannot have been
// given to another process. It removes DIR, and the front exits with the
// command's status (a signal as 128 + n).
#include <sys/prctl.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// What a daemon gets to end by itself before it is killed; after that, how
// long the keeper goes on killing what appears before it gives up (only a
// process stuck in the kernel outlasts SIGKILL).
constexpr milliseconds graceTime{5000};
constexpr milliseconds killTime{20000};

std::optional<std::string> readFileIfAny(const std::string &path)
{
    std::string out;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buffer, size_t(n));
    }
    close(fd);
    return out;
}

std::string readFile(const std::string &path) { return readFileIfAny(path).value_or(std::string()); }

std::optional<long> parseNumber(const std::string &text)
{
    const char *begin = text.c_str();
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    char *end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (end == begin || errno != 0)
        return std::nullopt;
    return value;
}

// The keeper's children as the kernel lists them, or, where it does not,
// from every process's parent field.
std::vector<pid_t> children()
{
    std::vector<pid_t> out;
    const pid_t self = getpid();
    if (const auto list = readFileIfAny("/proc/self/task/" + std::to_string(self) + "/children")) {
        size_t at = 0;
        while (at < list->size()) {
            const size_t next = list->find(' ', at);
            if (const auto pid = parseNumber(list->substr(at, next - at)); pid && *pid > 0)
                out.push_back(pid_t(*pid));
            at = next == std::string::npos ? list->size() : next + 1;
        }
        return out;
    }
    DIR *proc = opendir("/proc");
    if (!proc)
        return out;
    while (const dirent *entry = readdir(proc)) {
        const auto pid = parseNumber(entry->d_name);
        if (!pid || *pid <= 0)
            continue;
        const std::string stat = readFile("/proc/" + std::string(entry->d_name) + "/stat");
        // After the command's name: state, then parent.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 4 > stat.size())
            continue;
        if (const auto parent = parseNumber(stat.substr(close + 4)); parent && *parent == self)
            out.push_back(pid_t(*pid));
    }
    closedir(proc);
    return out;
}

volatile sig_atomic_t interruptedBy = 0;

void onInterrupt(int signal) { interruptedBy = signal; }
void onChild(int) {}

int exitCode(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 1;
}

class Keeper {
public:
    Keeper(int frontAlive, char **command) : m_frontAlive(frontAlive), m_command(command) {}

    int run()
    {
        // A session of its own: the terminal's signals and ctest's kill of
        // the front's group do not reach the test's processes directly.
        setsid();
        // Without it, what forks away from its parent goes to the machine's
        // subreaper and outlives the test: run anyway.
        if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
            std::fprintf(stderr, "kv-test-session: no child subreaper: %s\n", std::strerror(errno));

        struct sigaction pipeWas {};
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &pipeWas);
        struct sigaction child {};
        child.sa_handler = onChild;
        child.sa_flags = SA_NOCLDSTOP;
        sigaction(SIGCHLD, &child, nullptr);
        sigset_t blockChild;
        sigemptyset(&blockChild);
        sigaddset(&blockChild, SIGCHLD);
        sigprocmask(SIG_BLOCK, &blockChild, &m_waitMask);
        sigdelset(&m_waitMask, SIGCHLD);

        m_test = fork();
        if (m_test == 0) {
            sigaction(SIGPIPE, &pipeWas, nullptr);
            sigprocmask(SIG_SETMASK, &m_waitMask, nullptr);
            execvp(m_command[0], m_command);
            std::fprintf(stderr, "kv-test-session: cannot run %s: %s\n", m_command[0], std::strerror(errno));
            _exit(127);
        }
        if (m_test < 0) {
            std::fprintf(stderr, "kv-test-session: fork: %s\n", std::strerror(errno));
            return 71;
        }

        // The test runs until its command ends or the front is gone.
        while (!m_testStatus && m_frontAlive >= 0) {
            pollfd front{m_frontAlive, POLLIN, 0};
            if (ppoll(&front, 1, nullptr, &m_waitMask) > 0 && front.revents) {
                char byte;
                if (read(m_frontAlive, &byte, 1) <= 0) {
                    close(m_frontAlive);
                    m_frontAlive = -1;
                }
            }
            reap();
        }
        endTheRest();
        // Killed by the keeper before it ended: as if ended by that signal.
        return m_testStatus ? exitCode(*m_testStatus) : 128 + SIGTERM;
    }

private:
    // Reaps every child that has ended.
    void reap()
    {
        for (;;) {
            int status = 0;
            const pid_t pid = waitpid(-1, &status, WNOHANG);
            if (pid <= 0)
                return;
            m_signalled.erase(pid);
            if (pid == m_test)
                m_testStatus = status;
        }
    }

    bool hasChildren()
    {
        siginfo_t info{};
        return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0;
    }

    void endTheRest()
    {
        const auto start = Clock::now();
        for (;;) {
            reap();
            if (!hasChildren())
                return;
            const auto elapsed = Clock::now() - start;
            if (elapsed > graceTime + killTime) {
                std::fprintf(stderr, "kv-test-session: processes of the test outlast SIGKILL\n");
                return;
            }
            // Only unreaped children: their numbers are still theirs.
            for (const pid_t pid : children()) {
                if (elapsed >= graceTime)
                    kill(pid, SIGKILL);
                else if (m_signalled.insert({pid, true}).second)
                    kill(pid, SIGTERM);
            }
            // A child's end wakes this at once; a process that lost its
            // parent and came here does not, hence the short turn.
            const timespec turn{0, 50'000'000};
            ppoll(nullptr, 0, &turn, &m_waitMask);
        }
    }

    int m_frontAlive;
    char **m_command;
    sigset_t m_waitMask{};
    pid_t m_test = 0;
    std::optional<int> m_testStatus;
    std::map<pid_t, bool> m_signalled;
};

int usage()
{
    std::fprintf(stderr, "usage: kv-test-session [--remove DIR] -- COMMAND [ARG...]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    std::string remove;
    int at = 1;
    for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
        if (std::strcmp(argv[at], "--remove") == 0 && at + 1 < argc)
            remove = argv[++at];
        else
            return usage();
    }
    if (at + 1 >= argc)
        return usage();
    char **command = argv + at + 1;

    // The front's end closes frontAlive; the keeper's end closes outcome,
    // after it has written the test's exit code there.
    int frontAlive[2], outcome[2];
    if (pipe2(frontAlive, O_CLOEXEC) != 0 || pipe2(outcome, O_CLOEXEC) != 0) {
        std::perror("kv-test-session: pipe");
        return 71;
    }
    const pid_t parent = getppid();
    // The keeper is not the front's child: ctest ends a test at its limit
    // by killing the front and every process below it.
    const pid_t middle = fork();
    if (middle < 0) {
        std::perror("kv-test-session: fork");
        return 71;
    }
    if (middle == 0) {
        const pid_t keeper = fork();
        if (keeper != 0)
            _exit(keeper < 0 ? 71 : 0);
        close(frontAlive[1]);
        close(outcome[0]);
        const unsigned char code = (unsigned char)Keeper(frontAlive[0], command).run();
        if (!remove.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(remove, ignored);
        }
        while (write(outcome[1], &code, 1) < 0 && errno == EINTR) {
        }
        _exit(0);
    }
    int middleStatus = 0;
    while (waitpid(middle, &middleStatus, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(middleStatus) || WEXITSTATUS(middleStatus) != 0) {
        std::fprintf(stderr, "kv-test-session: cannot start the keeper\n");
        return 71;
    }
    close(frontAlive[0]);
    close(outcome[1]);

    // An interrupt or a kill by ctest ends the test; a signal that this
    // process was started ignoring stays ignored.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction was {};
        sigaction(signal, nullptr, &was);
        if (was.sa_handler == SIG_IGN)
            continue;
        struct sigaction handler {};
        handler.sa_handler = onInterrupt;
        sigaction(signal, &handler, nullptr);
    }

    std::optional<unsigned char> code;
    std::optional<Clock::time_point> ending;
    for (;;) {
        if ((interruptedBy || getppid() != parent) && !ending) {
            close(frontAlive[1]);
            ending = Clock::now();
        }
        // Once the test is to end, the keeper's clean-up is waited for only
        // as long as the keeper itself would take.
        if (ending && Clock::now() - *ending > graceTime + killTime + milliseconds(5000))
            break;
        pollfd done{outcome[0], POLLIN, 0};
        if (poll(&done, 1, 200) <= 0)
            continue;
        unsigned char byte;
        const ssize_t n = read(outcome[0], &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 1) {
            code = byte;
            continue;
        }
        break;
    }
    if (interruptedBy) {
        signal(interruptedBy, SIG_DFL);
        raise(interruptedBy);
    }
    if (!code) {
        std::fprintf(stderr, "kv-test-session: the keeper ended without the test's status\n");
        return 70;
    }
    return *code;
}
