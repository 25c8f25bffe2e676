#pragma once

#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <initializer_list>
#include <memory>
#include <vector>

/** Builds one effect panel of the given type on the real processor's module, lets the
    test feed its live values (connect), and puts the parameters the test touches back
    to their defaults afterwards. */
template <typename Ctrls>
class EffectCtrlsFixture : public rumblix::test::GuiFixture
{
protected:
    EffectCtrlsFixture (const char* module, std::initializer_list<const char*> touched)
        : moduleId (module), touchedParams (touched)
    {
    }

    void TearDown() override
    {
        panel.reset();
        for (auto* suffix : touchedParams)
            if (auto* p = param (suffix))
                p->setValueNotifyingHost (p->getDefaultValue());
        GuiFixture::TearDown();
    }

    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }

    juce::RangedAudioParameter* param (const char* suffix)
    {
        return processor().getParamManager().getParameter (moduleId + "-" + suffix);
    }

    Ctrls& build (bool on, int w = 224, int h = 295)
    {
        auto* module = processor().getSynthManager().getGraph().getModule (moduleId);
        panel = std::make_unique<Ctrls> (ed(), module->getInfo(), on);
        panel->setSize (w, h);
        connect (*panel);
        return *panel;
    }

    /** Points the panel's animation at the test's live values. */
    virtual void connect (Ctrls&) {}

    const juce::String moduleId;
    std::unique_ptr<Ctrls> panel;

private:
    std::vector<const char*> touchedParams;
};
