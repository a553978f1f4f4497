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
        if (written == 0)
            errno = ENOSPC; // nothing more taken: the device is full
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
    const auto syncError = errno;
    const bool closed = ::close (fd) == 0;
    if (! synced)
        errno = syncError;
    return closed && synced;
}

juce::String systemText (int error)
{
    return juce::String (std::strerror (error)).toLowerCase();
}

// What an error number means for making, writing or renaming a file in the
// folder, in the words the terminal and the status line show; the system's
// own text for the rare ones.
juce::String reasonOf (int error)
{
    switch (error)
    {
        case ENOSPC: return "the disk is full";
        case EDQUOT: return "the disk quota is used up";
        case EROFS: return "the file system is read-only";
        case EACCES:
        case EPERM: return "the folder is not writable";
        default: return systemText (error);
    }
}

bool failWith (juce::String* whyNot, const juce::String& reason)
{
    if (whyNot != nullptr)
        *whyNot = reason;
    return false;
}

bool hexAfter (const juce::String& rest)
{
    return rest.isNotEmpty() && rest.containsOnly ("0123456789abcdef");
}

// ".<name>.saving-<8 hex digits>", or what the first versions left:
// ".<name without extension>_temp<hex digits><extension>".
bool isOurTemporaryName (const juce::String& name)
{
    if (! name.startsWithChar ('.'))
        return false;

    const int mark = name.lastIndexOf (temporaryMark);
    if (mark > 1 && hexAfter (name.substring (mark + (int) std::strlen (temporaryMark))))
        return true;

    const int temp = name.lastIndexOf ("_temp");
    const int dot = name.lastIndexOfChar ('.');
    return temp > 1 && dot > temp && hexAfter (name.substring (temp + 5, dot));
}

// A temporary file of the target named `target` only: this writer's, the
// first versions', or the framework's property file's (the same without the
// leading dot), whose saves a kill can interrupt as well.
bool isTemporaryNameOf (const juce::String& name, const juce::String& target)
{
    const auto ours = temporaryNameFor (target, 0).dropLastCharacters (8);
    if (name.startsWith (ours))
        return hexAfter (name.substring (ours.length()));

    const int dot = target.lastIndexOfChar ('.');
    const auto framework = (dot > 0 ? target.substring (0, dot) : target) + "_temp";
    const auto extension = dot > 0 ? target.substring (dot) : juce::String();
    const auto stem = name.startsWithChar ('.') ? name.substring (1) : name;
    return stem.startsWith (framework) && stem.endsWith (extension)
           && hexAfter (stem.substring (framework.length(), stem.length() - extension.length()));
}
} // namespace

bool writeFileSafely (const juce::File& target, const juce::String& text, juce::String* whyNot)
{
    const auto file = resolveLinks (target);
    // A name no file system here takes is refused before anything is made.
    if (file.getFileName().getNumBytesAsUTF8() > maxFileNameBytes)
        return failWith (whyNot, "the name is longer than 255 bytes");
    const auto folder = file.getParentDirectory();
    if (! folder.createDirectory())
        return failWith (whyNot, "the folder cannot be made");

    mode_t mode = 0666; // narrowed by the umask
    struct stat existing {};
    const bool replaces = ::stat (file.getFullPathName().toRawUTF8(), &existing) == 0;
    if (replaces)
    {
        if (! S_ISREG (existing.st_mode))
            return failWith (whyNot, "the name is not a regular file");
        if ((existing.st_mode & S_IWUSR) == 0)
            return failWith (whyNot, "the file is read-only");
        if (::access (file.getFullPathName().toRawUTF8(), W_OK) != 0)
            return failWith (whyNot, errno == EROFS ? reasonOf (errno) : "the file is not writable by this user");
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
            return failWith (whyNot, reasonOf (errno));
    }
    if (fd < 0)
        return failWith (whyNot, "no temporary name was free");

    // A full disk may show at any of the write, the flush or the close.
    const auto writeError = []
    {
        return errno == ENOSPC || errno == EDQUOT ? reasonOf (errno) : "write error (" + reasonOf (errno) + ")";
    };
    const auto* utf8 = text.toRawUTF8();
    juce::String failure;
    if (replaces && ::fchmod (fd, mode) != 0)
        failure = "the permissions cannot be kept (" + systemText (errno) + ")";
    else if (! writeAll (fd, utf8, text.getNumBytesAsUTF8()) || ::fsync (fd) != 0)
        failure = writeError();
    if (::close (fd) != 0 && failure.isEmpty())
        failure = writeError();
    if (failure.isEmpty() && ::rename (temporary.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
        failure = "the file cannot be replaced (" + reasonOf (errno) + ")";
    if (failure.isNotEmpty())
    {
        ::unlink (temporary.getFullPathName().toRawUTF8());
        return failWith (whyNot, failure);
    }
    if (! syncFolder (folder))
        return failWith (whyNot, "the folder cannot be flushed to the disk (" + reasonOf (errno) + ")");
    return true;
}

int removeStaleTemporaryFiles (const juce::File& folder, const juce::String& onlyOf)
{
    const auto staleBefore = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1);
    int removed = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto& file = entry.getFile();
        const auto name = file.getFileName();
        if ((onlyOf.isEmpty() ? isOurTemporaryName (name) : isTemporaryNameOf (name, onlyOf)) && ! file.isSymbolicLink()
            && file.getLastModificationTime() < staleBefore && file.deleteFile())
            ++removed;
    }
    return removed;
}
} // namespace tavo
