#pragma once

#include "overviewface.h"

#include <QFrame>
#include <QList>
#include <QWidget>

class QLabel;

// One room on the organisers' screen: its name, its clock in the colour the
// room shows it in, its current talk, its delay and whether it is heard. A
// room running over has a red frame, a silent one a grey frame, an offline
// one a grey frame and dimmed texts. Every text is set as plain text, and
// every font is fitted to the tile, measured, so that nothing is cut.
class OverviewTile : public QFrame
{
    Q_OBJECT

public:
    explicit OverviewTile(QWidget *parent = nullptr);

    // Changes only what differs from the face shown.
    void show(const TileFace &face);
    const TileFace &face() const { return m_face; }
    bool hasFace() const { return m_shown; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

signals:
    void clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // A label and what its font was fitted to: the text as measured (where
    // the face's digits advance alike every digit stands for '0', so a
    // running clock keeps its fit) and the label's size. The same again
    // needs no measuring.
    struct Band
    {
        QLabel *label = nullptr;
        QString fittedShape;
        QSize fittedSize;
        bool digitsAlike = false;
    };
    static constexpr int Bands = 5;

    void applyColours();
    void layOut();
    void setBandText(Band &band, const QString &text);
    void fit(Band &band);

    QLabel *m_room = nullptr;
    QLabel *m_clock = nullptr;
    QLabel *m_talk = nullptr;
    QLabel *m_delay = nullptr;
    QLabel *m_connection = nullptr;
    Band m_bands[Bands];
    TileFace m_face;
    bool m_shown = false;
    bool m_selected = false;
};

// The tiles in a grid that fills the widget: as many columns as give each
// tile the most room, in the order of the faces.
class OverviewGrid : public QWidget
{
    Q_OBJECT

public:
    explicit OverviewGrid(QWidget *parent = nullptr);

    // All tiles anew; tiles already there are kept and only changed.
    void setFaces(const QList<TileFace> &faces);
    void setFace(int index, const TileFace &face);
    int count() const { return int(m_tiles.size()); }
    OverviewTile *tile(int index) const { return m_tiles.value(index); }
    int columns() const { return m_columns; }

    // The room whose tile was clicked last; empty: none.
    QString selectedRoom() const { return m_selected; }
    void selectRoom(const QString &room);

    // Room for a row of three tiles, each large enough for its five bands
    // to be read: a window is never squeezed below it.
    QSize minimumSizeHint() const override;
    // The smallest a tile is made to read its bands.
    static constexpr int LeastTileWidth = 140;
    static constexpr int LeastTileHeight = 96;

signals:
    void selectionChanged(const QString &room);
    // The tile at `index` shows a face other than it showed.
    void faceShown(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOut();
    void showFace(int index, const TileFace &face);

    QList<OverviewTile *> m_tiles;
    QString m_selected;
    int m_columns = 1;
};
