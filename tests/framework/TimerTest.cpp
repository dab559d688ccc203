#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "platform/framework/Timer.h"
#include "tests/support/TestSupport.h"

namespace {
struct CountingTimer : Timer {
  int fired = 0;
  qint64 firedAt = -1;
  QElapsedTimer clock;
  CountingTimer() {
    clock.start();
    Period(200);
    Mode(1);
  }
  void Event_Action() override {
    ++fired;
    firedAt = clock.elapsed();
  }
};
}  // namespace

TEST(Timer, ResetRestartsTheCountdownAndRearmsAFiredTimer) {
  CountingTimer t;
  testing_support::ProcessEventsFor(120);
  t.Reset();  // countdown starts again at ~120 ms
  testing_support::ProcessEventsFor(400);
  EXPECT_EQ(t.fired, 1);
  EXPECT_GE(t.firedAt, 300);
  t.Reset();  // a mode-1 timer that fired fires again after a reset
  testing_support::ProcessEventsFor(400);
  EXPECT_EQ(t.fired, 2);
}

TEST(Timer, StoppedTimerStaysStoppedOnReset) {
  CountingTimer t;
  t.Mode(0);
  t.Reset();
  testing_support::ProcessEventsFor(400);
  EXPECT_EQ(t.fired, 0);
  EXPECT_FALSE(t.Pending());
}
