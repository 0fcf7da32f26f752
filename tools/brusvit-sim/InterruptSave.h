#pragma once

// The best timing so far, saved as soon as an interrupt comes rather than after the generation
// that is running. A search stopped by a signal ends after that generation and saves its best
// then, but whoever sent the signal may not wait so long: mpirun kills the ranks a second after
// it passes Ctrl+C on as SIGTERM, and a generation of long runs takes longer. So a thread of its
// own watches the flag the signal handler sets and saves the best of the generations finished
// so far at once; the search's own save replaces it later when there is time.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class InterruptSave {
  public:
    // Writes a timing to the search's file; returns why it could not, or "".
    using Save = std::function<std::string(const std::vector<double>&)>;

    // Watches `interrupted` until Stop; `target` names the file in the message.
    InterruptSave(const std::atomic<int>& interrupted, std::string target, Save save);
    ~InterruptSave() { Stop(); }
    InterruptSave(const InterruptSave&) = delete;
    InterruptSave& operator=(const InterruptSave&) = delete;

    // A finished generation's best; kept when it beats the best so far.
    void Offer(const std::vector<double>& timing, double score, int generation);
    // Ends the watch, waiting for a save under way, so that the search's own save comes after.
    void Stop();

  private:
    void Watch();

    const std::atomic<int>& interrupted_;
    std::string target_;
    Save save_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::vector<double> best_;
    double bestScore_ = 0;
    int bestGeneration_ = -1; // none offered yet
    std::thread watcher_;
};
