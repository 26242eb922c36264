#pragma once
// A data-aware picture of a binary field: shows the picture the field holds (any format Qt
// reads), takes a new one (stored as PNG), and Delete clears it. Carries the data-aware marker
// "DBImage".
#include "platform/grid/editors/data_editor.h"

#include <QImage>
#include <QLabel>

namespace nv::grid
{

class DBImage : public DataEditor<QLabel>
{
    Q_OBJECT
public:
    explicit DBImage(QWidget *parent = nullptr);

    // Puts the dataset into edit when it may and takes the picture; false when it may not.
    bool setImage(const QImage &image);
    // The same with no picture.
    bool clearImage() { return setImage(QImage()); }
    const QImage &image() const { return m_image; }

protected:
    void showField(db::Field *f) override;
    void writeField(db::Field *f) override;
    void setReadOnlyLook(bool) override {}
    bool changesContent(QKeyEvent *e) const override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void showImage();
    QImage m_image;
};

} // namespace nv::grid
