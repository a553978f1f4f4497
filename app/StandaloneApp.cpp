// The standalone application: JUCE's plug-in shell with two changes for Linux.
// SIGINT (Ctrl+C in the terminal) and SIGTERM quit the way closing the window
// does, so the state is saved instead of thrown away; and looking for a JACK
// server that is not running prints nothing.
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "editor/CreateEditor.h"

#include <csignal>
#include <dlfcn.h>

namespace
{
// Written by the signal handler, read by the message thread's timer.
volatile std::sig_atomic_t quitSignal = 0;

extern "C" void requestQuit (int) { quitSignal = 1; }

void catchQuitSignals()
{
    struct sigaction action {};
    action.sa_handler = requestQuit;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction (SIGINT, &action, nullptr);
    sigaction (SIGTERM, &action, nullptr);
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

class StandaloneApp final : public juce::JUCEApplication,
                            private juce::Timer
{
public:
    StandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.folderName = "~/.config";
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // After JUCE's own set-up, which takes SIGINT for a plain quit.
        catchQuitSignals();
        quietenJackMessages();
        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            appProperties.getUserSettings(), false);
        // The frame draws in the editor's look, which follows the skin: a colour
        // of its own would stay in the stock look's colours whatever the skin.
        mainWindow->removeColour (juce::ResizableWindow::backgroundColourId);
        mainWindow->setVisible (true);
        // The window's MIDI menu reaches the shell's device settings through this.
        openStandalonePorts = []
        {
            if (auto* holder = juce::StandalonePluginHolder::getInstance())
                holder->showAudioSettingsDialog();
        };
        startTimer (100);
    }

    void shutdown() override
    {
        stopTimer();
        openStandalonePorts = nullptr;
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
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
    void timerCallback() override
    {
        if (quitSignal == 0)
            return;
        quitSignal = 0;
        systemRequestedQuit();
    }

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new StandaloneApp();
}
