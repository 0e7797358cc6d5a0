#pragma once

#include <QFrame>

#include <cstdint>

namespace quarvel::ui {

// A swatch that holds a colour number and shows its colour. It keeps the
// number itself, so a desktop colour stays a desktop colour when stored.
class ColourBox : public QFrame
{
    Q_OBJECT

public:
    explicit ColourBox(QWidget* parent = nullptr);

    std::int32_t colourNumber() const { return m_number; }
    void setColourNumber(std::int32_t number);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int32_t m_number = 0;
};

} // namespace quarvel::ui
