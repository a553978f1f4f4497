// The preset menu, loading a user preset file and SAVE.
#include "editor/TavoBrumEditor.h"

#include "common/NameCap.h"
#include "common/SafeFileWriter.h"
#include "engine/FactoryPresets.h"

namespace
{
namespace param = tavo::brum::param;
constexpr int kUserIdBase = 1000;

// Rows a user preset never changes: HIELO, VAIVÉN, TEMPO, the pad and MIX LOCK.
bool keptOnLoad (int row) { return row == param::freeze || row >= param::vaivenOn; }
// The mixer rows MIX LOCK keeps: MIX through OUT.
bool mixerRow (int row) { return row >= param::mix && row <= param::output; }

// Whether the file gives the preset this name: its own name, or the name cut
// to the cap as a load shows it.
bool fileNamesPreset (const juce::File& file, const juce::String& presetName)
{
    const auto stem = file.getFileNameWithoutExtension();
    return file != juce::File() && (stem == presetName || tavo::cappedName (stem) == presetName);
}

juce::FileBrowserComponent* browserIn (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (child))
            return browser;
        if (auto* browser = browserIn (*child))
            return browser;
    }
    return nullptr;
}

// The browser's only text box of its own is the name box.
juce::TextEditor* nameBoxOf (juce::FileBrowserComponent& browser)
{
    for (auto* child : browser.getChildren())
        if (auto* box = dynamic_cast<juce::TextEditor*> (child))
            return box;
    return nullptr;
}

// The framework's own save dialog (shown where no native chooser exists)
// takes the keyboard focus itself, as every top-level window does: when the
// display gives its window the focus, the dialog keeps it, so what the user
// typed reached no field and Return saved under the proposed name. Handed on
// to its children, the focus goes to the first in the dialog's focus order:
// the name box, put first, which selects its text when focused, so the
// typing replaces the proposed name. There Esc would only reach the box: it
// cancels the dialog as its Cancel key does. The file list would select the
// proposed file once its folder is read, writing that name over whatever was
// typed by then: it is not asked to.
void focusNameBox (juce::Component* modal)
{
    auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (modal);
    auto* browser = dialog != nullptr ? browserIn (*dialog) : nullptr;
    auto* box = browser != nullptr ? nameBoxOf (*browser) : nullptr;
    if (box == nullptr)
        return;
    if (auto* list = browser->getDisplayComponent())
        list->setSelectedFile (juce::File());
    dialog->setWantsKeyboardFocus (false);
    box->setExplicitFocusOrder (1);
    box->onEscapeKey = [shown = juce::Component::SafePointer<juce::Component> (dialog)] {
        if (shown != nullptr)
            shown->exitModalState (0);
    };
    box->grabKeyboardFocus();
}

// A name as SAVE keeps it: the blanks around it go, and so do leading dots,
// which would hide the file and, alone, leave it no name.
juce::String withoutLeadingDots (juce::String name)
{
    name = name.trim();
    while (name.startsWithChar ('.'))
        name = name.substring (1).trimStart();
    return name;
}

// The typed words as the preset's name: any extension gives way to ".brum".
// What stands before the extension stays as it is, so that a file named with
// a blank there is proposed and written again as itself.
juce::String presetNameTyped (const juce::String& typed)
{
    auto name = withoutLeadingDots (typed);
    if (const int dot = name.lastIndexOfChar ('.'); dot > 0)
        name = name.substring (0, dot);
    return name;
}

// The file of that name directly in the folder. getChildFile would read a
// name that begins with "~" as a path from a home folder.
juce::File fileIn (const juce::File& folder, const juce::String& fileName)
{
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + fileName);
}

// Whether SAVE, given this file's name, would write this very file again.
bool namedAsTyped (const juce::File& file)
{
    return presetNameTyped (file.getFileName()) == file.getFileNameWithoutExtension();
}

// MY PRESETS lists only the files directly in the preset folder.
bool listedInMyPresets (const juce::File& file)
{
    return file.getParentDirectory() == TavoBrumProcessor::getUserPresetFolder();
}

// A folder as the window names it, from the home folder where it lies there.
juce::String folderShown (const juce::File& folder)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    return folder.isAChildOf (home) ? "~/" + folder.getRelativePathFrom (home) : folder.getFullPathName();
}
} // namespace

juce::Array<juce::File> TavoBrumEditor::findUserPresets()
{
    return TavoBrumProcessor::getUserPresetFolder().findChildFiles (juce::File::findFiles, false, "*.brum");
}

juce::PopupMenu TavoBrumEditor::buildPresetMenu (const juce::Array<juce::File>& userFiles) const
{
    juce::PopupMenu menu;
    const auto& presets = tavo::brum::getFactoryPresets();
    juce::String category;
    for (int i = 0; i < (int) presets.size(); ++i)
    {
        const auto& preset = presets[(size_t) i];
        if (preset.category != category)
        {
            category = preset.category;
            menu.addSectionHeader (category == "INIT" ? category : category + "S");
        }
        // The tick needs the name too: after a user preset or a save under a
        // new name the index alone would still point at a factory item.
        menu.addItem (i + 1, preset.name, true,
                      i == proc.getCurrentProgram() && proc.presetName == preset.name);
    }

    if (! userFiles.isEmpty())
    {
        juce::PopupMenu mine;
        for (int k = 0; k < userFiles.size(); ++k)
            mine.addItem (kUserIdBase + k, tavo::cappedName (userFiles[k].getFileNameWithoutExtension()));
        menu.addSubMenu ("MY PRESETS", mine);
    }
    return menu;
}

void TavoBrumEditor::showPresetMenu()
{
    auto files = findUserPresets();
    buildPresetMenu (files).showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (&presetKey),
        [safe = juce::Component::SafePointer<TavoBrumEditor> (this), files] (int id)
        {
            if (id == 0 || safe == nullptr)
                return;
            safe->answerPresetMenu (id, files);
        });
}

void TavoBrumEditor::answerPresetMenu (int id, const juce::Array<juce::File>& userFiles)
{
    const int factoryCount = (int) tavo::brum::getFactoryPresets().size();
    if (id >= 1 && id <= factoryCount)
    {
        proc.loadFactoryPreset (id - 1);
        say ("PRESET  |  " + proc.presetName.toUpperCase() + "  |  UNDO BRINGS BACK WHAT YOU HAD");
    }
    else if (id >= kUserIdBase && id - kUserIdBase < userFiles.size())
    {
        loadUserPreset (userFiles[id - kUserIdBase]);
    }
}

void TavoBrumEditor::loadUserPreset (const juce::File& file)
{
    tavo::brum::ParamValues current {};
    for (size_t i = 0; i < current.size(); ++i)
        current[i] = proc.rawValues[i]->load();

    // A value that is not a number keeps what the parameter holds now.
    auto values = proc.filePresetValues (file, current);
    if (! values.has_value())
        return;

    const bool mixLocked = current[(size_t) param::mixLock] >= 0.5f;
    for (int row = 0; row < tavo::brum::numParams; ++row)
    {
        auto& v = (*values)[(size_t) row];
        const auto& spec = tavo::brum::getParamSpec (row);
        if (keptOnLoad (row) || (mixLocked && mixerRow (row)))
            v = current[(size_t) row];
        else
            v = juce::jlimit (spec.min, spec.max, v);
    }

    const auto name = tavo::cappedName (file.getFileNameWithoutExtension());
    const TavoBrumProcessor::Held before { proc.presetName, proc.factoryIndex };
    proc.setValues (*values, tavo::brum::ui::HistoryPanel::name ("PRESET  " + name));
    proc.presetName = name;
    proc.factoryIndex = 0;
    presetFile = file;
    proc.addHeldStep (before);
    proc.endRandomSession();
    say ("PRESET  |  " + name.toUpperCase());
}

// A preset that came from a file proposes that file, also when the name
// shown is cut or the file's name is not one a name typed here would give:
// saving it again replaces it rather than writing a twin beside it. Only a
// file directly in the preset folder, named as SAVE names its files, is
// proposed: one elsewhere MY PRESETS never lists, and SAVE would not write
// one with a leading dot again.
juce::File TavoBrumEditor::suggestedPresetFile() const
{
    const auto folder = TavoBrumProcessor::getUserPresetFolder();
    const auto proposable = [&] (const juce::File& file) {
        return fileNamesPreset (file, proc.presetName) && file.getParentDirectory() == folder && namedAsTyped (file);
    };
    if (proposable (presetFile))
        return presetFile;

    // After a restart (or in a new window) only the name is left: the file
    // that gives it, when it is the only one.
    juce::File only;
    int found = 0;
    for (const auto& file : findUserPresets())
    {
        if (proposable (file))
        {
            only = file;
            ++found;
        }
    }
    if (found == 1)
        return only;

    // The name may come from a restored state: it must stay a plain file
    // name. One that leaves nothing opens the folder with no name proposed.
    const auto name = withoutLeadingDots (juce::File::createLegalFileName (proc.presetName));
    return name.isEmpty() ? folder : fileIn (folder, name + ".brum");
}

void TavoBrumEditor::savePreset()
{
    TavoBrumProcessor::getUserPresetFolder().createDirectory();
    chooser = std::make_unique<juce::FileChooser> ("Save these settings", suggestedPresetFile(), "*.brum");
    // The dialog is not asked to warn about replacing: it would ask about the
    // name as typed, and the file written may be named otherwise (".brum"
    // added, leading dots gone). finishSave asks about the file it writes.
    // The name box's own words are read while the dialog still exists: the
    // framework reads a name that begins with "~" as a home folder's path.
    auto shown = std::make_shared<juce::Component::SafePointer<juce::FileBrowserComponent>>();
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                          [safe = juce::Component::SafePointer<TavoBrumEditor> (this), shown] (const juce::FileChooser& fc)
                          {
                              if (safe == nullptr || fc.getURLResults().isEmpty())
                                  return;
                              auto* browser = shown->getComponent();
                              auto* box = browser != nullptr ? nameBoxOf (*browser) : nullptr;
                              if (box != nullptr)
                                  safe->finishSave (browser->getRoot(), box->getText());
                              else
                                  safe->finishSave (fc.getResult());
                          });
    auto* modal = juce::Component::getCurrentlyModalComponent();
    if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (modal))
        *shown = browserIn (*dialog);
    focusNameBox (modal);
}

void TavoBrumEditor::finishSave (const juce::File& chosen)
{
    if (chosen != juce::File())
        finishSave (chosen.getParentDirectory(), chosen.getFileName());
}

void TavoBrumEditor::finishSave (const juce::File& folder, const juce::String& typed)
{
    // A path typed in the name box ("Drums/Kit", "~/Desktop/Kit") is read
    // from the dialog's folder as the dialog reads it; its last part names
    // the file and the preset.
    const int slash = typed.lastIndexOfChar ('/');
    const auto where = slash < 0 ? folder : folder.getChildFile (typed.substring (0, slash + 1));
    const auto name = presetNameTyped (typed.substring (slash + 1));
    if (name.isEmpty())
    {
        say ("NOT SAVED  |  A NAME NEEDS MORE THAN DOTS AND SPACES");
        return;
    }

    const auto file = fileIn (where, name + ".brum");
    if (! file.existsAsFile())
    {
        writePresetFile (file, name);
        return;
    }

    const auto text = listedInMyPresets (file)
                          ? name + " is already one of MY PRESETS."
                          : file.getFileName() + " is already in " + folderShown (file.getParentDirectory()) + ".";
    question = std::make_unique<juce::AlertWindow> ("REPLACE THE PRESET?", text + " Replace it with these settings?",
                                                    juce::MessageBoxIconType::NoIcon, this);
    question->addButton ("REPLACE", 1, juce::KeyPress (juce::KeyPress::returnKey));
    question->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    question->enterModalState (true,
                               juce::ModalCallbackFunction::create (
                                   [safe = juce::Component::SafePointer<TavoBrumEditor> (this), file, name] (int answer)
                                   {
                                       if (safe == nullptr)
                                           return;
                                       const auto asked = std::move (safe->question);
                                       if (answer == 1)
                                           safe->writePresetFile (file, name);
                                   }),
                               false);
}

void TavoBrumEditor::writePresetFile (const juce::File& file, const juce::String& name)
{
    const auto previousName = proc.presetName;

    // The state tree carries the preset name, so it is set first and put back
    // when the file could not be written.
    proc.presetName = name;
    const auto xml = proc.makeStateTree().createXml();
    juce::String whyNot ("the state could not be made");
    if (xml == nullptr || ! tavo::writeFileSafely (file, xml->toString(), &whyNot))
    {
        proc.presetName = previousName;
        say ("NOT SAVED  |  " + name.toUpperCase() + "  |  " + whyNot.toUpperCase());
        return;
    }
    presetFile = file;
    say ("SAVED  |  " + name.toUpperCase() + "  |  "
         + (listedInMyPresets (file) ? juce::String ("MY PRESETS") : "IN " + folderShown (file.getParentDirectory())));
}
