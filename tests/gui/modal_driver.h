#pragma once

// Answers the modal dialogs a test opens, one step per dialog, in order, from a timer that
// looks for the active modal widget while the dialog's own event loop runs.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

class ModalDriver {
  public:
    using Step = std::function<void(QWidget* modal)>;

    explicit ModalDriver(std::deque<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(20);
    }
    bool done() const { return steps_.empty(); }

  private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || steps_.empty() || modal == last_)
            return;
        last_ = modal;
        // Queued: a step may open a nested modal loop, and this timer does not fire again until
        // its own slot has returned.
        QTimer::singleShot(0, [step = std::move(steps_.front()), modal] { step(modal); });
        steps_.pop_front();
    }

    std::deque<Step> steps_;
    QTimer timer_;
    QWidget* last_ = nullptr;
};
