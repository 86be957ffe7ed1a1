// A view window that the copy command of the menu and the toolbar reaches. The views
// show listings the user does not type into, so copy is the only edit command they take.
#pragma once

#include <QWidget>

namespace qm {

class CCopyableView {
public:
    virtual ~CCopyableView() = default;
    virtual bool CanCopy() const = 0;
    virtual void Copy() = 0;
};

// The view of a window, when that view copies; null otherwise.
inline CCopyableView* CopyableView(QWidget* window) { return dynamic_cast<CCopyableView*>(window); }

}  // namespace qm
