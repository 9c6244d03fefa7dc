#pragma once
// Lets the level's persons appear one at a time as the player takes the level's
// objects: person i of n comes once the share (i + 1) / (n + 1) of the objects that
// the level's task list needed at the start has been taken. It asks the GUI in time
// to prepare each person's dialogs, and keeps the dynamic object a person names
// disabled until that person appears.
#include <cstdint>
#include <memory>
#include <vector>

#include "game/logic/objects/game_packets.h"
#include "game/logic/objects/obj.h"

namespace korvo::game::logic {

class Person;

class PersonsManager : public Obj {
public:
    static constexpr std::uint8_t record_version = 1;

    PersonsManager() = default;
    PersonsManager(const PersonsManager& other);
    ~PersonsManager() override;

    void save(io::OStream& out) const override;
    // Any older version; a version 0 record leaves the starting count unset.
    void load(io::IStream& in) override;
    void on_update(float dt) override;
    // Notes the objects the level's task list needs, once.
    void on_attached() override;
    // Subscribes the level start, which disables the persons' dynamic objects.
    void subscribe_packets() override;

    std::uint32_t persons_appeared_num() const { return m_persons_appeared_num; }
    std::shared_ptr<Person> current_person() const { return m_current_person.lock(); }
    std::uint32_t task_elements_original() const { return m_task_elements_original; }
    bool task_elements_original_inited() const { return m_task_elements_original_inited; }
    bool persons_dialogs_loaded(std::size_t person_index) const;

private:
    void on_level_started();
    void load_persons_dialogs(std::size_t person_index);

    GamePacketClient m_packet_client;
    std::uint32_t m_persons_appeared_num = 0;
    std::weak_ptr<Person> m_current_person;
    std::uint32_t m_task_elements_original = 0;
    bool m_task_elements_original_inited = false;
    std::vector<bool> m_persons_dialogs_loaded;
};

} // namespace korvo::game::logic
