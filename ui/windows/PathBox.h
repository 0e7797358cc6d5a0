#pragma once

#include <QLineEdit>

namespace quarvel::ui {

// A text box for a path that, while it is not being edited, shows a path too
// long for it with its middle left out: the start says where it lies, the end
// is the folder's own name. The text itself stays whole.
class PathBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit PathBox(QWidget* parent);

    // What the box shows while it is not being edited.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textRoom() const;
};

} // namespace quarvel::ui
