/*
 * Writes and reads the record of a saved level as one sequence: record version, level reference,
 * the game's state and, from version 1, the blot foul's record. save writes it whole, while
 * reading is split: load_level_reference, then the game's state read by the caller, then load_blot
 * with the version the first step answered.
 */
#include "game/level/game_save_context.h"

#include "game/logic/game/game.h"
#include "game/scene/fouls/fouls.h"
#include "game/shell/screen_data.h"
#include "k/io/stream.h"

namespace korvo::game::level {

void GameSaveContext::write_level_reference(io::OStream& out, const shell::LevelPath& level)
{
    // The reference has its own version byte beside the record's: a record with a blot begins 1, 1
    // and one without begins 0, 1.
    out.write_byte(level_reference_version);
    out.write_string(level.action_id.level_id().str());
    out.write_pod(level.action_id.level_action_index());
    out.write_string(level.folder_path);
    out.write_string(level.level_name);
}

void GameSaveContext::read_level_reference(io::IStream& in, shell::LevelPath& level)
{
    std::uint8_t version = 0;
    in.read_byte(version);
    std::string id;
    in.read_string(id);
    std::int32_t index = 0;
    // A reference of version 0 has no action number: the first action.
    if (version != 0)
        in.read_pod(index);
    // The fields are read in the order they were written; a new one needs a new version, or older
    // records would be read out of step.
    level.action_id.set(StrDup(id.c_str()), index);
    in.read_string(level.folder_path);
    in.read_string(level.level_name);
}

void GameSaveContext::save(io::OStream& out) const
{
    // Without the blot foul nothing follows the game's state, as in the first records.
    out.write_byte(m_blot ? record_version : std::uint8_t(0));
    write_level_reference(out, m_level);
    m_game.save(out);
    if (m_blot)
        m_blot->save(out, m_save_path);
}

void GameSaveContext::finish_save(bool committed) const
{
    if (m_blot)
        m_blot->finish_save(m_save_path, committed);
}

void GameSaveContext::load_blot(io::IStream& in, std::uint8_t version)
{
    // Without a blot foul the stream is left where it stands, even if a blot's record follows.
    if (!m_blot)
        return;
    if (version >= 1)
        m_blot->load(in, m_save_path);
    else
        m_blot->rub_out();
}

std::uint8_t GameSaveContext::load_level_reference(io::IStream& in)
{
    std::uint8_t version = 0;
    in.read_byte(version);
    read_level_reference(in, m_level);
    return version;
}

} // namespace korvo::game::level
