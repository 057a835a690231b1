#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/action/Action.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"

// The concrete actions. Every `create` returns an autoreleased action.

namespace engine {

// Moves the target from where it is when the action starts to a position.
class MoveTo : public IntervalAction {
  public:
    static MoveTo* create(float durationSeconds, Vec2 position);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;

  private:
    MoveTo(float durationSeconds, Vec2 position);
    Vec2 m_start, m_end;
};

// Scales the target from its scale at the start to a scale.
class ScaleTo : public IntervalAction {
  public:
    static ScaleTo* create(float durationSeconds, float scale);
    static ScaleTo* create(float durationSeconds, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;

  private:
    ScaleTo(float durationSeconds, float scaleX, float scaleY);
    float m_startX = 1, m_startY = 1, m_endX, m_endY;
};

// Changes the target's opacity from its value at the start to a value.
class FadeTo : public IntervalAction {
  public:
    static FadeTo* create(float durationSeconds, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;

  protected:
    FadeTo(float durationSeconds, uint8_t opacity);
    uint8_t m_start = 255, m_end;
};

// Fades the target to full opacity.
class FadeIn : public FadeTo {
  public:
    static FadeIn* create(float durationSeconds);
    Action* clone() const override;

  private:
    using FadeTo::FadeTo;
};

// Fades the target to zero opacity.
class FadeOut : public FadeTo {
  public:
    static FadeOut* create(float durationSeconds);
    Action* clone() const override;

  private:
    using FadeTo::FadeTo;
};

// Does nothing for a while.
class DelayTime : public IntervalAction {
  public:
    static DelayTime* create(float durationSeconds);
    void update(float) override {}
    Action* clone() const override;

  private:
    using IntervalAction::IntervalAction;
};

// Calls a function once, immediately when it runs.
class CallFunc : public Action {
  public:
    static CallFunc* create(std::function<void()> function);
    double step(double dt) override;
    bool isDone() const override { return m_done; }
    void startWithTarget(Node* target) override;
    Action* clone() const override;

  private:
    explicit CallFunc(std::function<void()> function);
    std::function<void()> m_function;
    bool m_done = false;
};

// Runs actions one after the other; time left over by one step goes to the next in the same frame.
class Sequence : public Action {
  public:
    static Sequence* create(std::initializer_list<Action*> actions);
    static Sequence* create(const std::vector<Action*>& actions);
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override { return m_index >= m_actions.size(); }
    void stop() override;
    Action* clone() const override;
    double getDurationSeconds() const override;

  private:
    std::vector<RefPtr<Action>> m_actions;
    size_t m_index = 0;
};

// Runs actions at the same time; done when all are done.
class Spawn : public Action {
  public:
    static Spawn* create(std::initializer_list<Action*> actions);
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override;
    void stop() override;
    Action* clone() const override;
    double getDurationSeconds() const override;

  private:
    std::vector<RefPtr<Action>> m_actions;
};

// Restarts an action each time it finishes, for ever.
class RepeatForever : public Action {
  public:
    static RepeatForever* create(Action* action);
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    Action* clone() const override;

  private:
    RefPtr<Action> m_action;
};

// Eases an interval action: progress t becomes t^rate (EaseIn) or t^(1/rate) (EaseOut).
class EaseRate : public IntervalAction {
  public:
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

  protected:
    EaseRate(IntervalAction* inner, float rate, bool easeIn);
    RefPtr<IntervalAction> m_inner;
    float m_rate;
    bool m_easeIn;
};

class EaseIn : public EaseRate {
  public:
    static EaseIn* create(IntervalAction* inner, float rate);
    Action* clone() const override;

  private:
    using EaseRate::EaseRate;
};

class EaseOut : public EaseRate {
  public:
    static EaseOut* create(IntervalAction* inner, float rate);
    Action* clone() const override;

  private:
    using EaseRate::EaseRate;
};

}  // namespace engine
