#pragma once

#include "platform/ui/Label.h"

namespace norvalis::ui {

// A label whose text wraps at word boundaries and, where one word is wider than the label (the
// capture texts have long runs without a blank), anywhere inside it; lines that do not fit the
// label's height are cut. Horizontal alignment as set; vertically centred.
class WrappedLabel : public Label {
    Q_OBJECT
public:
    explicit WrappedLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace norvalis::ui
