#include "XMLProvider.h"

#include "shared/files/GuardedXmlReader.h"

#include <string_view>

namespace
{
bool endsWith (std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr (text.size() - end.size()) == end;
}

// True when the text ends with the root's closing tag, or with "/>" for a root
// without children, followed only by what XML allows after the root (white space,
// comments, processing instructions): a document cut off part-way does not.
bool endsWithClosedRoot (const juce::String& text, const juce::XmlElement& root)
{
    // The UTF-8 bytes, walked back once: every marker looked for is ASCII.
    std::string_view rest (text.toRawUTF8());
    for (;;)
    {
        while (! rest.empty() && juce::CharacterFunctions::isWhitespace (rest.back()))
            rest.remove_suffix (1);

        auto start = std::string_view::npos;
        if (endsWith (rest, "-->"))
            start = rest.rfind ("<!--");
        else if (endsWith (rest, "?>"))
            start = rest.rfind ("<?");
        if (start == std::string_view::npos)
            break;
        rest = rest.substr (0, start);
    }

    if (! endsWith (rest, ">"))
        return false;

    if (root.getNumChildElements() == 0 && root.getAllSubText().isEmpty() && endsWith (rest, "/>"))
        return true;

    const auto closing = rest.rfind ("</");
    if (closing == std::string_view::npos)
        return false;
    const auto name = rest.substr (closing + 2, rest.size() - closing - 3);
    return juce::String::fromUTF8 (name.data(), (int) name.size()).trim() == root.getTagName();
}
} // namespace

void XMLProvider::Listener::stateAboutToChange (const juce::ValueTree&) {}

XMLProvider::XMLProvider (const juce::String& typeName)
    : state (juce::Identifier (typeName))
{
    state.addListener (this);
}

XMLProvider::~XMLProvider()
{
    state.removeListener (this);
}

bool XMLProvider::setState (const juce::String& xmlText)
{
    // JUCE's parser returns what it could read of many broken documents; only a
    // document read without error whose root element is closed replaces the state.
    // Text the parser could not survive never reaches it.
    if (GuardedXmlReader::findProblem (xmlText).isNotEmpty())
        return false;

    juce::XmlDocument document (xmlText);
    const auto xml = document.getDocumentElement();
    if (xml == nullptr || document.getLastParseError().isNotEmpty() || ! endsWithClosedRoot (xmlText, *xml))
        return false;

    return setState (*xml);
}

bool XMLProvider::setState (const juce::XmlElement& xml)
{
    auto newState = juce::ValueTree::fromXml (xml);
    if (! newState.isValid())
        return false;

    replaceState (newState);
    return true;
}

void XMLProvider::replaceState (juce::ValueTree newState)
{
    const juce::ScopedLock lock (stateLock);
    notifyBeforeStateChange (state);
    state = newState;
    notifyAfterStateChange();
}

template <typename Callback>
void XMLProvider::callListenersInOrder (Callback&& callback)
{
    // JUCE's list walks from the back; listeners here are told in the order they
    // were added. One removed during the pass is skipped, one added during the pass
    // waits for the next.
    const auto snapshot = listeners.getListeners();
    for (auto* listener : snapshot)
        if (listeners.contains (listener))
            callback (*listener);
}

void XMLProvider::notifyBeforeStateChange (const juce::ValueTree& tree)
{
    const juce::ValueTree oldState (tree);
    callListenersInOrder ([&oldState] (Listener& l) { l.stateAboutToChange (oldState); });
}

void XMLProvider::notifyAfterStateChange()
{
    callListenersInOrder ([this] (Listener& l) { l.stateChanged (state); });
}

std::unique_ptr<juce::OutputStream> XMLProvider::createOutputStream (const juce::File& temporaryFile)
{
    return CompleteFileWriter::openFileStream (temporaryFile);
}

CompleteFileWriter::Outcome XMLProvider::saveToFile (const juce::File& target, CompleteFileWriter::Mode mode,
                                                     const CompleteFileWriter::StreamOpener& openStream)
{
    juce::String text;
    {
        const juce::ScopedLock lock (stateLock);
        if (! state.isValid())
            return { "there is nothing to save" };

        const auto xml = state.createXml();
        if (xml == nullptr)
            return { "there is nothing to save" };

        text = xml->toString();
    }

    return CompleteFileWriter::write (
        target, [&text] (juce::OutputStream& out) { return out.writeText (text, false, false, "\r\n"); }, mode,
        [this, &openStream] (const juce::File& temporaryFile)
        { return openStream != nullptr ? openStream (temporaryFile) : createOutputStream (temporaryFile); });
}
