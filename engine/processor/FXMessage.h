#pragma once

#include "Message.h"
#include "MessageId.h"

/** Message 23: the effect chain was committed. Carries the four slot names after
    the commit, the edit that led to it (action, target and replacement module) and
    the effect manager's chain generation after the commit (-1: not known).
    Posted by the effect manager; read on the message thread. */
class FXMessage : public orv::Message
{
public:
    FXMessage() : orv::Message (MessageId::effectChainChanged) {}

    juce::String slotNames[4];
    int action = 0;
    juce::String targetId;
    juce::String replacementId;
    int generation = -1;

    JUCE_DECLARE_NON_COPYABLE (FXMessage)
};
