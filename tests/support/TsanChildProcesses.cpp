// ThreadSanitizer build only: Qt starts a child process with clone(CLONE_VM | CLONE_VFORK), so the
// child runs in the parent's memory on the parent's thread state until it execs. ThreadSanitizer
// cannot tell the two apart and loses the locks of the thread that started the child: every later
// access of that thread looks unlocked and a whole test program fills with false races. Here such a
// child is started by fork(), which ThreadSanitizer knows; it runs the same function and exits with
// its result, and the parent gets the pid (and the pidfd when asked for one) as clone gives them.
// Each test program compiles this file itself (tests/support/CMakeLists.txt), so that its definition
// comes before the sanitizer's and the C library's.

#if defined(__SANITIZE_THREAD__)

#include <csignal>
#include <cstdarg>
#include <dlfcn.h>
#include <sched.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" int clone(int (*function)(void*), void* stack, int flags, void* argument, ...)
{
    va_list more;
    va_start(more, argument);
    pid_t* parentTid = va_arg(more, pid_t*);
    void* tls = va_arg(more, void*);
    pid_t* childTid = va_arg(more, pid_t*);
    va_end(more);

    constexpr int kChildInOurMemory = CLONE_VM | CLONE_VFORK;
    if ((flags & kChildInOurMemory) != kChildInOurMemory || (flags & CLONE_THREAD) != 0) {
        using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
        static const auto next = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
        return next(function, stack, flags, argument, parentTid, tls, childTid);
    }
    const pid_t pid = fork();
    if (pid == 0) {
        _exit(function(argument));
    }
    if (pid > 0 && (flags & CLONE_PIDFD) != 0) {
        const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (pidfd < 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return -1;
        }
        *reinterpret_cast<int*>(parentTid) = pidfd;
    }
    return pid;
}

#endif
