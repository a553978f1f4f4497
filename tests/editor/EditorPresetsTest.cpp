#include "tests/support/EditorFixture.h"

#include "common/NameCap.h"
#include "engine/FactoryPresets.h"
#include "tests/support/FindInside.h"
#include "tests/support/GlyphRecorder.h"
#include "tests/support/HostileFiles.h"

#include <optional>
#include <vector>

namespace tavo::test
{
namespace
{
namespace param = tavo::brum::param;

struct MenuEntry
{
    bool header = false;
    int id = 0;
    juce::String text;
    bool ticked = false;
    const juce::PopupMenu* subMenu = nullptr;
};

std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> out;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        out.push_back ({ item.isSectionHeader, item.itemID, item.text, item.isTicked, item.subMenu.get() });
    }
    return out;
}

class Presets : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        openEditor();
        folder = TavoBrumProcessor::getUserPresetFolder();
    }

    juce::String& status() { return TavoBrumEditorProbe::status (*editor); }

    std::vector<int> tickedIds()
    {
        std::vector<int> ids;
        for (const auto& e : entriesOf (editor->buildPresetMenu ({})))
            if (e.ticked)
                ids.push_back (e.id);
        return ids;
    }

    // A file written the way SAVE writes it, from values set on a scratch processor.
    juce::File writePreset (const juce::String& name, const tavo::brum::ParamValues& values)
    {
        auto other = std::make_unique<TavoBrumProcessor>();
        for (int i = 0; i < tavo::brum::numParams; ++i)
            other->params[(size_t) i]->setValueNotifyingHost (other->params[(size_t) i]->convertTo0to1 (values[(size_t) i]));
        other->presetName = name;
        auto file = folder.getChildFile (name + ".brum");
        EXPECT_TRUE (folder.createDirectory());
        EXPECT_TRUE (file.replaceWithText (other->makeStateTree().createXml()->toString()));
        return file;
    }

    tavo::brum::ParamValues plainValues() const
    {
        tavo::brum::ParamValues v {};
        for (int i = 0; i < tavo::brum::numParams; ++i)
            v[(size_t) i] = plain (i);
        return v;
    }

    // SAVE through the real dialog: the name typed into its box (or the
    // proposal kept), then Return on the box or a click on the dialog's SAVE
    // key. Every question the window asks meanwhile is answered with the key
    // given, through its window, as the display delivers keys.
    enum class Confirm { returnOnName, saveKey };
    struct Outcome
    {
        juce::StringArray questions; // the titles of the questions asked
        bool dialogStayed = false;   // the dialog took no answer (a folder named)
    };
    Outcome saveThroughDialog (const std::optional<juce::String>& typed, Confirm confirm, int answerKey,
                               const std::function<void()>& whileOpen = {})
    {
        Outcome out;
        editor->savePreset();
        auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
        EXPECT_NE (dialog, nullptr);
        auto* name = dialog != nullptr ? findInside<juce::TextEditor> (*dialog) : nullptr;
        EXPECT_NE (name, nullptr);
        if (name == nullptr)
            return out;
        if (typed.has_value())
        {
            name->selectAll();
            name->insertTextAtCaret (*typed);
        }
        if (whileOpen)
            whileOpen();

        if (confirm == Confirm::returnOnName)
        {
            name->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        }
        else
        {
            auto* saveKey = buttonIn (*dialog, "Save");
            EXPECT_NE (saveKey, nullptr);
            if (saveKey != nullptr)
                saveKey->triggerClick();
        }
        settle();

        for (int round = 0; round < 4; ++round)
        {
            auto* modal = juce::Component::getCurrentlyModalComponent();
            if (modal == nullptr)
                break;
            if (dynamic_cast<juce::FileChooserDialogBox*> (modal) != nullptr)
            {
                out.dialogStayed = true;
                name->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            }
            else
            {
                out.questions.add (modal->getName());
                EXPECT_NE (modal->getPeer(), nullptr);
                if (modal->getPeer() != nullptr)
                    modal->getPeer()->handleKeyPress (juce::KeyPress (answerKey));
            }
            settle();
        }
        return out;
    }

    // Answers the window's question with a key, through its window.
    void answerQuestion (int key)
    {
        auto* question = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (question, nullptr) << "no question";
        ASSERT_NE (question->getPeer(), nullptr);
        question->getPeer()->handleKeyPress (juce::KeyPress (key));
        settle();
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    }

    // A key's click comes as a message; the modal state it ends answers in a
    // later one, which writes the file or opens the question: two rounds of
    // the messages posted so far deliver both.
    static void settle()
    {
        EXPECT_TRUE (pumpMessagesPostedSoFar());
        EXPECT_TRUE (pumpMessagesPostedSoFar());
    }

    static juce::TextButton* buttonIn (juce::Component& parent, const juce::String& text)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
                return button;
            if (auto* deeper = buttonIn (*child, text))
                return deeper;
        }
        return nullptr;
    }

    // Every file under the product's data folder, by its path from there.
    juce::StringArray filesWritten() const
    {
        juce::StringArray out;
        const auto data = folder.getParentDirectory();
        for (const auto& f : data.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
            out.add (f.getRelativePathFrom (data));
        out.sort (false);
        return out;
    }

    // A folder as the status line names it.
    static juce::String shown (const juce::File& f)
    {
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        return "~/" + f.getRelativePathFrom (home);
    }

    juce::File folder;
};

// The factory list under its category headers, ids 1..N in list order.
TEST_F (Presets, MenuListsFactoryPresetsUnderCategoryHeaders)
{
    const auto& factory = tavo::brum::getFactoryPresets();
    juce::StringArray headers;
    std::vector<int> ids;
    for (const auto& e : entriesOf (editor->buildPresetMenu ({})))
    {
        if (e.header)
            headers.add (e.text);
        else
        {
            ASSERT_EQ (e.subMenu, nullptr) << "no user files, no submenu";
            ASSERT_GE (e.id, 1);
            EXPECT_EQ (e.text, factory[(size_t) e.id - 1].name);
            ids.push_back (e.id);
        }
    }
    EXPECT_EQ (headers.joinIntoString (","), "INIT,ROOMS,HALLS,PLATES,SPRINGS,LIGHTS,CLOUDS,ICES,RAINS,STORMS,SHAPEDS,SENDS");
    ASSERT_EQ (ids.size(), factory.size());
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ (ids[i], (int) i + 1);
}

// A tick needs both the factory index and the exact name.
TEST_F (Presets, TickNeedsIndexAndExactName)
{
    const auto& factory = tavo::brum::getFactoryPresets();
    EXPECT_EQ (tickedIds(), std::vector<int> { 1 }) << "INIT at start";

    editor->answerPresetMenu (6, {});
    EXPECT_EQ (tickedIds(), std::vector<int> { 6 });

    struct Case { const char* what; juce::String name; int index; std::vector<int> ticked; };
    const Case cases[] = {
        { "saved under a new name", "My Room", 5, {} },
        { "name differs in case only", factory[5].name.toLowerCase(), 5, {} },
        { "user file named like preset 6, index 0", factory[5].name, 0, {} },
        { "user file named INIT", "INIT", 0, { 1 } },
    };
    for (const auto& c : cases)
    {
        processor->presetName = c.name;
        processor->factoryIndex = c.index;
        EXPECT_EQ (tickedIds(), c.ticked) << c.what;
    }
}

// Only "*.brum" files directly in the folder, under MY PRESETS, ids 1000 + k
// over the list given.
TEST_F (Presets, UserFilesFormTheirSubmenu)
{
    EXPECT_TRUE (TavoBrumEditor::findUserPresets().isEmpty()) << "no folder yet";

    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("sub/Deep.brum").replaceWithText ("x"));
    ASSERT_TRUE (folder.getChildFile ("Notes.txt").replaceWithText ("x"));
    EXPECT_TRUE (TavoBrumEditor::findUserPresets().isEmpty());

    ASSERT_TRUE (folder.getChildFile ("Alpha.brum").replaceWithText ("x"));
    ASSERT_TRUE (folder.getChildFile (juce::String::fromUTF8 ("Vaivén Night.brum")).replaceWithText ("x"));
    const auto files = TavoBrumEditor::findUserPresets();
    ASSERT_EQ (files.size(), 2);

    const auto menu = editor->buildPresetMenu (files);
    const auto entries = entriesOf (menu);
    const auto& last = entries.back();
    EXPECT_EQ (last.text, "MY PRESETS");
    ASSERT_NE (last.subMenu, nullptr);
    const auto mine = entriesOf (*last.subMenu);
    ASSERT_EQ (mine.size(), 2u);
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_EQ (mine[(size_t) k].id, 1000 + k);
        EXPECT_EQ (mine[(size_t) k].text, files[k].getFileNameWithoutExtension());
        EXPECT_FALSE (mine[(size_t) k].ticked);
    }
}

// A user preset replaces the sound but keeps HIELO, VAIVÉN, TEMPO, the pad
// and MIX LOCK, and the mixer too while MIX LOCK is on; one UNDO takes back
// values, name and index together.
TEST_F (Presets, UserPresetKeepsThePerformanceRows)
{
    auto fileValues = tavo::brum::getDefaultValues();
    for (int i = 0; i < tavo::brum::numParams; ++i)
    {
        const auto& spec = tavo::brum::getParamSpec (i);
        fileValues[(size_t) i] = spec.kind == tavo::brum::ParamKind::Real ? spec.min + 0.25f * (spec.max - spec.min)
                                                                           : spec.max;
    }
    const auto file = writePreset ("Wet Stone", fileValues);

    for (const bool locked : { false, true })
    {
        SCOPED_TRACE (locked ? "MIX LOCK on" : "MIX LOCK off");
        editor->answerPresetMenu (1, {}); // INIT
        setPlain (param::mixLock, locked ? 1.0f : 0.0f);
        setPlain (param::tempo, 97.0f);
        processor->apvts.copyState();
        const auto before = plainValues();
        const auto heldName = processor->presetName;

        editor->answerPresetMenu (1000, juce::Array<juce::File> { file });

        const auto after = plainValues();
        for (int i = 0; i < tavo::brum::numParams; ++i)
        {
            const bool kept = i == param::freeze || i >= param::vaivenOn
                              || (locked && i >= param::mix && i <= param::output);
            EXPECT_NEAR (after[(size_t) i], kept ? before[(size_t) i] : fileValues[(size_t) i],
                         1.0e-3f * (1.0f + std::abs (fileValues[(size_t) i])))
                << tavo::brum::getParamSpec (i).id;
        }
        EXPECT_EQ (processor->presetName, "Wet Stone");
        EXPECT_EQ (processor->getCurrentProgram(), 0);
        EXPECT_EQ (status(), "PRESET  |  WET STONE");
        EXPECT_EQ (tavo::brum::ui::HistoryPanel::labelOf (processor->undoManager.getUndoDescription()),
                   "PRESET  Wet Stone");

        ASSERT_TRUE (processor->undoManager.undo());
        EXPECT_EQ (processor->presetName, heldName);
        for (int i = 0; i < tavo::brum::numParams; ++i)
            EXPECT_NEAR (plain (i), before[(size_t) i], 1.0e-3f * (1.0f + std::abs (before[(size_t) i])))
                << tavo::brum::getParamSpec (i).id;
    }
}

// A file from outside: what cannot be read changes nothing; a value that is
// not a number keeps the parameter's value; others are held to their rows.
TEST_F (Presets, HostileUserFilesChangeNothingUnsafe)
{
    ASSERT_TRUE (folder.createDirectory());
    struct Case { const char* what; std::function<void (const juce::File&)> write; bool loads; };
    const Case cases[] = {
        { "missing", [] (const juce::File&) {}, false },
        { "binary", [] (const juce::File& f) { juce::MemoryBlock b (4096); for (size_t i = 0; i < b.getSize(); ++i) b[i] = (char) (i * 37 + 11); f.replaceWithData (b.getData(), b.getSize()); }, false },
        { "huge", [] (const juce::File& f) { f.replaceWithText ("<TAVO_BRUM>" + juce::String::repeatedString ("<PARAM id=\"decay\" value=\"3\"/>", 200000) + "</TAVO_BRUM>"); }, false },
        { "other root", [] (const juce::File& f) { f.replaceWithText ("<OTHER><PARAM id=\"decay\" value=\"3\"/></OTHER>"); }, false },
        { "doctype", [] (const juce::File& f) { f.replaceWithText ("<!DOCTYPE x [<!ENTITY e \"3\">]><TAVO_BRUM><PARAM id=\"decay\" value=\"&e;\"/></TAVO_BRUM>"); }, false },
        { "nan and out of range", [] (const juce::File& f) { f.replaceWithText ("<TAVO_BRUM><PARAM id=\"decay\" value=\"nan\"/><PARAM id=\"size\" value=\"inf\"/><PARAM id=\"cold\" value=\"1e30\"/><PARAM id=\"ground\" value=\"-1e30\"/></TAVO_BRUM>"); }, true },
        { "an exponent the framework's reader overflowed on", [] (const juce::File& f) { f.replaceWithText ("<TAVO_BRUM><PARAM id=\"decay\" value=\"1e3999999999\"/><PARAM id=\"size\" value=\"-1e3999999999\"/><PARAM id=\"cold\" value=\"1e30\"/><PARAM id=\"ground\" value=\"-1e30\"/></TAVO_BRUM>"); }, true },
    };
    std::vector<Case> all (std::begin (cases), std::end (cases));
    // A pipe here froze the window for good; a link to a device crashed it or
    // filled the memory.
    for (const auto& hostile : nonRegularFiles())
        all.push_back ({ hostile.what, [place = hostile.place] (const juce::File& f) { place (f); }, false });

    for (const auto& c : all)
    {
        SCOPED_TRACE (c.what);
        editor->answerPresetMenu (1, {});
        setPlain (param::decay, 7.5f);
        setPlain (param::size, 0.8f);
        processor->apvts.copyState();
        const auto before = plainValues();
        const auto steps = processor->undoManager.getNumActionsInCurrentTransaction();
        const auto undoText = processor->undoManager.getUndoDescription();
        status() = {};

        const auto file = folder.getChildFile ("Hostile.brum");
        file.deleteRecursively();
        c.write (file);
        editor->answerPresetMenu (1000, juce::Array<juce::File> { file });

        if (! c.loads)
        {
            EXPECT_EQ (plainValues(), before);
            EXPECT_EQ (processor->undoManager.getUndoDescription(), undoText);
            EXPECT_EQ (processor->undoManager.getNumActionsInCurrentTransaction(), steps);
            EXPECT_TRUE (status().isEmpty());
            continue;
        }
        const auto& cold = tavo::brum::getParamSpec (param::cold);
        const auto& ground = tavo::brum::getParamSpec (param::ground);
        EXPECT_NEAR (plain (param::decay), 7.5f, 1.0e-3f);
        EXPECT_NEAR (plain (param::size), 0.8f, 1.0e-4f);
        EXPECT_FLOAT_EQ (plain (param::cold), cold.max);
        EXPECT_FLOAT_EQ (plain (param::ground), ground.min);
        EXPECT_EQ (processor->presetName, "Hostile");
    }
}

// "<" and ">" wrap round the factory list, and after a user preset start
// from index 0.
TEST_F (Presets, SteppingWrapsAndStartsFromTheFactoryIndex)
{
    const int n = (int) tavo::brum::getFactoryPresets().size();
    struct Case { int from; int step; int to; };
    const Case cases[] = { { 0, -1, n - 1 }, { n - 1, +1, 0 }, { 5, +1, 6 }, { 5, -1, 4 } };
    for (const auto& c : cases)
    {
        processor->loadFactoryPreset (c.from);
        editor->stepPreset (c.step);
        EXPECT_EQ (processor->getCurrentProgram(), c.to) << c.from << " by " << c.step;
        EXPECT_EQ (status(), "PRESET  |  " + processor->presetName.toUpperCase() + "  |  UNDO BRINGS BACK WHAT YOU HAD");
    }

    const auto file = writePreset ("Mine", tavo::brum::getDefaultValues());
    for (const auto& [step, to] : { std::pair { +1, 1 }, std::pair { -1, n - 1 } })
    {
        processor->loadFactoryPreset (40);
        editor->answerPresetMenu (1000, juce::Array<juce::File> { file });
        ASSERT_EQ (processor->presetName, "Mine");
        editor->stepPreset (step);
        EXPECT_EQ (processor->getCurrentProgram(), to);
    }
}

// SAVE writes a file that loads back as the same sound and names the preset;
// another extension is replaced, a cancelled dialog changes nothing.
TEST_F (Presets, SavedFileLoadsBackEqual)
{
    processor->loadFactoryPreset (30);
    setPlain (param::decay, 11.25f);
    processor->apvts.copyState();
    const auto saved = plainValues();

    editor->finishSave (folder.getChildFile ("Night Field.txt"));
    const auto file = folder.getChildFile ("Night Field.brum");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("Night Field.txt").exists());
    EXPECT_EQ (processor->presetName, "Night Field");
    EXPECT_EQ (processor->getCurrentProgram(), 30) << "a save keeps the factory index";
    EXPECT_EQ (status(), "SAVED  |  NIGHT FIELD  |  MY PRESETS");

    editor->answerPresetMenu (1, {});
    editor->answerPresetMenu (1000, TavoBrumEditor::findUserPresets());
    for (int i = 0; i < tavo::brum::numParams; ++i)
        EXPECT_NEAR (plain (i), saved[(size_t) i], 1.0e-4f * (1.0f + std::abs (saved[(size_t) i])))
            << tavo::brum::getParamSpec (i).id;

    // Saving over it again replaces it once the window's question is
    // answered REPLACE.
    setPlain (param::decay, 3.0f);
    processor->apvts.copyState();
    editor->finishSave (file);
    answerQuestion (juce::KeyPress::returnKey);
    EXPECT_NEAR ((*processor->filePresetValues (file))[(size_t) param::decay], 3.0f, 1.0e-3f);

    const auto text = file.loadFileAsString();
    editor->finishSave (juce::File());
    EXPECT_EQ (file.loadFileAsString(), text);
    EXPECT_EQ (processor->presetName, "Night Field");
}

// A save that cannot be written says so and keeps the preset's name.
TEST_F (Presets, FailedSaveKeepsTheNameAndSaysSo)
{
    ASSERT_TRUE (folder.createDirectory());
    const auto blocker = folder.getChildFile ("not a folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    processor->loadFactoryPreset (3);
    const auto name = processor->presetName;

    editor->finishSave (blocker.getChildFile ("Lost.brum"));
    EXPECT_EQ (processor->presetName, name);
    EXPECT_EQ (status(), "NOT SAVED  |  LOST  |  THE FOLDER CANNOT BE MADE");
    EXPECT_FALSE (blocker.getChildFile ("Lost.brum").exists());
}

// A name is written whatever its length up to what a file system takes (80
// three-byte characters once failed on the temporary name); a longer one
// says NOT SAVED before anything is written.
TEST_F (Presets, LongNamesSaveAndTooLongOnesSayNotSaved)
{
    const auto threeBytes = juce::String::fromUTF8 ("\xe2\x9c\x93");
    struct Case
    {
        juce::String name;
        bool saves;
    };
    const Case cases[] = {
        { juce::String::repeatedString (threeBytes, 80), true },
        { juce::String::repeatedString ("n", 250), true },
        { juce::String::repeatedString (threeBytes, 84), false },
        { juce::String::repeatedString ("n", 251), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name.getNumBytesAsUTF8());
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        processor->loadFactoryPreset (3);
        const auto before = processor->presetName;

        editor->finishSave (folder.getChildFile (c.name + ".brum"));
        const auto files = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no);
        if (c.saves)
        {
            EXPECT_EQ (status(), "SAVED  |  " + c.name.toUpperCase() + "  |  MY PRESETS");
            ASSERT_EQ (files.size(), 1);
            EXPECT_EQ (files[0].getFileName(), c.name + ".brum");
            EXPECT_EQ (processor->presetName, c.name);
        }
        else
        {
            EXPECT_EQ (status(), "NOT SAVED  |  " + c.name.toUpperCase() + "  |  THE NAME IS LONGER THAN 255 BYTES");
            EXPECT_TRUE (files.isEmpty());
            EXPECT_EQ (processor->presetName, before);
        }
    }
}

// A long file name becomes a preset name of 64 characters that ends in an
// ellipsis, in the menu and when loaded.
TEST_F (Presets, UserPresetNamesAreCapped)
{
    const auto longName = juce::String::repeatedString ("Long ", 40);
    const auto file = writePreset (longName, tavo::brum::getDefaultValues());
    const auto capped = longName.substring (0, 61) + "...";

    const auto menu = editor->buildPresetMenu (juce::Array<juce::File> { file });
    const auto entries = entriesOf (menu);
    ASSERT_NE (entries.back().subMenu, nullptr);
    EXPECT_EQ (entriesOf (*entries.back().subMenu)[0].text, capped);

    editor->answerPresetMenu (1000, juce::Array<juce::File> { file });
    EXPECT_EQ (processor->presetName, capped);
}

// The status line showed a name cut to 64 characters as if it were whole. A
// name of 64 is shown whole; a longer one ends in an ellipsis, and the line
// draws every character of the report, the mark included.
TEST_F (Presets, StatusLineMarksACutName)
{
    struct Case
    {
        juce::String fileName;
        juce::String shown;
    };
    const auto wide = juce::String::repeatedString ("W", 64);
    const Case cases[] = {
        { wide, wide },
        { wide + "W", juce::String::repeatedString ("W", 61) + "..." },
        { juce::String::repeatedString ("Harbour Fog ", 8), juce::String::repeatedString ("HARBOUR FOG ", 5) + "H..." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        const auto file = writePreset (c.fileName, tavo::brum::getDefaultValues());
        editor->answerPresetMenu (1000, juce::Array<juce::File> { file });
        ASSERT_EQ (status(), "PRESET  |  " + c.shown);

        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        GlyphRecorder recorder (image);
        {
            juce::Graphics g (recorder);
            editor->paintEntireComponent (g, false);
        }
        EXPECT_TRUE (recorder.drewWhole (status(), brum::LookAndFeel::font (11.0f)));
        file.deleteFile();
    }
}

// A preset that came from a file proposes that file, so that saving it again
// replaces it: a long name cut on screen proposed a twin under the cut name,
// a name with a character a typed name loses proposed another file. Only the
// name is left after a restart: the one file that gives it; when two do, or
// none, the name itself as before.
TEST_F (Presets, SaveProposesTheFileThePresetCameFrom)
{
    const auto longName = juce::String ("Harbour Fog at Dawn with the Cold Rain Over the Pier Take Three Final Mx");
    ASSERT_EQ (longName.length(), 72);
    const auto twinName = longName.substring (0, 61) + " Other Take";
    const auto cut = tavo::cappedName (longName);
    ASSERT_EQ (cut, tavo::cappedName (twinName));
    const auto defaults = tavo::brum::getDefaultValues();
    const auto longFile = writePreset (longName, defaults);
    const auto commaFile = writePreset ("Dust, Night", defaults);

    const auto loaded = [this] (const juce::File& file) {
        return [this, file] { editor->answerPresetMenu (1000, juce::Array<juce::File> { file }); };
    };
    const auto reopened = [this] (juce::String name) {
        return [this, name] {
            processor->presetName = name;
            closeEditor();
            openEditor();
        };
    };
    struct Case
    {
        const char* what;
        std::function<void()> reach;
        juce::File proposed;
    };
    const Case cases[] = {
        { "72 characters, loaded", loaded (longFile), longFile },
        { "a comma, loaded", loaded (commaFile), commaFile },
        { "72 characters, after a restart", reopened (cut), longFile },
        { "a factory preset after it", [this] { editor->answerPresetMenu (6, {}); },
          folder.getChildFile (tavo::brum::getFactoryPresets()[5].name + ".brum") },
        { "two files give the name, one loaded", [&] { writePreset (twinName, defaults); loaded (longFile)(); }, longFile },
        { "two files give the name, after a restart", reopened (cut), folder.getChildFile (cut + ".brum") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.reach();
        EXPECT_EQ (editor->suggestedPresetFile().getFullPathName(), c.proposed.getFullPathName());
    }

    // The window shows the cut name; saving into the proposed file replaces
    // it and leaves no twin.
    folder.getChildFile (twinName + ".brum").deleteFile();
    editor->answerPresetMenu (1000, juce::Array<juce::File> { longFile });
    EXPECT_EQ (processor->presetName, cut);
    setPlain (param::decay, 4.5f);
    processor->apvts.copyState();
    editor->finishSave (editor->suggestedPresetFile());
    answerQuestion (juce::KeyPress::returnKey);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*").size(), 2) << "the long file and the comma's";
    EXPECT_NEAR ((*processor->filePresetValues (longFile, defaults))[(size_t) param::decay], 4.5f, 1.0e-3f);
    EXPECT_EQ (editor->suggestedPresetFile().getFullPathName(), longFile.getFullPathName()) << "and again after the save";
}

// The framework's own save dialog: the name field holds the proposed file's
// name, all of it selected, and is where the dialog's focus goes when its
// window gets the keys, so typing replaces the name, and keeps what was typed.
TEST_F (Presets, SaveDialogHandsItsFocusToTheSelectedName)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a native chooser is used here";
    const auto file = writePreset (juce::String::repeatedString ("Long Take ", 8), tavo::brum::getDefaultValues());
    editor->answerPresetMenu (1000, juce::Array<juce::File> { file });

    editor->savePreset();
    auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dialog, nullptr);
    auto* name = findInside<juce::TextEditor> (*dialog);
    ASSERT_NE (name, nullptr);

    EXPECT_EQ (name->getText(), file.getFileName());
    EXPECT_EQ (name->getHighlightedRegion(), juce::Range<int> (0, name->getTotalNumChars()));
    EXPECT_EQ (dialog->createKeyboardFocusTraverser()->getDefaultComponent (dialog), name);

    // Typed before the dialog has read its folder: the list's choice of the
    // proposed file, once read, wrote that name over what was typed.
    name->insertTextAtCaret ("Typed");
    auto* list = findInside<juce::FileListComponent> (*dialog);
    ASSERT_NE (list, nullptr);
    // Read: the list has heard of the file and shows its row.
    ASSERT_TRUE (pumpMessagesUntil ([list] { return list->getComponentForRowNumber (0) != nullptr; }));
    ASSERT_TRUE (pumpMessagesPostedSoFar());
    EXPECT_EQ (name->getText(), "Typed");
    closeEditor();
}

// The suggested file always lies directly in the Presets folder, whatever a
// restored state named the preset ("~Ambient" was read as a path from a home
// folder) and wherever the last save went; a name that leaves nothing opens
// the folder with no name proposed.
TEST_F (Presets, SuggestedFileStaysInThePresetsFolder)
{
    for (const char* name : { "../../x", "a/b", "..", "/etc/passwd", "x\\..\\..\\y", "Dust", "", "~Ambient", "~/x",
                              ".Hidden", " . " })
    {
        processor->presetName = juce::String::fromUTF8 (name);
        const auto file = editor->suggestedPresetFile();
        if (file == folder)
        {
            EXPECT_TRUE (juce::String (name).removeCharacters (". ").isEmpty()) << name << " proposes no name";
            continue;
        }
        EXPECT_EQ (file.getParentDirectory(), folder) << name;
        EXPECT_TRUE (file.getFileName().endsWith (".brum")) << name;
        EXPECT_FALSE (file.getFileName().startsWithChar ('.')) << name;
    }
    processor->presetName = "Dust";
    EXPECT_EQ (editor->suggestedPresetFile().getFileName(), "Dust.brum");
    processor->presetName = "~Ambient";
    EXPECT_EQ (editor->suggestedPresetFile().getFullPathName(), folder.getFullPathName() + "/~Ambient.brum");

    editor->finishSave (folder.getChildFile ("Drums/Kit.brum"));
    ASSERT_TRUE (folder.getChildFile ("Drums/Kit.brum").existsAsFile());
    ASSERT_EQ (processor->presetName, "Kit");
    EXPECT_EQ (editor->suggestedPresetFile().getFullPathName(), folder.getChildFile ("Kit.brum").getFullPathName())
        << "not the file in the subfolder";
}

// SAVE replaced "Keeper.brum" without a word when "Keeper" was typed: the
// dialog asked about the name as typed, and ".brum" came after it. The window
// asks about the file it writes, once, however it was named; CANCEL (Esc)
// writes nothing and keeps the preset's name, REPLACE (Return) writes.
TEST_F (Presets, SaveAsksBeforeItReplacesTheFileItWrites)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a native chooser is used here";
    auto kept = tavo::brum::getDefaultValues();
    kept[(size_t) param::decay] = 1.6f;
    const int esc = juce::KeyPress::escapeKey, ret = juce::KeyPress::returnKey;

    struct Case
    {
        const char* what;
        std::optional<juce::String> typed; // none: the proposal kept
        int answer;
        juce::String file;                 // the file asked about or written
        bool asked;
        bool written;
        bool appears = false;              // the file appears while the dialog is open
    };
    const Case cases[] = {
        { "typed without .brum, CANCEL", "Keeper", esc, "Keeper", true, false },
        { "typed without .brum, REPLACE", "Keeper", ret, "Keeper", true, true },
        { "typed with .brum, CANCEL", "Keeper.brum", esc, "Keeper", true, false },
        { "typed with .brum, REPLACE", "Keeper.brum", ret, "Keeper", true, true },
        { "typed with another extension", "Keeper.txt", ret, "Keeper", true, true },
        { "the preset's own file, proposed", std::nullopt, ret, "Keeper", true, true },
        { "the preset's own file, proposed, CANCEL", std::nullopt, esc, "Keeper", true, false },
        { "a new name", "Fresh", esc, "Fresh", false, true },
        { "a file that appeared while the dialog was open", "Late", esc, "Late", true, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        folder.deleteRecursively();
        const auto keeper = writePreset ("Keeper", kept);
        editor->answerPresetMenu (1000, juce::Array<juce::File> { keeper });
        ASSERT_EQ (processor->presetName, "Keeper");
        if (c.typed.has_value())
            processor->presetName = "Before";
        const auto nameBefore = processor->presetName;
        setPlain (param::decay, 0.4f);
        processor->apvts.copyState();
        status() = {};

        const auto file = folder.getChildFile (c.file + ".brum");
        const auto outcome = saveThroughDialog (c.typed, Confirm::returnOnName, c.answer, [&] {
            if (c.appears)
                writePreset (c.file, kept);
        });

        EXPECT_EQ (outcome.questions.joinIntoString (" / "), c.asked ? "REPLACE THE PRESET?" : "");
        EXPECT_FALSE (outcome.dialogStayed);
        ASSERT_TRUE (file.existsAsFile());
        const auto decay = (*processor->filePresetValues (file))[(size_t) param::decay];
        EXPECT_NEAR (decay, c.written ? 0.4f : 1.6f, 1.0e-3f);
        EXPECT_EQ (processor->presetName, c.written ? c.file : nameBefore);
        EXPECT_EQ (status(), c.written ? "SAVED  |  " + c.file.toUpperCase() + "  |  MY PRESETS" : juce::String());
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    }

    // A question still open when the window closes goes with it and writes
    // nothing.
    const auto keeper = writePreset ("Keeper", kept);
    editor->finishSave (keeper);
    ASSERT_NE (dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()), nullptr);
    closeEditor();
    settle();
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_NEAR ((*processor->filePresetValues (keeper))[(size_t) param::decay], 1.6f, 1.0e-3f);
}

// The words typed become the file's and the preset's name: leading dots (a
// hidden ".brum" and an empty name) and the blanks around them go, a name of
// dots or blanks alone is refused and so is one no file system takes, each
// saying why; "~" is a letter; a path typed is read from the dialog's folder,
// and a file written where MY PRESETS does not list it says where it went.
TEST_F (Presets, SaveKeepsTheTypedWordsAsTheNameAndSaysWhereTheFileWent)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a native chooser is used here";
    const auto data = folder.getParentDirectory();
    const auto waves = juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x8c\x8a"), 64);
    ASSERT_EQ (waves.length(), 64);
    const juce::String noName ("NOT SAVED  |  A NAME NEEDS MORE THAN DOTS AND SPACES");

    struct Case
    {
        const char* what;
        juce::String presetName;           // the name SAVE starts from
        std::optional<juce::String> typed; // none: the proposal kept
        juce::String written;              // the file, from the data folder; empty: none
        juce::String name;                 // the preset's name after
        juce::String said;
        bool dialogStays = false;
    };
    const Case cases[] = {
        { "a leading dot", "Before", ".Secret", "Presets/Secret.brum", "Secret", "SAVED  |  SECRET  |  MY PRESETS" },
        { "leading dots and an extension", "Before", "..Hidden Pad.brum", "Presets/Hidden Pad.brum", "Hidden Pad",
          "SAVED  |  HIDDEN PAD  |  MY PRESETS" },
        { "blanks around", "Before", "  Warm Pad  ", "Presets/Warm Pad.brum", "Warm Pad",
          "SAVED  |  WARM PAD  |  MY PRESETS" },
        { "a leading ~, typed", "Before", "~Ambient", "Presets/~Ambient.brum", "~Ambient",
          "SAVED  |  ~AMBIENT  |  MY PRESETS" },
        { "a leading ~, proposed", "~Night", std::nullopt, "Presets/~Night.brum", "~Night",
          "SAVED  |  ~NIGHT  |  MY PRESETS" },
        { "a leading dot, proposed", ".Old", std::nullopt, "Presets/Old.brum", "Old", "SAVED  |  OLD  |  MY PRESETS" },
        { "a / into a subfolder", "Before", "Drums/Kit", "Presets/Drums/Kit.brum", "Kit",
          "SAVED  |  KIT  |  IN " + shown (folder.getChildFile ("Drums")) },
        { "../ out of the folder", "Before", "../Up", "Up.brum", "Up", "SAVED  |  UP  |  IN " + shown (data) },
        { "..: a folder, the dialog goes on", "Before", "..", {}, "Before", {}, true },
        { "dots alone", "Before", "...", {}, "Before", noName },
        { "blanks alone", "Before", "   ", {}, "Before", noName },
        { "a dot and blanks", "Before", " . ", {}, "Before", noName },
        { "64 four-byte characters, 261 bytes with .brum", "Before", waves, {}, "Before",
          "NOT SAVED  |  " + waves.toUpperCase() + "  |  THE NAME IS LONGER THAN 255 BYTES" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        data.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        processor->presetName = c.presetName;
        status() = {};

        const auto outcome = saveThroughDialog (c.typed, Confirm::saveKey, juce::KeyPress::escapeKey);

        EXPECT_TRUE (outcome.questions.isEmpty()) << outcome.questions.joinIntoString (", ");
        EXPECT_EQ (outcome.dialogStayed, c.dialogStays);
        EXPECT_EQ (filesWritten().joinIntoString (" / "), c.written);
        EXPECT_EQ (processor->presetName, c.name);
        EXPECT_EQ (status(), c.said);
    }
}
} // namespace
} // namespace tavo::test
