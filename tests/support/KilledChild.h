#pragma once

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace talvik::test {

// A child process that does a job of `steps` steps, telling the parent through a pipe after each
// one, and that is killed once the parent has seen a given number of them. At its last step the
// child stops and waits to be killed, so the job never gets to end its journal however far ahead
// of the parent it runs.
class KilledChild {
public:
    // Runs `job` in the child; the job calls Step() after each step it completes.
    KilledChild(std::size_t steps, std::size_t killAfter, const std::function<void()>& job)
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return;
        Child = fork();
        if (Child == 0) {
            close(pipeEnds[0]);
            StepPipe = pipeEnds[1];
            LastStep = steps;
            job();
            _exit(4); // the job ended without reaching its last step
        }
        close(pipeEnds[1]);
        std::size_t seen = 0;
        char buffer[256];
        while (seen < killAfter) {
            const ssize_t count
                = read(pipeEnds[0], buffer, std::min(sizeof buffer, killAfter - seen));
            if (count <= 0)
                break;
            seen += static_cast<std::size_t>(count);
        }
        kill(Child, SIGKILL);
        int status = 0;
        waitpid(Child, &status, 0);
        Killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        Seen = seen;
        close(pipeEnds[0]);
    }

    // Called by the job in the child after each completed step.
    static void Step()
    {
        const char mark = 's';
        if (write(StepPipe, &mark, 1) != 1)
            _exit(3);
        if (++StepsDone == LastStep)
            for (;;)
                pause();
    }

    bool Killed = false;
    std::size_t Seen = 0;

private:
    pid_t Child = -1;
    static inline int StepPipe = -1;
    static inline std::size_t StepsDone = 0;
    static inline std::size_t LastStep = 0;
};

} // namespace talvik::test
