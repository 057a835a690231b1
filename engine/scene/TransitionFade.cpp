/*
 * Runs two scenes and a colour veil by hand, as members rather than added children. onEnter()
 * turns touches off and starts the updates; update() moves the clock, sets the veil's opacity,
 * retires the outgoing scene at the half and finally asks the stage for the incoming one. visit()
 * picks the scene to draw from the same clock.
 */
#include "engine/scene/TransitionFade.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Stage.h"

namespace engine {

TransitionFade* TransitionFade::create(float durationSeconds, Scene* incoming, Color3B color) {
    return createNode<TransitionFade>(durationSeconds, incoming, color);
}

bool TransitionFade::init(float durationSeconds, Scene* incoming, Color3B color) {
    if (!incoming) {
        logAssert("TransitionFade::create()", "incoming scene is null");
        return false;
    }
    // The qualified call is needed: a virtual init() would land in this class's own override,
    // which returns false.
    if (!Scene::init()) return false;
    m_durationSeconds = std::max(0.0f, durationSeconds);
    m_incoming = incoming;
    m_veil = ColorLayer::create({color.r, color.g, color.b, 0});
    return m_veil != nullptr;
}

bool TransitionFade::takeOverOutgoingScene(Scene* outgoing) {
    // Returning true makes this transition responsible for the outgoing scene, so update() must
    // call its onExit() and cleanup().
    m_outgoing = outgoing;
    return true;
}

void TransitionFade::listDumpedNodes(std::vector<const Node*>& out) const {
    if (m_outgoing) out.push_back(m_outgoing.get());
    if (m_incoming) out.push_back(m_incoming.get());
}

void TransitionFade::onEnter() {
    Scene::onEnter();
    if (EventDispatcher* events = context().eventDispatcher) events->setEnabled(false);
    // The incoming scene is on stage from the start, hidden behind the outgoing one.
    m_incoming->onEnter();
    m_veil->onEnter();
    scheduleUpdate();
}

void TransitionFade::onExit() {
    Scene::onExit();
    // The veil was entered by hand in onEnter(), so it has to be exited by hand too.
    if (m_veil->isRunning()) m_veil->onExit();
}

void TransitionFade::update(float dt) {
    // Keeps a late update from asking the stage for the scene twice.
    if (m_finished) return;
    m_elapsedSeconds += dt;
    const double half = m_durationSeconds / 2.0;
    // A duration of 0 gives t = 1, so the first update does everything at once and no division by
    // zero occurs.
    const double t =
        m_durationSeconds > 0 ? std::min(1.0, m_elapsedSeconds / m_durationSeconds) : 1.0;
    // Veil opacity rises to full at the half and falls back to zero at the end.
    const double veil = t < 0.5 ? t * 2.0 : (1.0 - t) * 2.0;
    // With a duration of 1 second, 0.25 gives veil 0.5 and opacity 128, 0.5 gives 255, and 0.75
    // gives 128 again.
    m_veil->setOpacity(static_cast<uint8_t>(std::lround(std::clamp(veil, 0.0, 1.0) * 255.0)));
    if (m_outgoing && m_elapsedSeconds >= half) {
        // The outgoing scene leaves the stage once it is fully hidden.
        if (m_outgoing->isRunning()) m_outgoing->onExit();
        m_outgoing->cleanup();
        m_outgoing = nullptr;
    }
    if (t >= 1.0) {
        m_finished = true;
        unscheduleUpdate();
        if (m_outgoing) {
            if (m_outgoing->isRunning()) m_outgoing->onExit();
            m_outgoing->cleanup();
            m_outgoing = nullptr;
        }
        // Touches come back before the switch is requested, and m_incoming still holds the scene
        // while the request waits for the next frame.
        if (EventDispatcher* events = context().eventDispatcher) events->setEnabled(true);
        if (Stage* stage = context().stage) stage->replaceScene(m_incoming.get());
    }
}

void TransitionFade::visit(Renderer& renderer, const AffineTransform& parentToWorld,
                           uint8_t parentOpacity, Color3B parentColor) {
    // Uses the same boundary as update(), which drops the outgoing scene at exactly half. With no
    // outgoing scene, the incoming one shows from the start.
    const bool firstHalf = m_elapsedSeconds < m_durationSeconds / 2.0;
    if (firstHalf && m_outgoing) {
        m_outgoing->visit(renderer, parentToWorld, parentOpacity, parentColor);
    } else {
        m_incoming->visit(renderer, parentToWorld, parentOpacity, parentColor);
    }
    // Drawn last so that it covers whichever scene was chosen.
    m_veil->visit(renderer, parentToWorld, parentOpacity, parentColor);
}

}  // namespace engine
