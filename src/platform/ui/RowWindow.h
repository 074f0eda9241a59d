#pragma once
// The rows a grid's view is given: all the rows of the grid's model while they are few, and past a
// threshold only the window of them that fits on the screen. Qt's row header keeps one item per row
// of the view's model and lays all of them out again whenever a row comes or goes, so a grid of a
// million rows would pay for every one of them at each posting; through the window it pays for a
// screenful. The grid moves the window as the user scrolls: a move only changes what the window's
// rows show (one dataChanged, or windowScrolled for a move of a few rows), never the number of rows.
#include <QAbstractProxyModel>

namespace kv {

class RowWindowModel : public QAbstractProxyModel
{
    Q_OBJECT
public:
    explicit RowWindowModel(QObject *parent = nullptr);

    // The rows of the source above which its grids show a window; read at every reset of the source
    // and by the grid as rows come. The default suits every grid; tests set it low.
    static int threshold();
    static void setThreshold(int rows);

    void setSourceModel(QAbstractItemModel *source) override;

    // Whether the view is given a window of the source's rows (else all of them, row for row).
    bool isWindowed() const { return m_windowed; }
    // More source rows than the threshold: the grid opens the window.
    bool wantsWindow() const;
    // From all the rows to the window from source row `top` on, `span` rows high: the rows above and
    // below it leave the view.
    void openWindow(int top);
    int top() const { return m_windowed ? m_top : 0; }
    int span() const { return m_span; }
    // The rows the view can show at once; the window's height when windowed.
    void setSpan(int rows);
    // Moves the window to start at source row `top` (kept inside the source's rows).
    void moveTo(int top);
    // The highest first row a window of the current height can have.
    int maxTop() const;
    int sourceRows() const;
    int toSource(int row) const { return row < 0 ? -1 : row + top(); }
    // The view's row of a source row; -1 when the window does not show it.
    int fromSource(int row) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &idx) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // Around every change of the window itself (a move, another height, the window opened, rows put
    // into it): the view's current cell and selection may stand on other source rows afterwards.
    void windowAboutToChange();
    void windowChanged();
    // The window moved by `rows` (down the source when positive, fewer than it holds): the rows it
    // keeps now show what the rows that many below them showed. Announced instead of dataChanged: the
    // view moves what it painted of the rows and paints the rows that came in, as a scroll does.
    void windowScrolled(int rows);

private:
    void reshape(int top, int rows);
    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    void onHeaderDataChanged(Qt::Orientation orientation, int first, int last);
    void beginReset();
    void endReset();
    int windowRowsAt(int top) const;

    QList<QMetaObject::Connection> m_connections;
    bool m_windowed = false;
    int m_top = 0;
    int m_span = 1;
    int m_rows = 0;   // the rows the view was told of
};

} // namespace kv
