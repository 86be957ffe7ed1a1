// How a long export reports its progress: the workbench shows a progress bar in its
// status bar, the command-line tool shows nothing, tests record.
#pragma once

#include <string_view>

namespace qm {

class IExportProgress {
public:
    virtual ~IExportProgress() = default;
    // Shows the bar with its caption and range 0 … range. False when it cannot be shown.
    virtual bool Begin(std::string_view caption, int range) = 0;
    virtual void SetPos(int position) = 0;
    virtual void End() = 0;
};

class NullExportProgress final : public IExportProgress {
public:
    bool Begin(std::string_view, int) override { return true; }
    void SetPos(int) override {}
    void End() override {}
};

}  // namespace qm
