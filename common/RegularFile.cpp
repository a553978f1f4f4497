#include "common/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavo
{
namespace
{
struct Descriptor
{
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
};
} // namespace

std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, juce::int64 maxBytes)
{
    if (maxBytes < 0)
        return std::nullopt;

    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    Descriptor d { ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) };
    if (d.fd < 0)
        return std::nullopt;

    struct stat info {};
    if (::fstat (d.fd, &info) != 0 || ! S_ISREG (info.st_mode) || (juce::int64) info.st_size > maxBytes)
        return std::nullopt;

    const int flags = ::fcntl (d.fd, F_GETFL);
    if (flags < 0 || ::fcntl (d.fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return std::nullopt;

    // The size may change while reading (a file being written): never more
    // than the cap plus the one byte that shows it was passed.
    juce::MemoryBlock bytes;
    const auto limit = (size_t) maxBytes + 1;
    size_t filled = 0;
    bytes.setSize (juce::jmin (limit, (size_t) info.st_size + 1));
    for (;;)
    {
        if (filled == bytes.getSize())
        {
            if (filled >= limit)
                break;
            bytes.setSize (juce::jmin (limit, juce::jmax ((size_t) 4096, filled * 2)));
        }
        const auto got = ::read (d.fd, static_cast<char*> (bytes.getData()) + filled, bytes.getSize() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        filled += (size_t) got;
    }
    if (filled > (size_t) maxBytes)
        return std::nullopt;
    bytes.setSize (filled);
    return bytes;
}

bool somethingIsAt (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
}
} // namespace tavo
