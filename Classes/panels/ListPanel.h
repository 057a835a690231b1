#pragma once

#include "engine/base/RefPtr.h"
#include "engine/ui/MenuItem.h"

namespace engine {
class Event;
class Label;
class Node;
}  // namespace engine

// What the list panels (local music, recordings, settings) share: their row layout tags, their
// buttons made from two sprite frames, the slide in and out, and the mark on the row that plays.
// Main thread only.
namespace listpanel {

// A cell holds its row menu (kRowMenuTag) and its button menu (kButtonMenuTag); the row menu
// holds the row background (tag: the row), which holds the name label (row + kNameLabelTagBase).
// Buttons carry their row in their tag.
inline constexpr int kRowMenuTag = 999;
inline constexpr int kButtonMenuTag = 1000;
inline constexpr int kNameLabelTagBase = 10000;

// A menu item from two sprite frames; nullptr when the normal frame is missing.
engine::MenuItem* makeItem(const char* normal, const char* selected,
                           engine::MenuItem::Callback callback);
// Shows `item` pressed (its selected picture) or normal; nothing when it is null.
void showPressed(engine::MenuItem* item, bool pressed);
// The name label of row `row` in `cell`, or nullptr.
engine::Label* nameLabelOf(engine::Node* cell, int row);

// Sent (with the panel as user data) when a panel starts to close, however it was closed.
inline constexpr const char* kPanelClosingEvent = "panel_closing_event";

// Sends kPanelClosingEvent for `panel`.
void announceClosing(engine::Node& panel);

// While a panel is on the stage it follows its end event (the song or the replay it started has
// ended): `onEnd` runs for each one. Called from the panel's onEnter and onExit.
void listenForEndEvent(const char* eventName, std::function<void(engine::Event*)> onEnd);
void stopListeningForEndEvent(const char* eventName);

// Moves `panel` up from `height` below its place while it fades in (0.4 s).
void slideIn(engine::Node& panel, float height);
// Stops `panel`'s actions, slides it down while it fades out (0.4 s), then calls `done`; sends
// kPanelClosingEvent first.
void slideOut(engine::Node& panel, std::function<void()> done);

// The row that plays: its play button shown pressed, its name yellow.
class PlayingRow {
  public:
    // Releases the previous button and presses `item` (may be null).
    void pressItem(engine::MenuItem* item);
    // Whitens the previous name and yellows `label`; a null `label` keeps the previous one held.
    void markName(engine::Label* label);
    // Shows no row playing (the held button and name stay held).
    void clear();

    engine::MenuItem* item() const { return m_item.get(); }
    engine::Label* nameLabel() const { return m_nameLabel.get(); }

  private:
    engine::RefPtr<engine::MenuItem> m_item;
    engine::RefPtr<engine::Label> m_nameLabel;
};

}  // namespace listpanel
