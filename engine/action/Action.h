#pragma once

#include "engine/base/Ref.h"

// An action changes its target node over time. The action manager steps it once a frame with
// the frame's delta; a finished action is removed. Main thread only.

namespace engine {

class Node;

class Action : public Ref {
  public:
    // Called when the action starts on a target.
    virtual void startWithTarget(Node* target);
    // Advances by dt seconds; returns the part of dt left over after the action finished
    // (0 while it is still running), so a sequence can hand it to its next step.
    virtual double step(double dt) = 0;
    // True once the action has run its course.
    virtual bool isDone() const = 0;
    // Called when the action is removed, finished or not.
    virtual void stop();
    // A fresh copy of the action that has not started.
    virtual Action* clone() const = 0;

    Node* getTarget() const { return m_target; }
    // Actions with a duration report it; others report 0.
    virtual double getDurationSeconds() const { return 0.0; }

  protected:
    Node* m_target = nullptr;
};

// An action with a fixed duration whose effect is a function of progress 0..1.
class IntervalAction : public Action {
  public:
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override { return m_done; }
    double getDurationSeconds() const override { return m_durationSeconds; }
    // Applies the effect at progress t (0 at the start, 1 at the end).
    virtual void update(float t) = 0;

  protected:
    explicit IntervalAction(double durationSeconds);

    double m_durationSeconds;
    double m_elapsedSeconds = 0.0;
    bool m_done = false;
};

}  // namespace engine
