/*
 * Exercises `writeFileSafely` and `removeStaleTemporaryFiles` against real folders, links,
 * permissions and mounts. The tests share one pattern: put something at or around a target, save,
 * then check the result, the target's content and the names left in the folder, which shows
 * whether a temporary file was left over. Failing saves must also leave the old content readable
 * and, where asked, give a reason text. Cases that depend on the rights of the running user are
 * skipped where those rights are missing or too wide.
 */
#include "common/SafeFileWriter.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Folder = tavo::test::ScratchFolder;

using tavo::test::namesIn;

// `stat` follows links, so a link to a regular file counts as one; a name that cannot be looked up
// gives false.
bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

// The mask keeps the permission, set-id and sticky bits and drops the file type, so the result
// compares directly with a value such as 0640. A failed `stat` leaves the zeroed struct and gives
// 0.
mode_t modeOf (const juce::File& file)
{
    struct stat info {};
    ::stat (file.getFullPathName().toRawUTF8(), &info);
    return info.st_mode & 07777;
}

// A 256 KiB file system of its own, so the disk can really be filled.
struct SmallDisk
{
    // Members are destroyed after the destructor's body has run, so the file system is unmounted
    // before this folder object goes.
    Folder mountPoint;
    bool mounted = false;
    SmallDisk()
    {
        // The mount is tried only as root, and it may still be refused; `mounted` tells the test
        // whether to go on and the destructor whether there is something to unmount.
        mounted = ::geteuid() == 0
                  && ::mount ("tavo-test", mountPoint.path.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=256k") == 0;
    }
    ~SmallDisk()
    {
        // MNT_DETACH takes the mount out of the tree at once, even if something still holds a file
        // on it open.
        if (mounted)
            ::umount2 (mountPoint.path.getFullPathName().toRawUTF8(), MNT_DETACH);
    }

    // Writes filler until nothing more fits.
    void fill()
    {
        // The stream buffers, so a successful `write` alone does not prove that the bytes reached
        // the disk. Flushing after each 512-byte block brings the error into the stream's status,
        // and the loop stops at the first block that fails.
        juce::FileOutputStream filler (mountPoint.path.getChildFile ("filler"));
        const juce::String block = juce::String::repeatedString ("f", 512);
        while (filler.write (block.toRawUTF8(), 512) && (filler.flush(), filler.getStatus().wasOk()))
        {
        }
    }
};
} // namespace

TEST (SafeFileWriter, ReplacesTheTargetAndLeavesNothingBehind)
{
    Folder folder;
    // "new folder" does not exist yet, so the first save also has to make the parent; the second
    // one replaces an existing file.
    const auto target = folder.path.getChildFile ("new folder").getChildFile ("MIDI Map.xml");
    ASSERT_TRUE (tavo::writeFileSafely (target, "first"));
    ASSERT_TRUE (tavo::writeFileSafely (target, juce::String::fromUTF8 ("second \xc3\x89")));
    EXPECT_EQ (target.loadFileAsString(), juce::String::fromUTF8 ("second \xc3\x89"));
    // The whole listing is compared, so a leftover temporary file under any name would fail here.
    EXPECT_EQ (namesIn (target.getParentDirectory()), juce::StringArray ("MIDI Map.xml"));

    // A parent that is a file cannot become a folder.
    const auto blocked = folder.path.getChildFile ("plain");
    ASSERT_TRUE (blocked.replaceWithText ("x"));
    EXPECT_FALSE (tavo::writeFileSafely (blocked.getChildFile ("MIDI Map.xml"), "text"));
}

// A short write anywhere, the final one of a small text included, used to be
// missed and the short file renamed over the good one.
TEST (SafeFileWriter, AFullDiskLeavesTheOldFileAndReportsFailure)
{
    SmallDisk disk;
    if (! disk.mounted)
        GTEST_SKIP() << "needs root to mount a small tmpfs; the full-disk case is not tried";

    const auto target = disk.mountPoint.path.getChildFile ("MIDI Map.xml");
    // 80 lines of 39 bytes make 3120 bytes, so the sizes tried below lie on both sides of the old
    // file's length.
    const auto good = juce::String::repeatedString ("<LINK channel=\"1\" cc=\"7\" param=\"mix\"/>\n", 80);
    ASSERT_TRUE (tavo::writeFileSafely (target, good));
    // The good file has to be saved first: once the filler has taken the space, there is no room
    // for it.
    disk.fill();

    // Even 200000 bytes would fit into the empty 256 KiB, so it is the filler that makes these
    // saves fail.
    for (const int size : { 100, 4000, 5000, 20000, 200000 })
    {
        juce::String whyNot;
        EXPECT_FALSE (tavo::writeFileSafely (target, juce::String::repeatedString ("x", size), &whyNot)) << size;
        EXPECT_EQ (whyNot, "the disk is full") << size;
        EXPECT_EQ (target.loadFileAsString(), good) << size;
        // The filler is expected to stay; a partly written temporary file is not.
        EXPECT_EQ (namesIn (disk.mountPoint.path), juce::StringArray ("MIDI Map.xml", "filler")) << size;
    }
}

// Saving through a link must change the file it points to and keep the link itself. A plain rename
// onto the link's name would replace the link with a regular file.
TEST (SafeFileWriter, KeepsLinksAndPermissions)
{
    Folder folder;
    const auto real = folder.path.getChildFile ("elsewhere").getChildFile ("map.xml");
    ASSERT_TRUE (real.getParentDirectory().createDirectory());
    ASSERT_TRUE (real.replaceWithText ("old"));
    const auto link = folder.path.getChildFile ("MIDI Map.xml");
    // The link's text is relative and resolves from the link's own folder, not from the working
    // directory of the test.
    ASSERT_EQ (::symlink ("elsewhere/map.xml", link.getFullPathName().toRawUTF8()), 0);

    // 0640 differs from the 0644 a new file gets under the common umask 022, so a mode that was
    // not carried over would show.
    ASSERT_TRUE (::chmod (real.getFullPathName().toRawUTF8(), 0640) == 0);
    ASSERT_TRUE (tavo::writeFileSafely (link, "new"));
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (real.loadFileAsString(), "new");
    EXPECT_EQ (modeOf (real), (mode_t) 0640);
    // The folder of the real file is checked as well, since the save goes through to there.
    EXPECT_EQ (namesIn (real.getParentDirectory()), juce::StringArray ("map.xml"));

    // Read-only is the user's word that the file stays as it is, even for root.
    ASSERT_TRUE (::chmod (real.getFullPathName().toRawUTF8(), 0444) == 0);
    // Renaming over a file needs write permission on the folder, not on the file, so mode 0444
    // alone would not stop a replacement; the writer has to look at the mode itself.
    EXPECT_FALSE (tavo::writeFileSafely (link, "newer"));
    EXPECT_EQ (real.loadFileAsString(), "new");
    EXPECT_EQ (modeOf (real), (mode_t) 0444);
}

TEST (SafeFileWriter, RemovesOnlyItsOwnStaleTemporaryFiles)
{
    Folder folder;
    // The first and third names have the same form, yet only the first may go: a matching name is
    // not enough. Near misses stay too: "plain.saving-0123abcd" lacks the leading dot, and
    // ".my.saving-draft" does not end in hex digits.
    const tavo::test::PlantedFile cases[] = {
        { ".MIDI Map.xml.saving-0123abcd", true, true },
        { ".Pad Templates_temp7f3e21.xml", true, true },
        { ".MIDI Map.xml.saving-89abcdef", false, false }, // a save running now
        { "MIDI Map.xml", true, false },
        { ".hidden notes", true, false },
        { "plain.saving-0123abcd", true, false },
        { ".my.saving-draft", true, false },
    };
    ASSERT_TRUE (tavo::test::plant (folder.path, cases));

    // The count returned has to agree with the two rows marked as removed.
    EXPECT_EQ (tavo::removeStaleTemporaryFiles (folder.path), 2);
    for (const auto& c : cases)
        EXPECT_EQ (folder.path.getChildFile (c.name).exists(), ! c.removed) << c.name;
    EXPECT_EQ (tavo::removeStaleTemporaryFiles (folder.path.getChildFile ("missing")), 0);
}

// 80 three-byte characters (240 bytes) once made the temporary name pass the
// file system's 255 bytes and the save fail; a name that no file system here
// takes is refused before anything is made.
TEST (SafeFileWriter, LongNamesSaveAndTooLongOnesAreRefusedBeforeWriting)
{
    const juce::String threeBytes = juce::String::fromUTF8 ("\xe2\x9c\x93");
    struct Case
    {
        const char* what;
        juce::String name;
        bool saves;
    };
    // The limit is in bytes, not characters: 84 characters of 3 bytes are 252, and ".brum" adds 5
    // to make 257, refused although the name has only 89 characters.
    const Case cases[] = {
        { "80 three-byte characters", juce::String::repeatedString (threeBytes, 80), true },
        { "255 bytes of ASCII", juce::String::repeatedString ("a", 250) + ".brum", true },
        { "84 three-byte characters and .brum (257 bytes)", juce::String::repeatedString (threeBytes, 84) + ".brum", false },
        { "256 bytes of ASCII", juce::String::repeatedString ("a", 251) + ".brum", false },
    };
    for (const auto& c : cases)
    {
        // A fresh folder for each case lets the listing below show exactly what this one save
        // left, which after a refusal is nothing.
        Folder folder;
        const auto target = folder.path.getChildFile (c.name);
        EXPECT_EQ (tavo::writeFileSafely (target, "text"), c.saves) << c.what;
        EXPECT_EQ (namesIn (folder.path), c.saves ? juce::StringArray (c.name) : juce::StringArray()) << c.what;
        if (c.saves)
        {
            EXPECT_EQ (target.loadFileAsString(), "text") << c.what;
        }
    }
}

// A failed save always blamed a full disk. The writer now says what failed,
// for the terminal and the status line, and the old file stays as it was.
TEST (SafeFileWriter, AFailedSaveSaysWhatFailed)
{
    const bool root = ::geteuid() == 0;
    struct Case
    {
        std::string what;
        std::function<bool (const juce::File& target)> place; // what stands at or around the target
        const char* reason;
        // `needsRoot` marks a case whose setup mounts something; `needsUser` marks one where root
        // would pass the permission check, so no failure could be seen.
        bool needsRoot = false, needsUser = false;
    };
    std::vector<Case> cases = {
        { "a read-only file", [] (const juce::File& at) { return at.replaceWithText ("old") && ::chmod (at.getFullPathName().toRawUTF8(), 0444) == 0; },
          "the file is read-only" },
        { "a link to a read-only file", [] (const juce::File& at)
          {
              const auto real = at.getSiblingFile ("real");
              return real.replaceWithText ("old") && ::chmod (real.getFullPathName().toRawUTF8(), 0444) == 0
                     && ::symlink ("real", at.getFullPathName().toRawUTF8()) == 0;
          },
          "the file is read-only" },
        // Root writes into any folder: only a user sees this one.
        { "a read-only folder", [] (const juce::File& at) { return ::chmod (at.getParentDirectory().getFullPathName().toRawUTF8(), 0555) == 0; },
          "the folder is not writable", false, true },
        { "a read-only file system", [] (const juce::File& at)
          {
              return ::mount ("tavo-test", at.getParentDirectory().getFullPathName().toRawUTF8(), "tmpfs", MS_RDONLY, "size=64k") == 0;
          },
          "the file system is read-only", true },
        { "a file where the folder should be", [] (const juce::File& at) { return at.getParentDirectory().deleteRecursively() && at.getParentDirectory().replaceWithText ("x"); },
          "the folder cannot be made" },
        { "a name of 256 bytes", nullptr, "the name is longer than 255 bytes" },
    };
    // Whatever kind of non-regular file stands at the name, the same reason text is expected.
    for (const auto& hostile : tavo::test::nonRegularFiles())
        cases.push_back ({ hostile.what, hostile.place, "the name is not a regular file" });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Folder folder;
        // The cases change, mount over or replace this inner folder, so the scratch folder around
        // it keeps its own state.
        const auto inner = folder.path.getChildFile ("config");
        ASSERT_TRUE (inner.createDirectory());
        // A null `place` means that the name itself is the obstacle: 256 letters, one byte over
        // the limit.
        const auto target = inner.getChildFile (c.place != nullptr ? "TAVO BRUM.settings" : std::string (256, 'a').c_str());
        // The mount may be refused even to root (a container without the right).
        if ((c.needsRoot && (! root || ! c.place (target))) || (c.needsUser && root))
        {
            std::cout << "skipped: " << c.what << (root && c.needsUser ? " (root writes anyway)\n" : " (needs root)\n");
            continue;
        }
        // Cases that need root were already placed in the condition above; placing them again
        // would mount a second file system on top of the first.
        ASSERT_TRUE (c.needsRoot || c.place == nullptr || c.place (target));
        const auto before = namesIn (inner);
        // Taken before the save and through links, so the link to a read-only file also has its
        // old content checked afterwards.
        const bool hadOld = isRegularFile (target);

        juce::String whyNot;
        EXPECT_FALSE (tavo::writeFileSafely (target, "new", &whyNot));
        EXPECT_EQ (whyNot, c.reason);
        // In the case where a file stands in the folder's place there is nothing to list.
        if (inner.isDirectory())
        {
            EXPECT_EQ (namesIn (inner), before);
        }
        if (hadOld)
        {
            EXPECT_EQ (target.loadFileAsString(), "old");
        }

        ::chmod (inner.getFullPathName().toRawUTF8(), 0755);
        // The mount is taken off within the same pass, before the folder object goes out of scope.
        if (c.needsRoot)
            ::umount2 (inner.getFullPathName().toRawUTF8(), MNT_DETACH);
    }
}
