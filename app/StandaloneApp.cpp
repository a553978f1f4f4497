// The standalone application: JUCE's plug-in shell with these changes.
// SIGINT (Ctrl+C in the terminal), SIGTERM and SIGHUP (the terminal closed)
// quit the way closing the window does, so the state is saved instead of
// thrown away; the state is also saved a few seconds after each change and
// when the display's connection breaks, so a crash, a kill or a lost display
// keeps the session. Without a display it says what to do and stops.
// Looking for a JACK server that is not running prints nothing. The settings
// file is checked by the safe reader before the framework reads it (one it
// refuses is moved aside, said at start) and written through the safe writer,
// so a full disk keeps the old file whole and a failed save says why; a state
// file from the Options menu is read only when it is a regular file within the
// size cap.
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "app/ShellPorts.h"
#include "common/RegularFile.h"
#include "common/SafeXml.h"
#include "common/SettingsFile.h"
#include "common/StateFrame.h"
#include "editor/CreateEditor.h"
#include "app/DisplayConnection.h"
#include "processor/TavoBrumProcessor.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// The signal handler writes a byte into this pipe; the message loop watches
// its other end, so a quit signal wakes the application instead of a timer
// asking ten times a second whether one came.
int quitPipe[2] = { -1, -1 };

extern "C" void requestQuit (int)
{
    const auto savedErrno = errno;
    const char byte = 'q';
    [[maybe_unused]] const auto written = write (quitPipe[1], &byte, 1);
    errno = savedErrno;
}

// Returns false (the signals keep their default action) when no pipe could
// be made.
bool catchQuitSignals()
{
    if (pipe2 (quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = requestQuit;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction (SIGINT, &action, nullptr);
    sigaction (SIGTERM, &action, nullptr);
    // Started under nohup, a closed terminal is to be ignored still.
    struct sigaction hangup {};
    if (sigaction (SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler != SIG_IGN)
        sigaction (SIGHUP, &action, nullptr);
    return true;
}

// libjack reports every failed connection on stderr; the shell tries one each
// time it lists the audio systems, and no JACK server is the normal case.
// JUCE silences JACK's messages itself once connected: this only does the same
// before that.
extern "C" void ignoreJackMessage (const char*) {}

void quietenJackMessages()
{
    if (auto* jack = dlopen ("libjack.so.0", RTLD_LAZY))
    {
        using SetHandler = void (*) (void (*) (const char*));
        for (auto* name : { "jack_set_error_function", "jack_set_info_function" })
            if (auto* set = reinterpret_cast<SetHandler> (dlsym (jack, name)))
                set (ignoreJackMessage);
        // Kept open: JUCE opens the same library and the handlers live in it.
    }
}

// The shell's window with the Options menu's "Load a saved state..." read
// through the regular-file reader: the framework's own reads whatever the
// name points at, and a pipe or a device there froze the window for good.
// Its editor is fitted to the screen it opens on.
class ShellWindow final : public juce::StandaloneFilterWindow
{
public:
    ShellWindow (const juce::String& title, juce::Colour background, juce::PropertySet* settings, bool ownSettings)
        : StandaloneFilterWindow (title, background, settings, ownSettings)
    {
        fitToScreen();
    }

    // Told after "Reset to default state" has made a new processor.
    std::function<void()> onNewProcessor;

private:
    void buttonClicked (juce::Button*) override
    {
        juce::PopupMenu m;
        m.addItem (1, TRANS ("Audio/MIDI Settings..."));
        m.addSeparator();
        m.addItem (2, TRANS ("Save current state..."));
        m.addItem (3, TRANS ("Load a saved state..."));
        m.addSeparator();
        m.addItem (4, TRANS ("Reset to default state"));
        m.showMenuAsync (juce::PopupMenu::Options(), [safe = juce::Component::SafePointer<ShellWindow> (this)] (int result)
        {
            if (safe == nullptr || result == 0)
                return;
            if (result == 3)
                safe->askUserToLoadState();
            else
                safe->handleMenuResult (result);
            if (result == 4 && safe != nullptr)
            {
                safe->fitToScreen();
                if (safe->onNewProcessor != nullptr)
                    safe->onNewProcessor();
            }
        });
    }

    // The editor's size and the window's place come from the settings, maybe
    // stored on a larger screen: the editor fits them to this one, as its
    // SIZE menu does, without forgetting the stored size. (The framework keeps
    // a stored place on a screen itself, but before the window's resizable
    // border makes it 6 units larger, so it could still hang off the edge.)
    void fitToScreen()
    {
        if (auto* processor = getAudioProcessor())
            if (auto* editor = processor->getActiveEditor())
                fitEditorToScreen (*editor);
    }

    void askUserToLoadState()
    {
        chooser = std::make_unique<juce::FileChooser> (TRANS ("Load a saved state"), pluginHolder->getLastFile(), "");
        chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this] (const juce::FileChooser& fc)
                              {
                                  if (fc.getResult() == juce::File())
                                      return;
                                  pluginHolder->setLastFile (fc);
                                  loadStateFile (fc.getResult());
                              });
    }

    void loadStateFile (const juce::File& file)
    {
        constexpr auto maxStateBytes = tavo::maxXmlBytes + tavo::stateFrameHeaderBytes + 1;
        const auto data = tavo::readRegularFile (file, maxStateBytes);
        if (data.has_value() && getAudioProcessor() != nullptr)
            getAudioProcessor()->setStateInformation (data->getData(), (int) data->getSize());
        else
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, TRANS ("Error whilst loading"),
                                                    TRANS ("Couldn't read from the specified file!"));
    }

    std::unique_ptr<juce::FileChooser> chooser;
};

class StandaloneApp final : public juce::JUCEApplication,
                            private juce::ChangeListener,
                            private juce::Timer
{
public:
    StandaloneApp() = default;

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // The framework's window code would crash without a display.
        const auto advice = tavo::shell::missingDisplayAdvice();
        if (advice.isNotEmpty())
        {
            std::fputs (advice.toRawUTF8(), stderr);
            std::fflush (stderr);
            setApplicationReturnValue (1);
            quit();
            return;
        }
        // After JUCE's own set-up, which takes SIGINT for a plain quit.
        if (catchQuitSignals())
            juce::LinuxEventLoop::registerFdCallback (quitPipe[0], [this] (int fd)
            {
                char bytes[16];
                while (read (fd, bytes, sizeof (bytes)) > 0) {}
                systemRequestedQuit();
            });
        quietenJackMessages();
        openSettings();
        settings->addChangeListener (this);
        // Handed in before the window, whose processor makes the editor.
        tavo::shell::openPorts = []
        {
            if (auto* holder = juce::StandalonePluginHolder::getInstance())
                holder->showAudioSettingsDialog();
        };
        mainWindow = std::make_unique<ShellWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            settings.get(), false);
        // The frame draws in the editor's look, which follows the skin: a colour
        // of its own would stay in the stock look's colours whatever the skin.
        mainWindow->removeColour (juce::ResizableWindow::backgroundColourId);
        mainWindow->setVisible (true);
        mainWindow->onNewProcessor = [this] { watchSession(); };
        watchSession();
        tavo::shell::onDisplayLost ([this] { saveAtOnce(); });
        if (settingsStatus.isNotEmpty())
            if (auto* processor = dynamic_cast<TavoBrumProcessor*> (mainWindow->getAudioProcessor()))
                if (processor->onStatus != nullptr)
                    processor->onStatus (settingsStatus);
    }

    void shutdown() override
    {
        stopTimer();
        if (quitPipe[0] >= 0)
            juce::LinuxEventLoop::unregisterFdCallback (quitPipe[0]);
        if (settings != nullptr)
            settings->removeChangeListener (this);
        // Saved before anything talks to the display (the state is in the
        // settings since the quit request): a quit that comes with the
        // display's end (a desktop session or an ssh -X link closing) dies in
        // the window's teardown, inside Xlib.
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->saveAudioDeviceState();
        saveSettings();
        tavo::shell::onDisplayLost ({});
        // The teardown writes the window's position and the audio set-up
        // into the settings: saved again after it.
        mainWindow = nullptr;
        saveSettings();
        settings = nullptr;
    }

    void systemRequestedQuit() override
    {
        sessionWaiting = false;
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    // Opens "~/.config/TAVO BRUM.settings" after the safe reader's check; what
    // the check found is said in the terminal now and on the status line once
    // the window is there.
    void openSettings()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.folderName = "~/.config";
        // Written here through the safe writer only, never by the framework.
        options.doNotSave = true;
        options.millisecondsBeforeSaving = -1;

        const auto file = options.getDefaultFile();
        const auto check = tavo::checkSettingsFile (file);
        if (const auto report = tavo::settingsCheckReport (file, check); report.isNotEmpty())
            tavo::tellTerminal (report);
        settingsStatus = tavo::settingsCheckStatus (file, check);

        settingsFile = check.readable ? file : juce::File();
        settings = std::make_unique<juce::PropertiesFile> (settingsFile, options);
    }

    void saveSettings()
    {
        if (settings == nullptr || settingsFile == juce::File() || ! settings->needsToBeSaved())
            return;
        juce::String whyNot;
        if (tavo::writeSettingsFile (settingsFile, settings->getAllProperties(), &whyNot))
        {
            settings->setNeedsToBeSaved (false);
            saveFailed = false;
        }
        else if (! saveFailed)
        {
            saveFailed = true;
            tavo::tellTerminal ("the settings could not be saved to " + settingsFile.getFullPathName() + " (" + whyNot
                                + "); the file there is kept as it was");
        }
    }

    // A changed setting is saved a few seconds after the first change, as the
    // framework's own property file would; the timer runs only while a change
    // waits, and tries again after a failed save.
    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        if (! isTimerRunning())
            startTimer (saveDelayMs);
    }

    // A change to the session waits on the same timer: the state is taken
    // once when it fires, however many changes came meanwhile.
    void watchSession()
    {
        if (auto* processor = dynamic_cast<TavoBrumProcessor*> (mainWindow->getAudioProcessor()))
            processor->watchSession ([this]
            {
                sessionWaiting = true;
                if (! isTimerRunning())
                    startTimer (saveDelayMs);
            });
    }

    void storeSession()
    {
        if (! sessionWaiting || mainWindow == nullptr)
            return;
        sessionWaiting = false;
        mainWindow->pluginHolder->savePluginState();
        // The settings' change message is taken now, while the timer runs,
        // instead of starting the timer again once it has stopped.
        if (settings != nullptr)
            settings->dispatchPendingMessages();
    }

    void timerCallback() override
    {
        storeSession();
        saveSettings();
        if (settings == nullptr || ! settings->needsToBeSaved())
            stopTimer();
    }

    // The display is gone and the process ends when this returns.
    void saveAtOnce()
    {
        if (! juce::MessageManager::existsAndIsCurrentThread())
            return;
        sessionWaiting = true;
        storeSession();
        saveSettings();
    }

    static constexpr int saveDelayMs = 3000;

    std::unique_ptr<juce::PropertiesFile> settings;
    juce::File settingsFile;
    juce::String settingsStatus;
    bool saveFailed = false;
    bool sessionWaiting = false;
    std::unique_ptr<ShellWindow> mainWindow;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new StandaloneApp();
}
