// The message-box hook the workbench tests share: every request is recorded, and each
// is answered with the next queued button, or OK when none is queued.
#pragma once

#include <deque>
#include <vector>

#include "workbench/UiHooks.h"

namespace qm::test {

inline std::function<QMessageBox::StandardButton(const MessageRequest&)> RecordAndAnswer(
    std::vector<MessageRequest>& messages, std::deque<QMessageBox::StandardButton>* answers = nullptr) {
    return [&messages, answers](const MessageRequest& request) {
        messages.push_back(request);
        if (!answers || answers->empty()) return QMessageBox::Ok;
        const QMessageBox::StandardButton answer = answers->front();
        answers->pop_front();
        return answer;
    };
}

}  // namespace qm::test
