#pragma once
// A repeating timer as the players see it. The window runs a QTimer behind it; tests
// run a manual one and call the tick themselves, in simulated time.
#include <QTimer>

namespace qv {

class ITicker {
public:
    virtual ~ITicker() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class QtTicker final : public ITicker {
public:
    explicit QtTicker(QTimer &timer) : timer_(timer) {}
    void start() override { timer_.start(); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer &timer_;
};

class ManualTicker final : public ITicker {
public:
    void start() override { active_ = true; }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }

private:
    bool active_ = false;
};

} // namespace qv
