#pragma once
// Every message box a test raises answered at once with one answer and recorded; the
// default responder comes back however the test ends.
#include "platform/os/message_box.h"

#include <string>
#include <vector>

namespace korvo::test {

class AnsweredMessageBoxes {
public:
    explicit AnsweredMessageBoxes(platform::MessageBoxAnswer answer = platform::MessageBoxAnswer::ok)
    {
        platform::set_message_box_responder([this, answer](const platform::MessageBoxRequest& r) {
            boxes.push_back(r);
            shown.push_back(r.text);
            return answer;
        });
    }
    ~AnsweredMessageBoxes() { platform::set_message_box_responder({}); }
    AnsweredMessageBoxes(const AnsweredMessageBoxes&) = delete;
    AnsweredMessageBoxes& operator=(const AnsweredMessageBoxes&) = delete;

    // The boxes as asked, and their texts alone, in order.
    std::vector<platform::MessageBoxRequest> boxes;
    std::vector<std::string> shown;
};

} // namespace korvo::test
