#pragma once

#include "engine/base/RefPtr.h"
#include "engine/base/String.h"
#include "engine/scene/Layer.h"

namespace engine {
class Event;
class EventListenerTouchOneByOne;
class Layer;
class Touch;
}  // namespace engine

// A modal message box: a full-screen dimming layer that takes every touch, with a dialog in the
// middle of the screen showing a title, a message, and the buttons OK and Cancel. OK calls the
// target's callback (when a target is set) and closes the box; Cancel only closes it. Closing
// removes the box from its parent; the holder keeps no reference to it.
//
// Use: create(), setBuyInfo(target, callback, message, title), initContentWithTitle(), add it
// to a node, disPlayAction(). The box keeps counted references to the title and message
// strings, so they may be autoreleased strings. The target is not retained: it must outlive the
// box (a holder that adds the box to itself does). Main thread only.
class MsgBoxManager : public engine::ColorLayer {
  public:
    // A member function of the target taking no arguments.
    using BuyFun = void (engine::Ref::*)();
    // A member function of any class derived from Ref, as a BuyFun.
    template <typename T>
    static BuyFun buyFun(void (T::*function)()) {
        return static_cast<BuyFun>(function);
    }

    // The box, autoreleased; nullptr when the layer cannot be initialised.
    static MsgBoxManager* create();
    ~MsgBoxManager() override;

    virtual engine::String* getType() const;
    virtual void setType(engine::String* type);
    virtual engine::String* getTitle() const;
    virtual void setTitle(engine::String* title);
    virtual engine::Ref* getTarget() const;
    virtual void setTarget(engine::Ref* target);
    virtual BuyFun getBuyFun() const;
    virtual void setBuyFun(BuyFun callback);

    // Colour layer (transparent), the dimming backdrop and the listener that swallows touches.
    bool init() override;
    // Sets the target, its callback, the message (type) and the title.
    void setBuyInfo(engine::Ref* target, BuyFun callback, engine::String* message,
                    engine::String* title);
    // Builds the dialog from the title and message set before.
    void initContentWithTitle();
    // The opening pop: the dialog scales up from 0.1 and fades in over 0.2 s.
    void disPlayAction();
    // The buttons' handler: tag 0 (OK) calls the callback then closes, tag 1 (Cancel) closes.
    void menuSureAndCancel(engine::Ref* sender);
    // What Cancel does: closes the box, calling nothing.
    void cancel();
    // The message box shown on top under `root` (the one drawn last), or nullptr.
    static MsgBoxManager* topmostUnder(engine::Node& root);

    const char* typeName() const override { return "MsgBoxManager"; }

  protected:
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);

  private:
    MsgBoxManager() = default;

    engine::RefPtr<engine::String> m_type;
    engine::RefPtr<engine::String> m_title;
    engine::Ref* m_target = nullptr;
    BuyFun m_buyFun = nullptr;
    float m_visibleWidth = 0.0f;
    float m_visibleHeight = 0.0f;
    engine::Layer* m_contentLayer = nullptr;  // a child; the opening pop animates it
    engine::RefPtr<engine::EventListenerTouchOneByOne> m_listener;
};
