#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tavo::test
{
// Things a user may end up with behind a file name the program reads (a sync
// tool, a copied folder, a crash while saving): each `place` puts one at the
// path and says whether it could.
struct HostileFile
{
    const char* what;
    bool (*place) (const juce::File& at);
};

inline bool linkTo (const juce::File& at, const char* target)
{
    return ::symlink (target, at.getFullPathName().toRawUTF8()) == 0;
}

// The bytes as they are (an empty text makes an empty file, not none).
inline bool writeBytes (const juce::File& at, const std::string& bytes)
{
    at.getParentDirectory().createDirectory();
    juce::FileOutputStream out (at);
    return out.openedOk() && out.setPosition (0) && out.truncate().wasOk() && out.write (bytes.data(), bytes.size())
           && (out.flush(), out.getStatus().wasOk());
}

inline std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

// Names that are no regular file: a reader that opens them as one blocks for
// good (a FIFO), never ends (a device) or reads what is no file of ours.
inline std::vector<HostileFile> nonRegularFiles()
{
    return {
        { "a FIFO with no writer", [] (const juce::File& at) { return ::mkfifo (at.getFullPathName().toRawUTF8(), 0644) == 0; } },
        { "a link to /dev/zero", [] (const juce::File& at) { return linkTo (at, "/dev/zero"); } },
        { "a link to /dev/urandom", [] (const juce::File& at) { return linkTo (at, "/dev/urandom"); } },
        { "a folder", [] (const juce::File& at) { return at.createDirectory().wasOk(); } },
    };
}

// One empty element with `count` attributes of names all its own: the shape
// whose duplicate checks crawled in the framework's parser.
inline juce::String elementWithAttributes (int count)
{
    juce::MemoryOutputStream out;
    out << "<a";
    for (int i = 0; i < count; ++i)
        out << " k" << i << "=\"\"";
    out << "/>";
    return out.toString();
}

// XML that is not ours or not well-formed, in a regular file.
inline std::vector<std::pair<const char*, std::string>> hostileXmlTexts()
{
    const auto repeated = [] (const std::string& piece, int times)
    {
        std::string text;
        text.reserve (piece.size() * (size_t) times);
        for (int i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    return {
        { "600 KB of nesting", "<R>" + repeated ("<a>", 200000) + repeated ("</a>", 200000) + "</R>" },
        { "a DOCTYPE with an entity", "<!DOCTYPE R [<!ENTITY e \"x\">]><R>&e;</R>" },
        { "half a file (a crash while saving)", "<?xml version=\"1.0\"?>\n<R>\n  <a b=\"1\"/>\n  <a b" },
        { "over the size cap", "<R>" + std::string (4 * 1024 * 1024, ' ') + "</R>" },
        { "NUL bytes", std::string (4096, '\0') },
    };
}
} // namespace tavo::test
