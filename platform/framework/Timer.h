#pragma once
// A timer on the event loop. Mode 0: stopped; 1: fires once, Period ms after it was
// set to 1 or after the last Reset; 2: fires every Period ms.
#include <memory>

class QTimer;

class Timer {
 public:
  Timer();
  virtual ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void Mode(int mode);
  int Mode() const { return mode_; }
  void Period(int ms);
  int Period() const { return period_; }
  // Starts the countdown again; a stopped timer stays stopped.
  void Reset();
  // True while a countdown runs.
  bool Pending() const;

 protected:
  virtual void Event_Action() {}

 private:
  void Arm();
  void Fire();
  std::unique_ptr<QTimer> timer_;
  int mode_ = 2;
  int period_ = 1000;
};
