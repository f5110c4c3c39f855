#pragma once

#include "game/LevelFile.h"
#include "game/LevelSolutions.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// The rules of the level editor, apart from any window: a level's title and builder calls,
/// the builder the next click puts up with its values, and the edits (place, move, remove,
/// change a value, undo) that keep the level within what a level file allows. Every edit is
/// judged by the level file reader itself, on the text the editor would save, so that the
/// editor can never write a file that "tumblewreck -check" refuses; an edit it refuses leaves
/// the level as it was and says why in a few words.
class LevelEditor {
public:
    /// Grid of positions, and the step of heights and widths.
    static constexpr float s_Step = 0.5f;
    /// Edits that undo can take back.
    static constexpr std::size_t s_UndoDepth = 1000;
    /// The title of a level whose file name makes none.
    static constexpr const char* s_DefaultTitle = "My level";

    /// What an edit did: done, or refused and why (empty when done).
    struct Edit {
        bool done = false;
        std::string refusal;
    };

    /// The values an edit changes: a tower's crates, a gate's width or a pillar's height
    /// (Main), or the height of a post, a gate's legs or a pillar (Height).
    enum class Value { Main, Height };

    /// A new level with that title (a good title: 1 to 32 plain characters, no "#") and no
    /// builders.
    explicit LevelEditor(const std::string& title);

    /// The level of a good level file: its title, builders and solution; `text` is the file's
    /// content, whose comment lines before its first title or builder line are kept.
    static LevelEditor of(const LevelFile& file, const std::string& text);

    /// A title for a new level saved at path: its file name without the extension, kept to
    /// what a title may hold, or s_DefaultTitle.
    static std::string titleFor(const std::string& path);

    /// The value as the editor writes it: as short as reads back to the same float.
    static std::string valueText(float value);
    /// The builder's line as the editor writes it ("gate -3 3.5 6 1.5").
    static std::string lineOf(const BuilderCall& call);

    const std::string& title() const { return m_Title; }
    /// The builder calls, in order.
    const std::vector<BuilderCall>& calls() const { return m_Calls; }

    /// Chooses the builder the next placement puts up.
    void chooseBuilder(BuilderCall::Builder builder);
    /// The builder the next placement puts up.
    BuilderCall::Builder builder() const { return m_Builder; }
    /// Its values (its position is not used).
    const BuilderCall& pattern() const { return m_Patterns[m_Builder]; }

    /// What a click at ground point (x, y) puts up: the pattern, centred on the grid point
    /// nearest to (x, y).
    BuilderCall placement(float x, float y) const;
    /// Why the level would refuse `call` as one more builder ("" when it takes it).
    std::string refusalOf(const BuilderCall& call) const;
    /// Adds `call` (usually a placement) after the others.
    Edit place(const BuilderCall& call);

    /// Builder `index` with its centre on the grid point nearest to (x, y).
    BuilderCall movedTo(int index, float x, float y) const;
    /// Why the level would refuse builder `index` moved to (x, y) ("" when it takes it).
    std::string moveRefusal(int index, float x, float y) const;
    /// Moves builder `index` to (x, y), as movedTo puts it.
    Edit move(int index, float x, float y);

    /// Takes builder `index` away.
    Edit remove(int index);

    /// Changes a value of builder `index` by `steps` (a tower's crates one at a time, the
    /// rest by s_Step); with index -1, the pattern's value instead.
    Edit change(int index, Value value, int steps);

    /// Takes back the last edit that changed the builders; false when there is none.
    bool undo();

    /// The centre of a builder on the ground (a gate's lies between its legs).
    static void centreOf(const BuilderCall& call, float& x, float& y);

    /// The file the editor saves: the kept comments, the title, the builders one a line and,
    /// when one is known for these builders, the solution.
    std::string text() const;
    /// The level as the level file reader reads text(), faults and all.
    const LevelFile& level() const { return m_Level; }
    /// Why the level cannot be saved or played as it stands ("" when it can): the first fault
    /// the level file reader finds, such as nothing to knock down.
    std::string levelRefusal() const;
    /// Target boxes and supports the builders put up.
    int boxCount() const { return m_Level.boxCount(); }

    /// Keeps the solution found for the builders whose content hash is `hash` (see
    /// LevelFile::contentHash); it is saved with them, and shown again when an undo brings
    /// them back.
    void keepSolution(const LevelSolution& solution, std::uint64_t hash);
    /// The solution known for the builders as they stand, or nullptr.
    const LevelSolution* solution() const;

private:
    std::vector<BuilderCall> m_Calls;
    std::string m_Title;
    std::string m_Comments; ///< the file's leading comment lines, each ending "\n"
    BuilderCall::Builder m_Builder = BuilderCall::Tower;
    BuilderCall m_Patterns[3];
    std::vector<std::vector<BuilderCall>> m_Undo;
    LevelSolution m_Solution;
    std::uint64_t m_SolutionHash = 0;
    bool m_HasSolution = false;
    std::uint64_t m_CallsHash = 0; ///< the content hash of the builders as they stand
    LevelFile m_Level;

    std::string textOf(const std::vector<BuilderCall>& calls, bool withSolution) const;
    std::string refusalIn(const std::vector<BuilderCall>& calls) const;
    Edit commit(std::vector<BuilderCall> calls);
    void refresh();
};
