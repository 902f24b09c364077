// The decoder's threads: a pool kept from one decode to the next, and how many bands to use.
#include "SnapshotBands.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

namespace snapdecoder {

namespace {

// Threads that decode bands, kept from one decode to the next: starting a thread costs a
// good part of a decode on Windows and several decodes' worth under Wine. They are started
// when a decode first asks for them, then wait for work; the process's end stops them. Bands
// go to whichever thread is free, the caller's among them, so a thread that could not be
// started only slows the decode down.
class BandPool {
public:
    // nullptr when there was no memory for it.
    static BandPool* Shared() {
        static BandPool* const pool = new (std::nothrow) BandPool;
        return pool;
    }

    // Calls run(context, band) once for each band in [0, bands), band 0 on this thread.
    void Run(unsigned bands, void (*run)(const void*, unsigned), const void* context) {
        const std::lock_guard<std::mutex> oneDecode(m_decode);
        std::unique_lock<std::mutex> lock(m_lock);
        while (m_started + 1 < bands && m_started < MAX_WORKERS) {
            try {
                // It takes the work about to be posted as new.
                m_workers[m_started] = std::thread(&BandPool::Work, this, m_generation);
            } catch (...) {
                break;
            }
            ++m_started;
        }
        m_run = run;
        m_context = context;
        m_bands = bands;
        m_next = 1;
        m_unfinished = bands - 1;
        ++m_generation;
        lock.unlock();
        m_wake.notify_all();
        run(context, 0);
        lock.lock();
        TakeBands(lock);
        m_finished.wait(lock, [&] { return m_unfinished == 0; });
    }

private:
    static constexpr unsigned MAX_WORKERS = 63;

    // Runs bands not taken yet; called and returning with the lock held.
    void TakeBands(std::unique_lock<std::mutex>& lock) {
        while (m_next < m_bands) {
            const unsigned band = m_next++;
            void (*const run)(const void*, unsigned) = m_run;
            const void* const context = m_context;
            lock.unlock();
            run(context, band);
            lock.lock();
            if (--m_unfinished == 0)
                m_finished.notify_all();
        }
    }

    void Work(uint64_t seen) {
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            m_wake.wait(lock, [&] { return m_generation != seen; });
            seen = m_generation;
            TakeBands(lock);
        }
    }

    std::mutex m_decode; // one decode's bands at a time
    std::mutex m_lock;   // everything below
    std::condition_variable m_wake, m_finished;
    std::thread m_workers[MAX_WORKERS];
    unsigned m_started = 0;
    uint64_t m_generation = 0;
    void (*m_run)(const void*, unsigned) = nullptr;
    const void* m_context = nullptr;
    unsigned m_bands = 0, m_next = 0, m_unfinished = 0;
};
} // namespace

void RunEachBand(unsigned bands, void (*run)(const void*, unsigned), const void* context) {
    BandPool* pool = bands > 1 ? BandPool::Shared() : nullptr;
    if (!pool) {
        for (unsigned band = 0; band < bands; ++band)
            run(context, band);
        return;
    }
    pool->Run(bands, run, context);
}

unsigned BandsFor(const SnapDecodeOptions& options, uint64_t pixels, uint32_t rows) {
    unsigned bands = options.threads;
    if (bands == 0) {
        // Each thread gets half the threshold's pixels at least, so that starting it pays.
        const uint64_t most = pixels / (SNAP_THREADED_PIXELS / 2);
        bands = std::max(1u, std::thread::hardware_concurrency());
        if (pixels < SNAP_THREADED_PIXELS)
            bands = 1;
        else if (bands > most)
            bands = static_cast<unsigned>(most);
    }
    return std::min<unsigned>(bands, rows);
}

} // namespace snapdecoder
