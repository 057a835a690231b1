/*
 * Forks a program into a process group of its own and follows it through a single pid, -1 when
 * there is no child to ask about.
 */
#include "bench/latency/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/ProcessGroup.h"

bool ChildProcess::start(const std::vector<std::string>& argv,
                         const std::vector<std::pair<std::string, std::string>>& env,
                         const std::string& logPath) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid < 0) return false;
    if (m_pid == 0) {
        ::setpgid(0, 0);
        // A bench that is killed takes its servers and programs with it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the bench died before prctl() took effect, its death signal would never come; a
        // changed parent pid gives that away.
        if (::getppid() != parent) ::_exit(1);
        for (const auto& [name, value] : env) {
            if (value.empty()) {
                ::unsetenv(name.c_str());
            } else {
                ::setenv(name.c_str(), value.c_str(), 1);
            }
        }
        const int out = ::open(logPath.empty() ? "/dev/null" : logPath.c_str(),
                               O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
            ::close(out);
        }
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::setpgid(m_pid, m_pid);
    // Success here means only that the fork worked: a program that cannot be executed exits with
    // 127, which the caller notices when running() turns false.
    return true;
}

bool ChildProcess::running() {
    if (m_pid <= 0) return false;
    int status = 0;
    // WNOHANG makes this a poll: 0 while the child lives, its pid once it has ended. That also
    // reaps it, so the pid is forgotten before the system can reuse it.
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return false;
    }
    return true;
}

void ChildProcess::stop(double graceSeconds) {
    endProcessGroup(m_pid, SIGTERM, graceSeconds);
    m_pid = -1;
}
