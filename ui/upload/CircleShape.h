#pragma once

#include <QColor>
#include <QWidget>

namespace quarvel::ui {

// A circle with a thin border whose fill is either solid or transparent,
// like a shape control with fill style 0 or 1.
class CircleShape : public QWidget
{
public:
    CircleShape(QColor fill, QWidget* parent);

    bool fillIsSolid() const { return m_solid; }
    void setFillSolid(bool solid);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    bool m_solid = true;
};

} // namespace quarvel::ui
