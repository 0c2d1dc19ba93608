#include "PtySimulator.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sched.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

PtySimulator::PtySimulator(InstrumentSimulator& sim)
    : SimulatorThread(sim)
{
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    m_path = name;
    // Raw from the start, so nothing is echoed or translated before the program sets it up.
    termios tio {};
    tcgetattr(m_slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(m_slave, TCSANOW, &tio);
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    startThread([this] { run(); });
}

PtySimulator::~PtySimulator()
{
    stop();
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

void PtySimulator::stall(int ms) { m_stalled_until_ms = nowMs() + ms; }

bool PtySimulator::hasTakenIn(uint64_t bytes)
{
    return withSim([&](InstrumentSimulator& sim) { return m_given_to_sim >= bytes && !sim.hasInputInFlight(); });
}

void PtySimulator::watch(std::function<void(InstrumentSimulator&)> watcher)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_watcher = std::move(watcher);
}

void PtySimulator::run()
{
    // The instrument answers when a frame is in: wake on time, not up to 50 us late. It is a
    // device of its own, so its answers should not wait for this machine's other work either:
    // real-time scheduling where that is allowed, else as it is.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    sched_param realTime {};
    realTime.sched_priority = 10;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &realTime);
    uint8_t in[4096];
    std::vector<uint8_t> out;
    while (!m_stop) {
        if (nowMs() < m_stalled_until_ms.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // Wake for the PC's bytes, when a frame read has arrived in full at the instrument's pace,
        // when a time-out falls due or the next output byte is due (at most 1 ms): the instrument
        // answers a packet when its last byte is in, not at the next whole millisecond.
        double waitMs = 1.0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const double now = nowMs();
            // The end of a frame from the PC, the next byte of an answer, and the PC's reply just
            // after an answer went out are waited for awake: waking from sleep takes longer than
            // the instrument takes to see or send a byte. A sleep ends that much before them.
            const double next = std::min(m_sim.nextFrameInMs(), m_sim.nextByteDueMs());
            waitMs = std::min(1.0, std::max(0.0, m_sim.nextEventMs() - now));
            if (next - now < 0.2 || now - m_answered_ms < 0.3)
                waitMs = 0;
            else
                waitMs = std::min(waitMs, next - now - 0.2);
        }
        const timespec timeout { 0, long(waitMs * 1e6) };
        pollfd pfd { m_master, POLLIN, 0 };
        ppoll(&pfd, 1, &timeout, nullptr);
        ssize_t n = 0;
        if (pfd.revents & POLLIN)
            n = ::read(m_master, in, sizeof in);
        if (n > 0)
            m_from_pc += uint64_t(n);
        else if (pfd.revents & (POLLHUP | POLLERR))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        out.clear();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const double now = nowMs();
            if (n > 0) {
                m_sim.fromPc(in, size_t(n), now);
                m_given_to_sim += uint64_t(n);
            }
            m_sim.advance(now);
            uint8_t b;
            while (m_sim.takeByte(now, &b))
                out.push_back(b);
            if (!out.empty())
                m_answered_ms = now;
            if (m_watcher)
                m_watcher(m_sim);
        }
        size_t done = 0;
        while (done < out.size() && !m_stop) {
            const ssize_t w = ::write(m_master, out.data() + done, out.size() - done);
            if (w > 0) {
                done += size_t(w);
                m_to_pc += uint64_t(w);
            } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
                break;
            } else {
                pollfd wait { m_master, POLLOUT, 0 };
                poll(&wait, 1, 1);
            }
        }
    }
}
