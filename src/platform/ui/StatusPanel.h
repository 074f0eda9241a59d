#pragma once
// One panel of a status bar: a line of text, drawn as a label draws it and cut at the panel's edge.
// Unlike a label, a new text asks the status bar (and the window around it) to lay itself out again
// only when the text needs another size: the totals panels take a new text with every posting and
// the clock every half minute, and mostly keep their width.
#include <QFrame>
#include <QString>

#include <optional>

namespace kv {

class StatusPanel : public QFrame
{
    Q_OBJECT
public:
    explicit StatusPanel(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    static constexpr int kAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    QSize textSize() const;

    QString m_text;
    mutable std::optional<QSize> m_textSize;   // laid out once per text and font
};

} // namespace kv
