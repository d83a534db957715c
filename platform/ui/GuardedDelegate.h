#pragma once

#include <QObject>
#include <QPointer>

namespace norvalis::ui {

// A delegate pointer that goes null when the delegate is a QObject and has been destroyed
// (a screen closed while its alert or menu still shows). Plain delegates are taken as given.
template <class Delegate>
class GuardedDelegate {
public:
    GuardedDelegate() = default;
    explicit GuardedDelegate(Delegate* delegate)
        : delegate_(delegate), object_(dynamic_cast<QObject*>(delegate)),
          isObject_(object_ != nullptr)
    {
    }

    Delegate* get() const { return isObject_ && !object_ ? nullptr : delegate_; }

private:
    Delegate* delegate_ = nullptr;
    QPointer<QObject> object_;
    bool isObject_ = false;
};

} // namespace norvalis::ui
