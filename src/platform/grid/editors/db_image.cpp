/*
 * Keeps a field's picture as a QImage and shows it as the label's pixmap. showField decodes the
 * field's bytes in any format QImage reads, and writeField stores PNG bytes or a null value.
 * setImage and the Delete key change the picture only after beginChange agrees; they then mark the
 * link modified and run the change hook.
 */
#include "platform/grid/editors/db_image.h"

#include <QBuffer>
#include <QPixmap>

namespace nv::grid
{

DBImage::DBImage(QWidget *parent) : DataEditor(QStringLiteral("DBImage"), parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

bool DBImage::setImage(const QImage &image)
{
    // A refused change leaves the picture and the field as they were.
    if (!beginChange())
        return false;
    m_image = image;
    showImage();
    link().setModified();
    runChangeHook();
    return true;
}

void DBImage::showField(db::Field *f)
{
    m_image = QImage();
    // A null or undecodable value leaves m_image null, so showImage clears the label.
    if (f && !f->value().isNull())
        m_image.loadFromData(f->value().toByteArray());
    showImage();
}

void DBImage::writeField(db::Field *f)
{
    if (m_image.isNull()) {
        f->setValue(QVariant());
        return;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    m_image.save(&buffer, "PNG");
    f->setValue(png);
}

bool DBImage::changesContent(QKeyEvent *e) const
{
    return e->key() == Qt::Key_Delete;
}

void DBImage::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Delete) {
        clearImage();
        e->accept();
        return;
    }
    DataEditor::keyPressEvent(e);
}

void DBImage::showImage()
{
    if (m_image.isNull())
        clear();
    else
        setPixmap(QPixmap::fromImage(m_image));
}

} // namespace nv::grid
