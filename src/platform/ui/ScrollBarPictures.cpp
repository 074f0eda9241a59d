#include "platform/ui/ScrollBarPictures.h"

#include <QApplication>
#include <QCache>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <memory>

namespace kv {
namespace {

class ScrollBarPictureStyle : public QProxyStyle
{
public:
    explicit ScrollBarPictureStyle(QStyle *base) : QProxyStyle(base) {}

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_ScrollBar || !bar || option->rect.isEmpty()) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const QString key = pictureKey(*bar, painter->device()->devicePixelRatio(), widget);
        if (const QPixmap *kept = m_pictures.object(key)) {
            drawInBands(painter, option->rect.topLeft(), *kept);
            return;
        }
        auto picture = std::make_unique<QPixmap>(drawn(*bar, painter->device()->devicePixelRatio(), widget));
        drawInBands(painter, option->rect.topLeft(), *picture);
        const qsizetype bytes = qsizetype(picture->width()) * picture->height() * 4;
        m_pictures.insert(key, picture.release(), qMax<qsizetype>(1, bytes / 1024));
    }

private:
    // Everything the style draws a bar from: its size, state and parts, colours, the thumb's place
    // and whether the value stands at either end (the arrows there are drawn disabled). The range
    // itself is left out: a range a row longer draws the same thumb.
    QString pictureKey(const QStyleOptionSlider &bar, qreal dpr, const QWidget *widget) const
    {
        const QRect thumb = baseStyle()->subControlRect(CC_ScrollBar, &bar, SC_ScrollBarSlider, widget);
        return QStringLiteral("%1x%2@%3|%4|%5|%6|%7|%8|%9,%10,%11,%12|%13|%14%15%16")
            .arg(bar.rect.width())
            .arg(bar.rect.height())
            .arg(dpr)
            .arg(int(bar.state))
            .arg(int(bar.subControls))
            .arg(int(bar.activeSubControls))
            .arg(int(bar.orientation))
            .arg(bar.palette.cacheKey())
            .arg(thumb.x() - bar.rect.x())
            .arg(thumb.y() - bar.rect.y())
            .arg(thumb.width())
            .arg(thumb.height())
            .arg(int(bar.direction))
            .arg(int(bar.sliderValue == bar.minimum))
            .arg(int(bar.sliderValue == bar.maximum))
            .arg(int(bar.upsideDown));
    }

    // A few lines at a time: the raster engine hands a taller picture to worker threads, whose
    // waking costs more than the drawing.
    static void drawInBands(QPainter *painter, QPoint at, const QPixmap &picture)
    {
        constexpr int kBandLines = 48;
        const qreal dpr = picture.devicePixelRatio();
        const int lines = picture.height();
        for (int top = 0; top < lines; top += kBandLines) {
            const int height = qMin(kBandLines, lines - top);
            const QRectF source(0, top, picture.width(), height);
            const QRectF target(QPointF(at) + QPointF(0, top / dpr), QSizeF(picture.width(), height) / dpr);
            painter->drawPixmap(target, picture, source);
        }
    }

    QPixmap drawn(const QStyleOptionSlider &bar, qreal dpr, const QWidget *widget) const
    {
        QPixmap picture(bar.rect.size() * dpr);
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        QStyleOptionSlider atOrigin(bar);
        atOrigin.rect.moveTo(0, 0);
        QPainter painter(&picture);
        baseStyle()->drawComplexControl(CC_ScrollBar, &atOrigin, &painter, widget);
        return picture;
    }

    // A few dozen looks at most: the bars' sizes, the thumbs' places shown lately, hover and press.
    mutable QCache<QString, QPixmap> m_pictures{4096};   // in KB
};

} // namespace

void DrawFromKeptPictures(QScrollBar *bar)
{
    static QPointer<ScrollBarPictureStyle> style;
    if (!QApplication::style() || QApplication::style()->name() != QLatin1String("fusion"))
        return;
    if (!style) {
        style = new ScrollBarPictureStyle(QStyleFactory::create(QStringLiteral("fusion")));
        style->setParent(qApp);
    }
    bar->setStyle(style);
}

} // namespace kv
