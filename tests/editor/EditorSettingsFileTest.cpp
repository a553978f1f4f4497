#include "tests/support/EditorFixture.h"

#include "common/RegularFile.h"
#include "common/SettingsFile.h"
#include "tests/support/CpuTime.h"
#include "tests/support/HostileFiles.h"

#include <string>

namespace tavo::test
{
namespace
{
using SettingsFile = EditorFixture;

juce::File settingsFile()
{
    return TavoBrumEditor::settingsOptions().getDefaultFile();
}

juce::Array<juce::File> movedFiles()
{
    return settingsFile().getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false,
                                                               "TAVO BRUM.settings.unreadable-*",
                                                               juce::File::FollowSymlinks::no);
}

std::string repeated (const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}
} // namespace

// A settings file the framework's reader loops, crashes or crawls on meant no
// window, ever, until the user found and deleted a hidden file. The window
// now opens on the defaults, says on the status line where the file went,
// the file is there byte for byte, and the next change writes a new one.
TEST_F (SettingsFile, AnUnreadableFileIsMovedAsideAndTheWindowOpensOnDefaults)
{
    struct Case
    {
        std::string what;
        std::string bytes;
        bool (*place) (const juce::File&) = nullptr; // instead of the bytes
    };
    std::vector<Case> cases = {
        { "an instruction before text", "<PROPERTIES><?x?>b</PROPERTIES>" },
        { "50,000 keys", "<PROPERTIES>" + repeated ("<VALUE name=\"k\" val=\"1\"/>", 50000) + "</PROPERTIES>" },
    };
    for (auto& [what, text] : hostileXmlTexts())
        cases.push_back ({ what, text });
    for (const auto& hostile : nonRegularFiles())
        cases.push_back ({ hostile.what, {}, hostile.place });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        closeEditor();
        home.reset(); // before the next one, which must not be undone by the old one's end
        home = std::make_unique<TemporaryHome>();
        const auto file = settingsFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (c.place != nullptr ? c.place (file) : writeBytes (file, c.bytes));
        tavo::brum::currentSkin() = tavo::brum::Skin::Tavo;

        const auto start = threadCpuSeconds();
        openEditor();
        EXPECT_LT (threadCpuSeconds() - start, crawlBoundSeconds);

        const auto moved = movedFiles();
        ASSERT_EQ (moved.size(), 1);
        EXPECT_EQ (TavoBrumEditorProbe::status (*editor),
                   "SETTINGS UNREADABLE  |  KEPT AS Quillmoor/" + moved[0].getFileName());
        if (c.place == nullptr)
        {
            EXPECT_TRUE (bytesOf (moved[0]) == c.bytes);
        }
        EXPECT_FALSE (somethingIsAt (file));
        EXPECT_EQ (tavo::brum::currentSkin(), tavo::brum::Skin::Noche);
        EXPECT_EQ (editor->getWidth(), 1000);

        // The next change writes a fresh file beside the one kept.
        editor->answerViewMenu (2);
        EXPECT_EQ (tavo::brum::currentSkin(), tavo::brum::Skin::Tavo);
        closeEditor();
        ASSERT_TRUE (readRegularFile (file, 1 << 20).has_value());
        openEditor();
        EXPECT_EQ (tavo::brum::currentSkin(), tavo::brum::Skin::Tavo);
        EXPECT_TRUE (TavoBrumEditorProbe::status (*editor).isEmpty());
        EXPECT_EQ (movedFiles().size(), 1);
    }
    tavo::brum::currentSkin() = tavo::brum::Skin::Noche;
}

// A refused file that cannot be moved aside (every name beside it taken) was
// left alone without a word, and the window's choices were silently not kept:
// the status line and the terminal now say so, as for the application's own
// settings file, and the file stays untouched through a change of skin.
TEST_F (SettingsFile, AnUnreadableFileThatCannotBeMovedIsToldAndLeftAlone)
{
    const auto file = settingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    const std::string bytes = "<PROPERTIES><?x?>b</PROPERTIES>";
    ASSERT_TRUE (writeBytes (file, bytes));

    // Every name a move could take during the coming minute.
    constexpr int coveredSeconds = 60;
    const auto start = juce::Time::getCurrentTime();
    for (int second = -1; second <= coveredSeconds; ++second)
    {
        const auto stem = file.getFileName() + ".unreadable-"
                          + (start + juce::RelativeTime::seconds (second)).formatted ("%Y%m%d-%H%M%S");
        for (int attempt = 1; attempt < 100; ++attempt)
            ASSERT_TRUE (file.getSiblingFile (attempt == 1 ? stem : stem + "-" + juce::String (attempt)).create());
    }
    const auto namesTaken = movedFiles().size();

    ::testing::internal::CaptureStderr();
    openEditor();
    const auto terminal = ::testing::internal::GetCapturedStderr();
    ASSERT_LT ((juce::Time::getCurrentTime() - start).inSeconds(), coveredSeconds) << "the machine was too slow for the fixture";

    EXPECT_EQ (TavoBrumEditorProbe::status (*editor), "SETTINGS UNREADABLE  |  NOT SAVED: Quillmoor/TAVO BRUM.settings");
    EXPECT_NE (terminal.find ("TAVO BRUM: the settings file " + file.getFullPathName().toStdString()
                              + " could not be read nor moved aside; it is left alone and nothing is saved into it\n"),
               std::string::npos)
        << terminal;

    editor->answerViewMenu (2);
    closeEditor();
    EXPECT_TRUE (bytesOf (file) == bytes);
    EXPECT_EQ (movedFiles().size(), namesTaken);
}

// With both settings files refused at start, the shell's report (sent once
// the window is made) hid the window's own: the status line showed one of the
// two files the terminal named. A report that comes while the window opens
// now joins what it shows; once it has ticked, a report replaces the line.
TEST_F (SettingsFile, TheShellsReportAtStartJoinsTheWindowsOwn)
{
    const auto file = settingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (writeBytes (file, "<PROPERTIES><?x?>b</PROPERTIES>"));
    const auto shellKept = home->path().getChildFile (".config/TAVO BRUM.settings.unreadable-20261217-220000");

    openEditor();
    const auto moved = movedFiles();
    ASSERT_EQ (moved.size(), 1);
    ASSERT_TRUE (processor->onStatus);
    processor->onStatus (tavo::settingsMovedMessage (shellKept));
    EXPECT_EQ (TavoBrumEditorProbe::status (*editor), "SETTINGS UNREADABLE  |  KEPT AS Quillmoor/" + moved[0].getFileName()
                                                          + "  |  KEPT AS .config/" + shellKept.getFileName());

    editor->timerCallback();
    processor->onStatus ("MIDI  |  A REPORT");
    EXPECT_EQ (TavoBrumEditorProbe::status (*editor), "MIDI  |  A REPORT");
}

// A file of ours is read as before and left where it is.
TEST_F (SettingsFile, AReadableFileStaysAndIsRead)
{
    juce::StringPairArray values;
    values.set ("scale", "1.3");
    values.set ("skin", "1");
    writeSettings (values);
    const auto before = bytesOf (settingsFile());
    openEditor();
    EXPECT_EQ (editor->getWidth(), 1300);
    EXPECT_TRUE (TavoBrumEditorProbe::status (*editor).isEmpty());
    EXPECT_TRUE (movedFiles().isEmpty());
    EXPECT_TRUE (bytesOf (settingsFile()) == before);
}
} // namespace tavo::test
