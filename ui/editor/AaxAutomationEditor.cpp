#include "ui/editor/AaxAutomationEditor.h"

namespace zuvAaxAutomation
{
namespace
{
    using Mods = juce::ModifierKeys;

    constexpr int claimKeys = Mods::ctrlModifier | Mods::commandModifier;

    bool isModalActive()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        return modal.getNumModalComponents() > 0 && modal.getModalComponent (0) != nullptr;
    }

    bool isInsideTextEditor (juce::Component* c, const juce::Component* stop)
    {
        for (; c != nullptr && c != stop; c = c->getParentComponent())
            if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
                return true;
        return false;
    }
} // namespace

bool isClaimGesture (juce::ModifierKeys current)
{
    constexpr int looked = Mods::shiftModifier | Mods::ctrlModifier | Mods::commandModifier
                           | Mods::leftButtonModifier | Mods::rightButtonModifier | Mods::middleButtonModifier;
    return (current.getRawFlags() & looked) == (claimKeys | Mods::leftButtonModifier);
}

bool isClaimMouseDown (juce::ModifierKeys current, juce::ModifierKeys eventButtons)
{
    constexpr int looked = Mods::shiftModifier | Mods::ctrlModifier | Mods::commandModifier
                           | Mods::rightButtonModifier | Mods::middleButtonModifier;
    const auto buttons = eventButtons.getRawFlags() & Mods::allMouseButtonModifiers;
    return (current.getRawFlags() & looked) == claimKeys && buttons == Mods::leftButtonModifier;
}

//==============================================================================
Editor::Editor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p)
{
    if (p.wrapperType == juce::AudioProcessor::wrapperType_AAX)
        shield = std::make_unique<GestureShield> (*this, p);
}

Editor::~Editor()
{
    shield.reset();
}

int Editor::getControlParameterIndex (juce::Component& component)
{
    return shield != nullptr && &component == shield.get() ? shield->parameterIndex : -1;
}

//==============================================================================
Editor::GestureShield::GestureShield (juce::Component& editorToCover, juce::AudioProcessor& processor)
    : owner (&editorToCover), audioProcessor (processor)
{
    setMouseClickGrabsKeyboardFocus (false);
    setAccessible (false);
    setVisible (true);
    owner->addChildComponent (this);
    setBounds (0, 0, owner->getWidth(), owner->getHeight());
    owner->addComponentListener (this);
}

Editor::GestureShield::~GestureShield()
{
    owner->removeComponentListener (this);
}

bool Editor::GestureShield::hitTest (int x, int y)
{
    if (searching || ! isClaimGesture (juce::ModifierKeys::currentModifiers) || isModalActive())
        return false;

    return findParameterAt ({ x, y }).first;
}

void Editor::GestureShield::mouseDown (const juce::MouseEvent& e)
{
    parameterIndex = -1;
    if (! isClaimMouseDown (juce::ModifierKeys::currentModifiers, e.mods))
        return;

    const auto [found, index] = findParameterAt (e.getPosition());
    parameterIndex = found ? index : -1;
}

std::pair<bool, int> Editor::GestureShield::findParameterAt (juce::Point<int> point)
{
    const juce::ScopedValueSetter<bool> searchingNow (searching, true);

    const auto inOwner = owner->getLocalPoint (this, point);
    auto* c = owner->getComponentAt (inOwner);
    if (c == nullptr || isInsideTextEditor (c, owner))
        return { false, -1 };

    for (; c != nullptr && c != owner; c = c->getParentComponent())
    {
        if (! c->isEnabled())
            return { false, -1 };

        if (auto* hitTestable = dynamic_cast<ParameterHitTest*> (c))
            return checkedIndex (hitTestable->getParameterIndexAt (c->getLocalPoint (this, point)));

        if (const auto* value = c->getProperties().getVarPointer (parameterProperty))
            return checkedIndex ((int) *value);
    }

    return { false, -1 };
}

std::pair<bool, int> Editor::GestureShield::checkedIndex (int index) const
{
    const auto& params = audioProcessor.getParameters();
    if ((unsigned) index >= (unsigned) params.size())
        return { true, -1 };

    return { true, params[index]->isAutomatable() ? index : -1 };
}

void Editor::GestureShield::componentMovedOrResized (juce::Component&, bool, bool)
{
    setBounds (0, 0, owner->getWidth(), owner->getHeight());
}

void Editor::GestureShield::componentChildrenChanged (juce::Component&)
{
    if (raising)
        return;

    const juce::ScopedValueSetter<bool> raisingNow (raising, true);
    toFront (false);
}
} // namespace zuvAaxAutomation
