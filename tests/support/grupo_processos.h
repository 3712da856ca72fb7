#pragma once
// Ending what a helper program started: the processes of a group that are not this process's
// children (a bus's launcher, a compositor's clients) cannot be waited for, only looked for.

#include <sys/types.h>

#include <QThread>

#include <chrono>
#include <csignal>

namespace teste {

// Waits up to 5 s for process group `grupo` to empty, then asks what is left to end, and after
// 5 s more kills it.
inline void EncerrarGrupo(pid_t grupo) {
    const auto vazio = [grupo](std::chrono::milliseconds limite) {
        const auto fim = std::chrono::steady_clock::now() + limite;
        while (::kill(-grupo, 0) == 0) {
            if (std::chrono::steady_clock::now() >= fim) return false;
            QThread::msleep(20);
        }
        return true;
    };
    if (vazio(std::chrono::seconds(5))) return;
    ::kill(-grupo, SIGTERM);
    if (!vazio(std::chrono::seconds(5))) ::kill(-grupo, SIGKILL);
}

}  // namespace teste
