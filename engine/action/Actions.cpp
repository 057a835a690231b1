/*
 * Implements the concrete actions: moves, scales and fades that blend from a start value to an end
 * value, a delay, a callback, and wrappers that drive other actions. Unused time ties them
 * together: a finished step returns what is left of dt, and Sequence and RepeatForever pass it on,
 * so chains do not lose time at frame boundaries. An action must be started before it is stepped,
 * since starting sets the target and reads the start values. Wrappers start and stop the actions
 * they hold.
 */
#include "engine/action/Actions.h"

#include <algorithm>
#include <cmath>

#include "engine/action/Easing.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {
template <typename T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}
// Exactly `b` at the end, so a finished move lands on its target to the last bit.
float lerp(float a, float b, float t) {
    return t >= 1.0f ? b : a + (b - a) * t;
}
}  // namespace

// --- MoveTo ---
MoveTo::MoveTo(float durationSeconds, Vec2 position)
    : IntervalAction(durationSeconds), m_end(position) {}
MoveTo* MoveTo::create(float durationSeconds, Vec2 position) {
    return autoreleased(new MoveTo(durationSeconds, position));
}
// The start is read here and not at creation, so a move inside a sequence sets out from where the
// step before it left the node.
void MoveTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    m_start = target->getPosition();
}
void MoveTo::update(float t) {
    m_target->setPosition(lerp(m_start.x, m_end.x, t), lerp(m_start.y, m_end.y, t));
}
// Copies the end and the duration only; the copy reads its own start when it is started.
Action* MoveTo::clone() const {
    return create(static_cast<float>(m_durationSeconds), m_end);
}

// --- ScaleTo ---
ScaleTo::ScaleTo(float durationSeconds, float scaleX, float scaleY)
    : IntervalAction(durationSeconds), m_endX(scaleX), m_endY(scaleY) {}
ScaleTo* ScaleTo::create(float durationSeconds, float scale) {
    return create(durationSeconds, scale, scale);
}
ScaleTo* ScaleTo::create(float durationSeconds, float scaleX, float scaleY) {
    return autoreleased(new ScaleTo(durationSeconds, scaleX, scaleY));
}
void ScaleTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}
void ScaleTo::update(float t) {
    m_target->setScale(lerp(m_startX, m_endX, t), lerp(m_startY, m_endY, t));
}
Action* ScaleTo::clone() const {
    return create(static_cast<float>(m_durationSeconds), m_endX, m_endY);
}

// --- Fades ---
FadeTo::FadeTo(float durationSeconds, uint8_t opacity)
    : IntervalAction(durationSeconds), m_end(opacity) {}
FadeTo* FadeTo::create(float durationSeconds, uint8_t opacity) {
    return autoreleased(new FadeTo(durationSeconds, opacity));
}
void FadeTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    m_start = target->getOpacity();
}
void FadeTo::update(float t) {
    // Rounds to the nearest step instead of cutting off: halfway from 0 to 255 is 127.5, which
    // becomes 128.
    m_target->setOpacity(static_cast<uint8_t>(std::lround(lerp(m_start, m_end, t))));
}
Action* FadeTo::clone() const {
    return create(static_cast<float>(m_durationSeconds), m_end);
}

FadeIn* FadeIn::create(float durationSeconds) {
    return autoreleased(new FadeIn(durationSeconds, 255));
}
// Overridden so that the copy is a FadeIn again and not a plain FadeTo.
Action* FadeIn::clone() const {
    return create(static_cast<float>(m_durationSeconds));
}
FadeOut* FadeOut::create(float durationSeconds) {
    return autoreleased(new FadeOut(durationSeconds, 0));
}
Action* FadeOut::clone() const {
    return create(static_cast<float>(m_durationSeconds));
}

// --- DelayTime ---
DelayTime* DelayTime::create(float durationSeconds) {
    return autoreleased(new DelayTime(durationSeconds));
}
Action* DelayTime::clone() const {
    return create(static_cast<float>(m_durationSeconds));
}

// --- CallFunc ---
CallFunc::CallFunc(std::function<void()> function) : m_function(std::move(function)) {}
CallFunc* CallFunc::create(std::function<void()> function) {
    return autoreleased(new CallFunc(std::move(function)));
}
void CallFunc::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_done = false;
}
// Takes no time, so all of dt goes back for the next step. The done flag is set before the call,
// so a nested step from inside the function cannot run it twice.
double CallFunc::step(double dt) {
    if (!m_done) {
        m_done = true;
        // The function may stop this action or remove its node; keep both alive meanwhile.
        RefPtr<Action> self(this);
        RefPtr<Node> target(m_target);
        if (m_function) m_function();
    }
    return dt;
}
Action* CallFunc::clone() const {
    return create(m_function);
}

// --- Sequence ---
Sequence* Sequence::create(std::initializer_list<Action*> actions) {
    return create(std::vector<Action*>(actions));
}
Sequence* Sequence::create(const std::vector<Action*>& actions) {
    auto* sequence = new Sequence();
    for (Action* action : actions) {
        // Null entries are left out, so the loops over the steps need no check.
        if (action) sequence->m_actions.emplace_back(action);
    }
    return autoreleased(sequence);
}
// Starts the first step only. Each later one is started in step() when its turn comes, and so sees
// the node as the earlier ones left it.
void Sequence::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_index = 0;
    if (!m_actions.empty()) m_actions[0]->startWithTarget(target);
}
// Runs as many steps as dt covers. With a move of 0.1 seconds, a callback and a second move, a dt
// of 0.25 ends the first move, runs the callback with 0.15 left and gives that 0.15 to the second
// move.
double Sequence::step(double dt) {
    RefPtr<Action> self(this);
    while (m_index < m_actions.size()) {
        RefPtr<Action> current = m_actions[m_index];
        const double left = current->step(dt);
        // stop() sets the index to the end, so a sequence stopped from inside a step returns here
        // and the current action is not stopped a second time.
        if (!current->isDone() || m_index >= m_actions.size()) return 0.0;
        current->stop();
        // A step's callback may have stopped the whole sequence.
        if (!m_target) return 0.0;
        ++m_index;
        if (m_index < m_actions.size()) m_actions[m_index]->startWithTarget(m_target);
        dt = left;
    }
    return dt;
}
// Only the current step needs stopping: earlier ones were stopped as they finished, and later ones
// have not started. The cleared target tells a step() still in progress to give up.
void Sequence::stop() {
    if (m_index < m_actions.size()) m_actions[m_index]->stop();
    m_index = m_actions.size();
    m_target = nullptr;
}
Action* Sequence::clone() const {
    std::vector<Action*> copies;
    for (const auto& action : m_actions) copies.push_back(action->clone());
    return create(copies);
}
// Callbacks report 0, so they add nothing to the sum.
double Sequence::getDurationSeconds() const {
    double total = 0;
    for (const auto& action : m_actions) total += action->getDurationSeconds();
    return total;
}

// --- Spawn ---
Spawn* Spawn::create(std::initializer_list<Action*> actions) {
    auto* spawn = new Spawn();
    for (Action* action : actions) {
        if (action) spawn->m_actions.emplace_back(action);
    }
    return autoreleased(spawn);
}
void Spawn::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    for (auto& action : m_actions) action->startWithTarget(target);
}
// Steps every unfinished action with the same dt. The time left is the smallest remainder, that of
// the action that ends last: with 0.2 and 0.5 seconds and a dt of 0.6, the remainders are 0.4 and
// 0.1, and 0.1 is returned.
double Spawn::step(double dt) {
    RefPtr<Action> self(this);
    double left = dt;
    for (size_t i = 0; i < m_actions.size(); ++i) {
        RefPtr<Action> action = m_actions[i];
        if (action->isDone()) continue;
        left = std::min(left, action->step(dt));
        if (action->isDone()) action->stop();
    }
    return isDone() ? left : 0.0;
}
// True for an empty spawn too, whose step therefore hands back all of dt.
bool Spawn::isDone() const {
    return std::all_of(m_actions.begin(), m_actions.end(),
                       [](const RefPtr<Action>& a) { return a->isDone(); });
}
void Spawn::stop() {
    for (auto& action : m_actions) {
        // Finished actions were already stopped in step(), so they are passed over.
        if (!action->isDone()) action->stop();
    }
}
Action* Spawn::clone() const {
    auto* spawn = new Spawn();
    for (const auto& action : m_actions) spawn->m_actions.emplace_back(action->clone());
    return autoreleased(spawn);
}
double Spawn::getDurationSeconds() const {
    double longest = 0;
    for (const auto& action : m_actions) longest = std::max(longest, action->getDurationSeconds());
    return longest;
}

// --- RepeatForever ---
RepeatForever* RepeatForever::create(Action* action) {
    auto* repeat = new RepeatForever();
    repeat->m_action = action;
    return autoreleased(repeat);
}
void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (m_action) m_action->startWithTarget(target);
}
// Restarts the inner action as often as dt allows: with 0.4 seconds and a dt of 1.0 it runs twice,
// then stands halfway through the third round. After 1000 rounds in one step the rest of dt is
// dropped.
double RepeatForever::step(double dt) {
    if (!m_action) return 0.0;
    RefPtr<Action> self(this);
    // A zero-length inner action would loop without consuming time: run it once per frame.
    for (int guard = 0; guard < 1000; ++guard) {
        const double left = m_action->step(dt);
        // The target is null here when a callback inside the inner action has stopped this repeat;
        // restarting would bring it back to life.
        if (!m_action->isDone() || !m_target) return 0.0;
        m_action->stop();
        // Stopping a Sequence clears its target, so the restart hands over the one kept here.
        m_action->startWithTarget(m_target);
        // A remainder as large as dt means the round took no time; going on would only spin.
        if (left <= 0.0 || left >= dt) return 0.0;
        dt = left;
    }
    return 0.0;
}
void RepeatForever::stop() {
    if (m_action) m_action->stop();
    m_target = nullptr;
}
Action* RepeatForever::clone() const {
    return create(m_action ? m_action->clone() : nullptr);
}

// --- Easing ---
EaseRate::EaseRate(IntervalAction* inner, float rate, bool easeIn)
    : IntervalAction(inner ? inner->getDurationSeconds() : 0.0),
      m_inner(inner),
      m_rate(rate),
      m_easeIn(easeIn) {}
// The inner action is started but never stepped: this object keeps the time and the inner one only
// gets update(). It must still be started, because that sets its target and start values.
void EaseRate::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    if (m_inner) m_inner->startWithTarget(target);
}
void EaseRate::update(float t) {
    if (m_inner) m_inner->update(m_easeIn ? easing::rateIn(t, m_rate) : easing::rateOut(t, m_rate));
}
void EaseRate::stop() {
    if (m_inner) m_inner->stop();
}
EaseIn* EaseIn::create(IntervalAction* inner, float rate) {
    return autoreleased(new EaseIn(inner, rate, true));
}
Action* EaseIn::clone() const {
    // The cast relies on the clone of an interval action being an interval action as well.
    return create(m_inner ? static_cast<IntervalAction*>(m_inner->clone()) : nullptr, m_rate);
}
EaseOut* EaseOut::create(IntervalAction* inner, float rate) {
    return autoreleased(new EaseOut(inner, rate, false));
}
Action* EaseOut::clone() const {
    return create(m_inner ? static_cast<IntervalAction*>(m_inner->clone()) : nullptr, m_rate);
}

}  // namespace engine
