#pragma once
// The message shown to the player (game_action_show_message): an illustration (an object's image or
// an image file, shifted) and the skin path of its text. Read from the level
// description; writing it back into a level description is not supported.
#include <memory>
#include <string>

#include "game/logic/data/xml_values.h"
#include "k/io/object.h"
#include "k/math/vector2.h"
#include "k/str_dup.h"

namespace korvo::game::logic {

class GameMessage : public io::Object {
public:
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;

    // "obj_for_image_id", "image_file_path", "image_shift" ("0; 0") and the required
    // "text_skin_path"; logs when the message has no illustration at all.
    void load_xml(const XmlNode& node);
    // Not supported: logs the failed check "false".
    void save_xml(XmlNode& node) const;

    StrDup obj_for_image_id;
    std::string image_file_path;
    math::Vector2I image_shift{0, 0};
    std::string text_skin_path;
};

using GameMessagePtr = std::shared_ptr<GameMessage>;

} // namespace korvo::game::logic
