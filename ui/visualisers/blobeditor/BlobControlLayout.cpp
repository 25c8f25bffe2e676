#include "BlobControlLayout.h"

BlobControlLayout::BlobControlLayout (RumblixAudioProcessorEditor& owner, const juce::ValueTree& blobTree)
    : editor (owner), boundTree (blobTree)
{
}

void BlobControlLayout::bindToTree (const juce::ValueTree& blobTree)
{
    boundTree = blobTree;
}
