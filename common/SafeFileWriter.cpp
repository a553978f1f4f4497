#include "common/SafeFileWriter.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavo
{
namespace
{
constexpr const char* temporaryMark = ".saving-";
// The longest file name in bytes most file systems take (NAME_MAX).
constexpr size_t maxFileNameBytes = 255;

// ".<name>.saving-<8 hex digits>", the name cut at a character boundary so
// that the whole stays within maxFileNameBytes whatever the target's name.
juce::String temporaryNameFor (const juce::String& name, juce::uint32 random)
{
    const auto suffix = juce::String (temporaryMark) + juce::String::toHexString (random).paddedLeft ('0', 8);
    const auto room = maxFileNameBytes - 1 - (size_t) suffix.getNumBytesAsUTF8();
    std::string bytes (name.toRawUTF8(), name.getNumBytesAsUTF8());
    if (bytes.size() > room)
    {
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char> (bytes[cut]) & 0xc0) == 0x80)
            --cut;
        bytes.resize (cut);
    }
    return "." + juce::String::fromUTF8 (bytes.data(), (int) bytes.size()) + suffix;
}

// Follows symbolic links to the file that really gets written; gives up on a loop.
juce::File resolveLinks (juce::File file)
{
    for (int hop = 0; hop < 16 && file.isSymbolicLink(); ++hop)
        file = file.getLinkedTarget();
    return file;
}

bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= (size_t) written;
    }
    return true;
}

bool syncFolder (const juce::File& folder)
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Some file systems cannot sync a folder at all; that is no failure of the save.
    const bool synced = ::fsync (fd) == 0 || errno == EINVAL;
    return ::close (fd) == 0 && synced;
}

// ".<name>.saving-<8 hex digits>", or what the first versions left:
// ".<name without extension>_temp<hex digits><extension>".
bool isOurTemporaryName (const juce::String& name)
{
    if (! name.startsWithChar ('.'))
        return false;

    const auto hexAfter = [] (const juce::String& rest) { return rest.isNotEmpty() && rest.containsOnly ("0123456789abcdef"); };
    const int mark = name.lastIndexOf (temporaryMark);
    if (mark > 1 && hexAfter (name.substring (mark + (int) std::strlen (temporaryMark))))
        return true;

    const int temp = name.lastIndexOf ("_temp");
    const int dot = name.lastIndexOfChar ('.');
    return temp > 1 && dot > temp && hexAfter (name.substring (temp + 5, dot));
}
} // namespace

bool writeFileSafely (const juce::File& target, const juce::String& text)
{
    const auto file = resolveLinks (target);
    // A name no file system here takes is refused before anything is made.
    if (file.getFileName().getNumBytesAsUTF8() > maxFileNameBytes)
        return false;
    const auto folder = file.getParentDirectory();
    if (! folder.createDirectory())
        return false;

    mode_t mode = 0666; // narrowed by the umask
    struct stat existing {};
    const bool replaces = ::stat (file.getFullPathName().toRawUTF8(), &existing) == 0;
    if (replaces)
    {
        if (! S_ISREG (existing.st_mode) || (existing.st_mode & S_IWUSR) == 0
            || ::access (file.getFullPathName().toRawUTF8(), W_OK) != 0)
            return false;
        mode = existing.st_mode & 07777;
    }

    juce::File temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
    {
        temporary = folder.getChildFile (
            temporaryNameFor (file.getFileName(), (juce::uint32) juce::Random::getSystemRandom().nextInt()));
        fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    const auto* utf8 = text.toRawUTF8();
    bool ok = (! replaces || ::fchmod (fd, mode) == 0)
              && writeAll (fd, utf8, text.getNumBytesAsUTF8())
              && ::fsync (fd) == 0;
    ok = (::close (fd) == 0) && ok;
    ok = ok && ::rename (temporary.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0;
    if (! ok)
    {
        ::unlink (temporary.getFullPathName().toRawUTF8());
        return false;
    }
    return syncFolder (folder);
}

int removeStaleTemporaryFiles (const juce::File& folder)
{
    const auto staleBefore = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1);
    int removed = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto& file = entry.getFile();
        if (isOurTemporaryName (file.getFileName()) && ! file.isSymbolicLink()
            && file.getLastModificationTime() < staleBefore && file.deleteFile())
            ++removed;
    }
    return removed;
}
} // namespace tavo
