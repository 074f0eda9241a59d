#pragma once
// One panel of a status bar: a line of text, drawn as a label draws it and cut at the panel's edge.
// Unlike a label, a new text asks the status bar (and the window around it) to lay itself out again
// only when the text needs another size: the totals panels take a new text with every posting and
// the clock every half minute, and mostly keep their width.
#include <QFrame>
#include <QString>
#include <QTextLayout>

#include <memory>

namespace kv {

class StatusPanel : public QFrame
{
    Q_OBJECT
public:
    explicit StatusPanel(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // For the status line: an operation writes its activity there and then works on without
    // letting the event loop run, so a paint left for the loop would show the text only after the
    // work. The totals and the clock keep setText: their paints wait for the loop and are merged.
    void showAtOnce(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    const QTextLayout &laidOutText() const;
    QSize textSize() const;

    QString m_text;
    // Laid out once per text and font, for the size and for every paint: a posting hands the totals
    // panels a new text, and laying it out twice (measure, then draw) was most of their cost.
    mutable std::unique_ptr<QTextLayout> m_layout;
    mutable QSizeF m_laidOutSize;
};

} // namespace kv
