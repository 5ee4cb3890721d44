#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

// A picture drawn stretched to the widget's size, smoothly. The scaled copy
// is kept until the size or the picture changes, so that repainting a large
// photo shown small costs nothing.
class PictureView : public QWidget
{
    Q_OBJECT
public:
    explicit PictureView(QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }
    bool hasPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
    QPixmap m_scaled; // m_picture at the size last painted (device pixels)
};
