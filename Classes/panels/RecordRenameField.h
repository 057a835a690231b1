#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "record/RecordNames.h"

namespace engine {
class EditBox;
class EditBoxDelegate;
class EventListenerMouse;
class EventListenerTouchOneByOne;
class Label;
}  // namespace engine

// The field a recording is renamed in, laid over the row being renamed: the name in an edit
// box, wholly selected so that typing replaces it, with its caret, and beside it a prompt that
// says what Return and Escape do or, once a name has been refused, why. While it is open a
// touch anywhere outside the edit box confirms the name as Return does (and does nothing else),
// and the list under it does not scroll. The edit box reports to the delegate given. Main thread
// only.
class RecordRenameField : public engine::Node {
  public:
    // A field the size of a row (`rowSize`, in the row's points) showing `name`; editing starts
    // when it enters the stage.
    static RecordRenameField* create(const std::string& name, engine::Size rowSize,
                                     engine::EditBoxDelegate* delegate);
    RecordRenameField();
    ~RecordRenameField() override;
    bool init(const std::string& name, engine::Size rowSize, engine::EditBoxDelegate* delegate);
    bool init() override { return false; }

    engine::EditBox* editBox() const { return m_editBox.get(); }
    const std::string& prompt() const;
    // Says why the name was refused and lets the user go on editing it.
    void showRefusal(const std::string& reason);

    void onEnter() override;
    void onExit() override;
    const char* typeName() const override { return "RecordRenameField"; }

  private:
    engine::RefPtr<engine::EditBox> m_editBox;
    engine::RefPtr<engine::Label> m_prompt;
    engine::RefPtr<engine::EventListenerTouchOneByOne> m_outsideTouches;
    engine::RefPtr<engine::EventListenerMouse> m_wheel;
};

// What the prompt says for a refused rename.
std::string renameRefusalText(RenameRefusal refusal);
