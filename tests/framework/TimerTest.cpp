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

// Times are lower bounds only: a loaded machine may run a timer late, never early.
// (The period is long beside the test's own steps, so that a reset comes before it
// ends even when the machine holds the test up for a while.)
TEST(Timer, ResetRestartsTheCountdownAndRearmsAFiredTimer) {
  CountingTimer t;
  t.Period(1000);
  t.Reset();
  testing_support::ProcessEventsFor(120);
  ASSERT_EQ(t.fired, 0);
  const qint64 resetAt = t.clock.elapsed();
  t.Reset();  // the countdown starts again
  EXPECT_TRUE(testing_support::WaitUntil([&] { return t.fired > 0; }));
  EXPECT_EQ(t.fired, 1);
  EXPECT_GE(t.firedAt - resetAt, 1000) << "counted from the reset";
  t.Reset();  // a mode-1 timer that fired fires again after a reset
  EXPECT_TRUE(testing_support::WaitUntil([&] { return t.fired > 1; }));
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
