/*
 * Drives one QTimer from the mode and period fields: each Mode, Period or Reset call stops it and
 * restarts it through Arm, and each timeout reaches the overridable Event_Action through
 * RunGuarded. The defaults, mode 2 and 1000 ms, start a repeating timer at construction.
 */
#include "platform/framework/Timer.h"

#include <QTimer>

#include "platform/framework/Application.h"

Timer::Timer() : timer_(std::make_unique<QTimer>()) {
  timer_->setSingleShot(true);
  // Coarse timers may fire up to 5% early; a period here is a promise.
  timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer_.get(), &QTimer::timeout, [this] { Fire(); });
  Arm();
}

Timer::~Timer() = default;

void Timer::Mode(int mode) {
  mode_ = mode;
  Arm();
}

void Timer::Period(int ms) {
  period_ = ms;
  Arm();
}

void Timer::Reset() { Arm(); }

bool Timer::Pending() const { return timer_->isActive(); }

void Timer::Arm() {
  timer_->stop();
  if (mode_ == 0) return;
  // Mode 1 fires once; any mode other than 0 or 1 repeats.
  timer_->setSingleShot(mode_ == 1);
  timer_->start(period_);
}

void Timer::Fire() {
  RunGuarded([this] { Event_Action(); });
}
